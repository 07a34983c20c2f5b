/*
 * Giap provider: plain XML posted over HTTP without SOAP, authorized by a header built from the
 * municipal registration and the authorization key. It offers batch sending, consult by
 * verification code and cancelling. Each Preparar method either sets an X code error or builds
 * ArquivoEnvio. Each TratarRetorno parses the cleaned reply through LerRaiz, which also gathers
 * the reply's messages as errors. After an issue, the sent RPS is completed with the returned
 * number, code and link and saved. TNFSeR_Giap reads the note layout, deriving ISS, base, net
 * value and retentions from the fields read.
 */
#include "nfse/providers/proprios/Giap.h"

#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTipos.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/Paises.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using leitura::LerCampos;
using leitura::TTabelaLeitura;
using enum dfe::TVORuTipoCampo;

// The Authorization value joins InscMun and WSChaveAutoriz with a hyphen, so registration 123 and
// key abc give "123-abc". The key alone also goes in a second header.
const TDialetoWebNFSe kWebGiap{
    .Transporte = TTransporteNFSe::NoSoap,
    .MimeType = "application/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmRecepcionar, {}}, {TMetodo::tmConsultarNFSePorRps, {}}, {TMetodo::tmCancelarNFSe, {}}},
    // A plain-text reply becomes one message of the service's list.
    .Limpezas = {&limpeza::EmbrulharTexto<"<nfeReposta><notaFiscal><messages><code></code><message>",
                                          "</message><Correcao></Correcao></messages></notaFiscal></nfeReposta>">,
                 &limpeza::RecodificarUtf8ComDeclaracao, &limpeza::DecodificarEntidadesXml,
                 &limpeza::RemoverDeclaracaoXml, &limpeza::RetirarEspacosEntreTags, &limpeza::RetirarQuebrasDeLinha},
    .CabecalhosHttp = {{"Authorization", "{InscMun}-{WSChaveAutoriz}"}, {"postman-token", "{WSChaveAutoriz}"}},
    .StatusHttpDeErro = true,
};

// Only asynchronous batch sending, RPS consult and cancel are offered. Schemas are not validated,
// and line breaks are CRLF.
const TConfiguracaoDialetoNFSe kConfiguracaoGiap{
    .Identificador = std::string(),
    .ModoEnvio = TmodoEnvio::meLoteAssincrono,
    .UseCertificateHTTP = false,
    .UseAuthorizationHeader = true,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true, .ConsultarRps = true, .CancelarNfse = true},
    .Particularidades = TVORuNFSeParticularidades{.PermiteTagOutrasInformacoes = true},
    .QuebradeLinha = std::string("\r\n"),
    .Autenticacao = TVORuNFSeAutenticacao{.RequerChaveAutorizacao = true},
    .ConsultaLote = false,
    .ConsultaNFSe = false,
    .ValidarSchemas = false,
    .NomesElementos = {{&TConfigMsgDados::XmlRps, "notaFiscal", "nfe"}, {&TConfigMsgDados::LoteRps, "notaFiscal", "nfe"}},
};

// These three arrays are parallel by index: "0" is stNormal and "1" is stRetencao, with the
// descriptions in the same order.
constexpr std::string_view kTextosSituacaoGiap[] = {"0", "1"};
constexpr std::string_view kDescricoesSituacaoGiap[] = {"0 - Não", "1 - Sim"};
constexpr TnfseSituacaoTributaria kValoresSituacaoGiap[] = {TnfseSituacaoTributaria::stNormal,
                                                        TnfseSituacaoTributaria::stRetencao};

// ---- Reader tables ----

