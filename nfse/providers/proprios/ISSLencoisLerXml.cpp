/*
 * Reads a Lençóis Paulista reply into the current TNFSe, mostly through name-to-field tables
 * applied by LerCampos, with a few fields derived by hand. TipoDoDocumento picks the path: text
 * holding "PASNF" goes to LerXmlRps, anything else to LerXmlNfse. LerXmlNfse reads the issuer, the
 * optional PAS group, the taker, the values, the cancellation and the extra information in that
 * order, so later steps see what earlier ones stored. A missing required group aborts the read
 * with an exception.
 */
#include "nfse/providers/proprios/ISSLencoisLerXml.h"

#include "dfe/core/Exceptions.h"
#include "nfse/framework/NFSe.h"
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

// EmissaoData is listed twice, so one element fills both DataEmissao and Competencia; tcDat rows
// read the element as a date.
const TTabelaLeitura<TNFSe> kNotaISSLencois{
    {"Numero", NFSE_CAMPO(Numero)},
    {"EmissaoData", NFSE_CAMPO(DataEmissao), tcDat},
    {"EmissaoData", NFSE_CAMPO(Competencia), tcDat},
    {"CodigoValidacao", NFSE_CAMPO(CodigoVerificacao)},
};

const TTabelaLeitura<TNFSe> kPrestadorISSLencois{
    {"Inscricao", NFSE_CAMPO(Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"InscricaoMunicipal", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"RazaoSocial", NFSE_CAMPO(Prestador.RazaoSocial)},
    {"NomeFantasia", NFSE_CAMPO(Prestador.NomeFantasia)},
};

// CidadeIBGE and Estado appear twice, so the issuer's address also sets the generating body's
// municipality and state.
const TTabelaLeitura<TNFSe> kEnderecoPrestador{
    {"Logradouro", NFSE_CAMPO(Prestador.Endereco.Endereco)},
    {"Numero", NFSE_CAMPO(Prestador.Endereco.Numero)},
    {"Complemento", NFSE_CAMPO(Prestador.Endereco.Complemento)},
    {"Bairro", NFSE_CAMPO(Prestador.Endereco.Bairro)},
    {"CidadeIBGE", NFSE_CAMPO(Prestador.Endereco.CodigoMunicipio)},
    {"Cidade", NFSE_CAMPO(Prestador.Endereco.xMunicipio)},
    {"Estado", NFSE_CAMPO(Prestador.Endereco.UF)},
    {"Cep", NFSE_CAMPO(Prestador.Endereco.CEP)},
    {"CidadeIBGE", NFSE_CAMPO(OrgaoGerador.CodigoMunicipio)},
    {"Estado", NFSE_CAMPO(OrgaoGerador.Uf)},
};

const TTabelaLeitura<TNFSe> kAtividade{
    {"Codigo", NFSE_CAMPO(Servico.ItemListaServico)},
    {"Descricao", NFSE_CAMPO(Servico.xItemListaServico)},
    {"CidadeExecucao", NFSE_CAMPO(Servico.CodigoMunicipio)},
};

// Read only when the note carries a PAS group.
const TTabelaLeitura<TNFSe> kPas{
    {"Numero", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"DataGeracao", NFSE_CAMPO(DataEmissaoRps), tcDat},
    {"DataProcessamento", NFSE_CAMPO(dhRecebimento), tcDatHor},
};

// The values of a note (the retained PIS and COFINS replace the plain ones).
const TTabelaLeitura<TNFSe> kValoresISSLencois{
    {"BaseDeCalculo", NFSE_CAMPO(Servico.Valores.BaseCalculo), tcDe2},
    {"ValorISS", NFSE_CAMPO(Servico.Valores.ValorIss), tcDe2},
    {"ValorTotal", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe2},
    {"ValorDeducao", NFSE_CAMPO(Servico.Valores.ValorDeducoes), tcDe2},
    {"Aliquota", NFSE_CAMPO(Servico.Valores.Aliquota), tcDe6},
    {"ValorPIS", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"ValorCOFINS", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"RetencaoIRRF", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2},
    {"RetencaoINSS", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2},
    {"RetencaoPIS", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"RetencaoCOFINS", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"RetencaoCSLL", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe2},
};

const TTabelaLeitura<TNFSe> kTomadorISSLencois{
    {"Inscricao", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"InscricaoMunicipal", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"Nome", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"Email", NFSE_CAMPO(Tomador.Contato.Email)},
};

const TTabelaLeitura<TNFSe> kEnderecoTomadorISSLencois{
    {"CidadeIBGE", NFSE_CAMPO(Tomador.Endereco.CodigoMunicipio)},
    {"Logradouro", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"Numero", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"Complemento", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"Bairro", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"Cidade", NFSE_CAMPO(Tomador.Endereco.xMunicipio)},
    {"Estado", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"Cep", NFSE_CAMPO(Tomador.Endereco.CEP)},
};

// PASNF/Numero and PASNF/Data fill the note's own Numero and DataEmissao; as in the values table,
// the Retencao rows for PIS and COFINS are later rows for the same fields as ValorPIS and
// ValorCOFINS.
const TTabelaLeitura<TNFSe> kRpsISSLencois{
    {"InscricaoMunicipal", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"PASNF/Numero", NFSE_CAMPO(Numero)},
    {"PASNF/Data", NFSE_CAMPO(DataEmissao), tcDat},
    {"Email", NFSE_CAMPO(Tomador.Contato.Email)},
    {"CidadeExecucao", NFSE_CAMPO(Servico.CodigoMunicipio)},
    {"Descricao", NFSE_CAMPO(Servico.Descricao)},
    {"ValorTotal", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe2},
    {"ValorDeducao", NFSE_CAMPO(Servico.Valores.ValorDeducoes), tcDe2},
    {"Aliquota", NFSE_CAMPO(Servico.Valores.Aliquota), tcDe6},
    {"ValorPIS", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"ValorCOFINS", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"RetencaoIRRF", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2},
    {"RetencaoINSS", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2},
    {"RetencaoPIS", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"RetencaoCOFINS", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"RetencaoCSLL", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe2},
};

const TTabelaLeitura<TNFSe> kRpsTomador{
    {"CPF_CNPJ", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"Nome", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"Endereco/Logradouro", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"Endereco/Numero", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"Endereco/Complemento", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"Endereco/Bairro", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"Endereco/Municipio", NFSE_CAMPO(Tomador.Endereco.CodigoMunicipio)},
};

// Returns a child group that must exist; a missing one throws EVORuDFeException naming the group,
// which stops the whole read. Used for the issuer, the cancellation and the taker's address.
const dfe::TVORuXmlNode* Grupo(const dfe::TVORuXmlNode* ANo, std::string_view ANome) {
  const dfe::TVORuXmlNode* g = Filho(ANo, ANome);
  if (!g) throw dfe::EVORuDFeException("A nota não tem o grupo " + std::string(ANome) + ".");
  return g;
}

}  // namespace

