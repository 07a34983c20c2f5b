/*
 * Reads a note from flat, upper-case tags into the model. A table fills most members, then code
 * handles cancellation, competence, dates, retention flags, street names, items and derived
 * values. LerNotaPlana reads a whole note and LerServicosPlanos its items. The caller's
 * TFormaNotaPlana decides how dates are parsed, whether an invalid competence throws, and whether
 * street names are trimmed. The RPS tables are exported for the readers that read RPS records.
 */
#include "nfse/providers/proprios/NotaPlana.h"

#include "dfe/core/Exceptions.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using leitura::TTabelaLeitura;
using enum dfe::TVORuTipoCampo;

// Some tags fill two members. "TOMMUNICIPIOCOD" fills the service's municipality code as text, the
// incidence municipality as an integer, and the taker's municipality code. "PRESTNOMERAZAO" fills
// both provider names. "RETENCAO" fills both valorOutrasRetencoes and the retained ISS.
const TTabelaLeitura<TNFSe> kNotaNotaPlana{
    {"LOTE", NFSE_CAMPO(NumeroLote)},
    {"COD", NFSE_CAMPO(Numero)},
    {"SITCOD", NFSE_CAMPO(Situacao), tcInt},
    {"SEQUENCIA", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"RPS", NFSE_CAMPO(CodigoVerificacao)},
    {"ATIVCOD", NFSE_CAMPO(Servico.ItemListaServico)},
    {"ATIVDESC", NFSE_CAMPO(Servico.xItemListaServico)},
    {"TOMMUNICIPIOCOD", NFSE_CAMPO(Servico.CodigoMunicipio)},
    {"TOMMUNICIPIOCOD", NFSE_CAMPO(Servico.MunicipioIncidencia), tcInt},
    {"BASECALC", NFSE_CAMPO(Servico.Valores.BaseCalculo), tcDe2},
    {"VALORTOTALSERVICOS", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe2},
    {"IMPOSTO", NFSE_CAMPO(Servico.Valores.ValorIss), tcDe2},
    {"DEDUCAO", NFSE_CAMPO(Servico.Valores.ValorDeducoes), tcDe2},
    {"RETENCAO", NFSE_CAMPO(Servico.Valores.valorOutrasRetencoes), tcDe2},
    {"PIS", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"COFINS", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"INSS", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2},
    {"IR", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2},
    {"CSLL", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe2},
    {"RETENCAO", NFSE_CAMPO(Servico.Valores.ValorIssRetido), tcDe2},
    {"ALIQUOTA", NFSE_CAMPO(Servico.Valores.Aliquota), tcDe4},
    {"PRESTNOMERAZAO", NFSE_CAMPO(Prestador.RazaoSocial)},
    {"PRESTNOMERAZAO", NFSE_CAMPO(Prestador.NomeFantasia)},
    {"PRESTCPFCNPJ", NFSE_CAMPO(Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"PRESTCODMOBILIARIO", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"PRESTNUMERO", NFSE_CAMPO(Prestador.Endereco.Numero)},
    {"PRESTBAIRRODESC", NFSE_CAMPO(Prestador.Endereco.Bairro)},
    {"PRESTMUNICIPIOCOD", NFSE_CAMPO(Prestador.Endereco.CodigoMunicipio)},
    {"PRESTMUNICIPIODESC", NFSE_CAMPO(Prestador.Endereco.xMunicipio)},
    {"PRESTMUNICIPIOUF", NFSE_CAMPO(Prestador.Endereco.UF)},
    {"PRESTCEP", NFSE_CAMPO(Prestador.Endereco.CEP)},
    {"TOMNOMERAZAO", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"TOMCPFCNPJ", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"TOMINSCRICAOMUN", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"TOMNUMERO", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"TOMBAIRRODESC", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"TOMMUNICIPIOCOD", NFSE_CAMPO(Tomador.Endereco.CodigoMunicipio)},
    {"TOMMUNICIPIODESC", NFSE_CAMPO(Tomador.Endereco.xMunicipio)},
    {"TOMMUNICIPIOUF", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"TOMCEP", NFSE_CAMPO(Tomador.Endereco.CEP)},
};

// In an RPS, "IMPOSTO" goes to valorOutrasRetencoes rather than to the ISS value, and the rate is
// read with two places rather than four.
const TTabelaLeitura<TNFSe> kRpsComum{
    {"LOTE", NFSE_CAMPO(NumeroLote)},
    {"SEQUENCIA", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"SITUACAO", NFSE_CAMPO(Situacao), tcInt},
    {"ALIQUOTAAPLICADA", NFSE_CAMPO(Servico.Valores.Aliquota), tcDe2},
    {"DEDUCAO", NFSE_CAMPO(Servico.Valores.ValorDeducoes), tcDe2},
    {"IMPOSTO", NFSE_CAMPO(Servico.Valores.valorOutrasRetencoes), tcDe2},
    {"RETENCAO", NFSE_CAMPO(Servico.Valores.ValorIssRetido), tcDe2},
    {"PIS", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"COFINS", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"INSS", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2},
    {"IR", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2},
    {"CSLL", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe2},
    {"CPFCNPJ", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"RGIE", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoEstadual)},
    {"NOMERAZAO", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"NOMEFANTASIA", NFSE_CAMPO(Tomador.NomeFantasia)},
    {"MUNICIPIO", NFSE_CAMPO(Tomador.Endereco.CodigoMunicipio)},
    {"BAIRRO", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"CEP", NFSE_CAMPO(Tomador.Endereco.CEP)},
    {"PREFIXO", NFSE_CAMPO(Tomador.Endereco.TipoLogradouro)},
    {"LOGRADOURO", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"COMPLEMENTO", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"NUMERO", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"EMAIL", NFSE_CAMPO(Tomador.Contato.Email)},
    {"DATAVENCIMENTO", NFSE_CAMPO(Vencimento), tcDatVcto},
};

