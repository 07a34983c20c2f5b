// Scenarios of the download run's CT-e consult against the real central
// stand-in, with the national service scripted.
#include <gtest/gtest.h>

#include "DownloadFixture.h"
#include "platform/Text.h"
#include "platform/Zip.h"

namespace downloadtest {
namespace {

// Issuer CNPJ used for every CT-e key and document in these scenarios.
const std::string kTransportadora = "02012862000160";

class ConsultaCTe : public DownloadTest {
 protected:
  // Turns off the NF-e consult so only the CT-e path runs.
  TOpcoesConsulta SoCTe() {
    TOpcoesConsulta o;
    o.ConsultarNFe = false;
    return o;
  }
  // Counts every row for the key, event rows included.
  int Linhas(const std::string& chave) {
    return ContaLinhas("SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id() +
                       " AND NFPROC_CHAVE = '" + chave + "'");
  }
  // Leaves out rows that carry event XML, so it reads the document's own row.
  std::string Fila(const std::string& chave, const char* campo) {
    return Valor("SELECT * FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id() + " AND NFPROC_CHAVE = '" +
                     chave + "' AND ISNULL(LEN(NFPROC_XML_EVENTO), 0) = 0",
                 campo);
  }
  // Stored as text with leading zeros; the tests compare it through stod, so "000000000000004"
  // counts as 4.
  std::string UltNSU() {
    return Valor("SELECT CONFIG_UTL_NSU_CTE FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(), "CONFIG_UTL_NSU_CTE");
  }
};

TEST_F(ConsultaCTe, DocumentsAreQueuedOnceAndTheNextRequestStartsAtTheLastNsu) {
  TRestEntityTrelvano seq("", "", false);
  // Registers a copy folder for CT-e; the test expects the saved "<key>-cte.xml" files to be
  // copied into it.
  Insere("CONFIGURACAO_DIR_CTE", {{"CFDIRCTE_ID", platform::TFieldType::ftInteger,
                                   std::to_string(seq.getID("GERA_ID_CONFIG_DIR_CTE"))},
                                  {"CFDIRCTE_FK_EMP", platform::TFieldType::ftInteger, Id()},
                                  {"CFDIRCTE_DIR", platform::TFieldType::ftString, (home.path() / "cte").string()}});
  const auto ontem = platform::Now() - 1;
  const std::string x = Chave(kTransportadora, 11, 57), y = Chave(kTransportadora, 12, 57),
                    z = Chave(kTransportadora, 13, 57);
  // A disagreement event on x, which gives x a second row with code 610110.
  TDocumentoDistribuido evento;
  evento.NSU = "4";
  evento.schema = dfe::TSchemaDFe::schprocEventoCTe;
  evento.XML = "<procEventoCTe/>";
  evento.procEvento.chDFe = x;
  evento.procEvento.tpEvento = dfe::TpcnTpEvento::tePrestDesacordo;
  evento.procEvento.dhEvento = ontem;
  evento.procEvento.emitCNPJ = kTransportadora;
  const std::string w = Chave(kTransportadora, 14, 57);
  // Shares NSU 4 with the event; its cancelled situation is stored as "3".
  TDocumentoDistribuido cancelado = ProcCTe("4", w, kTransportadora, "TRANSPORTADORA", ontem);
  cancelado.resDFe.cSitDFe = dfe::TSituacaoDFe::snCancelado;
  // Two batches: the first ends at NSU 2 of 4 and the second reaches 4. Only the keys in the file
  // lists have saved files, so y has one only in the second run.
  auto roteiro = [&](bool comY) {
    std::vector<std::string> arquivos{x + "-cte.xml"};
    if (comY) arquivos.push_back(y + "-cte.xml");
    return std::deque<Resposta>{
        Lote(138, "2", "4", {ProcCTe("1", x, kTransportadora, "TRANSPORTADORA", ontem),
                             ProcCTe("2", y, kTransportadora, "TRANSPORTADORA", ontem)},
             arquivos),
        Lote(138, "4", "4", {ProcCTe("3", z, kTransportadora, "TRANSPORTADORA", ontem), evento, cancelado},
             {z + "-cte.xml"})};
  };
  NovoControle();
  cteConsulta->distribuicao = roteiro(false);
  Executa(SoCTe());
  // The second request starts at the first batch's ultNSU, "2".
  EXPECT_EQ(cteConsulta->pedidosNSU, (std::vector<std::string>{"0", "2"})) << "no NSU skipped between batches";
  EXPECT_EQ(std::stod(UltNSU()), 4);
  for (const auto& k : {x, y, z}) EXPECT_EQ(Fila(k, "NFPROC_TIPO"), "C") << k;
  EXPECT_EQ(Linhas(x), 2);  // the CT-e and its event
  EXPECT_FALSE(Fila(x, "NFPROC_XML").empty());
  EXPECT_TRUE(Fila(y, "NFPROC_XML").empty()) << "its file was not saved";
  EXPECT_EQ(Fila(w, "NFPROC_SITUACAO_NFE"), "3") << "cancelled";
  EXPECT_EQ(Fila(x, "NFPROC_SITUACAO_NFE"), "1");
  EXPECT_TRUE(fs::exists(home.path() / "cte" / (x + "-cte.xml")));
  // The event's XML travels packed.
  platform::TMemTable ev;
  ev.FieldDefs().Add("NFPROC_XML_EVENTO", platform::TFieldType::ftBlob);
  ev.FieldDefs().Add("NFPROD_COD_EVENTO", platform::TFieldType::ftString);
  ev.Open();
  TRestEntityTrelvano rest("", "", false);
  rest.get(ev, "SELECT NFPROC_XML_EVENTO, NFPROD_COD_EVENTO FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " +
                   Id() + " AND ISNULL(LEN(NFPROC_XML_EVENTO), 0) > 0");
  ASSERT_EQ(ev.RecordCount(), 1);
  EXPECT_EQ(ev.FieldByName("NFPROD_COD_EVENTO").AsString(), "610110");
  EXPECT_EQ(ev.FieldByName("NFPROC_XML_EVENTO").AsBytes().substr(0, 2), "PK");

  // The next run goes back 30 NSUs (here to 0) and reads the same documents:
  // nothing is queued twice, and the CT-e whose file is there now receives it.
  // A copy of y already in the copy folder is never overwritten: that copy
  // logs its failure line, in Portuguese, and the run goes on.
  std::ofstream(home.path() / "cte" / (y + "-cte.xml"), std::ios::binary | std::ios::trunc) << "<copia-anterior/>";
  cteConsulta->distribuicao = roteiro(true);
  auto log = Executa(SoCTe());
  EXPECT_NE(platform::AnsiUpperCase(log).find("*** ERRO *** - OCORREU ERRO AO GRAVAR CÓPIA DO ARQUIVO ["),
            std::string::npos)
      << log;
  EXPECT_NE(platform::AnsiUpperCase(log).find("O ARQUIVO JÁ EXISTE"), std::string::npos) << log;
  EXPECT_EQ(log.find("File exists"), std::string::npos) << log;
  std::ifstream guardada(home.path() / "cte" / (y + "-cte.xml"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(guardada), {}), "<copia-anterior/>");
  EXPECT_TRUE(fs::exists(home.path() / "cte" / (y + "-cte.xml")));
  // The stored NSU is 4 and the next run goes back 30, which clamps to 0.
  EXPECT_EQ(cteConsulta->pedidosNSU[2], "0");
  EXPECT_EQ(Linhas(x), 2);
  EXPECT_EQ(Linhas(y), 1);
  EXPECT_EQ(Linhas(z), 1);
  EXPECT_FALSE(Fila(y, "NFPROC_XML").empty());
  EXPECT_NE(log.find("CT-E JÁ REGISTRADO NO PROCESSAMENTO."), std::string::npos);
  EXPECT_TRUE(fs::exists(home.path() / "cte" / (y + "-cte.xml")));
}

TEST_F(ConsultaCTe, StartsThirtyNsusBeforeTheStoredOneAndStopsOnExcessiveUse) {
  // The asserts below show 45 as the stored CT-e NSU: the first request is 45 − 30 = 15.
  dados = NovaEmpresa(0, 45);
  NovoControle();
  // Refusal 656 stops the consult after its one request.
  cteConsulta->distribuicao = {Recusa(656, "Consumo indevido")};
  auto log = Executa(SoCTe());
  EXPECT_EQ(cteConsulta->pedidosNSU, std::vector<std::string>{"15"});
  EXPECT_NE(log.find("CONSUMO INDEVIDO DO SERVIÇO DE DISTRIBUIÇÃO CT-E."), std::string::npos);
  EXPECT_EQ(std::stod(UltNSU()), 45) << "nothing stored after a refused request";
}

}  // namespace
}  // namespace downloadtest
