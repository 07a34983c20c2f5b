// The management window's selects run through the real central stand-in
// with the demo data of company 2, beside rows of company 1 that must never
// appear in company 2's lists.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <set>

#include "platform/DateTime.h"
#include "GerenciarFixture.h"
#include "support/BancoCentral.h"
#include "windows/manager/ConsultasGerenciar.h"
#include "windows/manager/GerenciarDFeControle.h"
#include "windows/manager/RepositorioGerenciar.h"
#include "windows/manager/TabelasGerenciar.h"

namespace manager_ListasNoServidor_test {

using namespace gerenciar;
using gerenciar::TLeitura;
using platform::TMemTable;

namespace {

class ListasNoServidor : public gerenciarteste::ServidorGerenciar {
 protected:
  static platform::TDateTime Hoje() { return platform::Date(); }

  // Runs `sql`; every row must be of company 2 (`campoEmpresa`); returns the ids.
  static std::set<int> LeDaEmpresa2(void (*declara)(TMemTable&), const std::string& sql, const char* campoId,
                                    const char* campoEmpresa) {
    // The table gets its fields from `declara` before the read, so the select's columns and the
    // FieldByName lookups below find them.
    TMemTable t;
    declara(t);
    const TLeitura r = LeTabela(t, sql);
    // A failed read is only an expectation failure: the loop then walks whatever rows came back,
    // usually none, and the caller compares an empty set.
    EXPECT_TRUE(r.Ok) << r.Erro << "\n" << sql;
    std::set<int> ids;
    for (t.First(); !t.Eof(); t.Next()) {
      // Checked row by row, so one stray company 1 row fails the test even when the set of ids
      // happens to match.
      EXPECT_EQ(t.FieldByName(campoEmpresa).AsInteger(), 2) << sql;
      ids.insert(t.FieldByName(campoId).AsInteger());
    }
    return ids;
  }
};

// The last 45 days: the demo's recent documents, not its old ones.
TFiltroNFe FiltroDoMes() {
  // Fields not set here keep TFiltroNFe's defaults, which the first case below relies on; 7201,
  // issued two days back, falls inside these 45 days.
  TFiltroNFe f;
  f.De = platform::Date() - 45;
  f.Ate = platform::Date();
  return f;
}

// Each case starts from FiltroDoMes, applies its own adjustment and compares the ids read. Company
// 1's notes 7101 ("4521"), 7102 ("18230") and 7103 ("1240") share numbers and the issuer "PAULISTA
// FIXADORES DA OUTRA EMPRESA" with company 2's, so cases such as "4521" or "PAULISTA%FIXADORES"
// would also match them if the company filter were lost.
TEST_F(ListasNoServidor, ListasDeNFeTrazemSoAEmpresaAtiva) {
  const struct {
    const char* nome;
    std::function<void(TFiltroNFe&)> ajusta;
    std::set<int> esperados;
  } casos[] = {
      {"padrões: não manifestadas ou com ciência do período", [](TFiltroNFe&) {}, {9001, 9003, 9004, 7201}},
      {"número sem período", [](TFiltroNFe& f) { f.Pesquisa = "4521"; }, {9001}},
      // The "%" reaches the server as typed, inside the quoted pattern.
      {"número com '%'", [](TFiltroNFe& f) { f.Pesquisa = "45%1"; }, {9001}},
      {"número com '/'", [](TFiltroNFe& f) { f.Pesquisa = "4521/"; }, {}},
      {"emitente com '%' no meio",
       [](TFiltroNFe& f) {
         f.CampoPesquisa = TCampoPesquisa::Emitente;
         f.Pesquisa = "PAULISTA%FIXADORES";
         f.Manifesto = TManifestoNFe::Todas;
       },
       {9002}},
      {"emitente com '/'",
       [](TFiltroNFe& f) {
         f.CampoPesquisa = TCampoPesquisa::Emitente;
         f.Pesquisa = "A/B";
         f.Manifesto = TManifestoNFe::Todas;
       },
       {}},
      {"data de confirmação", [](TFiltroNFe& f) { f.TipoData = TTipoData::Confirmacao; }, {9002}},
      {"Confirmadas com data de emissão", [](TFiltroNFe& f) { f.Manifesto = TManifestoNFe::Confirmadas; }, {9002}},
      {"data da ciência", [](TFiltroNFe& f) { f.TipoData = TTipoData::Ciencia; }, {9003}},
      {"data de download, todas as situações",
       [](TFiltroNFe& f) {
         f.TipoData = TTipoData::Download;
         f.Manifesto = TManifestoNFe::Todas;
         f.Situacao = TSituacaoDocumento::Todas;
       },
       {9001, 9002, 9003, 9004, 9005, 9006, 7201}},
      {"canceladas", [](TFiltroNFe& f) {
         f.Manifesto = TManifestoNFe::Todas;
         f.Situacao = TSituacaoDocumento::Cancelado;
       }, {9005}},
      {"categorias", [](TFiltroNFe& f) {
         f.Manifesto = TManifestoNFe::Todas;
         f.Categorias = {"9502", "9503"};
       }, {9002, 9006}},
      {"utilização concluída", [](TFiltroNFe& f) {
         f.Manifesto = TManifestoNFe::Todas;
         f.Situacao = TSituacaoDocumento::Todas;
         f.Utilizacao = TUtilizacao::Concluida;
       }, {9002, 7201}},  // a note without items has none pending
      {"um só dia: o de hoje inteiro",
       [](TFiltroNFe& f) {
         // Company 1's notes, issued 0.01 days (about 14 minutes) ago, also fall on this day; only
         // company 2's 9001 is expected, and 7201, two days old, stays out.
         f.De = f.Ate = platform::Date();
         f.Manifesto = TManifestoNFe::Todas;
       },
       {9001}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TFiltroNFe f = FiltroDoMes();
    c.ajusta(f);
    // "2" is the active company's id passed to the select builder; every row read must carry it.
    EXPECT_EQ(LeDaEmpresa2(DeclaraNotaFiscal, MontaSQLNFe(f, "2"), "NFE_ID", "NFE_FK_EMPRESA"), c.esperados);
  }
  // Confirmed-notes select of the report.
  EXPECT_EQ(LeDaEmpresa2(DeclaraNotaFiscal, MontaSQLConfirmadas(FiltroDoMes(), "2"), "NFE_ID", "NFE_FK_EMPRESA"),
            std::set<int>{9002});
}

// Searches by number 4521 so the single row 9001 carries the columns filled beside the note
// itself: texts for state and manifest, purchase order, cost centre, item type, category and the
// unticked selection flag.
TEST_F(ListasNoServidor, ColunasCalculadasDaListaDeNFe) {
  TFiltroNFe f = FiltroDoMes();
  f.Pesquisa = "4521";
  TMemTable t;
  DeclaraNotaFiscal(t);
  ASSERT_TRUE(LeTabela(t, MontaSQLNFe(f, "2")).Ok);
  ASSERT_EQ(t.RecordCount(), 1);
  t.First();
  EXPECT_EQ(t.FieldByName("NFSITUACAO").AsString(), "Autorizada");
  EXPECT_EQ(t.FieldByName("NFATUAL").AsString(), "Não Manifestada");
  EXPECT_EQ(t.FieldByName("PC").AsString(), "PC-2025-014-PC-2025-014");
  EXPECT_EQ(t.FieldByName("CENTROCUSTO").AsInteger(), 3);
  EXPECT_EQ(t.FieldByName("TIPOITEM").AsInteger(), 2);
  EXPECT_EQ(t.FieldByName("CAT_DESCRICAO").AsString(), "MERCADORIAS PARA REVENDA");
  EXPECT_FALSE(t.FieldByName("selecionar").AsBoolean());
  EXPECT_GT(t.FieldByName("NFE_VALOR").AsFloat(), 0);
  // Greater than Date() means issued today after its start, matching the one-day case above.
  EXPECT_GT(t.FieldByName("NFE_DATA_EMISSAO").AsDateTime(), platform::Date());
  EXPECT_EQ(t.FieldByName("NFE_CHAVE").AsString().size(), 44u);
}

TEST_F(ListasNoServidor, ListasDeCTeENFSe) {
  TFiltroCTe cte;
  cte.De = InicioPeriodoPadrao(Hoje());
  cte.Ate = Hoje();
  EXPECT_EQ(LeDaEmpresa2(DeclaraNotaFiscal, MontaSQLCTe(cte, "2"), "NFE_ID", "NFE_FK_EMPRESA"),
            (std::set<int>{9011, 9012, 9013}));
  // 1240 is also company 1's note 7103, so a single id shows the number search stays inside
  // company 2.
  cte.Pesquisa = "1240";
  EXPECT_EQ(LeDaEmpresa2(DeclaraNotaFiscal, MontaSQLCTe(cte, "2"), "NFE_ID", "NFE_FK_EMPRESA"), std::set<int>{9012});
  cte.Pesquisa.clear();
  // The manifest filter is only set here together with FiltrosExtras; Desacordo narrows the three
  // CT-e to 9013.
  cte.FiltrosExtras = true;
  cte.Manifesto = TManifestoCTe::Desacordo;
  EXPECT_EQ(LeDaEmpresa2(DeclaraNotaFiscal, MontaSQLCTe(cte, "2"), "NFE_ID", "NFE_FK_EMPRESA"), std::set<int>{9013});

  TFiltroNFSe nfse;
  nfse.De = InicioPeriodoPadrao(Hoje());
  nfse.Ate = Hoje();
  EXPECT_EQ(LeDaEmpresa2(DeclaraNFSe, MontaSQLNFSe(nfse, "2"), "NFSTM_ID", "NFSTM_FK_EMPRESA").size(), 3u);
  nfse.CampoPesquisa = TCampoPesquisaNFSe::Numero;
  // Company 1's NFS-e 7121 also has number 4587, yet only one row is expected.
  nfse.Pesquisa = "4587";
  EXPECT_EQ(LeDaEmpresa2(DeclaraNFSe, MontaSQLNFSe(nfse, "2"), "NFSTM_ID", "NFSTM_FK_EMPRESA").size(), 1u);

  // By number, as numbers: "501" before "4587" (the column is text).
  testsupport::ExecutaNoBanco(Servidor().dataDir(),
                              "INSERT OR REPLACE INTO NFS_TOMADOS (NFSTM_ID, NFSTM_FK_EMPRESA, NFSTM_NUMERO, "
                              "NFSTM_DATA_EMISSAO) VALUES (97001, 2, '501', datetime('now', 'localtime')), "
                              "(97002, 2, '98', datetime('now', 'localtime'))");
  // With rows "501" and "98" added, a text order would give "4587", "501", "98"; the numeric check
  // requires 98, then 501, then 4587, among at least five rows.
  TFiltroNFSe porNumero;
  porNumero.De = InicioPeriodoPadrao(Hoje());
  porNumero.Ate = Hoje();
  TMemTable t;
  DeclaraNFSe(t);
  ASSERT_TRUE(LeTabela(t, MontaSQLNFSe(porNumero, "2")).Ok);
  std::vector<std::int64_t> numeros;
  for (t.First(); !t.Eof(); t.Next()) numeros.push_back(std::stoll(t.FieldByName("NFSTM_NUMERO").AsString()));
  EXPECT_TRUE(std::is_sorted(numeros.begin(), numeros.end())) << ::testing::PrintToString(numeros);
  EXPECT_GE(numeros.size(), 5u);
  testsupport::ExecutaNoBanco(Servidor().dataDir(), "DELETE FROM NFS_TOMADOS WHERE NFSTM_ID IN (97001, 97002)");
}

TEST_F(ListasNoServidor, EventosXMLEConfiguracao) {
  TMemTable eventos;
  ASSERT_TRUE(CarregaEventosNota(eventos, "9002"));
  ASSERT_EQ(eventos.RecordCount(), 2);
  eventos.First();
  // Note 9002 has two events, read newest first, so the first row is the latest one.
  EXPECT_EQ(eventos.FieldByName("TPE_CODIGO").AsString(), "210200");  // newest first
  EXPECT_GT(eventos.FieldByName("DATAEVENTO").AsDateTime(), 0);
  ASSERT_TRUE(CarregaEventosNota(eventos, "9012"));
  EXPECT_EQ(eventos.FieldByName("TPE_CODIGO").AsString(), "999999");
  std::string erro;
  // A note with no events returns false with an empty error, which tells "none stored" apart from
  // a failed read, where the error is filled in.
  EXPECT_FALSE(CarregaEventosNota(eventos, "9001", &erro));
  EXPECT_EQ(erro, "");

  TMemTable xml;
  EXPECT_TRUE(CarregaXMLNota(xml, "9002"));
  // 7101 was inserted without a stored XML, so the false result comes with no error text.
  EXPECT_FALSE(CarregaXMLNota(xml, "7101", &erro));
  EXPECT_EQ(erro, "");

  // Company 2 uses cost centres: only a client user sees them.
  admin::TDadosBasico cliente;
  cliente.EmpresaAtivaID = "2";
  cliente.UsuarioClientePelm = true;
  // The same controller is reopened with the employee profile; CarregaConfiguracao is run again
  // after AbreEmpresa, so UsaCentroCusto reflects the new user.
  TGerenciarDFeControle c;
  c.AbreEmpresa(cliente);
  EXPECT_TRUE(c.CarregaConfiguracao());
  EXPECT_TRUE(c.UsaCentroCusto());
  admin::TDadosBasico funcionario = cliente;
  funcionario.UsuarioClientePelm = false;
  c.AbreEmpresa(funcionario);
  c.CarregaConfiguracao();
  EXPECT_FALSE(c.UsaCentroCusto());
}

TEST_F(ListasNoServidor, LeituraQueFalhaDaOMotivo) {
  // Points the client settings in `home` at a server that does not answer, so each reader below
  // takes its failure path.
  testsupport::ApontaParaServidorAusente(home.path());
  TMemTable t;
  DeclaraNotaFiscal(t);
  TFiltroNFe f = FiltroDoMes();
  const TLeitura r = LeTabela(t, MontaSQLNFe(f, "2"));
  EXPECT_FALSE(r.Ok);
  // rfind at position 0 checks that the error text starts with "ERRO".
  EXPECT_EQ(r.Erro.rfind("ERRO", 0), 0u) << r.Erro;
  std::string erro;
  TMemTable eventos;
  EXPECT_FALSE(CarregaEventosNota(eventos, "9002", &erro));
  EXPECT_FALSE(erro.empty());
  TMemTable config;
  EXPECT_FALSE(CarregaConfiguracaoEmpresa(config, "2"));
}

}  // namespace

}  // namespace manager_ListasNoServidor_test