// The activity of the RPS as the service's list item.
TTabelaLeitura<TNFSe> RpsComAtividade() {
  // A copy of the common table with "ATIVIDADE" added at the end; kRpsComum itself stays without
  // it.
  TTabelaLeitura<TNFSe> t = kRpsComum;
  t.push_back({"ATIVIDADE", NFSE_CAMPO(Servico.ItemListaServico)});
  return t;
}

// Initialized from kRpsComum while the program starts. This works because kRpsComum is defined
// earlier in this file, so that order must be kept.
const TTabelaLeitura<TNFSe> kRpsNotaPlana = RpsComAtividade();

const TTabelaLeitura<TItemServicoCollectionItem> kItemNota{
    {"CODIGO", NFSE_CAMPO(CodServ)},
    {"QUANTIDADE", NFSE_CAMPO(Quantidade), tcDe2},
    {"VALOR", NFSE_CAMPO(ValorUnitario), tcDe2},
    {"DESCONTO", NFSE_CAMPO(DescontoIncondicionado), tcDe2},
};

const TTabelaLeitura<TItemServicoCollectionItem> kItemRps{
    {"VALORUNIT", NFSE_CAMPO(ValorUnitario), tcDe2},
    {"QUANTIDADE", NFSE_CAMPO(Quantidade), tcDe4},
    {"DESCONTO", NFSE_CAMPO(DescontoIncondicionado), tcDe2},
};

}  // namespace

const leitura::TTabelaLeitura<TNFSe>& CamposNotaPlana() { return kNotaNotaPlana; }
const leitura::TTabelaLeitura<TNFSe>& CamposRpsPlano() { return kRpsNotaPlana; }
const leitura::TTabelaLeitura<TNFSe>& CamposRpsPlanoComuns() { return kRpsComum; }

