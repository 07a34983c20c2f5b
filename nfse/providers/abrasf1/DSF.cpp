/*
 * Holds the DSF dialect tables for layouts 1.00, 2.00 and 2.03, each returned as a function-local
 * static built on first use. 1.00 carries a fixed header whose namespace is already in the
 * one-slash form, and every outgoing message passes through NameSpaceUmaBarra. 2.00 and 2.03 both
 * copy the binding that WebDSF returns, and both share the kRetiradaDSF rule for withdrawing the
 * namespace. They differ in the version, the line break text, which messages are signed and
 * whether namespaces are written at all.
 */
#include "nfse/providers/abrasf1/DSF.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

using namespace limpeza;

// The ABRASF 2 namespace as the 1.00 service writes it: one slash after the
// scheme. Every occurrence in a message is rewritten.
constexpr const char* kNameSpaceUmaBarra = "http:/www.abrasf.org.br/nfse.xsd";
// Every two-slash occurrence becomes the one-slash form of kNameSpaceUmaBarra. Text that is
// already in one-slash form, such as the header, is left as it is.
std::string NameSpaceUmaBarra(std::string_view mensagem) {
  return SubstituirTexto<"http://www.abrasf.org.br/nfse.xsd", "http:/www.abrasf.org.br/nfse.xsd">(mensagem);
}

const TDialetoABRASFv1& DialetoDSF100() {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.NameSpace = kNameSpaceABRASFv2,
                       .AtribVerLote = "versao",
                       .Cabecalho = std::string("<ns2:cabecalho versao=\"3\" xmlns:ns2=\"") + kNameSpaceUmaBarra +
                                    "\"><versaoDados>3</versaoDados></ns2:cabecalho>"},
      .Web =
          {
              .Transporte = TTransporteNFSe::Soap11,
              .MimeType = "text/xml",
              .UseOuterXml = true,
              .Servicos = BindingABRASFv1([](const TOperacaoABRASF& o) {
                // "ConsultarNfse" yields "nfse:ConsultarNfseV3", holding the header in "arg0" and
                // the message in "arg1".
                const std::string elemento = "nfse:" + o.Operacao + "V3";
                return TServicoNFSe{
                    .Acao = "",
                    .Corpo = "<" + elemento + "><arg0>{cabecalho}</arg0><arg1>{dados}</arg1></" + elemento + ">",
                    .Embutir = TEmbutirMensagem::emCDATA,
                    .CaminhoResposta = {"return", o.Resposta},
                    .Namespaces = {"xmlns:nfse=\"" + std::string(kNameSpaceABRASFv2) + "\""},
                    .AjusteMensagem = &NameSpaceUmaBarra};
              }),
              .Limpezas = {&RecodificarUtf8ComDeclaracao, &RemoverDeclaracaoXml, &DecodificarEntidadesXml},
          },
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe},
  };
  return d;
}

TDialetoWebNFSe WebDSF() {
  return {
      .Transporte = TTransporteNFSe::Soap11,
      .MimeType = "text/xml",
      .UseOuterXml = true,
      .Servicos = BindingABRASFv2([](const TOperacaoABRASF& o) {
        // The service is declared in the kServicoABRASFv2 namespace under the prefix "nfse".
        TServicoNFSe s = ServicoXmlDireto("nfse", OperacaoFaixa(o), "", o.Resposta,
                                          {"xmlns:nfse=\"" + std::string(kServicoABRASFv2) + "\""});
        // Whatever action ServicoXmlDireto filled in is discarded, so the SOAP action goes out
        // empty.
        s.Acao.clear();
        return s;
      }),
      // Decoded once; an "&" the decoding set free is escaped again.
      .Limpezas = {&DecodificarEntidadesXml, &EscaparEComercialSolto, &RetirarEspacosEntreTags,
                   &RetirarQuebrasDeLinha},
  };
}

// The first default declaration of the ABRASF 2 namespace leaves the
// request after the validation (on 2.03 the messages hold none).
const TRetiradaNameSpace kRetiradaDSF{.NameSpace = kNameSpaceABRASFv2};

}  // namespace

// Every DSF 1.00 provider shares this one static table.
const TDialetoABRASFv1& TVORuNFSeProviderDSF::Dialeto() const { return DialetoDSF100(); }

const TDialetoABRASFv2& TVORuNFSeProviderDSF200::Dialeto() const {
  // Configuracao is left at its defaults. The line break is written as the character references
  // for carriage return and line feed.
  static const TDialetoABRASFv2 d{
      .Configuracao = {},
      .Web = WebDSF(),
      .QuebradeLinha = "&#xD;&#xA;",
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps},
      .RetirarNameSpace = kRetiradaDSF,
  };
  return d;
}

const TDialetoABRASFv2& TVORuNFSeProviderDSF203::Dialeto() const {
  // Here the line break is the literal text of a backslash, "s", a backslash and "n", rather than
  // control characters. Ten kinds of message are signed, against two on 2.00.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.03", .VersaoAtrib = "2.03"},
      .Web = WebDSF(),
      .QuebradeLinha = "\\s\\n",
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarLote,
                  &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::ConsultarNFSePorFaixa,
                  &TConfigAssinar::ConsultarNFSeServicoPrestado, &TConfigAssinar::ConsultarNFSeServicoTomado,
                  &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe},
      // Every message without a namespace, signed without one.
      .SemNameSpace = true,
      .RetirarNameSpace = kRetiradaDSF,
  };
  return d;
}

}  // namespace nfse