const TTabelaLeitura<TNFSe> kPrestadorGiap{
    {"dataEmissao", NFSE_CAMPO(DataEmissao), tcDatVcto},
    {"dataEmissao", NFSE_CAMPO(Competencia), tcDatVcto},
    {"numeroNota", NFSE_CAMPO(Numero)},
    {"numeroRps", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"codigoVerificacao", NFSE_CAMPO(CodigoVerificacao)},
    {"link", NFSE_CAMPO(Link)},
    {"im", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
};

// The place where the service was rendered, read from dadosServico into Servico.Endereco.
const TTabelaLeitura<TEndereco> kLocal{
    {"logradouro", NFSE_CAMPO(Endereco)}, {"numero", NFSE_CAMPO(Numero)}, {"bairro", NFSE_CAMPO(Bairro)},
    {"complemento", NFSE_CAMPO(Complemento)}, {"cidade", NFSE_CAMPO(xMunicipio)}, {"uf", NFSE_CAMPO(UF)},
    {"cep", NFSE_CAMPO(CEP)}, {"pais", NFSE_CAMPO(xPais)},
};

// The taker's fields sit flat in dadosTomador, with no address group of their own.
const TTabelaLeitura<TDadosTomador> kTomadorGiap{
    {"nomeTomador", NFSE_CAMPO(RazaoSocial)},
    {"documento", NFSE_CAMPO(IdentificacaoTomador.CpfCnpj)},
    {"ie", NFSE_CAMPO(IdentificacaoTomador.InscricaoEstadual)},
    {"logradouro", NFSE_CAMPO(Endereco.Endereco)},
    {"numero", NFSE_CAMPO(Endereco.Numero)},
    {"complemento", NFSE_CAMPO(Endereco.Complemento)},
    {"bairro", NFSE_CAMPO(Endereco.Bairro)},
    {"cidade", NFSE_CAMPO(Endereco.xMunicipio)},
    {"uf", NFSE_CAMPO(Endereco.UF)},
    {"cep", NFSE_CAMPO(Endereco.CEP)},
    {"email", NFSE_CAMPO(Contato.Email)},
};

// The rate keeps three decimals and the amounts two. kItemGiap also targets Aliquota and is
// applied after this table.
const TTabelaLeitura<TValores> kDetalhe{
    {"Aliquota", NFSE_CAMPO(Aliquota), tcDe3},
    {"pisPasep", NFSE_CAMPO(ValorPis), tcDe2},
    {"cofins", NFSE_CAMPO(ValorCofins), tcDe2},
    {"inss", NFSE_CAMPO(ValorInss), tcDe2},
    {"ir", NFSE_CAMPO(ValorIr), tcDe2},
    {"csll", NFSE_CAMPO(ValorCsll), tcDe2},
    {"deducaoMaterial", NFSE_CAMPO(ValorDeducoes), tcDe2},
    {"descontoIncondicional", NFSE_CAMPO(DescontoIncondicionado), tcDe2},
};

const TTabelaLeitura<TNFSe> kItemGiap{
    {"cnae", NFSE_CAMPO(Servico.CodigoCnae)},
    {"codigo", NFSE_CAMPO(Servico.ItemListaServico)},
    {"aliquota", NFSE_CAMPO(Servico.Valores.Aliquota), tcDe3},
    {"valor", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe2},
};

}  // namespace

// ---- Provider -----------------------------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderGiap::ConfiguracaoDialeto() const { return &kConfiguracaoGiap; }
const TDialetoWebNFSe* TVORuNFSeProviderGiap::DialetoWeb() const { return &kWebGiap; }

// The RPS text is passed on unchanged.
std::string TVORuNFSeProviderGiap::AjustarTagRps(const std::string& AXml) { return AXml; }

std::string TVORuNFSeProviderGiap::SituacaoTributariaToStr(TnfseSituacaoTributaria t) const {
  return dfe::EnumeradoToTexto(t, kTextosSituacaoGiap, kValoresSituacaoGiap);
}
TnfseSituacaoTributaria TVORuNFSeProviderGiap::StrToSituacaoTributaria(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosSituacaoGiap, kValoresSituacaoGiap);
}
std::string TVORuNFSeProviderGiap::SituacaoTributariaDescricao(TnfseSituacaoTributaria t) const {
  return dfe::EnumeradoToTexto(t, kDescricoesSituacaoGiap, kValoresSituacaoGiap);
}

// Errors are read only when notaFiscal exists and its statusEmissao is not 200. A missing or
// non-numeric status counts as 0 and so as an error reply. Each messages element becomes one
// error, which is how a wrapped plain-text reply ends up as a single error with an empty code.
void TVORuNFSeProviderGiap::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                const std::string&, const std::string&) {
  const dfe::TVORuXmlNode* nota = Filho(RootNode, "notaFiscal");
  if (!nota || platform::StrToIntDef(Texto(nota, "statusEmissao"), 0) == 200) return;
  // A value as an attribute of the item, else as its child element.
  auto valor = [](const dfe::TVORuXmlNode* item, const char* nome) {
    const dfe::TVORuXmlAttribute* a = item->Attributes().GetItem(nome);
    return a ? a->Content() : Texto(item, nome);
  };
  for (const dfe::TVORuXmlNode* item : nota->Childrens().FindAllAnyNs("messages")) {
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    e.Codigo = valor(item, "code");
    e.Descricao = valor(item, "message");
  }
}

// The list and message tag names are not used by this provider, so empty ones are passed.
dfe::TVORuXmlNode* TVORuNFSeProviderGiap::LerRaiz(dfe::TVORuXmlDocument& ADoc, TNFSeWebserviceResponse& Response) {
  return campos::RaizComMensagens(ADoc, Response,
                                  [&](dfe::TVORuXmlNode* raiz) { LerMensagensRetorno(raiz, Response, {}, {}); });
}

