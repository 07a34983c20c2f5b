/*
 * Reads the Agili layout's XML into the note model. Field tables map child paths to members, and
 * the methods walk a note's situation, issuing body and provider data before the service
 * declaration. LerXmlNfse and LerXmlRps both end in LerDeclaracao, which calls LerServicos and
 * LerEndereco. LerServicos sets FpCodCNAE and FpCodLCServ, and LerDeclaracao copies them into the
 * service only after it has read the items. Code texts are turned into enumerations by the
 * provider's conversions.
 */
#include "nfse/providers/proprios/AgiliLerXml.h"

#include <cstdio>

#include "dfe/core/Exceptions.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Caminho;
using campos::Filho;
using campos::Texto;
using dfe::TVORuXmlNode;
using leitura::LerCampos;
using leitura::TTabelaLeitura;
using enum dfe::TVORuTipoCampo;

// Each row names a path under the node given to LerCampos, where a "/" reaches a nested child, the
// member it fills and, in some rows, the field type used to read it.
const TTabelaLeitura<TNFSe> kNfseAgili{
    {"Numero", NFSE_CAMPO(Numero)},
    {"CodigoAutenticidade", NFSE_CAMPO(CodigoVerificacao)},
    {"DataEmissao", NFSE_CAMPO(DataEmissao), tcDatHor},
};

const TTabelaLeitura<TNFSe> kOrgaoGeradorAgili{
    {"CodigoMunicipioIBGE", NFSE_CAMPO(OrgaoGerador.CodigoMunicipio)},
    {"Uf", NFSE_CAMPO(OrgaoGerador.Uf)},
};

const TTabelaLeitura<TNFSe> kPrestadorAgili{
    {"RazaoSocial", NFSE_CAMPO(Prestador.RazaoSocial)},
    {"NomeFantasia", NFSE_CAMPO(Prestador.NomeFantasia)},
    {"Contato/Telefone", NFSE_CAMPO(Prestador.Contato.Telefone)},
    {"Contato/Email", NFSE_CAMPO(Prestador.Contato.Email)},
};

const TTabelaLeitura<TEndereco> kEnderecoAgili{
    {"TipoLogradouro", NFSE_CAMPO(TipoLogradouro)},
    {"Logradouro", NFSE_CAMPO(Endereco)},
    {"Numero", NFSE_CAMPO(Numero)},
    {"Complemento", NFSE_CAMPO(Complemento)},
    {"Bairro", NFSE_CAMPO(Bairro)},
    {"Cep", NFSE_CAMPO(CEP)},
};

// This table is read with the "Rps" node as root, so number and series come from its
// "IdentificacaoRps" child; the RPS type is converted apart in LerDeclaracao.
const TTabelaLeitura<TNFSe> kRpsAgili{
    {"DataEmissao", NFSE_CAMPO(DataEmissaoRps), tcDat},
    {"IdentificacaoRps/Numero", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"IdentificacaoRps/Serie", NFSE_CAMPO(IdentificacaoRps.Serie)},
};

// The state registration is read straight under "DadosTomador" and the municipal one under
// "IdentificacaoTomador"; the taker's document and address are read apart.
const TTabelaLeitura<TNFSe> kTomadorAgili{
    {"RazaoSocial", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"InscricaoEstadual", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoEstadual)},
    {"IdentificacaoTomador/InscricaoMunicipal", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"Contato/Telefone", NFSE_CAMPO(Tomador.Contato.Telefone)},
    {"Contato/Email", NFSE_CAMPO(Tomador.Contato.Email)},
};

// The layout's "ValorDescontos" fills the unconditional discount and "ValorIrrf" fills ValorIr;
// the ValorIss read here is what the retained-ISS step copies.
const TTabelaLeitura<TNFSe> kDeclaracao{
    {"NfseSubstituida", NFSE_CAMPO(NfseSubstituida)},
    {"BeneficioProcesso", NFSE_CAMPO(Servico.NumeroProcesso)},
    {"ValorServicos", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe2},
    {"ValorDescontos", NFSE_CAMPO(Servico.Valores.DescontoIncondicionado), tcDe2},
    {"ValorPis", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"ValorCofins", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"ValorInss", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2},
    {"ValorIrrf", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2},
    {"ValorCsll", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe2},
    {"ValorOutrasRetencoes", NFSE_CAMPO(Servico.Valores.valorOutrasRetencoes), tcDe2},
    {"ValorBaseCalculoISSQN", NFSE_CAMPO(Servico.Valores.BaseCalculo), tcDe2},
    {"AliquotaISSQN", NFSE_CAMPO(Servico.Valores.Aliquota), tcDe3},
    {"ValorISSQNCalculado", NFSE_CAMPO(Servico.Valores.ValorIss), tcDe2},
    {"ValorLiquido", NFSE_CAMPO(Servico.Valores.ValorLiquidoNfse), tcDe2},
};

