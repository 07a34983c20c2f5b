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
  // A duplicate means the event exists: with neither its saved file nor a
  // situation consult to give it (the test's service table has none for the
  // note's state), the note is recorded as manifested without the file and
  // its message says so, after the service's reason as it came. Excessive
  // use registered nothing and the note keeps waiting, with no message, for
  // the next run.
  const bool duplicado = c.cStatRecusa == 573;
  EXPECT_EQ(Situacao(ids::kNFeRetorno), duplicado ? "3" : "0");
  EXPECT_EQ(envio->Falhas(), 0);
  EXPECT_EQ(envio->MensagemErro(ids::kNFeHoje), "");
  const std::string mensagem = envio->MensagemErro(ids::kNFeRetorno);
  if (duplicado) {
    EXPECT_EQ(mensagem.rfind(std::string(c.motivoRecusa) + "\n", 0), 0u) << mensagem;
    EXPECT_NE(mensagem.find("não pôde ser obtido na consulta da situação da nota: "), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find("registrada como manifestada no servidor do Trelvano sem o arquivo do evento"),
              std::string::npos)
        << mensagem;
  } else {
    EXPECT_EQ(mensagem, "");
  }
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
  // One manifest row per event the authority registered: none where it
  // registered nothing.
  EXPECT_EQ(EventosDaNota(ids::kNFeRetorno, c.tipo), duplicado ? 1 : 0);
  EXPECT_EQ(ManifestosDaNota(ids::kNFeHoje, c.manifesto), 1);
  EXPECT_EQ(ManifestosDaNota(ids::kNFeRetorno, c.manifesto), duplicado ? 1 : 0);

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

// A duplicate answer (573) means the authority has the event: the note ends
// done, never failed, with one event row and one manifest row, whatever is
// to be had of the registered event. The note's saved file is missing here
// (the event was sent by another workstation).
enum class Registro {
  ConsultaTrazOEvento,    // the situation consult lists it: its file is written and read
  ConsultaSemOEvento,     // the consult answers without it
  ConsultaRecusada,       // the consult answers 656
  SemServicoDeConsulta,   // the note's state has no consult address in the table
  NoServidorAoResponder,  // another workstation records it while this one's send is answered
};

struct CasoDuplicidade {
  const char* nome;
  Registro registro;
  bool arquivo;          // the saved event file exists afterwards
  bool dataDaSefaz;      // the event row has the authority's registration time (else the send's)
  int manifestos;        // manifest rows this run leaves (the other workstation writes its own)
  const char* mensagem;  // part of the note's message ("" for none)
};

class Duplicidade : public ManifestoTest, public ::testing::WithParamInterface<CasoDuplicidade> {};

