/*
 * Fills the reader's TNFSe from one DSF-layout node. TipoDoDocumento picks the note path or the
 * RPS path from the raw text. LerXmlNfse or LerXmlRps then copies elements into the note, partly
 * through the field tables below and partly by hand, and both paths end with LerDeducoes and
 * LerItens. Those two rebuild the deduction and item lists and recompute ValorDeducoes and
 * ValorServicos from them. The note path therefore derives natureza, ISS, net value, base and
 * total only after they run. Municipalities arrive as TOM codes and go through TomToIbge.
 */
#include "nfse/providers/proprios/ISSDSFLerXml.h"

#include "dfe/core/XmlTipos.h"
#include "nfse/codes/CodigosMunicipio.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "platform/Text.h"

namespace nfse {

using campos::Filho;
using campos::Texto;
using dfe::TVORuTipoCampo;
using leitura::LerCampos;
using leitura::TTabelaLeitura;

namespace {

using enum TVORuTipoCampo;

// Federal tax values with two decimals, read by both paths; the note path's RetencoesFederais is
// the sum of exactly these five fields.
const TTabelaLeitura<TNFSe> kTributos{
    {"ValorPIS", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"ValorCOFINS", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"ValorINSS", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2},
    {"ValorIR", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2},
    {"ValorCSLL", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe2},
};

// Taker fields the note path reads only after it has found RazaoSocialTomador; bairro, CEP, city,
// phone and e-mail are handled by hand there instead.
const TTabelaLeitura<TNFSe> kTomadorNota{
    {"InscricaoMunicipalTomador", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"CPFCNPJTomador", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"TipoLogradouroTomador", NFSE_CAMPO(Tomador.Endereco.TipoLogradouro)},
    {"LogradouroTomador", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"NumeroEnderecoTomador", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"ComplementoEnderecoTomador", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"TipoBairroTomador", NFSE_CAMPO(Tomador.Endereco.TipoBairro)},
};

// Plain elements of an RPS, all passed to LerCampos by LerXmlRps. Rates here use four decimals,
// while kAliquotasNota reads a note's rates with three for the activity and two for the taxes.
// InscricaoMunicipalObra goes into the construction address's municipality code as it stands, with
// no TOM conversion.
const TTabelaLeitura<TNFSe> kRpsISSDSF{
    {"RazaoSocialPrestador", NFSE_CAMPO(Prestador.RazaoSocial)},
    {"InscricaoMunicipalPrestador", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"SerieRPS", NFSE_CAMPO(IdentificacaoRps.Serie)},
    {"NumeroRPS", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"DataEmissaoRPS", NFSE_CAMPO(DataEmissaoRps), TVORuTipoCampo::tcDatHor},
    {"SerieRPSSubstituido", NFSE_CAMPO(RpsSubstituido.Serie)},
    {"NumeroRPSSubstituido", NFSE_CAMPO(RpsSubstituido.Numero)},
    {"NumeroNFSeSubstituida", NFSE_CAMPO(NfseSubstituida)},
    {"SeriePrestacao", NFSE_CAMPO(SeriePrestacao)},
    {"InscricaoMunicipalTomador", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"CPFCNPJTomador", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"DocTomadorEstrangeiro", NFSE_CAMPO(Tomador.IdentificacaoTomador.DocEstrangeiro)},
    {"RazaoSocialTomador", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"TipoLogradouroTomador", NFSE_CAMPO(Tomador.Endereco.TipoLogradouro)},
    {"LogradouroTomador", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"NumeroEnderecoTomador", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"ComplementoEnderecoTomador", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"TipoBairroTomador", NFSE_CAMPO(Tomador.Endereco.TipoBairro)},
    {"BairroTomador", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"CEPTomador", NFSE_CAMPO(Tomador.Endereco.CEP)},
    {"EmailTomador", NFSE_CAMPO(Tomador.Contato.Email)},
    {"InscricaoMunicipalObra", NFSE_CAMPO(ConstrucaoCivil.Endereco.CodigoMunicipio)},
    {"CodigoAtividade", NFSE_CAMPO(Servico.CodigoCnae)},
    {"AliquotaAtividade", NFSE_CAMPO(Servico.Valores.Aliquota), tcDe4},
    {"AliquotaPIS", NFSE_CAMPO(Servico.Valores.AliquotaPis), tcDe4},
    {"AliquotaCOFINS", NFSE_CAMPO(Servico.Valores.AliquotaCofins), tcDe4},
    {"AliquotaINSS", NFSE_CAMPO(Servico.Valores.AliquotaInss), tcDe4},
    {"AliquotaIR", NFSE_CAMPO(Servico.Valores.AliquotaIr), tcDe4},
    {"AliquotaCSLL", NFSE_CAMPO(Servico.Valores.AliquotaCsll), tcDe4},
    {"MotCancelamento", NFSE_CAMPO(MotivoCancelamento)},
    {"CPFCNPJIntermediario", NFSE_CAMPO(Intermediario.Identificacao.CpfCnpj)},
};

// Rates of a note, read only when the note has a CodigoAtividade.
const TTabelaLeitura<TNFSe> kAliquotasNota{
    {"AliquotaAtividade", NFSE_CAMPO(Servico.Valores.Aliquota), tcDe3},
    {"AliquotaPIS", NFSE_CAMPO(Servico.Valores.AliquotaPis), tcDe2},
    {"AliquotaCOFINS", NFSE_CAMPO(Servico.Valores.AliquotaCofins), tcDe2},
    {"AliquotaINSS", NFSE_CAMPO(Servico.Valores.AliquotaInss), tcDe2},
    {"AliquotaIR", NFSE_CAMPO(Servico.Valores.AliquotaIr), tcDe2},
    {"AliquotaCSLL", NFSE_CAMPO(Servico.Valores.AliquotaCsll), tcDe2},
};

// Fields of one Deducao element; LerDeducoes adds each ValorDeduzir into ValorDeducoes.
const TTabelaLeitura<TDeducaoCollectionItem> kDeducao{
    {"CPFCNPJReferencia", NFSE_CAMPO(CpfCnpjReferencia)},
    {"NumeroNFReferencia", NFSE_CAMPO(NumeroNFReferencia)},
    {"ValorTotalReferencia", NFSE_CAMPO(ValorTotalReferencia), tcDe2},
    {"PercentualDeduzir", NFSE_CAMPO(PercentualDeduzir), tcDe2},
    {"ValorDeduzir", NFSE_CAMPO(ValorDeduzir), tcDe2},
};

// Numeric fields of one Item; ValorTotal is taken as sent, not recomputed from Quantidade times
// ValorUnitario, and it is what LerItens adds to ValorServicos.
const TTabelaLeitura<TItemServicoCollectionItem> kItemISSDSF{
    {"Quantidade", NFSE_CAMPO(Quantidade), tcDe2},
    {"ValorUnitario", NFSE_CAMPO(ValorUnitario), tcDe2},
    {"ValorTotal", NFSE_CAMPO(ValorTotal), tcDe2},
};

// Parallel to kValoresTipoDeducao: the text at index i maps to the value at the same index, e.g.
// "Deducao de Valor" at index 2 gives tdValor, so both arrays must keep the same length and order.
constexpr std::string_view kTextosTipoDeducao[] = {"Despesas com Materiais", "Despesas com Sub-empreitada",
                                                   "Deducao de Valor", "Servicos de Veiculacao e Divulgacao"};
constexpr TTipoDeducao kValoresTipoDeducao[] = {TTipoDeducao::tdMateriais, TTipoDeducao::tdSubEmpreitada,
                                                TTipoDeducao::tdValor, TTipoDeducao::tdVeiculacao};

// Joins area code and number with no separator, e.g. "11" and "40001234" give "1140001234"; an
// empty part adds nothing.
std::string Telefone(const dfe::TVORuXmlNode* ANo, std::string_view ADdd, std::string_view ANumero) {
  return Texto(ANo, ADdd) + Texto(ANo, ANumero);
}

}  // namespace

// Either text found anywhere in the raw XML, even inside another element's content, selects the
// note path; otherwise the document is read as an RPS.
TtpXML TNFSeR_ISSDSF::TipoDoDocumento(const std::string& AXml) const {
  return AXml.find("NumeroNota") != std::string::npos || AXml.find("NumeroNFe") != std::string::npos
             ? TtpXML::txmlNFSe
             : TtpXML::txmlRPS;
}

// An empty code keeps the address's current CodigoMunicipio, but BuscarMunicipio still runs on the
// address, so a caller that always calls this refreshes the city from whatever code is already
// there.
void TNFSeR_ISSDSF::LerCidadeTomador(const std::string& ATom) {
  TEndereco& e = NFSe().Tomador.Endereco;
  if (!ATom.empty()) e.CodigoMunicipio = TomToIbge(ATom);
  BuscarMunicipio(e);
}

bool TNFSeR_ISSDSF::LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) {
  TNFSe& n = NFSe();
  TDadosServico& s = n.Servico;
  TValores& v = s.Valores;
  n.Numero = Texto(ARaiz, "NumeroNota");
  // Notes carry their number in NumeroNota or NumeroNFe; the second is tried only when the first
  // is empty.
  if (n.Numero.empty()) n.Numero = Texto(ARaiz, "NumeroNFe");
  n.NumeroLote = Texto(ARaiz, "NumeroLote");
  n.CodigoVerificacao = Texto(ARaiz, "CodigoVerificacao");
  // Falls back to the element spelled CodigoVerificao when CodigoVerificacao is empty.
  if (n.CodigoVerificacao.empty()) n.CodigoVerificacao = Texto(ARaiz, "CodigoVerificao");
  n.DataEmissaoRps = campos::Data(ARaiz, "DataEmissaoRPS");
  // Competence is copied from the RPS emission date; no element of its own is read for it.
  n.Competencia = n.DataEmissaoRps;
  n.DataEmissao = dfe::ObterConteudoDoNo(Filho(ARaiz, "DataProcessamento"), TVORuTipoCampo::tcDatHor).AsDateTime();
  // When the processing date reads as zero, the RPS emission date is used instead.
  if (n.DataEmissao == 0) n.DataEmissao = n.DataEmissaoRps;
  // Only a non-empty SituacaoRPS changes the status: "C" in any case means cancelled and any other
  // value means normal; an empty one leaves StatusRps as it was.
  if (const std::string situacao = Texto(ARaiz, "SituacaoRPS"); !situacao.empty())
    n.StatusRps = platform::SameText(situacao, "C") ? TStatusRPS::srCancelado : TStatusRPS::srNormal;
  // Provider data is replaced only when the note names the provider, so a note without
  // RazaoSocialPrestador keeps the registration and phone already held.
  if (const std::string razao = Texto(ARaiz, "RazaoSocialPrestador"); !razao.empty()) {
    n.Prestador.RazaoSocial = razao;
    n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = Texto(ARaiz, "InscricaoMunicipalPrestador");
    n.Prestador.Contato.Telefone = Telefone(ARaiz, "DDDPrestador", "TelefonePrestador");
  }
  n.IdentificacaoRps.Numero = Texto(ARaiz, "NumeroRPS");
  n.IdentificacaoRps.Serie = Texto(ARaiz, "SerieRPS");
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  // The ID is filled only while still empty, from util::Digitos of the RPS number just read.
  if (n.InfID.ID.empty()) n.InfID.ID = util::Digitos(n.IdentificacaoRps.Numero);
  if (const std::string serie = Texto(ARaiz, "SeriePrestacao"); !serie.empty()) n.SeriePrestacao = serie;
  // Taker data is read only when RazaoSocialTomador is present. CEP and e-mail are then
  // overwritten even when blank, while bairro and city change only when given.
  if (const std::string razao = Texto(ARaiz, "RazaoSocialTomador"); !razao.empty()) {
    n.Tomador.RazaoSocial = razao;
    LerCampos(ARaiz, n, kTomadorNota);
    if (const std::string bairro = Texto(ARaiz, "BairroTomador"); !bairro.empty()) n.Tomador.Endereco.Bairro = bairro;
    n.Tomador.Endereco.CEP = Texto(ARaiz, "CEPTomador");
    if (const std::string cidade = Texto(ARaiz, "CidadeTomador"); !cidade.empty()) LerCidadeTomador(cidade);
    n.Tomador.Contato.Telefone = Telefone(ARaiz, "DDDTomador", "TelefoneTomador");
    n.Tomador.Contato.Email = Texto(ARaiz, "EmailTomador");
  }
  // Stored upper-cased. The retention test below compares the raw text case-insensitively, so "r"
  // and "R" give the same result.
  n.TipoRecolhimento = platform::UpperCase(Texto(ARaiz, "TipoRecolhimento"));
  // Shared by both parsers below; only the operation's result is acted on.
  bool ok = false;
  // All service taxation is read only under CodigoAtividade. Without it, operation, tributation
  // and rates keep their prior values, and the natureza choice after the items works on those.
  if (const std::string atividade = Texto(ARaiz, "CodigoAtividade"); !atividade.empty()) {
    s.CodigoCnae = atividade;
    // The activity code serves both as CNAE and as the municipal taxation code.
    s.CodigoTributacaoMunicipio = atividade;
    if (const std::string local = Texto(ARaiz, "MunicipioPrestacao"); !local.empty()) s.CodigoMunicipio = TomToIbge(local);
    LerCampos(ARaiz, n, kAliquotasNota);
    LerCampos(ARaiz, n, kTributos);
    v.IssRetido = platform::SameText(Texto(ARaiz, "TipoRecolhimento"), "R") ? TnfseSituacaoTributaria::stRetencao
                                                                          : TnfseSituacaoTributaria::stNormal;
    // Sum of the five values just read, e.g. PIS 6.50 plus COFINS 30.00 with the others zero gives
    // 36.50.
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    const std::string operacao = Texto(ARaiz, "Operacao");
    s.Operacao = StrToOperacao(ok, operacao);
    // An empty or unknown operation falls back to no deduction.
    if (!ok) s.Operacao = TOperacao::toSemDeducao;
    // Operation "B" marks material deductions, whatever StrToOperacao made of it.
    n.DeducaoMateriais = operacao == "B" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
    const std::string tributacao = Texto(ARaiz, "Tributacao");
    s.Tributacao = Provider().StrToTributacao(ok, tributacao);
    // "K" sets natureza no5 here, but the choice after the items overwrites it whenever the
    // operation is no deduction or material deduction.
    if (tributacao == "K") n.NaturezaOperacao = TnfseNaturezaOperacao::no5;
    n.OptanteSimplesNacional = tributacao == "H" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
    n.RegimeEspecialTributacao = tributacao == "M" ? TnfseRegimeEspecialTributacao::retMicroempresarioIndividual
                                                   : TnfseRegimeEspecialTributacao::retNenhum;
  }
  // Only a non-empty description replaces OutrasInformacoes, after passing through ComQuebras.
  if (const std::string descricao = Texto(ARaiz, "DescricaoRPS"); !descricao.empty())
    n.OutrasInformacoes = ComQuebras(descricao);
  if (const std::string motivo = Texto(ARaiz, "MotCancelamento"); !motivo.empty()) n.MotivoCancelamento = motivo;
  if (const std::string inter = Texto(ARaiz, "CPFCNPJIntermediario"); !inter.empty())
    n.Intermediario.Identificacao.CpfCnpj = inter;
  // The link arrives with & written as &amp;, and each one is turned back, e.g. "a?x=1&amp;y=2"
  // becomes "a?x=1&y=2".
  n.Link = platform::ReplaceAll(Texto(ARaiz, "URLNotaFiscal"), "&amp;", "&");
  // Both readers must run before the sums below, because when their lists have entries they reset
  // and rebuild ValorDeducoes and ValorServicos.
  LerDeducoes(ARaiz);
  LerItens(ARaiz);

  // A taxed operation gets no1 when the service municipality equals the provider's address
  // municipality and no2 otherwise. Immune or exempt operations get no3 or no4 by tributation. Any
  // other combination keeps the earlier value, such as no5 from "K".
  if (s.Operacao == TOperacao::toSemDeducao || s.Operacao == TOperacao::toComDeducaoMateriais)
    n.NaturezaOperacao = s.CodigoMunicipio == n.Prestador.Endereco.CodigoMunicipio ? TnfseNaturezaOperacao::no1
                                                                                  : TnfseNaturezaOperacao::no2;
  else if (s.Operacao == TOperacao::toImuneIsenta && s.Tributacao == TTributacao::ttIsentaISS)
    n.NaturezaOperacao = TnfseNaturezaOperacao::no3;
  else if (s.Operacao == TOperacao::toImuneIsenta && s.Tributacao == TTributacao::ttImune)
    n.NaturezaOperacao = TnfseNaturezaOperacao::no4;
  // ISS is computed from the rate as a percentage when either ISS value is zero and the rate is
  // positive, e.g. 1000.00 at 2.5 gives 25.00. The retained value is set only under retention,
  // while ValorIss is recomputed even if it was non-zero.
  if ((v.ValorIssRetido == 0 || v.ValorIss == 0) && v.Aliquota > 0) {
    if (v.IssRetido == TnfseSituacaoTributaria::stRetencao) v.ValorIssRetido = v.ValorServicos * v.Aliquota / 100;
    v.ValorIss = v.ValorServicos * v.Aliquota / 100;
  }
  // With 1000 of services, 36.50 of retentions, 100 of deductions, no discounts and 25 retained,
  // the net value is 1000 - 161.50 = 838.50.
  v.ValorLiquidoNfse = v.ValorServicos - (v.RetencoesFederais + v.ValorDeducoes + v.DescontoCondicionado +
                                          v.DescontoIncondicionado + v.ValorIssRetido);
  // Only deductions and the unconditional discount lower the base, and only the two discounts
  // lower the total, so the example above gives a base of 900 and a total of 1000.
  v.BaseCalculo = v.ValorServicos - (v.ValorDeducoes + v.DescontoIncondicionado);
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  return true;
}

