// The provider base: notes read from replies, the note's XML through the
// dialect's reader and writer, and the files of notes, RPS, events,
// cancellations and PDFs.
#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/TimeZoneConf.h"
#include "nfse/framework/GeradorNFSe.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Codepage.h"
#include "platform/Hash.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using util::ComSeparador;
using util::Extensao;

// The file name with its final ".xml" replaced by the extension; a ".xml"
// elsewhere in the name (a folder called "notas.xml") stays.
std::string TrocarExtensao(const std::string& nome, const std::string& extensao) {
  if (nome.size() >= 4 && platform::SameText(std::string_view(nome).substr(nome.size() - 4), ".xml"))
    return nome.substr(0, nome.size() - 4) + extensao;
  return nome + extensao;
}

// The numbers the reply step read for a returned note, where the dialect's
// reader left them empty (a reader that reads little of the note).
void CompletarNumerosDaNota(TNFSe& ANFSe, const std::string& ANumeroRps, const std::string& ANumeroNfse) {
  if (platform::Trim(ANFSe.Numero).empty()) ANFSe.Numero = platform::Trim(ANumeroNfse);
  if (platform::Trim(ANFSe.IdentificacaoRps.Numero).empty()) ANFSe.IdentificacaoRps.Numero = platform::Trim(ANumeroRps);
}

}  // namespace

TNotaFiscal* TVORuNFSeProvider::CarregarXmlNfse(TNotaFiscal* ANota, const std::string& AXml) {
  return CarregarXmlNfse(ANota, AXml, {}, {});
}

TNotaFiscal* TVORuNFSeProvider::CarregarXmlNfse(TNotaFiscal* ANota, const std::string& AXml,
                                                const std::string& ANumeroRps, const std::string& ANumeroNfse) {
  // The returned note is read on its own first, as a new note: it goes into
  // the note the reply step found only when it is that same note (not a
  // note of another issuer or series that shares its RPS number, nor one
  // that holds another NFS-e number), and stays a note of its own otherwise.
  TNotasFiscais& notas = FOwner.NotasFiscais();
  // The note is kept as the service sent it; the reader reads it as the
  // reply step gave it.
  std::string comoVeio = NotaComoVeio(AXml);
  if (comoVeio.empty()) comoVeio = AXml;
  notas.LoadFromString(AXml, false, comoVeio);
  if (notas.Count() == 0) return nullptr;
  const int indice = notas.Count() - 1;
  TNotaFiscal& lida = notas.Items(indice);
  CompletarNumerosDaNota(lida.NFSe(), ANumeroRps, ANumeroNfse);
  // The request sent was the component's issuer's.
  const TEmitenteConfNFSe& emitente = FOwner.Configuracoes().Geral().Emitente;
  TIdentificacao pedido;
  pedido.CpfCnpj = emitente.CNPJ;
  pedido.InscricaoMunicipal = emitente.InscMun;
  bool indistinta = false;
  if (TNotaFiscal* mesma = notas.NotaDaDevolvida(ANota, lida, &pedido, &indistinta)) {
    notas.Delete(indice);
    // A returned note that names no issuer leaves the note its issuer.
    const TIdentificacao prestador = mesma->NFSe().Prestador.IdentificacaoPrestador;
    mesma->SetXmlNfse(AXml, comoVeio);
    CompletarNumerosDaNota(mesma->NFSe(), ANumeroRps, ANumeroNfse);
    TIdentificacao& lido = mesma->NFSe().Prestador.IdentificacaoPrestador;
    if (platform::Trim(lido.CpfCnpj).empty() && platform::Trim(lido.InscricaoMunicipal).empty()) {
      lido.CpfCnpj = prestador.CpfCnpj;
      lido.InscricaoMunicipal = prestador.InscricaoMunicipal;
    }
    return mesma;
  }
  if (indistinta) {
    const TNFSe& n = lida.NFSe();
    std::string qual = "NFS-e " + platform::Trim(n.Numero);
    if (const std::string rps = platform::Trim(n.IdentificacaoRps.Numero); !rps.empty()) qual += ", RPS " + rps;
    notas.Delete(indice);
    if (FRespostaEmLeitura) FRespostaEmLeitura->Alertas.NovoCodigo("X214", qual);
    return nullptr;
  }
  if (!lida.XmlRps.empty() && lida.XmlNfse().empty()) {
    lida.SetXmlNfse(AXml, lida.XmlRps);
    CompletarNumerosDaNota(lida.NFSe(), ANumeroRps, ANumeroNfse);
  }
  return &lida;
}

