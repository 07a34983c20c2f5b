/*
 * Sets up the Publica provider. Each request body wraps the message as CDATA in "<XML>" inside an
 * "ns2"-prefixed operation element, and each reply is read under "return" and then the answer
 * element. One static dialect table holds the namespace, the services offered, the signed messages
 * and the consult's document element. The provider swaps the NFS-e consult for a number-range
 * consult and pads the consult and cancellation numbers to 15 digits. It reads the consult-by-RPS
 * reply from "CompNfse" or "ComplNfse" into the response and the owner's note list. The reader
 * reads the payment instalments after the base reader has run.
 */
#include "nfse/providers/abrasf1/Publica.h"

#include <cstdio>

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/abrasf1/LeiturasComuns.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using namespace limpeza;
using dfe::TVORuXmlNode;

// The wrapper names both the opening and closing element, and resposta is the step after "return".
// For example, ("ConsultarNfseFaixa", "ConsultarNfseFaixaResposta") gives
// "<ns2:ConsultarNfseFaixa><XML>{dados}</XML></ns2:ConsultarNfseFaixa>". No action is set.
TServicoNFSe ServicoPublica(const std::string& wrapper, const std::string& resposta) {
  return {.Corpo = "<ns2:" + wrapper + "><XML>{dados}</XML></ns2:" + wrapper + ">",
          .Embutir = TEmbutirMensagem::emCDATA,
          .CaminhoResposta = {"return", resposta},
          .Namespaces = {"xmlns:ns2=\"" + std::string(TVORuNFSeProviderPublica::kNameSpaceServico) + "\""}};
}

TDialetoWebNFSe WebPublica() {
  return {
      .Servicos = BindingABRASFv1(
          [](const TOperacaoABRASF& o) {
            // Every other method keeps the table's operation and answer names. The extra tmGerar
            // entry passed to the binding goes through this same switch.
            switch (o.Metodo) {
              // The consult by RPS answers as the NFS-e consult; the NFS-e
              // consult is a range consult.
              case TMetodo::tmConsultarNFSePorRps:
                return ServicoPublica(o.Operacao, "ConsultarNfseResposta");
              case TMetodo::tmConsultarNFSe:
                // This wrapper name matches the "ConsultarNfseFaixaEnvio" root that
                // PrepararConsultaNFSe writes.
                return ServicoPublica("ConsultarNfseFaixa", "ConsultarNfseFaixaResposta");
              default:
                return ServicoPublica(o.Operacao, o.Resposta);
            }
          },
          {.Mais = {TMetodo::tmGerar}}),
      // Line breaks go after the decoding: removed before it, the step would
      // also take away the "<" and ">" of a note's text.
      .Limpezas = {&DecodificarEntidadesXml, &RetirarQuebrasDeLinha, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags,
                   &RetirarPrefixosPadrao},
  };
}

// The table is a function-local static, built on the first call and shared by every Publica
// provider afterwards.
const TDialetoABRASFv1& DialetoPublica() {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.NameSpace = TVORuNFSeProviderPublica::kNameSpacePublica,
                       .AtribVerLote = "versao",
                       .Identificador = "id",
                       .UseCertificateHTTP = false,
                       .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                                   .EnviarUnitario = true,
                                                                   .ConsultarSituacao = true,
                                                                   .ConsultarLote = true,
                                                                   .ConsultarRps = true,
                                                                   .ConsultarNfse = true,
                                                                   .CancelarNfse = true}},
      .Web = WebPublica(),
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarSituacao, &TConfigAssinar::ConsultarLote,
                  &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::ConsultarNFSe, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::LoteGerarNFSe},
      .Elementos = {{.Elemento = &TConfigMsgDados::ConsultarNFSe, .DocElemento = "ConsultarNfseFaixaEnvio"},
                    {.Elemento = &TConfigMsgDados::GerarNFSe, .DocElemento = "Rps", .InfElemento = "InfRps"}},
      .CancPreencherMotivo = true,
  };
  return d;
}

// A number as an integer of at least 15 digits (0 for an empty or invalid text).
std::string Numero15(const std::string& numero) {
  // The 32 bytes hold any long long, which is at most 20 characters plus the terminator. For
  // example, " 123 " becomes "000000000000123", while a value longer than 15 digits is printed in
  // full.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%015lld", static_cast<long long>(platform::StrToInt64Def(platform::Trim(numero), 0)));
  return buf;
}

// An empty namespace gives no attribute, so the root element is written without an xmlns.
std::string Xmlns(const std::string& ns) {
  return ns.empty() ? std::string() : " xmlns=\"" + mensagem::Escapar(ns) + "\"";
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProviderPublica::Dialeto() const { return DialetoPublica(); }

std::string TVORuNFSeProviderPublica::NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) const {
  if (t == TnfseNaturezaOperacao::no511) return "511 - ISS devido para outro município (Simples Nacional)";
  return TVORuNFSeProviderComClasses::NaturezaOperacaoDescricao(t);
}