const TTabelaLeitura<TItemServicoCollectionItem> kItemAgili{
    {"Quantidade", NFSE_CAMPO(Quantidade), tcDe6},
    {"ValorServico", NFSE_CAMPO(ValorUnitario), tcDe2},
    {"ValorDesconto", NFSE_CAMPO(DescontoIncondicionado), tcDe2},
};

const TTabelaLeitura<TDadosProfissionalParceiro> kParceiro{
    {"IdentificacaoProfissionalParceiro/InscricaoMunicipal", NFSE_CAMPO(IdentificacaoParceiro.InscricaoMunicipal)},
    {"RazaoSocial", NFSE_CAMPO(RazaoSocial)},
    {"PercentualProfissionalParceiro", NFSE_CAMPO(PercentualProfissionalParceiro), tcDe2},
};

// The first of the texts that is not empty.
std::string Primeiro(std::initializer_list<std::string> ATextos) {
  for (const std::string& t : ATextos)
    if (!t.empty()) return t;
  return {};
}

// A service-list item as "NN.NN": a group alone becomes its item 01.
std::string ItemLei116(const std::string& ACodigo) {
  // Only the digits count, so "14.01" and "1401" both give 1401; a value under 100 is taken as a
  // group, e.g. "7" gives 7 and then 701.
  int n = platform::StrToIntDef(util::Digitos(ACodigo), 0);
  if (n < 100) n = n * 100 + 1;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", n);
  // The number is printed as four digits and split two and two: 701 prints as "0701" and returns
  // "07.01".
  return std::string(buf, 2) + "." + std::string(buf + 2, 2);
}

// A code of the layout (negative numbers) as an integer; 0 when it is none.
int CodigoInteiro(const TVORuXmlNode* ANo) { return platform::StrToIntDef(Texto(ANo, "Codigo"), 0); }

}  // namespace

// A node with neither declaration name leaves the note as it was; the result is true either way.
bool TNFSeR_Agili::LerXmlRps(const TVORuXmlNode* ARaiz) {
  const TVORuXmlNode* declaracao = Filho(ARaiz, "DeclaracaoPrestacaoServico");
  LerDeclaracao(declaracao ? declaracao : Filho(ARaiz, "InfDeclaracaoPrestacaoServico"));
  return true;
}

bool TNFSeR_Agili::LerXmlNfse(const TVORuXmlNode* ARaiz) {
  TNFSe& n = NFSe();
  // Cleared so that a note without "ListaServico" does not take the codes left by an earlier read,
  // since LerDeclaracao copies them whatever it finds.
  FpCodCNAE.clear();
  FpCodLCServ.clear();
  LerCampos(ARaiz, n, kNfseAgili);
  if (const TVORuXmlNode* situacao = Filho(ARaiz, "SituacaoNfse")) {
    // Situacao keeps the raw code, which is 0 when it is missing or not numeric. Only -8 and -2
    // change SituacaoNfse, and only -2 reads a cancellation reason; any other code leaves the
    // status untouched.
    n.Situacao = CodigoInteiro(situacao);
    if (n.Situacao == -8) n.SituacaoNfse = TStatusNFSe::snNormal;
    if (n.Situacao == -2) {
      n.SituacaoNfse = TStatusNFSe::snCancelado;
      n.MotivoCancelamento = Texto(situacao, "MotivoCancelamento");
    }
  }
  LerCampos(Caminho(ARaiz, {"IdentificacaoOrgaoGerador", "Municipio"}), n, kOrgaoGeradorAgili);
  if (const TVORuXmlNode* prestador = Filho(ARaiz, "DadosPrestador")) {
    LerCampos(prestador, n, kPrestadorAgili);
    LerEndereco(Filho(prestador, "Endereco"), n.Prestador.Endereco, true);
  }
  LerDeclaracao(Filho(ARaiz, "DeclaracaoPrestacaoServico"));
  LerCampoLink();
  return true;
}

