/*
 * Builds the Abaco 2.04 dialect: a static table of ABRASF 2 settings and SOAP 1.1 operations that
 * the dialect base provider reads through Dialeto. Configuracao then turns synchronous and unitary
 * issue off after the base setup.
 */
#include "nfse/providers/Abaco.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// Element and action come from the operation name; for example, "ConsultarLoteRps" gives element
// "e:A24_ConsultarLoteRps.Execute" and action "{NameSpace}action/AA24_CONSULTARLOTERPS.Execute".
// The reply is read under "Outputxml", then resposta.
TServicoNFSe Operacao(const std::string& op, const std::string& resposta) {
  const std::string elemento = "e:A24_" + op + ".Execute";
  return {.Acao = "{NameSpace}action/AA24_" + platform::UpperCase(op) + ".Execute",
          .Corpo = "<" + elemento + "><e:Nfsecabecmsg>{cabecalho}</e:Nfsecabecmsg><e:Nfsedadosmsg>{dados}" +
                   "</e:Nfsedadosmsg></" + elemento + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"Outputxml", resposta},
          .Namespaces = {"xmlns:e=\"{NameSpace}\""}};
}

const TDialetoABRASFv2& DialetoAbaco204() {
  using namespace limpeza;
  // Built once on the first call and shared by every instance, since it is a const function-local
  // static.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.04",
                       .VersaoAtrib = "201001",
                       .CabecalhoPadrao = true,
                       .ModoEnvio = TmodoEnvio::meLoteAssincrono},
      .Web =
          {
              .Transporte = TTransporteNFSe::Soap11,
              .MimeType = "text/xml",
              .UseOuterXml = true,
              .Servicos = BindingABRASFv2(
                  [](const TOperacaoABRASFv2& o) {
                    // Receiving uses the fixed name "RecepcionarLoteRPS", and the range consult
                    // uses a fixed reply element; every other operation takes its name and reply
                    // from the binding.
                    if (o.Metodo == TMetodo::tmRecepcionar) return Operacao("RecepcionarLoteRPS", o.Resposta);
                    if (o.Metodo == TMetodo::tmConsultarNFSePorFaixa)
                      return Operacao(o.Operacao, "ConsultarNfsePorFaixaResposta");
                    return Operacao(o.Operacao, o.Resposta);
                  },
                  {TMetodo::tmRecepcionarSincrono, TMetodo::tmGerar}),
              // Line breaks go with the blanks after the decoding: removed
              // before it, they would take the "<" and ">" of a note's text.
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags},
          },
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::CancelarNFSe},
  };
  return d;
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderAbaco204::Dialeto() const { return DialetoAbaco204(); }

void TVORuNFSeProviderAbaco204::Configuracao() {
  // The base setup runs first, so these flags override what it set.
  TVORuNFSeProviderDialetoABRASFv2::Configuracao();
  ConfigGeral().ServicosDisponibilizados.EnviarLoteSincrono = false;
  ConfigGeral().ServicosDisponibilizados.EnviarUnitario = false;
  ConfigMsgDados().GerarPrestadorLoteRps = true;
}

}  // namespace nfse
