/*
 * Implements the EloTech 2.03 provider and reader. The message builders put the
 * "IdentificacaoRequerente" block, built from the emitter configuration, into the messages they
 * assemble. The dialect table is built once and shared. The enumeration conversions look up pairs
 * of parallel arrays. The reader overrides load the service items and their deductions from
 * "Servico" / "ListaItensServico". They also copy the first item's list-of-services code to the
 * service group when the group has none.
 */
#include "nfse/providers/abrasf2/EloTech.h"

#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTipos.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using namespace limpeza;
using dfe::TVORuTipoCampo;
using dfe::TVORuXmlNode;
using mensagem::Elemento;
using mensagem::Escapar;
using mensagem::Filho;
using mensagem::Texto;

// Used twice: as the configured NameSpace of the messages and as the "nfse" prefix declared on the
// SOAP envelope by OperacaoEloTech.
constexpr const char* kNameSpaceEloTech = "http://shad.elotech.com.br/schemas/iss/nfse_v2_03.xsd";

// The message alone is the SOAP body; the reply is read whole.
TServicoNFSe OperacaoEloTech(const TOperacaoABRASF&) {
  // The action is empty, and the body is only the message, embedded as XML; every operation gets
  // the same form, since the argument is ignored.
  return {.Acao = "",
          .Corpo = "{dados}",
          .Embutir = TEmbutirMensagem::emXml,
          .Namespaces = {"xmlns:nfse=\"" + std::string(kNameSpaceEloTech) + "\""}};
}

// This array and the value array below are used together by position, so both must keep the same
// order and the same eight entries; for example "4" pairs with retCooperativa.
constexpr std::string_view kTextosRegimeEloTech[] = {"", "1", "2", "3", "4", "5", "6", "7"};
constexpr TnfseRegimeEspecialTributacao kValoresRegimeEloTech[] = {
    TnfseRegimeEspecialTributacao::retNenhum,
    TnfseRegimeEspecialTributacao::retMicroempresaMunicipal,
    TnfseRegimeEspecialTributacao::retEstimativa,
    TnfseRegimeEspecialTributacao::retSociedadeProfissionais,
    TnfseRegimeEspecialTributacao::retCooperativa,
    TnfseRegimeEspecialTributacao::retMicroempresarioIndividual,
    TnfseRegimeEspecialTributacao::retMicroempresarioEmpresaPP,
    TnfseRegimeEspecialTributacao::retSimplesNacional};
// The descriptions follow the same order as kValoresRegimeEloTech; adding a regime means adding
// one entry at the same index in all three arrays.
constexpr std::string_view kDescricoesRegimeEloTech[] = {"Nenhum",
                                                  "1 - Microempresa municipal",
                                                  "2 - Estimativa",
                                                  "3 - Sociedade de profissionais",
                                                  "4 - Cooperativa",
                                                  "5 - Microempresário Individual (MEI)",
                                                  "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)",
                                                  "7 - Optante pelo Simples Nacional"};
// Deduction codes paired by position: "M" with materials, "S" with subcontracting, "E" with
// equipment.
constexpr std::string_view kTextosDeducao[] = {"M", "S", "E"};
constexpr TTipoDeducao kValoresDeducao[] = {TTipoDeducao::tdMateriais, TTipoDeducao::tdSubEmpreitada,
                                            TTipoDeducao::tdEquipamento};

}  // namespace

// ---- Provider -----------------------------------------------------------------------------------------

