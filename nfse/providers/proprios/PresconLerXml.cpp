/*
 * Reads the note document returned by Prescon's GET into the reader's TNFSe. LerXmlNfse looks for
 * the header under either spelling and reads the note's number, issue date (reused as the
 * competence), verification code and cancellation flag. It then goes through the issuer, taker,
 * work-site, service and totals blocks, reading each through a field table or directly, and builds
 * the link last. A table may send one element to two fields, and a missing block leaves its fields
 * untouched.
 */
#include "nfse/providers/proprios/PresconLerXml.h"

#include <cstdlib>

#include "nfse/framework/NFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using leitura::LerCampos;
using leitura::TTabelaLeitura;
using enum dfe::TVORuTipoCampo;

// Read from "DadosPrestador". "razaoSocial" fills both the company name and the trade name.
const TTabelaLeitura<TDadosPrestador> kPrestadorPrescon{
    {"razaoSocial", NFSE_CAMPO(RazaoSocial)},
    {"razaoSocial", NFSE_CAMPO(NomeFantasia)},
    {"documento", NFSE_CAMPO(IdentificacaoPrestador.CpfCnpj)},
    {"im", NFSE_CAMPO(IdentificacaoPrestador.InscricaoMunicipal)},
    {"endereco", NFSE_CAMPO(Endereco.Endereco)},
    {"numero", NFSE_CAMPO(Endereco.Numero)},
    {"complemento", NFSE_CAMPO(Endereco.Complemento)},
    {"bairro", NFSE_CAMPO(Endereco.Bairro)},
    {"municipio", NFSE_CAMPO(Endereco.xMunicipio)},
    {"uf", NFSE_CAMPO(Endereco.UF)},
    {"cep", NFSE_CAMPO(Endereco.CEP)},
    {"tel", NFSE_CAMPO(Contato.Telefone)},
};

const TTabelaLeitura<TDadosTomador> kTomadorPrescon{
    {"razaoSocial", NFSE_CAMPO(RazaoSocial)},
    {"razaoSocial", NFSE_CAMPO(NomeFantasia)},
    {"documento", NFSE_CAMPO(IdentificacaoTomador.CpfCnpj)},
    {"ie", NFSE_CAMPO(IdentificacaoTomador.InscricaoEstadual)},
    {"logradouro", NFSE_CAMPO(Endereco.Endereco)},
    {"numero", NFSE_CAMPO(Endereco.Numero)},
    {"complemento", NFSE_CAMPO(Endereco.Complemento)},
    {"bairro", NFSE_CAMPO(Endereco.Bairro)},
    {"cidade", NFSE_CAMPO(Endereco.xMunicipio)},
    {"uf", NFSE_CAMPO(Endereco.UF)},
    {"cep", NFSE_CAMPO(Endereco.CEP)},
    {"email", NFSE_CAMPO(Contato.Email)},
};

// Read from the same "DadosPrestador" block, but under its own element names ("logradouro",
// "cidade", "pais").
const TTabelaLeitura<TEndereco> kObraPrescon{
    {"logradouro", NFSE_CAMPO(Endereco)}, {"numero", NFSE_CAMPO(Numero)}, {"complemento", NFSE_CAMPO(Complemento)},
    {"bairro", NFSE_CAMPO(Bairro)},       {"cidade", NFSE_CAMPO(xMunicipio)}, {"uf", NFSE_CAMPO(UF)},
    {"cep", NFSE_CAMPO(CEP)},             {"pais", NFSE_CAMPO(xPais)},
};

const TTabelaLeitura<TValores> kServicoPrescon{
    {"valorServico", NFSE_CAMPO(ValorServicos), tcDe2},
    {"inss", NFSE_CAMPO(ValorInss), tcDe2},
    {"ir", NFSE_CAMPO(ValorIr), tcDe2},
    {"csll", NFSE_CAMPO(ValorCsll), tcDe2},
    {"cofins", NFSE_CAMPO(ValorCofins), tcDe2},
    {"pispasep", NFSE_CAMPO(ValorPis), tcDe2},
};

// LerTotais runs after LerDetalhesServico, so this row is the later write to ValorServicos, after
// the one from "valorServico".
const TTabelaLeitura<TValores> kTotaisPrescon{
    {"descontoCondicional", NFSE_CAMPO(DescontoCondicionado), tcDe2},
    {"descontoIncondicional", NFSE_CAMPO(DescontoIncondicionado), tcDe2},
    {"valorDeducao", NFSE_CAMPO(ValorDeducoes), tcDe2},
    {"BaseCalculo", NFSE_CAMPO(BaseCalculo), tcDe2},
    {"valorIss", NFSE_CAMPO(ValorIss), tcDe2},
    {"valorLiquidoNota", NFSE_CAMPO(ValorServicos), tcDe2},
    // The note's net value, which the list and its row show.
    {"valorLiquidoNota", NFSE_CAMPO(ValorLiquidoNfse), tcDe2},
};

