/*
 * Reads the WebFisco note record and RPS record into a note. The fields that map one to one come
 * from two tables, and amounts are read with two decimals. Date and time, status, link,
 * installments and service items are read by hand, each numbered list stopping at its first empty
 * element. A note's derived totals are then computed from the amounts just read.
 */
#include "nfse/providers/proprios/WebFiscoLerXml.h"

#include "dfe/core/XmlReader.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Decimal;
using campos::Filho;
using campos::Texto;
using dfe::TVORuTipoCampo;
using dfe::TVORuXmlNode;
using leitura::TTabelaLeitura;

constexpr auto kDe2WebFisco = TVORuTipoCampo::tcDe2;

// The consult reply's record. Its amount elements use two decimals.
const TTabelaLeitura<TNFSe> kNotaWebFisco{
    {"nfenumero", NFSE_CAMPO(Numero)},
    {"nfeautenticacao", NFSE_CAMPO(CodigoVerificacao)},
    {"nfecontrole", NFSE_CAMPO(InfID.ID)},
    {"emitentecnpj", NFSE_CAMPO(Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"nfenumerorps", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"nfeobservacoes", NFSE_CAMPO(MotivoCancelamento)},
    {"destinatariorsocial", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"destinatariocnpj", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"destinatarioinscest", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoEstadual)},
    {"destinatarioinscmun", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"destinatarioendereco", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"destinatarionumero", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"destinatariocomplemento", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"destinatariobairro", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"destinatariocidade", NFSE_CAMPO(Tomador.Endereco.xMunicipio)},
    {"destinatarioestado", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"destinatariocep", NFSE_CAMPO(Tomador.Endereco.CEP)},
    {"nfevalor", NFSE_CAMPO(Servico.Valores.ValorServicos), kDe2WebFisco},
    {"nfevaliss", NFSE_CAMPO(Servico.Valores.ValorIss), kDe2WebFisco},
    {"nfevalissretido", NFSE_CAMPO(Servico.Valores.ValorIssRetido), kDe2WebFisco},
    {"nfevaldescincondicional", NFSE_CAMPO(Servico.Valores.DescontoIncondicionado), kDe2WebFisco},
    {"nfevaldescoutros", NFSE_CAMPO(Servico.Valores.DescontoCondicionado), kDe2WebFisco},
    {"nfealiqpis", NFSE_CAMPO(Servico.Valores.AliquotaPis), kDe2WebFisco},
    {"nfevalpis", NFSE_CAMPO(Servico.Valores.ValorPis), kDe2WebFisco},
    {"nfealiqcofins", NFSE_CAMPO(Servico.Valores.AliquotaCofins), kDe2WebFisco},
    {"nfevalcofins", NFSE_CAMPO(Servico.Valores.ValorCofins), kDe2WebFisco},
    {"nfealiqcsll", NFSE_CAMPO(Servico.Valores.AliquotaCsll), kDe2WebFisco},
    {"nfevalcsll", NFSE_CAMPO(Servico.Valores.ValorCsll), kDe2WebFisco},
    {"nfealiqinss", NFSE_CAMPO(Servico.Valores.AliquotaInss), kDe2WebFisco},
    {"nfevalinss", NFSE_CAMPO(Servico.Valores.ValorInss), kDe2WebFisco},
    {"nfealiqirrf", NFSE_CAMPO(Servico.Valores.AliquotaIr), kDe2WebFisco},
    {"nfevalirrf", NFSE_CAMPO(Servico.Valores.ValorIr), kDe2WebFisco},
};

// The RPS record as the writer makes it, plus "usr", "sssrecbr" and "ssdtini", which the writer's
// record does not contain.
const TTabelaLeitura<TNFSe> kRpsWebFisco{
    {"usr", NFSE_CAMPO(Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"sssrecbr", NFSE_CAMPO(Prestador.ValorReceitaBruta), kDe2WebFisco},
    {"ssdtini", NFSE_CAMPO(Prestador.DataInicioAtividade), TVORuTipoCampo::tcDatVcto},
    {"ctr", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"cnpjn", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"cnpj", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"ie", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoEstadual)},
    {"im", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"lgr", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"num", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"cpl", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"bai", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"cid", NFSE_CAMPO(Tomador.Endereco.xMunicipio)},
    {"est", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"cep", NFSE_CAMPO(Tomador.Endereco.CEP)},
    {"fon", NFSE_CAMPO(Tomador.Contato.Telefone)},
    {"mail", NFSE_CAMPO(Tomador.Contato.Email)},
    {"dat", NFSE_CAMPO(DataEmissao), TVORuTipoCampo::tcDatVcto},
    {"loc", NFSE_CAMPO(Servico.CodigoMunicipio)},
    {"iteser1", NFSE_CAMPO(Servico.ItemListaServico)},
    {"val", NFSE_CAMPO(Servico.Valores.ValorServicos), kDe2WebFisco},
    {"iss", NFSE_CAMPO(Servico.Valores.ValorIss), kDe2WebFisco},
    {"issret", NFSE_CAMPO(Servico.Valores.ValorIssRetido), kDe2WebFisco},
    {"desci", NFSE_CAMPO(Servico.Valores.DescontoIncondicionado), kDe2WebFisco},
    {"desco", NFSE_CAMPO(Servico.Valores.DescontoCondicionado), kDe2WebFisco},
    {"inss", NFSE_CAMPO(Servico.Valores.ValorInss), kDe2WebFisco},
    {"pis", NFSE_CAMPO(Servico.Valores.ValorPis), kDe2WebFisco},
    {"cofins", NFSE_CAMPO(Servico.Valores.ValorCofins), kDe2WebFisco},
    {"alqser1", NFSE_CAMPO(Servico.Valores.Aliquota), kDe2WebFisco},
};

