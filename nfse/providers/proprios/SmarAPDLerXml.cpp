#include "nfse/providers/proprios/SmarAPDLerXml.h"

#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "platform/Codepage.h"
#include "platform/Text.h"

namespace nfse {

using campos::Filho;
using campos::Texto;
using dfe::TVORuTipoCampo;
using leitura::LerCampos;
using leitura::TTabelaLeitura;

namespace {

using enum TVORuTipoCampo;

// The fields of "NOTA_FISCAL" that are read as they stand.
const TTabelaLeitura<TNFSe> kNotaFiscal{
    {"NumeroNota", NFSE_CAMPO(Numero)},
    {"ChaveValidacao", NFSE_CAMPO(CodigoVerificacao)},
    {"DataEmissao", NFSE_CAMPO(DataEmissao), tcDat},
    {"DataEmissao", NFSE_CAMPO(DataEmissaoRps), tcDat},
    {"DataEmissao", NFSE_CAMPO(Competencia), tcDat},
    {"DataEmissao", NFSE_CAMPO(dhRecebimento), tcDat},
    {"NumeroRps", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"TimbreContribuinteLinha1", NFSE_CAMPO(Prestador.RazaoSocial)},
    {"TelefoneTomador", NFSE_CAMPO(Prestador.Contato.Telefone)},
    {"ClienteNomeRazaoSocial", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"ClienteInscricaoMunicipal", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"ClienteCNPJCPF", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"ClienteEndereco", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"ClienteNumeroLogradouro", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"ClienteBairro", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"ClienteCidade", NFSE_CAMPO(Tomador.Endereco.xMunicipio)},
    {"ClienteUF", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"ClienteCEP", NFSE_CAMPO(Tomador.Endereco.CEP)},
    {"ClienteEmail", NFSE_CAMPO(Tomador.Contato.Email)},
    {"ClienteFone", NFSE_CAMPO(Tomador.Contato.Telefone)},
    {"CodigoAtividade", NFSE_CAMPO(Servico.CodigoCnae)},
    {"CodigoAtividade", NFSE_CAMPO(Servico.CodigoTributacaoMunicipio)},
    {"Aliquota", NFSE_CAMPO(Servico.Valores.Aliquota), tcDe3},
    {"Pis", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"Cofins", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"Inss", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2},
    {"Irrf", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2},
    {"Csll", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe2},
};

// The fields of an RPS that are read as they stand.
const TTabelaLeitura<TNFSe> kRpsSmarAPD{
    {"codseriedocumento", NFSE_CAMPO(IdentificacaoRps.Serie)},
    {"numerort", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"dataemissaort", NFSE_CAMPO(DataEmissaoRps), tcDatVcto},
    {"fatorgerador", NFSE_CAMPO(Competencia), tcDatVcto},
    {"inscricaomunicipalemissor", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"dataemissao", NFSE_CAMPO(DataEmissao), tcDatVcto},
    {"razaotomador", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"nomefantasiatomador", NFSE_CAMPO(Tomador.NomeFantasia)},
    {"cpfcnpjtomador", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"inscricaoestadualtomador", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoEstadual)},
    {"inscricaomunicipaltomador", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"enderecotomador", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"numeroendereco", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"cidadetomador", NFSE_CAMPO(Tomador.Endereco.xMunicipio)},
    {"estadotomador", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"paistomador", NFSE_CAMPO(Tomador.Endereco.xPais)},
    {"ceptomador", NFSE_CAMPO(Tomador.Endereco.CEP)},
    {"bairrotomador", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"fonetomador", NFSE_CAMPO(Tomador.Contato.Telefone)},
    {"emailtomador", NFSE_CAMPO(Tomador.Contato.Email)},
    {"razaotransportadora", NFSE_CAMPO(Transportadora.xNomeTrans)},
    {"cpfcnpjtransportadora", NFSE_CAMPO(Transportadora.xCpfCnpjTrans)},
    {"enderecotransportadora", NFSE_CAMPO(Transportadora.xEndTrans)},
    {"pis", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"cofins", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"csll", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe2},
    {"irrf", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2},
    {"inss", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2},
    {"descdeducoesconstrucao", NFSE_CAMPO(Servico.Valores.JustificativaDeducao)},
    {"totaldeducoesconstrucao", NFSE_CAMPO(Servico.Valores.ValorDeducoes), tcDe2},
};

const TTabelaLeitura<TParcelasCollectionItem> kFaturaSmarAPD{
    {"numfatura", NFSE_CAMPO(Parcela)},
    {"vencimentofatura", NFSE_CAMPO(DataVencimento), tcDatVcto},
    {"valorfatura", NFSE_CAMPO(Valor), tcDe2},
};

const TTabelaLeitura<TItemServicoCollectionItem> kServicoRps{
    {"quantidade", NFSE_CAMPO(Quantidade), tcDe2},
    {"codatividade", NFSE_CAMPO(CodServ)},
    {"valorunitario", NFSE_CAMPO(ValorUnitario), tcDe2},
    {"aliquota", NFSE_CAMPO(Aliquota), tcDe2},
};

const TTabelaLeitura<TItemServicoCollectionItem> kItemSmarAPD{
    {"Quantidade", NFSE_CAMPO(Quantidade), tcDe2},
    {"CodigoAtividade", NFSE_CAMPO(ItemListaServico)},
    {"ValorUnitario", NFSE_CAMPO(ValorUnitario), tcDe2},
    {"ValorTotal", NFSE_CAMPO(ValorTotal), tcDe2},
    {"Aliquota", NFSE_CAMPO(Aliquota), tcDe2},
};

double ValorSmarAPDLerXml(const dfe::TVORuXmlNode* ANo, std::string_view ANome) { return campos::Decimal(ANo, ANome); }

// The text of a Windows-1252 line between 1-based character positions
// (inclusive), trimmed, as UTF-8.
std::string Trecho(const std::string& ALinha, std::size_t AInicio, std::size_t AFim) {
  if (AInicio == 0 || AFim < AInicio) return {};
  return campos::Posicao(ALinha, AInicio, AFim);
}

}  // namespace

