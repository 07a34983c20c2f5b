/*
 * Reads São Paulo's layout into the current note through two entry points: LerXmlNfse for an
 * issued note and LerXmlRps for an RPS. Both fill the note returned by NFSe() directly and return
 * true, even when the node is null. The private Ler* helpers each look up their own group with
 * Filho and return without touching the note when that group is absent. The note reader reads the
 * addresses before choosing the municipality of incidence, because that choice copies a city code
 * out of one of those addresses.
 */
#include "nfse/providers/proprios/ISSSaoPauloLerXml.h"

#include "dfe/core/Exceptions.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "platform/DateTime.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

using campos::Data;
using campos::Decimal;
using campos::Filho;
using campos::Texto;

namespace {
// Reads the five federal withholdings; both readers use it, so a note and an RPS fill these values
// the same way.
void LerRetencoesFederais(const dfe::TVORuXmlNode* no, TValores& v) {
  v.ValorPis = Decimal(no, "ValorPIS");
  v.ValorCofins = Decimal(no, "ValorCOFINS");
  v.ValorInss = Decimal(no, "ValorINSS");
  v.ValorIr = Decimal(no, "ValorIR");
  v.ValorCsll = Decimal(no, "ValorCSLL");
}
}  // namespace

bool TNFSeR_ISSSaoPaulo::LerXmlNfse(const dfe::TVORuXmlNode* no) {
  if (!no) return true;
  TNFSe& n = NFSe();
  // The receipt time is the moment of reading, not a value taken from the document.
  n.dhRecebimento = platform::Now();
  n.SituacaoNfse = TStatusNFSe::snNormal;
  n.NumeroLote = Texto(no, "NumeroLote");
  n.DataEmissao = Data(no, "DataEmissaoNFe");
  n.DataEmissaoRps = Data(no, "DataEmissaoRPS");
  // The competence is taken as the issue date, since no separate element is read for it.
  n.Competencia = n.DataEmissao;
  // Only the exact text "C" marks a cancellation; any other status, including an absent one,
  // leaves the note normal.
  if (Texto(no, "StatusNFe") == "C") {
    n.SituacaoNfse = TStatusNFSe::snCancelado;
    n.NfseCancelamento.DataHora = Data(no, "DataCancelamento");
  }
  bool ok = false;
  n.TipoTributacaoRPS = Provider().StrToTipoTributacaoRPS(ok, Texto(no, "TributacaoNFe"));
  // Only "0" means not opting for Simples Nacional; an empty or absent element reads as yes.
  n.OptanteSimplesNacional = Texto(no, "OpcaoSimples") == "0" ? TnfseSimNao::snNao : TnfseSimNao::snSim;

  TDadosServico& s = n.Servico;
  const std::string item = NormatizarItemListaServico(Texto(no, "CodigoServico"));
  s.ItemListaServico = item;
  // The description is looked up with the normalized code before the "0" prefix is added on the
  // next line, so the lookup never sees the prefixed form.
  s.xItemListaServico = ItemListaServicoDescricao(item);
  s.ItemListaServico = "0" + item;
  s.Discriminacao = ComQuebras(Texto(no, "Discriminacao"));
  LerItensDiscriminacao(s.Discriminacao);

  TValores& v = s.Valores;
  // Any text other than "false", including an absent element, reads as retained ISS. The RPS
  // reader does the reverse and counts only "true" as retained.
  v.IssRetido = Texto(no, "ISSRetido") == "false" ? TnfseSituacaoTributaria::stNormal
                                                  : TnfseSituacaoTributaria::stRetencao;
  v.ValorServicos = Decimal(no, "ValorServicos");
  v.BaseCalculo = v.ValorServicos;
  // The note carries the rate as a fraction, so it is scaled to a percentage here (0.05 becomes
  // 5). The RPS reader stores its rate as read.
  v.Aliquota = Decimal(no, "AliquotaServicos") * 100;
  v.ValorIss = Decimal(no, "ValorISS");
  LerRetencoesFederais(no, v);
  // The net value copied just below is whatever leitura::CalcularTotais leaves in v, so it must
  // run after every value and withholding has been read.
  leitura::CalcularTotais(v);
  n.ValoresNfse.ValorLiquidoNfse = v.ValorLiquidoNfse;
  n.ValoresNfse.BaseCalculo = v.BaseCalculo;
  n.ValoresNfse.Aliquota = v.Aliquota;
  n.ValoresNfse.ValorIss = v.ValorIss;

  n.Prestador.RazaoSocial = Texto(no, "RazaoSocialPrestador");
  n.Prestador.Contato.Email = Texto(no, "EmailPrestador");
  n.Tomador.RazaoSocial = Texto(no, "RazaoSocialTomador");
  n.Tomador.Contato.Email = Texto(no, "EmailTomador");
  // Both key groups write the provider's municipal registration; since the RPS key is read second,
  // its value wins when both groups are present.
  LerChaveNFe(no);
  LerChaveRPS(no);
  LerCPFCNPJPrestador(no);
  LerEnderecoPrestador(no);
  LerCPFCNPJTomador(no);
  LerEnderecoTomador(no);

  // The addresses read just above must already be filled here. Taxation inside the municipality
  // takes the provider's city code, and every other kind takes the taker's; a code that is not
  // numeric becomes 0.
  switch (n.TipoTributacaoRPS) {
    case TTipoTributacaoRPS::ttTribnoMun:
    case TTipoTributacaoRPS::ttTribnoMunIsento:
    case TTipoTributacaoRPS::ttTribnoMunImune:
    case TTipoTributacaoRPS::ttTribnoMunSuspensa:
      s.MunicipioIncidencia = platform::StrToIntDef(n.Prestador.Endereco.CodigoMunicipio, 0);
      break;
    default: s.MunicipioIncidencia = platform::StrToIntDef(n.Tomador.Endereco.CodigoMunicipio, 0); break;
  }
  s.CodigoMunicipio = Texto(no, "MunicipioPrestacao");
  // When the place of service is absent, it falls back to the provider's city code from its
  // address.
  if (s.CodigoMunicipio.empty()) s.CodigoMunicipio = n.Prestador.Endereco.CodigoMunicipio;
  n.ConstrucaoCivil.nNumeroEncapsulamento = Texto(no, "NumeroEncapsulamento");
  s.ValorTotalRecebido = Decimal(no, "ValorTotalRecebido");
  LerCampoLink();
  return true;
}

