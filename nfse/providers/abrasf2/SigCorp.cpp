/*
 * Builds the SigCorp dialect tables. Version 2.03 turns each ABRASF operation into a fixed "tem:"
 * call, while 2.04 builds two static tables, one per request form, and Dialeto picks one by
 * SubVersao. Both versions share the same reply cleanups. For 2.03, AjustesLeitor derives the date
 * formats from the FormatoData parameter on each call. TratarRetornoCancelaNFSe walks the
 * cancellation reply level by level and uses those formats for the cancellation date.
 */
#include "nfse/providers/abrasf2/SigCorp.h"

#include "dfe/core/XmlReader.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using namespace limpeza;
using dfe::TVORuTipoCampo;
using dfe::TVORuXmlNode;

// Applied to replies in this order: entities decoded, the XML declaration dropped, line breaks
// removed.
const std::vector<TLimpezaRetorno> kLimpezasSigCorp{&DecodificarEntidadesXml, &RemoverDeclaracaoXml,
                                                     &RetirarQuebrasDeLinha};

// 2.03: the cancellation is "CancelaNota"; the synchronous batch answers as
// the asynchronous one ("EnviarLoteRpsResposta").
TServicoNFSe Operacao203SigCorp(const TOperacaoABRASF& o) {
  // Only the cancellation is renamed: its action becomes the default namespace followed by
  // "CancelaNota", and its answer is read under "CancelaNotaResult".
  const std::string op = o.Metodo == TMetodo::tmCancelarNFSe ? "CancelaNota" : o.Operacao;
  return {.Acao = kNameSpaceServicoPadrao + op,
          .Corpo = "<tem:" + op + "><tem:nfseCabecMsg>{cabecalho}</tem:nfseCabecMsg><tem:nfseDadosMsg>{dados}" +
                   "</tem:nfseDadosMsg></tem:" + op + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {op + "Result", o.Metodo == TMetodo::tmRecepcionarSincrono ? "EnviarLoteRpsResposta"
                                                                                        : o.Resposta},
          .Namespaces = {"xmlns:tem=\"" + std::string(kNameSpaceServicoPadrao) + "\""}};
}

// 2.04: one operation in the escaped form ("<op>Request") or the CDATA form
// ("<op>"); its action name, the range consult as "ConsultarNfseFaixa".
TServicoNFSe Operacao204SigCorp(const TOperacaoABRASF& o, bool formaRequest) {
  const std::string op = OperacaoFaixa(o);
  TServicoNFSe s;
  s.Acao = "{SoapActionOuNameSpace}#" + op;
  s.Namespaces = {"xmlns:ws=\"{NameSpace}\""};
  // The request form carries both header and message and answers under "outputXML"; the CDATA form
  // sends the message alone and answers under "<op>Result".
  if (formaRequest) {
    s.Corpo = "<ws:" + op + "Request><nfseCabecMsg>{cabecalho}</nfseCabecMsg><nfseDadosMsg>{dados}</nfseDadosMsg></ws:" +
              op + "Request>";
    s.Embutir = TEmbutirMensagem::emTexto;
    s.CaminhoResposta = {"outputXML", o.Resposta};
  } else {
    s.Corpo = "<ws:" + op + "><xml>{dados}</xml></ws:" + op + ">";
    s.Embutir = TEmbutirMensagem::emCDATA;
    s.CaminhoResposta = {op + "Result", o.Resposta};
  }
  return s;
}

// Called once per form from Dialeto; the two results differ only in how Operacao204SigCorp shapes
// each operation.
TDialetoABRASFv2 DialetoSigCorp204(bool formaRequest) {
  return TDialetoABRASFv2{
      .Configuracao = {.VersaoDados = "2.04", .VersaoAtrib = "2.04", .CabecalhoPadrao = true},
      .Web = {.Servicos = BindingABRASFv2(
                  [formaRequest](const TOperacaoABRASF& o) { return Operacao204SigCorp(o, formaRequest); }),
              .Limpezas = kLimpezasSigCorp},
      .QuebradeLinha = "|",
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::SubstituirNFSe},
      .GerarPrestadorLoteRps = true,
  };
}

}  // namespace

