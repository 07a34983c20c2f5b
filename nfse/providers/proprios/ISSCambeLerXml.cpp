/*
 * Reads one note mirror of Cambé's reply into the note model. LerXmlNfse walks down to the mirror
 * and hands its blocks, in order, to the methods for identification, substitution, issuer and
 * taker, and the remaining values. Field tables map element names to members and their types; the
 * methods add the rest by hand, derive copies and totals, and convert codes through the provider.
 * The order matters: LerDemaisDados reuses totals its table has just filled and can overwrite the
 * service municipality that LerDadosNFSe set from the taker.
 */
#include "nfse/providers/proprios/ISSCambeLerXml.h"

#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

using campos::Filho;
using campos::Texto;
using dfe::TVORuTipoCampo;
using leitura::LerCampos;
using leitura::TTabelaLeitura;

namespace {

using enum TVORuTipoCampo;

// Children of identificacaoNFSe; dataEmissao is read as a date with time.
const TTabelaLeitura<TNFSe> kIdentificacaoISSCambe{
    {"numero", NFSE_CAMPO(Numero)},
    {"codigoVerificacao", NFSE_CAMPO(CodigoVerificacao)},
    {"dataEmissao", NFSE_CAMPO(DataEmissao), TVORuTipoCampo::tcDatHor},
};

const TTabelaLeitura<TNFSe> kSubstituicaoISSCambe{
    {"NFSeSubstituta", NFSE_CAMPO(NfseSubstituidora)},
    {"NFSeSubstituida", NFSE_CAMPO(NfseSubstituida)},
};

const TTabelaLeitura<TNFSe> kPrestadorISSCambe{
    {"prestadorCMC", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"prestadorCNPJ", NFSE_CAMPO(Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"prestadorRazaoSocial", NFSE_CAMPO(Prestador.RazaoSocial)},
    {"prestadorNomeFantasia", NFSE_CAMPO(Prestador.NomeFantasia)},
    {"prestadorLogradouro", NFSE_CAMPO(Prestador.Endereco.Endereco)},
    {"prestadorNumero", NFSE_CAMPO(Prestador.Endereco.Numero)},
    {"prestadorComplemento", NFSE_CAMPO(Prestador.Endereco.Complemento)},
    {"prestadorBairro", NFSE_CAMPO(Prestador.Endereco.Bairro)},
    {"prestadorCEP", NFSE_CAMPO(Prestador.Endereco.CEP)},
    {"prestadorMunicipio", NFSE_CAMPO(Prestador.Endereco.CodigoMunicipio)},
    {"prestadorUF", NFSE_CAMPO(Prestador.Endereco.UF)},
    {"prestadorTelefone", NFSE_CAMPO(Prestador.Contato.Telefone)},
    {"prestadorEmail", NFSE_CAMPO(Prestador.Contato.Email)},
};

const TTabelaLeitura<TNFSe> kTomadorISSCambe{
    {"tomadorCPFCNPJ", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"tomadorInscricaoEstadual", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoEstadual)},
    {"tomadorCMC", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"tomadorRazaoSocial", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"tomadorLogradouro", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"tomadorNumero", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"tomadorComplemento", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"tomadorBairro", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"tomadorCEP", NFSE_CAMPO(Tomador.Endereco.CEP)},
    {"tomadorMunicipio", NFSE_CAMPO(Tomador.Endereco.CodigoMunicipio)},
    {"tomadorUF", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"tomadorPais", NFSE_CAMPO(Tomador.Endereco.CodigoPais), tcInt},
    {"tomadorEmail", NFSE_CAMPO(Tomador.Contato.Email)},
};

// Children of demaisDados; servicoValor lands in the note's net total and is copied to the service
// value afterwards, while valorLiquidoNFSe goes to the service's own net value.
const TTabelaLeitura<TNFSe> kValoresISSCambe{
    {"servicoValor", NFSE_CAMPO(ValoresNfse.ValorLiquidoNfse), tcDe2},
    {"valorBaseCalculo", NFSE_CAMPO(ValoresNfse.BaseCalculo), tcDe2},
    {"aliquota", NFSE_CAMPO(ValoresNfse.Aliquota), tcDe2},
    {"valorISS", NFSE_CAMPO(ValoresNfse.ValorIss), tcDe2},
    {"valorDeducao", NFSE_CAMPO(Servico.Valores.ValorDeducoes), tcDe2},
    {"valorIR", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2},
    {"valorPIS", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"valorCOFINS", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"valorCSLL", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe2},
    {"valorINSS", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2},
    {"valorLiquidoNFSe", NFSE_CAMPO(Servico.Valores.ValorLiquidoNfse), tcDe2},
    {"municipioPrestacao", NFSE_CAMPO(Servico.CodigoMunicipio)},
    {"municipioIncidencia", NFSE_CAMPO(Servico.MunicipioIncidencia), tcInt},
    {"municipioOrgaoGerador", NFSE_CAMPO(OrgaoGerador.CodigoMunicipio)},
    {"UFOrgaoGerador", NFSE_CAMPO(OrgaoGerador.Uf)},
};

}  // namespace

TtpXML TNFSeR_ISSCambe::TipoDoDocumento(const std::string& AXml) const {
  // A plain substring test, and the list tag ListaDadosNFSeInfo itself contains "DadosNFSe", so
  // any text with the list counts as a note.
  return AXml.find("DadosNFSe") != std::string::npos ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
}