// "yyyy-mm-dd" (or with "/") and "hh:nn:ss" as one date and time; no date
// for an empty date text.
platform::TDateTime DataHoraWebFisco(std::string AData, const std::string& AHora) {
  // An empty date gives 0, and the time is then ignored.
  if (AData.empty()) return 0;
  // Each '-' becomes '/', so one format reads dates written with either separator.
  AData = platform::ReplaceAll(AData, "-", "/");
  return AHora.empty() ? platform::StrToDateTimeFmt(AData, "yyyy/mm/dd")
                       : platform::StrToDateTimeFmt(AData + "T" + AHora, "yyyy/mm/dd\"T\"hh:nn:ss");
}

// The items of a numbered list: AItem(i) for i = 1, 2 ... while the element
// "<prefixo><i>" of the record has a text.
template <class F>
void LerNumerados(const TVORuXmlNode* ANo, const std::string& APrefixo, F AItem) {
  for (int i = 1;; ++i) {
    // A missing element and an empty one both end the list. With "item1" and "item3" but no
    // "item2", only the first item is read.
    const std::string texto = Texto(ANo, APrefixo + std::to_string(i));
    if (texto.empty()) return;
    AItem(std::to_string(i), texto);
  }
}

}  // namespace

bool TNFSeR_WebFisco::LerXmlNfse(const TVORuXmlNode* ANode) {
  TNFSe& n = NFSe();
  leitura::LerCampos(ANode, n, kNotaWebFisco);
  n.DataEmissao = DataHoraWebFisco(Texto(ANode, "nfedata"), Texto(ANode, "nfehora"));
  n.SituacaoNfse = platform::UpperCase(Texto(ANode, "nfestatus")) == "SIM" ? TStatusNFSe::snCancelado
                                                                           : TStatusNFSe::snNormal;
  // Each "&amp;" in the address becomes "&".
  n.Link = platform::ReplaceAll(Texto(ANode, "nfelink"), "&amp;", "&");
  // Each installment takes the number element and the due date and value elements with the same
  // suffix.
  LerNumerados(ANode, "nfenumfatura", [&](const std::string& i, const std::string& numero) {
    TParcelasCollectionItem& p = n.CondicaoPagamento.Parcelas.New();
    p.Parcela = numero;
    p.DataVencimento = campos::Data(ANode, "nfedatfatura" + i);
    p.Valor = Decimal(ANode, "nfevalfatura" + i);
  });
  TValores& v = n.Servico.Valores;
  // The net amount is the services amount. The total subtracts both discounts: 100 with 5 and 10
  // of discounts gives 85.
  v.ValorLiquidoNfse = v.ValorServicos;
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  bool primeiro = true;
  LerNumerados(ANode, "nfeitemserv", [&](const std::string& i, const std::string& codigo) {
    TItemServicoCollectionItem& item = n.Servico.ItemServico.New();
    item.ItemListaServico = codigo;
    item.Aliquota = Decimal(ANode, "nfealiqserv" + i);
    item.ValorUnitario = Decimal(ANode, "nfevalserv" + i);
    // Only the first item receives the note's service description; later items keep none.
    if (primeiro) item.Descricao = ComQuebras(Texto(ANode, "nfedescricaoservicos"));
    primeiro = false;
    // Each item is one unit, so its total equals its unit value.
    item.Quantidade = 1;
    item.ValorTotal = item.ValorUnitario;
  });
  return true;
}

bool TNFSeR_WebFisco::LerXmlRps(const TVORuXmlNode* ANode) {
  TNFSe& n = NFSe();
  leitura::LerCampos(ANode, n, kRpsWebFisco);
  n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
  // Only the exact text "SIM" means retention, unlike "nfestatus", which ignores case.
  n.Servico.Valores.IssRetido =
      Texto(ANode, "ret") == "SIM" ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
  bool primeiro = true;
  // Unlike the note reading, RPS items get no quantity and no total here.
  LerNumerados(ANode, "item", [&](const std::string& i, const std::string& codigo) {
    TItemServicoCollectionItem& item = n.Servico.ItemServico.New();
    item.ItemListaServico = codigo;
    item.Aliquota = Decimal(ANode, "aliq" + i);
    item.ValorUnitario = Decimal(ANode, "val" + i);
    if (primeiro) item.Descricao = ComQuebras(Texto(ANode, "txt"));
    primeiro = false;
  });
  return true;
}

}  // namespace nfse
