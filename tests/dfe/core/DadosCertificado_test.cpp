/*
 * Checks that TDadosCertificado splits its display fields out of distinguished-name strings and
 * resets completely, and that TListaCertificados owns what it holds. The fields are read as plain
 * members right after a setter call, so the splitting happens inside SetSubjectName and
 * SetIssuerName.
 */
#include "dfe/core/DadosCertificado.h"

#include <gtest/gtest.h>

#include <stdexcept>

using dfe::TDadosCertificado;
using dfe::TListaCertificados;

namespace {

// Name and document come from the CN value split at the colon. A number failing its check digit
// still gives the name but no document, an eleven-digit number is kept in CNPJ too, and a subject
// without CN leaves both empty.
TEST(DadosCertificado, SubjectNameFillsRazaoSocialAndDocument) {
  struct Case {
    const char* subject;
    const char* razao;
    const char* cnpj;
  } cases[] = {
      {"C=BR, O=ICP-Brasil, CN=EMPRESA TESTE LTDA:11222333000181, OU=AR", "EMPRESA TESTE LTDA",
       "11222333000181"},
      {"CN=EMPRESA TESTE LTDA:11222333000181", "EMPRESA TESTE LTDA", "11222333000181"},
      {"C=BR, CN=FULANO DE TAL:12345678909, OU=PF A3", "FULANO DE TAL", "12345678909"},
      {"C=BR, CN=EMPRESA SEM DOCUMENTO, OU=Teste", "EMPRESA SEM DOCUMENTO", ""},
      {"CN=EMPRESA:11222333000182, O=X", "EMPRESA", ""},  // wrong check digit
      {"CN=SEM FIM", "SEM FIM", ""},
      {"O=Sem nome comum", "", ""},
  };
  for (const auto& c : cases) {
    TDadosCertificado d;
    d.SetSubjectName(c.subject);
    EXPECT_EQ(d.SubjectName(), c.subject);
    EXPECT_EQ(d.RazaoSocial, c.razao) << c.subject;
    EXPECT_EQ(d.CNPJ, c.cnpj) << c.subject;
  }
}

// The first row expects " RFB v5" dropped from the CN, while the other rows keep the CN whole.
TEST(DadosCertificado, IssuerNameFillsCertificadora) {
  struct Case {
    const char* issuer;
    const char* certificadora;
  } cases[] = {
      {"C=BR, O=ICP-Brasil, CN=AC SOLUTI Multipla RFB v5", "AC SOLUTI Multipla"},
      {"C=BR, CN=AC QUALQUER, OU=Teste", "AC QUALQUER"},
      {"CN=AC FINAL", "AC FINAL"},
      {"O=Sem CN", ""},
  };
  for (const auto& c : cases) {
    TDadosCertificado d;
    d.SetIssuerName(c.issuer);
    EXPECT_EQ(d.Certificadora, c.certificadora) << c.issuer;
  }
}

TEST(DadosCertificado, ClearEmptiesEverything) {
  TDadosCertificado d;
  d.SetSubjectName("CN=X:11222333000181");
  d.NumeroSerie = "01";
  d.DataVenc = 45000;
  d.Tipo = dfe::TSSLTipoCertificado::tpcA1;
  d.Clear();
  EXPECT_EQ(d.SubjectName(), "");
  EXPECT_EQ(d.CNPJ, "");
  EXPECT_EQ(d.NumeroSerie, "");
  EXPECT_EQ(d.DataVenc, 0);
  EXPECT_EQ(d.Tipo, dfe::TSSLTipoCertificado::tpcDesconhecido);
}

// New appends and returns the item for filling, and Add takes ownership and returns its index,
// here 1. GetObject raises std::out_of_range for an index equal to Count and for a negative one.
TEST(ListaCertificados, OwnsItemsAndChecksIndexes) {
  TListaCertificados lista;
  lista.New().NumeroSerie = "A";
  auto item = std::make_unique<TDadosCertificado>();
  item->NumeroSerie = "B";
  EXPECT_EQ(lista.Add(std::move(item)), 1);
  EXPECT_EQ(lista.Count(), 2);
  EXPECT_EQ(lista[1].NumeroSerie, "B");
  auto novo = std::make_unique<TDadosCertificado>();
  novo->NumeroSerie = "C";
  lista.SetObject(0, std::move(novo));
  EXPECT_EQ(lista.GetObject(0).NumeroSerie, "C");
  EXPECT_THROW(lista.GetObject(2), std::out_of_range);
  EXPECT_THROW(lista.GetObject(-1), std::out_of_range);
}

}  // namespace
