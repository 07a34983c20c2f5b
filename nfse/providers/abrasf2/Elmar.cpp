#include "nfse/providers/abrasf2/Elmar.h"

#include "dfe/core/XmlDocument.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

// Where an issue goes, below the service address.
constexpr const char* kCaminhoRps = "/{WSUser}/api/Rps/Xml/{CNPJ}";

// The answer is the operation's ABRASF answer element, found also
// inside "outputXML" (the reply whole when it has neither).
TServicoNFSe OperacaoElmar(const TOperacaoABRASF& o) {
  if (o.Metodo == TMetodo::tmRecepcionar || o.Metodo == TMetodo::tmGerar)
    return {.Acao = "",
            .Corpo = "{dados}",
            .Embutir = TEmbutirMensagem::emXml,
            .CaminhoResposta = {"outputXML", o.Resposta},
            .Caminho = kCaminhoRps};
  TServicoNFSe s = ServicoPadraoABRASFv2(o.Operacao, o.Operacao + "Request", o.Resposta);
  if (o.Metodo == TMetodo::tmRecepcionarSincrono) s.Caminho = kCaminhoRps;
  return s;
}

// Whether the answer holds the ABRASF list of notes below its root; an
// answer that does not read as XML goes to the ABRASF reading, which
// reports it.
bool ComListaNfseElmar(const std::string& AResposta) {
  dfe::TVORuXmlDocument documento;
  try {
    documento.LoadFromXml(AResposta);
  } catch (const std::exception&) {
    return true;
  }
  return documento.Root() && documento.Root()->Childrens().FindAnyNs("ListaNfse");
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderElmar202::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.02", .VersaoAtrib = "2.02", .AtribVerLote = "versao"},
      .Web = {.Transporte = TTransporteNFSe::Rest,
              .MimeType = "application/xml",
              .MetodoHttp = "POST",
              .Servicos = BindingABRASFv2(&OperacaoElmar),
              .Limpezas = {&limpeza::DecodificarEntidadesXml},
              .CabecalhosHttp = {{"Authorization", "Bearer {WSChaveAcesso}"}},
              .StatusHttpDeErro = true},
      .SemValidarSchema = true,
  };
  return d;
}

void TVORuNFSeProviderElmar202::PrepararEmitir(TNFSeEmiteResponse& Response) {
  TNotasFiscais& notas = Owner().NotasFiscais();
  const int n = notas.Count();
  if (n == 0) Response.Erros.NovoCodigo("X002");
  if (n > Response.MaxRps) {
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    e.Codigo = "X003";
    e.Descricao = TextoRpsAcimaDoMaximo(Response.MaxRps, n);
  }
  if (Response.Erros.Count() > 0) return;
  const TConfigAssinar& a = ConfigAssinar();
  const bool lote = Response.ModoEnvio == TmodoEnvio::meLoteAssincrono || Response.ModoEnvio == TmodoEnvio::meLoteSincrono;
  const bool assinar = (a.Rps && lote) || (a.RpsGerarNFSe && Response.ModoEnvio == TmodoEnvio::meUnitario);
  std::string lista;
  for (int i = 0; i < n; ++i) lista += FragmentoRps(notas.Items(i), assinar, "", IdAttrAssinatura());
  Response.ArquivoEnvio = "<LoteRps>" + lista + "</LoteRps>";
}

void TVORuNFSeProviderElmar202::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  const std::string& resposta = Response.ArquivoRetorno;
  // A text without markup (an acknowledgement, a refusal's line) holds no
  // answer to read: the HTTP status tells whether the service refused the
  // issue (StatusHttpDeErro of the web table).
  if (!resposta.empty() && resposta.find('<') == std::string::npos) return;
  const bool devolveNotas =
      Response.ModoEnvio == TmodoEnvio::meLoteSincrono || Response.ModoEnvio == TmodoEnvio::meUnitario;
  if (!devolveNotas || ComListaNfseElmar(resposta)) {
    TVORuNFSeProviderComClasses::TratarRetornoEmitir(Response);
    return;
  }
  LerRetorno(Response, [](dfe::TVORuXmlNode*) {});
}

}  // namespace nfse
