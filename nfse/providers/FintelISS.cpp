/*
 * Describes the FintelISS service to the ABRASF 2 toolkit and adapts it for a second provider
 * version. Each operation sends the header and the message as escaped text inside "web:" elements
 * and reads the answer under "<op>Result". Replies lose their entity encoding, XML declaration and
 * xsi:nil attributes. The 2.02 provider runs the whole 2.00 configuration first, then overrides
 * services, signing, lot version and namespace.
 */
#include "nfse/providers/FintelISS.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

// The provider's service namespace (prefix "web"); every SOAP action is
// this URI, "/" and the operation.
constexpr const char* kServicoFintel = "http://www.fintel.com.br/WebService";

// Example for "GerarNfse": the action is kServicoFintel + "/GerarNfse", the body is
// "<web:GerarNfse><web:cabecalho>{cabecalho}</web:cabecalho><web:xml>{dados}</web:xml></web:GerarNfse>",
// and the answer path is GerarNfseResult, then the response tag.
TServicoNFSe Operacao(const std::string& op, const std::string& resposta) {
  return {.Acao = std::string(kServicoFintel) + "/" + op,
          .Corpo = "<web:" + op + "><web:cabecalho>{cabecalho}</web:cabecalho><web:xml>{dados}</web:xml></web:" + op + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {op + "Result", resposta},
          .Namespaces = {"xmlns:web=\"" + std::string(kServicoFintel) + "\""}};
}

const TDialetoABRASFv2& DialetoFintelISS() {
  using namespace limpeza;
  // A function-local static, built on first use and shared by every provider instance and by both
  // versions.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.Schema = "nfseV202.xsd",
                       .VersaoDados = "2.02",
                       .VersaoAtrib = "2.02",
                       .AtribVerLote = "versao",
                       .CabecalhoPadrao = true},
      .Web =
          {
              .Transporte = TTransporteNFSe::Soap11,
              .MimeType = "text/xml",
              .UseOuterXml = true,
              .Servicos = BindingABRASFv2([](const TOperacaoABRASFv2& o) {
                // The range consult is "ConsultarNfseFaixa".
                return Operacao(o.Metodo == TMetodo::tmConsultarNFSePorFaixa ? "ConsultarNfseFaixa" : o.Operacao,
                                o.Resposta);
              }),
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &SubstituirTexto<" xsi:nil=\"true\"", "">},
          },
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe},
  };
  return d;
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderfintelISS200::Dialeto() const { return DialetoFintelISS(); }

// Example: folder "schemas" and CodIBGE "1234" give "schemas/1234/"; a trailing "/" or "\\" is not
// doubled, and an empty folder gives "1234/".
std::string TVORuNFSeProviderfintelISS200::GetSchemaPath() {
  std::string pasta = Owner().Configuracoes().Arquivos().PathSchemas();
  if (!pasta.empty() && pasta.back() != '/' && pasta.back() != '\\') pasta += '/';
  return pasta + ConfigGeral().CodIBGE + "/";
}

void TVORuNFSeProviderfintelISS202::Configuracao() {
  TVORuNFSeProviderfintelISS200::Configuracao();
  ConfigGeral().DetalharServico = true;
  ConfigGeral().Particularidades.PermiteMaisDeUmServico = true;
  ConfigGeral().Particularidades.PermiteTagOutrasInformacoes = true;
  // The RPS signature that the 2.00 table turns on is switched off again, and the lot version
  // attribute set by the table is dropped.
  ConfigAssinar().Rps = false;
  ConfigWebServices().AtribVerLote.clear();
  // The municipality's own namespace, the production value in both
  // environments; without one the messages go out without a namespace.
  const std::string ns = ConfigWebServices().Producao.XMLNameSpace;
  SetXmlNameSpace(ns);
  ConfigMsgDados().DadosCabecalho = GerarCabecalho(ns);
}

}  // namespace nfse
