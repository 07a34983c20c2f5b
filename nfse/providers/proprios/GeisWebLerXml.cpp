/*
 * Reads GeisWeb note and RPS elements into the note model. LerXmlNfse takes the note's
 * identification, dates, regime and link. LerXmlRps takes only the issue date. Both then call
 * LerGrupos for RPS number, service, provider, taker, generating body and other taxes. Plain
 * fields come from tables of path, member and field type handed to LerCampos. Each derived total
 * is computed right after its group is read, so it sees only the values read up to that point.
 */
#include "nfse/providers/proprios/GeisWebLerXml.h"

#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTipos.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using dfe::TVORuTipoCampo;
using dfe::TVORuXmlNode;
using leitura::LerCampos;
using leitura::TTabelaLeitura;

// Every GeisWeb amount, the rate included, is read with two decimals, the precision the writer
// uses.
constexpr auto kDe2GeisWeb = TVORuTipoCampo::tcDe2;

const TTabelaLeitura<TValores> kValoresGeisWeb{
    {"ValorServicos", NFSE_CAMPO(ValorServicos), kDe2GeisWeb}, {"BaseCalculo", NFSE_CAMPO(BaseCalculo), kDe2GeisWeb},
    {"Aliquota", NFSE_CAMPO(Aliquota), kDe2GeisWeb},           {"IssDevido", NFSE_CAMPO(ValorIss), kDe2GeisWeb},
    {"IssRetido", NFSE_CAMPO(ValorIssRetido), kDe2GeisWeb},
};
const TTabelaLeitura<TValores> kOutrosImpostos{
    {"Pis", NFSE_CAMPO(ValorPis), kDe2GeisWeb}, {"Cofins", NFSE_CAMPO(ValorCofins), kDe2GeisWeb},
    {"Csll", NFSE_CAMPO(ValorCsll), kDe2GeisWeb}, {"Irrf", NFSE_CAMPO(ValorIr), kDe2GeisWeb},
    {"Inss", NFSE_CAMPO(ValorInss), kDe2GeisWeb},
};
// Shared by the provider and taker addresses. Cidade lands in xMunicipio, and for the taker it is
// cut to digits afterwards.
const TTabelaLeitura<TEndereco> kEnderecoGeisWeb{
    {"Rua", NFSE_CAMPO(Endereco)}, {"Numero", NFSE_CAMPO(Numero)}, {"Bairro", NFSE_CAMPO(Bairro)},
    {"Cidade", NFSE_CAMPO(xMunicipio)}, {"Estado", NFSE_CAMPO(UF)}, {"Cep", NFSE_CAMPO(CEP)},
};
// A path with a slash reaches into a child group, so one table covers the identification and the
// name.
const TTabelaLeitura<TNFSe> kPrestadorGeisWeb{
    {"IdentificacaoPrestador/CnpjCpf", NFSE_CAMPO(Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"IdentificacaoPrestador/InscricaoMunicipal", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"RazaoSocial", NFSE_CAMPO(Prestador.RazaoSocial)},
};
const TTabelaLeitura<TNFSe> kContatoPrestador{
    {"Telefone", NFSE_CAMPO(Prestador.Contato.Telefone)},
    {"Email", NFSE_CAMPO(Prestador.Contato.Email)},
};
const TTabelaLeitura<TNFSe> kTomadorGeisWeb{
    {"IdentificacaoTomador/CnpjCpf", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"RazaoSocial", NFSE_CAMPO(Tomador.RazaoSocial)},
};
const TTabelaLeitura<TNFSe> kOrgaoGeradorGeisWeb{
    {"CodigoMunicipio", NFSE_CAMPO(OrgaoGerador.CodigoMunicipio)},
    {"Uf", NFSE_CAMPO(OrgaoGerador.Uf)},
};

}  // namespace

