/*
 * Reads NFSeBrasil's notes, which use the ABRASF 1 vocabulary. LerXml makes sure the text is UTF-8
 * behind a UTF-8 declaration and then leaves the read to TNFSeR_ABRASFv1::LerXml. LerXmlNfse
 * accepts the note either under "CompNfse" or directly, and LerInfNfse walks "InfNfse" group by
 * group into the note. Amounts pass through SemMilhares before their decimal read, and
 * ValorNFSeBrasil exposes that same conversion. The competence, the net amount and the RPS
 * identification are handled apart from the tables.
 */
#include "nfse/providers/abrasf1/NFSeBrasilLerXml.h"

#include <cmath>

#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlReader.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using dfe::TVORuXmlNode;
using enum dfe::TVORuTipoCampo;
using leitura::TTabelaLeitura;

// Both dates are read as tcDatVcto.
const TTabelaLeitura<TNFSe> kInfNfse{
    {"Numero", NFSE_CAMPO(Numero)},
    {"CodigoVerificacao", NFSE_CAMPO(CodigoVerificacao)},
    {"DataEmissao", NFSE_CAMPO(DataEmissao), tcDatVcto},
    {"NfseSubstituida", NFSE_CAMPO(NfseSubstituida)},
    {"DataEmissaoRps", NFSE_CAMPO(DataEmissaoRps), tcDatVcto},
};

// An amount without its thousands separators ("1.234,56" as "1234,56"),
// which the decimal read takes with "," as the decimal separator.
std::string SemMilhares(std::string_view ATexto) { return platform::ReplaceAll(platform::Trim(ATexto), ".", ""); }

// The amounts of "Valores".
const TTabelaLeitura<TNFSe> kValoresNFSeBrasil{
    {"ValorServicos", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe2, &SemMilhares},
    {"ValorDeducoes", NFSE_CAMPO(Servico.Valores.ValorDeducoes), tcDe2, &SemMilhares},
    {"ValorPIS", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2, &SemMilhares},
    {"ValorCOFINS", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2, &SemMilhares},
    {"ValorINSS", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2, &SemMilhares},
    {"ValorIR", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2, &SemMilhares},
    {"ValorCSLL", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe2, &SemMilhares},
    {"ValorISS", NFSE_CAMPO(Servico.Valores.ValorIss), tcDe2, &SemMilhares},
    {"OutrasRetencoes", NFSE_CAMPO(Servico.Valores.OutrasRetencoes), tcDe2, &SemMilhares},
    {"BaseCalculo", NFSE_CAMPO(Servico.Valores.BaseCalculo), tcDe2, &SemMilhares},
    {"AliquotaServicos", NFSE_CAMPO(Servico.Valores.Aliquota), tcDe2, &SemMilhares},
    {"ValorISSRetido", NFSE_CAMPO(Servico.Valores.ValorIssRetido), tcDe2, &SemMilhares},
    {"ValorDescontoCondicionado", NFSE_CAMPO(Servico.Valores.DescontoCondicionado), tcDe2, &SemMilhares},
    {"ValorDescontoIncondicionado", NFSE_CAMPO(Servico.Valores.DescontoIncondicionado), tcDe2, &SemMilhares},
};

// "yyyymm" as the first day of that month; no date when the text does not
// start with a valid year and month.
platform::TDateTime Competencia(const std::string& texto) {
  // substr on a shorter text gives the whole text, which the length check then rejects. "202403"
  // gives 1 March 2024, "2024-03" fails the digit check and "4" fails the length check; each
  // failure yields 0.
  const std::string digitos = texto.substr(0, 6);
  platform::TDateTime data = 0;
  if (digitos.size() != 6 || util::Digitos(digitos) != digitos) return 0;
  // An impossible month, such as "202413", fails the encode and gives 0.
  if (!platform::TryEncodeDate(std::stoi(digitos.substr(0, 4)), std::stoi(digitos.substr(4, 2)), 1, data)) return 0;
  return data;
}

// Rounded to four decimals, halves to the even neighbour.
double QuatroCasas(double valor) {
  // For example, 10.123456 scales to 101234.56, rounds to 101235 and comes back as 10.1235.
  const double escalado = valor * 10000.0;
  return std::nearbyint(escalado) / 10000.0;
}

}  // namespace

