/*
 * Builds the two SigCorp 2.04 dialects, which differ only in how an operation is wrapped and where
 * its answer is found. Dialeto picks one by the municipality's SubVersao; each is a function-local
 * static. Both use SOAP actions "{SoapActionOuNameSpace}#<op>", mark line breaks in a note's text
 * with "|", and fill the final note number of a range consult.
 */
#include "nfse/providers/SigCorp.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

// One operation: its action name, the element of the escaped form ("<op>Request")
// or of the CDATA form ("<op>"), and the reply element.
TServicoNFSe Operacao(const std::string& op, const std::string& resposta, bool formaRequest) {
  TServicoNFSe s;
  s.Acao = "{SoapActionOuNameSpace}#" + op;
  s.Namespaces = {"xmlns:ws=\"{NameSpace}\""};
  // Request form: header and message as escaped text, the answer under "outputXML". CDATA form:
  // the message alone, the answer under "<op>Result"; op "ConsultarLoteRps" gives the path
  // {"ConsultarLoteRpsResult", resposta}.
  if (formaRequest) {
    s.Corpo = "<ws:" + op + "Request><nfseCabecMsg>{cabecalho}</nfseCabecMsg><nfseDadosMsg>{dados}</nfseDadosMsg></ws:" +
              op + "Request>";
    s.Embutir = TEmbutirMensagem::emTexto;
    s.CaminhoResposta = {"outputXML", resposta};
  } else {
    s.Corpo = "<ws:" + op + "><xml>{dados}</xml></ws:" + op + ">";
    s.Embutir = TEmbutirMensagem::emCDATA;
    s.CaminhoResposta = {op + "Result", resposta};
  }
  return s;
}

TDialetoABRASFv2 DialetoSigCorp204(bool formaRequest) {
  using namespace limpeza;
  return TDialetoABRASFv2{
      .Configuracao = {.VersaoDados = "2.04", .VersaoAtrib = "2.04", .CabecalhoPadrao = true},
      .Web = {.Transporte = TTransporteNFSe::Soap11,
              .MimeType = "text/xml",
              .UseOuterXml = true,
              .Servicos = BindingPorOperacao([formaRequest](const std::string& op, const std::string& resposta) {
                // The CDATA form answers the synchronous batch as the asynchronous one.
                if (!formaRequest && op == "RecepcionarLoteRpsSincrono")
                  return Operacao(op, "EnviarLoteRpsResposta", false);
                // Every other operation keeps its default reply element, in the form the
                // municipality chose.
                return Operacao(op, resposta, formaRequest);
              }),
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarQuebrasDeLinha}},
      .QuebradeLinha = "|",
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::SubstituirNFSe},
      .GerarPrestadorLoteRps = true,
  };
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderSigCorp204::Dialeto() const {
  static const TDialetoABRASFv2 cdata = DialetoSigCorp204(false);
  static const TDialetoABRASFv2 request = DialetoSigCorp204(true);
  // SubVersao 1 chooses the request form; any other value, 0 included, chooses the CDATA form.
  // Both statics are built at the first call.
  return SubVersao() == 1 ? request : cdata;
}

}  // namespace nfse
