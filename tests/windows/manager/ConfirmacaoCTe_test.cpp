// The CT-e operations of the send run: the firm's own confirmation (nothing
// sent) and the disagreement (610110) over the real CT-e component against
// the fake CT-e event service of the CT-e's state.
#include <gtest/gtest.h>

#include "ManifestoFixture.h"
#include "windows/manager/ConfirmacaoCTe.h"

namespace gerenciartest {
namespace {

// Each fixture test loads one open and one already-confirmed CT-e into the list and points the
// event service at the state in the open CT-e's key. It then runs Envia with an operation and
// checks, per CT-e, the situation, the event rows, the manifest rows, the requests the event
// service captured and the progress messages. The parameterised suite queues two responses, so the
// first CT-e is accepted and the second meets a duplicate. Another test queues a rejection. The
// last test checks the parser that takes the registration date out of a duplicate error text.
constexpr const char* kJustificativa = "  Frete cobrado sobre carga que nao foi transportada.  ";
// The typed justification has leading and trailing spaces; both the sent xObs and the stored
// justification must be this trimmed form.
constexpr const char* kJustificativaAparada = "Frete cobrado sobre carga que nao foi transportada.";

class CTe : public ManifestoTest {
 protected:
  // The base SetUp must run first, so the list and event service exist before the two CT-es are
  // loaded and the state is chosen from the open CT-e's key.
  void SetUp() override {
    ManifestoTest::SetUp();
    CarregaLista({ids::kCTeAberto, ids::kCTeConfirmado});
    EventosCTeDoEstado(Chave(ids::kCTeAberto));
  }
};

TEST_F(CTe, FirmConfirmationRecordsEachCTeAndSendsNothing) {
  ASSERT_EQ(Envia(TOperacao::opConfirmacaoCTe), kConfiguracaoPronta) << configurador->Mensagem();
  for (int id : {ids::kCTeAberto, ids::kCTeConfirmado}) {
    EXPECT_EQ(Situacao(id), "3");
    // Each run adds one confirmation event and one manifest per CT-e, so the already-confirmed
    // CT-e ends with two of each and the open one with one.
    EXPECT_EQ(EventosDaNota(id, kTipoConfirmacaoCTe), id == ids::kCTeConfirmado ? 2 : 1);
    EXPECT_EQ(CampoEvento(id, kTipoConfirmacaoCTe, "NFE_EVENTOS_INTEGRADO"), "N");
    // Unlike the disagreement event below, the confirmation event is stored without a user.
    EXPECT_EQ(CampoEvento(id, kTipoConfirmacaoCTe, "NFE_FK_USUARIO"), "");
    EXPECT_EQ(ManifestosDaNota(id, "CONFIRMAÇÃO CT-E"), id == ids::kCTeConfirmado ? 2 : 1);
  }
  EXPECT_TRUE(cteEventos->Pedidos().empty());
  EXPECT_TRUE(servicos->eventos.Pedidos().empty());
  // rfind with position 0 is a starts-with test: the last progress line must begin with the
  // confirmation message for item 2 of 2.
  EXPECT_EQ(acompanhamento.status.back().rfind("Gerando confirmação CT-e na Pelm [ 2/2 ]\n", 0), 0u)
      << acompanhamento.status.back();
  EXPECT_EQ(envio->AvisoFim(kConfiguracaoPronta).Tipo, TAviso::TTipo::ToastSucesso);
}

// The first CT-e is accepted with each of the accepting statuses, the second
// is a duplicate of an event the authority registered on 5 March 2024.
class DesacordoAceito : public CTe, public ::testing::WithParamInterface<int> {};

TEST_P(DesacordoAceito, AcceptedIsRecordedAndTheDuplicateTakesTheAuthoritysDate) {
  const int cStat = GetParam();
  // Responses are queued in order: the first answers the request for the open CT-e (pedidos[0]),
  // the second answers the confirmed one.
  cteEventos->Responder(fakes::RespostaEventoCTe::Aceita(cStat));
  cteEventos->Responder(fakes::RespostaEventoCTe::Duplicidade("2024-03-05T10:11:12-03:00"));

  ASSERT_EQ(Envia(TOperacao::opDesacordo, kJustificativa), kConfiguracaoPronta) << configurador->Mensagem();

  // What reached the authority of the CT-e's own state.
  const std::string chave = Chave(ids::kCTeAberto);
  const auto pedidos = cteEventos->Pedidos();
  ASSERT_EQ(pedidos.size(), 2u);
  const auto& p = pedidos[0];
  EXPECT_TRUE(p.erros.empty()) << p.erros.front();
  EXPECT_TRUE(p.assinado);
  // The first two digits of the 44-digit key are the state code; uf is that code turned into the
  // state's letters, and cOrgao keeps the two digits as text.
  EXPECT_EQ(p.uf, dfe::CodigoUFToUF(std::stoi(chave.substr(0, 2))));
  EXPECT_EQ(p.cOrgao, chave.substr(0, 2));
  EXPECT_EQ(p.chCTe, chave);
  EXPECT_EQ(p.tpEvento, "610110");
  EXPECT_EQ(p.CNPJ, "11444777000161");
  EXPECT_EQ(p.indDesacordoOper, "1");
  EXPECT_EQ(p.xObs, kJustificativaAparada);
  // The event time must be three minutes (3 / MinsPerDay of a day) before agora, compared to the
  // second.
  EXPECT_EQ(p.dhEvento.substr(0, 19),
            platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", agora - 3.0 / platform::MinsPerDay));

  // The accepted CT-e: done, its event with the justification and the user, its manifest.
  EXPECT_EQ(Situacao(ids::kCTeAberto), "3");
  EXPECT_EQ(envio->MensagemErro(ids::kCTeAberto), "");
  EXPECT_EQ(EventosDaNota(ids::kCTeAberto, kTipoDesacordoCTe), 1);
  EXPECT_EQ(CampoEvento(ids::kCTeAberto, kTipoDesacordoCTe, "NFE_EVENTOS_JUSTIFICATIVA"), kJustificativaAparada);
  EXPECT_EQ(CampoEvento(ids::kCTeAberto, kTipoDesacordoCTe, "NFE_FK_USUARIO"), "3");
  EXPECT_EQ(CampoEvento(ids::kCTeAberto, kTipoDesacordoCTe, "NFE_EVENTOS_INTEGRADO"), "N");
  EXPECT_EQ(ManifestosDaNota(ids::kCTeAberto, "DESACORDO CT-E"), 1);
  EXPECT_TRUE(acompanhamento.Mostrou("Enviando evento [ 1/2 ]\ncodigo retorno: " + std::to_string(cStat)));

  // The duplicate: failed, recorded with the authority's date (no time of day), the error says so.
  EXPECT_EQ(Situacao(ids::kCTeConfirmado), "2");
  const std::string erro = envio->MensagemErro(ids::kCTeConfirmado);
  EXPECT_NE(erro.find("dhRegEvento:2024-03-05"), std::string::npos) << erro;
  EXPECT_EQ(erro.substr(erro.size() - std::string(" - TABELA DE EVENTOS ATUALIZADA. ").size()),
            " - TABELA DE EVENTOS ATUALIZADA. ");
  ASSERT_EQ(EventosDaNota(ids::kCTeConfirmado, kTipoDesacordoCTe), 1);
  // The duplicate's event is stored with the authority's registration day at 00:00:00; the time of
  // day in the response is dropped.
  EXPECT_EQ(CampoEvento(ids::kCTeConfirmado, kTipoDesacordoCTe, "NFE_EVENTOS_DATA_HORA").substr(0, 19),
            "2024-03-05 00:00:00");
  // The duplicate gets an event row but no manifest, and its situation stays "2".
  EXPECT_EQ(ManifestosDaNota(ids::kCTeConfirmado, "DESACORDO CT-E"), 0);
  EXPECT_TRUE(acompanhamento.Mostrou("retorno do evento com rejeição.."));
  // One progress advance per CT-e, whether it was accepted or not.
  EXPECT_EQ(acompanhamento.avancos, 2);
}

INSTANTIATE_TEST_SUITE_P(Status, DesacordoAceito, ::testing::Values(134, 135, 136));

TEST_F(CTe, RejectedDisagreementFailsWithTheReasonAndRecordsNothing) {
  fakes::RespostaEventoCTe r;
  r.cStat = 650;
  r.xMotivo = "Rejeicao: Evento de desacordo para CT-e cancelado";
  // Only this one response is queued, yet both CT-es are expected to fail with an error that
  // starts with its xMotivo.
  cteEventos->Responder(r);
  ASSERT_EQ(Envia(TOperacao::opDesacordo, kJustificativa), kConfiguracaoPronta);
  for (int id : {ids::kCTeAberto, ids::kCTeConfirmado}) {
    EXPECT_EQ(Situacao(id), "2");
    EXPECT_EQ(envio->MensagemErro(id).rfind(r.xMotivo, 0), 0u) << envio->MensagemErro(id);
    EXPECT_EQ(EventosDaNota(id, kTipoDesacordoCTe), 0);
  }
  // The run still ends with a success toast even though every CT-e failed.
  EXPECT_EQ(envio->AvisoFim(kConfiguracaoPronta).Tipo, TAviso::TTipo::ToastSucesso);
}

TEST(DataRegistroDuplicidade, TakesTheDateAfterTheLabel) {
  // The label is matched without regard to case, since here it is upper case. Only the date part
  // becomes the result, so the time reads 00:00:00.
  platform::TDateTime d = DataRegistroDuplicidade("Rejeicao: Duplicidade de evento [DHREGEVENTO:2024-03-05T10:11:12]");
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", d), "2024-03-05 00:00:00");
  // A missing label, an invalid month such as 13, or a date cut short each give 0.
  EXPECT_EQ(DataRegistroDuplicidade("Rejeicao: Duplicidade de evento"), 0);
  EXPECT_EQ(DataRegistroDuplicidade("[dhRegEvento:2024-13-05]"), 0);
  EXPECT_EQ(DataRegistroDuplicidade("[dhRegEvento:2024-03"), 0);
}

}  // namespace
}  // namespace gerenciartest
