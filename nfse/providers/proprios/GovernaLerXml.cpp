/*
 * Reads Governa notes and RPS into the shared TNFSe. Each kind has a field table that pairs a
 * child element name with a target field and its type: text unless marked otherwise, tcDat for
 * dates, tcDe2 for decimals. After the table pass, each reader computes derived values.
 * TipoDoDocumento chooses between LerXmlRps and LerXmlNfse by searching the text for "tcRps". Note
 * field names lack the "ts" prefix that RPS field names carry.
 */
#include "nfse/providers/proprios/GovernaLerXml.h"

#include "nfse/framework/NFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"

namespace nfse {

using campos::Filho;
using campos::Texto;
using dfe::TVORuTipoCampo;
using leitura::LerCampos;
using leitura::TTabelaLeitura;

namespace {

using enum TVORuTipoCampo;

const TTabelaLeitura<TNFSe> kNfseGoverna{
    {"NumNot", NFSE_CAMPO(Numero)},
    {"CodVer", NFSE_CAMPO(CodigoVerificacao)},
    {"DtemiNfse", NFSE_CAMPO(DataEmissao), tcDat},
    {"DtemiNfse", NFSE_CAMPO(Competencia), tcDat},
    {"TipRec", NFSE_CAMPO(TipoRecolhimento)},
    {"NumRps", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"RzSocialPr", NFSE_CAMPO(Prestador.RazaoSocial)},
    {"CNPJPr", NFSE_CAMPO(Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"IEPr", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoEstadual)},
    {"CodCadBic", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"EndLogradouroPr", NFSE_CAMPO(Prestador.Endereco.Endereco)},
    {"EndNumeroPr", NFSE_CAMPO(Prestador.Endereco.Numero)},
    {"EndBairroPr", NFSE_CAMPO(Prestador.Endereco.Bairro)},
    {"EndComplPr", NFSE_CAMPO(Prestador.Endereco.Complemento)},
    {"EndCidadePr", NFSE_CAMPO(Prestador.Endereco.xMunicipio)},
    {"EndCEPPr", NFSE_CAMPO(Prestador.Endereco.CEP)},
    {"EndUFPr", NFSE_CAMPO(Prestador.Endereco.UF)},
    {"NomTmd", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"NumDocTmd", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"InscricaoEstadual", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoEstadual)},
    {"DesEndTmd", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"NomBaiTmd", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"NomCidTmd", NFSE_CAMPO(Tomador.Endereco.xMunicipio)},
    {"CEPTmd", NFSE_CAMPO(Tomador.Endereco.CEP)},
    {"CodEstTmd", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"CodAti", NFSE_CAMPO(Servico.CodigoCnae)},
    {"VlrUnt", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe2},
    {"VlrPIS", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"VlrCofins", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"VlrINSS", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2},
    {"VlrIR", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2},
};

// Reads more than TNFSeW_Governa writes, for example tsVlrRep, tsVlrDed, tsVlrOtrRtn, tsEstServ
// and tsMunSvc.
const TTabelaLeitura<TNFSe> kRpsGoverna{
    {"tsNumRps", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"tsCodVer", NFSE_CAMPO(CodigoVerificacao)},
    {"tsNumDocTmd", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"tsInsEstTmd", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoEstadual)},
    {"tsInsMunTmd", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"tsNomTmd", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"tsDesEndTmd", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"tsNomBaiTmd", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"tsNomCidTmd", NFSE_CAMPO(Tomador.Endereco.xMunicipio)},
    {"tsCodEstTmd", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"tsCEPTmd", NFSE_CAMPO(Tomador.Endereco.CEP)},
    {"tsEmlTmd", NFSE_CAMPO(Tomador.Contato.Email)},
    {"tsCodAti", NFSE_CAMPO(Servico.CodigoTributacaoMunicipio)},
    {"tsPerAlq", NFSE_CAMPO(Servico.Valores.Aliquota), tcDe2},
    {"tsVlrRep", NFSE_CAMPO(Servico.Valores.valorRepasse), tcDe2},
    {"tsVlrDed", NFSE_CAMPO(Servico.Valores.ValorDeducoes), tcDe2},
    {"tsVlrDsc", NFSE_CAMPO(Servico.Valores.DescontoIncondicionado), tcDe2},
    {"tsVlrPIS", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"tsVlrCOFINS", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"tsVlrINSS", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2},
    {"tsVlrIR", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2},
    {"tsVlrCSLL", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe2},
    {"tsVlrOtrRtn", NFSE_CAMPO(Servico.Valores.valorOutrasRetencoes), tcDe2},
    {"tsDesOtrRtn", NFSE_CAMPO(Servico.Valores.DescricaoOutrasRetencoes)},
    {"tsEstServ", NFSE_CAMPO(Servico.UFPrestacao)},
    {"tsMunSvc", NFSE_CAMPO(Servico.CodigoMunicipio)},
    {"tsDatEmsRps", NFSE_CAMPO(DataEmissao), tcDat},
    {"tsTipRec", NFSE_CAMPO(TipoRecolhimento)},
};

