/*
 * Implements the Goiânia provider from four parts. They are a dialect with two SOAP operations; an
 * address reader that fills municipality names from a text file; a send step that reshapes the
 * issue message before the base validation; and reply readers for the issue and the RPS consult.
 * The readers fill the response through LerRetorno callbacks and match each returned note to an
 * RPS of the list. A missing required reply element throws through Exigir, while a missing note
 * sets the error code "X203".
 */
#include "nfse/providers/abrasf2/ISSGoiania.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTexto.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/AppFolder.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using dfe::TVORuXmlNode;
using mensagem::Filho;
using mensagem::Texto;

// The provider's service (prefix "ws", base of its SOAP actions) is the
// municipality table's "NameSpace" of the environment in use, as the
// messages' namespace is its "XMLNameSpace"; a section without them refuses
// the request with nothing sent.
constexpr const char* kServicoGoiania = "{NameSpace}";

// The SOAP action is the table's "NameSpace" followed by the operation name, and the reply is read
// from "<operation>Result" and then the given answer element.
TServicoNFSe OperacaoISSGoiania(const std::string& AOperacao, const std::string& AResposta) {
  return {.Acao = std::string(kServicoGoiania) + AOperacao,
          .Corpo = CorpoEmElemento("ws:" + AOperacao, "ws:ArquivoXML"),
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {AOperacao + "Result", AResposta},
          .Namespaces = {"xmlns:ws=\"" + std::string(kServicoGoiania) + "\""}};
}

// A child the reply must have; its absence ends the reading as an error.
TVORuXmlNode* Exigir(TVORuXmlNode* ANode, std::string_view ANome) {
  TVORuXmlNode* no = Filho(ANode, ANome);
  // The exception ends the reading; the message names the element that was missing.
  if (!no) throw dfe::EVORuDFeException("o retorno não traz o elemento " + std::string(ANome) + ".");
  return no;
}

}  // namespace

// ---- Reader ------------------------------------------------------------------------------------------