void LerNotaPlana(const dfe::TVORuXmlNode* ANo, TNFSe& ANFSe, const TNFSeRClass& ALeitor,
                  const TFormaNotaPlana& AForma) {
  using campos::Texto;
  TNFSe& n = ANFSe;
  // The form parses the two texts and is given the current value as well.
  n.NfseCancelamento.DataHora =
      AForma.DataCancelamento(Texto(ANo, "DATACANCEL"), Texto(ANo, "HORACANCEL"), n.NfseCancelamento.DataHora);
  n.MotivoCancelamento = Texto(ANo, "MOTIVOCANCEL");
  n.JustificativaCancelamento = Texto(ANo, "JUSTCANCEL");
  // A cancellation date after zero, a reason or a justification each marks the note cancelled.
  n.NfseCancelamento.Sucesso =
      n.NfseCancelamento.DataHora > 0 || !n.MotivoCancelamento.empty() || !n.JustificativaCancelamento.empty();
  if (n.NfseCancelamento.Sucesso) n.SituacaoNfse = TStatusNFSe::snCancelado;

  // Undoes one level of escaping: "a?x=1&amp;y=2" becomes "a?x=1&y=2".
  n.Link = platform::ReplaceAll(Texto(ANo, "LINK"), "&amp;", "&");
  leitura::LerCampos(ANo, n, kNotaNotaPlana);
  n.InfID.ID = n.Numero;
  const int mes = campos::Inteiro(ANo, "MESCOMP"), ano = campos::Inteiro(ANo, "ANOCOMP");
  platform::TDateTime competencia = 0;
  // MESCOMP 3 and ANOCOMP 2024 give the first of March 2024. A zero or missing month or year skips
  // this step. A month of 13 fails to encode and throws only when the form asks for it; otherwise
  // Competencia stays as it was.
  if (mes > 0 && ano > 0) {
    if (platform::TryEncodeDate(ano, mes, 1, competencia))
      n.Competencia = competencia;
    else if (AForma.CompetenciaInvalidaFalha)
      throw dfe::EVORuDFeException("Competência inválida: " + std::to_string(mes) + "/" + std::to_string(ano));
  }
  n.DataEmissao = AForma.DataEmissao(Texto(ANo, "DATA"), Texto(ANo, "HORA"), n.DataEmissao);
  // Only "S" marks the provider as Simples Nacional.
  n.OptanteSimplesNacional = Texto(ANo, "PRESTSUPERSIMP") == "S" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  n.OutrasInformacoes = ALeitor.ComQuebras(Texto(ANo, "OBSSERVICO"));

  TValores& v = n.Servico.Valores;
  const std::string retido = Texto(ANo, "RETIDO");
  // Values other than "N" and "S", absent included, leave IssRetido as it was.
  if (retido == "N") v.IssRetido = TnfseSituacaoTributaria::stNormal;
  if (retido == "S") v.IssRetido = TnfseSituacaoTributaria::stRetencao;
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  // Added to what OutrasRetencoes already held; the table does not fill that member.
  for (const char* outro : {"ICMS", "IOF", "CIDE", "OUTROSTRIBUTOS", "OUTRASRETENCOES", "IPI"})
    v.OutrasRetencoes += campos::Decimal(ANo, outro);

  // Joins the prefix and the street with a space: "R." and "das Flores" give "R. das Flores". When
  // both are empty the result is " ", unless the form trims it.
  auto logradouro = [&](std::string_view APrefixo, std::string_view ARua) {
    const std::string r = Texto(ANo, APrefixo) + " " + Texto(ANo, ARua);
    return AForma.LogradouroAparado ? platform::Trim(r) : r;
  };
  n.Prestador.Endereco.Endereco = logradouro("PRESTPREFIXODESC", "PRESTLOGDESC");
  n.Tomador.Endereco.Endereco = logradouro("TOMPREFIXODESC", "TOMLOGDESC");

  // Items are read before the derived values and replace any items the note already had.
  LerServicosPlanos(ANo, true, ALeitor, n.Servico.ItemServico);
  // Services 1000, deductions 100, no discounts and retained ISS 50 give a net value of 850 and a
  // total of 1000.
  v.ValorLiquidoNfse =
      v.ValorServicos - (v.ValorDeducoes + v.DescontoCondicionado + v.DescontoIncondicionado + v.ValorIssRetido);
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

void LerServicosPlanos(const dfe::TVORuXmlNode* ANo, bool ANota, const TNFSeRClass& ALeitor,
                       TItemServicoCollection& AItens) {
  // Without "SERVICOS" the existing items are kept. With it they are cleared first, even when it
  // holds no "SERVICO".
  const dfe::TVORuXmlNode* servicos = campos::Filho(ANo, "SERVICOS");
  if (!servicos) return;
  AItens.Clear();
  for (const dfe::TVORuXmlNode* s : servicos->Childrens().FindAllAnyNs("SERVICO")) {
    TItemServicoCollectionItem& item = AItens.New();
    // Note items read "CODIGO", "VALOR" and a quantity with 2 places. RPS items read "VALORUNIT"
    // and a quantity with 4 places, and no code.
    leitura::LerCampos(s, item, ANota ? kItemNota : kItemRps);
    item.Descricao = ALeitor.ComQuebras(campos::Texto(s, "DESCRICAO"));
    // For example, 2 × 150.00 gives 300.00; the discount is not subtracted.
    item.ValorTotal = item.Quantidade * item.ValorUnitario;
    // RPS items keep their taxable flag as it was.
    if (ANota) item.Tributavel = TnfseSimNao::snSim;
  }
}

}  // namespace nfse