// Unlike 2.04, the batch itself is not signed here, and the HTTP layer is set not to use a
// certificate.
const TDialetoABRASFv2& TVORuNFSeProviderSigCorp203::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.03",
                       .VersaoAtrib = "2.03",
                       .CabecalhoPadrao = true,
                       .UseCertificateHTTP = false},
      .Web = {.Servicos = BindingABRASFv2(&Operacao203SigCorp), .Limpezas = kLimpezasSigCorp},
      .QuebradeLinha = "|",
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe},
  };
  return d;
}

TAjustesLeitorABRASFv2 TVORuNFSeProviderSigCorp203::AjustesLeitor() {
  const TVORuNFSeConfigParams& p = ConfigGeral().Params;
  auto formato = [&p](std::string_view grupo) {
    const std::string g(grupo);
    // "MMDDAAAA" is tested first, so it wins when both are present; with "NFSeDDMMAAAA" alone,
    // DataEmissao becomes tcDatVcto, and with neither the group keeps tcDatHor.
    if (p.ParamTemValor("FormatoData", g + "MMDDAAAA")) return TVORuTipoCampo::tcDatUSA;
    if (p.ParamTemValor("FormatoData", g + "DDMMAAAA")) return TVORuTipoCampo::tcDatVcto;
    return TVORuTipoCampo::tcDatHor;
  };
  // A copy, so the overrides never touch the shared static dialect.
  TAjustesLeitorABRASFv2 a = Dialeto().Leitor;
  a.DataEmissao = formato("NFSe");
  a.DataEmissaoRps = formato("Rps");
  a.DataHoraCancelamento = formato("Canc");
  a.DataRecebimento = TVORuTipoCampo::tcDatUSA;
  a.ElementoDataCancelamento = "DataHoraCancelamento";
  return a;
}

void TVORuNFSeProviderSigCorp203::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    using mensagem::Filho;
    using mensagem::Texto;
    TVORuXmlNode* ret = Filho(raiz, "RetCancelamento");
    if (!ret) {
      // Each missing level ends the reading with its own code: X209, then X210, then X204 for a
      // missing confirmation.
      Response.Erros.NovoCodigo("X209");
      return;
    }
    TVORuXmlNode* nfse = Filho(ret, "NfseCancelamento");
    if (!nfse) {
      Response.Erros.NovoCodigo("X210");
      return;
    }
    TVORuXmlNode* confirmacao = Filho(Filho(nfse, "Cancelamento"), "Confirmacao");
    if (!confirmacao) {
      Response.Erros.NovoCodigo("X204");
      return;
    }
    TRetCancelamento& r = Response.RetCancelamento;
    // AjustesLeitor is called again here, so the cancellation date follows FormatoData's "Canc"
    // entries.
    r.DataHora = dfe::ObterConteudoDoNo(Filho(confirmacao, "DataHoraCancelamento"), AjustesLeitor().DataHoraCancelamento)
                     .AsDateTime();
    TVORuXmlNode* inf = Filho(Filho(confirmacao, "Pedido"), "InfPedidoCancelamento");
    // Without the request, only the date is kept and no error is recorded; the same holds below
    // when IdentificacaoNfse is missing.
    if (!inf) return;
    // The identifier is the attribute named by IdAttrAssinatura, trimmed.
    r.Pedido.InfID.ID = platform::Trim(dfe::ObterConteudoDoAtributo(inf->Attributes().GetItem(IdAttrAssinatura())));
    r.Pedido.CodigoCancelamento = Texto(inf, "CodigoCancelamento");
    TVORuXmlNode* id = Filho(inf, "IdentificacaoNfse");
    if (!id) return;
    TIdentificacaoNfse& n = r.Pedido.IdentificacaoNfse;
    n.Numero = Texto(id, "Numero");
    n.Cnpj = Texto(id, "Cnpj");
    n.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
    n.CodigoMunicipio = Texto(id, "CodigoMunicipio");
  });
}

const TDialetoABRASFv2& TVORuNFSeProviderSigCorp204::Dialeto() const {
  static const TDialetoABRASFv2 cdata = DialetoSigCorp204(false);
  static const TDialetoABRASFv2 request = DialetoSigCorp204(true);
  // Both forms are built once; SubVersao 1 picks the escaped request form, and any other value (0,
  // 2 ...) picks the CDATA form.
  return SubVersao() == 1 ? request : cdata;
}

}  // namespace nfse
