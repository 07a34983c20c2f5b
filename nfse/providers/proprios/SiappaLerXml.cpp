/*
 * Reads a note returned by Siappa into the shared TNFSe. TipoDoDocumento sends only texts holding
 * "NFS_E_XML" to LerXmlNfse. LerXmlNfse takes the issuer's CNPJ from the header and the other
 * fields from one registration record through the kRegistro table, then derives the totals the
 * reply does not carry.
 */
#include "nfse/providers/proprios/SiappaLerXml.h"

#include "nfse/framework/NFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"

namespace nfse {

using campos::Filho;
using campos::Texto;
using dfe::TVORuTipoCampo;
using leitura::LerCampos;
using leitura::TTabelaLeitura;

namespace {

using enum TVORuTipoCampo;

// Maps each record element to a note field; the four amounts are read with two decimals and the
// rest as text.
const TTabelaLeitura<TNFSe> kRegistro{
    {"NFS_E_NRO", NFSE_CAMPO(Numero)},
    {"NFS_E_SERIE", NFSE_CAMPO(SeriePrestacao)},
    {"NFS_E_COD_VALIDACAO", NFSE_CAMPO(CodigoVerificacao)},
    {"NFS_E_TOM_CPF_CNPJ", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"NFS_E_TOM_NOME_RSO", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"NFS_E_TOM_END_TLG", NFSE_CAMPO(Tomador.Endereco.TipoLogradouro)},
    {"NFS_E_TOM_END_LOG", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"NFS_E_TOM_END_NRO", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"NFS_E_TOM_END_COM", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"NFS_E_TOM_END_BAI", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"NFS_E_TOM_END_CEP", NFSE_CAMPO(Tomador.Endereco.CEP)},
    {"NFS_E_TOM_END_CID", NFSE_CAMPO(Tomador.Endereco.xMunicipio)},
    {"NFS_E_TOM_END_UF", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"NFS_E_TOM_PAIS_NOM", NFSE_CAMPO(Tomador.Endereco.xPais)},
    {"NFS_E_VLR_BRUTO", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe2},
    {"NFS_E_VLR_ISSQN", NFSE_CAMPO(Servico.Valores.ValorIss), tcDe2},
    {"NFS_E_VLR_BASE_CALC", NFSE_CAMPO(Servico.Valores.BaseCalculo), tcDe2},
    {"NFS_E_ALQ_APL", NFSE_CAMPO(Servico.Valores.Aliquota), tcDe2},
};

}  // namespace

TtpXML TNFSeR_Siappa::TipoDoDocumento(const std::string& AXml) const {
  return AXml.find("NFS_E_XML") != std::string::npos ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
}

bool TNFSeR_Siappa::LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) {
  const dfe::TVORuXmlNode* cabecalho = Filho(ARaiz, "cabecalho");
  // A missing header or record ends the read with success and whatever was filled so far; the CNPJ
  // is set before the record is looked for.
  if (!cabecalho) return true;
  TNFSe& n = NFSe();
  n.Prestador.IdentificacaoPrestador.CpfCnpj = Texto(cabecalho, "Cab_CNPJ");
  const dfe::TVORuXmlNode* reg = campos::Caminho(ARaiz, {"Detalhes_NFS_e", "Reg_NFS_E"});
  if (!reg) return true;
  // The emission date and the competence both come from the registration date and time.
  n.DataEmissao = campos::DataHoraDDMMAAAA(Texto(reg, "NFS_E_DATA_HORA_CAD"));
  n.Competencia = n.DataEmissao;
  LerCampos(reg, n, kRegistro);
  // Only status "C" is cancelled; any other text, empty included, is a normal note.
  n.SituacaoNfse = Texto(reg, "NFS_E_STATUS") == "C" ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
  n.Servico.Discriminacao = ComQuebras(Texto(reg, "NFS_E_DES_DET"));
  LerItensDiscriminacao(n.Servico.Discriminacao);
  n.OutrasInformacoes = ComQuebras(Texto(reg, "NFS_E_DES_RES"));
  TValores& v = n.Servico.Valores;
  // No withholdings are read, so the net value equals the gross value; the total is the gross
  // value less both discounts.
  v.ValorLiquidoNfse = v.ValorServicos;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  LerCampoLink();
  return true;
}

}  // namespace nfse
