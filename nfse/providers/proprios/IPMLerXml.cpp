/*
 * Reads IPM note documents into the current TNFSe. TextoDoDocumento first cuts off the HTML
 * rendering, then LerXmlNfse takes the "nfse" child (or the node itself) and runs one reader per
 * group. Plain tags are copied through the field tables with LerCampos. The readers then convert
 * TOM municipality codes to IBGE, pad documents and codes with zeros, and work out the taker's
 * person type against the provider's municipality. They also sum the items into the note's values;
 * "nf" then sets the number, verification code and situation and recalculates the totals.
 */
#include "nfse/providers/proprios/IPMLerXml.h"

#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlReader.h"
#include "nfse/codes/CodigosMunicipio.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using dfe::TVORuTipoCampo;
using leitura::LerCampos;
using leitura::TTabelaLeitura;
using enum dfe::TVORuTipoCampo;

// The text filled on the left with "0" to ATamanho characters, or cut to
// its first ATamanho.
std::string ComZeros(const std::string& ATexto, std::size_t ATamanho) {
  // Pads on the left or truncates from the right: ("123", 5) gives "00123", and ("123456", 4)
  // gives "1234", not "3456".
  return ATexto.size() < ATamanho ? std::string(ATamanho - ATexto.size(), '0') + ATexto : ATexto.substr(0, ATamanho);
}

// Undoes one level of escaping, so "a?x=1&amp;y=2" becomes "a?x=1&y=2"; "&amp;amp;" only drops to
// "&amp;".
std::string SemEComercialEscapado(std::string_view ATexto) { return platform::ReplaceAll(ATexto, "&amp;", "&"); }

// The RPS number and series are copied as text; the issue date and time are combined separately in
// LerRps.
const TTabelaLeitura<TNFSe> kRpsIPM{
    {"nro_recibo_provisorio", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"serie_recibo_provisorio", NFSE_CAMPO(IdentificacaoRps.Serie)},
};

// "cpfcnpj" keeps only its digits here; LerTomador pads it to 11 or 14 digits later, depending on
// "tipo".
const TTabelaLeitura<TNFSe> kTomadorIPM{
    {"nome_razao_social", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"sobrenome_nome_fantasia", NFSE_CAMPO(Tomador.NomeFantasia)},
    {"logradouro", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"numero_residencia", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"complemento", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"ponto_referencia", NFSE_CAMPO(Tomador.Endereco.PontoReferencia)},
    {"bairro", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"cpfcnpj", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj), tcStr, &util::Digitos},
    {"ddd_fone_comercial", NFSE_CAMPO(Tomador.Contato.DDD)},
    {"fone_comercial", NFSE_CAMPO(Tomador.Contato.Telefone)},
    {"email", NFSE_CAMPO(Tomador.Contato.Email)},
};

// "valor_tributavel" appears twice on purpose, filling both ValorTributavel and BaseCalculo. The
// place of provision is a TOM code converted to IBGE.
const TTabelaLeitura<TItemServicoCollectionItem> kItemIPM{
    {"codigo_local_prestacao_servico", NFSE_CAMPO(CodMunPrestacao), tcStr, &TomToIbge},
    {"unidade_quantidade", NFSE_CAMPO(Quantidade), tcDe10},
    {"unidade_valor_unitario", NFSE_CAMPO(ValorUnitario), tcDe10},
    {"aliquota_item_lista_servico", NFSE_CAMPO(Aliquota), tcDe2},
    {"situacao_tributaria", NFSE_CAMPO(SituacaoTributaria), tcInt},
    {"valor_tributavel", NFSE_CAMPO(ValorTributavel), tcDe2},
    {"valor_deducao", NFSE_CAMPO(ValorDeducoes), tcDe2},
    {"valor_tributavel", NFSE_CAMPO(BaseCalculo), tcDe2},
    {"valor_issrf", NFSE_CAMPO(ValorISSRetido), tcDe2},
    {"ValorDescontoIncondicional", NFSE_CAMPO(DescontoIncondicionado), tcDe2},
    {"cno", NFSE_CAMPO(CodCNO)},
};

