#include "nfse/providers/abrasf2/FintelISS.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

using namespace limpeza;

// The provider's service namespace (prefix "web"); every SOAP action is
// this URI, "/" and the operation.
constexpr const char* kServicoFintel = "http://www.fintel.com.br/WebService";

TServicoNFSe OperacaoWeb(const TOperacaoABRASF& o) {
  const std::string op = OperacaoFaixa(o);
  return {.Acao = std::string(kServicoFintel) + "/" + op,
          .Corpo = "<web:" + op + "><web:cabecalho>{cabecalho}</web:cabecalho><web:xml>{dados}</web:xml></web:" + op + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {op + "Result", o.Resposta},
          .Namespaces = {"xmlns:web=\"" + std::string(kServicoFintel) + "\""}};
}

// The ABRASF service's operation named as the ABRASF 2 message ("nfse:GerarNfse"),
// the batch answered in "RecepcionarLoteRpsResposta".
TServicoNFSe OperacaoNfse(const TOperacaoABRASF& o) {
  const std::string op = OperacaoFaixa(o);
  return ServicoPadraoABRASFv2(op, op, o.Metodo == TMetodo::tmRecepcionar ? "RecepcionarLoteRpsResposta" : o.Resposta);
}

// The escaped answer decoded, its declaration and every " xsi:nil="true"" removed.
TDialetoWebNFSe WebFintel(TServicoNFSe (*operacao)(const TOperacaoABRASF&)) {
  return {.Servicos = BindingABRASFv2(operacao),
          .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &SubstituirTexto<" xsi:nil=\"true\"", "">}};
}

// The 2.02 and 2.04 layouts: each RPS unsigned, the services detailed.
TDialetoABRASFv2 DialetoFintel(TConfiguracaoDialetoNFSe configuracao, TServicoNFSe (*operacao)(const TOperacaoABRASF&),
                               bool prestadorNoLote) {
  configuracao.CabecalhoPadrao = true;
  configuracao.DetalharServico = true;
  configuracao.Particularidades = TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true,
                                                            .PermiteTagOutrasInformacoes = true};
  return TDialetoABRASFv2{
      .Configuracao = std::move(configuracao),
      .Web = WebFintel(operacao),
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe},
      .GerarPrestadorLoteRps = prestadorNoLote,
  };
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderfintelISS200::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.Schema = "nfseV202.xsd",
                       .VersaoDados = "2.02",
                       .VersaoAtrib = "2.02",
                       .AtribVerLote = "versao",
                       .CabecalhoPadrao = true},
      .Web = WebFintel(&OperacaoWeb),
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe},
  };
  return d;
}

const TDialetoABRASFv2& TVORuNFSeProviderfintelISS202::Dialeto() const {
  static const TDialetoABRASFv2 d = DialetoFintel(
      {.Schema = "nfseV202.xsd", .VersaoDados = "2.02", .VersaoAtrib = "2.02", .AtribVerLote = ""}, &OperacaoWeb,
      false);
  return d;
}

const TDialetoABRASFv2& TVORuNFSeProviderfintelISS204::Dialeto() const {
  static const TDialetoABRASFv2 d = DialetoFintel(
      {.Schema = "nfseV204.xsd", .VersaoDados = "2.04", .VersaoAtrib = "2.04", .AtribVerLote = "versao"},
      &OperacaoNfse, true);
  return d;
}

std::string TVORuNFSeProviderfintelISS200::GetSchemaPath() {
  std::string pasta = Owner().Configuracoes().Arquivos().PathSchemas();
  if (!pasta.empty() && pasta.back() != '/' && pasta.back() != '\\') pasta += '/';
  return pasta + ConfigGeral().CodIBGE + "/";
}

void TVORuNFSeProviderfintelISS202::Configuracao() {
  TVORuNFSeProviderfintelISS200::Configuracao();
  // The municipality's own namespace, the production value in both
  // environments; without one every operation is refused (a message without
  // its namespace, under a header declaring an empty one, is not the
  // service's).
  const std::string ns = NameSpaceDaTabela("XMLNameSpace", true);
  SetXmlNameSpace(ns);
  ConfigMsgDados().DadosCabecalho = GerarCabecalho(ns);
}

}  // namespace nfse