bool TNFSeR_ISSSaoPaulo::LerXmlRps(const dfe::TVORuXmlNode* no) {
  if (!no) return true;
  TNFSe& n = NFSe();
  n.Assinatura = Texto(no, "Assinatura");
  n.DataEmissao = Data(no, "DataEmissao");
  n.StatusRps = Texto(no, "StatusRPS") == "N" ? TStatusRPS::srNormal : TStatusRPS::srCancelado;
  // The municipality's RPS carries its taxation in "TributacaoRPS"; the
  // note's element name is taken when that is absent.
  bool ok = false;
  // The check is on whether the element exists, not on its text, so an empty "TributacaoRPS" is
  // still used rather than the note's element.
  const std::string tributacao =
      Filho(no, "TributacaoRPS") ? Texto(no, "TributacaoRPS") : Texto(no, "TributacaoNFe");
  n.TipoTributacaoRPS = Provider().StrToTipoTributacaoRPS(ok, tributacao);
  LerChaveRPS(no);

  TDadosServico& s = n.Servico;
  s.ItemListaServico = Texto(no, "CodigoServico");
  s.Discriminacao = ComQuebras(Texto(no, "Discriminacao"));
  LerItensDiscriminacao(s.Discriminacao);
  n.ValorCargaTributaria = Decimal(no, "ValorCargaTributaria");
  n.PercentualCargaTributaria = Decimal(no, "PercentualCargaTributaria");
  s.FonteCargaTributaria = Texto(no, "FonteCargaTributaria");
  // Unlike the note reader, the RPS takes its municipality of incidence straight from
  // "MunicipioPrestacao".
  s.MunicipioIncidencia = campos::Inteiro(no, "MunicipioPrestacao");
  s.ValorTotalRecebido = Decimal(no, "ValorTotalRecebido");

  TValores& v = s.Valores;
  v.ValorServicos = Decimal(no, "ValorServicos");
  v.ValorDeducoes = Decimal(no, "ValorDeducoes");
  LerRetencoesFederais(no, v);
  v.Aliquota = Decimal(no, "AliquotaServicos");
  v.IssRetido = Texto(no, "ISSRetido") == "true" ? TnfseSituacaoTributaria::stRetencao
                                                 : TnfseSituacaoTributaria::stNormal;

  LerCPFCNPJTomador(no);
  n.Tomador.RazaoSocial = Texto(no, "RazaoSocialTomador");
  n.Tomador.IdentificacaoTomador.InscricaoMunicipal = Texto(no, "InscricaoMunicipalTomador");
  n.Tomador.IdentificacaoTomador.InscricaoEstadual = Texto(no, "InscricaoEstadualTomador");
  n.Tomador.Contato.Email = Texto(no, "EmailTomador");
  LerEnderecoTomador(no);
  LerCPFCNPJIntermediario(no);
  n.Intermediario.Identificacao.InscricaoMunicipal = Texto(no, "InscricaoMunicipalIntermediario");
  n.Intermediario.Contato.Email = Texto(no, "EmailIntermediario");
  // The intermediary counts as retaining only on the exact text "true".
  n.Intermediario.IssRetido = Texto(no, "ISSRetidoIntermediario") == "true" ? TnfseSituacaoTributaria::stRetencao
                                                                            : TnfseSituacaoTributaria::stNormal;
  n.ConstrucaoCivil.nCei = Texto(no, "CodigoCEI");
  n.ConstrucaoCivil.nMatri = Texto(no, "MatriculaObra");
  n.ConstrucaoCivil.nNumeroEncapsulamento = Texto(no, "NumeroEncapsulamento");
  return true;
}

