// The NF-e manifest send run over the real NF-e component, against the fake
// national event service and the real central stand-in.
#include <gtest/gtest.h>

#include "ManifestoFixture.h"
#include "platform/Text.h"

namespace gerenciartest {
namespace {

class EnvioNFe : public ManifestoTest {};

// Each NF-e operation for two ticked notes: one accepted, one refused.
struct CasoOperacao {
  TOperacao op;
  const char* codigo;
  int tipo;
  const char* manifesto;
  int cStatRecusa;
  const char* motivoRecusa;
  const char* justificativa;
};

class OperacaoNFe : public ManifestoTest, public ::testing::WithParamInterface<CasoOperacao> {};

TEST_P(OperacaoNFe, RecordsTheAcceptedNoteAndReportsTheRefusedOne) {
  const CasoOperacao& c = GetParam();
  CarregaLista({ids::kNFeHoje, ids::kNFeRetorno});
  const std::string aceita = Chave(ids::kNFeHoje), recusada = Chave(ids::kNFeRetorno);
  servicos->eventos.ResultadoPorChave(recusada, c.cStatRecusa, c.motivoRecusa);
  // The arming's check marks both waiting ("0").
  ASSERT_FALSE(VerificaEventoExistente(lista, c.codigo).Descartadas);

  ASSERT_EQ(Envia(c.op, c.justificativa), kConfiguracaoPronta) << configurador->Mensagem();

  // Rows and states.
  EXPECT_EQ(Situacao(ids::kNFeHoje), "3");
  EXPECT_EQ(lista.RecordCount(), 2) << "the ticked rows stay on the send page";
  // A duplicate without its saved file fails with the service's reason as it
  // came; excessive use registered nothing and the note keeps waiting, with
  // no error row, for the next run.
  const bool duplicado = c.cStatRecusa == 573;
  EXPECT_EQ(Situacao(ids::kNFeRetorno), duplicado ? "2" : "0");
  EXPECT_EQ(envio->Falhas(), duplicado ? 1 : 0);
  EXPECT_EQ(envio->MensagemErro(ids::kNFeHoje), "");
  EXPECT_EQ(envio->MensagemErro(ids::kNFeRetorno), duplicado ? std::string(c.motivoRecusa) : std::string());
  // The closing toast is the green one whatever the rows' outcome: the rows show their errors.
  EXPECT_EQ(envio->AvisoFim(kConfiguracaoPronta).Tipo, TAviso::TTipo::ToastSucesso);
  EXPECT_EQ(envio->AvisoFim(kConfiguracaoPronta).Texto,
            "Processo de envio concluído. Caso tenha registro com erro, visualize clicando 2x no registro!");

  // What reached the service.
  const auto pedidos = servicos->eventos.Pedidos();
  ASSERT_EQ(pedidos.size(), 2u) << "one event per request";
  for (const auto& p : pedidos) {
    ASSERT_EQ(p.eventos.size(), 1u);
    EXPECT_TRUE(p.erros.empty()) << p.erros.front();
    const auto& e = p.eventos[0];
    EXPECT_TRUE(e.assinaturaValida) << e.saidaXmlsec;
    EXPECT_EQ(e.tpEvento, c.codigo);
    EXPECT_EQ(e.cOrgao, "91");
    EXPECT_EQ(e.tpAmb, "2");
    EXPECT_EQ(e.CNPJ, "11444777000161");
    EXPECT_EQ(e.nSeqEvento, "1");
    EXPECT_EQ(e.xJust, c.op == TOperacao::opOperacaoNaoRealizada ? platform::Trim(c.justificativa) : "");
    // Three minutes before the moment of sending.
    EXPECT_EQ(e.dhEvento.substr(0, 19),
              platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", agora - 3.0 / platform::MinsPerDay));
  }
  EXPECT_EQ(pedidos[0].eventos[0].chNFe, aceita);
  EXPECT_EQ(pedidos[1].eventos[0].chNFe, recusada);

  // Central rows: the accepted event with the justification; the manifest of both notes.
  EXPECT_EQ(EventosDaNota(ids::kNFeHoje, c.tipo), 1);
  EXPECT_EQ(CampoEvento(ids::kNFeHoje, c.tipo, "NFE_EVENTOS_INTEGRADO"), "N");
  EXPECT_EQ(CampoEvento(ids::kNFeHoje, c.tipo, "NFE_EVENTOS_JUSTIFICATIVA"), platform::Trim(c.justificativa));
  EXPECT_EQ(EventosDaNota(ids::kNFeRetorno, c.tipo), 0);
  EXPECT_EQ(ManifestosDaNota(ids::kNFeHoje, c.manifesto), 1);
  EXPECT_EQ(ManifestosDaNota(ids::kNFeRetorno, c.manifesto), 1);

  // The accepted event's signed file, under the name the saved-file step looks for.
  EXPECT_TRUE(fs::exists(PastaEvento() / (std::string(c.codigo) + aceita + "01-procEventoNFe.xml")));
  EXPECT_FALSE(fs::exists(PastaEvento() / (std::string(c.codigo) + recusada + "01-procEventoNFe.xml")));

  // What the user saw: two status lines per step, the progress and the pace.
  EXPECT_TRUE(acompanhamento.Mostrou("Enviando evento [ 1/2 ]\ncarregando dados da nota: "));
  EXPECT_TRUE(acompanhamento.Mostrou("Enviando evento [ 2/2 ]\ncodigo retorno: " + std::to_string(c.cStatRecusa)));
  EXPECT_TRUE(acompanhamento.Mostrou("sucesso... evento registrado na sefaz"));
  EXPECT_EQ(acompanhamento.avancos, 2);
  EXPECT_EQ(acompanhamento.pausas, 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Operacoes, OperacaoNFe,
    ::testing::Values(CasoOperacao{TOperacao::opConfirmacao, "210200", kTipoConfirmacao, "CONFIRMAÇÃO NF-E", 573,
                                   "Rejeicao: Duplicidade de evento", ""},
                      CasoOperacao{TOperacao::opDesconhecimento, "210220", kTipoDesconhecimento,
                                   "DESCONHECIMENTO OPERAÇÃO", 656, "Rejeicao: Consumo Indevido",
                                   "Mercadoria nunca encomendada pela empresa."},
                      CasoOperacao{TOperacao::opOperacaoNaoRealizada, "210240", kTipoNaoRealizada,
                                   "OPERAÇÃO NÃO REALIZADA", 573, "Rejeicao: Duplicidade de evento",
                                   "  Mercadoria devolvida na portaria por avaria.  "}),
    [](const ::testing::TestParamInfo<CasoOperacao>& i) { return std::string("Evento") + i.param.codigo; });

// A duplicate whose signed file is in the event folder is recorded from the
// file: the central row gets the authority's registration time.
TEST_F(EnvioNFe, DuplicateWithItsSavedFileIsRecordedFromTheFile) {
  CarregaLista({ids::kNFeHoje});
  ASSERT_EQ(Envia(TOperacao::opConfirmacao), kConfiguracaoPronta);
  ASSERT_EQ(Situacao(ids::kNFeHoje), "3");
  // The central row is lost; the authority already has the event.
  testsupport::ExecutaNoBanco(Servidor().dataDir(), "DELETE FROM NFE_EVENTOS WHERE NFE_EVENTOS_ID > 9310;");
  servicos->eventos.ResultadoPorChave(Chave(ids::kNFeHoje), 573, "Rejeicao: Duplicidade de evento");

  ASSERT_EQ(Envia(TOperacao::opConfirmacao), kConfiguracaoPronta);
  EXPECT_EQ(Situacao(ids::kNFeHoje), "3");
  EXPECT_EQ(envio->Falhas(), 0);
  EXPECT_TRUE(acompanhamento.Mostrou("duplicidade evento. localizando arquivo para consulta."));
  ASSERT_EQ(EventosDaNota(ids::kNFeHoje, kTipoConfirmacao), 1);
  // The fake registers every event on 6 May 2024.
  EXPECT_EQ(CampoEvento(ids::kNFeHoje, kTipoConfirmacao, "NFE_EVENTOS_DATA_HORA").substr(0, 10), "2024-05-06");
  EXPECT_EQ(envio->AvisoFim(kConfiguracaoPronta).Tipo, TAviso::TTipo::ToastSucesso);
}

// A batch the service refuses fails every note with the batch's reason and
// the component's message; nothing is recorded.
TEST_F(EnvioNFe, RefusedBatchFailsEveryNoteWithTheServicesReason) {
  CarregaLista({ids::kNFeHoje, ids::kNFeRetorno});
  servicos->eventos.RecusarLote(656, "Rejeicao: Consumo Indevido");
  ASSERT_EQ(Envia(TOperacao::opConfirmacao), kConfiguracaoPronta);
  for (int id : {ids::kNFeHoje, ids::kNFeRetorno}) {
    EXPECT_EQ(Situacao(id), "2");
    EXPECT_EQ(envio->MensagemErro(id).rfind("Rejeicao: Consumo Indevido\n", 0), 0u) << envio->MensagemErro(id);
    EXPECT_EQ(EventosDaNota(id, kTipoConfirmacao), 0);
    EXPECT_EQ(ManifestosDaNota(id, "CONFIRMAÇÃO NF-E"), 0);
  }
  EXPECT_TRUE(acompanhamento.Mostrou("sefaz fora do ar."));
  EXPECT_EQ(envio->AvisoFim(kConfiguracaoPronta).Tipo, TAviso::TTipo::ToastSucesso);
}

// An accepted event whose central row is refused: the note is failed with
// the reason, never left looking done.
TEST_F(EnvioNFe, AnAcceptedEventTheServerDoesNotRecordEndsFailed) {
  CarregaLista({ids::kNFeHoje});
  {
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "INSERT", "NFE_EVENTOS");
    ASSERT_EQ(Envia(TOperacao::opConfirmacao), kConfiguracaoPronta);
  }
  EXPECT_EQ(Situacao(ids::kNFeHoje), "2");
  EXPECT_NE(envio->MensagemErro(ids::kNFeHoje).find("gravação recusada pelo servidor"), std::string::npos)
      << envio->MensagemErro(ids::kNFeHoje);
}

// Whatever the service did not register leaves the note waiting ("0") with
// no error row and no event row, so that the next run sends it again: a batch
// the component answered false for (its failure taken by the log), excessive
// use, a status no step handles, a reply without the note's result. The run
// goes on with the next note.
enum class NaoRegistrado { ComponenteRespondeFalso, Status656, StatusForaDasFaixas, SemResultado };

class NotaNaoRegistrada : public ManifestoTest, public ::testing::WithParamInterface<NaoRegistrado> {};

TEST_P(NotaNaoRegistrada, KeepsWaitingForTheNextRun) {
  CarregaLista({ids::kNFeRetorno, ids::kNFeHoje});
  ASSERT_FALSE(VerificaEventoExistente(lista, "210200").Descartadas);
  ASSERT_EQ(Situacao(ids::kNFeRetorno), "0");
  const std::string chave = Chave(ids::kNFeRetorno);
  const bool loteRecusado = GetParam() == NaoRegistrado::ComponenteRespondeFalso;
  switch (GetParam()) {
    case NaoRegistrado::ComponenteRespondeFalso:
      servicos->eventos.RecusarLote(656, "Rejeicao: Consumo Indevido");
      componentes.NFe.OnGerarLog = [](const std::string&, bool& tratado) { tratado = true; };
      break;
    case NaoRegistrado::Status656: servicos->eventos.ResultadoPorChave(chave, 656, "Rejeicao: Consumo Indevido"); break;
    case NaoRegistrado::StatusForaDasFaixas:
      servicos->eventos.ResultadoPorChave(chave, 217, "Rejeicao: NF-e inexistente na base de dados da SEFAZ");
      break;
    case NaoRegistrado::SemResultado: servicos->eventos.OmitirResultado(chave); break;
  }
  ASSERT_EQ(Envia(TOperacao::opConfirmacao), kConfiguracaoPronta);

  EXPECT_EQ(Situacao(ids::kNFeRetorno), "0");
  EXPECT_EQ(envio->MensagemErro(ids::kNFeRetorno), "");
  EXPECT_EQ(EventosDaNota(ids::kNFeRetorno, kTipoConfirmacao), 0);
  // The manifest row is written once the batch was accepted.
  EXPECT_EQ(ManifestosDaNota(ids::kNFeRetorno, "CONFIRMAÇÃO NF-E"), loteRecusado ? 0 : 1);
  // The other note: refused with the same batch, else accepted.
  EXPECT_EQ(Situacao(ids::kNFeHoje), loteRecusado ? "0" : "3");
  EXPECT_EQ(envio->Falhas(), 0);
  EXPECT_EQ(servicos->eventos.Pedidos().size(), 2u);
  EXPECT_EQ(envio->AvisoFim(kConfiguracaoPronta).Tipo, TAviso::TTipo::ToastSucesso);
}

INSTANTIATE_TEST_SUITE_P(Casos, NotaNaoRegistrada,
                         ::testing::Values(NaoRegistrado::ComponenteRespondeFalso, NaoRegistrado::Status656,
                                           NaoRegistrado::StatusForaDasFaixas, NaoRegistrado::SemResultado));

// A company without configuration sends nothing and says why.
TEST_F(EnvioNFe, SetUpFailuresStopTheRunBeforeAnyNote) {
  CarregaLista({ids::kNFeHoje});
  fs::remove_all(home.path() / "Schemas" / "CTe");
  EXPECT_EQ(Envia(TOperacao::opConfirmacao), kSemPastaSchema);
  EXPECT_EQ(envio->AvisoFim(kSemPastaSchema).Texto, "PASTA SCHEMA NÃO ENCONTRADA! ");
  EXPECT_EQ(Situacao(ids::kNFeHoje), "");
  EXPECT_TRUE(servicos->eventos.Pedidos().empty());

  dados.EmpresaAtivaID = "3";  // inactive, without certificate
  configurador = std::make_unique<TConfiguradorGerenciar>(dados);
  EXPECT_EQ(Envia(TOperacao::opConfirmacao), kSemConfiguracao);
  EXPECT_EQ(envio->AvisoFim(kSemConfiguracao).Texto, "NÃO EXISTE CONFIGURAÇÃO DEFINIDA PARA EMPRESA NO SISTEMA! ");
}

}  // namespace
}  // namespace gerenciartest