const TDialetoABRASFv2& TVORuNFSeProviderEloTech203::Dialeto() const {
  using S = TVORuNFSeServicosDispobilizados;
  // A function-local static, so it is built on the first call and then shared by every instance.
  // UseCertificateHTTP false and RequerLogin match the password-based requester block that every
  // message carries. EnviarUnitario is removed from the services, and tmGerar is passed to the
  // binding alongside that.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.NameSpace = kNameSpaceEloTech,
                       .Schema = "nfse_v2_03.xsd",
                       .VersaoDados = "2.03",
                       .VersaoAtrib = "2.03",
                       .Identificador = "",
                       .UseCertificateHTTP = false,
                       .Servicos = ServicosABRASFv2Sem({&S::EnviarUnitario}),
                       .DetalharServico = true,
                       .Particularidades = TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true}},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoEloTech, {TMetodo::tmGerar}),
              .Limpezas = {&DecodificarEntidadesXml, &RetirarEspacosEntreTags, &RemoverDeclaracoesIguais,
                           &RetirarPrefixosPadrao, &RetirarQuebrasDeLinha, &EscaparEComercialSolto}},
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .RequerLogin = true,
      .CancPreencherCodVerificacao = true,
      .UsarNumLoteConsLote = true,
  };
  return d;
}

// The CNPJ always goes in "Cnpj", never "Cpf". The three given values are escaped. "Homologa" is
// the literal "true" or "false" taken from EmHomologacao().
std::string TVORuNFSeProviderEloTech203::GerarIdentificacaoRequerente(const std::string& ACNPJ,
                                                                      const std::string& AInscricaoMunicipal,
                                                                      const std::string& ASenha) {
  return Elemento("IdentificacaoRequerente",
                  Elemento("CpfCnpj", Elemento("Cnpj", Escapar(ACNPJ))) +
                      Elemento("InscricaoMunicipal", Escapar(AInscricaoMunicipal)) +
                      Elemento("Senha", Escapar(ASenha)) + Elemento("Homologa", EmHomologacao() ? "true" : "false"));
}

// Reads the emitter's CNPJ, municipal registration and web-service password from the configuration
// on each call, so a change in the configuration shows in the next message.
std::string TVORuNFSeProviderEloTech203::Requerente() {
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  return GerarIdentificacaoRequerente(e.CNPJ, e.InscMun, e.WSSenha);
}

// A batch: the requester first, then the batch without "Prestador".
void TVORuNFSeProviderEloTech203::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& P) {
  // When EmitirSemLote returns true, no batch is assembled here.
  if (EmitirSemLote(Response, P)) return;
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  const std::string& p = P.Prefixo;
  const std::string& p2 = P.Prefixo2;
  // P.Prefixo names the outer elements and P.Prefixo2 the inner ones. QuantidadeRps counts all the
  // owner's notes, not the entries in P.Xml. For batch "10" with 3 notes the batch holds
  // NumeroLote 10, the emitter's CpfCnpj and registration, QuantidadeRps 3 and ListaRps with
  // P.Xml.
  Response.ArquivoEnvio =
      "<" + p + P.TagEnvio + P.NameSpace + ">" + Requerente() + "<" + p + "LoteRps" + P.NameSpace2 + P.IdAttr +
      P.Versao + ">" + Elemento(p2 + "NumeroLote", Escapar(Response.NumeroLote)) +
      Elemento(p2 + "CpfCnpj", GerarTagCpfCnpj(e.CNPJ, p2)) + GerarTagInscMunicipal(Escapar(e.InscMun), p2) +
      Elemento(p2 + "QuantidadeRps", std::to_string(Owner().NotasFiscais().Count())) +
      Elemento(p2 + "ListaRps", P.Xml) + "</" + p + "LoteRps></" + p + P.TagEnvio + ">";
}

// The batch number, not the protocol.
void TVORuNFSeProviderEloTech203::GerarMsgDadosConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response,
                                                               TNFSeParamsResponse& P) {
  // Pairs with UsarNumLoteConsLote in the dialect table; the requester block comes before the
  // number.
  Response.ArquivoEnvio = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + ">" + Requerente() +
                          Elemento(P.Prefixo + "NumeroLote", Escapar(Response.NumeroLote)) + "</" + P.Prefixo +
                          P.TagEnvio + ">";
}

