#include "nfse/providers/abrasf2/Elmar.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

// Where an issue goes, below the service address.
constexpr const char* kCaminhoRps = "/{WSUser}/api/Rps/Xml/{CNPJ}";

TServicoNFSe OperacaoElmar(const TOperacaoABRASF& o) {
  if (o.Metodo == TMetodo::tmRecepcionar || o.Metodo == TMetodo::tmGerar)
    return {.Acao = "", .Corpo = "{dados}", .Embutir = TEmbutirMensagem::emXml, .Caminho = kCaminhoRps};
  TServicoNFSe s = ServicoPadraoABRASFv2(o.Operacao, o.Operacao + "Request", o.Resposta);
  if (o.Metodo == TMetodo::tmRecepcionarSincrono) s.Caminho = kCaminhoRps;
  return s;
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
              .CabecalhosHttp = {{"Authorization", "Bearer {WSChaveAcesso}"}}},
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

}  // namespace nfse