double ValorNFSeBrasil(const std::string& ATexto) {
  // "1.234,56" is trimmed and loses its "." to become "1234,56", which the two-decimal read takes.
  return dfe::ObterConteudoDoTexto(SemMilhares(ATexto), tcDe2).AsFloat();
}

bool TNFSeR_NFSeBrasil::LerXml() {
  // An empty text raises before any conversion.
  if (Arquivo().empty()) throw dfe::EVORuDFeException("Arquivo xml não carregado.");
  // The text as UTF-8 behind the UTF-8 declaration.
  if (!dfe::XmlDeclaraUTF8(Arquivo()))
    SetArquivo("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
               platform::EnsureUtf8(dfe::RemoverPrimeiraInstrucao(Arquivo())));
  return TNFSeR_ABRASFv1::LerXml();
}

bool TNFSeR_NFSeBrasil::LerXmlNfse(const TVORuXmlNode* ANode) {
  // A null node is reported as read, with nothing changed.
  if (!ANode) return true;
  const TVORuXmlNode* comp = mensagem::Filho(ANode, "CompNfse");
  // Cancellation, substitution and the link are all read from the same base, whether or not
  // "CompNfse" is present.
  const TVORuXmlNode* base = comp ? comp : ANode;
  LerInfNfse(mensagem::Filho(base, "Nfse"));
  LerNfseCancelamento(base);
  LerNfseSubstituicao(base);
  LerCampoLink();
  return true;
}

void TNFSeR_NFSeBrasil::LerInfNfse(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* inf = mensagem::Filho(ANode, "InfNfse");
  if (!inf) return;
  TNFSe& n = NFSe();
  IVORuNFSeProvider& p = Provider();
  leitura::LerCampos(inf, n, kInfNfse);
  // The RPS identification comes from "NumeroRps" alone; series and type are fixed below.
  LerIdentificacaoRps(inf);
  // One ok flag serves all four conversions and is not read afterwards.
  bool ok = false;
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, mensagem::Texto(inf, "NaturezaOperacao"));
  n.RegimeEspecialTributacao = p.StrToRegimeEspecialTributacao(ok, mensagem::Texto(inf, "RegimeEspecialTributacao"));
  n.OptanteSimplesNacional = p.StrToSimNao(ok, mensagem::Texto(inf, "OptanteSimplesNacional"));
  n.IncentivadorCultural = p.StrToSimNao(ok, mensagem::Texto(inf, "IncentivadorCultural"));
  // A competence that is missing or not a year and month reads as no date
  // (the note is still read).
  n.Competencia = Competencia(mensagem::Texto(inf, "Competencia"));
  // When a "Servico" group exists, LerServico below replaces this with the service's
  // "Observacoes", even when that is empty.
  n.OutrasInformacoes = ComQuebras(mensagem::Texto(inf, "OutrasInformacoes"));
  LerServico(inf);
  // Read directly rather than through SemMilhares, unlike the amounts in "Valores".
  n.ValorCredito = dfe::ObterConteudoDoNo(mensagem::Filho(inf, "ValorCredito"), tcDe2).AsFloat();
  LerPrestadorServico(inf);
  LerTomadorServico(inf);
  LerIntermediarioServico(inf);
  LerOrgaoGerador(inf);
  LerConstrucaoCivil(inf);
}

void TNFSeR_NFSeBrasil::LerIdentificacaoRps(const TVORuXmlNode* ANode) {
  TIdentificacaoRps& rps = NFSe().IdentificacaoRps;
  rps.Numero = mensagem::Texto(ANode, "NumeroRps");
  // The series is always "1" and the type always RPS, whatever the note says.
  rps.Serie = "1";
  rps.Tipo = TTipoRPS::trRPS;
}

void TNFSeR_NFSeBrasil::LerPrestadorServico(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* grupo = mensagem::Filho(ANode, "PrestadorServico");
  if (!grupo) return;
  TDadosPrestador& p = NFSe().Prestador;
  LerIdentificacaoPrestador(grupo);
  p.RazaoSocial = mensagem::Texto(grupo, "RazaoSocial");
  p.NomeFantasia = mensagem::Texto(grupo, "NomeFantasia");
  LerEndereco(mensagem::Filho(grupo, "Endereco"), p.Endereco, true);
  LerContato(grupo, p.Contato);
}

