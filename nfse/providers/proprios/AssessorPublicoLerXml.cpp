#include "nfse/providers/proprios/AssessorPublicoLerXml.h"

#include <algorithm>

#include "nfse/framework/NFSe.h"
#include "nfse/providers/CamposXml.h"
#include "nfse/providers/TabelaLeitura.h"
#include "nfse/providers/proprios/NotaPlana.h"
#include "platform/DateTime.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

using campos::Filho;
using campos::Texto;
using dfe::TVORuTipoCampo;
using leitura::LerCampos;
using leitura::TTabelaLeitura;

namespace {

using enum TVORuTipoCampo;

// The note's code also names it.
const TTabelaLeitura<TNFSe> kIdNota{
    {"COD", NFSE_CAMPO(InfID.ID)},
};

// The RPS's own fields beyond the flat record's.
const TTabelaLeitura<TNFSe> kRpsAssessorPublico{
    {"UFFORA", NFSE_CAMPO(Servico.UFPrestacao)},
    {"MUNICIPIOFORA", NFSE_CAMPO(Servico.MunicipioIncidencia), tcInt},
    {"ATIVIDADE", NFSE_CAMPO(Servico.CodigoCnae)},
};

bool TemDigitos(std::string_view t) {
  return std::any_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "DD/MM/YYYY" and, when the time holds digits, " hh:nn:ss"; no date when
// the text holds no digits or is no date.
TDateTime DataHoraAssessorPublico(const dfe::TVORuXmlNode* ANo, std::string_view AData, std::string_view AHora) {
  std::string texto = Texto(ANo, AData);
  const std::string hora = Texto(ANo, AHora);
  if (TemDigitos(hora)) texto += " " + hora;
  TDateTime valor = 0;
  if (TemDigitos(texto)) platform::TryStrToDateTime(texto, valor);
  return valor;
}

// "PREFIX street": the street type before the street's name.
std::string Logradouro(const dfe::TVORuXmlNode* ANo, std::string_view APrefixo, std::string_view ANome) {
  return platform::Trim(Texto(ANo, APrefixo) + " " + Texto(ANo, ANome));
}

}  // namespace

TtpXML TNFSeR_AssessorPublico::TipoDoDocumento(const std::string& AXml) const {
  return AXml.find("RPS") != std::string::npos || AXml.find("PRESTCPFCNPJ") != std::string::npos ? TtpXML::txmlNFSe
                                                                                                   : TtpXML::txmlRPS;
}

bool TNFSeR_AssessorPublico::LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) {
  const dfe::TVORuXmlNode* no = Filho(ARaiz, "NOTA");
  if (!no) no = ARaiz;
  TNFSe& n = NFSe();

  TConfirmacaoCancelamento& canc = n.NfseCancelamento;
  canc.DataHora = DataHoraAssessorPublico(no, "DATACANCEL", "HORACANCEL");
  n.MotivoCancelamento = Texto(no, "MOTIVOCANCEL");
  n.JustificativaCancelamento = Texto(no, "JUSTCANCEL");
  canc.Sucesso = canc.DataHora > 0 || !platform::Trim(n.MotivoCancelamento).empty() ||
                 !platform::Trim(n.JustificativaCancelamento).empty();
  if (canc.Sucesso) n.SituacaoNfse = TStatusNFSe::snCancelado;

  n.Link = platform::ReplaceAll(Texto(no, "LINK"), "&amp;", "&");
  LerCampos(no, n, CamposNotaPlana());
  LerCampos(no, n, kIdNota);
  const int mes = campos::Inteiro(no, "MESCOMP"), ano = campos::Inteiro(no, "ANOCOMP");
  if (mes > 0 && ano > 0) platform::TryEncodeDate(ano, mes, 1, n.Competencia);
  if (const TDateTime emissao = DataHoraAssessorPublico(no, "DATA", "HORA"); emissao > 0) n.DataEmissao = emissao;
  n.OptanteSimplesNacional = Texto(no, "PRESTSUPERSIMP") == "S" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  n.OutrasInformacoes = ComQuebras(Texto(no, "OBSSERVICO"));

  TValores& v = n.Servico.Valores;
  const std::string retido = Texto(no, "RETIDO");
  if (retido == "N") v.IssRetido = TnfseSituacaoTributaria::stNormal;
  if (retido == "S") v.IssRetido = TnfseSituacaoTributaria::stRetencao;
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  for (const char* outro : {"ICMS", "IOF", "CIDE", "OUTROSTRIBUTOS", "OUTRASRETENCOES", "IPI"})
    v.OutrasRetencoes += campos::Decimal(no, outro);

  n.Prestador.Endereco.Endereco = Logradouro(no, "PRESTPREFIXODESC", "PRESTLOGDESC");
  n.Tomador.Endereco.Endereco = Logradouro(no, "TOMPREFIXODESC", "TOMLOGDESC");

  LerServicosPlanos(no, true, FpQuebradeLinha, n.Servico.ItemServico);

  v.ValorLiquidoNfse = v.ValorServicos - (v.ValorDeducoes + v.DescontoCondicionado + v.DescontoIncondicionado +
                                          v.ValorIssRetido);
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  return true;
}

bool TNFSeR_AssessorPublico::LerXmlRps(const dfe::TVORuXmlNode* ARaiz) {
  const dfe::TVORuXmlNode* no = campos::Caminho(ARaiz, {"NOTAS", "NOTA"});
  if (!no) no = ARaiz;
  TNFSe& n = NFSe();
  LerCampos(no, n, CamposRpsPlanoComuns());
  LerCampos(no, n, kRpsAssessorPublico);
  TDateTime emissao = 0;
  n.DataEmissao = platform::TryStrToDateTime(Texto(no, "DATAEMISSAO") + " " + Texto(no, "HORAEMISSAO"), emissao)
                      ? emissao
                      : 0;
  n.Servico.LocalPrestacao =
      Texto(no, "LOCAL") == "D" ? TLocalPrestacao::lpMunicipio : TLocalPrestacao::lpForaMunicipio;
  n.Servico.Discriminacao = ComQuebras(Texto(no, "OBSERVACAO"));
  n.Servico.Valores.IssRetido =
      Texto(no, "RETIDO") == "S" ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
  LerServicosPlanos(no, false, FpQuebradeLinha, n.Servico.ItemServico);
  return true;
}

}  // namespace nfse
