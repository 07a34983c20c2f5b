// Scenarios of the download run's NF-e side against the real central
// stand-in, with the national services scripted.
#include <gtest/gtest.h>

#include "DownloadFixture.h"
#include "fakes/FakeDistribuicao.h"
#include "platform/Base64.h"
#include "platform/Text.h"
#include "server/CNUtils.h"

#include <algorithm>

namespace downloadtest {
namespace {

// Runs the NF-e half of the download controller against scripted national services and checks what
// it leaves behind: queue rows in NFE_PROCESSAMENTO, the stored NSU in CONFIGURACAO, the log text
// and the view's flags and buttons. Each test seeds company data and rows through the DownloadTest
// fixture, builds the controller with NovoControle, and fills the reply queues of nfeConsulta,
// nfeDownload and nfeCiencia. Executa then runs the controller and returns its log. The scripted
// objects record what was asked of them (pedidosNSU, pedidosChave, situacoesPedidas,
// eventosEnviados), so the tests check requests as well as results. Database rows and those
// records persist between two Executa calls in one test, so a later run starts from the NSU and
// queue the earlier run left.
const std::string kFornecedorA = "61585865000151";
// A second supplier, so that tests can tell issuers apart; for example, NFPROC_CNPJ_EMIT switches
// from kFornecedorA to kFornecedorB once the full event replaces its summary.
const std::string kFornecedorB = "60746948000112";

// Adds helpers to the fixture that read the queue and configuration of the company selected by
// Id() in the fixture's current dados.
class ConsultaNFe : public DownloadTest {
 protected:
  // Default options with CT-e turned off, so a run stops after the NF-e steps; the CT-e test near
  // the end calls Executa() without options and so reaches CT-e.
  TOpcoesConsulta SoNFe() {
    TOpcoesConsulta o;
    o.ConsultarCTe = false;
    return o;
  }
  // Reads one column of the company's queue row for a key; the tests treat an empty result as
  // meaning there is no such row.
  std::string Fila(const std::string& chave, const char* campo) {
    return Valor("SELECT * FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id() + " AND NFPROC_CHAVE = '" +
                     chave + "'",
                 campo);
  }
  // Counts every queue row of the company, whatever its key, type or flag.
  int LinhasFila() { return ContaLinhas("SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id()); }
  // Returns the stored last NSU as text; callers pass it through std::stod before comparing it as
  // a number.
  std::string UltNSU() {
    return Valor("SELECT CONFIG_ULT_NSU FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(), "CONFIG_ULT_NSU");
  }
};

// Two batches: the first reply has ultNSU 2 below maxNSU 4, so a second request starts from "2";
// the second reply reaches 4 and the loop stops, storing 4.
TEST_F(ConsultaNFe, SeveralBatchesQueueTheReceivedNotesStoreTheNsuAndFileTheXml) {
  PastasDeCopiaNFe(home.path() / "Fornecedores", home.path() / "copias");
  NovoControle();
  // TDateTime counts in days, so subtracting 1 means the notes were issued yesterday, inside the
  // download window.
  const auto ontem = platform::Now() - 1;
  const std::string a = Chave(kFornecedorA, 101), b = Chave(kFornecedorB, 102), propria = Chave(CNPJ(), 103);
  nfeConsulta->distribuicao = {
      Lote(138, Nsu(2), Nsu(4),
           {ResumoNFe(Nsu(1), a, kFornecedorA, "Alfa/Beta Comércio", ontem), ResumoNFe(Nsu(2), propria, CNPJ(), "NÓS", ontem)},
           {a + "-nfe.xml"}),
      Lote(138, Nsu(4), Nsu(4), {ResumoNFe(Nsu(3), b, kFornecedorB, "METALURGICA", ontem)})};
  // The summary of b is fetched by key after its acknowledgement.
  nfeDownload->porChave = {Lote(138, "0", "0", {}, {b + "-nfe.xml"})};
  nfeCiencia->eventos = {{135, "Evento registrado"}, {135, "Evento registrado"}};

  // Runs the whole consult synchronously and returns the accumulated log text.
  const std::string log = Executa(SoNFe());

  // The first request starts at "0" for a new company; the second continues from the first reply's
  // ultNSU.
  EXPECT_EQ(nfeConsulta->pedidosNSU, (std::vector<std::string>{"0", "2"}));
  EXPECT_EQ(std::stod(UltNSU()), 4);
  EXPECT_EQ(LinhasFila(), 2);  // the company's own note is not queued
  for (const auto& chave : {a, b}) {
    SCOPED_TRACE(chave);
    EXPECT_EQ(Fila(chave, "NFPROC_TIPO"), "N");
    EXPECT_EQ(Fila(chave, "NFPROC_REGISTRO_PROCESSADO"), "N");
    EXPECT_EQ(Fila(chave, "NFPROC_SITUACAO_MANIFESTO"), "C");
    EXPECT_FALSE(Fila(chave, "NFPROC_XML").empty());
  }
  // Only b is fetched by key, because a's XML file arrived with its batch.
  EXPECT_EQ(nfeDownload->pedidosChave, std::vector<std::string>{b});
  // One acknowledgement is sent for each queued supplier note (a and b); the company's own note
  // gets none.
  ASSERT_EQ(nfeCiencia->eventosEnviados.size(), 2u);
  EXPECT_EQ(nfeCiencia->eventosEnviados[0].tpEvento, dfe::TpcnTpEvento::teManifDestCiencia);
  EXPECT_EQ(nfeCiencia->eventosEnviados[0].CNPJ, CNPJ());
  // One row per delivered document NSU: three in total, including the company's own note even
  // though it was not queued.
  EXPECT_EQ(ContaLinhas("SELECT CONFIG_NSU_ID FROM CONFIGURACAO_NSU WHERE CONFIG_NSU_FK_EMP = " + Id()), 3);

  // Copies: the company's copy folder and the supplier tree; the log names
  // the file copied with its path as it is.
  EXPECT_NE(log.find("COPIA DE ARQUIVO REALIZADA [" + (PastaDownload() / (a + "-nfe.xml")).string() + "]"),
            std::string::npos)
      << log;
  EXPECT_TRUE(fs::exists(home.path() / "copias" / (a + "-nfe.xml")));
  EXPECT_TRUE(fs::exists(home.path() / "copias" / (b + "-nfe.xml")));
  // The supplier folder comes from the sender's name, upper-cased and with the slash turned into a
  // dash, as the next check shows.
  auto fornecedor = ArquivoFornecedor(home.path() / "Fornecedores", a, "Alfa/Beta Comércio");
  EXPECT_EQ(fornecedor.parent_path().filename().string(), "ALFA-BETA COMÉRCIO");
  EXPECT_TRUE(fs::exists(fornecedor)) << fornecedor;

  // The run's end: last consult recorded, flags and buttons restored.
  EXPECT_EQ(ContaLinhas("SELECT * FROM EMPRESA_CONSULTA_SEFAZ WHERE CONS_FK_EMPRESA = " + Id()), 1);
  EXPECT_NE(log.find("\r\nPROCESSO CONCLUIDO..."), std::string::npos);
  EXPECT_NE(log.find("************* END-PROC ************"), std::string::npos);
  EXPECT_FALSE(visao.consultaNotas);
  EXPECT_TRUE(visao.botoes.ConsultarHabilitado);
  EXPECT_FALSE(visao.botoes.InterromperVisivel);
  EXPECT_FALSE(controle->ConsultaEmAndamento());
}

// A reply without new documents must not move the stored NSU back to its ultNSU or forward to its
// maxNSU.
TEST_F(ConsultaNFe, AnswerWithoutNewDocumentsEndsTheConsultAndNeverGoesBack) {
  dados = NovaEmpresa(5);
  NovoControle();
  // 137 with a maximum above the current NSU and an ultNSU below it.
  nfeConsulta->distribuicao = {Lote(137, Nsu(3), Nsu(9), {})};
  Executa(SoNFe());
  // Only one request is made from the company's starting NSU 5; the maximum of 9 does not trigger
  // another request.
  EXPECT_EQ(nfeConsulta->pedidosNSU, std::vector<std::string>{"5"});
  // The stored NSU stays at 5, neither the reply's 3 nor its 9.
  EXPECT_EQ(std::stod(UltNSU()), 5);
}

// Four documents in one batch: a note too old to download, an event addressed to another company,
// the summary of a correction letter for k1, and the cancellation of k2 addressed to this company.
TEST_F(ConsultaNFe, OldForeignAndEventDocumentsFollowTheirRules) {
  dados = NovaEmpresa(5);  // not from the start: no start-date filter
  NovoControle();
  const auto agora = platform::Now();
  const std::string velha = Chave(kFornecedorA, 701), k1 = Chave(kFornecedorA, 702), k2 = Chave(kFornecedorB, 703);
  // The event's destination CNPJ is kFornecedorB, not the company, so the run discards it.
  TDocumentoDistribuido alheio;
  alheio.NSU = Nsu(7);
  alheio.schema = dfe::TSchemaDFe::schprocEventoNFe;
  alheio.procEvento.chDFe = k1;
  alheio.procEvento.RetinfEvento.CNPJDest = kFornecedorB;
  // The summary of a teCCe event on k1 is queued as an event row under code 110110 and waits for
  // k1's note.
  TDocumentoDistribuido resumo;
  resumo.NSU = Nsu(8);
  resumo.schema = dfe::TSchemaDFe::schresEvento;
  resumo.XML = "<resEvento/>";
  resumo.resEvento = {k1, kFornecedorA, agora - 1, dfe::TpcnTpEvento::teCCe};
  // A cancellation event addressed to the company; k2's note is then asked for by key and refused
  // with 653.
  TDocumentoDistribuido cancelamento;
  cancelamento.NSU = Nsu(9);
  cancelamento.schema = dfe::TSchemaDFe::schprocEventoNFe;
  cancelamento.XML = "<procEventoNFe/>";
  cancelamento.procEvento.chDFe = k2;
  cancelamento.procEvento.CNPJ = kFornecedorB;
  cancelamento.procEvento.RetinfEvento.chDFe = k2;
  cancelamento.procEvento.RetinfEvento.CNPJDest = CNPJ();
  cancelamento.procEvento.RetinfEvento.tpEvento = dfe::TpcnTpEvento::teCancelamento;
  cancelamento.procEvento.RetinfEvento.dhRegEvento = agora - 1;
  nfeConsulta->distribuicao = {
      Lote(138, Nsu(9), Nsu(9), {ResumoNFe(Nsu(6), velha, kFornecedorA, "A", agora - 100), alheio, resumo, cancelamento})};
  // Neither note can be fetched by key (three tries each); the cancelled one answers 653.
  nfeDownload->porChave = {Lote(137, "0", "0", {}), Lote(137, "0", "0", {}), Lote(137, "0", "0", {}),
                           Recusa(653, "Rejeicao: NF-e cancelada, arquivo indisponivel")};
  auto log = Executa(SoNFe());

  // The note issued 100 days ago falls outside the 90-day window and is logged, not queued.
  EXPECT_NE(log.find("DATA EMISSÃO FORA DO PERIODO DE 90 DIAS PARA DOWNLOAD."), std::string::npos);
  EXPECT_NE(log.find("DESCARTANDO REGISTRO. EVENTO NÃO PERTENCE A EMPRESA."), std::string::npos);
  EXPECT_TRUE(Fila(velha, "NFPROC_ID").empty());
  EXPECT_EQ(Fila(k1, "NFPROC_TIPO"), "E");
  EXPECT_EQ(Fila(k1, "NFPROD_COD_EVENTO"), "110110");
  // P means the event row stays pending until its note's XML can be fetched.
  EXPECT_EQ(Fila(k1, "NFPROC_REGISTRO_PROCESSADO"), "P") << "waits for the note";
  EXPECT_FALSE(Fila(k1, "NFPROC_XML_EVENTO").empty());
  EXPECT_EQ(Fila(k2, "NFPROD_COD_EVENTO"), "110111");
  EXPECT_EQ(Fila(k2, "NFPROC_REGISTRO_PROCESSADO"), "N") << "a cancelled note is not waited for";
  EXPECT_EQ(std::stod(UltNSU()), 9);
  // k1 is asked for three times because each reply is an empty 137; k2 is asked once because the
  // 653 refusal ends its attempts.
  EXPECT_EQ(nfeDownload->pedidosChave, (std::vector<std::string>{k1, k1, k1, k2}));
}

// A 656 reply stores the hour of the refusal; runs inside the next 60 minutes make no request, and
// later runs clear the hour and consult again.
TEST_F(ConsultaNFe, ExcessiveUseLocksTheCompanyForSixtyMinutes) {
  NovoControle();
  nfeConsulta->distribuicao = {Recusa(656, "Consumo Indevido")};
  auto log = Executa(SoNFe());
  EXPECT_NE(log.find("CONSUMO INDEVIDO. REGISTRANDO HORA."), std::string::npos);
  EXPECT_FALSE(Valor("SELECT CONFIG_HORA_CONSULTA FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(),
                     "CONFIG_HORA_CONSULTA")
                   .empty());
  // Even the refused run records a last-consult row.
  EXPECT_EQ(ContaLinhas("SELECT * FROM EMPRESA_CONSULTA_SEFAZ WHERE CONS_FK_EMPRESA = " + Id()), 1);

  // The clock is moved 59 minutes forward (59 / MinsPerDay days), which is still inside the lock.
  relogio.agora = relogio.agora + 59.0 / platform::MinsPerDay;
  log = Executa(SoNFe());
  // The count is still 1, the request of the first run, so the locked run made no request.
  EXPECT_EQ(nfeConsulta->pedidosNSU.size(), 1u) << "no request while the lock holds";
  EXPECT_NE(log.find("CONSULTA NF-E TRAVADA..."), std::string::npos);
  EXPECT_EQ(log.find("SEFAZ FORA DE OPERAÇÃO"), std::string::npos) << "only the lock lines: " << log;
  // The company was not consulted: not "concluded", and the end says why.
  EXPECT_EQ(log.find("PROCESSO CONCLUIDO"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nCONSULTA NF-E: NÃO REALIZADA: A CONSULTA DESTA EMPRESA ESTÁ TRAVADA POR CONSUMO INDEVIDO "
                     "ATÉ "),
            std::string::npos)
      << log;

  // Moving the clock 2 more minutes makes 61 minutes in total, past the lock, so a second request
  // is made and the stored hour is cleared.
  relogio.agora = relogio.agora + 2.0 / platform::MinsPerDay;
  log = Executa(SoNFe());
  EXPECT_EQ(nfeConsulta->pedidosNSU.size(), 2u);
  EXPECT_NE(log.find("ZERANDO HORA DA CONSULTA"), std::string::npos);
  EXPECT_EQ(Valor("SELECT CONFIG_HORA_CONSULTA FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(),
                  "CONFIG_HORA_CONSULTA"),
            "");
}

// A failed queue insert stops the batch at the document before it; the stored NSU points there, so
// the next run asks from that NSU and queues the rest.
TEST_F(ConsultaNFe, ARowTheServerRefusesStopsTheBatchAndTheNextRunReadsItAgain) {
  const auto ontem = platform::Now() - 1;
  const std::string a = Chave(kFornecedorA, 301), b = Chave(kFornecedorA, 302), c = Chave(kFornecedorA, 303);
  // The id the second row will receive is taken already: its insert is refused.
  TRestEntityTrelvano seq("", "", false);
  // Draws an id from the same sequence the run uses for its queue rows.
  int id = seq.getID("GERA_ID_PROCESSAMENTO");
  // The blocking row belongs to company 0, so the company's LinhasFila and Fila never see it.
  Insere("NFE_PROCESSAMENTO", {{"NFPROC_ID", platform::TFieldType::ftInteger, std::to_string(id + 2)},
                               {"NFPROC_FK_EMPRESA", platform::TFieldType::ftInteger, "0"},
                               {"NFPROC_CHAVE", platform::TFieldType::ftString, "BLOQUEIO"}});
  NovoControle();
  // Builds a batch of supplier-A summaries with their XML files; ultNSU and maxNSU are both
  // Nsu(3), so each run makes one request.
  auto docs = [&](std::vector<std::pair<int, std::string>> quais) {
    std::vector<TDocumentoDistribuido> v;
    std::vector<std::string> arquivos;
    for (auto& [n, k] : quais) {
      v.push_back(ResumoNFe(Nsu(n), k, kFornecedorA, "FORNECEDOR A", ontem));
      arquivos.push_back(k + "-nfe.xml");
    }
    return Lote(138, Nsu(3), Nsu(3), v, arquivos);
  };
  nfeConsulta->distribuicao = {docs({{1, a}, {2, b}, {3, c}})};
  nfeCiencia->eventos = {{135, ""}, {135, ""}, {135, ""}};
  auto log = Executa(SoNFe());
  EXPECT_NE(log.find("ERRO. OCORREU UM ERRO AO GRAVAR PROCESSAMENTO NF-E, QUANDO CIENCIA."), std::string::npos);
  // Only a is queued: b's insert is refused and c is never reached.
  EXPECT_EQ(LinhasFila(), 1);
  // NSU 1 belongs to a, the last document stored, so b is delivered again on the next request.
  EXPECT_EQ(std::stod(UltNSU()), 1) << "the NSU before the refused document";
  EXPECT_TRUE(Fila(c, "NFPROC_ID").empty());

  nfeConsulta->distribuicao = {docs({{2, b}, {3, c}})};
  nfeCiencia->eventos = {{135, ""}, {135, ""}};
  Executa(SoNFe());
  // The second run starts from the stored "1" and redelivers b and c; together with a they make
  // three rows.
  EXPECT_EQ(nfeConsulta->pedidosNSU.back(), "1");
  EXPECT_EQ(LinhasFila(), 3);
  EXPECT_EQ(std::stod(UltNSU()), 3);
}

// A cancellation's summary (resEvento) and the event itself (procEventoNFe),
// each delivered on a run of its own in the order of the case, some of them
// again: the key has one event row, which holds the event itself once it
// came (its summary's row takes it), and a document
// queued already is not queued or written again.
struct CasoResumoEEvento {
  // The name shown for the parameter instance in the test output.
  const char* nome;
  const char* ordem;  // 'R' the summary, 'E' the event itself, one run each
};

// Parameterises the NF-e fixture over delivery orders of a cancellation's summary and its full
// event.
class ResumoEEvento : public ConsultaNFe, public ::testing::WithParamInterface<CasoResumoEEvento> {};

// Example "RERE": the first R finds no row and creates one from the summary; E finds that row and
// logs that it is completing it with the event; the second R and the second E are both logged as
// already registered, and the event's XML stays.
TEST_P(ResumoEEvento, TheKeyKeepsOneEventRowHoldingTheEventItself) {
  dados = NovaEmpresa(5);
  NovoControle();
  const auto agora = platform::Now();
  const std::string chave = Chave(kFornecedorA, 801);
  const std::string xmlResumo = fakes::XmlResEventoNFe(chave, "110111", 1);
  const std::string xmlEvento = fakes::XmlProcEventoNFe(chave, "110111", 1);
  // The company starts at NSU 5, so documents get NSU 6, 7 and so on, one per run.
  int nsu = 5;
  bool veioEvento = false;
  std::string log;
  for (const char* c = GetParam().ordem; *c; ++c) {
    TDocumentoDistribuido d;
    d.NSU = Nsu(++nsu);
    if (*c == 'R') {
      d.schema = dfe::TSchemaDFe::schresEvento;
      d.XML = xmlResumo;
      // The summary names kFornecedorA as the event's author.
      d.resEvento = {chave, kFornecedorA, agora - 1, dfe::TpcnTpEvento::teCancelamento};
    } else {
      d.schema = dfe::TSchemaDFe::schprocEventoNFe;
      d.XML = xmlEvento;
      d.procEvento.chDFe = d.procEvento.RetinfEvento.chDFe = chave;
      // The full event names kFornecedorB, so the emitter column shows which of the two documents
      // the row currently holds.
      d.procEvento.CNPJ = kFornecedorB;
      d.procEvento.RetinfEvento.CNPJDest = CNPJ();
      d.procEvento.RetinfEvento.tpEvento = dfe::TpcnTpEvento::teCancelamento;
      d.procEvento.RetinfEvento.dhRegEvento = agora - 0.5;
    }
    // Checked before the run, so it tells whether this document found a row already there.
    const bool haLinha = Fila(chave, "NFPROC_ID") != "";
    nfeConsulta->distribuicao = {Lote(138, Nsu(nsu), Nsu(nsu), {d})};
    log = Executa(SoNFe());
    SCOPED_TRACE(std::string("documento ") + *c + " na posição " + std::to_string(c - GetParam().ordem));
    // A summary is a repeat when any row existed before; an event is a repeat only when the full
    // event itself came earlier.
    const bool repetido = *c == 'R' ? haLinha : veioEvento;
    EXPECT_EQ(log.find("EVENTO JÁ REGISTRADO NO PROCESSAMENTO. " + chave) != std::string::npos, repetido) << log;
    // The completion message appears only when the first full event finds a row created earlier by
    // a summary.
    EXPECT_EQ(log.find("EVENTO COMPLETO DO RESUMO JÁ REGISTRADO. ATUALIZANDO PROCESSAMENTO: " + chave) !=
                  std::string::npos,
              *c == 'E' && !veioEvento && haLinha)
        << log;
    // Updated after the checks, so the checks above see the state before this document.
    veioEvento = veioEvento || *c == 'E';

    // However many times the documents come and in whatever order, the key keeps exactly one row.
    EXPECT_EQ(ContaLinhas("SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id() +
                          " AND NFPROC_CHAVE = '" + chave + "'"),
              1);
    EXPECT_EQ(Fila(chave, "NFPROC_TIPO"), "E");
    EXPECT_EQ(Fila(chave, "NFPROD_COD_EVENTO"), "110111");
    // The stored XML is Base64; once the full event has come, it stays and is not replaced by a
    // later summary.
    EXPECT_EQ(platform::DecodeBase64(Fila(chave, "NFPROC_XML_EVENTO")), veioEvento ? xmlEvento : xmlResumo);
    EXPECT_EQ(Fila(chave, "NFPROC_CNPJ_EMIT"), veioEvento ? kFornecedorB : kFornecedorA);
  }
}

// The fourth argument names each instance after its case's nome, for example ResumoEDepoisOEvento.
INSTANTIATE_TEST_SUITE_P(Ordens, ResumoEEvento,
                         ::testing::Values(CasoResumoEEvento{"ResumoEDepoisOEvento", "RE"},
                                           CasoResumoEEvento{"EventoEDepoisOResumo", "ER"},
                                           CasoResumoEEvento{"ResumoEventoEOsDoisDeNovo", "RERE"},
                                           CasoResumoEEvento{"ResumoDuasVezesEDepoisOEvento", "RRE"}),
                         [](const ::testing::TestParamInfo<CasoResumoEEvento>& i) { return i.param.nome; });

// A typed key is saved with flag F and the emitter taken from the key; the run then acknowledges
// it, and when the acknowledgement is answered with 596 it sends a confirmation instead.
TEST_F(ConsultaNFe, TypedKeyAcknowledgedTooLateIsConfirmedAndDownloaded) {
  NovoControle();
  const std::string chave = Chave(kFornecedorB, 401);
  // The surrounding spaces are trimmed before the key is checked and saved.
  EXPECT_EQ(controle->SalvaChaveInformada(" " + chave + " "), TChaveInformada::Registrada);
  EXPECT_EQ(Fila(chave, "NFPROC_REGISTRO_PROCESSADO"), "F");
  EXPECT_EQ(Fila(chave, "NFPROC_CNPJ_EMIT"), kFornecedorB);

  nfeConsulta->situacoes = {{100, 0, platform::Now() - 1}};
  // The first reply refuses the acknowledgement as out of time, and the second accepts the
  // confirmation that follows.
  nfeCiencia->eventos = {{596, "Rejeição: evento fora do prazo"}, {135, "Evento registrado"}};
  nfeDownload->porChave = {Lote(138, "0", "0", {}, {chave + "-nfe.xml"})};
  auto log = Executa(SoNFe());

  ASSERT_EQ(nfeCiencia->eventosEnviados.size(), 2u);
  EXPECT_EQ(nfeCiencia->eventosEnviados[0].tpEvento, dfe::TpcnTpEvento::teManifDestCiencia);
  EXPECT_EQ(nfeCiencia->eventosEnviados[1].tpEvento, dfe::TpcnTpEvento::teManifDestConfirmacao);
  EXPECT_NE(log.find("ENVIADO FORA DO PRAZO"), std::string::npos);
  EXPECT_NE(log.find("RETORNO: CONFIRMAÇÃO DA OPERAÇÃO OK . [CSTAT 135 ]"), std::string::npos);
  // After the download the row is no longer F: it is N, with manifest state O and the XML stored.
  EXPECT_EQ(Fila(chave, "NFPROC_REGISTRO_PROCESSADO"), "N");
  EXPECT_EQ(Fila(chave, "NFPROC_SITUACAO_MANIFESTO"), "O");
  EXPECT_FALSE(Fila(chave, "NFPROC_XML").empty());
}

// Each invalid key throws a std::exception with the message shown to the user, and no row is
// written.
TEST_F(ConsultaNFe, TypedKeysAreCheckedBeforeTheyAreSaved) {
  NovoControle();
  std::string valida = Chave(kFornecedorB, 402);
  // Changes only the check digit, to the next digit mod 10 (for example 7 becomes 8, and 9 becomes
  // 0), so the length and model stay valid.
  std::string digitoErrado = valida.substr(0, 43) + static_cast<char>('0' + (valida[43] - '0' + 1) % 10);
  struct Caso {
    std::string chave;
    const char* mensagem;
  } casos[] = {{valida.substr(0, 43), "Informe uma Chave de Acesso válida."},
               {digitoErrado, "Informe uma Chave de Acesso válida."},
               {Chave(kFornecedorB, 403, 65), "A chave informada não é um modelo 55 NF-e."}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.chave);
    try {
      controle->SalvaChaveInformada(c.chave);
      ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.mensagem);
    }
  }
  EXPECT_EQ(LinhasFila(), 0);
}

// Three pending rows are worked oldest first: the oldest is removed by age, the next gets 656, and
// the run stops consulting there, leaving the rest pending.
TEST_F(ConsultaNFe, PendingRowsOldOnesLeaveAndExcessiveUseIsFinalForTheRun) {
  const std::string velha = Chave(kFornecedorA, 501), p1 = Chave(kFornecedorA, 502), p2 = Chave(kFornecedorA, 503);
  TRestEntityTrelvano seq("", "", false);
  int i = 0;
  // Rows are written 3 days ago, one hour apart (i / 24 of a day), so velha is the oldest and is
  // worked first.
  for (const auto& k : {velha, p1, p2}) {
    using platform::TFieldType;
    Insere("NFE_PROCESSAMENTO",
           {{"NFPROC_ID", TFieldType::ftInteger, std::to_string(seq.getID("GERA_ID_PROCESSAMENTO"))},
            {"NFPROC_FK_EMPRESA", TFieldType::ftInteger, Id()},
            {"NFPROC_CHAVE", TFieldType::ftString, k},
            {"NFPROC_TIPO", TFieldType::ftString, "N"},
            {"NFPROC_SITUACAO_NFE", TFieldType::ftInteger, "1"},
            {"NFPROC_REGISTRO_PROCESSADO", TFieldType::ftString, "P"},
            {"NFPROC_SITUACAO_MANIFESTO", TFieldType::ftString, "S"},
            {"NFPROC_DATA_HORA_GRAVACAO", TFieldType::ftDateTime,
             platform::FormatDateTime("dd/mm/yyyy hh:nn:ss", platform::Now() - 3 + i++ / 24.0)}});
  }
  NovoControle();
  // The oldest was authorised 100 days ago; the next answers 656.
  nfeConsulta->situacoes = {Autorizada(platform::Now() - 100), {656, 0, 0}};
  auto log = Executa(SoNFe());
  EXPECT_TRUE(Fila(velha, "NFPROC_ID").empty()) << "removed by age";
  EXPECT_NE(log.find("DATA DE EMISSÃO MENOR QUE 90 DIAS."), std::string::npos);
  // Two requests, for velha and p1; p2 is never asked about.
  EXPECT_EQ(nfeConsulta->situacoesPedidas.size(), 2u) << "no consult after 656";
  EXPECT_TRUE(nfeCiencia->eventosEnviados.empty());
  EXPECT_TRUE(nfeDownload->pedidosChave.empty());
  EXPECT_EQ(Fila(p1, "NFPROC_REGISTRO_PROCESSADO"), "P");
  EXPECT_EQ(Fila(p2, "NFPROC_REGISTRO_PROCESSADO"), "P");
}

// The 90 days after which a pending note is closed are counted by the
// authority's clock: its reply to the situation consult says when it
// answered, and the note's protocol when it was authorised. This computer's
// clock a day ahead or behind moves nothing; a reply that tells no time
// closes nothing.
TEST_F(ConsultaNFe, TheNinetyDaysOfAPendingNoteGoByTheAuthoritysClock) {
  // Example: a clock one day ahead with 89.5 days between authorisation and reply reads 90.5 days
  // locally, but the row stays because the authority's reply time is used.
  const struct {
    const char* nome;
    double estacao;     // this computer's clock minus the authority's, in days
    double autorizada;  // days between the authorisation and the authority's answer
    bool comHora;       // the reply tells when it was given
    bool fecha;
  } casos[] = {{"relógio um dia adiantado, 89,5 dias", 1, 89.5, true, false},
               {"relógio certo, 89,5 dias", 0, 89.5, true, false},
               {"relógio certo, 90,5 dias", 0, 90.5, true, true},
               {"relógio um dia atrasado, 90,5 dias", -1, 90.5, true, true},
               {"resposta sem hora, 100 dias", 0, 100, false, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Each case gets a new company from NovaEmpresa, with its own queue row.
    dados = NovaEmpresa();
    const std::string chave = Chave(kFornecedorA, 801);
    TRestEntityTrelvano seq("", "", false);
    using platform::TFieldType;
    Insere("NFE_PROCESSAMENTO",
           {{"NFPROC_ID", TFieldType::ftInteger, std::to_string(seq.getID("GERA_ID_PROCESSAMENTO"))},
            {"NFPROC_FK_EMPRESA", TFieldType::ftInteger, Id()},
            {"NFPROC_CHAVE", TFieldType::ftString, chave},
            {"NFPROC_TIPO", TFieldType::ftString, "N"},
            {"NFPROC_SITUACAO_NFE", TFieldType::ftInteger, "1"},
            {"NFPROC_REGISTRO_PROCESSADO", TFieldType::ftString, "P"},
            {"NFPROC_SITUACAO_MANIFESTO", TFieldType::ftString, "C"},
            {"NFPROC_DATA_HORA_GRAVACAO", TFieldType::ftDateTime,
             platform::FormatDateTime("dd/mm/yyyy hh:nn:ss", platform::Now() - 3)}});
    // The instant the authority's reply reports; the station's clock is set relative to it.
    const platform::TDateTime receita = platform::Now();
    relogio.agora = receita + c.estacao;
    NovoControle();
    // Without a reply time the situation is built directly, so it carries only the authorisation
    // date and closes nothing, even at 100 days.
    nfeConsulta->situacoes = {c.comHora ? Autorizada(receita - c.autorizada, receita)
                                        : TSituacaoConsultada{100, 0, receita - c.autorizada}};
    const std::string log = Executa(SoNFe());
    EXPECT_EQ(nfeConsulta->situacoesPedidas, std::vector<std::string>{chave});
    EXPECT_EQ(Fila(chave, "NFPROC_ID").empty(), c.fecha) << log;
    EXPECT_EQ(log.find("DATA DE EMISSÃO MENOR QUE 90 DIAS.") != std::string::npos, c.fecha) << log;
    // An open row keeps its pending P flag.
    if (!c.fecha) {
      EXPECT_EQ(Fila(chave, "NFPROC_REGISTRO_PROCESSADO"), "P") << "it waits for its XML";
    }
  }
}

// What the by-key steps learn of a note (stored on the server, too old to
// download) settles the note's own row, never the rows of its events: a
// stored note takes away its waiting and typed-key rows, while each row
// carrying one of its events (NF-e or CT-e) goes to the server complete,
// with its event, and nothing is asked of the services for it; past the 90
// days of download, the note's row goes and its event's row is closed
// without the note.
TEST_F(ConsultaNFe, WhatBecameOfANoteSettlesItsOwnRowOnlyNeverItsEvents) {
  using platform::TFieldType;
  // An empty-table handle used only to draw ids from GERA_ID_PROCESSAMENTO.
  TRestEntityTrelvano seq("", "", false);
  const std::string gravada = Chave(kFornecedorA, 701), cte = Chave(kFornecedorB, 702, 57),
                    velha = Chave(kFornecedorA, 703);
  // The note and the CT-e are on the server with their XML.
  int n = 0;
  // Puts the note and the CT-e on the server with an XML row, so the run finds them stored.
  for (const auto& [chave, tipo] : {std::pair{gravada, "N"}, std::pair{cte, "C"}}) {
    // Ids come from the company id, for example 700030 and 700031 for company 3, so the NFE and
    // NFE_XML rows share them.
    const std::string id = std::to_string(700000 + 10 * std::stoi(Id()) + n++);
    Insere("NFE", {{"NFE_ID", TFieldType::ftInteger, id},
                   {"NFE_FK_EMPRESA", TFieldType::ftInteger, Id()},
                   {"NFE_CHAVE", TFieldType::ftString, chave},
                   {"NFE_TIPO", TFieldType::ftString, tipo}});
    Insere("NFE_XML", {{"NFEXML_ID", TFieldType::ftInteger, id},
                       {"NFEXML_FK_NFE", TFieldType::ftInteger, id},
                       {"NFEXML_TP_ARQUIVO", TFieldType::ftString, "1"}});
  }
  const struct Caso {
    const char* linha;
    std::string chave;
    const char* tipo;
    const char* codigo;
    const char* registro;
    // Each case is one queue row; fica is the flag expected afterwards, or empty when the row is
    // deleted.
    const char* fica;  // the row's processing flag after the run; "" when it is gone
  } casos[] = {
      {"the stored note's own row", gravada, "N", "", "P", ""},
      {"its typed key", gravada, "N", "", "F", ""},
      {"its cancellation", gravada, "E", "110111", "P", "N"},
      {"its correction letter", gravada, "E", "110110", "P", "N"},
      {"an event of the stored CT-e", cte, "C", "610110", "P", "N"},
      {"the row of the CT-e itself", cte, "C", "", "P", ""},
      {"a note authorised 100 days ago", velha, "N", "", "P", ""},
      {"its correction letter", velha, "E", "110110", "P", "S"},
  };
  std::vector<std::string> ids;
  int ordem = 0;
  for (const auto& c : casos) {
    ids.push_back(std::to_string(seq.getID("GERA_ID_PROCESSAMENTO")));
    // Only event rows carry an event code, and only they get event XML, NF-e or CT-e according to
    // their type.
    const bool evento = *c.codigo != 0;
    Insere("NFE_PROCESSAMENTO",
           {{"NFPROC_ID", TFieldType::ftInteger, ids.back()},
            {"NFPROC_FK_EMPRESA", TFieldType::ftInteger, Id()},
            {"NFPROC_CHAVE", TFieldType::ftString, c.chave},
            {"NFPROC_TIPO", TFieldType::ftString, c.tipo},
            {"NFPROC_SITUACAO_NFE", TFieldType::ftInteger, "1"},
            {"NFPROC_REGISTRO_PROCESSADO", TFieldType::ftString, c.registro},
            {"NFPROC_SITUACAO_MANIFESTO", TFieldType::ftString, "C"},
            {"NFPROD_COD_EVENTO", TFieldType::ftString, c.codigo},
            {"NFPROC_XML_EVENTO", TFieldType::ftBlob,
             !evento                  ? ""
             : *c.tipo == 'C'         ? fakes::XmlProcEventoCTe(c.chave, c.codigo, 1)
                                      : fakes::XmlProcEventoNFe(c.chave, c.codigo, 1)},
            {"NFPROC_DATA_HORA_GRAVACAO", TFieldType::ftDateTime,
             platform::FormatDateTime("dd/mm/yyyy hh:nn:ss", platform::Now() - 1 + ordem++ / 1440.0)}});
  }
  NovoControle();
  // Two situation replies, both authorised 100 days ago, used by the old note and by its event.
  nfeConsulta->situacoes = {Autorizada(platform::Now() - 100), Autorizada(platform::Now() - 100)};
  const std::string log = Executa(SoNFe());

  for (std::size_t i = 0; i < std::size(casos); ++i) {
    const Caso& c = casos[i];
    SCOPED_TRACE(c.linha);
    // Reads the flag and whether the row holds event XML; a deleted row reads as an empty flag.
    const std::string sql = "SELECT NFPROC_REGISTRO_PROCESSADO, CASE WHEN ISNULL(LEN(NFPROC_XML_EVENTO), 0) = 0 THEN "
                            "'N' ELSE 'S' END AS TEM_EVENTO FROM NFE_PROCESSAMENTO WHERE NFPROC_ID = " + ids[i];
    EXPECT_EQ(Valor(sql, "NFPROC_REGISTRO_PROCESSADO"), c.fica) << log;
    // Every row that remains must still hold its event XML.
    if (*c.fica) {
      EXPECT_EQ(Valor(sql, "TEM_EVENTO"), "S");
    }
  }
  EXPECT_NE(log.find("NOTA JÁ GRAVADA NO SISTEMA. EVENTO ENVIADO PARA PROCESSAMENTO: 110111 - " + gravada),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("EVENTO MANTIDO SEM O XML DA NOTA: 110110 - " + velha), std::string::npos) << log;
  // Only the old note and its event were asked about.
  EXPECT_EQ(nfeConsulta->situacoesPedidas, (std::vector<std::string>{velha, velha}));
  // No acknowledgement and no download: stored notes and expired notes need neither.
  EXPECT_TRUE(nfeCiencia->eventosEnviados.empty());
  EXPECT_TRUE(nfeDownload->pedidosChave.empty());
}

// A row that fails three times is skipped for the rest of the run, and the loop moves on to the
// next row.
TEST_F(ConsultaNFe, ARowThatKeepsFailingIsSkippedAfterThreeTries) {
  NovoControle();
  const std::string some = Chave(kFornecedorA, 601), fica = Chave(kFornecedorA, 602);
  ASSERT_EQ(controle->SalvaChaveInformada(some), TChaveInformada::Registrada);
  ASSERT_EQ(controle->SalvaChaveInformada(fica), TChaveInformada::Registrada);
  // The first row disappears from the server while it is being worked on.
  nfeConsulta->aoConsultarSituacao = [&](const std::string& chave) {
    if (chave != some) return;
    TRestEntityTrelvano rest("NFE_PROCESSAMENTO", "NFPROC_ID", false);
    platform::TMemTable t;
    rest.Delete(t, Fila(some, "NFPROC_ID"));
  };
  auto log = Executa(SoNFe());
  EXPECT_NE(log.find("REGISTRO IGNORADO NESTA CONSULTA APÓS 3 TENTATIVAS: " + some), std::string::npos) << log;
  // The situation is asked only once even though the row was tried three times.
  EXPECT_EQ(std::count(nfeConsulta->situacoesPedidas.begin(), nfeConsulta->situacoesPedidas.end(), some), 1);
  EXPECT_EQ(std::count(nfeConsulta->situacoesPedidas.begin(), nfeConsulta->situacoesPedidas.end(), fica), 1)
      << "the next row is still worked on";
}

// Interrupting while the worker is blocked leaves the run in progress and the company locked; the
// run ends only after the worker returns.
TEST_F(ConsultaNFe, InterruptKeepsTheCompanyUntilTheWorkerHasEnded) {
  NovoControle();
  std::mutex m;
  std::condition_variable cv;
  bool dentro = false, liberado = false;
  Resposta r = Lote(138, Nsu(5), Nsu(9), {});
  // Holds the worker inside its first distribution request until the test sets liberado; dentro
  // signals that the worker has arrived.
  r.antes = [&] {
    std::unique_lock<std::mutex> l(m);
    dentro = true;
    cv.notify_all();
    cv.wait(l, [&] { return liberado; });
  };
  nfeConsulta->distribuicao = {r};
  // Starts the run without waiting for it, unlike Executa.
  ASSERT_TRUE(controle->ConsultarDFe({}));
  {
    std::unique_lock<std::mutex> l(m);
    // Waits at most 30 seconds for the worker to reach the request.
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(30), [&] { return dentro; }));
  }
  controle->Interromper();
  EXPECT_NE(controle->Log().Texto().find("PROCESSO-INTERROMPIDO..."), std::string::npos);
  EXPECT_TRUE(controle->ConsultaEmAndamento());
  EXPECT_TRUE(visao.consultaNotas);
  EXPECT_FALSE(visao.botoes.InterromperHabilitado);
  auto outra = NovaEmpresa();
  // A change of company is refused while the worker is still running.
  EXPECT_EQ(controle->ChamaForm(outra), TAbertura::Recusada);
  EXPECT_EQ(controle->EmpresaConsultaID(), Id());
  {
    std::lock_guard<std::mutex> l(m);
    liberado = true;
  }
  cv.notify_all();
  // Waits at most 60 seconds for the worker to finish after being released.
  ASSERT_TRUE(controle->AguardaFim(std::chrono::seconds(60)));
  EXPECT_FALSE(visao.consultaNotas);
  EXPECT_TRUE(visao.botoes.ConsultarHabilitado);
  auto log = controle->Log().Texto();
  EXPECT_NE(log.find("PROCESSO INTERROMPIDO PELO USUÁRIO: FUNCIONARIO PELM"), std::string::npos);
  EXPECT_EQ(log.find("PROCESSO CONCLUIDO"), std::string::npos);
  // The interrupted run never reaches the CT-e consult.
  EXPECT_TRUE(cteConsulta->pedidosNSU.empty());
  // With the run over, the same change of company is accepted.
  EXPECT_EQ(controle->ChamaForm(outra), TAbertura::NovaEmpresa);
  EXPECT_EQ(controle->EmpresaConsultaID(), outra.EmpresaAtivaID);
}

// Removing the CT-e schema folder makes CT-e setup fail; the run ends there and restores the
// window as any end of a run does.
TEST_F(ConsultaNFe, ACTeComponentThatCannotBeSetUpEndsTheRunThere) {
  fs::remove_all(home.path() / "Schemas" / "CTe");
  NovoControle();
  // Default options, so the run goes on to the CT-e part.
  const std::string log = Executa();
  EXPECT_NE(log.find("INICIANDO CONSULTA CT-E."), std::string::npos);
  // The cause is logged once, in the line that names the company.
  const std::string causa = "PASTA SCHEMA CT-E NÃO LOCALIZADA.";
  EXPECT_NE(log.find(platform::AnsiUpperCase("consulta ct-e cancelada para a empresa " + dados.EmpresaAtivaRazao +
                                             " (cnpj " + CNPJ() + "): ") +
                     causa),
            std::string::npos)
      << log;
  // Said once in the run, and once more at its end, which names the consult
  // it stopped.
  const auto fim = log.find("PROCESSO ENCERRADO COM FALHAS");
  ASSERT_NE(fim, std::string::npos) << log;
  // The cause appears twice: once in the company line and once in the summary after the end
  // marker.
  EXPECT_EQ(Ocorrencias(log, causa), 2) << log;
  EXPECT_GT(log.find("\r\nCONSULTA CT-E: NÃO REALIZADA: " + causa), fim) << log;
  EXPECT_EQ(log.find("PROCESSO CONCLUIDO"), std::string::npos) << log;
  EXPECT_TRUE(cteConsulta->pedidosNSU.empty());
  // A run that ends with failures does not record a last consult.
  EXPECT_EQ(ContaLinhas("SELECT * FROM EMPRESA_CONSULTA_SEFAZ WHERE CONS_FK_EMPRESA = " + Id()), 0)
      << "the last consult is not recorded";
  // The window is not left locked: a new run and a change of company remain possible.
  EXPECT_FALSE(controle->ConsultaEmAndamento());
  EXPECT_FALSE(visao.consultaNotas);
  EXPECT_TRUE(visao.botoes.ConsultarHabilitado);
  EXPECT_FALSE(visao.botoes.InterromperVisivel);
}

// An unexpected error thrown inside a step still goes through the end of the run.
TEST_F(ConsultaNFe, AnErrorEscapingAStepStillEndsTheRun) {
  NovoControle();
  Resposta r;
  // Throws an int, not a std::exception, out of the distribution request.
  r.antes = [] { throw 42; };
  nfeConsulta->distribuicao = {r};
  auto log = Executa(SoNFe());
  EXPECT_NE(log.find("ERRO. A CONSULTA FOI ENCERRADA POR UM ERRO INESPERADO."), std::string::npos);
  EXPECT_NE(log.find("END-PROC"), std::string::npos);
  // The view and the in-progress flag are reset after the error, as at a normal end.
  EXPECT_FALSE(visao.consultaNotas);
  EXPECT_FALSE(controle->ConsultaEmAndamento());
}

}  // namespace
}  // namespace downloadtest
