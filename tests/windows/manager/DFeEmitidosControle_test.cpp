// The issued-documents searches, selection, XML export and DANFE against the
// real central stand-in with the demo data (company 2 issued the NF-e 9001 to
// 9005 and the CT-e 9001 and 9002; company 1 issued nothing).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/HttpsClient.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "server/CNUtils.h"
#include "server/RestConexaoTrelvano.h"
#include "support/CentralFixture.h"
#include "support/Messages.h"
#include "support/TempDir.h"
#include "windows/manager/DFeEmitidosControle.h"

using namespace manager;
namespace fs = std::filesystem;

namespace {

// The first three tests check the SQL builders and the menu refusal with no server. The fixture
// tests run PesquisaNFeSaida and PesquisaCTeSaida against the running central fixture and pass the
// result to a TDFeEmitidosControle through AplicaNFe or AplicaCTe. They then work on its tables:
// ticking and filtering, writing the visible XMLs, sorting by column, building and requesting a
// DANFE, and closing the lists when the company changes. Filtro gives a 30-day filter for a
// company, Ids reads one column of every row, and LeArquivo reads a whole file as bytes. Expected
// ids come from the demo data, and their order checks each search's ORDER BY.
platform::TDateTime DiasAtras(int dias) { return platform::IncDay(platform::Date(), -dias); }

// 720 hours back from today's date is 30 days, so De is the start of the day 30 days ago and Ate
// is today.
TFiltroEmitidos Filtro(const std::string& empresa = "2") {
  TFiltroEmitidos f;
  f.EmpresaID = empresa;
  f.De = platform::IncHour(platform::Date(), -720);
  f.Ate = platform::Date();
  return f;
}

// An inactive table gives an empty list, which is how a closed list shows. Rows are read by index
// through Cell, without moving the cursor, and each int64 is narrowed to int.
std::vector<int> Ids(const platform::TMemTable& t, const char* campo) {
  std::vector<int> ids;
  if (!t.Active()) return ids;
  const auto c = static_cast<std::size_t>(t.FieldByName(campo).Index());
  for (int r = 0; r < t.RecordCount(); ++r) ids.push_back(static_cast<int>(platform::ValueAsInt64(t.Cell(r, c))));
  return ids;
}

std::string LeArquivo(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SqlEmitidos, PedacosDaPesquisa) {
  struct Caso {
    const char* nome;
    std::string campo, texto, ordem;
    bool cte;
    // The SQL only has to contain this piece, not equal it.
    std::string esperado;  // a piece the SQL holds
  };
  const std::vector<Caso> casos = {
      {"numero sem aspas e com dois espaços", "Número", "123", "Número", false, " AND NFSAIDA_NUMERO =  123 "},
      {"numero aparado", "Número", "  77 ", "Número", false, " AND NFSAIDA_NUMERO =  77 AND"},
      {"chave entre sinais de por cento", "Chave", "3519", "Chave", false,
       " AND NFSAIDA_CHAVE LIKE '%3519%' AND NFSAIDA_SITUACAO = '1' ORDER BY NFSAIDA_CHAVE ASC"},
      {"aspas dobradas no nome", "Emitente", "D'AGUA", "Emitente", false,
       " AND NFSAIDA_RAZAO_DEST LIKE '%D''AGUA%' AND NFSAIDA_SITUACAO = '1' ORDER BY NFSAIDA_RAZAO_DEST ASC"},
      {"texto vazio nada acrescenta", "Chave", "   ", "Data de Emissão", false,
       "23:59:59' AND NFSAIDA_SITUACAO = '1' ORDER BY NFSAIDA_DATA_EMISSAO ASC"},
      {"cte por número", "Número", "311", "Número", true, " AND CTESAIDA_NUMERO =  311 ORDER BY CTESAIDA_NUMERO"},
      {"cte por remetente", "Emitente", "EXEMPLO", "Emitente", true,
       " AND CTESAIDA_RAZAO_REMETENTE LIKE '%EXEMPLO%' ORDER BY CTESAIDA_RAZAO_REMETENTE"},
      {"cte por data de emissão", "Chave", "", "Data de Emissão", true, " ORDER BY CTESAIDA_DATA_HORA_EMISSAO"},
  };
  // A fixed company "7" and a fixed month make the period text predictable. Each piece is then
  // looked up in the NFe or CT-e select. The number is put in unquoted after two spaces, spaces
  // only add nothing, and only the NFe select adds the situation '1'.
  for (const auto& c : casos) {
    TFiltroEmitidos f = Filtro("7");
    f.De = platform::EncodeDate(2025, 3, 1);
    f.Ate = platform::EncodeDate(2025, 3, 31);
    f.Campo = c.campo;
    f.Texto = c.texto;
    f.Ordem = c.ordem;
    const std::string sql = c.cte ? SqlCTeSaida(f) : SqlNFeSaida(f);
    EXPECT_NE(sql.find(c.esperado), std::string::npos) << c.nome << "\n" << sql;
  }
  const TFiltroEmitidos f = [] {
    TFiltroEmitidos f = Filtro("7");
    f.De = platform::EncodeDate(2025, 3, 1);
    f.Ate = platform::EncodeDate(2025, 3, 31);
    return f;
  }();
  // The whole default texts: the NFe select adds the tick column and the situation, while the CT-e
  // select has neither.
  EXPECT_EQ(SqlNFeSaida(f),
            "SELECT SD.*, '0' AS seleciona FROM dbo.NF_SAIDA SD WHERE SD.NFSAIDA_FK_EMPRESA = 7 AND "
            "NFSAIDA_DATA_EMISSAO BETWEEN '01.03.2025 00:00:00' AND '31.03.2025 23:59:59' AND NFSAIDA_SITUACAO = "
            "'1' ORDER BY NFSAIDA_DATA_EMISSAO ASC");
  EXPECT_EQ(SqlCTeSaida(f),
            "SELECT C.* FROM dbo.CT_SAIDA C WHERE C.CTESAIDA_FK_EMPRESA = 7 AND CTESAIDA_DATA_HORA_EMISSAO BETWEEN "
            "'01.03.2025 00:00:00' AND '31.03.2025 23:59:59' ORDER BY CTESAIDA_DATA_HORA_EMISSAO");
}

TEST(SqlEmitidos, NumeroSoAceitaDigitos) {
  // With the default field a number search must be digits only. Sign, point, letters, injected SQL
  // and a ten-digit number are all refused with the same message, while nine digits pass.
  for (const std::string texto : {"1 OR 1=1", "1;DELETE FROM NF_SAIDA", "12a", "-5", "1.5", "1234567890"}) {
    TFiltroEmitidos f = Filtro();
    f.Texto = texto;
    EXPECT_EQ(testsupport::MessageOf([&] { SqlNFeSaida(f); }), kNumeroSoDigitos) << texto;
    EXPECT_EQ(testsupport::MessageOf([&] { SqlCTeSaida(f); }), kNumeroSoDigitos) << texto;
  }
  TFiltroEmitidos f = Filtro();
  f.Texto = "123456789";
  EXPECT_NO_THROW(SqlNFeSaida(f));
  f.EmpresaID = "2 OR 1=1";
  // A bad company id is refused with EPesquisaRecusada, not with the digits message.
  EXPECT_THROW(SqlNFeSaida(f), EPesquisaRecusada);
}

TEST(SqlEmitidos, RecusasDoBlocoDoMenu) {
  admin::TDadosBasico d;
  d.EmpresaAtivaID = "2";
  // Checks run in order: no data, then the profile flag, which must be exactly "S", then the
  // active company. So a valid profile with no company gets the company message.
  EXPECT_EQ(RecusaDFeEmitidos(nullptr, nullptr), "Erro.");
  d.UsuarioFuncionarioPelm = "N";
  EXPECT_EQ(RecusaDFeEmitidos(&d, nullptr), "Usuario ativo não tem perfil definido.");
  d.UsuarioFuncionarioPelm = "";  // not "S": refused as well
  EXPECT_EQ(RecusaDFeEmitidos(&d, nullptr), "Usuario ativo não tem perfil definido.");
  d.UsuarioFuncionarioPelm = "S";
  EXPECT_EQ(RecusaDFeEmitidos(&d, nullptr), "");
  d.EmpresaAtivaID.clear();
  EXPECT_EQ(RecusaDFeEmitidos(&d, nullptr), "Ative uma empresa antes de continuar!");
}

class Emitidos : public testsupport::CentralFixture {};

// One search of a list: how the default filter is changed and the ids expected, in order.
struct CasoLista {
  // One list search: ajusta changes the 30-day company-2 filter, and esperado lists the ids in the
  // order the search returns them.
  const char* nome;
  void (*ajusta)(TFiltroEmitidos&);
  std::vector<int> esperado;
};

// Opens company 2 and lists its authorised notes of the default period.
void AbreDaEmpresa2(TDFeEmitidosControle& controle) {
  // The helper uses ASSERT in a void function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop the test when it fails. ChamaForm must run before Filtro gives company 2's filter.
  admin::TDadosBasico d;
  d.EmpresaAtivaID = "2";
  controle.ChamaForm(d);
  platform::TMemTable lida;
  ASSERT_TRUE(PesquisaNFeSaida(controle.Filtro(), lida).Ok);
  ASSERT_TRUE(controle.AplicaNFe(lida));
  ASSERT_EQ(controle.tableNFe.RecordCount(), 3);
}

void ConfereCasos(const std::vector<CasoLista>& casos, TLeitura (*pesquisa)(const TFiltroEmitidos&, platform::TMemTable&),
                  const char* campoID) {
  // The search is passed as a function pointer so NFe and CT-e share this loop. Each case reads
  // into a new table.
  for (const auto& c : casos) {
    TFiltroEmitidos f = Filtro();
    c.ajusta(f);
    platform::TMemTable lida;
    const TLeitura r = pesquisa(f, lida);
    ASSERT_TRUE(r.Ok) << c.nome << ": " << r.Erro;
    EXPECT_EQ(Ids(lida, campoID), c.esperado) << c.nome;
  }
}

TEST_F(Emitidos, ListasEFiltrosDaNFe) {
  // With all situations, the cancelled 9004 only appears in the 60-day window. The number of a
  // cancelled note finds nothing under the default authorised situation. The issuer field matches
  // part of the recipient's name in any case, and an apostrophe gives an empty result instead of
  // an error.
  const std::vector<CasoLista> casos = {
      {"autorizadas dos últimos 30 dias, por emissão", [](TFiltroEmitidos&) {}, {9001, 9002, 9003}},
      {"todas", [](TFiltroEmitidos& f) { f.Situacao = "Todas"; }, {9001, 9002, 9005, 9003}},
      {"todas em 60 dias", [](TFiltroEmitidos& f) { f.Situacao = "Todas"; f.De = DiasAtras(60); },
       {9004, 9001, 9002, 9005, 9003}},
      {"canceladas", [](TFiltroEmitidos& f) { f.Situacao = "Cancelado"; f.De = DiasAtras(60); }, {9004}},
      {"denegadas", [](TFiltroEmitidos& f) { f.Situacao = "Denegado"; }, {9005}},
      {"por número", [](TFiltroEmitidos& f) { f.Texto = "1547"; }, {9002}},
      {"número de nota cancelada fora da situação", [](TFiltroEmitidos& f) { f.Texto = "1544"; }, {}},
      {"destinatário por parte do nome",
       [](TFiltroEmitidos& f) { f.Campo = "Emitente"; f.Texto = "usinagem"; }, {9001}},
      {"ordem por número", [](TFiltroEmitidos& f) { f.Situacao = "Todas"; f.Ordem = "Número"; },
       {9001, 9002, 9003, 9005}},
      {"emitida hoje", [](TFiltroEmitidos& f) { f.De = platform::Date(); }, {9003}},
      {"nome com aspas não quebra a pesquisa",
       [](TFiltroEmitidos& f) { f.Campo = "Emitente"; f.Texto = "D'AGUA"; }, {}},
  };
  ConfereCasos(casos, PesquisaNFeSaida, "NFSAIDA_ID");

  // The columns arrive typed: number, value, dates, the XML's bytes and the tick.
  platform::TMemTable lida;
  ASSERT_TRUE(PesquisaNFeSaida(Filtro(), lida).Ok);
  // The id column holds int64, so Locate gets an int64.
  ASSERT_TRUE(lida.Locate("NFSAIDA_ID", std::int64_t{9002}));
  EXPECT_EQ(lida.FieldByName("NFSAIDA_NUMERO").AsInteger(), 1547);
  EXPECT_GT(lida.FieldByName("NFSAIDA_VALOR").AsFloat(), 0.0);
  EXPECT_TRUE(platform::SameDate(lida.FieldByName("NFSAIDA_DATA_EMISSAO").AsDateTime(), DiasAtras(3)));
  EXPECT_NE(lida.FieldByName("NFSAIDA_XML_AUTORIZADO").AsBytes().find("<nfeProc"), std::string::npos);
  EXPECT_FALSE(lida.FieldByName("seleciona").AsBoolean());
  EXPECT_EQ(lida.FieldByName("NFSAIDA_SIT_NF_PELM").AsString(), "C");

  // By a piece of one note's key.
  const std::string chave = lida.FieldByName("NFSAIDA_CHAVE").AsString();
  ASSERT_EQ(chave.size(), 44u);
  TFiltroEmitidos porChave = Filtro();
  porChave.Campo = "Chave";
  // Twenty characters from the middle of the 44-character key are enough to find only 9002.
  porChave.Texto = chave.substr(20, 20);
  platform::TMemTable uma;
  ASSERT_TRUE(PesquisaNFeSaida(porChave, uma).Ok);
  EXPECT_EQ(Ids(uma, "NFSAIDA_ID"), std::vector<int>{9002});

  // A company without issued notes: an empty list.
  TDFeEmitidosControle controle;
  platform::TMemTable vazia;
  ASSERT_TRUE(PesquisaNFeSaida(Filtro("1"), vazia).Ok);
  // An empty result is refused and leaves no current note, so the current id reads 0.
  EXPECT_FALSE(controle.AplicaNFe(vazia));
  EXPECT_EQ(controle.NFSaidaIDAtual(), 0);
}

TEST_F(Emitidos, ListasEFiltrosDoCTe) {
  const std::vector<CasoLista> casos = {
      {"últimos 30 dias por emissão", [](TFiltroEmitidos&) {}, {9001, 9002}},
      {"por número", [](TFiltroEmitidos& f) { f.Texto = "311"; }, {9002}},
      {"por remetente", [](TFiltroEmitidos& f) { f.Campo = "Emitente"; f.Texto = "VILA VELHA"; }, {9001, 9002}},
      {"emitido hoje", [](TFiltroEmitidos& f) { f.De = platform::Date(); }, {9002}},
      {"por número em ordem de número", [](TFiltroEmitidos& f) { f.Ordem = "Número"; }, {9001, 9002}},
  };
  ConfereCasos(casos, PesquisaCTeSaida, "CTESAIDA_ID");

  // A search without result closes the list.
  TDFeEmitidosControle controle;
  platform::TMemTable lida;
  ASSERT_TRUE(PesquisaCTeSaida(Filtro(), lida).Ok);
  // AplicaCTe accepts rows and keeps them. A search with no rows is refused and closes the table
  // instead of leaving the old rows shown.
  EXPECT_TRUE(controle.AplicaCTe(lida));
  EXPECT_EQ(controle.tableCTe.RecordCount(), 2);
  TFiltroEmitidos nada = Filtro();
  nada.Texto = "999";
  platform::TMemTable vazia;
  ASSERT_TRUE(PesquisaCTeSaida(nada, vazia).Ok);
  EXPECT_FALSE(controle.AplicaCTe(vazia));
  EXPECT_FALSE(controle.tableCTe.Active());
}

TEST_F(Emitidos, ServidorAusenteDeixaAListaComoEstava) {
  testsupport::ApontaParaServidorAusente(home.path());
  platform::TMemTable lida;
  const TLeitura r = PesquisaNFeSaida(Filtro(), lida);
  EXPECT_FALSE(r.Ok);
  // Failure is returned in the result, not thrown, and its text starts with "ERRO".
  EXPECT_EQ(r.Erro.rfind("ERRO", 0), 0u);
}

TEST_F(Emitidos, SelecaoEGravacaoDoXml) {
  TDFeEmitidosControle controle;
  ASSERT_NO_FATAL_FAILURE(AbreDaEmpresa2(controle));

  // Nothing ticked: refused, the list unfiltered again.
  EXPECT_FALSE(controle.FiltraSelecionados());
  EXPECT_FALSE(controle.tableNFe.Filtered());
  EXPECT_EQ(controle.tableNFe.RecordCount(), 3);

  // "Selecionar todos" and back, then one note ticked by hand.
  controle.SelecionaTodos(true);
  EXPECT_TRUE(controle.FiltraSelecionados());
  EXPECT_EQ(controle.tableNFe.RecordCount(), 3);
  // The filter must be removed before unticking, or the untick would only reach the rows the
  // filter shows.
  controle.RemoveFiltroNFe();
  controle.SelecionaTodos(false);
  ASSERT_TRUE(controle.tableNFe.Locate("NFSAIDA_ID", std::int64_t{9001}));
  controle.tableNFe.Edit();
  controle.tableNFe.FieldByName("seleciona").SetAsBoolean(true);
  controle.tableNFe.Post();
  const std::string chave = controle.tableNFe.FieldByName("NFSAIDA_CHAVE").AsString();
  const std::string xml = controle.tableNFe.FieldByName("NFSAIDA_XML_AUTORIZADO").AsBytes();
  ASSERT_TRUE(controle.FiltraSelecionados());
  // Only the rows the filter leaves visible are exported, here the single ticked note.
  auto notas = controle.XmlsVisiveis();
  ASSERT_EQ(notas.size(), 1u);
  EXPECT_EQ(notas[0].Chave, chave);

  // One note with XML, one without, one whose key would leave the folder.
  testsupport::TempDir pasta;
  // A note with empty XML counts as SemXml and writes nothing.
  notas.push_back({"35250311444777000161550010000099991000099999", "", false});
  notas.push_back({"../fora", "<xml/>", true});
  std::ofstream(pasta.path() / (chave + "-NFe.xml")) << "antigo";  // replaced
  // The key "../fora" would leave the folder, so it counts as a failure and no file appears above
  // the folder. The existing file for the good note is replaced with the stored XML bytes, and it
  // is the only file left in the folder.
  const TResultadoXml r = GravaXMLSelecionados(pasta.path(), notas);
  EXPECT_EQ(r.Gravados, 1);
  EXPECT_EQ(r.SemXml, 1);
  ASSERT_EQ(r.Falhas.size(), 1u);
  EXPECT_NE(r.Falhas[0].find("../fora"), std::string::npos);
  EXPECT_FALSE(fs::exists(pasta.path().parent_path() / "fora-NFe.xml"));
  EXPECT_EQ(LeArquivo(pasta.path() / (chave + "-NFe.xml")), xml);
  std::size_t arquivos = 0;
  for (const auto& e : fs::directory_iterator(pasta.path())) arquivos += e.is_regular_file();
  EXPECT_EQ(arquivos, 1u);

  // A folder that cannot be written: every note fails.
  const TResultadoXml semPasta = GravaXMLSelecionados(pasta.path() / "nao-existe", {notas[0]});
  // With a missing folder, no note can be written and Ok reports failure.
  EXPECT_FALSE(semPasta.Ok());
  EXPECT_EQ(semPasta.Gravados, 0);
}

TEST_F(Emitidos, OrdenacaoPeloCabecalho) {
  TDFeEmitidosControle controle;
  TFiltroEmitidos f = Filtro();
  f.Situacao = "Todas";
  platform::TMemTable lida;
  ASSERT_TRUE(PesquisaNFeSaida(f, lida).Ok);
  controle.AplicaNFe(lida);
  // OrdenaNFe sets the table's index to the column. An unknown column leaves the previous index in
  // place.
  controle.OrdenaNFe("NFSAIDA_NUMERO");
  EXPECT_EQ(Ids(controle.tableNFe, "NFSAIDA_ID"), (std::vector<int>{9001, 9002, 9003, 9005}));
  controle.OrdenaNFe("NFSAIDA_RAZAO_DEST");
  EXPECT_EQ(Ids(controle.tableNFe, "NFSAIDA_ID").front(), 9001);  // INDUSTRIA ... before SUPERMERCADO ...
  controle.OrdenaNFe("NAO_EXISTE");  // ignored
  EXPECT_EQ(controle.tableNFe.IndexFieldNames(), "NFSAIDA_RAZAO_DEST");
}

TEST_F(Emitidos, DanfeDeNotaEmitidaPeloServicoDeRelatorios) {
  TDFeEmitidosControle controle;
  ASSERT_NO_FATAL_FAILURE(AbreDaEmpresa2(controle));
  ASSERT_TRUE(controle.tableNFe.Locate("NFSAIDA_ID", std::int64_t{9001}));
  EXPECT_TRUE(controle.PossuiXMLAutorizado());

  const TPedidoDanfe p = controle.PreparaDanfe();
  // The file name is the digits of the note id (9001) at the end of a numeric prefix.
  EXPECT_EQ(p.NFSaidaID, "9001");
  ASSERT_GT(p.NomeArquivo.size(), 4u);
  EXPECT_EQ(p.NomeArquivo.substr(p.NomeArquivo.size() - 4), "9001");
  EXPECT_TRUE(TCNUtils::isNumeric(p.NomeArquivo));
  EXPECT_LT(std::stoll(p.NomeArquivo.substr(0, p.NomeArquivo.size() - 4)), 55786581);
  const std::string md5 = TCNUtils::geraMD5("2");
  // The address is host and port, then /Documents/Temp/, the MD5 of the company id and the file
  // name with "-nfe.pdf".
  EXPECT_EQ(p.Endereco, "https://localhost:" + std::to_string(Servidor().port()) + "/Documents/Temp/" + md5 + "/" +
                            p.NomeArquivo + "-nfe.pdf");

  // The request makes the server write the PDF under its data folder at the same relative path,
  // and the file must start with "%PDF-".
  ASSERT_TRUE(SolicitaDanfeSaida(p.NFSaidaID, p.NomeArquivo));
  const fs::path pdf = Servidor().dataDir() / "Documents" / "Temp" / md5 / (p.NomeArquivo + "-nfe.pdf");
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(LeArquivo(pdf).substr(0, 5), "%PDF-");

  // The address serves that file to the program's own fetch (with the
  // server's credentials), and to nobody without them.
  EXPECT_EQ(TRestConexaoTrelvano(std::string()).getArquivo(p.Endereco), LeArquivo(pdf));
  platform::HttpsClient cliente;
  platform::HttpsRequest pedido;
  pedido.url = p.Endereco;
  pedido.caBundle = Servidor().caFile().string();
  pedido.timeoutMs = 15000;
  const platform::HttpsResult resposta = cliente.Execute(pedido);
  EXPECT_EQ(resposta.status, 401);

  // The fixed-address form, and a note the server cannot render.
  {
    // IP=TRUE in the connection file switches the host from localhost to 127.0.0.1. The block
    // closes the file after UpdateFile, so EnderecoDanfe reads the new value.
    platform::TMemIniFile ini(home.path() / "TipoConexao.ini");
    ini.WriteString("CONEXAO", "IP", "TRUE");
    ini.UpdateFile();
  }
  EXPECT_EQ(EnderecoDanfe("7", "X1"), "https://127.0.0.1:" + std::to_string(Servidor().port()) + "/Documents/Temp/" +
                                          TCNUtils::geraMD5("7") + "/X1-nfe.pdf");
  // A note the server cannot render makes the request return false.
  EXPECT_FALSE(SolicitaDanfeSaida("999999", "RECUSADO1"));
}

TEST_F(Emitidos, NovaEmpresaFechaAsListas) {
  // The last company is held by the class, not the instance, so it is cleared here to make this
  // test's first ChamaForm count as a new company.
  TDFeEmitidosControle::EsqueceUltimaEmpresa();
  TDFeEmitidosControle controle;
  admin::TDadosBasico d;
  d.EmpresaAtivaID = "2";
  d.EmpresaAtivaRazao = "COMERCIO EXEMPLO DE VILA VELHA LTDA";
  d.EmpresaAtivaCNPJ = "11.444.777/0001-61";
  d.EmpresaAtivaMunicipio = "Vila Velha";
  d.EmpresaAtivaUF = "ES";
  EXPECT_TRUE(controle.ChamaForm(d));
  // The header is the company name, then a line with CNPJ, city and state joined by " - ".
  EXPECT_EQ(controle.Cabecalho(), "COMERCIO EXEMPLO DE VILA VELHA LTDA\n11.444.777/0001-61 - Vila Velha - ES");
  platform::TMemTable lida;
  ASSERT_TRUE(PesquisaNFeSaida(controle.Filtro(), lida).Ok);
  controle.AplicaNFe(lida);
  // The same company again returns false and keeps the loaded list. Another company returns true,
  // closes both lists and moves the filter to its id.
  EXPECT_FALSE(controle.ChamaForm(d));  // the same company keeps its lists
  EXPECT_EQ(controle.tableNFe.RecordCount(), 3);
  d.EmpresaAtivaID = "1";
  EXPECT_TRUE(controle.ChamaForm(d));
  EXPECT_FALSE(controle.tableNFe.Active());
  EXPECT_FALSE(controle.tableCTe.Active());
  EXPECT_EQ(controle.Filtro().EmpresaID, "1");
}

}  // namespace