// The RPS first, then the requester.
void TVORuNFSeProviderEloTech203::GerarMsgDadosConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response,
                                                                  TNFSeParamsResponse& P) {
  const std::string& p2 = P.Prefixo2;
  // Number, series and type are escaped, and each sits under P.Prefixo2 inside the P.Prefixo-named
  // "IdentificacaoRps".
  Response.ArquivoEnvio = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + ">" +
                          Elemento(P.Prefixo + "IdentificacaoRps", Elemento(p2 + "Numero", Escapar(Response.NumeroRps)) +
                                                                       Elemento(p2 + "Serie", Escapar(Response.SerieRps)) +
                                                                       Elemento(p2 + "Tipo", Escapar(Response.TipoRps))) +
                          Requerente() + "</" + P.Prefixo + P.TagEnvio + ">";
}

void TVORuNFSeProviderEloTech203::MensagemConsulta(TNFSeConsultaNFSeResponse& Response, const TNFSeParamsResponse& P,
                                                   const std::string& ARaiz) {
  // The root name comes from ARaiz, not P.TagEnvio. P.Xml holds the base's filters unchanged. Page
  // 2 gives "<Pagina>2</Pagina>" after them.
  Response.ArquivoEnvio = "<" + P.Prefixo + ARaiz + P.NameSpace + ">" + Requerente() + P.Xml +
                          Elemento(P.Prefixo + "Pagina", std::to_string(Response.InfConsultaNFSe.Pagina)) + "</" +
                          P.Prefixo + ARaiz + ">";
}

// The three consults of notes differ only in the root element passed to MensagemConsulta.
void TVORuNFSeProviderEloTech203::GerarMsgDadosConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response,
                                                                    TNFSeParamsResponse& P) {
  MensagemConsulta(Response, P, "ConsultarNfseFaixaEnvio");
}
void TVORuNFSeProviderEloTech203::GerarMsgDadosConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response,
                                                                           TNFSeParamsResponse& P) {
  MensagemConsulta(Response, P, "ConsultarNfseServicoPrestadoEnvio");
}
void TVORuNFSeProviderEloTech203::GerarMsgDadosConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response,
                                                                         TNFSeParamsResponse& P) {
  MensagemConsulta(Response, P, "ConsultarNfseServicoTomadoEnvio");
}

// The requester, the note with the configured municipality, the key of the
// note ("ChaveAcesso", always present) and the code; the verification code
// the base requires is not sent.
void TVORuNFSeProviderEloTech203::GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& P) {
  const TInfCancelamento& c = Response.InfCancelamento;
  const auto& geral = Owner().Configuracoes().Geral();
  const std::string& p2 = P.Prefixo2;
  // P.Serie is inserted as the base formatted it. The municipality code is the configured one,
  // written as a decimal number, not one taken from the note.
  const std::string identificacao =
      Elemento(p2 + "Numero", Escapar(c.NumeroNFSe)) + P.Serie +
      Elemento(p2 + "CpfCnpj", GerarTagCpfCnpj(geral.Emitente.CNPJ, p2)) +
      GerarTagInscMunicipal(Escapar(geral.Emitente.InscMun), p2) +
      Elemento(p2 + "CodigoMunicipio", std::to_string(geral.CodigoMunicipio()));
  // "ChaveAcesso" takes no prefix, unlike its siblings; the key is trimmed before it is escaped.
  // P.Motivo is appended as given, after the cancellation code.
  Response.ArquivoEnvio = "<" + P.Prefixo + "CancelarNfseEnvio" + P.NameSpace + ">" + Requerente() + "<" + p2 +
                          "Pedido><" + p2 + "InfPedidoCancelamento" + P.IdAttr + P.NameSpace2 + ">" +
                          Elemento(p2 + "IdentificacaoNfse", identificacao) +
                          Elemento("ChaveAcesso", Escapar(platform::Trim(c.ChaveNFSe))) +
                          Elemento(p2 + "CodigoCancelamento", Escapar(c.CodCancelamento)) + P.Motivo + "</" + p2 +
                          "InfPedidoCancelamento></" + p2 + "Pedido></" + P.Prefixo + "CancelarNfseEnvio>";
}

