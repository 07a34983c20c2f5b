/*
 * Reads EL-layout documents, either a note or an RPS, into the reader's NFSe object. Both entry
 * points choose the node to read from and then call the same group readers in order: the shared
 * fields, the identification, the provider, the taker, the services and the values. Flat groups
 * are filled by LerCampos from the name-to-field tables, and LerPessoa holds the logic the
 * provider and the taker share. Each group reader returns without changes when its element is
 * absent, so a missing group leaves earlier values in place.
 */
#include "nfse/providers/proprios/ELLerXml.h"

#include <cmath>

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

// Maps child element names to TIdentificacao fields, with the same names the writer's
// Identificacao emits.
const TTabelaLeitura<TIdentificacao> kIdentificacaoEL{
    {"CpfCnpj", NFSE_CAMPO(CpfCnpj)},
    {"InscricaoMunicipal", NFSE_CAMPO(InscricaoMunicipal)},
    {"InscricaoEstadual", NFSE_CAMPO(InscricaoEstadual)},
};

const TTabelaLeitura<TEndereco> kEnderecoEL{
    {"Logradouro", NFSE_CAMPO(Endereco)},
    {"LogradouroNumero", NFSE_CAMPO(Numero)},
    {"LogradouroComplemento", NFSE_CAMPO(Complemento)},
    {"Bairro", NFSE_CAMPO(Bairro)},
    {"CodigoMunicipio", NFSE_CAMPO(CodigoMunicipio)},
    {"Uf", NFSE_CAMPO(UF)},
    {"Cep", NFSE_CAMPO(CEP)},
    {"Municipio", NFSE_CAMPO(xMunicipio)},
};

const TTabelaLeitura<TContato> kContatoEL{
    {"Telefone", NFSE_CAMPO(Telefone)},
    {"Email", NFSE_CAMPO(Email)},
};

// Entries with no type are read as text, and tcDe2 or tcDe4 gives the decimal type of each value.
// Descricao is left out because it is read separately through ComQuebras.
const TTabelaLeitura<TItemServicoCollectionItem> kServicoEL{
    {"CodigoServico116", NFSE_CAMPO(CodLCServ)},
    {"CodigoServicoMunicipal", NFSE_CAMPO(CodServ)},
    {"CodigoCnae", NFSE_CAMPO(CodigoCnae)},
    {"Quantidade", NFSE_CAMPO(Quantidade), tcDe4},
    {"Unidade", NFSE_CAMPO(Unidade)},
    {"ValorServico", NFSE_CAMPO(ValorUnitario), tcDe2},
    {"Aliquota", NFSE_CAMPO(Aliquota), tcDe4},
    {"ValorIssqn", NFSE_CAMPO(ValorISS), tcDe4},
};

// OutrasRetencoes, ValorIssRetido and OutrosDescontos appear here but are not emitted by the
// writer, so they are filled only when the read document carries them.
const TTabelaLeitura<TValores> kValoresEL{
    {"ValorServicos", NFSE_CAMPO(ValorServicos), tcDe2},
    {"ValorIss", NFSE_CAMPO(ValorIss), tcDe2},
    {"ValorLiquidoNfse", NFSE_CAMPO(ValorLiquidoNfse), tcDe2},
    {"ValorDeducoes", NFSE_CAMPO(ValorDeducoes), tcDe2},
    {"ValorPis", NFSE_CAMPO(ValorPis), tcDe2},
    {"ValorCofins", NFSE_CAMPO(ValorCofins), tcDe2},
    {"ValorInss", NFSE_CAMPO(ValorInss), tcDe2},
    {"ValorIr", NFSE_CAMPO(ValorIr), tcDe2},
    {"ValorCsll", NFSE_CAMPO(ValorCsll), tcDe2},
    {"OutrasRetencoes", NFSE_CAMPO(OutrasRetencoes), tcDe2},
    {"ValorIssRetido", NFSE_CAMPO(ValorIssRetido), tcDe2},
    {"OutrosDescontos", NFSE_CAMPO(OutrosDescontos), tcDe2},
};