std::string TNFSeR_ISSGoiania200::ObterNomeMunicipioArquivo(const std::string& ACodigo, std::string& AUF) {
  // AUF is cleared first, so every early return leaves it empty.
  AUF.clear();
  const std::filesystem::path arquivo = platform::AppFolder() / "CidadesISSGoiania.txt";
  std::error_code ec;
  // The error_code overload keeps a filesystem error from throwing; it just counts as no file.
  if (ACodigo.empty() || !std::filesystem::is_regular_file(arquivo, ec)) return {};
  std::ifstream in(arquivo, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // Lines are keyed by the code without its first digit, e.g. "1234567" becomes "234567"; the
  // empty check above makes substr(1) valid.
  const std::string chave = ACodigo.substr(1);
  for (const std::string& linha : util::Linhas(dfe::DecodificarBytesTexto(bytes.str()))) {
    const std::size_t p1 = linha.find(';');
    // Lines without ';' or with another key are skipped, so the first matching line wins.
    if (p1 == std::string::npos || linha.substr(0, p1) != chave) continue;
    const std::size_t p2 = linha.find(';', p1 + 1);
    // A line with one ';' yields the name with no state.
    if (p2 == std::string::npos) return platform::Trim(linha.substr(p1 + 1));
    AUF = platform::Trim(linha.substr(p2 + 1));
    // E.g. "234567; Cidade ;GO" gives "Cidade" and AUF "GO", both trimmed.
    return platform::Trim(linha.substr(p1 + 1, p2 - p1 - 1));
  }
  return {};
}

void TNFSeR_ISSGoiania200::LerEndereco(TVORuXmlNode* E, TEndereco& e, bool ACodigoPais) {
  e.Endereco = Str(E, "Endereco");
  e.Numero = Str(E, "Numero");
  e.Complemento = Str(E, "Complemento");
  e.Bairro = Str(E, "Bairro");
  e.CodigoMunicipio = Str(E, "CodigoMunicipio");
  e.UF = Str(E, "Uf");
  // The country is read only when asked, which the provider address does and the taker's does not.
  if (ACodigoPais) e.CodigoPais = static_cast<int>(ObterConteudo(Filho(E, "CodigoPais"), dfe::TVORuTipoCampo::tcInt).AsInteger());
  e.CEP = Str(E, "Cep");
  std::string uf;
  e.xMunicipio = ObterNomeMunicipioArquivo(e.CodigoMunicipio, uf);
  // The file's state fills in only when the reply gave none.
  if (e.UF.empty()) e.UF = uf;
}

void TNFSeR_ISSGoiania200::LerEnderecoPrestador(TVORuXmlNode* ANode, const std::string& AGrupo) {
  if (TVORuXmlNode* e = Filho(ANode, AGrupo)) LerEndereco(e, NFSe().Prestador.Endereco, true);
}

void TNFSeR_ISSGoiania200::LerEnderecoTomador(TVORuXmlNode* ANode) {
  TEndereco& e = NFSe().Tomador.Endereco;
  if (TVORuXmlNode* E = Filho(ANode, "Endereco")) LerEndereco(E, e, false);
  // A foreign address overrides the street only when its full text is non-empty, and sets the
  // country in any case.
  if (TVORuXmlNode* X = Filho(ANode, "EnderecoExterior")) {
    const std::string completo = Str(X, "EnderecoCompletoExterior");
    if (!completo.empty()) e.Endereco = completo;
    e.CodigoPais = static_cast<int>(ObterConteudo(Filho(X, "CodigoPais"), dfe::TVORuTipoCampo::tcInt).AsInteger());
    // Any positive country code other than 1058 marks the state as "EX"; zero leaves the state as
    // read.
    if (e.CodigoPais > 0 && e.CodigoPais != 1058) e.UF = "EX";
  }
}

// ---- Provider ----------------------------------------------------------------------------------------

const TDialetoABRASFv2& TVORuNFSeProviderISSGoiania200::Dialeto() const {
  using namespace limpeza;
  // Unit sending with only the unit issue and RPS consult enabled, and only the batch of the issue
  // is signed.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.Schema = "nfse_gyn_v02.xsd",
                       .ModoEnvio = TmodoEnvio::meUnitario,
                       .Servicos = TVORuNFSeServicosDispobilizados{.EnviarUnitario = true, .ConsultarRps = true},
                       .IncluirURI = false},
      .Web = {.Servicos = {{TMetodo::tmConsultarNFSePorRps, OperacaoISSGoiania("ConsultarNfseRps", "ConsultarNfseRpsResposta")},
                           {TMetodo::tmGerar, OperacaoISSGoiania("GerarNfse", "GerarNfseResposta")}},
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags}},
      .QuebradeLinha = "\\s\\n",
      .Assinar = {&TConfigAssinar::LoteGerarNFSe},
      .ConsultaNFSe = false,
      .SemValidarSchema = true,
      .XMLNameSpaceDaTabela = true,
      .CodigoAlerta = "L000",
  };
  return d;
}

void TVORuNFSeProviderISSGoiania200::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  const std::string fimDeclaracao = "</InfDeclaracaoPrestacaoServico>";
  std::string& envio = Response.ArquivoEnvio;
  // Only the issue is reshaped, and only when the declaration's closing tag is present; other
  // methods go straight to validation.
  if (AMetodo == TMetodo::tmGerar && envio.find(fimDeclaracao) != std::string::npos) {
    std::string assinatura;
    // The signature runs from the first "<Signature" through its "</Signature>" inclusive; an
    // unclosed one is left untouched.
    if (const std::size_t inicio = envio.find("<Signature"); inicio != std::string::npos)
      if (const std::size_t fim = envio.find("</Signature>", inicio); fim != std::string::npos)
        assinatura = envio.substr(inicio, fim + std::string_view("</Signature>").size() - inicio);
    if (!assinatura.empty()) envio = platform::ReplaceAll(envio, assinatura, "");
    // Everything after the declaration is dropped and rebuilt: e.g.
    // "…</InfDeclaracaoPrestacaoServico></Rps><Signature>S</Signature></GerarNfseEnvio>" becomes
    // "…</InfDeclaracaoPrestacaoServico><Signature>S</Signature></Rps></GerarNfseEnvio>".
    envio = envio.substr(0, envio.find(fimDeclaracao) + fimDeclaracao.size()) + assinatura + "</Rps></GerarNfseEnvio>";
  }
  TVORuNFSeProviderComClasses::ValidarSchema(Response, AMetodo);
}

