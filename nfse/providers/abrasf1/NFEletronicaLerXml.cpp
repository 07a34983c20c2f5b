/*
 * Reads the service's own note layout into the note through element tables. LerXml normalises the
 * stored text, loads it and picks the kind by searching for "</NFSE>". An RPS goes to the ABRASF
 * 1.00 reader's LerXmlRps, and a note goes to LerXmlNfse, which fills the note group by group and
 * then derives the net and total amounts. The provider's DetalharServico is switched off for the
 * whole read and switched back on only after a note has been read, so after an RPS read or a
 * thrown error it stays off.
 */
#include "nfse/providers/abrasf1/NFEletronicaLerXml.h"

#include "dfe/core/Exceptions.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"

namespace nfse {

namespace {

using dfe::TVORuXmlNode;
using enum dfe::TVORuTipoCampo;
using leitura::TTabelaLeitura;

// The note's own elements, group by group.
const TTabelaLeitura<TNFSe> kNotaNFEletronica{
    // A rate of ISS in "aliq_iss" is kept as the INSS rate, as the service
    // means it; a "Retencao" block gives the ISS rate.
    {"aliq_iss", NFSE_CAMPO(Servico.Valores.AliquotaInss), tcDe4},
    {"InstrucaoPagamento", NFSE_CAMPO(CondicaoPagamento.InstrucaoPagamento)},
    {"dt_cria", NFSE_CAMPO(CondicaoPagamento.DataCriacao), tcDat},
    {"dt_vecto", NFSE_CAMPO(CondicaoPagamento.DataVencimento), tcDat},
    {"num_parc", NFSE_CAMPO(CondicaoPagamento.QtdParcela), tcInt},
    {"Assinatura", NFSE_CAMPO(Assinatura)},
};
// The note's "Referencia" becomes its RPS number; the service-item code in the same group is read
// apart by LerNF.
const TTabelaLeitura<TNFSe> kNF{
    {"Numero", NFSE_CAMPO(Numero)},
    {"Data_Emissao", NFSE_CAMPO(DataEmissao), tcDat},
    {"Referencia", NFSE_CAMPO(IdentificacaoRps.Numero)},
};
const TTabelaLeitura<TNFSe> kTotaisNFEletronica{
    {"Valor_Total", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe4},
    {"Deducao_Base", NFSE_CAMPO(Servico.Valores.ValorDeducoes), tcDe4},
    {"ISS_incluso", NFSE_CAMPO(Servico.Valores.ValorIss), tcDe4},
};
// LerXmlNfse reads this group after kNotaNFEletronica, so an "INSS" here overwrites the INSS rate
// taken from "aliq_iss".
const TTabelaLeitura<TNFSe> kRetencao{
    {"ISS", NFSE_CAMPO(Servico.Valores.Aliquota), tcDe4},
    {"IRRF", NFSE_CAMPO(Servico.Valores.AliquotaIr), tcDe4},
    {"PIS", NFSE_CAMPO(Servico.Valores.AliquotaPis), tcDe4},
    {"COFINS", NFSE_CAMPO(Servico.Valores.AliquotaCofins), tcDe4},
    {"CSLL", NFSE_CAMPO(Servico.Valores.AliquotaCsll), tcDe4},
    {"INSS", NFSE_CAMPO(Servico.Valores.AliquotaInss), tcDe4},
};
// The provider and taker groups spell their elements differently ("InscricaoMunicipal" against
// "Inscr_Municipal", capitalised against lower-case address names), so each has its own table.
const TTabelaLeitura<TNFSe> kPrestadorNFEletronica{
    {"Nome", NFSE_CAMPO(Prestador.RazaoSocial)},
    {"CNPJ", NFSE_CAMPO(Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"InscricaoMunicipal", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"InscricaoEstadual", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoEstadual)},
    {"xLgr", NFSE_CAMPO(Prestador.Endereco.Endereco)},
    {"Numero", NFSE_CAMPO(Prestador.Endereco.Numero)},
    {"Complemento", NFSE_CAMPO(Prestador.Endereco.Complemento)},
    {"Bairro", NFSE_CAMPO(Prestador.Endereco.Bairro)},
    {"Municipio", NFSE_CAMPO(Prestador.Endereco.xMunicipio)},
    {"UF", NFSE_CAMPO(Prestador.Endereco.UF)},
    {"Email", NFSE_CAMPO(Prestador.Contato.Email)},
};
const TTabelaLeitura<TNFSe> kTomadorNFEletronica{
    {"Nome", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"CNPJ", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"Inscr_Municipal", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"Inscr_Estadual", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoEstadual)},
    {"xLgr", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"numero", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"complemento", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"bairro", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"municipio", NFSE_CAMPO(Tomador.Endereco.xMunicipio)},
    {"UF", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"email_tomador", NFSE_CAMPO(Tomador.Contato.Email)},
};
// A service item of "servico".
const TTabelaLeitura<TItemServicoCollectionItem> kItemNFEletronica{
    {"qtde", NFSE_CAMPO(Quantidade), tcDe4},
    {"unid", NFSE_CAMPO(Unidade)},
    {"valor_unit", NFSE_CAMPO(ValorUnitario), tcDe6},
    {"valor", NFSE_CAMPO(ValorTotal), tcDe10},
};

}  // namespace

