#include "nfse/providers/proprios/Smart4LerXml.h"

#include "dfe/core/Exceptions.h"
#include "nfse/framework/NFSe.h"
#include "nfse/providers/CamposXml.h"
#include "nfse/providers/TabelaLeitura.h"
#include "nfse/providers/proprios/NotaPlana.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

using campos::Filho;
using campos::Texto;
using leitura::LerCampos;

namespace {

// A date and a time joined when the time has a digit; the field unchanged
// without any digit.
void LerDataHora(const dfe::TVORuXmlNode* ANo, std::string_view AData, std::string_view AHora, TDateTime& ACampo) {
  std::string texto = Texto(ANo, AData);
  const std::string hora = Texto(ANo, AHora);
  if (campos::TemDigito(hora)) texto += " " + hora;
  if (campos::TemDigito(texto)) ACampo = campos::DataHoraDDMMAAAA(texto);
}

std::string PrefixoELogradouro(const dfe::TVORuXmlNode* ANo, std::string_view APrefixo, std::string_view ALogradouro) {
  return Texto(ANo, APrefixo) + " " + Texto(ANo, ALogradouro);
}

}  // namespace

TtpXML TNFSeR_Smart4::TipoDoDocumento(const std::string& AXml) const {
  return AXml.find("NOTA") != std::string::npos ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
}

bool TNFSeR_Smart4::LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) {
  if (!ARaiz) return true;
  const dfe::TVORuXmlNode* no = Filho(ARaiz, "NOTA");
  if (!no) no = ARaiz;
  TNFSe& n = NFSe();
  TValores& v = n.Servico.Valores;
  LerNfseCancelamento(no);
  n.Link = platform::ReplaceAll(Texto(no, "LINK"), "&amp;", "&");
  const double outras = v.OutrasRetencoes;
  LerCampos(no, n, CamposNotaPlana());
  n.InfID.ID = n.Numero;
  const int mes = campos::Inteiro(no, "MESCOMP"), ano = campos::Inteiro(no, "ANOCOMP");
  if (mes > 0 && ano > 0 && !platform::TryEncodeDate(ano, mes, 1, n.Competencia))
    throw dfe::EVORuDFeException("Competência inválida: " + std::to_string(mes) + "/" + std::to_string(ano));
  LerDataHora(no, "DATA", "HORA", n.DataEmissao);
  n.OptanteSimplesNacional = Texto(no, "PRESTSUPERSIMP") == "S" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  n.OutrasInformacoes = ComQuebras(Texto(no, "OBSSERVICO"));
  const std::string retido = Texto(no, "RETIDO");
  if (retido == "N") v.IssRetido = TnfseSituacaoTributaria::stNormal;
  else if (retido == "S") v.IssRetido = TnfseSituacaoTributaria::stRetencao;
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.OutrasRetencoes = outras;
  for (const char* t : {"ICMS", "IOF", "CIDE", "OUTROSTRIBUTOS", "OUTRASRETENCOES", "IPI"})
    v.OutrasRetencoes += campos::Decimal(no, t);
  n.Prestador.Endereco.Endereco = PrefixoELogradouro(no, "PRESTPREFIXODESC", "PRESTLOGDESC");
  n.Tomador.Endereco.Endereco = PrefixoELogradouro(no, "TOMPREFIXODESC", "TOMLOGDESC");
  if (const dfe::TVORuXmlNode* servicos = Filho(no, "SERVICOS")) {
    n.Servico.ItemServico.Clear();
    for (const dfe::TVORuXmlNode* s : servicos->Childrens().FindAllAnyNs("SERVICO")) {
      TItemServicoCollectionItem& item = n.Servico.ItemServico.New();
      item.CodServ = Texto(s, "CODIGO");
      item.Descricao = ComQuebras(Texto(s, "DESCRICAO"));
      item.Quantidade = campos::Decimal(s, "QUANTIDADE");
      item.ValorUnitario = campos::Decimal(s, "VALOR");
      item.DescontoIncondicionado = campos::Decimal(s, "DESCONTO");
      item.ValorTotal = item.Quantidade * item.ValorUnitario;
      item.Tributavel = TnfseSimNao::snSim;
    }
  }
  v.ValorLiquidoNfse =
      v.ValorServicos - (v.ValorDeducoes + v.DescontoCondicionado + v.DescontoIncondicionado + v.ValorIssRetido);
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  return true;
}

void TNFSeR_Smart4::LerNfseCancelamento(const dfe::TVORuXmlNode* ANo) {
  TNFSe& n = NFSe();
  LerDataHora(ANo, "DATACANCEL", "HORACANCEL", n.NfseCancelamento.DataHora);
  n.MotivoCancelamento = Texto(ANo, "MOTIVOCANCEL");
  n.JustificativaCancelamento = Texto(ANo, "JUSTCANCEL");
  const bool cancelada = n.NfseCancelamento.DataHora > 0 || !n.MotivoCancelamento.empty() ||
                         !n.JustificativaCancelamento.empty();
  n.NfseCancelamento.Sucesso = cancelada;
  if (cancelada) n.SituacaoNfse = TStatusNFSe::snCancelado;
}

bool TNFSeR_Smart4::LerXmlRps(const dfe::TVORuXmlNode* ARaiz) {
  if (!ARaiz) return true;
  TNFSe& n = NFSe();
  LerCampos(ARaiz, n, CamposRpsPlano());
  // The issue date and time of an RPS never fail: no date instead.
  try {
    n.DataEmissao = campos::DataHoraDDMMAAAA(Texto(ARaiz, "DATAEMISSAO") + " " + Texto(ARaiz, "HORAEMISSAO"));
  } catch (const dfe::EVORuDFeException&) {
    n.DataEmissao = 0;
  }
  n.Servico.Discriminacao = ComQuebras(Texto(ARaiz, "OBSERVACAO"));
  n.Servico.Valores.IssRetido =
      Texto(ARaiz, "RETIDO") == "S" ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
  if (const dfe::TVORuXmlNode* servicos = Filho(ARaiz, "SERVICOS")) {
    n.Servico.ItemServico.Clear();
    for (const dfe::TVORuXmlNode* s : servicos->Childrens().FindAllAnyNs("SERVICO")) {
      TItemServicoCollectionItem& item = n.Servico.ItemServico.New();
      item.Descricao = ComQuebras(Texto(s, "DESCRICAO"));
      item.ValorUnitario = campos::Decimal(s, "VALORUNIT");
      item.Quantidade = campos::Decimal(s, "QUANTIDADE");
      item.ValorTotal = item.Quantidade * item.ValorUnitario;
      item.DescontoIncondicionado = campos::Decimal(s, "DESCONTO");
    }
  }
  return true;
}

}  // namespace nfse