// A plain substring search on the raw text, done before any parsing.
TtpXML TNFSeR_ISSLencois::TipoDoDocumento(const std::string& AXml) const {
  return AXml.find("PASNF") != std::string::npos ? TtpXML::txmlRPS : TtpXML::txmlNFSe;
}

bool TNFSeR_ISSLencois::LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) {
  TNFSe& n = NFSe();
  TValores& v = n.Servico.Valores;
  // Only a Situacao of exactly "0" marks the note and its RPS as cancelled; any other text leaves
  // both normal.
  const bool cancelada = Texto(ARaiz, "Situacao") == "0";
  n.SituacaoNfse = cancelada ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
  n.StatusRps = cancelada ? TStatusRPS::srCancelado : TStatusRPS::srNormal;
  LerCampos(ARaiz, n, kNotaISSLencois);
  // No table here reads substitution data or the special regime, so these are reset to empty or
  // fixed values and never keep earlier contents.
  n.NfseSubstituida.clear();
  n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retNenhum;
  n.RpsSubstituido.Numero.clear();
  n.RpsSubstituido.Serie.clear();
  n.RpsSubstituido.Tipo = TTipoRPS::trRPS;
  // Prestador is required and is read before the taker, because LerTomador compares the taker's
  // municipality code with the issuer's.
  LerPrestador(Grupo(ARaiz, "Prestador"));
  // PAS is optional; without it the RPS identification is left as it was.
  if (const dfe::TVORuXmlNode* pas = Filho(ARaiz, "PAS")) {
    n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
    n.IdentificacaoRps.Serie.clear();
    LerCampos(pas, n, kPas);
  }
  // The description goes through ComQuebras before LerItensDiscriminacao reads the service items
  // from it.
  n.Servico.Discriminacao = ComQuebras(Texto(ARaiz, "Descricao"));
  LerItensDiscriminacao(n.Servico.Discriminacao);
  LerTomador(Filho(ARaiz, "Tomador"));
  LerCampos(ARaiz, n, kValoresISSLencois);
  // Example: PIS 6.50 + COFINS 30.00 + INSS 0 + IR 15.00 + CSLL 10.00 gives retentions of 61.50;
  // with ValorServicos 1000.00 and the other deductions at zero, ValorLiquidoNfse is 938.50.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorLiquidoNfse = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                       v.DescontoIncondicionado - v.DescontoCondicionado;
  // The note's total subtracts only the discounts, not the retentions, so in the example above it
  // stays 1000.00.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  // Cancelamento is required even for a normal note; Sucesso is true only when DataCancelamento
  // yields a date above zero.
  const dfe::TVORuXmlNode* canc = Grupo(ARaiz, "Cancelamento");
  n.NfseCancelamento.DataHora = campos::Data(canc, "DataCancelamento");
  n.NfseCancelamento.Sucesso = n.NfseCancelamento.DataHora > 0;
  n.NfseCancelamento.Pedido.CodigoCancelamento = Texto(canc, "MotivoCodigo");
  LerInformacoes(Filho(ARaiz, "Informacoes"));
  // File name from the note number, e.g. number "4521" gives "4521-nfse.xml".
  n.NomeArq = n.Numero + "-nfse.xml";
  LerCampoLink();
  return true;
}