bool TNFSeR_ISSDSF::LerXmlRps(const dfe::TVORuXmlNode* ARaiz) {
  TNFSe& n = NFSe();
  LerCampos(ARaiz, n, kRpsISSDSF);
  LerCampos(ARaiz, n, kTributos);
  n.Prestador.Contato.Telefone = Telefone(ARaiz, "DDDPrestador", "TelefonePrestador");
  n.Tomador.Contato.Telefone = Telefone(ARaiz, "DDDTomador", "TelefoneTomador");
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  // Unlike the note path, any SituacaoRPS other than exactly "N", including an empty one, makes
  // the RPS cancelled.
  n.StatusRps = Texto(ARaiz, "SituacaoRPS") == "N" ? TStatusRPS::srNormal : TStatusRPS::srCancelado;
  // Called even when CidadeTomador is empty, so BuscarMunicipio always runs for the taker.
  LerCidadeTomador(Texto(ARaiz, "CidadeTomador"));
  n.TipoRecolhimento = platform::UpperCase(Texto(ARaiz, "TipoRecolhimento"));
  if (const std::string local = Texto(ARaiz, "MunicipioPrestacao"); !local.empty())
    n.Servico.CodigoMunicipio = TomToIbge(local);
  bool ok = false;
  n.Servico.Operacao = StrToOperacao(ok, Texto(ARaiz, "Operacao"));
  if (!ok) n.Servico.Operacao = TOperacao::toSemDeducao;
  n.Servico.Tributacao = Provider().StrToTributacao(ok, Texto(ARaiz, "Tributacao"));
  // Only "A" (or "a", after upper-casing) is normal and anything else, including empty, is
  // retention; the note path instead retains only on "R".
  n.Servico.Valores.IssRetido =
      n.TipoRecolhimento == "A" ? TnfseSituacaoTributaria::stNormal : TnfseSituacaoTributaria::stRetencao;
  // Set even when the description is empty.
  n.OutrasInformacoes = ComQuebras(Texto(ARaiz, "DescricaoRPS"));
  LerDeducoes(ARaiz);
  LerItens(ARaiz);
  // No ISS, net value, base or total is derived here, unlike the note path.
  return true;
}