double RetencoesFederais(const TValores& v) {
  // Adds up the five federal withholdings: PIS 6.50 + COFINS 30.00 + INSS 0 + IR 15.00 + CSLL
  // 10.00 = 61.50.
  return v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
}

}  // namespace

TtpXML TNFSeR_Governa::TipoDoDocumento(const std::string& AXml) const {
  // A plain substring test on the whole text, so any occurrence of "tcRps" selects the RPS reader.
  return AXml.find("tcRps") != std::string::npos ? TtpXML::txmlRPS : TtpXML::txmlNFSe;
}

bool TNFSeR_Governa::LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) {
  const dfe::TVORuXmlNode* no = Filho(ARaiz, "Nfse");
  // A root without "Nfse" is accepted with nothing read.
  if (!no) return true;
  TNFSe& n = NFSe();
  LerCampos(no, n, kNfseGoverna);
  n.OutrasInformacoes = ComQuebras(Texto(no, "Obs"));
  n.Servico.Discriminacao = ComQuebras(Texto(no, "DesSvc"));
  n.Servico.Descricao = ComQuebras(Texto(no, "DescricaoServ"));
  TValores& v = n.Servico.Valores;
  for (const dfe::TVORuXmlNode* i : no->Childrens().FindAllAnyNs("ItemNfse")) {
    TItemServicoCollectionItem& item = n.Servico.ItemServico.New();
    item.Descricao = ComQuebras(Texto(i, "DesSvc"));
    item.Quantidade = campos::Decimal(i, "QdeSvc");
    item.ValorUnitario = campos::Decimal(i, "VlrUnt");
    // For example, quantity 2 at 150.00 gives a total of 300.00.
    item.ValorTotal = item.Quantidade * item.ValorUnitario;
  }
  v.RetencoesFederais = RetencoesFederais(v);
  // Subtracts both discounts from the table's service value.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  // The net value is reset and then set to the sum of the item totals: items of 300.00 and 50.00
  // give 350.00.
  v.ValorLiquidoNfse = 0;
  for (int i = 0; i < n.Servico.ItemServico.Count(); ++i) v.ValorLiquidoNfse += n.Servico.ItemServico.Items(i).ValorTotal;
  LerCampoLink();
  return true;
}

bool TNFSeR_Governa::LerXmlRps(const dfe::TVORuXmlNode* ARaiz) {
  // The root may be tcRps itself or its parent. tcInfRps is sought under a tcRps child when one
  // exists, otherwise directly under the root; if neither holds it, the method returns true with
  // nothing read.
  const dfe::TVORuXmlNode* rps = Filho(ARaiz, "tcRps");
  const dfe::TVORuXmlNode* no = Filho(rps ? rps : ARaiz, "tcInfRps");
  if (!no) return true;
  TNFSe& n = NFSe();
  LerCampos(no, n, kRpsGoverna);
  TValores& v = n.Servico.Valores;
  v.RetencoesFederais = RetencoesFederais(v);
  // ok is overwritten by the second conversion and is not checked afterwards.
  bool ok = false;
  n.RegRec = StrToRegRec(ok, Texto(no, "tsRegRec"));
  n.FrmRec = StrToFrmRec(ok, Texto(no, "tsFrmRec"));
  n.OutrasInformacoes = ComQuebras(Texto(no, "tsObs"));
  // Service value, base and ISS are recomputed only when tcItensRps is present; otherwise they
  // keep their earlier values. For example, items of 100.00 and 50.00 with a discount of 10.00 and
  // a rate of 5 give a base of 140.00 and an ISS of 7.00.
  if (const dfe::TVORuXmlNode* itens = Filho(no, "tcItensRps")) {
    double soma = 0;
    for (const dfe::TVORuXmlNode* i : itens->Childrens().FindAllAnyNs("tcItemRps")) {
      TItemServicoCollectionItem& item = n.Servico.ItemServico.New();
      item.Descricao = ComQuebras(Texto(i, "tsDesSvc"));
      item.ValorUnitario = campos::Decimal(i, "tsVlrUnt");
      item.Quantidade = 1;
      item.ValorTotal = item.ValorUnitario;
      soma += item.ValorTotal;
    }
    v.ValorServicos = soma;
    v.BaseCalculo = soma - v.DescontoIncondicionado;
    v.ValorIss = v.BaseCalculo * v.Aliquota / 100;
  }
  // Only tax withheld at source sets IssRetido and copies ValorIss into ValorIssRetido. Otherwise
  // ValorIssRetido keeps its earlier value.
  if (n.FrmRec == TFrmRec::frmRetidoNaFonte) {
    v.IssRetido = TnfseSituacaoTributaria::stRetencao;
    v.ValorIssRetido = v.ValorIss;
  }
  // For example, services 150.00, discount 10.00, federal withholdings 20.00, other withholdings 0
  // and ISS withheld 7.00 give a net value of 113.00 and a total of 140.00.
  v.ValorLiquidoNfse =
      v.ValorServicos - v.DescontoIncondicionado - v.RetencoesFederais - v.valorOutrasRetencoes - v.ValorIssRetido;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoIncondicionado;
  return true;
}

}  // namespace nfse