void TNFSeR_NFSeBrasil::LerIdentificacaoPrestador(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* id = mensagem::Filho(ANode, "IdentificacaoPrestador");
  if (!id) return;
  TIdentificacao& i = NFSe().Prestador.IdentificacaoPrestador;
  // The provider's document comes from "CNPJ", the taker's from "CpfCnpj".
  i.CpfCnpj = mensagem::Texto(id, "CNPJ");
  i.InscricaoMunicipal = mensagem::Texto(id, "InscricaoMunicipal");
}

void TNFSeR_NFSeBrasil::LerTomadorServico(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* grupo = mensagem::Filho(ANode, "TomadorServico");
  if (!grupo) return;
  TDadosTomador& t = NFSe().Tomador;
  LerIdentificacaoTomador(grupo);
  t.RazaoSocial = mensagem::Texto(grupo, "RazaoSocial");
  LerEndereco(mensagem::Filho(grupo, "Endereco"), t.Endereco, false);
  LerContato(grupo, t.Contato);
}

void TNFSeR_NFSeBrasil::LerIdentificacaoTomador(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* id = mensagem::Filho(ANode, "IdentificacaoTomador");
  if (!id) return;
  TIdentificacao& i = NFSe().Tomador.IdentificacaoTomador;
  i.CpfCnpj = mensagem::Texto(id, "CpfCnpj");
  i.InscricaoMunicipal = mensagem::Texto(id, "InscricaoMunicipal");
  i.InscricaoEstadual = mensagem::Texto(id, "InscricaoEstadual");
}

void TNFSeR_NFSeBrasil::LerServico(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* servico = mensagem::Filho(ANode, "Servico");
  if (!servico) return;
  TNFSe& n = NFSe();
  TDadosServico& s = n.Servico;
  LerValores(servico);
  s.ItemListaServico = NormatizarItemListaServico(mensagem::Texto(servico, "ItemListaServico"));
  s.xItemListaServico = ItemListaServicoDescricao(s.ItemListaServico);
  // The code table's description comes first; the note's own "DescricaoItemListaServico" fills in
  // only when the lookup finds nothing.
  if (s.xItemListaServico.empty()) s.xItemListaServico = mensagem::Texto(servico, "DescricaoItemListaServico");
  s.CodigoCnae = mensagem::Texto(servico, "CodigoCnae");
  s.CodigoTributacaoMunicipio = mensagem::Texto(servico, "CodigoTributacaoMunicipio");
  s.Discriminacao = ComQuebras(mensagem::Texto(servico, "Discriminacao"));
  LerItensDiscriminacao(s.Discriminacao);
  // The note's other information is the service's observations.
  n.OutrasInformacoes = ComQuebras(mensagem::Texto(servico, "Observacoes"));
  s.CodigoMunicipio = mensagem::Texto(servico, "CodigoMunicipio");
  // A missing or non-numeric code gives 0, so the name is not looked up and the field keeps its
  // earlier value. The UF found with the name is discarded.
  const int municipio = platform::StrToIntDef(mensagem::Texto(servico, "MunicipioPrestacaoServico"), 0);
  if (municipio > 0) {
    std::string uf;
    s.MunicipioPrestacaoServico = ObterNomeMunicipioUF(municipio, uf);
  }
}

void TNFSeR_NFSeBrasil::LerValores(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* valores = mensagem::Filho(ANode, "Valores");
  if (!valores) return;
  TValores& v = NFSe().Servico.Valores;
  leitura::LerCampos(valores, NFSe(), kValoresNFSeBrasil);
  bool ok = false;
  v.IssRetido = Provider().StrToSituacaoTributaria(ok, mensagem::Texto(valores, "ISSRetido"));
  // An absent or zero net amount keeps the note's earlier value. For example, "1.000,00" reads as
  // 1000.00 and replaces it.
  if (const double liquido = QuatroCasas(ValorNFSeBrasil(mensagem::Texto(valores, "ValorLiquidoNFSe"))); liquido != 0)
    v.ValorLiquidoNfse = liquido;
  // The federal withholdings are the sum of PIS, COFINS, INSS, IR and CSLL as read above. The
  // total is the service value less both discounts; deductions are not subtracted.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

}  // namespace nfse
