#include "nfse/providers/proprios/ISSMapLerXml.h"

#include <algorithm>

#include "nfse/framework/NFSe.h"
#include "nfse/providers/CamposXml.h"
#include "nfse/providers/TabelaLeitura.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using leitura::LerCampos;
using leitura::TTabelaLeitura;
using enum dfe::TVORuTipoCampo;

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
    {"DATAVENCIMENTO", NFSE_CAMPO(Vencimento), tcDatVcto},
};

const TTabelaLeitura<TItemServicoCollectionItem> kItemNota{
    {"CODIGO", NFSE_CAMPO(CodServ)},
    {"QUANTIDADE", NFSE_CAMPO(Quantidade), tcDe2},
    {"VALOR", NFSE_CAMPO(ValorUnitario), tcDe2},
    {"DESCONTO", NFSE_CAMPO(DescontoIncondicionado), tcDe2},
};

const TTabelaLeitura<TItemServicoCollectionItem> kItemRps{
    {"VALORUNIT", NFSE_CAMPO(ValorUnitario), tcDe2},
    {"QUANTIDADE", NFSE_CAMPO(Quantidade), tcDe4},
    {"DESCONTO", NFSE_CAMPO(DescontoIncondicionado), tcDe2},
};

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

bool TemDigito(const std::string& ATexto) {
  return std::any_of(ATexto.begin(), ATexto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool TNFSeR_ISSMap::LerXml() {
  return LerDocumentoPorTipo(
      "NOTA", [this](const dfe::TVORuXmlNode* n) { return LerXmlNfse(n); },
      [this](const dfe::TVORuXmlNode* n) { return LerXmlRps(n); });
}

void TNFSeR_ISSMap::LerCancelamento(const dfe::TVORuXmlNode* ANode) {
  TNFSe& n = NFSe();
  const std::string data = Texto(ANode, "DATACANCEL"), hora = Texto(ANode, "HORACANCEL");
  if (TemDigito(data) && TemDigito(hora)) n.NfseCancelamento.DataHora = DataHoraDoPadrao(data + " " + hora);
  n.MotivoCancelamento = Texto(ANode, "MOTIVOCANCEL");
  n.JustificativaCancelamento = Texto(ANode, "JUSTCANCEL");
  n.NfseCancelamento.Sucesso = n.NfseCancelamento.DataHora > 0 || !platform::Trim(n.MotivoCancelamento).empty() ||
                               !platform::Trim(n.JustificativaCancelamento).empty();
  if (n.NfseCancelamento.Sucesso) n.SituacaoNfse = TStatusNFSe::snCancelado;
}

void TNFSeR_ISSMap::LerServicos(const dfe::TVORuXmlNode* ANode, bool ANota) {
  const dfe::TVORuXmlNode* servicos = Filho(ANode, "SERVICOS");
  if (!servicos) return;
  TItemServicoCollection& itens = NFSe().Servico.ItemServico;
  itens.Clear();
  for (const dfe::TVORuXmlNode* s : servicos->Childrens().FindAllAnyNs("SERVICO")) {
    TItemServicoCollectionItem& item = itens.New();
    LerCampos(s, item, ANota ? kItemNota : kItemRps);
    item.Descricao = ComQuebrasDeLinha(Texto(s, "DESCRICAO"));
    item.ValorTotal = item.Quantidade * item.ValorUnitario;
    if (ANota) item.Tributavel = TnfseSimNao::snSim;
  }
}

bool TNFSeR_ISSMap::LerXmlNfse(const dfe::TVORuXmlNode* ANode) {
  if (!ANode) return true;
  const dfe::TVORuXmlNode* no = Filho(ANode, "NOTA");
  if (!no) no = ANode;
  LerCancelamento(no);
  TNFSe& n = NFSe();
  LerCampos(no, n, kNota);
  n.Link = platform::ReplaceAll(Texto(no, "LINK"), "&amp;", "&");
  n.InfID.ID = n.Numero;
  const int mes = campos::Inteiro(no, "MESCOMP"), ano = campos::Inteiro(no, "ANOCOMP");
  platform::TDateTime competencia = 0;
  if (mes > 0 && ano > 0 && platform::TryEncodeDate(ano, mes, 1, competencia)) n.Competencia = competencia;
  const std::string emissao = Texto(no, "DATA") + " " + Texto(no, "HORA");
  if (!platform::Trim(emissao).empty()) n.DataEmissao = DataHoraDoPadrao(emissao);
  n.OptanteSimplesNacional = Texto(no, "PRESTSUPERSIMP") == "S" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  n.OutrasInformacoes = ComQuebrasDeLinha(Texto(no, "OBSSERVICO"));
  TValores& v = n.Servico.Valores;
  const std::string retido = Texto(no, "RETIDO");
  if (retido == "N") v.IssRetido = TnfseSituacaoTributaria::stNormal;
  if (retido == "S") v.IssRetido = TnfseSituacaoTributaria::stRetencao;
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  for (const char* outro : {"ICMS", "IOF", "CIDE", "OUTROSTRIBUTOS", "OUTRASRETENCOES", "IPI"})
    v.OutrasRetencoes += campos::Decimal(no, outro);
  n.Prestador.Endereco.Endereco = Texto(no, "PRESTPREFIXODESC") + " " + Texto(no, "PRESTLOGDESC");
  n.Tomador.Endereco.Endereco = Texto(no, "TOMPREFIXODESC") + " " + Texto(no, "TOMLOGDESC");
  LerServicos(no, true);
  v.ValorLiquidoNfse =
      v.ValorServicos - (v.ValorDeducoes + v.DescontoCondicionado + v.DescontoIncondicionado + v.ValorIssRetido);
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  return true;
}

bool TNFSeR_ISSMap::LerXmlRps(const dfe::TVORuXmlNode* ANode) {
  if (!ANode) return true;
  TNFSe& n = NFSe();
  LerCampos(ANode, n, kRps);
  platform::TDateTime emissao = 0;
  n.DataEmissao = platform::TryStrToDateTime(Texto(ANode, "DATAEMISSAO") + " " + Texto(ANode, "HORAEMISSAO"), emissao)
                      ? emissao
                      : 0;
  n.Servico.Discriminacao = ComQuebrasDeLinha(Texto(ANode, "OBSERVACAO"));
  n.Servico.Valores.IssRetido =
      Texto(ANode, "RETIDO") == "S" ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
  LerServicos(ANode, false);
  return true;
}

}  // namespace nfse
