/*
 * Reads a "Nota" element from this provider's replies into the program's note. Three tables map
 * flat child elements onto fields of the note, the taker and each service item. LerXmlNfse then
 * derives what the service does not send: the situation from its code, net and total values,
 * federal retentions, and each item's quantity.
 */
#include "nfse/providers/proprios/SimpleLerXml.h"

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

// "dDataEmissao" appears twice, so the issue date fills both DataEmissao and Competencia.
// "nValorTotal" fills the service value.
const TTabelaLeitura<TNFSe> kNotaSimple{
    {"sContribuinte", NFSE_CAMPO(Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"iRecibo", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"dDataRecibo", NFSE_CAMPO(dhRecebimento), tcDatHor},
    {"iNota", NFSE_CAMPO(Numero)},
    {"sSerie", NFSE_CAMPO(SeriePrestacao)},
    {"dDataEmissao", NFSE_CAMPO(DataEmissao), tcDatHor},
    {"dDataEmissao", NFSE_CAMPO(Competencia), tcDatHor},
    {"sCodigoVerificador", NFSE_CAMPO(CodigoVerificacao)},
    {"nValorTotal", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe2},
    {"nValorIss", NFSE_CAMPO(Servico.Valores.ValorIss), tcDe2},
    {"nValorBaseCalculo", NFSE_CAMPO(Servico.Valores.BaseCalculo), tcDe2},
    {"nIrAliquota", NFSE_CAMPO(Servico.Valores.AliquotaIr), tcDe2},
    {"nIrValor", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2},
    {"nPisPasep", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"nCofins", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"nInss", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2},
    {"nCsll", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe2},
};

// Read only from inside "tTomador", through LerDadosTomador.
const TTabelaLeitura<TNFSe> kTomadorSimple{
    {"sCPFTomador", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"sNomeTomador", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"sCidadeTomador", NFSE_CAMPO(Tomador.Endereco.xMunicipio)},
    {"sEnderecoTomador", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"sUfTomador", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"sEmailTomador", NFSE_CAMPO(Tomador.Contato.Email)},
};

// Applied to each "Itens" element in turn, so "nValorIss" here is the item's own ISS, separate
// from the note's "nValorIss" read by kNotaSimple.
const TTabelaLeitura<TItemServicoCollectionItem> kItemSimple{
    {"nValorServico", NFSE_CAMPO(ValorUnitario), tcDe2},
    {"nAliquota", NFSE_CAMPO(Aliquota), tcDe2},
    {"nValorIss", NFSE_CAMPO(ValorISS), tcDe2},
    {"nValorTotal", NFSE_CAMPO(ValorTotal), tcDe2},
};

}  // namespace

TtpXML TNFSeR_Simple::TipoDoDocumento(const std::string& AXml) const {
  // Any occurrence counts, so a text holding "tNota" or "CancelamentoNota" is also taken as a
  // note. A text without "Nota" is an RPS.
  return AXml.find("Nota") != std::string::npos ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
}

bool TNFSeR_Simple::LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) {
  TNFSe& n = NFSe();
  TValores& v = n.Servico.Valores;
  LerCampos(ARaiz, n, kNotaSimple);
  // "2" means cancelled and "3" means replaced. Any other code, an empty one included, means
  // normal.
  const std::string situacao = Texto(ARaiz, "sSituacao");
  n.SituacaoNfse = situacao == "2"   ? TStatusNFSe::snCancelado
                   : situacao == "3" ? TStatusNFSe::snSubstituido
                                     : TStatusNFSe::snNormal;
  // No deductions are read, so the net value equals the service value.
  v.ValorLiquidoNfse = v.ValorServicos;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  LerDadosTomador(Filho(ARaiz, "tTomador"));
  // The sum of the five federal taxes read by kNotaSimple.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  LerListaItens(Filho(ARaiz, "tItens"));
  std::string observacao;
  // The ten observation lines are joined in order with no separator between them.
  for (int i = 1; i <= 10; ++i) observacao += Texto(ARaiz, "sObservacao" + std::to_string(i));
  n.OutrasInformacoes = ComQuebras(observacao);
  LerCampoLink();
  return true;
}

void TNFSeR_Simple::LerDadosTomador(const dfe::TVORuXmlNode* ANo) {
  // A reply without "tTomador" leaves the taker as it was.
  if (!ANo) return;
  LerCampos(ANo, NFSe(), kTomadorSimple);
  // Only "E" marks a foreign taker; any other text, or none, gives snNao.
  NFSe().Tomador.TomadorExterior = Texto(ANo, "sTipoTomador") == "E" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
}

void TNFSeR_Simple::LerListaItens(const dfe::TVORuXmlNode* ANo) {
  if (!ANo) return;
  TDadosServico& s = NFSe().Servico;
  for (const dfe::TVORuXmlNode* no : ANo->Childrens().FindAllAnyNs("Itens")) {
    TItemServicoCollectionItem& item = s.ItemServico.New();
    item.ItemListaServico = NormatizarItemListaServico(Texto(no, "iServico"));
    item.xItemListaServico = ItemListaServicoDescricao(item.ItemListaServico);
    item.Descricao = ComQuebras(Texto(no, "sDescricao"));
    LerCampos(no, item, kItemSimple);
    // A unit value of zero gives no quantity.
    item.Quantidade = item.ValorUnitario != 0 ? item.ValorTotal / item.ValorUnitario : 0;
    // Each item overwrites CodigoCnae, so the last item's "sCNAE" is the one kept.
    s.CodigoCnae = Texto(no, "sCNAE");
  }
}

}  // namespace nfse