// The cancellation's "Pedido" (as its own cancellation step wrote it) and
// the replacing RPS.
void TVORuNFSeProviderEloTech203::GerarMsgDadosSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response,
                                                             TNFSeParamsResponse& P) {
  std::string& pedido = Response.PedCanc;
  // Pedido is a reference, so Response.PedCanc itself is replaced by the extracted block. Only an
  // unprefixed "<Pedido>" is found.
  const std::size_t inicio = pedido.find("<Pedido>");
  const std::size_t fim = inicio == std::string::npos ? inicio : pedido.find("</Pedido>", inicio);
  // 9 is the length of "</Pedido>", so the substring runs to the end of the closing tag. For
  // "<x><Pedido>a</Pedido></x>", inicio is 3 and fim is 12, giving "<Pedido>a</Pedido>". A missing
  // opening or closing tag leaves the request empty.
  pedido = fim == std::string::npos ? std::string() : pedido.substr(inicio, fim + 9 - inicio);
  Response.ArquivoEnvio = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + ">" + Requerente() + "<" + P.Prefixo +
                          "SubstituicaoNfse" + P.IdAttr + ">" + pedido + P.Xml + "</" + P.Prefixo +
                          "SubstituicaoNfse></" + P.Prefixo + P.TagEnvio + ">";
}

void TVORuNFSeProviderEloTech203::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  // Checks tcRetCancelamento, then NfseCancelamento, then ConfirmacaoCancelamento. The first one
  // missing records its error (X209, X210 or X204) and stops the reading.
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    TVORuXmlNode* ret = Filho(raiz, "tcRetCancelamento");
    if (!ret) {
      Response.Erros.NovoCodigo("X209");
      return;
    }
    TVORuXmlNode* nfse = Filho(ret, "NfseCancelamento");
    if (!nfse) {
      Response.Erros.NovoCodigo("X210");
      return;
    }
    TVORuXmlNode* confirmacao = Filho(nfse, "ConfirmacaoCancelamento");
    if (!confirmacao) {
      Response.Erros.NovoCodigo("X204");
      return;
    }
    LerConfirmacaoCancelamento(confirmacao, Response.RetCancelamento);
  });
}

// These five conversions use the parallel arrays above. A failed text lookup is reported through
// ok.
std::string TVORuNFSeProviderEloTech203::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const {
  return dfe::EnumeradoToTexto(t, kTextosRegimeEloTech, kValoresRegimeEloTech);
}
TnfseRegimeEspecialTributacao TVORuNFSeProviderEloTech203::StrToRegimeEspecialTributacao(bool& ok,
                                                                                          std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosRegimeEloTech, kValoresRegimeEloTech);
}
std::string TVORuNFSeProviderEloTech203::RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) const {
  return dfe::EnumeradoToTexto(t, kDescricoesRegimeEloTech, kValoresRegimeEloTech);
}
std::string TVORuNFSeProviderEloTech203::TipoDeducaoToStr(TTipoDeducao t) const {
  return dfe::EnumeradoToTexto(t, kTextosDeducao, kValoresDeducao);
}
TTipoDeducao TVORuNFSeProviderEloTech203::StrToTipoDeducao(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosDeducao, kValoresDeducao);
}

// ---- Reader -------------------------------------------------------------------------------------------

// A note cancelled as the service's schema writes it: "NfseCancelamento" /
// "ConfirmacaoCancelamento" (the ABRASF "Confirmacao" is read as well).
bool TNFSeR_EloTech203::LerXmlNfse(TVORuXmlNode* ARoot) {
  // The base result is returned whatever the extra reading finds. "ConfirmacaoCancelamento" is
  // read only when the ABRASF "Confirmacao" is absent.
  const bool r = TNFSeR_DialetoABRASFv2::LerXmlNfse(ARoot);
  TVORuXmlNode* cancelamento = Filho(ARoot, "NfseCancelamento");
  if (!Filho(cancelamento, "Confirmacao")) LerConfirmacao(cancelamento, "ConfirmacaoCancelamento");
  return r;
}