TtpXML TNFSeR_SmarAPD::TipoDoDocumento(const std::string& AXml) const {
  return AXml.find("nfdok") != std::string::npos ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
}

bool TNFSeR_SmarAPD::LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) {
  TNFSe& n = NFSe();
  n.SituacaoNfse = TStatusNFSe::snNormal;
  const dfe::TVORuXmlNode* nfdok = Filho(ARaiz, "nfdok");
  const dfe::TVORuXmlNode* nota = campos::Caminho(nfdok ? nfdok : ARaiz, {"NewDataSet", "NOTA_FISCAL"});
  if (!nota) return true;

  LerCampos(nota, n, kNotaFiscal);
  bool ok = false;
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, Texto(nota, "NaturezaOperacao"));
  n.OutrasInformacoes = ComQuebras(Texto(nota, "Observacao"));
  n.MotivoCancelamento.clear();
  n.Intermediario.Identificacao.CpfCnpj.clear();
  if (Texto(nota, "SituacaoNf") == "Cancelada") {
    n.SituacaoNfse = TStatusNFSe::snCancelado;
    n.NfseCancelamento.DataHora = n.DataEmissao;
  }
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  n.InfID.ID = util::Digitos(n.Numero);
  LerTimbre(nota);
  n.Tomador.Endereco.TipoLogradouro.clear();
  n.Tomador.Endereco.Complemento.clear();
  n.Tomador.Endereco.TipoBairro.clear();
  n.Tomador.Endereco.CodigoMunicipio = "0";
  n.Servico.CodigoMunicipio.clear();

  TValores& v = n.Servico.Valores;
  auto lerRetencao = [&](const dfe::TVORuXmlNode* no) {
    if (Texto(no, "ImpostoRetido") == "true") {
      v.IssRetido = TnfseSituacaoTributaria::stRetencao;
      v.ValorIssRetido = ValorSmarAPDLerXml(nota, "ISSQNCliente");
    } else {
      v.IssRetido = TnfseSituacaoTributaria::stNormal;
    }
  };
  lerRetencao(nota);
  v.AliquotaPis = v.AliquotaCofins = v.AliquotaInss = v.AliquotaIr = v.AliquotaCsll = 0;
  n.Servico.Discriminacao.clear();

  n.Servico.ItemServico.Clear();
  v.ValorServicos = 0;
  for (const dfe::TVORuXmlNode* linha : nota->Childrens().FindAllAnyNs("ITENS")) {
    TItemServicoCollectionItem& item = n.Servico.ItemServico.New();
    LerCampos(linha, item, kItemSmarAPD);
    item.xItemListaServico = ItemListaServicoDescricao(item.ItemListaServico);
    item.Descricao = ComQuebras(Texto(linha, "Servico"));
    if (!n.Servico.Discriminacao.empty()) n.Servico.Discriminacao += FpQuebradeLinha;
    n.Servico.Discriminacao = ComQuebras(n.Servico.Discriminacao + item.Descricao);
    item.Tributavel = TnfseSimNao::snSim;
    lerRetencao(linha);
    v.Aliquota = item.Aliquota;
    v.ValorServicos += item.ValorTotal;
  }

  v.ValorIss = v.ValorServicos * v.Aliquota / 100;
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorLiquidoNfse = v.ValorServicos - (v.ValorDeducoes + v.DescontoCondicionado + v.DescontoIncondicionado +
                                          v.ValorIssRetido + v.RetencoesFederais);
  v.BaseCalculo = v.ValorLiquidoNfse;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  LerCampoLink();
  return true;
}

