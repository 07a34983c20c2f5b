/*
 * Reads Equiplano note and RPS XML into the note model. LerXmlNfse takes the note's number,
 * verification code and issue time from the child "nfse", then passes that same node to LerXmlRps
 * and LerCancelamento. LerXmlRps reads the identification, then both parties through the field
 * tables, then the services and withholdings, and last derives the net and total values. Because
 * of that order, totals rebuilt by LerServicos are already in place when the net value is checked.
 * Each party's municipality name is looked up in the municipality table by its IBGE code.
 */
#include "nfse/providers/proprios/EquiplanoLerXml.h"

#include <cstdlib>

#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Decimal;
using campos::Filho;
using campos::Texto;
using dfe::TVORuTipoCampo;
using dfe::TVORuXmlNode;
using leitura::TTabelaLeitura;

// The address elements both parties share.
template <class TParte>
void LerEnderecoEquiplano(const TVORuXmlNode* ANo, TParte& AParte) {
  // The template is instantiated once per party type, so there is one table per type, built on its
  // first call. Each table writes into that party's Endereco.
  static const TTabelaLeitura<TEndereco> kEndereco{
      {"dsEndereco", NFSE_CAMPO(Endereco)},   {"nrEndereco", NFSE_CAMPO(Numero)},
      {"dsComplemento", NFSE_CAMPO(Complemento)}, {"nmBairro", NFSE_CAMPO(Bairro)},
      {"nrCidadeIbge", NFSE_CAMPO(CodigoMunicipio)}, {"nmUf", NFSE_CAMPO(UF)},
      {"nmPais", NFSE_CAMPO(xPais)},          {"nrCep", NFSE_CAMPO(CEP)},
  };
  leitura::LerCampos(ANo, AParte.Endereco, kEndereco);
}

// This table holds the taker's own fields. The document number is read separately with
// kDocumentoTomador, because it may sit either in a "documento" child or directly in the taker.
const TTabelaLeitura<TDadosTomador> kTomadorEquiplano{
    {"nmTomador", NFSE_CAMPO(RazaoSocial)},
    {"dsEmail", NFSE_CAMPO(Contato.Email)},
    {"nrTelefone", NFSE_CAMPO(Contato.Telefone)},
    {"nrInscricaoEstadual", NFSE_CAMPO(IdentificacaoTomador.InscricaoEstadual)},
    {"nrInscricaoMunicipal", NFSE_CAMPO(IdentificacaoTomador.InscricaoMunicipal)},
};
const TTabelaLeitura<TDadosTomador> kDocumentoTomador{
    {"nrDocumento", NFSE_CAMPO(IdentificacaoTomador.CpfCnpj)},
    {"dsDocumentoEstrangeiro", NFSE_CAMPO(IdentificacaoTomador.DocEstrangeiro)},
};
// The provider's document number is read straight from the party element, with no lookup of a
// "documento" child.
const TTabelaLeitura<TDadosPrestador> kPrestadorEquiplano{
    {"nmPrestador", NFSE_CAMPO(RazaoSocial)},
    {"nrDocumento", NFSE_CAMPO(IdentificacaoPrestador.CpfCnpj)},
    {"dsDocumentoEstrangeiro", NFSE_CAMPO(IdentificacaoPrestador.DocEstrangeiro)},
    {"nrInscricaoEstadual", NFSE_CAMPO(IdentificacaoPrestador.InscricaoEstadual)},
    {"nrInscricaoMunicipal", NFSE_CAMPO(IdentificacaoPrestador.InscricaoMunicipal)},
};
// All withholding values and rates are read as two-decimal numbers. RetencoesFederais is not read
// here; LerRetencoes sums it afterwards.
const TTabelaLeitura<TValores> kRetencoesEquiplano{
    {"vlCofins", NFSE_CAMPO(ValorCofins), TVORuTipoCampo::tcDe2},
    {"vlCsll", NFSE_CAMPO(ValorCsll), TVORuTipoCampo::tcDe2},
    {"vlInss", NFSE_CAMPO(ValorInss), TVORuTipoCampo::tcDe2},
    {"vlIrrf", NFSE_CAMPO(ValorIr), TVORuTipoCampo::tcDe2},
    {"vlPis", NFSE_CAMPO(ValorPis), TVORuTipoCampo::tcDe2},
    {"vlIss", NFSE_CAMPO(ValorIssRetido), TVORuTipoCampo::tcDe2},
    {"vlAliquotaCofins", NFSE_CAMPO(AliquotaCofins), TVORuTipoCampo::tcDe2},
    {"vlAliquotaCsll", NFSE_CAMPO(AliquotaCsll), TVORuTipoCampo::tcDe2},
    {"vlAliquotaInss", NFSE_CAMPO(AliquotaInss), TVORuTipoCampo::tcDe2},
    {"vlAliquotaIrrf", NFSE_CAMPO(AliquotaIr), TVORuTipoCampo::tcDe2},
    {"vlAliquotaPis", NFSE_CAMPO(AliquotaPis), TVORuTipoCampo::tcDe2},
};

