// Arming of the manifest operations: refusals, limits, the check for events
// already recorded (against the real central stand-in, also when a read
// fails) and what follows the check.
#include <gtest/gtest.h>

#include "ManifestoFixture.h"
#include "support/CentralComFalhas.h"

namespace gerenciartest {
namespace {

// Recusa passes the whole `lista` table as the ticked rows, so a refusal can come from any of its
// rows, not only from `atual`.
class Armacao : public ManifestoTest {
 protected:
  // The current row is `atual`; the ticked rows are those of the list.
  std::optional<TAviso> Recusa(TOperacao op, const TLinhaNota& atual) {
    return RecusaArmacao(DefinicaoOperacao(op), atual, lista);
  }
  // A minimal row: id 1, the given situation and PELM flag, every other field left at its default.
  static TLinhaNota Linha(const char* situacao, const char* pelm = "P") {
    TLinhaNota l;
    l.NFE_ID = 1;
    l.NFE_SITUACAO = situacao;
    l.NFE_SIT_NF_PELM = pelm;
    return l;
  }
};

TEST_F(Armacao, RefusalsApplyToEveryTickedRowNotOnlyTheCurrentOne) {
  const std::string cancelada = "NF-e com situação cancelada. Não é permitido a alteração da mesma! ";
  const std::string pelm = "NF-e já processada na Pelm. Nâo é permitido a alteração da mesma! ";
  // Each of the three NF-e operations is checked against the same three cases.
  for (auto op : {TOperacao::opConfirmacao, TOperacao::opDesconhecimento, TOperacao::opOperacaoNaoRealizada}) {
    // The current row is a plain authorised note; a cancelled note is ticked further down.
    CarregaLista({ids::kNFeHoje, ids::kNFeCancelada});
    lista.First();
    // The first row is today's note, and the refusal must still come from the cancelled note
    // ticked after it.
    const TLinhaNota atual = LinhaAtual(lista);
    ASSERT_EQ(atual.NFE_ID, ids::kNFeHoje);
    auto r = Recusa(op, atual);
    ASSERT_TRUE(r);
    // The expected texts must match exactly, trailing space included.
    EXPECT_EQ(r->Texto, cancelada);
    EXPECT_EQ(r->Tipo, TAviso::TTipo::ToastErro);
    // A ticked note the firm already recorded.
    CarregaLista({ids::kNFeHoje, ids::kNFeConfirmada});
    r = Recusa(op, LinhaAtual(lista));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Texto, pelm);
    // The current row still counts.
    CarregaLista({ids::kNFeHoje});
    // With only today's note ticked, a current row in situation C is refused as cancelled, and one
    // in A passes.
    EXPECT_EQ(Recusa(op, Linha("C"))->Texto, cancelada);
    EXPECT_FALSE(Recusa(op, Linha("A")));
  }
  // CT-e: only the disagreement refuses a cancelled CT-e; the firm's confirmation refuses nothing.
  CarregaLista({ids::kCTeAberto, ids::kCTeConfirmado});
  // The confirmed CT-e, the last row, is set to situation C in the table only; the cursor then
  // goes back to the open CT-e as the current row.
  lista.Last();
  lista.Edit();
  lista.FieldByName("NFE_SITUACAO").SetAsString("C");
  lista.Post();
  lista.First();
  EXPECT_EQ(Recusa(TOperacao::opDesacordo, LinhaAtual(lista))->Texto,
            "CT-e com situação cancelada. Não é permitido a alteração da mesma! ");
  // The same cancelled CT-e refuses the disagreement but not the confirmation.
  EXPECT_FALSE(Recusa(TOperacao::opConfirmacaoCTe, LinhaAtual(lista)));
}

TEST_F(Armacao, LimitsOfTickedNotes) {
  struct {
    TOperacao op;
    int permitido;
    TAviso::TTipo tipo;
    const char* texto;
  } casos[] = {
      {TOperacao::opConfirmacao, 35, TAviso::TTipo::ToastErro,
       "Selecione apenas 35 notas por vez, para serem manifestadas! "},
      {TOperacao::opDesconhecimento, 35, TAviso::TTipo::ToastErro,
       "Selecione apenas 35 notas por vez, para serem manifestadas! "},
      {TOperacao::opOperacaoNaoRealizada, 35, TAviso::TTipo::Informacao,
       "Selecione apenas 35 notas por vez, para serem manifestadas."},
      {TOperacao::opConfirmacaoCTe, 20, TAviso::TTipo::ToastErro,
       "Selecione apenas 20 Conhecimentos por vez, para serem manifestadas! "},
      {TOperacao::opDesacordo, 20, TAviso::TTipo::ToastErro,
       "Selecione apenas 20 Conhecimentos por vez, para serem manifestadas! "},
  };
  // Exactly the limit gives no notice; one more gives it. The non-realised operation's notice is
  // information with a full stop, the others error toasts with an exclamation. `op.Entrada` labels
  // any failure.
  for (const auto& c : casos) {
    const auto& op = DefinicaoOperacao(c.op);
    EXPECT_FALSE(AvisoLimite(op, c.permitido)) << op.Entrada;
    const auto aviso = AvisoLimite(op, c.permitido + 1);
    ASSERT_TRUE(aviso) << op.Entrada;
    EXPECT_EQ(aviso->Tipo, c.tipo);
    EXPECT_EQ(aviso->Texto, c.texto);
  }
}

TEST_F(Armacao, CheckDropsTheNotesThatCarryTheEventAndArmsTheRest) {
  // The confirmed note carries 210200; the acknowledged and today's notes do not.
  CarregaLista({ids::kNFeConfirmada, ids::kNFeCiencia, ids::kNFeHoje});
  // The check removes from `lista` the notes whose events already include 210200, unticks them and
  // leaves their situation empty. The notes kept get situation 0, so three rows become two.
  const auto v = VerificaEventoExistente(lista, "210200");
  EXPECT_TRUE(v.Descartadas);
  EXPECT_TRUE(v.Falhas.empty());
  EXPECT_EQ(lista.RecordCount(), 2);
  EXPECT_EQ(Campo(ids::kNFeConfirmada, "selecionar"), "False");
  EXPECT_EQ(Situacao(ids::kNFeConfirmada), "");
  EXPECT_EQ(Situacao(ids::kNFeCiencia), "0");
  EXPECT_EQ(Situacao(ids::kNFeHoje), "0");
  // With rows left, the operation arms, and its one notice tells of the discarded notes.
  const auto c = ContinuaArmacao(DefinicaoOperacao(TOperacao::opConfirmacao), v, lista.RecordCount());
  EXPECT_TRUE(c.Arma);
  ASSERT_EQ(c.Avisos.size(), 1u);
  EXPECT_EQ(c.Avisos[0].Texto,
            "Existem nota(s) selecionada(s) que já foram confirmadas! Essa(s) nota(s) serão descartada(s)! ");
}

TEST_F(Armacao, WhenAllCarryTheEventTheOperationIsCancelled) {
  struct {
    TOperacao op;
    int nota;
    const char* codigo;
    bool pesquisa;
  } casos[] = {{TOperacao::opConfirmacao, ids::kNFeConfirmada, "210200", false},
               {TOperacao::opDesconhecimento, ids::kNFeCancelada, "210220", true},
               {TOperacao::opOperacaoNaoRealizada, ids::kNFeNaoRealizada, "210240", true},
               {TOperacao::opConfirmacaoCTe, ids::kCTeConfirmado, "999999", true},
               {TOperacao::opDesacordo, ids::kCTeDesacordo, "610110", true}};
  // Each case ticks a single note that carries its operation's code, so the check empties the
  // list.
  for (const auto& caso : casos) {
    const auto& op = DefinicaoOperacao(caso.op);
    CarregaLista({caso.nota});
    const auto v = VerificaEventoExistente(lista, caso.codigo);
    EXPECT_EQ(lista.RecordCount(), 0) << op.Entrada;
    const auto c = ContinuaArmacao(op, v, lista.RecordCount());
    // Nothing is armed, and two notices follow, discarded then cancelled. Among the five, only the
    // NF-e confirmation does not ask for a new search.
    EXPECT_FALSE(c.Arma);
    EXPECT_EQ(c.PesquisaNovamente, caso.pesquisa) << op.Entrada;
    ASSERT_EQ(c.Avisos.size(), 2u);
    EXPECT_EQ(c.Avisos[0].Texto, op.Descartadas.Texto);
    EXPECT_EQ(c.Avisos[1].Texto, op.Cancelada.Texto);
  }
  // No ticked note: the cancelled notice alone.
  const auto c = ContinuaArmacao(DefinicaoOperacao(TOperacao::opConfirmacao), {}, 0);
  ASSERT_EQ(c.Avisos.size(), 1u);
  EXPECT_EQ(c.Avisos[0].Texto, "Operação cancelada! Todas as notas selecionadas já foram confirmadas! ");
}

// A read that fails for one note neither drops it on the answer read for
// the note before it nor lets it pass unnoticed: it stays ticked, waiting,
// and the user is told.
TEST_F(Armacao, AFailedCheckKeepsTheNoteAndReportsIt) {
  CarregaLista({ids::kNFeConfirmada, ids::kNFeCiencia, ids::kNFeHoje});
  testsupport::CentralComFalhas falhas(Servidor());
  falhas.WriteClientSettings(home.path());
  const std::string alvo = "E.NFE_EVENTOS_FK_NFE = " + std::to_string(ids::kNFeCiencia);
  falhas.Regra([&](const fakes::Request& r) {
    return r.path.find(alvo) != std::string::npos ? testsupport::TFalhaCentral::Recusa
                                                   : testsupport::TFalhaCentral::Nenhuma;
  });

  // Exactly one read fails. The confirmed note is still dropped. The acknowledged note is listed
  // in Falhas with a message and stays ticked with situation 0. Two rows remain.
  const auto v = VerificaEventoExistente(lista, "210200");
  EXPECT_EQ(falhas.Falhas(), 1);
  EXPECT_TRUE(v.Descartadas);
  ASSERT_EQ(v.Falhas.size(), 1u);
  EXPECT_EQ(v.Falhas[0].NFE_ID, ids::kNFeCiencia);
  EXPECT_FALSE(v.Falhas[0].Erro.empty());
  EXPECT_EQ(Campo(ids::kNFeCiencia, "selecionar"), "True") << "judged on the confirmed note's answer";
  EXPECT_EQ(Situacao(ids::kNFeCiencia), "0");
  EXPECT_EQ(Situacao(ids::kNFeHoje), "0");
  EXPECT_EQ(lista.RecordCount(), 2);

  // The operation still arms for the rows left. The second notice, an error toast, names the
  // failed note's number.
  const auto c = ContinuaArmacao(DefinicaoOperacao(TOperacao::opConfirmacao), v, lista.RecordCount());
  EXPECT_TRUE(c.Arma);
  ASSERT_EQ(c.Avisos.size(), 2u);
  EXPECT_NE(c.Avisos[1].Texto.find(v.Falhas[0].NFE_NUMERO), std::string::npos) << c.Avisos[1].Texto;
  EXPECT_EQ(c.Avisos[1].Tipo, TAviso::TTipo::ToastErro);
}

TEST_F(Armacao, JustificationNeedsFifteenCharactersAfterTrimming) {
  // The minimum is 15 characters after trimming, so the extra bytes of accented text do not let a
  // shorter justification pass.
  EXPECT_FALSE(JustificativaValida("   Avaria  total   "));   // 13
  EXPECT_FALSE(JustificativaValida("Devolução feit"));           // 14 characters, 16 bytes
  EXPECT_TRUE(JustificativaValida("  Devolução feita  "));       // 15
  // Both confirmations need no justification; the other three operations do.
  EXPECT_FALSE(DefinicaoOperacao(TOperacao::opConfirmacao).Justificativa);
  EXPECT_FALSE(DefinicaoOperacao(TOperacao::opConfirmacaoCTe).Justificativa);
  EXPECT_TRUE(DefinicaoOperacao(TOperacao::opDesconhecimento).Justificativa);
  EXPECT_TRUE(DefinicaoOperacao(TOperacao::opOperacaoNaoRealizada).Justificativa);
  EXPECT_TRUE(DefinicaoOperacao(TOperacao::opDesacordo).Justificativa);
}

}  // namespace
}  // namespace gerenciartest