void TNFSeR_GeisWeb::LerServico(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* servico = Filho(ANode, "Servico");
  if (!servico) return;
  TNFSe& n = NFSe();
  TDadosServico& s = n.Servico;
  TValores& v = s.Valores;
  if (const TVORuXmlNode* valores = Filho(servico, "Valores")) {
    LerCampos(valores, v, kValoresGeisWeb);
    // With the values the model holds now: the INSS comes later.
    v.ValorLiquidoNfse = v.ValorServicos - v.ValorInss - v.ValorIssRetido;
    // No discount is read in this layout, so the total is ValorServicos less whatever discounts
    // the model already held.
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  }
  s.ItemListaServico = Texto(servico, "CodigoServico");
  s.xItemListaServico = ItemListaServicoDescricao(s.ItemListaServico);
  // LerItensDiscriminacao parses the text after ComQuebras, not the raw element.
  s.Discriminacao = ComQuebras(Texto(servico, "Discriminacao"));
  LerItensDiscriminacao(s.Discriminacao);
  s.CodigoMunicipio = Texto(servico, "MunicipioPrestacaoServico");
  // The layout has a single service code, so it also fills the municipal taxation code and its
  // description.
  s.CodigoTributacaoMunicipio = s.ItemListaServico;
  s.xCodigoTributacaoMunicipio = s.xItemListaServico;
  bool ok = false;
  // ok is not checked. Only tlCancelado marks the note cancelled; any other result, including that
  // of unknown text, leaves it normal.
  s.TipoLancamento = StrToTipoLancamento(ok, Texto(servico, "TipoLancamento"));
  n.SituacaoNfse = s.TipoLancamento == TTipoLancamento::tlCancelado ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
}

void TNFSeR_GeisWeb::LerGrupos(const TVORuXmlNode* ANode) {
  TNFSe& n = NFSe();
  if (const TVORuXmlNode* rps = Filho(ANode, "IdentificacaoRps"))
    n.IdentificacaoRps.Numero = Texto(rps, "NumeroRps");
  LerServico(ANode);
  if (const TVORuXmlNode* prestador = Filho(ANode, "PrestadorServico")) {
    LerCampos(prestador, n, kPrestadorGeisWeb);
    LerCampos(Filho(prestador, "Endereco"), n.Prestador.Endereco, kEnderecoGeisWeb);
    LerCampos(Filho(prestador, "Contato"), n, kContatoPrestador);
  }
  if (const TVORuXmlNode* tomador = Filho(ANode, "TomadorServico")) {
    LerCampos(tomador, n, kTomadorGeisWeb);
    if (const TVORuXmlNode* endereco = Filho(tomador, "Endereco")) {
      LerCampos(endereco, n.Tomador.Endereco, kEnderecoGeisWeb);
      // Only digits survive, so "35-50" becomes "3550".
      n.Tomador.Endereco.xMunicipio = util::Digitos(n.Tomador.Endereco.xMunicipio);
    }
  }
  LerCampos(Filho(ANode, "OrgaoGerador"), n, kOrgaoGeradorGeisWeb);
  if (const TVORuXmlNode* impostos = Filho(ANode, "OutrosImpostos")) {
    TValores& v = n.Servico.Valores;
    LerCampos(impostos, v, kOutrosImpostos);
    // Summed only when OutrosImpostos exists. PIS 10, COFINS 20, INSS 30, IR 40 and CSLL 50 give
    // 150.
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  }
}

bool TNFSeR_GeisWeb::LerXmlNfse(const TVORuXmlNode* ANode) {
  TNFSe& n = NFSe();
  if (const TVORuXmlNode* id = Filho(ANode, "IdentificacaoNfse")) {
    n.Numero = Texto(id, "Numero");
    // Falls back to NumeroNfse when Numero is absent or empty.
    if (n.Numero.empty()) n.Numero = Texto(id, "NumeroNfse");
    n.CodigoVerificacao = Texto(id, "CodigoVerificacao");
    n.IdentificacaoRps.Numero = Texto(id, "NumeroRps");
  }
  auto data = [&](const char* nome) {
    return dfe::ObterConteudoDoNo(Filho(ANode, nome), TVORuTipoCampo::tcDatVcto).AsDateTime();
  };
  n.DataEmissao = data("DataEmissao");
  n.dhRecebimento = data("DataLancamento");
  n.Competencia = data("Competencia");
  bool ok = false;
  // ok is ignored, and the provider's regime table decides the mapping.
  n.RegimeEspecialTributacao = Provider().StrToRegimeEspecialTributacao(ok, Texto(ANode, "Regime"));
  // LerGrupos runs after IdentificacaoNfse, so a NumeroRps inside IdentificacaoRps overwrites the
  // one read above.
  LerGrupos(ANode);
  // Only &amp; is turned back into &. Any other entity in the link stays as it is.
  n.Link = platform::ReplaceAll(Texto(ANode, "LinkConsulta"), "&amp;", "&");
  return true;
}

bool TNFSeR_GeisWeb::LerXmlRps(const TVORuXmlNode* ANode) {
  // The RPS carries no note identification, only its issue date ahead of the shared groups.
  NFSe().DataEmissao = dfe::ObterConteudoDoNo(Filho(ANode, "DataEmissao"), TVORuTipoCampo::tcDatVcto).AsDateTime();
  LerGrupos(ANode);
  return true;
}

}  // namespace nfse