void TNFSeR_Agili::LerDeclaracao(const TVORuXmlNode* ANode) {
  if (!ANode) return;
  TNFSe& n = NFSe();
  IVORuNFSeProvider& p = Provider();
  bool ok = false;
  // The provider prefers the CNPJ over the CPF, the reverse of the taker below.
  if (const TVORuXmlNode* id = Filho(ANode, "IdentificacaoPrestador")) {
    n.Prestador.IdentificacaoPrestador.CpfCnpj =
        Primeiro({Texto(Filho(id, "CpfCnpj"), "Cnpj"), Texto(Filho(id, "CpfCnpj"), "Cpf")});
    n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
  }
  if (const TVORuXmlNode* rps = Filho(ANode, "Rps")) {
    LerCampos(rps, n, kRpsAgili);
    if (const TVORuXmlNode* id = Filho(rps, "IdentificacaoRps")) {
      n.IdentificacaoRps.Tipo = p.StrToTipoRPS(ok, Texto(id, "Tipo"));
      // The ID joins the number's digits and the series, e.g. number "RPS-12" with series "A"
      // gives "12A"; without "IdentificacaoRps" it is not set.
      n.InfID.ID = util::Digitos(n.IdentificacaoRps.Numero) + n.IdentificacaoRps.Serie;
    }
  }
  if (const TVORuXmlNode* tomador = Filho(ANode, "DadosTomador")) {
    LerCampos(tomador, n, kTomadorAgili);
    const TVORuXmlNode* documento = Caminho(tomador, {"IdentificacaoTomador", "CpfCnpj"});
    // The taker looks for a CPF first, the provider for a CNPJ.
    n.Tomador.IdentificacaoTomador.CpfCnpj = Primeiro({Texto(documento, "Cpf"), Texto(documento, "Cnpj")});
    LerEndereco(Filho(tomador, "Endereco"), n.Tomador.Endereco, false);
  }
  // The ok flag is never checked. Regime, ISS responsible and exigibility change only when their
  // node exists, while both Simples flags are converted even from an empty text.
  if (const TVORuXmlNode* regime = Filho(ANode, "RegimeEspecialTributacao"))
    n.RegimeEspecialTributacao = p.StrToRegimeEspecialTributacao(ok, Texto(regime, "Codigo"));
  n.OptanteSimplesNacional = p.StrToSimNao(ok, Texto(ANode, "OptanteSimplesNacional"));
  n.OptanteMEISimei = p.StrToSimNao(ok, Texto(ANode, "OptanteMEISimei"));
  TDadosServico& s = n.Servico;
  if (const TVORuXmlNode* responsavel = Filho(ANode, "ResponsavelISSQN"))
    s.ResponsavelRetencao = p.StrToResponsavelRetencao(ok, Texto(responsavel, "Codigo"));
  if (const TVORuXmlNode* exigibilidade = Filho(ANode, "ExigibilidadeISSQN"))
    s.ExigibilidadeISS = p.StrToExigibilidadeISS(ok, Texto(exigibilidade, "Codigo"));
  // This must run before the next lines, which copy the CNAE and list item left by the last item
  // in the list.
  if (const TVORuXmlNode* lista = Filho(ANode, "ListaServico")) LerServicos(lista);
  // The municipal tax code takes the first non-empty of the three activity codes, in this order.
  s.CodigoTributacaoMunicipio = Primeiro({Texto(ANode, "CodigoAtividadeEconomica"),
                                          Texto(ANode, "CodigoCnaeAtividadeEconomica"),
                                          Texto(ANode, "ItemLei116AtividadeEconomica")});
  s.CodigoCnae = FpCodCNAE;
  s.ItemListaServico = FpCodLCServ;
  s.xItemListaServico = ItemListaServicoDescricao(FpCodLCServ);
  LerCampos(ANode, n, kDeclaracao);
  TValores& v = s.Valores;
  // Only snSim counts as retained: with ValorIss 50.00 the retained ISS becomes 50.00 and the
  // status stRetencao, while any other text gives 0 and stNormal.
  const bool retido = p.StrToSimNao(ok, Texto(ANode, "ISSQNRetido")) == TnfseSimNao::snSim;
  v.ValorIssRetido = retido ? v.ValorIss : 0;
  v.IssRetido = retido ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
  leitura::CalcularTotais(v, false);  // the net value is the note's own
  n.OutrasInformacoes = ComQuebras(Texto(ANode, "Observacao"));
  if (const TVORuXmlNode* incidencia = Filho(ANode, "MunicipioIncidencia")) {
    s.CodigoMunicipio = Texto(incidencia, "CodigoMunicipioIBGE");
    // The country code is set only when an incidence municipality is given; a non-numeric IBGE
    // code makes MunicipioIncidencia 0.
    s.CodigoPais = 1058;
    s.MunicipioIncidencia = platform::StrToIntDef(s.CodigoMunicipio, 0);
  }
}