// The link is unescaped once, and "data_fato" becomes the competence date. These values overwrite
// what LerItens summed for the same fields.
const TTabelaLeitura<TNFSe> kNf{
    {"numero", NFSE_CAMPO(Numero)},
    {"link_nfse", NFSE_CAMPO(Link), tcStr, &SemEComercialEscapado},
    {"data_fato", NFSE_CAMPO(Competencia), tcDatVcto},
    {"valor_total", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe2},
    {"valor_ir", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2},
    {"valor_inss", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2},
    {"valor_contribuicao_social", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe2},
    {"valor_pis", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"valor_cofins", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"valor_desconto", NFSE_CAMPO(Servico.Valores.DescontoIncondicionado), tcDe2},
};

}  // namespace

// Date and time are added as separate TDateTime values. For example, "14:30:00-03" is first cut to
// "14:30:00" and then adds 14.5/24 of a day to the date.
platform::TDateTime DataHoraIPM(std::string_view AData, std::string_view AHora) {
  // With no "-", find returns npos and substr keeps the whole text.
  const std::string_view hora = AHora.substr(0, AHora.find('-'));
  return dfe::ObterConteudoDoTexto(AData, tcDatVcto).AsDateTime() + dfe::ObterConteudoDoTexto(hora, tcHor).AsDateTime();
}

std::string TNFSeR_IPM::TextoDoDocumento(const std::string& AArquivo) const {
  // The note's HTML rendering that some replies append is cut off.
  const std::size_t html = AArquivo.find("<codigo_html>");
  // The cut also removes the root's closing tag, so "</retorno>" is appended to close it. The
  // result parses only when the root is "retorno".
  return html == std::string::npos ? AArquivo : AArquivo.substr(0, html) + "</retorno>";
}

// The RPS and the note share one layout, so an RPS is read by the same steps.
bool TNFSeR_IPM::LerXmlRps(const dfe::TVORuXmlNode* ANode) { return LerXmlNfse(ANode); }

bool TNFSeR_IPM::LerXmlNfse(const dfe::TVORuXmlNode* ANode) {
  const dfe::TVORuXmlNode* nfse = Filho(ANode, "nfse");
  if (!nfse) nfse = ANode;
  // In this order: the taker is compared with the provider's municipality,
  // the items need the taker's, and the "nf" group overwrites what the
  // items summed.
  LerRps(nfse);
  LerPrestador(nfse);
  LerTomador(nfse);
  LerItens(nfse);
  LerNf(nfse);
  LerFormaPagamento(nfse);
  return true;
}

std::string TNFSeR_IPM::NomeMunicipio(const std::string& ACodigo, std::string& AUF) {
  std::string uf;
  // A code that is not a number becomes 0 for the table lookup.
  std::string nome = ObterNomeMunicipioUF(platform::StrToIntDef(ACodigo, 0), uf);
  // A state that was already set is kept, and only the name is returned.
  if (AUF.empty()) AUF = uf;
  return nome;
}

void TNFSeR_IPM::LerRps(const dfe::TVORuXmlNode* ANode) {
  const dfe::TVORuXmlNode* rps = Filho(ANode, "rps");
  if (!rps) return;
  TNFSe& n = NFSe();
  // The RPS issue moment also becomes the note's issue date; LerNf replaces it when the "nf" group
  // has no "numero".
  n.DataEmissao = DataHoraIPM(Texto(rps, "data_emissao_recibo_provisorio"), Texto(rps, "hora_emissao_recibo_provisorio"));
  n.DataEmissaoRps = n.DataEmissao;
  LerCampos(rps, n, kRpsIPM);
}