// The text left-padded with "0" to the width; a longer text keeps its first
// characters.
std::string Zeros(const std::string& ATexto, std::size_t ALargura) {
  // Zeros("7", 2) gives "07", and Zeros("123", 2) gives "12".
  return ATexto.size() >= ALargura ? ATexto.substr(0, ALargura) : std::string(ALargura - ATexto.size(), '0') + ATexto;
}

}  // namespace

const TVORuXmlNode* TNFSeR_Equiplano::ElementoInicial(const TVORuXmlNode* ARaiz) const {
  // The whole file's text is tested, not only the root's name: any file containing "listaNfs" is
  // read from its root's "nfs" child, and every other file from its root.
  return Arquivo().find("listaNfs") != std::string::npos ? Filho(ARaiz, "nfs") : ARaiz;
}

bool TNFSeR_Equiplano::LerXmlNfse(const TVORuXmlNode* ANode) {
  TNFSe& n = NFSe();
  // The status starts as normal. LerCancelamento switches it to cancelled only when a
  // "cancelamento" group is present.
  n.SituacaoNfse = TStatusNFSe::snNormal;
  // Without a child "nfse", none of the note's fields are read and only the link is filled.
  if (const TVORuXmlNode* nota = Filho(ANode, "nfse")) {
    n.Numero = Texto(nota, "nrNfse");
    n.CodigoVerificacao = Texto(nota, "cdAutenticacao");
    n.DataEmissao = campos::Data(nota, "dtEmissaoNfs");
    LerXmlRps(nota);
    LerCancelamento(nota);
  }
  LerCampoLink();
  return true;
}

bool TNFSeR_Equiplano::LerXmlRps(const TVORuXmlNode* ANode) {
  TNFSe& n = NFSe();
  TValores& v = n.Servico.Valores;
  bool ok = false;
  n.IdentificacaoRps.Numero = Texto(ANode, "nrRps");
  n.IdentificacaoRps.Serie = Texto(ANode, "nrEmissorRps");
  n.DataEmissaoRps = campos::Data(ANode, "dtEmissaoRps");
  // The ok flags of both conversions are overwritten and not checked, so unknown texts are left to
  // whatever the converters return.
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, Texto(ANode, "tpTributacao"));
  v.IssRetido = Provider().StrToSituacaoTributaria(ok, Texto(ANode, "isIssRetido"));
  v.ValorServicos = Decimal(ANode, "vlTotalRps");
  v.ValorLiquidoNfse = Decimal(ANode, "vlLiquidoRps");

  // Either group name is accepted for the taker; "tomador" is used when both are present.
  const TVORuXmlNode* tomador = Filho(ANode, "tomador");
  if (!tomador) tomador = Filho(ANode, "tomadorServico");
  if (tomador) {
    leitura::LerCampos(tomador, n.Tomador, kTomadorEquiplano);
    LerEnderecoEquiplano(tomador, n.Tomador);
    CompletarMunicipio(n.Tomador.Endereco);
    const TVORuXmlNode* documento = Filho(tomador, "documento");
    // The document is read from "documento" when that child exists, otherwise from the taker
    // element itself, so both shapes fill CpfCnpj.
    leitura::LerCampos(documento ? documento : tomador, n.Tomador, kDocumentoTomador);
  }
  const TVORuXmlNode* prestador = Filho(ANode, "prestador");
  if (!prestador) prestador = Filho(ANode, "prestadorServico");
  if (prestador) {
    leitura::LerCampos(prestador, n.Prestador, kPrestadorEquiplano);
    LerEnderecoEquiplano(prestador, n.Prestador);
    CompletarMunicipio(n.Prestador.Endereco);
  }
  // When a service list is present, LerServicos replaces the vlTotalRps value read above with the
  // sum of the items. Without a list, vlTotalRps stays.
  LerServicos(ANode);
  LerRetencoes(ANode);
  v.DescontoIncondicionado = Decimal(ANode, "vlDesconto");
  v.dsImpostos = Texto(ANode, "dsImpostos");

  // A net value that is zero or missing is derived. Services 1000, federal withholdings 50, other
  // withholdings 0, ISS retained 20, unconditional discount 30 and conditional discount 0 give
  // 900.
  if (v.ValorLiquidoNfse == 0)
    v.ValorLiquidoNfse = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                         v.DescontoIncondicionado - v.DescontoCondicionado;
  // The total subtracts both discounts but no withholdings: with 1000 and an unconditional
  // discount of 30 it is 970.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  return true;
}