void TNFSeR_SmarAPD::LerTimbre(const dfe::TVORuXmlNode* ANota) {
  TDadosPrestador& p = NFSe().Prestador;
  // "street, number - district"
  const std::string linha2 = Texto(ANota, "TimbreContribuinteLinha2");
  const std::size_t virgula = linha2.find(','), hifen = linha2.find('-');
  p.Endereco.Endereco = platform::Trim(linha2.substr(0, virgula));
  p.Endereco.Numero =
      virgula == std::string::npos
          ? std::string()
          : platform::Trim(linha2.substr(virgula + 1, hifen == std::string::npos || hifen < virgula
                                                          ? std::string::npos
                                                          : hifen - virgula - 1));
  p.Endereco.Bairro = hifen == std::string::npos ? std::string() : platform::Trim(linha2.substr(hifen + 1));
  p.Endereco.Complemento.clear();

  // "postcode - city - state"
  const std::string linha3 = Texto(ANota, "TimbreContribuinteLinha3");
  const std::size_t primeiro = linha3.find('-');
  const std::string resto = primeiro == std::string::npos ? std::string() : platform::Trim(linha3.substr(primeiro + 1));
  const std::size_t segundo = resto.find('-');
  p.Endereco.xMunicipio = platform::Trim(resto.substr(0, segundo));
  p.Endereco.UF = segundo == std::string::npos ? std::string() : platform::Trim(resto.substr(segundo + 1));
  p.Contato.Email.clear();

  // "Inscrição Municipal: <registration> CPF/CNPJ: <document>", by character positions.
  const std::string linha4 = platform::Utf8ToCp1252(Texto(ANota, "TimbreContribuinteLinha4"));
  const std::size_t documento = linha4.find("CPF/CNPJ:");
  if (documento == std::string::npos) return;
  const std::size_t posicao = documento + 1;  // 1-based
  p.IdentificacaoPrestador.InscricaoMunicipal = posicao >= 2 ? Trecho(linha4, 22, posicao - 2) : std::string();
  p.IdentificacaoPrestador.CpfCnpj = Trecho(linha4, posicao + 10, linha4.size());
}

bool TNFSeR_SmarAPD::LerXmlRps(const dfe::TVORuXmlNode* ARaiz) {
  TNFSe& n = NFSe();
  LerCampos(ARaiz, n, kRpsSmarAPD);
  bool ok = false;
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, Texto(ARaiz, "codnaturezaoperacao"));
  n.Tomador.Endereco.CodigoMunicipio = Texto(ARaiz, "tppessoa") == "O" ? "9999999" : "0";
  n.OutrasInformacoes = ComQuebras(Texto(ARaiz, "observacao"));

  if (const dfe::TVORuXmlNode* faturas = Filho(ARaiz, "tbfatura")) {
    n.CondicaoPagamento.Parcelas.Clear();
    for (const dfe::TVORuXmlNode* f : faturas->Childrens().FindAllAnyNs("fatura"))
      LerCampos(f, n.CondicaoPagamento.Parcelas.New(), kFaturaSmarAPD);
  }
  if (const dfe::TVORuXmlNode* servicos = Filho(ARaiz, "tbservico")) {
    n.Servico.ItemServico.Clear();
    for (const dfe::TVORuXmlNode* s : servicos->Childrens().FindAllAnyNs("servico")) {
      TItemServicoCollectionItem& item = n.Servico.ItemServico.New();
      LerCampos(s, item, kServicoRps);
      item.Descricao = ComQuebras(Texto(s, "descricao"));
      item.ValorTotal = item.ValorUnitario * item.Quantidade;
      n.Servico.Valores.IssRetido = Texto(s, "impostoretido") == "True" ? TnfseSituacaoTributaria::stRetencao
                                                                         : TnfseSituacaoTributaria::stNormal;
    }
  }
  return true;
}

}  // namespace nfse
