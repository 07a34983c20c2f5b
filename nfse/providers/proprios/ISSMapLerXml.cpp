#include "nfse/providers/proprios/ISSMapLerXml.h"

#include "nfse/framework/NFSe.h"
#include "nfse/providers/CamposXml.h"
#include "nfse/providers/TabelaLeitura.h"
#include "nfse/providers/proprios/NotaPlana.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using leitura::LerCampos;

// A date ("dd/mm/yyyy") and a time ("hh:nn:ss", or "hh:nn") separated by
// a blank; no date for an empty text or "0"; a text that is neither raises
// the conversion error.
platform::TDateTime DataHoraDoPadrao(const std::string& ATexto) {
  const std::string t = platform::Trim(ATexto);
  if (t.empty() || t == "0") return 0;
  const std::size_t branco = t.find(' ');
  platform::TDateTime data = platform::StrToDateTimeFmt(t.substr(0, branco), "dd/mm/yyyy");
  if (branco == std::string::npos) return data;
  const std::string hora = platform::Trim(t.substr(branco + 1));
  platform::TDateTime h = 0;
  if (!platform::TryStrToDateTimeFmt(hora, "hh:nn:ss", h)) h = platform::StrToDateTimeFmt(hora, "hh:nn");
  return data + h;
}

}  // namespace

void TNFSeR_ISSMap::LerCancelamento(const dfe::TVORuXmlNode* ANode) {
  TNFSe& n = NFSe();
  const std::string data = Texto(ANode, "DATACANCEL"), hora = Texto(ANode, "HORACANCEL");
  if (campos::TemDigito(data) && campos::TemDigito(hora)) n.NfseCancelamento.DataHora = DataHoraDoPadrao(data + " " + hora);
  n.MotivoCancelamento = Texto(ANode, "MOTIVOCANCEL");
  n.JustificativaCancelamento = Texto(ANode, "JUSTCANCEL");
  n.NfseCancelamento.Sucesso = n.NfseCancelamento.DataHora > 0 || !platform::Trim(n.MotivoCancelamento).empty() ||
                               !platform::Trim(n.JustificativaCancelamento).empty();
  if (n.NfseCancelamento.Sucesso) n.SituacaoNfse = TStatusNFSe::snCancelado;
}

bool TNFSeR_ISSMap::LerXmlNfse(const dfe::TVORuXmlNode* ANode) {
  if (!ANode) return true;
  const dfe::TVORuXmlNode* no = Filho(ANode, "NOTA");
  if (!no) no = ANode;
  LerCancelamento(no);
  TNFSe& n = NFSe();
  LerCampos(no, n, CamposNotaPlana());
  n.Link = platform::ReplaceAll(Texto(no, "LINK"), "&amp;", "&");
  n.InfID.ID = n.Numero;
  const int mes = campos::Inteiro(no, "MESCOMP"), ano = campos::Inteiro(no, "ANOCOMP");
  platform::TDateTime competencia = 0;
  if (mes > 0 && ano > 0 && platform::TryEncodeDate(ano, mes, 1, competencia)) n.Competencia = competencia;
  const std::string emissao = Texto(no, "DATA") + " " + Texto(no, "HORA");
  if (!platform::Trim(emissao).empty()) n.DataEmissao = DataHoraDoPadrao(emissao);
  n.OptanteSimplesNacional = Texto(no, "PRESTSUPERSIMP") == "S" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  n.OutrasInformacoes = ComQuebras(Texto(no, "OBSSERVICO"));
  TValores& v = n.Servico.Valores;
  const std::string retido = Texto(no, "RETIDO");
  if (retido == "N") v.IssRetido = TnfseSituacaoTributaria::stNormal;
  if (retido == "S") v.IssRetido = TnfseSituacaoTributaria::stRetencao;
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  for (const char* outro : {"ICMS", "IOF", "CIDE", "OUTROSTRIBUTOS", "OUTRASRETENCOES", "IPI"})
    v.OutrasRetencoes += campos::Decimal(no, outro);
  n.Prestador.Endereco.Endereco = Texto(no, "PRESTPREFIXODESC") + " " + Texto(no, "PRESTLOGDESC");
  n.Tomador.Endereco.Endereco = Texto(no, "TOMPREFIXODESC") + " " + Texto(no, "TOMLOGDESC");
  LerServicosPlanos(no, true, FpQuebradeLinha, n.Servico.ItemServico);
  v.ValorLiquidoNfse =
      v.ValorServicos - (v.ValorDeducoes + v.DescontoCondicionado + v.DescontoIncondicionado + v.ValorIssRetido);
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  return true;
}

bool TNFSeR_ISSMap::LerXmlRps(const dfe::TVORuXmlNode* ANode) {
  if (!ANode) return true;
  TNFSe& n = NFSe();
  LerCampos(ANode, n, CamposRpsPlano());
  platform::TDateTime emissao = 0;
  n.DataEmissao = platform::TryStrToDateTime(Texto(ANode, "DATAEMISSAO") + " " + Texto(ANode, "HORAEMISSAO"), emissao)
                      ? emissao
                      : 0;
  n.Servico.Discriminacao = ComQuebras(Texto(ANode, "OBSERVACAO"));
  n.Servico.Valores.IssRetido =
      Texto(ANode, "RETIDO") == "S" ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
  LerServicosPlanos(ANode, false, FpQuebradeLinha, n.Servico.ItemServico);
  return true;
}

}  // namespace nfse