void TNFSeR_ISSSaoPaulo::LerChaveNFe(const dfe::TVORuXmlNode* ANode) {
  const dfe::TVORuXmlNode* g = Filho(ANode, "ChaveNFe");
  if (!g) return;
  NFSe().Prestador.IdentificacaoPrestador.InscricaoMunicipal = Texto(g, "InscricaoPrestador");
  NFSe().Numero = Texto(g, "NumeroNFe");
  NFSe().CodigoVerificacao = Texto(g, "CodigoVerificacao");
}

void TNFSeR_ISSSaoPaulo::LerChaveRPS(const dfe::TVORuXmlNode* ANode) {
  const dfe::TVORuXmlNode* g = Filho(ANode, "ChaveRPS");
  if (!g) return;
  TNFSe& n = NFSe();
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = Texto(g, "InscricaoPrestador");
  n.IdentificacaoRps.Numero = Texto(g, "NumeroRPS");
  n.IdentificacaoRps.Serie = Texto(g, "SerieRPS");
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  // An ID already set is kept. Otherwise the ID is the RPS number passed through util::Digitos
  // with the series appended, so number "123" and series "A" give "123A" if Digitos leaves "123"
  // unchanged.
  if (n.InfID.ID.empty()) n.InfID.ID = util::Digitos(n.IdentificacaoRps.Numero) + n.IdentificacaoRps.Serie;
}

void TNFSeR_ISSSaoPaulo::LerCPFCNPJPrestador(const dfe::TVORuXmlNode* ANode) {
  if (const dfe::TVORuXmlNode* g = Filho(ANode, "CPFCNPJPrestador"))
    NFSe().Prestador.IdentificacaoPrestador.CpfCnpj = ObterCNPJCPF(g);
}

void TNFSeR_ISSSaoPaulo::LerCPFCNPJTomador(const dfe::TVORuXmlNode* ANode) {
  if (const dfe::TVORuXmlNode* g = Filho(ANode, "CPFCNPJTomador"))
    NFSe().Tomador.IdentificacaoTomador.CpfCnpj = ObterCNPJCPF(g);
}

void TNFSeR_ISSSaoPaulo::LerCPFCNPJIntermediario(const dfe::TVORuXmlNode* ANode) {
  if (const dfe::TVORuXmlNode* g = Filho(ANode, "CPFCNPJIntermediario"))
    NFSe().Intermediario.Identificacao.CpfCnpj = ObterCNPJCPF(g);
}

void TNFSeR_ISSSaoPaulo::LerEnderecoPrestador(const dfe::TVORuXmlNode* ANode) {
  LerEndereco(Filho(ANode, "EnderecoPrestador"), NFSe().Prestador.Endereco);
}

void TNFSeR_ISSSaoPaulo::LerEnderecoTomador(const dfe::TVORuXmlNode* ANode) {
  LerEndereco(Filho(ANode, "EnderecoTomador"), NFSe().Tomador.Endereco);
}

void TNFSeR_ISSSaoPaulo::LerEndereco(const dfe::TVORuXmlNode* g, TEndereco& e) {
  if (!g) return;
  e.TipoLogradouro = Texto(g, "TipoLogradouro");
  e.Endereco = Texto(g, "Logradouro");
  e.Numero = Texto(g, "NumeroEndereco");
  e.Complemento = Texto(g, "ComplementoEndereco");
  e.Bairro = Texto(g, "Bairro");
  e.CodigoMunicipio = Texto(g, "Cidade");
  e.UF = Texto(g, "UF");
  e.CEP = Texto(g, "CEP");
  std::string uf;
  // The city name is looked up by the numeric city code, with 0 used when the code is not numeric.
  // The state found by that lookup only fills an empty "UF"; a state read from the document is
  // kept.
  e.xMunicipio = ObterNomeMunicipioUF(platform::StrToIntDef(e.CodigoMunicipio, 0), uf);
  if (e.UF.empty()) e.UF = uf;
}

}  // namespace nfse