// The rate as written ("2.5%", "2,5"): the percent sign dropped, either
// separator; 0 when it is no number.
double AliquotaPrescon(const std::string& ATexto) {
  // "2,5%" becomes "2,5" and then "2.5", giving 2.5. An empty text, or one with anything left
  // after the number such as "2.5 a", gives 0.
  std::string t = platform::ReplaceAll(platform::Trim(ATexto), "%", "");
  t = platform::ReplaceAll(t, ",", ".");
  char* fim = nullptr;
  const double v = std::strtod(t.c_str(), &fim);
  return !t.empty() && fim && *fim == '\0' ? v : 0;
}

}  // namespace

bool TNFSeR_Prescon::LerXmlNfse(const dfe::TVORuXmlNode* ANode) {
  // A null node, or a node with no header, reads nothing and still returns true, leaving the note
  // as it was.
  if (!ANode) return true;
  const dfe::TVORuXmlNode* cabecalho = Filho(ANode, "NfeCabecario");
  if (!cabecalho) cabecalho = Filho(ANode, "NfeCabecalho");
  if (!cabecalho) return true;
  TNFSe& n = NFSe();
  n.Numero = Texto(cabecalho, "numeroNota");
  const std::string emissao = Texto(cabecalho, "dataEmissao");
  // Only the text before the first 'T' or blank is parsed, so a value holding a time still matches
  // "dd/mm/yyyy". An empty value gives 0.
  n.DataEmissao = emissao.empty()
                      ? 0
                      : platform::StrToDateTimeFmt(emissao.substr(0, emissao.find_first_of("T ")), "dd/mm/yyyy");
  n.Competencia = n.DataEmissao;
  n.CodigoVerificacao = Texto(cabecalho, "codigoAutenticacao");
  // Only "1" marks the note as cancelled; any other value leaves the situation unchanged.
  if (Texto(cabecalho, "notacancelada") == "1") n.SituacaoNfse = TStatusNFSe::snCancelado;
  LerDadosPrestador(ANode);
  LerDadosTomador(ANode);
  LerConstrucaoCivil(ANode);
  LerDetalhesServico(ANode);
  LerTotais(ANode);
  LerCampoLink();
  return true;
}

void TNFSeR_Prescon::LerDadosPrestador(const dfe::TVORuXmlNode* ANode) {
  LerCampos(Filho(ANode, "DadosPrestador"), NFSe().Prestador, kPrestadorPrescon);
}

void TNFSeR_Prescon::LerDadosTomador(const dfe::TVORuXmlNode* ANode) {
  LerCampos(Filho(ANode, "DadosTomador"), NFSe().Tomador, kTomadorPrescon);
}

void TNFSeR_Prescon::LerConstrucaoCivil(const dfe::TVORuXmlNode* ANode) {
  LerCampos(Filho(ANode, "DadosPrestador"), NFSe().ConstrucaoCivil.Endereco, kObraPrescon);
}

void TNFSeR_Prescon::LerDetalhesServico(const dfe::TVORuXmlNode* ANode) {
  const dfe::TVORuXmlNode* d = Filho(ANode, "DetalhesServico");
  if (!d) return;
  TNFSe& n = NFSe();
  TValores& v = n.Servico.Valores;
  n.Servico.ItemListaServico = Texto(d, "codigo");
  n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
  n.Servico.Discriminacao = ComQuebras(Texto(d, "descricao"));
  // Given the description set just above, so this call has to come after it.
  LerItensDiscriminacao(n.Servico.Discriminacao);
  LerCampos(d, v, kServicoPrescon);
  v.Aliquota = AliquotaPrescon(Texto(d, "aliquota"));
  // Computed after the table read, so it sums the five withholdings just loaded; for example, PIS
  // 1 and COFINS 2 with the others at 0 give 3.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  // Only "0" means normal. Any other text, including an empty one, counts as withheld.
  v.IssRetido = Texto(d, "issretido") == "0" ? TnfseSituacaoTributaria::stNormal : TnfseSituacaoTributaria::stRetencao;
  n.OutrasInformacoes = ComQuebras(Texto(d, "obs"));
}

void TNFSeR_Prescon::LerTotais(const dfe::TVORuXmlNode* ANode) {
  const dfe::TVORuXmlNode* t = Filho(ANode, "Totais");
  if (!t) return;
  TNFSe& n = NFSe();
  LerCampos(t, n.Servico.Valores, kTotaisPrescon);
  const double material = campos::Decimal(t, "deducaoMaterial");
  // Only a positive material deduction adds an item, one Materials deduction; zero or negative
  // adds nothing.
  if (material <= 0) return;
  TDeducaoCollectionItem& d = n.Servico.Deducao.New();
  d.TipoDeducao = TTipoDeducao::tdMateriais;
  d.ValorDeduzir = material;
}

}  // namespace nfse
