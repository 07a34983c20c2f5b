/*
 * Reads a Conam note or RPS record into the note model. Both readers find the flat record with
 * Registro and copy the plain fields through a name table (kNotaConam or kRpsConam). They then
 * work out the fields a table can't hold: dates from day/month/year texts, the situation, the ISS
 * withholding and the totals. LerReg30 is shared by both readers and fills the federal taxes from
 * the optional "Reg30" group. A missing record is not an error: the reader returns true with
 * nothing filled.
 */
#include "nfse/providers/proprios/ConamLerXml.h"

#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Decimal;
using campos::Filho;
using campos::Texto;
using dfe::TVORuTipoCampo;
using dfe::TVORuXmlNode;
using leitura::TTabelaLeitura;

// The note's group: "Reg20Item", else "CompNfse".
const TVORuXmlNode* Registro(const TVORuXmlNode* ANo, bool AComCompNfse) {
  const TVORuXmlNode* r = Filho(ANo, "Reg20Item");
  // A note may also come as "CompNfse". An RPS is looked for only as "Reg20Item", so nullptr there
  // means there is nothing to read.
  return r || !AComCompNfse ? r : Filho(ANo, "CompNfse");
}

// A day/month/year text as a date, when the text is not empty.
void LerData(const std::string& ATexto, platform::TDateTime& ADestino) {
  // An empty text leaves the destination as it was, so a date set earlier stays.
  if (!ATexto.empty()) ADestino = platform::StrToDate(ATexto);
}

// Note values go to ValoresNfse; LerXmlNfse afterwards copies the base, rate and ISS from there
// into Servico.Valores.
const TTabelaLeitura<TNFSe> kNotaConam{
    {"NumNf", NFSE_CAMPO(Numero)},
    {"SerNf", NFSE_CAMPO(SeriePrestacao)},
    {"MotivoCncNf", NFSE_CAMPO(MotivoCancelamento)},
    {"NumRps", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"SerRps", NFSE_CAMPO(IdentificacaoRps.Serie)},
    {"CodVernf", NFSE_CAMPO(CodigoVerificacao)},
    {"RazSocPre", NFSE_CAMPO(Prestador.RazaoSocial)},
    {"CpfCnpjPre", NFSE_CAMPO(Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"IEPr", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoEstadual)},
    {"CodCadBic", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"LogPre", NFSE_CAMPO(Prestador.Endereco.Endereco)},
    {"NumEndPre", NFSE_CAMPO(Prestador.Endereco.Numero)},
    {"BairroPre", NFSE_CAMPO(Prestador.Endereco.Bairro)},
    {"ComplEndPre", NFSE_CAMPO(Prestador.Endereco.Complemento)},
    {"MunPre", NFSE_CAMPO(Prestador.Endereco.xMunicipio)},
    {"CepPre", NFSE_CAMPO(Prestador.Endereco.CEP)},
    {"SiglaUFPre", NFSE_CAMPO(Prestador.Endereco.UF)},
    {"VlBasCalc", NFSE_CAMPO(ValoresNfse.BaseCalculo), TVORuTipoCampo::tcDe2},
    {"AlqIss", NFSE_CAMPO(ValoresNfse.Aliquota), TVORuTipoCampo::tcDe2},
    {"VlIss", NFSE_CAMPO(ValoresNfse.ValorIss), TVORuTipoCampo::tcDe2},
    {"VlDed", NFSE_CAMPO(Servico.Valores.ValorDeducoes), TVORuTipoCampo::tcDe2},
    {"DiscrDed", NFSE_CAMPO(Servico.Valores.JustificativaDeducao)},
    {"RazSocTom", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"CpfCnpjTom", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"LogTom", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"NumEndTom", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"ComplEndTom", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"BairroTom", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"MunTom", NFSE_CAMPO(Tomador.Endereco.xMunicipio)},
    {"SiglaUFTom", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"CepTom", NFSE_CAMPO(Tomador.Endereco.CEP)},
};

