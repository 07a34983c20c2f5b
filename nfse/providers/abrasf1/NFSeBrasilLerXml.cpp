#include "nfse/providers/abrasf1/NFSeBrasilLerXml.h"

#include <cmath>

#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/Exceptions.h"
#include "dfe/core/ValorCampo.h"
#include "dfe/core/XmlReader.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/providers/TabelaCamposNota.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using dfe::TVORuTipoCampo;
using dfe::TVORuXmlNode;
using T = TVORuTipoCampo;
using D = TDestinoCampo;

const TCampoNota kInfNfse[]{
    {"Numero", T::tcStr, [](TNFSe& n) -> D { return &n.Numero; }},
    {"CodigoVerificacao", T::tcStr, [](TNFSe& n) -> D { return &n.CodigoVerificacao; }},
    {"DataEmissao", T::tcDatVcto, [](TNFSe& n) -> D { return &n.DataEmissao; }},
    {"NfseSubstituida", T::tcStr, [](TNFSe& n) -> D { return &n.NfseSubstituida; }},
    {"DataEmissaoRps", T::tcDatVcto, [](TNFSe& n) -> D { return &n.DataEmissaoRps; }},
};

// The amounts of "Valores", each read with ValorNFSeBrasil.
struct TValorNota {
  std::string_view Elemento;
  double TValores::*Campo;
};
const TValorNota kValores[]{
    {"ValorServicos", &TValores::ValorServicos},
    {"ValorDeducoes", &TValores::ValorDeducoes},
    {"ValorPIS", &TValores::ValorPis},
    {"ValorCOFINS", &TValores::ValorCofins},
    {"ValorINSS", &TValores::ValorInss},
    {"ValorIR", &TValores::ValorIr},
    {"ValorCSLL", &TValores::ValorCsll},
    {"ValorISS", &TValores::ValorIss},
    {"OutrasRetencoes", &TValores::OutrasRetencoes},
    {"BaseCalculo", &TValores::BaseCalculo},
    {"AliquotaServicos", &TValores::Aliquota},
    {"ValorISSRetido", &TValores::ValorIssRetido},
    {"ValorDescontoCondicionado", &TValores::DescontoCondicionado},
    {"ValorDescontoIncondicionado", &TValores::DescontoIncondicionado},
};

// "yyyymm" as the first day of that month; no date when the text does not
// start with a valid year and month.
platform::TDateTime Competencia(const std::string& texto) {
  const std::string digitos = texto.substr(0, 6);
  platform::TDateTime data = 0;
  if (digitos.size() != 6 || util::Digitos(digitos) != digitos) return 0;
  if (!platform::TryEncodeDate(std::stoi(digitos.substr(0, 4)), std::stoi(digitos.substr(4, 2)), 1, data)) return 0;
  return data;
}

// Rounded to four decimals, halves to the even neighbour.
double QuatroCasas(double valor) {
  const double escalado = valor * 10000.0;
  return std::nearbyint(escalado) / 10000.0;
}

}  // namespace

double ValorNFSeBrasil(const std::string& ATexto) {
  std::string texto = platform::ReplaceAll(platform::Trim(ATexto), ".", "");
  // Of several commas the last separates the decimals.
  if (const std::size_t ultima = texto.rfind(','); ultima != std::string::npos) {
    std::string semVirgulas;
    for (std::size_t i = 0; i < texto.size(); ++i)
      if (texto[i] != ',' || i == ultima) semVirgulas += texto[i];
    texto = semVirgulas;
  }
  return dfe::TValorCampo(texto).TryAsFloat().value_or(0);
}

bool TNFSeR_NFSeBrasil::LerXml() {
  if (Arquivo().empty()) throw dfe::EVORuDFeException("Arquivo xml não carregado.");
  // The text as UTF-8 behind the UTF-8 declaration.
  if (!dfe::XmlDeclaraUTF8(Arquivo()))
    SetArquivo("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
               platform::EnsureUtf8(dfe::RemoverPrimeiraInstrucao(Arquivo())));
  return TNFSeR_ABRASFv1::LerXml();
}

bool TNFSeR_NFSeBrasil::LerXmlNfse(const TVORuXmlNode* ANode) {
  if (!ANode) return true;
  const TVORuXmlNode* comp = mensagem::Filho(ANode, "CompNfse");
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
  LerCampos(inf, n, std::span(kInfNfse).first(4));
  LerIdentificacaoRps(inf);
  LerCampos(inf, n, std::span(kInfNfse).last(1));
  bool ok = false;
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, mensagem::Texto(inf, "NaturezaOperacao"));
  n.RegimeEspecialTributacao = p.StrToRegimeEspecialTributacao(ok, mensagem::Texto(inf, "RegimeEspecialTributacao"));
  n.OptanteSimplesNacional = p.StrToSimNao(ok, mensagem::Texto(inf, "OptanteSimplesNacional"));
  n.IncentivadorCultural = p.StrToSimNao(ok, mensagem::Texto(inf, "IncentivadorCultural"));
  // A competence that is missing or not a year and month reads as no date
  // (the note is still read).
  n.Competencia = Competencia(mensagem::Texto(inf, "Competencia"));
  n.OutrasInformacoes = ComQuebras(mensagem::Texto(inf, "OutrasInformacoes"));
  LerServico(inf);
  n.ValorCredito = dfe::ObterConteudoDoNo(mensagem::Filho(inf, "ValorCredito"), T::tcDe2).AsFloat();
  LerPrestadorServico(inf);
  LerTomadorServico(inf);
  LerIntermediarioServico(inf);
  LerOrgaoGerador(inf);
  LerConstrucaoCivil(inf);
}

void TNFSeR_NFSeBrasil::LerIdentificacaoRps(const TVORuXmlNode* ANode) {
  TIdentificacaoRps& rps = NFSe().IdentificacaoRps;
  rps.Numero = mensagem::Texto(ANode, "NumeroRps");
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
  if (s.xItemListaServico.empty()) s.xItemListaServico = mensagem::Texto(servico, "DescricaoItemListaServico");
  s.CodigoCnae = mensagem::Texto(servico, "CodigoCnae");
  s.CodigoTributacaoMunicipio = mensagem::Texto(servico, "CodigoTributacaoMunicipio");
  s.Discriminacao = ComQuebras(mensagem::Texto(servico, "Discriminacao"));
  LerItensDiscriminacao(s.Discriminacao);
  // The note's other information is the service's observations.
  n.OutrasInformacoes = ComQuebras(mensagem::Texto(servico, "Observacoes"));
  s.CodigoMunicipio = mensagem::Texto(servico, "CodigoMunicipio");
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
  for (const TValorNota& c : kValores) v.*(c.Campo) = ValorNFSeBrasil(mensagem::Texto(valores, c.Elemento));
  bool ok = false;
  v.IssRetido = Provider().StrToSituacaoTributaria(ok, mensagem::Texto(valores, "ISSRetido"));
  if (const double liquido = QuatroCasas(ValorNFSeBrasil(mensagem::Texto(valores, "ValorLiquidoNFSe"))); liquido != 0)
    v.ValorLiquidoNfse = liquido;
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

}  // namespace nfse