bool TNFSeR_ISSCambe::LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) {
  const dfe::TVORuXmlNode* nfse = campos::Caminho(ARaiz, {"ListaDadosNFSeInfo", "DadosNFSe", "EspelhoXML", "NFSe"});
  // A missing mirror is not an error: the note stays as it was and the read succeeds.
  if (!nfse) return true;
  LerIdentificacaoNFSe(Filho(nfse, "identificacaoNFSe"));
  LerCampos(Filho(nfse, "substituicaoNFSe"), NFSe(), kSubstituicaoISSCambe);
  LerDadosNFSe(Filho(nfse, "dadosNFSe"));
  LerDemaisDados(Filho(nfse, "demaisDados"));
  return true;
}

void TNFSeR_ISSCambe::LerIdentificacaoNFSe(const dfe::TVORuXmlNode* ANo) {
  if (!ANo) return;
  TNFSe& n = NFSe();
  LerCampos(ANo, n, kIdentificacaoISSCambe);
  // Escaped ampersands in the link are restored.
  n.Link = platform::ReplaceAll(Texto(ANo, "linkImpressao"), "&amp;", "&");
  LerCompetencia(ANo);
  // The receipt time is the moment of reading, not a value from the XML.
  n.dhRecebimento = platform::Now();
  // Only the exact text CANCELADA cancels the note; any other status, or none, reads as normal.
  n.SituacaoNfse = Texto(ANo, "statusNFSe") == "CANCELADA" ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
}

// The year and the month (two digits) as the first day of that month; no
// competence without the year.
void TNFSeR_ISSCambe::LerCompetencia(const dfe::TVORuXmlNode* ANo) {
  const std::string ano = Texto(ANo, "anoCompetencia");
  const int mes = campos::Inteiro(ANo, "mesCompetencia");
  // A four-character year above zero with month 7 gives day 1 of month 7 of that year; a
  // two-character year or month 13 gives 0, meaning no competence.
  const int a = campos::NumeroPorPosicao(ano, 1, 4);
  NFSe().Competencia = ano.size() == 4 && a > 0 && mes >= 1 && mes <= 12 ? platform::EncodeDate(a, mes, 1) : 0;
}

void TNFSeR_ISSCambe::LerDadosNFSe(const dfe::TVORuXmlNode* ANo) {
  if (!ANo) return;
  TNFSe& n = NFSe();
  if (const dfe::TVORuXmlNode* p = Filho(ANo, "dadosPrestador")) {
    LerCampos(p, n, kPrestadorISSCambe);
    // Called after the table read, so it works on the municipality code just read.
    BuscarMunicipio(n.Prestador.Endereco);
  }
  if (const dfe::TVORuXmlNode* t = Filho(ANo, "dadosTomador")) {
    bool ok = false;
    n.Tomador.IdentificacaoTomador.Tipo = Provider().StrToTipoPessoa(ok, Texto(t, "tipoTomador"));
    LerCampos(t, n, kTomadorISSCambe);
    BuscarMunicipio(n.Tomador.Endereco);
    // The service municipality defaults to the taker's; LerDemaisDados runs later, and its
    // municipioPrestacao field targets the same member.
    n.Servico.CodigoMunicipio = n.Tomador.Endereco.CodigoMunicipio;
  }
}

void TNFSeR_ISSCambe::LerDemaisDados(const dfe::TVORuXmlNode* ANo) {
  if (!ANo) return;
  TNFSe& n = NFSe();
  TValores& v = n.Servico.Valores;
  // Only the text "true" counts as yes; anything else, including a missing element, is no.
  n.OptanteSimplesNacional = Texto(ANo, "optanteSimplesNacional") == "true" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  n.IncentivadorCultural = Texto(ANo, "incentivoFiscal") == "true" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  n.Servico.ItemListaServico = NormatizarItemListaServico(Texto(ANo, "servicoISS"));
  n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
  n.Servico.Discriminacao = ComQuebras(Texto(ANo, "servicoDiscriminacao"));
  // Items are split from the discrimination after its line breaks are restored.
  LerItensDiscriminacao(n.Servico.Discriminacao);
  LerCampos(ANo, n, kValoresISSCambe);
  // The rate arrives as a fraction, so 0.05 becomes 5.
  n.ValoresNfse.Aliquota *= 100;
  // These copies come after the table read and the scaling, so they carry the final numbers.
  v.ValorServicos = n.ValoresNfse.ValorLiquidoNfse;
  v.BaseCalculo = n.ValoresNfse.BaseCalculo;
  v.Aliquota = n.ValoresNfse.Aliquota;
  v.ValorIss = n.ValoresNfse.ValorIss;
  // Only the exact text "false" means normal; any other text, or a missing element, reads as
  // withheld.
  v.IssRetido = Texto(ANo, "ISSRetido") == "false" ? TnfseSituacaoTributaria::stNormal
                                                    : TnfseSituacaoTributaria::stRetencao;
  // PIS 0.65, COFINS 3.00 and IR 1.50, for example, give 5.15 in federal withholdings.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  // Discounts are not read from this layout, so the total is the service value less whatever
  // discounts the note already held.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  n.OutrasInformacoes = ComQuebras(Texto(ANo, "outrasInformacoes"));
  bool ok = false;
  // The tax situation is read last, and since exempt and immune share code "5", the result for "5"
  // depends on the provider's lookup.
  n.SituacaoTrib = Provider().StrToSituacaoTrib(ok, Texto(ANo, "ISSDevido"));
}

}  // namespace nfse
