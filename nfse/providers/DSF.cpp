/*
 * Binds the DSF 2.00 and 2.03 providers to the ABRASF 2 dialect toolkit. Both versions share one
 * web side, where each operation wraps the message as XML in an "nfse:"-prefixed element. They
 * differ in their tables' version, line-break text and signing flags. After validation, 2.00
 * erases the default ABRASF 2 namespace from the request. 2.03 instead clears the message
 * namespace once the inherited configuration has run.
 */
#include "nfse/providers/DSF.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

// ServicoXmlDireto sets the action to the operation name, so it is cleared afterwards and every
// DSF call goes out with an empty action.
TServicoNFSe Operacao(const std::string& op, const std::string& resposta) {
  TServicoNFSe s = ServicoXmlDireto("nfse", op, "", resposta, {"xmlns:nfse=\"" + std::string(kServicoABRASFv2) + "\""});
  s.Acao.clear();
  return s;
}

// Builds a fresh value on each call; each Dialeto keeps its result in a function-local static, so
// this runs once per version.
TDialetoWebNFSe WebDSF() {
  using namespace limpeza;
  return {
      .Transporte = TTransporteNFSe::Soap11,
      .MimeType = "text/xml",
      .UseOuterXml = true,
      .Servicos = BindingABRASFv2([](const TOperacaoABRASFv2& o) {
        // The range consult is "ConsultarNfseFaixa".
        return Operacao(o.Metodo == TMetodo::tmConsultarNFSePorFaixa ? "ConsultarNfseFaixa" : o.Operacao, o.Resposta);
      }),
      // Decoded once; an "&" the decoding set free is escaped again.
      .Limpezas = {&DecodificarEntidadesXml, &EscaparEComercialSolto, &RetirarEspacosEntreTags,
                   &RetirarQuebrasDeLinha},
  };
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderDSF200::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {},
      .Web = WebDSF(),
      .QuebradeLinha = "&#xD;&#xA;",
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps},
  };
  return d;
}

const TDialetoABRASFv2& TVORuNFSeProviderDSF203::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.03", .VersaoAtrib = "2.03"},
      .Web = WebDSF(),
      .QuebradeLinha = "\\s\\n",
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarLote,
                  &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::ConsultarNFSePorFaixa,
                  &TConfigAssinar::ConsultarNFSeServicoPrestado, &TConfigAssinar::ConsultarNFSeServicoTomado,
                  &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe},
  };
  return d;
}

// The base validation runs first, so the schema check sees the request with its namespace; only
// the already validated text is changed.
void TVORuNFSeProviderDSF200::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  TVORuNFSeProviderDialetoABRASFv2::ValidarSchema(Response, AMetodo);
  const std::string atributo = " xmlns=\"" + std::string(kNameSpaceABRASFv2) + "\"";
  if (const auto p = Response.ArquivoEnvio.find(atributo); p != std::string::npos)
    Response.ArquivoEnvio.erase(p, atributo.size());
}

// Runs after the full inherited configuration, which reads the 2.03 table through the virtual
// Dialeto, so this empty namespace is the last word.
void TVORuNFSeProviderDSF203::Configuracao() {
  TVORuNFSeProviderDSF200::Configuracao();
  // Every message without a namespace, signed without one.
  SetXmlNameSpace("");
}

}  // namespace nfse
