#include "nfse/providers/abrasf1/NFEletronicaLerXml.h"

#include "dfe/core/Exceptions.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/providers/TabelaCamposNota.h"

namespace nfse {

namespace {

using dfe::TVORuTipoCampo;
using dfe::TVORuXmlNode;
using T = TVORuTipoCampo;
using D = TDestinoCampo;

// The note's own elements, group by group.
const TCampoNota kNota[]{
    // A rate of ISS in "aliq_iss" is kept as the INSS rate, as the service
    // means it; a "Retencao" block gives the ISS rate.
    {"aliq_iss", T::tcDe4, [](TNFSe& n) -> D { return &n.Servico.Valores.AliquotaInss; }},
    {"InstrucaoPagamento", T::tcStr, [](TNFSe& n) -> D { return &n.CondicaoPagamento.InstrucaoPagamento; }},
    {"dt_cria", T::tcDat, [](TNFSe& n) -> D { return &n.CondicaoPagamento.DataCriacao; }},
    {"dt_vecto", T::tcDat, [](TNFSe& n) -> D { return &n.CondicaoPagamento.DataVencimento; }},
    {"num_parc", T::tcInt, [](TNFSe& n) -> D { return &n.CondicaoPagamento.QtdParcela; }},
    {"Assinatura", T::tcStr, [](TNFSe& n) -> D { return &n.Assinatura; }},
};
const TCampoNota kNF[]{
    {"Numero", T::tcStr, [](TNFSe& n) -> D { return &n.Numero; }},
    {"Data_Emissao", T::tcDat, [](TNFSe& n) -> D { return &n.DataEmissao; }},
    {"Referencia", T::tcStr, [](TNFSe& n) -> D { return &n.IdentificacaoRps.Numero; }},
};
const TCampoNota kTotais[]{
    {"Valor_Total", T::tcDe4, [](TNFSe& n) -> D { return &n.Servico.Valores.ValorServicos; }},
    {"Deducao_Base", T::tcDe4, [](TNFSe& n) -> D { return &n.Servico.Valores.ValorDeducoes; }},
    {"ISS_incluso", T::tcDe4, [](TNFSe& n) -> D { return &n.Servico.Valores.ValorIss; }},
};
const TCampoNota kRetencao[]{
    {"ISS", T::tcDe4, [](TNFSe& n) -> D { return &n.Servico.Valores.Aliquota; }},
    {"IRRF", T::tcDe4, [](TNFSe& n) -> D { return &n.Servico.Valores.AliquotaIr; }},
    {"PIS", T::tcDe4, [](TNFSe& n) -> D { return &n.Servico.Valores.AliquotaPis; }},
    {"COFINS", T::tcDe4, [](TNFSe& n) -> D { return &n.Servico.Valores.AliquotaCofins; }},
    {"CSLL", T::tcDe4, [](TNFSe& n) -> D { return &n.Servico.Valores.AliquotaCsll; }},
    {"INSS", T::tcDe4, [](TNFSe& n) -> D { return &n.Servico.Valores.AliquotaInss; }},
};
const TCampoNota kPrestador[]{
    {"Nome", T::tcStr, [](TNFSe& n) -> D { return &n.Prestador.RazaoSocial; }},
    {"CNPJ", T::tcStr, [](TNFSe& n) -> D { return &n.Prestador.IdentificacaoPrestador.CpfCnpj; }},
    {"InscricaoMunicipal", T::tcStr,
     [](TNFSe& n) -> D { return &n.Prestador.IdentificacaoPrestador.InscricaoMunicipal; }},
    {"InscricaoEstadual", T::tcStr,
     [](TNFSe& n) -> D { return &n.Prestador.IdentificacaoPrestador.InscricaoEstadual; }},
    {"xLgr", T::tcStr, [](TNFSe& n) -> D { return &n.Prestador.Endereco.Endereco; }},
    {"Numero", T::tcStr, [](TNFSe& n) -> D { return &n.Prestador.Endereco.Numero; }},
    {"Complemento", T::tcStr, [](TNFSe& n) -> D { return &n.Prestador.Endereco.Complemento; }},
    {"Bairro", T::tcStr, [](TNFSe& n) -> D { return &n.Prestador.Endereco.Bairro; }},
    {"Municipio", T::tcStr, [](TNFSe& n) -> D { return &n.Prestador.Endereco.xMunicipio; }},
    {"UF", T::tcStr, [](TNFSe& n) -> D { return &n.Prestador.Endereco.UF; }},
    {"Email", T::tcStr, [](TNFSe& n) -> D { return &n.Prestador.Contato.Email; }},
};
const TCampoNota kTomador[]{
    {"Nome", T::tcStr, [](TNFSe& n) -> D { return &n.Tomador.RazaoSocial; }},
    {"CNPJ", T::tcStr, [](TNFSe& n) -> D { return &n.Tomador.IdentificacaoTomador.CpfCnpj; }},
    {"Inscr_Municipal", T::tcStr, [](TNFSe& n) -> D { return &n.Tomador.IdentificacaoTomador.InscricaoMunicipal; }},
    {"Inscr_Estadual", T::tcStr, [](TNFSe& n) -> D { return &n.Tomador.IdentificacaoTomador.InscricaoEstadual; }},
    {"xLgr", T::tcStr, [](TNFSe& n) -> D { return &n.Tomador.Endereco.Endereco; }},
    {"numero", T::tcStr, [](TNFSe& n) -> D { return &n.Tomador.Endereco.Numero; }},
    {"complemento", T::tcStr, [](TNFSe& n) -> D { return &n.Tomador.Endereco.Complemento; }},
    {"bairro", T::tcStr, [](TNFSe& n) -> D { return &n.Tomador.Endereco.Bairro; }},
    {"municipio", T::tcStr, [](TNFSe& n) -> D { return &n.Tomador.Endereco.xMunicipio; }},
    {"UF", T::tcStr, [](TNFSe& n) -> D { return &n.Tomador.Endereco.UF; }},
    {"email_tomador", T::tcStr, [](TNFSe& n) -> D { return &n.Tomador.Contato.Email; }},
};

}  // namespace

bool TNFSeR_NFEletronica::LerXml() {
  IVORuNFSeProvider& provedor = Provider();
  FpQuebradeLinha = provedor.ConfigGeral().QuebradeLinha;
  provedor.ConfigGeral().DetalharServico = false;
  if (Arquivo().empty()) throw dfe::EVORuDFeException("Arquivo xml não carregado.");
  LerParamsTabIni(true);
  SetArquivo(NormatizarXml(Arquivo()));
  dfe::TVORuXmlDocument documento;
  documento.LoadFromXml(Arquivo());
  tpXML = Arquivo().find("</NFSE>") != std::string::npos ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
  const TVORuXmlNode* raiz = documento.Root();
  if (!raiz) throw dfe::EVORuDFeException("Arquivo xml vazio.");
  NFSe().tpXML = tpXML;
  if (tpXML != TtpXML::txmlNFSe) return LerXmlRps(raiz);
  const bool lido = LerXmlNfse(raiz);
  provedor.ConfigGeral().DetalharServico = true;
  return lido;
}

bool TNFSeR_NFEletronica::LerXmlNfse(const TVORuXmlNode* ANode) {
  TNFSe& n = NFSe();
  LerNF(mensagem::Filho(ANode, "NF"));
  LerCampos(mensagem::Filho(ANode, "Totais"), n, kTotais);
  LerCampos(ANode, n, kNota);
  LerCampos(mensagem::Filho(ANode, "Retencao"), n, kRetencao);
  LerCampos(mensagem::Filho(ANode, "Prestador"), n, kPrestador);
  LerCampos(mensagem::Filho(ANode, "Tomador"), n, kTomador);
  LerServicos(mensagem::Filho(ANode, "servico"));
  TValores& v = n.Servico.Valores;
  v.ValorLiquidoNfse =
      v.ValorServicos - (v.ValorDeducoes + v.DescontoCondicionado + v.DescontoIncondicionado + v.ValorIssRetido);
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  return true;
}

void TNFSeR_NFEletronica::LerNF(const TVORuXmlNode* ANode) {
  if (!ANode) return;
  LerCampos(ANode, NFSe(), kNF);
  TDadosServico& s = NFSe().Servico;
  s.ItemListaServico = NormatizarItemListaServico(mensagem::Texto(ANode, "codigo_servico"));
  s.xItemListaServico = ItemListaServicoDescricao(s.ItemListaServico);
}

void TNFSeR_NFEletronica::LerServicos(const TVORuXmlNode* ANode) {
  if (!ANode) return;
  TItemServicoCollection& itens = NFSe().Servico.ItemServico;
  itens.Clear();
  auto decimal = [](const TVORuXmlNode* no, const char* nome, TVORuTipoCampo tipo) {
    return dfe::ObterConteudoDoNo(mensagem::Filho(no, nome), tipo).AsFloat();
  };
  for (const TVORuXmlNode* i : ANode->Childrens().FindAllAnyNs("item")) {
    TItemServicoCollectionItem& item = itens.New();
    item.Quantidade = decimal(i, "qtde", TVORuTipoCampo::tcDe4);
    item.Unidade = mensagem::Texto(i, "unid");
    item.Descricao = ComQuebras(mensagem::Texto(i, "descricao"));
    item.ValorUnitario = decimal(i, "valor_unit", TVORuTipoCampo::tcDe6);
    item.ValorTotal = decimal(i, "valor", TVORuTipoCampo::tcDe10);
  }
}

}  // namespace nfse