// ALista must not be null, and LerDeclaracao passes only a list it has found; each "DadosServico"
// adds one item.
void TNFSeR_Agili::LerServicos(const TVORuXmlNode* ALista) {
  for (const TVORuXmlNode* dados : ALista->Childrens().FindAllAnyNs("DadosServico")) {
    TItemServicoCollectionItem& item = NFSe().Servico.ItemServico.New();
    LerCampos(dados, item, kItemAgili);
    item.Descricao = ComQuebras(Texto(dados, "Discriminacao"));
    FpCodCNAE = Texto(dados, "CodigoCnae");
    FpCodLCServ = Texto(dados, "ItemLei116");
    if (!FpCodLCServ.empty()) FpCodLCServ = ItemLei116(FpCodLCServ);
    // The total is unit value times quantity, e.g. 40.00 × 2.5 = 100.00; the item's discount is
    // not taken off.
    item.ValorTotal = item.ValorUnitario * item.Quantidade;
    const TVORuXmlNode* parceiro = Filho(dados, "DadosProfissionalParceiro");
    if (!parceiro) continue;
    TDadosProfissionalParceiro& dp = item.DadosProfissionalParceiro;
    LerCampos(parceiro, dp, kParceiro);
    const TVORuXmlNode* id = Filho(parceiro, "IdentificacaoProfissionalParceiro");
    // The partner prefers a "Cnpj" directly under its identification, then the CPF and then the
    // CNPJ under "CpfCnpj".
    std::string documento = Primeiro({Texto(id, "Cnpj"), Texto(Filho(id, "CpfCnpj"), "Cpf"),
                                      Texto(Filho(id, "CpfCnpj"), "Cnpj")});
    // Up to 11 characters is kept as it is; longer becomes 14, so "123456789012" gives
    // "00123456789012" and anything over 14 keeps its first 14.
    if (documento.size() > 11)
      documento = documento.size() < 14 ? std::string(14 - documento.size(), '0') + documento : documento.substr(0, 14);
    dp.IdentificacaoParceiro.CpfCnpj = documento;
  }
}

void TNFSeR_Agili::LerEndereco(const TVORuXmlNode* ANode, TEndereco& AEndereco, bool ADescricaoPais) {
  if (!ANode) return;
  LerCampos(ANode, AEndereco, kEnderecoAgili);
  if (const TVORuXmlNode* municipio = Filho(ANode, "Municipio")) {
    // The reply's UF wins and the lookup's UF only fills an empty one; a non-numeric code is
    // looked up as 0.
    AEndereco.CodigoMunicipio = NormatizarCodigoMunicipio(Texto(municipio, "CodigoMunicipioIBGE"));
    AEndereco.UF = Texto(municipio, "Uf");
    std::string uf;
    AEndereco.xMunicipio = ObterNomeMunicipioUF(platform::StrToIntDef(AEndereco.CodigoMunicipio, 0), uf);
    if (AEndereco.UF.empty()) AEndereco.UF = uf;
  }
  if (const TVORuXmlNode* pais = Filho(ANode, "Pais")) {
    AEndereco.CodigoPais = platform::StrToIntDef(Texto(pais, "CodigoPaisBacen"), 0);
    // LerXmlNfse asks for the description for the provider; LerDeclaracao does not ask for it for
    // the taker.
    if (ADescricaoPais) AEndereco.xPais = Texto(pais, "Descricao");
  }
}

}  // namespace nfse