void TNFSeR_Equiplano::CompletarMunicipio(TEndereco& AEndereco) {
  std::string uf;
  // The code is used only if, after trimming, all of it parses as a base-10 number. An empty code,
  // or one with trailing characters such as "41A", is passed on as 0.
  const std::string codigo = platform::Trim(AEndereco.CodigoMunicipio);
  char* fim = nullptr;
  const long numero = codigo.empty() ? 0 : std::strtol(codigo.c_str(), &fim, 10);
  const int ibge = fim && *fim == '\0' ? static_cast<int>(numero) : 0;
  AEndereco.xMunicipio = ObterNomeMunicipioUF(ibge, uf);
  // The state from the table fills UF only when the address group carried none.
  if (AEndereco.UF.empty()) AEndereco.UF = uf;
}

void TNFSeR_Equiplano::LerServicos(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* lista = Filho(ANode, "listaServicos");
  if (!lista) lista = Filho(ANode, "servicos");
  if (!lista) return;
  TDadosServico& s = NFSe().Servico;
  for (const TVORuXmlNode* servico : lista->Childrens().FindAllAnyNs("servico")) {
    TItemServicoCollectionItem& item = s.ItemServico.New();
    item.Quantidade = 1;
    // Item and subitem are each padded to two digits and joined with a dot: "7" and "2" give
    // "07.02".
    item.ItemListaServico = Zeros(Texto(servico, "nrServicoItem"), 2) + "." + Zeros(Texto(servico, "nrServicoSubItem"), 2);
    const std::string codigo = Texto(servico, "nrServico");
    // When both parts are missing, so the code reads "00.00", a flat "nrServico" code is used
    // instead, padded to five digits: "1401" becomes "01401".
    if (item.ItemListaServico == "00.00" && !codigo.empty()) item.ItemListaServico = Zeros(codigo, 5);
    item.xItemListaServico = ItemListaServicoDescricao(item.ItemListaServico);
    item.ValorUnitario = Decimal(servico, "vlServico");
    item.Aliquota = Decimal(servico, "vlAliquota");
    if (const TVORuXmlNode* deducao = Filho(servico, "deducao")) {
      item.ValorDeducoes = Decimal(deducao, "vlDeducao");
      item.xJustDeducao = Texto(deducao, "dsJustificativaDeducao");
    }
    item.BaseCalculo = Decimal(servico, "vlBaseCalculo");
    item.ValorISS = Decimal(servico, "vlIssServico");
    item.Descricao = ComQuebras(Texto(servico, "dsDiscriminacaoServico"));
    // The quantity is fixed at 1, so each item's total equals its service value.
    item.ValorTotal = item.Quantidade * item.ValorUnitario;
  }
  TValores& v = s.Valores;
  // The totals are rebuilt from the items. The list item, its description and the rate come from
  // the first item only, while values, bases and ISS are summed over all items.
  v.ValorServicos = v.Aliquota = v.BaseCalculo = v.ValorIss = 0;
  s.Discriminacao.clear();
  for (int i = 0; i < s.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& item = s.ItemServico.Items(i);
    if (i == 0) {
      s.ItemListaServico = item.ItemListaServico;
      s.xItemListaServico = ItemListaServicoDescricao(item.ItemListaServico);
      v.Aliquota = item.Aliquota;
    }
    v.ValorServicos += item.Quantidade * item.ValorUnitario;
    v.BaseCalculo += item.BaseCalculo;
    v.ValorIss += item.ValorISS;
    // Descriptions are joined with no separator between them, and ComQuebras is then applied to
    // the whole text.
    s.Discriminacao += item.Descricao;
  }
  s.Discriminacao = ComQuebras(s.Discriminacao);
}

void TNFSeR_Equiplano::LerRetencoes(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* retencoes = Filho(ANode, "retencoes");
  if (!retencoes) return;
  TValores& v = NFSe().Servico.Valores;
  leitura::LerCampos(retencoes, v, kRetencoesEquiplano);
  // Federal withholdings are the sum of PIS, COFINS, INSS, IR and CSLL. ISS retained is kept apart
  // and is subtracted on its own in LerXmlRps.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
}

void TNFSeR_Equiplano::LerCancelamento(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* cancelamento = Filho(ANode, "cancelamento");
  if (!cancelamento) return;
  TNFSe& n = NFSe();
  // The cancellation time and reason are read from the group, and the status is then set to
  // cancelled whatever the group's contents.
  n.NfseCancelamento.DataHora = campos::Data(cancelamento, "dtCancelamento");
  n.MotivoCancelamento = Texto(cancelamento, "dsCancelamento");
  n.SituacaoNfse = TStatusNFSe::snCancelado;
}

}  // namespace nfse