bool TNFSeR_NFEletronica::LerXml() {
  IVORuNFSeProvider& provedor = Provider();
  // The configured line-break marker is copied before any text is read, ahead of the ComQuebras
  // calls below.
  FpQuebradeLinha = provedor.ConfigGeral().QuebradeLinha;
  // Stays false for an RPS, which returns early, and for any exception; only a completed note read
  // sets it back to true.
  provedor.ConfigGeral().DetalharServico = false;
  if (Arquivo().empty()) throw dfe::EVORuDFeException("Arquivo xml não carregado.");
  LerParamsTabIni(true);
  // The normalised text replaces the stored one, so both the load and the "</NFSE>" search below
  // work on it.
  SetArquivo(NormatizarXml(Arquivo()));
  dfe::TVORuXmlDocument documento;
  documento.LoadFromXml(Arquivo());
  // A plain text search: a closing "</NFSE>" anywhere makes the document a note, and anything else
  // is read as an RPS.
  tpXML = Arquivo().find("</NFSE>") != std::string::npos ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
  const TVORuXmlNode* raiz = documento.Root();
  if (!raiz) throw dfe::EVORuDFeException("Arquivo xml vazio.");
  NFSe().tpXML = tpXML;
  if (tpXML != TtpXML::txmlNFSe) return LerXmlRps(raiz);
  const bool lido = LerXmlNfse(raiz);
  provedor.ConfigGeral().DetalharServico = true;
  return lido;
}

// Group order matters where two tables write the same field: "Retencao" comes after the root's own
// elements. A missing group gives a null node, which LerNF and LerServicos skip.
bool TNFSeR_NFEletronica::LerXmlNfse(const TVORuXmlNode* ANode) {
  using leitura::LerCampos;
  TNFSe& n = NFSe();
  LerNF(mensagem::Filho(ANode, "NF"));
  LerCampos(mensagem::Filho(ANode, "Totais"), n, kTotaisNFEletronica);
  LerCampos(ANode, n, kNotaNFEletronica);
  LerCampos(mensagem::Filho(ANode, "Retencao"), n, kRetencao);
  LerCampos(mensagem::Filho(ANode, "Prestador"), n, kPrestadorNFEletronica);
  LerCampos(mensagem::Filho(ANode, "Tomador"), n, kTomadorNFEletronica);
  LerServicos(mensagem::Filho(ANode, "servico"));
  TValores& v = n.Servico.Valores;
  // Discounts and ValorIssRetido come from no table here, so they keep the note's earlier values.
  // For example, Valor_Total 1000.00 and Deducao_Base 150.00 with the other three at zero give a
  // net of 850.00 and a total of 1000.00.
  v.ValorLiquidoNfse =
      v.ValorServicos - (v.ValorDeducoes + v.DescontoCondicionado + v.DescontoIncondicionado + v.ValorIssRetido);
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  return true;
}

void TNFSeR_NFEletronica::LerNF(const TVORuXmlNode* ANode) {
  if (!ANode) return;
  leitura::LerCampos(ANode, NFSe(), kNF);
  TDadosServico& s = NFSe().Servico;
  // The raw "codigo_servico" is normalised first, and its description is then looked up from the
  // normalised code.
  s.ItemListaServico = NormatizarItemListaServico(mensagem::Texto(ANode, "codigo_servico"));
  s.xItemListaServico = ItemListaServicoDescricao(s.ItemListaServico);
}

void TNFSeR_NFEletronica::LerServicos(const TVORuXmlNode* ANode) {
  if (!ANode) return;
  TItemServicoCollection& itens = NFSe().Servico.ItemServico;
  // Items are cleared only when a "servico" group exists. Without one, the note keeps its earlier
  // items.
  itens.Clear();
  // Each "item" child, in any namespace, gets its own new entry, in document order.
  for (const TVORuXmlNode* i : ANode->Childrens().FindAllAnyNs("item")) {
    TItemServicoCollectionItem& item = itens.New();
    leitura::LerCampos(i, item, kItemNFEletronica);
    item.Descricao = ComQuebras(mensagem::Texto(i, "descricao"));
  }
}

}  // namespace nfse