std::string TVORuNFSeProvider::NotaComoVeio(const std::string& AXml) {
  if (!FRespostaEmLeitura) return {};
  if (FNotasComoVieramDe != FRespostaEmLeitura || !FNotasComoVieram) {
    FNotasComoVieram = std::make_unique<TNotasComoVieram>(FRespostaEmLeitura->EnvelopeRetorno);
    FNotasComoVieramDe = FRespostaEmLeitura;
  }
  return FNotasComoVieram->Original(AXml, FConfigGeral.QuebradeLinha);
}

TNotaFiscal* TVORuNFSeProvider::NotaDoRps(const std::string& ANumeroRps, const std::string& ANumeroNfse) {
  TNotasFiscais& notas = FOwner.NotasFiscais();
  if (!ANumeroRps.empty()) return notas.FindByRps(ANumeroRps);
  if (!ANumeroNfse.empty()) return notas.FindByNFSe(ANumeroNfse);
  return nullptr;
}

TNotaFiscal* TVORuNFSeProvider::NotaDaNfseOuDoRps(const std::string& ANumeroNfse, const std::string& ANumeroRps) {
  TNotaFiscal* nota = NotaDoRps({}, ANumeroNfse);
  return nota ? nota : NotaDoRps(ANumeroRps);
}

TNotaFiscal* TVORuNFSeProvider::CarregarNotaDoRps(const std::string& ANumeroRps, const std::string& AXml,
                                                  const std::string& ANumeroNfse) {
  TNotaFiscal* nota = CarregarXmlNfse(NotaDoRps(ANumeroRps, ANumeroNfse), AXml, ANumeroRps, ANumeroNfse);
  if (nota) SalvarXmlNfse(*nota);
  return nota;
}

bool TVORuNFSeProvider::LerNotaDoRetorno(TNFSeWebserviceResponse& Response, const TNotaDoRetorno& ANota,
                                         const std::function<void()>& ALer) {
  const int resumos = Response.Resumos.Count();
  std::string falha;
  try {
    ALer();
    return true;
  } catch (const std::exception& e) {
    falha = e.what();
  } catch (...) {
    falha = "falha desconhecida";
  }
  while (Response.Resumos.Count() > resumos) Response.Resumos.Delete(Response.Resumos.Count() - 1);
  std::string nota;
  if (!platform::Trim(ANota.Numero).empty())
    nota = "a NFS-e " + platform::Trim(ANota.Numero);
  else if (!platform::Trim(ANota.Rps).empty())
    nota = "a NFS-e do RPS " + platform::Trim(ANota.Rps);
  else
    nota = "a " + std::to_string(ANota.Posicao) + "ª NFS-e do retorno";
  TNFSeEventoCollectionItem& erro = Response.Erros.New();
  erro.Codigo = "X999";
  erro.Descricao = "Erro ao ler " + nota + ": " + falha;
  return false;
}