// The note's code of the list of services: the first item's, when the
// service group carries none of its own (the service's schema has it only
// in the items; the municipal tax code is not that code).
void TNFSeR_EloTech203::LerServico(TVORuXmlNode* ANode) {
  TNFSeR_DialetoABRASFv2::LerServico(ANode);
  TVORuXmlNode* servico = Filho(ANode, "Servico");
  TDadosServico& sv = NFSe().Servico;
  // No copy when the group already has its own code or when the note holds no items once the base
  // reading returns. For example, items headed by "01.01" and a group without a code give the
  // group "01.01" and its description.
  if (!servico || Filho(servico, "ItemListaServico") || sv.ItemServico.Count() == 0) return;
  sv.ItemListaServico = sv.ItemServico[0].ItemListaServico;
  sv.xItemListaServico = sv.ItemServico[0].xItemListaServico;
}

void TNFSeR_EloTech203::LerListaServicos(TVORuXmlNode* ANode) {
  // Items are read only when "ListaItensServico" is found under "Servico".
  if (TVORuXmlNode* lista = Filho(Filho(ANode, "Servico"), "ListaItensServico")) LerItensServico(lista);
}

void TNFSeR_EloTech203::LerItensServico(TVORuXmlNode* ALista) {
  IVORuNFSeProvider& p = Provider();
  bool ok = false;
  // Each "ItemServico" adds a new item. An unrecognised "Tributavel" is not reported, because ok
  // is ignored. Quantity and unit value are read with five decimals. "ValorDesconto" becomes the
  // unconditional discount and "ValorLiquido" the item total.
  for (TVORuXmlNode* s : ALista->Childrens().FindAllAnyNs("ItemServico")) {
    TItemServicoCollectionItem& item = NFSe().Servico.ItemServico.New();
    item.ItemListaServico = NormatizarItemListaServico(Str(s, "ItemListaServico"));
    item.xItemListaServico = ItemListaServicoDescricao(item.ItemListaServico);
    item.CodigoCnae = Str(s, "CodigoCnae");
    item.Descricao = ComQuebras(Str(s, "Descricao"));
    item.Tributavel = p.StrToSimNao(ok, Str(s, "Tributavel"));
    item.Quantidade = Dec(s, "Quantidade", TVORuTipoCampo::tcDe5);
    item.ValorUnitario = Dec(s, "ValorUnitario", TVORuTipoCampo::tcDe5);
    item.DescontoIncondicionado = Dec(s, "ValorDesconto");
    item.ValorTotal = Dec(s, "ValorLiquido");
    LerDadosDeducao(s, item.DadosDeducao);
  }
}

void TNFSeR_EloTech203::LerDadosDeducao(TVORuXmlNode* AItem, TDadosDeducao& ADeducao) {
  TVORuXmlNode* d = Filho(AItem, "DadosDeducao");
  // Without "DadosDeducao", the item's deduction is left as it was.
  if (!d) return;
  bool ok = false;
  ADeducao.TipoDeducao = Provider().StrToTipoDeducao(ok, Str(d, "TipoDeducao"));
  ADeducao.CpfCnpj = Str(d, "Cnpj");
  // The CNPJ is preferred; the CPF is read only when "Cnpj" is empty or absent.
  if (ADeducao.CpfCnpj.empty()) ADeducao.CpfCnpj = Str(d, "Cpf");
  ADeducao.NumeroNotaFiscalReferencia = Str(d, "NumeroNotaFiscalReferencia");
  ADeducao.ValorTotalNotaFiscal = Dec(d, "ValorTotalNotaFiscal");
  ADeducao.PercentualADeduzir = Dec(d, "PercentualADeduzir");
  ADeducao.ValorADeduzir = Dec(d, "ValorADeduzir");
}

}  // namespace nfse