void TVORuNFSeProviderGiap::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  // Params.Xml is wrapped in an nfe root and nothing else.
  Response.ArquivoEnvio = "<nfe>" + Params.Xml + "</nfe>";
}

void TVORuNFSeProviderGiap::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    dfe::TVORuXmlNode* raiz = LerRaiz(doc, Response);
    // Nothing more is read once the messages made the reply unsuccessful or no root was parsed.
    if (!Response.Sucesso || !raiz) return;
    const dfe::TVORuXmlNodeArray notas = raiz->Childrens().FindAllAnyNs("notaFiscal");
    if (notas.empty()) {
      // X203 when the reply holds no notaFiscal child at all.
      Response.Erros.NovoCodigo("X203");
      return;
    }
    // posicao counts from 1. Each note's place in the reply goes to LerNotaDoRetorno with its note
    // and RPS numbers.
    int posicao = 0;
    for (const dfe::TVORuXmlNode* no : notas) {
      LerNotaDoRetorno(Response, {Texto(no, "numeroNota"), Texto(no, "numeroRps"), ++posicao}, [&] {
        // Response's single fields end up holding the last note's values, while each note also
        // gets its own summary.
        Response.NumeroNota = Texto(no, "numeroNota");
        Response.CodigoVerificacao = Texto(no, "codigoVerificacao");
        Response.Situacao = Texto(no, "statusEmissao");
        Response.Link = platform::ReplaceAll(Texto(no, "link"), "&amp;", "&");
        Response.NumeroRps = Texto(no, "numeroRps");
        TNFSeResumoCollectionItem& resumo = Response.Resumos.New();
        resumo.NumeroNota = Response.NumeroNota;
        resumo.CodigoVerificacao = Response.CodigoVerificacao;
        resumo.NumeroRps = Response.NumeroRps;
        resumo.Link = Response.Link;
        resumo.Situacao = Response.Situacao;
        // The service returns no note: the note is the RPS sent, completed
        // with the number, code and link it gave.
        TNotaFiscal* nota = CarregarXmlNfse(NotaDoRps(Response.NumeroRps), Response.XmlEnvio());
        // With no note for that RPS, the summary already added stays without a file name.
        if (!nota) return;
        TNFSe& n = nota->NFSe();
        n.Numero = Response.NumeroNota;
        n.CodigoVerificacao = Response.CodigoVerificacao;
        n.Link = Response.Link;
        n.IdentificacaoRps.Numero = Response.NumeroRps;
        // When GerarXML returns text, the note rereads its XmlRps so the model matches the number
        // and code set above. Otherwise it is saved as loaded.
        if (!nota->GerarXML().empty()) nota->LerXML(nota->XmlRps);
        SalvarXmlNfse(*nota);
        resumo.NomeArq = nota->NomeArq;
      });
    }
  });
}

void TVORuNFSeProviderGiap::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  // The consult goes by verification code, not RPS number. Without a code, X117 stops it before
  // anything is sent.
  if (Response.CodigoVerificacao.empty()) {
    Response.Erros.NovoCodigo("X117");
    return;
  }
  // The registration is sent as digits only, and the code is escaped.
  Response.ArquivoEnvio = "<consulta><inscricaoMunicipal>" +
                          util::Digitos(Owner().Configuracoes().Geral().Emitente.InscMun) +
                          "</inscricaoMunicipal><codigoVerificacao>" + EscaparTextoXml(Response.CodigoVerificacao) +
                          "</codigoVerificacao></consulta>";
}

void TVORuNFSeProviderGiap::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    const dfe::TVORuXmlNode* raiz = LerRaiz(doc, Response);
    Response.CodigoVerificacao = Texto(raiz, "codigoVerificacao");
    const std::string existe = Texto(raiz, "notaExiste");
    // notaExiste decides the situation. "Sim" means authorized, and "Cancelada" adds the
    // cancellation time and a fixed reason. Any other text, or no element, means not found.
    if (existe == "Sim") {
      Response.DescSituacao = "Nota Autorizada";
    } else if (existe == "Cancelada") {
      Response.DescSituacao = "Nota Cancelada";
      Response.Cancelamento.DataHora =
          dfe::ObterConteudoDoTexto(Texto(raiz, "dataCancelamento"), tcDatVcto).AsFloat();
      Response.Cancelamento.Motivo = "Nota Cancelada";
    } else {
      Response.DescSituacao = "Nota não Encontrada";
    }
    Response.NumeroNota = Texto(raiz, "numeroNota");
    Response.Link = Texto(raiz, "wsLink");
  });
}