// A person's identification, address and contact below its group.
template <class Pessoa>
void LerPessoa(const dfe::TVORuXmlNode* AGrupo, Pessoa& APessoa, TIdentificacao& AIdentificacao,
               std::string_view AGrupoIdentificacao) {
  APessoa.RazaoSocial = Texto(AGrupo, "RazaoSocial");
  APessoa.NomeFantasia = Texto(AGrupo, "NomeFantasia");
  // The identification target and its group name come from the caller, because the provider and
  // the taker name them differently.
  LerCampos(Filho(AGrupo, AGrupoIdentificacao), AIdentificacao, kIdentificacaoEL);
  LerCampos(Filho(AGrupo, "Endereco"), APessoa.Endereco, kEnderecoEL);
  LerCampos(Filho(AGrupo, "Contato"), APessoa.Contato, kContatoEL);
}

}  // namespace

TtpXML TNFSeR_EL::TipoDoDocumento(const std::string& AXml) const {
  return AXml.find("<Nfse") != std::string::npos ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
}

// Id goes into CodigoVerificacao, and LerXmlNfse later derives the link from that value.
void TNFSeR_EL::LerComuns(const dfe::TVORuXmlNode* ANo) {
  TNFSe& n = NFSe();
  n.CodigoVerificacao = Texto(ANo, "Id");
  n.DataEmissao = campos::Data(ANo, "DataEmissao");
  // The observation passes through ComQuebras before it is stored.
  n.OutrasInformacoes = ComQuebras(Texto(ANo, "Observacao"));
  bool ok = false;
  n.SituacaoNfse = StrToStatusNFSe(ok, Texto(ANo, "Status"));
  n.Servico.Valores.IssRetido = Provider().StrToSituacaoTributaria(ok, Texto(ANo, "IssRetido"));
}

// The status starts at snNormal, but LerComuns then assigns SituacaoNfse from the Status element.
bool TNFSeR_EL::LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) {
  TNFSe& n = NFSe();
  n.SituacaoNfse = TStatusNFSe::snNormal;
  // The reply wrappers notasFiscais or nfeRpsNotaFiscal supply the note and RPS numbers.
  // LerIdentificacao overwrites both when an IdentificacaoNfse group is present.
  const dfe::TVORuXmlNode* resposta = Filho(ARaiz, "notasFiscais");
  if (!resposta) resposta = Filho(ARaiz, "nfeRpsNotaFiscal");
  if (resposta) {
    n.Numero = Texto(resposta, "numero");
    n.IdentificacaoRps.Numero = Texto(resposta, "rpsNumero");
  }
  // With no Nfse child, the root itself is read as the note.
  const dfe::TVORuXmlNode* nota = Filho(ARaiz, "Nfse");
  if (!nota) nota = ARaiz;
  LerComuns(nota);
  // The link is the identifier with each "&amp;" turned into "&".
  n.Link = platform::ReplaceAll(n.CodigoVerificacao, "&amp;", "&");
  LerIdentificacao(nota, "IdentificacaoNfse");
  LerDadosPrestador(nota);
  LerDadosTomador(nota);
  LerServicos(nota);
  LerValores(nota);
  return true;
}

// An RPS is read straight from its root through IdentificacaoRps, so the note number and InfID are
// not set here.
bool TNFSeR_EL::LerXmlRps(const dfe::TVORuXmlNode* ARaiz) {
  LerComuns(ARaiz);
  LerIdentificacao(ARaiz, "IdentificacaoRps");
  LerDadosPrestador(ARaiz);
  LerDadosTomador(ARaiz);
  LerServicos(ARaiz);
  LerValores(ARaiz);
  return true;
}