// Unlike the note table, this one puts the RPS values straight into Servico.Valores, and its
// "LocPre" tags fill the provider's address, using the same names GerarXml writes.
const TTabelaLeitura<TNFSe> kRpsConam{
    {"NumRps", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"SerRps", NFSE_CAMPO(IdentificacaoRps.Serie)},
    {"CodSrv", NFSE_CAMPO(Servico.ItemListaServico)},
    {"VlNFS", NFSE_CAMPO(Servico.Valores.ValorServicos), TVORuTipoCampo::tcDe2},
    {"VlDed", NFSE_CAMPO(Servico.Valores.ValorDeducoes), TVORuTipoCampo::tcDe2},
    {"DiscrDed", NFSE_CAMPO(Servico.Valores.JustificativaDeducao)},
    {"VlBasCalc", NFSE_CAMPO(Servico.Valores.BaseCalculo), TVORuTipoCampo::tcDe2},
    {"AlqIss", NFSE_CAMPO(Servico.Valores.Aliquota), TVORuTipoCampo::tcDe2},
    {"VlIss", NFSE_CAMPO(Servico.Valores.ValorIss), TVORuTipoCampo::tcDe2},
    {"VlIssRet", NFSE_CAMPO(Servico.Valores.ValorIssRetido), TVORuTipoCampo::tcDe2},
    {"RazSocTom", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"CpfCnpTom", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"InscricaoMunicipal", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"TipoLogtom", NFSE_CAMPO(Tomador.Endereco.TipoLogradouro)},
    {"LogTom", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"NumEndTom", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"ComplEndTom", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"BairroTom", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"MunTom", NFSE_CAMPO(Tomador.Endereco.xMunicipio)},
    {"SiglaUFTom", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"CepTom", NFSE_CAMPO(Tomador.Endereco.CEP)},
    {"Telefone", NFSE_CAMPO(Tomador.Contato.Telefone)},
    {"Email1", NFSE_CAMPO(Tomador.Contato.Email)},
    {"LogLocPre", NFSE_CAMPO(Prestador.Endereco.Endereco)},
    {"TipoLogLocPre", NFSE_CAMPO(Prestador.Endereco.TipoLogradouro)},
    {"NumEndLocPre", NFSE_CAMPO(Prestador.Endereco.Numero)},
    {"ComplEndLocPre", NFSE_CAMPO(Prestador.Endereco.Complemento)},
    {"BairroLocPre", NFSE_CAMPO(Prestador.Endereco.Bairro)},
    {"MunLocPre", NFSE_CAMPO(Prestador.Endereco.xMunicipio)},
    {"SiglaUFLocpre", NFSE_CAMPO(Prestador.Endereco.UF)},
    {"CepLocPre", NFSE_CAMPO(Prestador.Endereco.CEP)},
};

}  // namespace

bool TNFSeR_Conam::LerXmlNfse(const TVORuXmlNode* ANode) {
  TNFSe& n = NFSe();
  // This is set before the record is looked for, so even a note without a record reads as normal;
  // a note is cancelled only when "SitNf" is "2".
  n.SituacaoNfse = TStatusNFSe::snNormal;
  const TVORuXmlNode* r = Registro(ANode, true);
  if (!r) return true;
  leitura::LerCampos(r, n, kNotaConam);
  if (Texto(r, "SitNf") == "2") n.SituacaoNfse = TStatusNFSe::snCancelado;
  // The emission date is "DtEmi" or, when that is empty, "DtEmiNf"; it sets both the emission date
  // and the competence.
  std::string emissao = Texto(r, "DtEmi");
  if (emissao.empty()) emissao = Texto(r, "DtEmiNf");
  if (!emissao.empty()) n.DataEmissao = n.Competencia = platform::StrToDate(emissao);
  LerData(Texto(r, "DtEmiRps"), n.DataEmissaoRps);
  // An empty or unreadable "DtHrGerNf" gives the current time instead.
  if (!platform::TryStrToDateTime(Texto(r, "DtHrGerNf"), n.dhRecebimento)) n.dhRecebimento = platform::Now();
  // The id is the RPS number's digits followed by the series: number "12-3" with series "A" gives
  // "123A".
  n.InfID.ID = util::Digitos(n.IdentificacaoRps.Numero) + n.IdentificacaoRps.Serie;
  n.OptanteSimplesNacional = Texto(r, "TipoTribPre") == "SN" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  const std::string adesao = Texto(r, "DtAdeSN");
  // The text "/  /" is an empty date mask and is skipped rather than parsed.
  if (adesao != "/  /") LerData(adesao, n.DataOptanteSimplesNacional);

  TDadosServico& s = n.Servico;
  s.Discriminacao = ComQuebras(Texto(r, "DiscrSrv"));
  LerItensDiscriminacao(s.Discriminacao);
  s.ItemListaServico = Texto(r, "CodSrv");
  s.xItemListaServico = ItemListaServicoDescricao(s.ItemListaServico);

  // The net value is "VlNFS" less the withheld ISS when that is above zero. For example, 1000.00
  // with 50.00 retained gives 950.00, and that net amount also becomes ValorServicos.
  const double issRetido = Decimal(r, "VlIssRet");
  n.ValoresNfse.ValorLiquidoNfse = Decimal(r, "VlNFS");
  if (issRetido > 0) n.ValoresNfse.ValorLiquidoNfse -= issRetido;
  TValores& v = s.Valores;
  v.ValorServicos = n.ValoresNfse.ValorLiquidoNfse;
  v.BaseCalculo = n.ValoresNfse.BaseCalculo;
  v.Aliquota = n.ValoresNfse.Aliquota;
  v.ValorIssRetido = issRetido;
  // Withholding is inferred from the retained amount alone. With ISS retained, ValorIss is set to
  // zero; otherwise it takes the note's ISS.
  v.IssRetido = issRetido > 0 ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
  v.ValorIss = issRetido > 0 ? 0 : n.ValoresNfse.ValorIss;
  // The discounts are not read here, so the total uses whatever values they already hold.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  LerReg30(r);
  LerCampoLink();
  return true;
}