void TNFSeR_ISSDSF::LerDeducoes(const dfe::TVORuXmlNode* ANo) {
  const dfe::TVORuXmlNode* deducoes = Filho(ANo, "Deducoes");
  // Without a Deducoes element or any Deducao child, the existing list and ValorDeducoes stay as
  // they are; otherwise both are rebuilt from scratch.
  if (!deducoes) return;
  const auto itens = deducoes->Childrens().FindAllAnyNs("Deducao");
  if (itens.empty()) return;
  TDadosServico& s = NFSe().Servico;
  s.Deducao.Clear();
  s.Valores.ValorDeducoes = 0;
  bool ok = false;
  for (const dfe::TVORuXmlNode* d : itens) {
    TDeducaoCollectionItem& item = s.Deducao.New();
    // The ok from DeducaoPor is overwritten by the next call, so only the type gets a fallback.
    item.DeducaoPor = Provider().StrToDeducaoPor(ok, Texto(d, "DeducaoPor"));
    item.TipoDeducao = dfe::TextoToEnumerado(ok, Texto(d, "TipoDeducao"), kTextosTipoDeducao, kValoresTipoDeducao);
    // A text not found in kTextosTipoDeducao gives tdNenhum.
    if (!ok) item.TipoDeducao = TTipoDeducao::tdNenhum;
    LerCampos(d, item, kDeducao);
    // Accumulates the deducted values, e.g. 60.00 and 40.00 give a ValorDeducoes of 100.00.
    s.Valores.ValorDeducoes += item.ValorDeduzir;
  }
}

void TNFSeR_ISSDSF::LerItens(const dfe::TVORuXmlNode* ANo) {
  const dfe::TVORuXmlNode* lista = Filho(ANo, "Itens");
  if (!lista) return;
  const auto itens = lista->Childrens().FindAllAnyNs("Item");
  // Without an Itens element or any Item child, the current items and ValorServicos are kept.
  if (itens.empty()) return;
  TDadosServico& s = NFSe().Servico;
  s.ItemServico.Clear();
  s.Valores.ValorServicos = 0;
  for (const dfe::TVORuXmlNode* i : itens) {
    TItemServicoCollectionItem& item = s.ItemServico.New();
    item.Descricao = ComQuebras(Texto(i, "DiscriminacaoServico"));
    LerCampos(i, item, kItemISSDSF);
    // Only "S", in any case, marks the item taxable; anything else, including an absent element,
    // means no.
    item.Tributavel = platform::SameText(Texto(i, "Tributavel"), "S") ? TnfseSimNao::snSim : TnfseSimNao::snNao;
    // ValorServicos becomes the sum of every item's ValorTotal as sent.
    s.Valores.ValorServicos += item.ValorTotal;
  }
}

}  // namespace nfse