void TNFSeR_EL::LerIdentificacao(const dfe::TVORuXmlNode* ANo, std::string_view AGrupo) {
  const dfe::TVORuXmlNode* g = Filho(ANo, AGrupo);
  if (!g) return;
  TNFSe& n = NFSe();
  bool ok = false;
  // Only IdentificacaoNfse carries the note number, which is also copied into InfID.ID. That group
  // keeps the RPS number under NumeroRps, while the RPS group keeps it under Numero.
  if (AGrupo == "IdentificacaoNfse") {
    n.Numero = Texto(g, "Numero");
    n.InfID.ID = n.Numero;
    n.IdentificacaoRps.Numero = Texto(g, "NumeroRps");
  } else {
    n.IdentificacaoRps.Numero = Texto(g, "Numero");
  }
  n.IdentificacaoRps.Serie = Texto(g, "Serie");
  n.IdentificacaoRps.Tipo = Provider().StrToTipoRPS(ok, Texto(g, "Tipo"));
}

void TNFSeR_EL::LerDadosPrestador(const dfe::TVORuXmlNode* ANo) {
  const dfe::TVORuXmlNode* g = Filho(ANo, "DadosPrestador");
  if (!g) return;
  TNFSe& n = NFSe();
  IVORuNFSeProvider& p = Provider();
  bool ok = false;
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, Texto(g, "NaturezaOperacao"));
  n.RegimeEspecialTributacao = p.StrToRegimeEspecialTributacao(ok, Texto(g, "RegimeEspecialTributacao"));
  n.OptanteSimplesNacional = p.StrToSimNao(ok, Texto(g, "OptanteSimplesNacional"));
  n.IncentivadorCultural = p.StrToSimNao(ok, Texto(g, "IncentivadorCultural"));
  LerPessoa(g, n.Prestador, n.Prestador.IdentificacaoPrestador, "IdentificacaoPrestador");
}

void TNFSeR_EL::LerDadosTomador(const dfe::TVORuXmlNode* ANo) {
  const dfe::TVORuXmlNode* g = Filho(ANo, "DadosTomador");
  if (!g) return;
  TDadosTomador& t = NFSe().Tomador;
  LerPessoa(g, t, t.IdentificacaoTomador, "IdentificacaoTomador");
}

void TNFSeR_EL::LerServicos(const dfe::TVORuXmlNode* ANo) {
  const dfe::TVORuXmlNode* servicos = Filho(ANo, "Servicos");
  if (!servicos) return;
  // Items are the Servico children of Servicos. When there are none, the Servicos elements
  // directly under the node are read as the items.
  auto itens = servicos->Childrens().FindAllAnyNs("Servico");
  if (itens.empty()) itens = ANo->Childrens().FindAllAnyNs("Servicos");
  // The document lists every item of the note: a note read again (an RPS
  // of the list taking its note) gets them once.
  TDadosServico& s = NFSe().Servico;
  s.ItemServico.Clear();
  for (const dfe::TVORuXmlNode* i : itens) {
    // The list item, its description and the CNAE are note-level fields that each item overwrites,
    // so after the loop they hold the last item's values.
    s.ItemListaServico = NormatizarItemListaServico(util::Digitos(Texto(i, "CodigoServico116")));
    s.xItemListaServico = ItemListaServicoDescricao(s.ItemListaServico);
    s.CodigoCnae = Texto(i, "CodigoCnae");
    TItemServicoCollectionItem& item = s.ItemServico.New();
    LerCampos(i, item, kServicoEL);
    item.Descricao = ComQuebras(Texto(i, "Descricao"));
    // The total is the quantity times the unit value, rounded to cents. For example, 0.5 × 12.25 =
    // 6.125 becomes 612.5 once multiplied by 100; std::round takes that to 613, which gives 6.13.
    item.ValorTotal = std::round(item.Quantidade * item.ValorUnitario * 100) / 100;
  }
}

void TNFSeR_EL::LerValores(const dfe::TVORuXmlNode* ANo) {
  const dfe::TVORuXmlNode* g = Filho(ANo, "Valores");
  if (!g) return;
  TValores& v = NFSe().Servico.Valores;
  LerCampos(g, v, kValoresEL);
  // The base is the services minus the deductions, and the federal withholdings add up five taxes.
  // For example, services of 100 with deductions of 10 give a base of 90. The two discounts are
  // not in kValoresEL, so the total uses whatever values they already hold.
  v.BaseCalculo = v.ValorServicos - v.ValorDeducoes;
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

}  // namespace nfse