bool TNFSeR_Conam::LerXmlRps(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* r = Registro(ANode, false);
  if (!r) return true;
  TNFSe& n = NFSe();
  leitura::LerCampos(r, n, kRpsConam);
  // Only the text "RPS" gives trRPS; any other or missing type gives trNone.
  n.IdentificacaoRps.Tipo = Texto(r, "TipoNFS") == "RPS" ? TTipoRPS::trRPS : TTipoRPS::trNone;
  const std::string emissao = Texto(r, "DtEmi");
  // "DtEmi" sets the RPS emission date and the competence together; an empty one leaves both
  // unchanged.
  if (!emissao.empty()) n.DataEmissaoRps = n.Competencia = platform::StrToDate(emissao);
  TValores& v = n.Servico.Valores;
  n.Servico.Discriminacao = ComQuebras(Texto(r, "DiscrSrv"));
  LerItensDiscriminacao(n.Servico.Discriminacao);
  // Only "NAO" means no withholding, so an empty or missing "RetFonte" reads as retained.
  v.IssRetido = Texto(r, "RetFonte") == "NAO" ? TnfseSituacaoTributaria::stNormal : TnfseSituacaoTributaria::stRetencao;
  // The place of service is the taker's when the two street names are equal (for example, both
  // empty) and the provider's otherwise.
  n.LogradouroLocalPrestacaoServico = n.Prestador.Endereco.Endereco == n.Tomador.Endereco.Endereco
                                          ? TLogradouroLocalPrestacaoServico::llpTomador
                                          : TLogradouroLocalPrestacaoServico::llpPrestador;
  // Each non-empty "Email2" or "Email3" adds one copy address; empty ones add no entry.
  for (const char* nome : {"Email2", "Email3"}) {
    const std::string email = Texto(r, nome);
    if (!email.empty()) n.email.New().emailCC = email;
  }
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  LerReg30(r);
  return true;
}

void TNFSeR_Conam::LerReg30(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* reg30 = Filho(ANode, "Reg30");
  // Without "Reg30" the taxes keep the values they already had.
  if (!reg30) return;
  TValores& v = NFSe().Servico.Valores;
  struct TTributo {
    std::string_view Sigla;
    double TValores::*Aliquota;
    double TValores::*Valor;
  };
  static constexpr TTributo kTributos[] = {{"IR", &TValores::AliquotaIr, &TValores::ValorIr},
                                           {"PIS", &TValores::AliquotaPis, &TValores::ValorPis},
                                           {"COFINS", &TValores::AliquotaCofins, &TValores::ValorCofins},
                                           {"CSLL", &TValores::AliquotaCsll, &TValores::ValorCsll},
                                           {"INSS", &TValores::AliquotaInss, &TValores::ValorInss}};
  // Each "Reg30Item" is matched by "TributoSigla" to one of the five taxes. An unknown acronym
  // changes nothing, and a repeated one overwrites the earlier rate and value.
  for (const TVORuXmlNode* item : reg30->Childrens().FindAllAnyNs("Reg30Item")) {
    const std::string sigla = Texto(item, "TributoSigla");
    for (const TTributo& t : kTributos)
      if (sigla == t.Sigla) {
        v.*t.Aliquota = Decimal(item, "TributoAliquota");
        v.*t.Valor = Decimal(item, "TributoValor");
      }
    // The sum is redone after each item, so after the last item it covers all of them: IR 15.00
    // and PIS 6.50 give 21.50.
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  }
}

}  // namespace nfse
