#include "nfse/providers/proprios/Smart4LerXml.h"

#include "dfe/core/Exceptions.h"
#include "nfse/framework/NFSe.h"
#include "nfse/providers/CamposXml.h"
#include "nfse/providers/TabelaLeitura.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

using campos::Filho;
using campos::Texto;
using dfe::TVORuTipoCampo;
using leitura::LerCampos;
using leitura::TTabelaLeitura;

namespace {

constexpr auto tcDe2 = TVORuTipoCampo::tcDe2;
constexpr auto tcDe4 = TVORuTipoCampo::tcDe4;
constexpr auto tcInt = TVORuTipoCampo::tcInt;

const TTabelaLeitura<TNFSe> kNota{
    {"LOTE", NFSE_CAMPO(NumeroLote)},
    {"COD", NFSE_CAMPO(Numero)},
    {"SITCOD", NFSE_CAMPO(Situacao), tcInt},
    {"SEQUENCIA", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"RPS", NFSE_CAMPO(CodigoVerificacao)},
    {"ATIVCOD", NFSE_CAMPO(Servico.ItemListaServico)},
    {"ATIVDESC", NFSE_CAMPO(Servico.xItemListaServico)},
    {"TOMMUNICIPIOCOD", NFSE_CAMPO(Servico.CodigoMunicipio)},
    {"TOMMUNICIPIOCOD", NFSE_CAMPO(Servico.MunicipioIncidencia), tcInt},
    {"BASECALC", NFSE_CAMPO(Servico.Valores.BaseCalculo), tcDe2},
    {"VALORTOTALSERVICOS", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe2},
    {"IMPOSTO", NFSE_CAMPO(Servico.Valores.ValorIss), tcDe2},
    {"DEDUCAO", NFSE_CAMPO(Servico.Valores.ValorDeducoes), tcDe2},
    {"RETENCAO", NFSE_CAMPO(Servico.Valores.valorOutrasRetencoes), tcDe2},
    {"PIS", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"COFINS", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"INSS", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2},
    {"IR", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2},
    {"CSLL", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe2},
    {"RETENCAO", NFSE_CAMPO(Servico.Valores.ValorIssRetido), tcDe2},
    {"ALIQUOTA", NFSE_CAMPO(Servico.Valores.Aliquota), tcDe4},
    {"PRESTNOMERAZAO", NFSE_CAMPO(Prestador.RazaoSocial)},
    {"PRESTNOMERAZAO", NFSE_CAMPO(Prestador.NomeFantasia)},
    {"PRESTCPFCNPJ", NFSE_CAMPO(Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"PRESTCODMOBILIARIO", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"PRESTNUMERO", NFSE_CAMPO(Prestador.Endereco.Numero)},
    {"PRESTBAIRRODESC", NFSE_CAMPO(Prestador.Endereco.Bairro)},
    {"PRESTMUNICIPIOCOD", NFSE_CAMPO(Prestador.Endereco.CodigoMunicipio)},
    {"PRESTMUNICIPIODESC", NFSE_CAMPO(Prestador.Endereco.xMunicipio)},
    {"PRESTMUNICIPIOUF", NFSE_CAMPO(Prestador.Endereco.UF)},
    {"PRESTCEP", NFSE_CAMPO(Prestador.Endereco.CEP)},
    {"TOMNOMERAZAO", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"TOMCPFCNPJ", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"TOMINSCRICAOMUN", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"TOMNUMERO", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"TOMBAIRRODESC", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"TOMMUNICIPIOCOD", NFSE_CAMPO(Tomador.Endereco.CodigoMunicipio)},
    {"TOMMUNICIPIODESC", NFSE_CAMPO(Tomador.Endereco.xMunicipio)},
    {"TOMMUNICIPIOUF", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"TOMCEP", NFSE_CAMPO(Tomador.Endereco.CEP)},
};

const TTabelaLeitura<TNFSe> kRps{
    {"LOTE", NFSE_CAMPO(NumeroLote)},
    {"SEQUENCIA", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"SITUACAO", NFSE_CAMPO(Situacao), tcInt},
    {"ATIVIDADE", NFSE_CAMPO(Servico.ItemListaServico)},
    {"ALIQUOTAAPLICADA", NFSE_CAMPO(Servico.Valores.Aliquota), tcDe2},
    {"DEDUCAO", NFSE_CAMPO(Servico.Valores.ValorDeducoes), tcDe2},
    {"IMPOSTO", NFSE_CAMPO(Servico.Valores.valorOutrasRetencoes), tcDe2},
    {"RETENCAO", NFSE_CAMPO(Servico.Valores.ValorIssRetido), tcDe2},
    {"PIS", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"COFINS", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"INSS", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2},
    {"IR", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2},
    {"CSLL", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe2},
    {"CPFCNPJ", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"RGIE", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoEstadual)},
    {"NOMERAZAO", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"NOMEFANTASIA", NFSE_CAMPO(Tomador.NomeFantasia)},
    {"MUNICIPIO", NFSE_CAMPO(Tomador.Endereco.CodigoMunicipio)},
    {"BAIRRO", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"CEP", NFSE_CAMPO(Tomador.Endereco.CEP)},
    {"PREFIXO", NFSE_CAMPO(Tomador.Endereco.TipoLogradouro)},
    {"LOGRADOURO", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"COMPLEMENTO", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"NUMERO", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"EMAIL", NFSE_CAMPO(Tomador.Contato.Email)},
    {"DATAVENCIMENTO", NFSE_CAMPO(Vencimento), TVORuTipoCampo::tcDatVcto},
};

bool TemDigito(const std::string& s) {
  for (char c : s)
    if (c >= '0' && c <= '9') return true;
  return false;
}

// A date and a time joined when the time has a digit; the field unchanged
// without any digit.
void LerDataHora(const dfe::TVORuXmlNode* ANo, std::string_view AData, std::string_view AHora, TDateTime& ACampo) {
  std::string texto = Texto(ANo, AData);
  const std::string hora = Texto(ANo, AHora);
  if (TemDigito(hora)) texto += " " + hora;
  if (TemDigito(texto)) ACampo = campos::DataHoraDDMMAAAA(texto);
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
  LerCampos(no, n, kNota);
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
  LerCampos(ARaiz, n, kRps);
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