void TNFSeR_IPM::LerPrestador(const dfe::TVORuXmlNode* ANode) {
  const dfe::TVORuXmlNode* prestador = Filho(ANode, "prestador");
  if (!prestador) return;
  TDadosPrestador& p = NFSe().Prestador;
  // Only digits are kept, padded to 14: "123.456.789-01" becomes "00012345678901".
  p.IdentificacaoPrestador.CpfCnpj = ComZeros(util::Digitos(Texto(prestador, "cpfcnpj")), 14);
  // The layout's city is a TOM code; the IBGE code is stored, then used for the name and the
  // state.
  p.Endereco.CodigoMunicipio = TomToIbge(Texto(prestador, "cidade"));
  p.Endereco.xMunicipio = NomeMunicipio(p.Endereco.CodigoMunicipio, p.Endereco.UF);
}

void TNFSeR_IPM::LerTomador(const dfe::TVORuXmlNode* ANode) {
  const dfe::TVORuXmlNode* tomador = Filho(ANode, "tomador");
  if (!tomador) return;
  TNFSe& n = NFSe();
  LerCampos(tomador, n, kTomadorIPM);
  TDadosTomador& t = n.Tomador;
  bool ok = false;
  // The result flag is ignored, so an unrecognised value is stored as whatever StrToSimNaoOpc
  // returns.
  t.Endereco.EnderecoInformado = Provider().StrToSimNaoOpc(ok, Texto(tomador, "endereco_informado"));
  const std::string tipo = Texto(tomador, "tipo");
  // A foreign taker skips the CEP, the code conversion, the document padding and the person type.
  if (tipo == "E") {
    // A foreign taker: its document, state, country and city as written.
    t.IdentificacaoTomador.DocEstrangeiro = Texto(tomador, "identificador");
    t.Endereco.UF = Texto(tomador, "estado");
    t.Endereco.xPais = Texto(tomador, "pais");
    t.Endereco.xMunicipio = Texto(tomador, "cidade");
    return;
  }
  t.Endereco.CodigoMunicipio = TomToIbge(Texto(tomador, "cidade"));
  t.Endereco.CEP = Texto(tomador, "cep");
  t.Endereco.xMunicipio = NomeMunicipio(t.Endereco.CodigoMunicipio, t.Endereco.UF);
  std::string& documento = t.IdentificacaoTomador.CpfCnpj;
  // Any "tipo" other than "J" or "2", including an empty one, is treated as an individual. For
  // example, "1234567890" is padded to "01234567890".
  if (tipo != "J" && tipo != "2") {
    documento = ComZeros(documento, 11);
    t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPF;
  } else {
    documento = ComZeros(documento, 14);
    // The comparison is between IBGE codes, so LerPrestador must have filled the provider's code
    // first.
    t.IdentificacaoTomador.Tipo = t.Endereco.CodigoMunicipio == n.Prestador.Endereco.CodigoMunicipio
                                      ? TTipoPessoa::tpPJdoMunicipio
                                      : TTipoPessoa::tpPJforaMunicipio;
  }
  t.IdentificacaoTomador.InscricaoEstadual = Texto(tomador, "ie");
}

