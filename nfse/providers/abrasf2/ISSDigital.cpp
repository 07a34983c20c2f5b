#include "nfse/providers/abrasf2/ISSDigital.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

// "ws:<op>" holding the escaped message in "xml", no action, the answer
// escaped in "return". The range consult is "ConsultarNfseFaixa" and
// answers "ConsultarNfsePorFaixaResposta"; the others answer in their
// ABRASF elements. "ws" is the service namespace, the municipality table's
// "NameSpace".
TServicoNFSe OperacaoISSDigital(const TOperacaoABRASF& o) {
  const std::string op = OperacaoFaixa(o);
  return {.Acao = "",
          .Corpo = CorpoEmElemento("ws:" + op, "xml"),
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"return", RespostaPorFaixa(o)},
          .Namespaces = {"xmlns:ws=\"{NameSpace}\""}};
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderISSDigital200::Dialeto() const {
  using namespace limpeza;
  static const TDialetoABRASFv2 d{
      .Configuracao = {.UseCertificateHTTP = false},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoISSDigital),
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags,
                           &RetirarQuebrasDeLinha}},
      .RequerLogin = true,
      .Autenticacao = TVORuNFSeAutenticacao{.RequerCertificado = true, .RequerFraseSecreta = true},
  };
  return d;
}

void TVORuNFSeProviderISSDigital200::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  if (AMetodo == TMetodo::tmConsultarLote || AMetodo == TMetodo::tmConsultarNFSePorRps ||
      AMetodo == TMetodo::tmConsultarNFSePorFaixa || AMetodo == TMetodo::tmConsultarNFSeServicoPrestado) {
    const TEmitenteConfNFSe& emitente = Owner().Configuracoes().Geral().Emitente;
    // The values escaped like every other value of a message.
    const std::string credenciais = mensagem::Elemento("Senha", mensagem::Escapar(emitente.WSSenha)) +
                                    mensagem::Elemento("FraseSecreta", mensagem::Escapar(emitente.WSFraseSecr));
    std::string& envio = Response.ArquivoEnvio;
    const std::size_t prestador = envio.find("</Prestador>");
    envio.insert(prestador == std::string::npos ? 0 : prestador, credenciais);
  }
  TVORuNFSeProviderComClasses::ValidarSchema(Response, AMetodo);
}

}  // namespace nfse