// SuperSimples of exactly "0" means not opting for the Simples Nacional; any other text counts as
// opting.
void TNFSeR_ISSLencois::LerPrestador(const dfe::TVORuXmlNode* ANo) {
  TNFSe& n = NFSe();
  LerCampos(ANo, n, kPrestadorISSLencois);
  n.OptanteSimplesNacional = Texto(ANo, "SuperSimples") == "0" ? TnfseSimNao::snNao : TnfseSimNao::snSim;
  // The fixed country values are set only when an Endereco group exists.
  if (const dfe::TVORuXmlNode* e = Filho(ANo, "Endereco")) {
    LerCampos(e, n, kEnderecoPrestador);
    n.Prestador.Endereco.CodigoPais = 1058;
    n.Prestador.Endereco.xPais = "BRASIL";
  }
  // The incidence municipality is the issuer's whole municipality code taken as a number
  // (positions 1 to its length); a negative result is clamped to 0.
  n.Servico.MunicipioIncidencia = campos::NumeroPorPosicao(n.Prestador.Endereco.CodigoMunicipio, 1,
                                                          n.Prestador.Endereco.CodigoMunicipio.size());
  if (n.Servico.MunicipioIncidencia < 0) n.Servico.MunicipioIncidencia = 0;
  LerCampos(Filho(ANo, "Atividade"), n, kAtividade);
}

// The taker is read only when its group exists, but inside it the Endereco group is required;
// phone and street type are cleared because no row here fills them.
void TNFSeR_ISSLencois::LerTomador(const dfe::TVORuXmlNode* ANo) {
  if (!ANo) return;
  TNFSe& n = NFSe();
  LerCampos(ANo, n, kTomadorISSLencois);
  n.Tomador.Contato.Telefone.clear();
  const dfe::TVORuXmlNode* e = Grupo(ANo, "Endereco");
  n.Tomador.Endereco.TipoLogradouro.clear();
  LerCampos(e, n, kEnderecoTomadorISSLencois);
  const std::string municipio = platform::Trim(n.Tomador.Endereco.CodigoMunicipio);
  // A TipoPessoa other than "1" gives a natural person. For "1", an empty trimmed municipality
  // code or one equal to the issuer's gives a company of the municipality; any other code gives a
  // company outside it.
  n.Tomador.IdentificacaoTomador.Tipo =
      Texto(e, "TipoPessoa") != "1" ? TTipoPessoa::tpPF
      : municipio.empty() || municipio == n.Prestador.Endereco.CodigoMunicipio ? TTipoPessoa::tpPJdoMunicipio
                                                                                : TTipoPessoa::tpPJforaMunicipio;
}

// Joins every Informacao child, each trimmed and preceded by CRLF, then trims the whole. Items " a
// " and "b" build "\r\na\r\nb" before that final trim and ComQuebras. Nothing is stored when the
// group or its items are missing.
void TNFSeR_ISSLencois::LerInformacoes(const dfe::TVORuXmlNode* ANo) {
  if (!ANo) return;
  const auto itens = ANo->Childrens().FindAllAnyNs("Informacao");
  if (itens.empty()) return;
  std::string texto;
  for (const dfe::TVORuXmlNode* i : itens) texto += "\r\n" + platform::Trim(i->Content());
  NFSe().InformacoesComplementares = ComQuebras(platform::Trim(texto));
}

bool TNFSeR_ISSLencois::LerXmlRps(const dfe::TVORuXmlNode* ARaiz) {
  TNFSe& n = NFSe();
  LerCampos(ARaiz, n, kRpsISSLencois);
  if (const dfe::TVORuXmlNode* t = Filho(ARaiz, "Tomador")) {
    LerCampos(t, n, kRpsTomador);
    // BuscarMunicipio runs only when the taker has an Endereco group, after its municipality code
    // was read.
    if (Filho(t, "Endereco")) BuscarMunicipio(n.Tomador.Endereco);
  }
  if (const dfe::TVORuXmlNode* fora = Filho(ARaiz, "RecolhimentoFora")) {
    // Obrigacao of exactly "1" makes the taker responsible for retention, anything else the
    // issuer; the group's Aliquota replaces the one read from the flat fields.
    n.Servico.ResponsavelRetencao = Texto(fora, "Obrigacao") == "1" ? TnfseResponsavelRetencao::rtTomador
                                                                      : TnfseResponsavelRetencao::rtPrestador;
    n.Servico.Valores.Aliquota = campos::Decimal(fora, "Aliquota");
  }
  return true;
}

}  // namespace nfse