TEST_P(Duplicidade, TheNoteEndsManifestedWithOneEventAndOneManifestRow) {
  const CasoDuplicidade& c = GetParam();
  CarregaLista({ids::kNFeHoje});
  const std::string chave = Chave(ids::kNFeHoje);
  if (c.registro != Registro::SemServicoDeConsulta) ConsultaDaSituacao();
  servicos->eventos.RegistrarEventos();
  servicos->eventos.JaRegistrado(chave, "210200", "11444777000161");
  servicos->consulta.Autorizada(chave, "332240000000001", "2024-05-03T08:00:10-03:00");
  if (c.registro == Registro::ConsultaSemOEvento) servicos->consulta.EventosDe({});
  if (c.registro == Registro::ConsultaRecusada) servicos->consulta.ConsumoIndevido();
  if (c.registro == Registro::NoServidorAoResponder)
    servicos->eventos.AntesDeResponder([] {
      TNovoEvento outra;
      outra.idNota = ids::kNFeHoje;
      outra.tipo = kTipoConfirmacao;
      outra.dataHora = outra.dataCadastro = platform::Now();
      ASSERT_TRUE(InsereEvento(outra).Ok);
    });

  ASSERT_EQ(Envia(TOperacao::opConfirmacao), kConfiguracaoPronta);

  EXPECT_EQ(Situacao(ids::kNFeHoje), "3");
  EXPECT_EQ(envio->Falhas(), 0);
  EXPECT_TRUE(acompanhamento.Mostrou("duplicidade evento. localizando arquivo para consulta."));
  EXPECT_EQ(servicos->eventos.Pedidos().size(), 1u);
  EXPECT_EQ(EventosDaNota(ids::kNFeHoje, kTipoConfirmacao), 1);
  EXPECT_EQ(ManifestosDaNota(ids::kNFeHoje, "CONFIRMAÇÃO NF-E"), c.manifestos);
  const std::string data = CampoEvento(ids::kNFeHoje, kTipoConfirmacao, "NFE_EVENTOS_DATA_HORA").substr(0, 10);
  // The fake registers every event on 6 May 2024.
  EXPECT_EQ(data, c.dataDaSefaz ? std::string("2024-05-06") : platform::FormatDateTime("yyyy-mm-dd", platform::Now()));
  const fs::path arquivo = PastaEvento() / ("210200" + chave + "01-procEventoNFe.xml");
  EXPECT_EQ(fs::exists(arquivo), c.arquivo);
  const std::string mensagem = envio->MensagemErro(ids::kNFeHoje);
  if (std::string(c.mensagem).empty())
    EXPECT_EQ(mensagem, "");
  else
    EXPECT_NE(mensagem.find(c.mensagem), std::string::npos) << mensagem;
  if (c.arquivo) {
    // The file is the registered event, as the component would have saved it.
    TEventoArquivo lido;
    EXPECT_TRUE(LeArquivoEventoNFe(componentes.NFeLeituraEventos, arquivo.string(), "210200", chave, lido));
    EXPECT_TRUE(acompanhamento.Mostrou("evento obtido na consulta da situação da nota."));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Registros, Duplicidade,
    ::testing::Values(
        CasoDuplicidade{"ConsultaTrazOEvento", Registro::ConsultaTrazOEvento, true, true, 1, ""},
        CasoDuplicidade{"ConsultaSemOEvento", Registro::ConsultaSemOEvento, false, false, 1,
                        "não traz o evento registrado\nA nota foi registrada como manifestada no servidor do "
                        "Trelvano sem o arquivo do evento"},
        CasoDuplicidade{"ConsultaRecusada", Registro::ConsultaRecusada, false, false, 1, "656"},
        CasoDuplicidade{"SemServicoDeConsulta", Registro::SemServicoDeConsulta, false, false, 1,
                        "URL para o serviço \"NfeConsultaProtocolo\" não encontrada"},
        CasoDuplicidade{"NoServidorAoResponder", Registro::NoServidorAoResponder, false, false, 0,
                        "já está registrado no servidor do Trelvano"}),
    [](const ::testing::TestParamInfo<CasoDuplicidade>& i) { return i.param.nome; });

// An event the central server has by the time of "Enviar" (recorded by
// another workstation after this one armed the operation) is not sent
// again; the note is done and says why, and no manifest row is added.
TEST_F(EnvioNFe, AnEventTheServerHasAtSendingIsNotSentAgain) {
  CarregaLista({ids::kNFeHoje, ids::kNFeRetorno});
  ASSERT_FALSE(VerificaEventoExistente(lista, "210200").Descartadas);
  TNovoEvento outra;
  outra.idNota = ids::kNFeHoje;
  outra.tipo = kTipoConfirmacao;
  outra.dataHora = outra.dataCadastro = agora;
  ASSERT_TRUE(InsereEvento(outra).Ok);

  ASSERT_EQ(Envia(TOperacao::opConfirmacao), kConfiguracaoPronta);

  EXPECT_EQ(Situacao(ids::kNFeHoje), "3");
  EXPECT_EQ(Situacao(ids::kNFeRetorno), "3");
  EXPECT_EQ(envio->Falhas(), 0);
  EXPECT_NE(envio->MensagemErro(ids::kNFeHoje).find("já está registrado no servidor do Trelvano"), std::string::npos);
  EXPECT_EQ(envio->MensagemErro(ids::kNFeRetorno), "");
  const auto pedidos = servicos->eventos.Pedidos();
  ASSERT_EQ(pedidos.size(), 1u) << "only the other note went to the service";
  EXPECT_EQ(pedidos[0].eventos[0].chNFe, Chave(ids::kNFeRetorno));
  EXPECT_EQ(EventosDaNota(ids::kNFeHoje, kTipoConfirmacao), 1);
  EXPECT_EQ(ManifestosDaNota(ids::kNFeHoje, "CONFIRMAÇÃO NF-E"), 0);
  EXPECT_EQ(ManifestosDaNota(ids::kNFeRetorno, "CONFIRMAÇÃO NF-E"), 1);
  EXPECT_TRUE(acompanhamento.Mostrou("evento já registrado no servidor do Trelvano. nada foi enviado."));
  EXPECT_EQ(acompanhamento.avancos, 2);
}

// A run that stopped halfway (the authority registered the event, the
// central row was refused) and the run that repeats it: the second gets the
// duplicate answer, records the event from the first's saved file, and the
// note keeps one manifest row.
TEST_F(EnvioNFe, ARunRepeatedAfterOneThatStoppedHalfwayKeepsOneManifestRow) {
  CarregaLista({ids::kNFeHoje});
  servicos->eventos.RegistrarEventos();
  {
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "INSERT", "NFE_EVENTOS");
    ASSERT_EQ(Envia(TOperacao::opConfirmacao), kConfiguracaoPronta);
  }
  ASSERT_EQ(Situacao(ids::kNFeHoje), "2");
  ASSERT_EQ(EventosDaNota(ids::kNFeHoje, kTipoConfirmacao), 0);
  ASSERT_EQ(ManifestosDaNota(ids::kNFeHoje, "CONFIRMAÇÃO NF-E"), 1);

  ASSERT_EQ(Envia(TOperacao::opConfirmacao), kConfiguracaoPronta);
  EXPECT_EQ(Situacao(ids::kNFeHoje), "3");
  EXPECT_EQ(envio->Falhas(), 0);
  EXPECT_EQ(envio->MensagemErro(ids::kNFeHoje), "");
  EXPECT_TRUE(acompanhamento.Mostrou("codigo retorno: 573"));
  EXPECT_EQ(EventosDaNota(ids::kNFeHoje, kTipoConfirmacao), 1);
  EXPECT_EQ(CampoEvento(ids::kNFeHoje, kTipoConfirmacao, "NFE_EVENTOS_DATA_HORA").substr(0, 10), "2024-05-06");
  EXPECT_EQ(ManifestosDaNota(ids::kNFeHoje, "CONFIRMAÇÃO NF-E"), 1);
  EXPECT_EQ(servicos->eventos.Pedidos().size(), 2u);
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
  // No event was registered: no manifest row either.
  EXPECT_EQ(ManifestosDaNota(ids::kNFeRetorno, "CONFIRMAÇÃO NF-E"), 0);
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
