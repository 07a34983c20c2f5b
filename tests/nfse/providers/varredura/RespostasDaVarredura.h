#pragma once
// What the sweeps of returned notes (NotasDevolvidas.h, NotasDaLista.h,
// TextoNaResposta.h) share: the returned notes of the ABRASF layouts and the
// answers that hold them, one operation run on the component against such an
// answer of the fake service, and where a returned note ended (in the list,
// in a saved file).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "nfse/framework/NFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/support/HarnessDialeto.h"
#include "platform/DateTime.h"
#include "support/Files.h"
#include "support/Fixtures.h"

namespace respostas_da_varredura {

using nfse::TMetodo;

// ---- ABRASF answers -----------------------------------------------------------------------------------------

// A note of a reply.
struct TNotaLista {
  std::string Numero;  // the NFS-e number
  std::string Rps;     // the RPS number (none: a note issued without RPS)
  std::string Serie;   // the RPS series
  std::string Cnpj;    // the issuer's CNPJ (none: the note does not name its issuer)
  std::string InscricaoMunicipal;
  // The issue date cannot be read: the layout writes it in a form its
  // reader refuses (TDatas::Ilegivel).
  bool DataIlegivel = false;
  // The note's dates as written, in place of the layout's readable date
  // (TDatas::Legivel): the ABRASF notes write it also as the competence
  // and, with an RPS, as the RPS's issue date.
  std::string Data;
};
using TNotasLista = std::vector<TNotaLista>;

// The issue dates a layout writes: for a readable note, and for a note whose
// date cannot be read.
struct TDatas {
  std::string Legivel;
  std::string Ilegivel;
  // The layout's dates are xsd:date or xsd:dateTime values.
  bool Xsd = false;
};

inline std::string Emissao(const TNotaLista& ANota, const TDatas& AData) {
  if (!ANota.Data.empty()) return ANota.Data;
  return ANota.DataIlegivel ? AData.Ilegivel : AData.Legivel;
}
// The competence of an ABRASF note, and the RPS's issue date it writes
// (none unless the note gives its dates).
inline std::string CompetenciaAbrasf(const TNotaLista& ANota) {
  return ANota.Data.empty() ? std::string("2024-04-01") : ANota.Data;
}
inline std::string DataEmissaoRpsAbrasf(const TNotaLista& ANota, const std::string& AElemento) {
  return ANota.Data.empty() ? std::string() : "<" + AElemento + ">" + ANota.Data + "</" + AElemento + ">";
}

inline std::string IdentificacaoPrestadorAbrasf(const TNotaLista& n) {
  return "<CpfCnpj><Cnpj>" + n.Cnpj + "</Cnpj></CpfCnpj>" +
         (n.InscricaoMunicipal.empty() ? std::string()
                                       : "<InscricaoMunicipal>" + n.InscricaoMunicipal + "</InscricaoMunicipal>");
}

// Where an ABRASF 2 note names its RPS: in the declaration's information,
// as the schemas write it; as the text of "IdentificacaoRps" right in
// "InfNfse" (Centi); as "NumeroRps" right in "InfNfse" (ISSJoinville).
enum class TRpsAbrasf2 { Declaracao, TextoNaInfNfse, NumeroRpsNaInfNfse };

// A note of the ABRASF 2 layouts: the issuer (when the note names it) in
// "PrestadorServico" and in the declaration, the RPS where the layout names
// it.
template <TRpsAbrasf2 Onde = TRpsAbrasf2::Declaracao>
std::string NotaAbrasf2(const TNotaLista& n, const TDatas& AData) {
  const bool declaracao = Onde == TRpsAbrasf2::Declaracao && !n.Rps.empty();
  const std::string rps = declaracao ? "<Rps><IdentificacaoRps><Numero>" + n.Rps + "</Numero><Serie>" + n.Serie +
                                           "</Serie><Tipo>1</Tipo></IdentificacaoRps>" +
                                           DataEmissaoRpsAbrasf(n, "DataEmissao") + "</Rps>"
                                     : std::string();
  std::string naInf;
  if (Onde == TRpsAbrasf2::TextoNaInfNfse) naInf = "<IdentificacaoRps>" + n.Rps + "</IdentificacaoRps>";
  if (Onde == TRpsAbrasf2::NumeroRpsNaInfNfse) naInf = "<NumeroRps>" + n.Rps + "</NumeroRps>";
  const bool prestador = !n.Cnpj.empty();
  return "<CompNfse><Nfse versao=\"2.04\"><InfNfse Id=\"nfse" + n.Numero + "\"><Numero>" + n.Numero +
         "</Numero><CodigoVerificacao>CV" + n.Numero + "</CodigoVerificacao><DataEmissao>" + Emissao(n, AData) +
         "</DataEmissao>" + naInf +
         (prestador ? "<PrestadorServico><IdentificacaoPrestador>" + IdentificacaoPrestadorAbrasf(n) +
                          "</IdentificacaoPrestador><RazaoSocial>Prestador " + n.Cnpj +
                          "</RazaoSocial></PrestadorServico>"
                    : std::string()) +
         "<DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico>" + rps + "<Competencia>" +
         CompetenciaAbrasf(n) + "</Competencia>" +
         (prestador ? "<Prestador>" + IdentificacaoPrestadorAbrasf(n) + "</Prestador>" : std::string()) +
         "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
}

// A note of the ABRASF 1.00 layouts: the RPS and the issuer (when the note
// names it) right in "InfNfse".
inline std::string NotaAbrasf1(const TNotaLista& n, const TDatas& AData) {
  const std::string rps = n.Rps.empty() ? std::string()
                                        : "<IdentificacaoRps><Numero>" + n.Rps + "</Numero><Serie>" + n.Serie +
                                              "</Serie><Tipo>1</Tipo></IdentificacaoRps>" +
                                              DataEmissaoRpsAbrasf(n, "DataEmissaoRps");
  return "<CompNfse><Nfse><InfNfse Id=\"nfse" + n.Numero + "\"><Numero>" + n.Numero +
         "</Numero><CodigoVerificacao>CV" + n.Numero + "</CodigoVerificacao><DataEmissao>" + Emissao(n, AData) +
         "</DataEmissao>" + rps + "<Competencia>" + CompetenciaAbrasf(n) + "</Competencia>" +
         (n.Cnpj.empty() ? std::string()
                         : "<PrestadorServico><IdentificacaoPrestador><Cnpj>" + n.Cnpj + "</Cnpj>" +
                               (n.InscricaoMunicipal.empty()
                                    ? std::string()
                                    : "<InscricaoMunicipal>" + n.InscricaoMunicipal + "</InscricaoMunicipal>") +
                               "</IdentificacaoPrestador><RazaoSocial>Prestador " + n.Cnpj +
                               "</RazaoSocial></PrestadorServico>") +
         "</InfNfse></Nfse></CompNfse>";
}

template <std::string (*Nota)(const TNotaLista&, const TDatas&)>
std::string NotasDe(const TNotasLista& ANotas, const TDatas& AData) {
  std::string r;
  for (const TNotaLista& n : ANotas) r += Nota(n, AData);
  return r;
}

// The answer of an operation in the ABRASF elements: the notes in its
// "ListaNfse", the consult by RPS's right under its root.
inline std::string RespostaAbrasf(TMetodo AMetodo, const std::string& ANameSpace, const std::string& ANotas) {
  const std::string ns = " xmlns=\"" + ANameSpace + "\"";
  auto resposta = [&](const std::string& ARaiz, const std::string& AAntes = {}) {
    return "<" + ARaiz + ns + ">" + AAntes + "<ListaNfse>" + ANotas + "</ListaNfse></" + ARaiz + ">";
  };
  switch (AMetodo) {
    case TMetodo::tmConsultarNFSeServicoTomado: return resposta("ConsultarNfseServicoTomadoResposta");
    case TMetodo::tmConsultarNFSe: return resposta("ConsultarNfseResposta");
    case TMetodo::tmConsultarLote: return resposta("ConsultarLoteRpsResposta", "<Situacao>4</Situacao>");
    case TMetodo::tmRecepcionarSincrono: return resposta("EnviarLoteRpsSincronoResposta");
    case TMetodo::tmConsultarNFSePorRps:
      return "<ConsultarNfseRpsResposta" + ns + ">" + ANotas + "</ConsultarNfseRpsResposta>";
    default: return resposta("GerarNfseResposta");
  }
}

// ---- Running an operation -------------------------------------------------------------------------------------

// The consult of the notes issued between two dates (the DSF family, RLZ).
inline void ConsultarPeriodo(nfse::TVORuNFSe& n) {
  nfse::TInfConsultaNFSe c;
  c.tpConsulta = nfse::TtpConsulta::tcPorNumero;
  c.DataInicial = platform::EncodeDate(2024, 4, 1);
  c.DataFinal = platform::EncodeDate(2024, 4, 30);
  n.ConsultarNFSeGenerico(c);
}

// The fake service answers every request with the body given: in a SOAP 1.1
// envelope, or (AEnvelope false) as the whole reply; the component's list is
// emptied.
inline void Responder(testnfse::AmbienteDialeto& a, const std::string& ACorpo, bool AEnvelope) {
  a.nfse.NotasFiscais().Clear();
  a.servico.ResponderPadrao(AEnvelope ? fakes::FakeNFSe::Soap11(ACorpo)
                                      : fakes::Reply::Ok(ACorpo, "text/xml; charset=utf-8"));
}

// The operation run against that answer: as AExecutar says, else with the
// harness's input. Empty when it ran and reached the service, else what went
// wrong.
inline std::string Executar(testnfse::AmbienteDialeto& a, const std::string& ACorpo, bool AEnvelope, TMetodo AMetodo,
                            const std::function<void(nfse::TVORuNFSe&)>& AExecutar = {}) {
  Responder(a, ACorpo, AEnvelope);
  const std::size_t antes = a.servico.Requisicoes().size();
  try {
    if (AExecutar)
      AExecutar(a.nfse);
    else
      testnfse::ExecutarOperacao(a.nfse, AMetodo);
  } catch (const std::exception& e) {
    return std::string("a operação levantou: ") + e.what();
  }
  if (a.servico.Requisicoes().size() <= antes) return "a operação não chegou ao serviço";
  return {};
}

// ---- Where a note ended ---------------------------------------------------------------------------------------

// The first note of the list with the number: read, or anywhere in the
// note's XML; nullptr when none.
inline const nfse::TNotaFiscal* NotaQueTraz(nfse::TVORuNFSe& n, const std::string& ANumero) {
  for (int i = 0; i < n.NotasFiscais().Count(); ++i) {
    const nfse::TNotaFiscal& nota = n.NotasFiscais().Items(i);
    if (nota.NFSe().Numero == ANumero || nota.XmlNfse().find(ANumero) != std::string::npos) return &nota;
  }
  return nullptr;
}

// A note's file, in the format the provider saves notes in (its ".xml"
// name, or that name with the format's extension); empty when there is none.
inline std::filesystem::path ArquivoDaNota(const std::string& ANome) {
  namespace fs = std::filesystem;
  const fs::path nome(ANome);
  if (fs::exists(nome)) return nome;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(nome.parent_path(), ec))
    if (e.path().stem() == nome.stem()) return e.path();
  return {};
}
// That file's content; empty when there is none.
inline std::string ConteudoDaNota(const std::string& ANome) {
  const std::filesystem::path arquivo = ArquivoDaNota(ANome);
  return arquivo.empty() ? std::string() : testsupport::ReadFileBytes(arquivo);
}

// ---- Notes of the fixtures --------------------------------------------------------------------------------

// A fixture file of tests/fixtures/nfse.
inline std::string Arquivo(const std::string& ARelativo) {
  return testsupport::ReadFileBytes(testsupport::Fixture("nfse/" + ARelativo));
}
// The first element of that name ("<nome" up to "</nome>"), without prefix.
inline std::string Elemento(const std::string& AXml, const std::string& ANome) {
  const std::size_t inicio = AXml.find("<" + ANome);
  const std::size_t fim = inicio == std::string::npos ? inicio : AXml.find("</" + ANome + ">", inicio);
  return fim == std::string::npos ? std::string() : AXml.substr(inicio, fim + ANome.size() + 3 - inicio);
}
// The content of a SOAP reply's Body.
inline std::string CorpoSoap(const std::string& ASoap) {
  const std::size_t abre = ASoap.find("Body>");
  const std::size_t fecha = ASoap.rfind("</", ASoap.rfind("Body>"));
  return ASoap.substr(abre + 5, fecha - abre - 5);
}

}  // namespace respostas_da_varredura