void TVORuNFSeProvider::SalvarXmlNfse(TNotaFiscal& ANota) {
  auto& conf = FOwner.Configuracoes();
  const auto& emitente = conf.Geral().Emitente;
  std::string conteudo = ANota.XmlNfse();
  if (conteudo.empty()) conteudo = ANota.XmlEspelho;
  if (conteudo.empty()) conteudo = ANota.XmlRps;
  // A note whose identifier cannot be a file name has no file: the reading
  // step names it in an error row, and nothing is read under a name of
  // another note. A note the reader gave no number is named by its content,
  // so that two such notes are never one file.
  ANota.NomeArq.clear();
  std::string id = FOwner.GetNumID(ANota.NFSe());
  if (platform::Trim(id).empty()) id = "sem-numero-" + platform::Md5Hex(conteudo).substr(0, 16);
  const std::string nome = NomeArquivoSeguro(id);
  ANota.NomeArq = ComSeparador(conf.Arquivos().GetPathNFSe(0, emitente.CNPJ, emitente.DadosEmitente.InscricaoEstadual)) +
                  nome + "-nfse.xml";
  ANota.Confirmada = true;
  if (!conf.Arquivos().Salvar) return;
  if (FConfigGeral.FormatoArqNota == TFormatoArq::tfaXml) {
    FOwner.GravarArquivo(ANota.NomeArq, conteudo, TGravacaoNFSe::Xml);
    return;
  }
  FOwner.GravarArquivo(TrocarExtensao(ANota.NomeArq, Extensao(FConfigGeral.FormatoArqNota)),
                       platform::Utf8ToCp1252(dfe::RemoverPrimeiraInstrucao(conteudo)), TGravacaoNFSe::Direta);
}

void TVORuNFSeProvider::SalvarXmlRps(TNotaFiscal& ANota) {
  auto& conf = FOwner.Configuracoes();
  if (!conf.Arquivos().Salvar) return;
  const bool comoXml = FConfigGeral.FormatoArqRecibo == TFormatoArq::tfaXml;
  if (!comoXml) ANota.XmlRps = dfe::RemoverPrimeiraInstrucao(ANota.XmlRps);
  if (ANota.NomeArqRps.empty()) ANota.NomeArqRps = ANota.CalcularNomeArquivoCompleto();
  if (comoXml) {
    FOwner.GravarArquivo(ANota.NomeArqRps, ANota.XmlRps, TGravacaoNFSe::Xml);
    return;
  }
  FOwner.GravarArquivo(TrocarExtensao(ANota.NomeArqRps, Extensao(FConfigGeral.FormatoArqRecibo)),
                       platform::Utf8ToCp1252(ANota.XmlRps), TGravacaoNFSe::Direta);
}

void TVORuNFSeProvider::SalvarPDFNfse(const std::string& ANome, const std::string& AConteudo) {
  auto& conf = FOwner.Configuracoes();
  const auto& emitente = conf.Geral().Emitente;
  const std::string pasta =
      ComSeparador(conf.Arquivos().GetPathNFSe(0, emitente.CNPJ, emitente.DadosEmitente.InscricaoEstadual));
  FOwner.GravarArquivo(pasta + NomeArquivoSeguro(ANome) + "-nfse.pdf", AConteudo, TGravacaoNFSe::Binaria);
}

namespace {

// An event or cancellation file: the XML as it is, or, in the plain
// formats, without its declaration, in the ANSI code page and with the
// format's extension. Nothing is written with saving off.
void SalvarXmlDoTipo(TVORuNFSe& dono, const std::string& pasta, const std::string& ANome, const std::string& AXml,
                     bool salvar, TFormatoArq formato) {
  const std::string nome = ComSeparador(pasta) + NomeArquivoSeguro(ANome) + ".xml";
  if (!salvar) return;
  if (formato == TFormatoArq::tfaXml) {
    dono.GravarArquivo(nome, AXml, TGravacaoNFSe::Direta);
    return;
  }
  dono.GravarArquivo(TrocarExtensao(nome, Extensao(formato)),
                     platform::Utf8ToCp1252(dfe::RemoverPrimeiraInstrucao(platform::EnsureUtf8(AXml))),
                     TGravacaoNFSe::Direta);
}

}  // namespace

void TVORuNFSeProvider::SalvarXmlEvento(const std::string& ANome, const std::string& AXml) {
  auto& conf = FOwner.Configuracoes();
  const auto& emitente = conf.Geral().Emitente;
  SalvarXmlDoTipo(FOwner,
                  conf.Arquivos().GetPathEvento(0, emitente.CNPJ, emitente.DadosEmitente.InscricaoEstadual), ANome,
                  AXml, conf.Arquivos().Salvar, FConfigGeral.FormatoArqEvento);
}