void TNFSeR_IPM::LerItens(const dfe::TVORuXmlNode* ANode) {
  const dfe::TVORuXmlNode* itens = Filho(ANode, "itens");
  if (!itens) return;
  TDadosServico& s = NFSe().Servico;
  // The group gives the note's items: a note read again (the issued note
  // over its RPS) does not keep the items of the first reading.
  s.ItemServico.Clear();
  TValores& v = s.Valores;
  // The sums below start from zero, so values from a first reading are not added twice.
  v.ValorIssRetido = v.BaseCalculo = v.ValorIss = v.ValorInss = v.Aliquota = 0;
  auto lista = itens->Childrens().FindAllAnyNs("lista");
  // The items come under "lista" children or, when there are none, under "item" children.
  if (lista.empty()) lista = itens->Childrens().FindAllAnyNs("item");
  for (const dfe::TVORuXmlNode* no : lista) {
    TItemServicoCollectionItem& item = s.ItemServico.New();
    LerCampos(no, item, kItemIPM);
    bool ok = false;
    item.TribMunPrestador = Provider().StrToSimNao(ok, Texto(no, "tributa_municipio_prestador"));
    // The code is padded before normalising, so "702" becomes "0702".
    item.ItemListaServico = NormatizarItemListaServico(ComZeros(Texto(no, "codigo_item_lista_servico"), 4));
    item.xItemListaServico = ItemListaServicoDescricao(item.ItemListaServico);
    item.TipoUnidade = StrToUnidade(ok, Texto(no, "unidade_codigo"));
    item.CodigoCnae = ComZeros(Texto(no, "codigo_atividade"), 9);
    item.Descricao = ComQuebras(Texto(no, "descritivo"));
    // When no total was given, it is quantity times unit price: 2 × 50.00 = 100.00.
    if (item.ValorTotal == 0) item.ValorTotal = item.Quantidade * item.ValorUnitario;
    // The rate is a percentage: base 1000.00 at 5 gives ISS 50.00.
    item.ValorISS = item.BaseCalculo * item.Aliquota / 100;
    // The note keeps the rate of the last item read.
    v.Aliquota = item.Aliquota;
    v.ValorIssRetido += item.ValorISSRetido;
    v.BaseCalculo += item.BaseCalculo;
    v.ValorIss += item.ValorISS;
    v.ValorInss += campos::Decimal(no, "valor_inss");
  }
  // A note with no retention keeps the IssRetido it already had.
  if (v.ValorIssRetido > 0) v.IssRetido = TnfseSituacaoTributaria::stRetencao;
  // Without items there is no first item to read the municipality from.
  if (lista.empty()) return;
  const TItemServicoCollectionItem& primeiro = s.ItemServico.Items(0);
  s.CodigoMunicipio = primeiro.CodMunPrestacao;
  // Tax is due where the service is provided when the item says it is taxed at the provider's
  // municipality, otherwise at the taker's municipality. A non-numeric code gives 0.
  s.MunicipioIncidencia = platform::StrToIntDef(
      primeiro.TribMunPrestador == TnfseSimNao::snSim ? s.CodigoMunicipio : NFSe().Tomador.Endereco.CodigoMunicipio, 0);
  NomearMunicipioIncidencia();
}

void TNFSeR_IPM::LerNf(const dfe::TVORuXmlNode* ANode) {
  const dfe::TVORuXmlNode* nf = Filho(ANode, "nf");
  if (!nf) return;
  TNFSe& n = NFSe();
  LerCampos(nf, n, kNf);
  n.CodigoVerificacao = Texto(nf, "codigo_autenticidade");
  // Either tag name may hold the verification code.
  if (n.CodigoVerificacao.empty()) n.CodigoVerificacao = Texto(nf, "cod_verificador_autenticidade");
  if (n.Numero.empty()) {
    // The number the service gave the issued note.
    n.Numero = Texto(nf, "numero_nfse");
    n.SeriePrestacao = Texto(nf, "serie_nfse");
    n.DataEmissao = DataHoraIPM(Texto(nf, "data_nfse"), Texto(nf, "hora_nfse"));
  }
  bool ok = false;
  // A "C" situation means cancelled whatever the code says; otherwise the code is mapped and its
  // result flag is ignored.
  n.SituacaoNfse = Texto(nf, "situacao") == "C" ? TStatusNFSe::snCancelado
                                                : StrToStatusNFSe(ok, Texto(nf, "situacao_codigo_nfse"));
  n.OutrasInformacoes = ComQuebras(Texto(nf, "observacao"));
  // The totals are recalculated only after every value of "nf" has been set.
  leitura::CalcularTotais(n.Servico.Valores);
}

void TNFSeR_IPM::LerFormaPagamento(const dfe::TVORuXmlNode* ANode) {
  const dfe::TVORuXmlNode* forma = Filho(ANode, "forma_pagamento");
  if (!forma) return;
  bool ok = false;
  // The payment condition is mapped by the provider, and its result flag is ignored.
  NFSe().CondicaoPagamento.Condicao = Provider().StrToCondicaoPag(ok, Texto(forma, "tipo_pagamento"));
}

}  // namespace nfse