void TVORuNFSeProviderGiap::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // The reason is checked before the note number, so a request missing both reports only X109.
  if (c.CodCancelamento.empty()) {
    Response.Erros.NovoCodigo("X109");
    return;
  }
  if (c.NumeroNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  Response.ArquivoEnvio = "<nfe><cancelaNota><codigoMotivo>" + EscaparTextoXml(c.CodCancelamento) +
                          "</codigoMotivo><numeroNota>" + EscaparTextoXml(c.NumeroNFSe) +
                          "</numeroNota></cancelaNota></nfe>";
}

void TVORuNFSeProviderGiap::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    const dfe::TVORuXmlNode* raiz = LerRaiz(doc, Response);
    Response.NumeroLote = Texto(raiz, "NumeroLote");
    // The lot number is read even when errors were found. A reply without notaFiscal adds X203 on
    // top of any message errors.
    if (!Filho(raiz, "notaFiscal")) Response.Erros.NovoCodigo("X203");
  });
}

// ---- Reader -------------------------------------------------------------------------------------------

bool TNFSeR_Giap::LerXmlNfse(const dfe::TVORuXmlNode* ANode) {
  TNFSe& n = NFSe();
  // This reader never sets any other situation.
  n.SituacaoNfse = TStatusNFSe::snNormal;
  if (const dfe::TVORuXmlNode* p = Filho(ANode, "dadosPrestador")) {
    // dataEmissao fills both the issue date and the competence. The series is cleared and the type
    // forced to trRPS only when dadosPrestador exists.
    LerCampos(p, n, kPrestadorGiap);
    n.IdentificacaoRps.Serie.clear();
    n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  }
  // InfID.ID is the note number with digits only. Without dadosPrestador the number is whatever
  // the model held.
  n.InfID.ID = util::Digitos(n.Numero);
  LerCampos(Filho(ANode, "dadosServico"), n.Servico.Endereco, kLocal);
  if (const dfe::TVORuXmlNode* t = Filho(ANode, "dadosTomador")) {
    TDadosTomador& tomador = n.Tomador;
    LerCampos(t, tomador, kTomadorGiap);
    tomador.IdentificacaoTomador.InscricaoMunicipal.clear();
    tomador.Endereco.TipoLogradouro.clear();
    tomador.Endereco.TipoBairro.clear();
    // The municipality code is set to the text "0", since only the name from cidade is read.
    tomador.Endereco.CodigoMunicipio = "0";
    tomador.Contato.Telefone.clear();
  }
  LerDetalheServico(Filho(ANode, "detalheServico"));
  return true;
}

void TNFSeR_Giap::LerDetalheServico(const dfe::TVORuXmlNode* ANode) {
  if (!ANode) return;
  TNFSe& n = NFSe();
  TValores& v = n.Servico.Valores;
  LerCampos(ANode, v, kDetalhe);
  bool ok = false;
  // ok is ignored, so issRetido text outside "0" and "1" still yields whatever the conversion
  // returns.
  v.IssRetido = Provider().StrToSituacaoTributaria(ok, Texto(ANode, "issRetido"));
  // Federal tax rates are zeroed, and the retentions sum only the amounts: PIS 10 plus COFINS 5
  // with the rest at 0 gives 15.
  v.AliquotaPis = v.AliquotaCofins = v.AliquotaInss = v.AliquotaIr = v.AliquotaCsll = 0;
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  n.OutrasInformacoes = ComQuebras(Texto(ANode, "obs"));
  if (const dfe::TVORuXmlNode* item = Filho(ANode, "item")) {
    LerCampos(item, n, kItemGiap);
    n.Servico.xItemListaServico = LerDescricaoServicoTxt(n.Servico.ItemListaServico);
    n.Servico.Discriminacao = ComQuebras(Texto(item, "descricao"));
    LerItensDiscriminacao(n.Servico.Discriminacao);
  }
  // ISS comes from the gross value and the rate in percent, so 1000 at 2.5 gives 25. It runs after
  // the item, so it uses the item's valor and aliquota.
  v.ValorIss = v.ValorServicos * v.Aliquota / 100;
  // Net value and base are one figure. With deductions 100, no discounts and IssRetido 50,
  // services 1000 give 850. Neither DescontoCondicionado nor ValorIssRetido is read here, so both
  // keep the model's values.
  v.ValorLiquidoNfse = v.BaseCalculo =
      v.ValorServicos - (v.ValorDeducoes + v.DescontoCondicionado + v.DescontoIncondicionado + v.ValorIssRetido);
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

}  // namespace nfse