// An XML file keeps the encoding its declaration names (UTF-8); the plain
// formats are written in the ANSI code page.
void TVORuNFSeProvider::SalvarXmlCancelamento(const std::string& ANome, const std::string& AXml) {
  auto& conf = FOwner.Configuracoes();
  const auto& emitente = conf.Geral().Emitente;
  SalvarXmlDoTipo(FOwner, conf.Arquivos().GetPathCan(0, emitente.CNPJ, emitente.DadosEmitente.InscricaoEstadual), ANome,
                  AXml, conf.Arquivos().Salvar, FConfigGeral.FormatoArqEvento);
}

// ---- A note's XML through the dialect's reader and writer -----------------------------------------------

bool TVORuNFSeProvider::LerXML(const std::string& aXML, TNFSe& aNFSe, TtpXML& ATipo, std::string& aXmlTratado) {
  auto& conf = FOwner.Configuracoes();
  std::unique_ptr<TNFSeRClass> leitor = CriarLeitorXml(aNFSe);
  leitor->SetArquivo(aXML);
  leitor->Ambiente = conf.WebServices().AmbienteCodigo() == 1 ? dfe::TpcnTipoAmbiente::taProducao
                                                              : dfe::TpcnTipoAmbiente::taHomologacao;
  leitor->Provedor = conf.Geral().Provedor;
  leitor->IniParams = &conf.Geral().PIniParams;
  const bool resultado = leitor->LerXml();
  ATipo = leitor->tpXML;
  aXmlTratado = leitor->Arquivo();
  if (aNFSe.Tomador.RazaoSocial.empty()) aNFSe.Tomador.RazaoSocial = "Tomador Não Identificado";
  return resultado;
}

bool TVORuNFSeProvider::GerarXml(TNFSe& aNFSe, std::string& aXml, std::string& aAlerts) {
  auto& conf = FOwner.Configuracoes();
  std::unique_ptr<TNFSeWClass> gerador = CriarGeradorXml(aNFSe);
  const auto& geral = conf.Geral();
  gerador->Ambiente = conf.WebServices().AmbienteCodigo() == 1 ? dfe::TpcnTipoAmbiente::taProducao
                                                               : dfe::TpcnTipoAmbiente::taHomologacao;
  gerador->CodMunEmit = geral.CodigoMunicipio();
  gerador->CNPJPrefeitura = geral.CNPJPrefeitura;
  gerador->Usuario = geral.Emitente.WSUser;
  gerador->Senha = geral.Emitente.WSSenha;
  gerador->ChaveAcesso = geral.Emitente.WSChaveAcesso;
  gerador->ChaveAutoriz = geral.Emitente.WSChaveAutoriz;
  gerador->FraseSecreta = geral.Emitente.WSFraseSecr;
  gerador->Provedor = geral.Provedor;
  gerador->VersaoNFSe = geral.Versao;
  gerador->IniParams = &geral.PIniParams;
  gerador->FormatoDiscriminacao = geral.FormatoDiscriminacao;
  dfe::TVORuXmlWriterOptions& opcoes = gerador->Opcoes();
  opcoes.FormatoAlerta = geral.FormatoAlerta();
  opcoes.RetirarAcentos = geral.RetirarAcentos;
  opcoes.RetirarEspacos = geral.RetirarEspacos;
  opcoes.IdentarXML = geral.IdentarXML;
  opcoes.QuebraLinha = conf.WebServices().QuebradeLinha;
  dfe::SetTimeZoneConfGlobal(conf.WebServices().TimeZoneConf());
  const bool resultado = gerador->GerarXml();
  aXml = gerador->Conteudo.empty() ? gerador->Document().Xml() : gerador->Conteudo;
  aAlerts = platform::JoinStrings(gerador->ListaDeAlertas(), "\r\n");
  return resultado;
}

bool TVORuNFSeProvider::GerarIni(TNFSe&, std::string& aIni) {
  aIni.clear();
  return false;
}

bool TVORuNFSeProvider::LerIni(const std::string&, TNFSe&) { return false; }

}  // namespace nfse