// The owner's note list is emptied first, so the number lookup below can only find what this reply
// loads.
void TVORuNFSeProviderPublica::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  Owner().NotasFiscais().Clear();
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    LerMensagensRetorno(&raiz, Response);
    Response.Sucesso = Response.Erros.Count() == 0;
    // The lookup tries "ListaNfse"/"CompNfse" first, then a direct "ComplNfse". If neither is
    // found, X203 is the only result.
    const TVORuXmlNode* comp = mensagem::Filho(mensagem::Filho(&raiz, "ListaNfse"), "CompNfse");
    if (!comp) comp = mensagem::Filho(&raiz, "ComplNfse");
    if (!comp) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    const TVORuXmlNode* tc = mensagem::Filho(comp, "tcCompNfse");
    const TVORuXmlNode* base = tc ? tc : comp;
    // The cancellation is read before InfNfse. When InfNfse exists, DataEmissao then overwrites
    // Data, but "Nota Cancelada" stays.
    if (const TVORuXmlNode* cancelamento = mensagem::Filho(base, "NfseCancelamento")) {
      Response.Data = DataFilho(mensagem::Filho(cancelamento, "Confirmacao"), "DataHora", FpFormatoDataHora);
      Response.DescSituacao = "Nota Cancelada";
    }
    const TVORuXmlNode* inf = mensagem::Filho(mensagem::Filho(base, "Nfse"), "InfNfse");
    // Without InfNfse, only the cancellation fields remain and no note is loaded.
    if (!inf) return;
    Response.idNota = AtributoDe(inf, "id");
    Response.NumeroNota = mensagem::Texto(inf, "Numero");
    Response.Link = platform::ReplaceAll(mensagem::Texto(inf, "LinkVisualizacaoNfse"), "&amp;", "&");
    Response.CodigoVerificacao = mensagem::Texto(inf, "CodigoVerificacao");
    Response.Data = DataFilho(inf, "DataEmissao", FpFormatoDataEmissao);
    // The whole located element, not only InfNfse, becomes the note's XML.
    TNotaFiscal* nota = CarregarXmlNfse(Owner().NotasFiscais().FindByNFSe(Response.NumeroNota), XmlCompleto(comp));
    if (nota) SalvarXmlNfse(*nota);
  });
}

void TVORuNFSeProviderPublica::PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  // These four kinds are refused with X001 before any field is changed.
  switch (c.tpConsulta) {
    case TtpConsulta::tcServicoPrestado:
    case TtpConsulta::tcServicoTomado:
    case TtpConsulta::tcPorCodigoVerificacao:
    case TtpConsulta::tcPorChave:
      Response.Erros.NovoCodigo("X001");
      return;
    default:
      break;
  }
  // An empty number becomes "000000000000000". util::Digitos then keeps the digits when the
  // message is written.
  c.NumeroIniNFSe = Numero15(c.NumeroIniNFSe);
  c.NumeroFinNFSe = Numero15(c.NumeroFinNFSe);
  Response.Metodo = TMetodo::tmConsultarNFSe;
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  Response.ArquivoEnvio = "<ConsultarNfseFaixaEnvio" + Xmlns(ConfigMsgDados().ConsultarNFSe.xmlns) + "><Prestador>" +
                          mensagem::Elemento("Cnpj", mensagem::Escapar(emitente.CNPJ)) +
                          GerarTagInscMunicipal(mensagem::Escapar(emitente.InscMun), "") + "</Prestador><Faixa>" +
                          mensagem::Elemento("NumeroNfseInicial", util::Digitos(c.NumeroIniNFSe)) +
                          mensagem::Elemento("NumeroNfseFinal", util::Digitos(c.NumeroFinNFSe)) +
                          "</Faixa></ConsultarNfseFaixaEnvio>";
}

void TVORuNFSeProviderPublica::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  // An empty number stays empty, so that the base's step refuses it.
  std::string& numero = Response.InfCancelamento.NumeroNFSe;
  if (!numero.empty()) numero = Numero15(numero);
  TVORuNFSeProviderComClasses::PrepararCancelaNFSe(Response);
}

// The base reading runs first, then the instalments are read from the node's "InfNfse" child.
void TNFSeR_Publica::LerInfNfse(const dfe::TVORuXmlNode* ANode) {
  TNFSeR_ABRASFv1::LerInfNfse(ANode);
  LerCondicaoPagamento(mensagem::Filho(ANode, "InfNfse"), NFSe(), Provider(), {});
}

// The instalments are read even when the base reports false, and the base's result is returned
// unchanged.
bool TNFSeR_Publica::LerXmlRps(const dfe::TVORuXmlNode* ANode) {
  const bool lido = TNFSeR_ABRASFv1::LerXmlRps(ANode);
  LerCondicaoPagamento(mensagem::Filho(ANode, "InfRps"), NFSe(), Provider(), {});
  return lido;
}

}  // namespace nfse