void TVORuNFSeProviderISSGoiania200::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    Response.Data = dfe::ObterConteudoDoNo(Filho(raiz, "DataRecebimento"), FpFormatoDataRecebimento).AsDateTime();
    Response.Protocolo = Texto(raiz, "Protocolo");
    // Asynchronous modes stop after the date and protocol, since only synchronous replies list
    // notes.
    if (Response.ModoEnvio != TmodoEnvio::meLoteSincrono && Response.ModoEnvio != TmodoEnvio::meUnitario) return;
    int posicao = 0;
    // Positions start at 1 through the pre-increment and count the notes in reply order.
    for (TVORuXmlNode* comp : CompsDaLista(raiz, Response, false)) {
      TVORuXmlNode* inf = Filho(Filho(comp, "Nfse"), "InfNfse");
      // A note without Nfse/InfNfse ends the whole loop, not just that entry, so later notes are
      // not read.
      if (!inf) return;
      LerNotaDoRetorno(Response, NotaDoNfse(Filho(comp, "Nfse"), ++posicao), [&] {
        Response.NumeroNota = Texto(inf, "Numero");
        Response.CodigoVerificacao = Texto(inf, "CodigoVerificacao");
        // The RPS right under the declaration or, as the municipality's
        // schema writes it, in the declaration's information; a note whose
        // RPS is in neither, or matches no RPS of the list, is kept as a new
        // note.
        CarregarNotaDoRps(Texto(IdentificacaoRpsDaNota(inf), "Numero"), comp->OuterXml(), Response.NumeroNota);
      });
    }
  });
}

void TVORuNFSeProviderISSGoiania200::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    TVORuXmlNode* comp = Filho(raiz, "CompNfse");
    // With no CompNfse the reply has no note, which is reported as "X203".
    if (!comp) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    // "Confirmacao" is required once a cancellation is present; its "DataHora" becomes the
    // response date.
    if (TVORuXmlNode* cancelamento = Filho(comp, "NfseCancelamento")) {
      Response.Data = dfe::ObterConteudoDoNo(Filho(Exigir(cancelamento, "Confirmacao"), "DataHora"),
                                             dfe::TVORuTipoCampo::tcDatHor)
                          .AsDateTime();
      Response.DescSituacao = "Nota Cancelada";
    }
    TVORuXmlNode* nfse = Filho(comp, "Nfse");
    // A cancellation read above stays set even when the note is then reported missing.
    if (!nfse) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    TVORuXmlNode* inf = Exigir(nfse, "InfNfse");
    Response.NumeroNota = Texto(inf, "Numero");
    Response.CodigoVerificacao = Texto(inf, "CodigoVerificacao");
    // Data takes the emission date, replacing any cancellation date set above.
    Response.Data = dfe::ObterConteudoDoNo(Filho(inf, "DataEmissao"), dfe::TVORuTipoCampo::tcDatHor).AsDateTime();
    // By NFS-e number, else by the RPS at either depth; else a new note.
    GuardarCompNfse(comp, NotaDaNfseOuDoRps(Response.NumeroNota, Texto(IdentificacaoRpsDaNota(inf), "Numero")));
  });
}

}  // namespace nfse
