// The own-layout reader table: the same rows read an XML note and a JSON
// one into the note model; kinds, adjustments, missing fields and groups.
#include "nfse/providers/ferramentas/TabelaLeitura.h"

#include <gtest/gtest.h>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "platform/DateTime.h"

namespace nfse::leitura {
namespace {

using enum dfe::TVORuTipoCampo;

// Each row gives a path of child names separated by "/", the target field, an optional kind, and
// an optional adjusting function. The table is built once and shared by the tests.
const TTabelaLeitura<TNFSe>& Tabela() {
  static const TTabelaLeitura<TNFSe> t{
      {"numero", NFSE_CAMPO(Numero)},
      {"emissao", NFSE_CAMPO(DataEmissao), tcDatHor},
      {"competencia", NFSE_CAMPO(Competencia), tcDatVcto},
      {"valores/servicos", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe2},
      {"valores/aliquota", NFSE_CAMPO(Servico.Valores.Aliquota), tcDe4},
      {"situacao", NFSE_CAMPO(Situacao), tcInt},
      {"tomador/documento", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj), tcStr, &util::Digitos},
      {"tomador/nome", NFSE_CAMPO(Tomador.RazaoSocial)},
  };
  return t;
}

void Conferir(const TNFSe& n) {
  EXPECT_EQ(n.Numero, "15");
  EXPECT_EQ(n.DataEmissao, platform::EncodeDate(2024, 3, 5) + platform::EncodeTime(14, 30, 0, 0));
  EXPECT_EQ(n.Competencia, platform::EncodeDate(2024, 3, 1));
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 1234.56);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.Aliquota, 0.025);
  EXPECT_EQ(n.Situacao, 2);
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "11222333000181");
  EXPECT_EQ(n.Tomador.RazaoSocial, "");  // missing: stored empty
}

TEST(TabelaLeitura, MesmasLinhasLeemXmlEJson) {
  dfe::TVORuXmlDocument doc;
  // The prefixed "n:numero" still matches "numero", and " 15 " is read as "15". "1.234,56" becomes
  // 1234.56, "cod 2" becomes 2, and the document keeps only its digits.
  doc.LoadFromXml("<n:nota xmlns:n=\"urn:x\"><n:numero> 15 </n:numero><emissao>2024-03-05T14:30:00</emissao>"
                  "<competencia>01/03/2024</competencia><valores><servicos>1.234,56</servicos>"
                  "<aliquota>0.025</aliquota></valores><situacao>cod 2</situacao>"
                  "<tomador><documento>11.222.333/0001-81</documento></tomador></n:nota>");
  TNFSe xml;
  xml.Tomador.RazaoSocial = "antes";
  LerCampos(doc.Root(), xml, Tabela());
  Conferir(xml);

  // Here numero is a JSON number and situacao a string; they still read as "15" and 2, the same as
  // the XML.
  const json::TJson j = json::TJson::parse(
      R"({"numero":15,"emissao":"2024-03-05T14:30:00","competencia":"01/03/2024",
          "valores":{"servicos":1234.56,"aliquota":2.5e-2},"situacao":"2",
          "tomador":{"documento":"11.222.333/0001-81"}})");
  TNFSe js;
  js.Tomador.RazaoSocial = "antes";
  LerCampos(&j, js, Tabela());
  Conferir(js);
}

TEST(TabelaLeitura, GrupoAusenteNadaMudaEDataInvalidaLevanta) {
  TNFSe n;
  n.Numero = "antes";
  // A null node or null JSON changes nothing, whichever overload is used.
  LerCampos(static_cast<const dfe::TVORuXmlNode*>(nullptr), n, Tabela());
  LerCampos(static_cast<const json::TJson*>(nullptr), n, Tabela());
  EXPECT_EQ(n.Numero, "antes");

  dfe::TVORuXmlDocument doc;
  doc.LoadFromXml("<nota><competencia>32/13/2024</competencia></nota>");
  // Day 32 of month 13 is not a valid date, so reading it throws instead of storing a value.
  EXPECT_ANY_THROW(LerCampos(doc.Root(), n, Tabela()));
}

TEST(TabelaLeitura, ItensDeUmaLista) {
  static const TTabelaLeitura<TItemServicoCollectionItem> kItem{
      {"descricao", NFSE_CAMPO(Descricao)},
      {"quantidade", NFSE_CAMPO(Quantidade), tcDe6},
      {"situacao", NFSE_CAMPO(SituacaoTributaria), tcInt},
  };
  dfe::TVORuXmlDocument doc;
  doc.LoadFromXml("<itens><item><descricao>A</descricao><quantidade>2.5</quantidade></item>"
                  "<item><descricao>B</descricao><situacao>7</situacao></item></itens>");
  TNFSe n;
  // Each "item" child, in any namespace, appends a new item and fills it from its own node.
  for (const dfe::TVORuXmlNode* item : doc.Root()->Childrens().FindAllAnyNs("item"))
    LerCampos(item, n.Servico.ItemServico.New(), kItem);
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  EXPECT_EQ(n.Servico.ItemServico.Items(0).Descricao, "A");
  EXPECT_DOUBLE_EQ(n.Servico.ItemServico.Items(0).Quantidade, 2.5);
  EXPECT_EQ(n.Servico.ItemServico.Items(1).SituacaoTributaria, 7);
  // The second item has no quantidade, so it keeps the default 0.
  EXPECT_DOUBLE_EQ(n.Servico.ItemServico.Items(1).Quantidade, 0);
}

}  // namespace
}  // namespace nfse::leitura
