/*
 * Runs the CT-e list's two manifest routines over the ticked rows, reporting each row's progress
 * and outcome through the TEnvioManifesto run that owns this object. The confirmation only writes
 * a manifest record and a kTipoConfirmacaoCTe event to the central server. The disagreement fills
 * the CT-e component's single event, sends it to the authority of the state coded in the key, and
 * records the event only for answers that Aceito accepts. A duplicate refusal caught as an
 * exception is still recorded, dated by DataRegistroDuplicidade from the refusal's reason. Both
 * loops stop when the run is interrupted and skip ids no longer found in the list.
 */
#include "windows/manager/ConfirmacaoCTe.h"

#include <cctype>
#include <exception>

#include "dfe/core/pcnConversao.h"
#include "platform/AppFolder.h"
#include "platform/Text.h"
#include "windows/download/PastasXML.h"
#include "windows/manager/EnvioManifesto.h"
#include "windows/manager/EventosCentral.h"

namespace gerenciar {

using platform::TMemTable;

namespace {

constexpr const char* kCabecalhoConfirmacao = "Gerando confirmação CT-e na Pelm";
constexpr const char* kCabecalhoDesacordo = "Enviando evento";

// The first two digits of the key (the issuing state's code); 0 when they are no number.
int CodigoUFDaChave(const std::string& chave) {
  // Example: a key starting "35" gives 35. An empty key, a key of one character or one starting
  // "A1" gives 0, which the caller passes on unchanged.
  if (chave.size() < 2 || !std::isdigit(static_cast<unsigned char>(chave[0])) ||
      !std::isdigit(static_cast<unsigned char>(chave[1])))
    return 0;
  return (chave[0] - '0') * 10 + (chave[1] - '0');
}

// The return codes counted as accepted. Every other code on a returned event makes the row fail.
bool Aceito(int cStat) { return cStat == 128 || cStat == 134 || cStat == 135 || cStat == 136; }

}  // namespace

platform::TDateTime DataRegistroDuplicidade(const std::string& xMotivo) {
  static constexpr std::string_view kRotulo = "dhregevento:";
  const std::size_t at = platform::FindText(xMotivo, kRotulo);
  // Without the label the answer is 0, which Duplicidade takes as "no date".
  if (at == std::string::npos) return 0;
  std::size_t p = at + kRotulo.size();
  while (p < xMotivo.size() && xMotivo[p] == ' ') ++p;
  if (p + 10 > xMotivo.size()) return 0;
  const std::string d = xMotivo.substr(p, 10);
  // Reads n digits from position de of the ten-character copy, and answers -1 on any non-digit, so
  // a date with a misplaced field fails.
  auto numero = [&](std::size_t de, std::size_t n) {
    int v = 0;
    for (std::size_t i = de; i < de + n; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(d[i]))) return -1;
      v = v * 10 + (d[i] - '0');
    }
    return v;
  };
  platform::TDateTime data = 0;
  // Positions 0-3, 5-6 and 8-9: for "2024-03-05T10:11:12-03:00" this gives 2024, 3 and 5. The
  // characters at 4 and 7 are not checked.
  const int ano = numero(0, 4), mes = numero(5, 2), dia = numero(8, 2);
  // An impossible date, such as month 13, makes TryEncodeDate fail and the answer 0.
  if (ano < 0 || mes < 0 || dia < 0 || !platform::TryEncodeDate(ano, mes, dia, data)) return 0;
  return data;
}

bool TConfirmacaoCTe::EventoOperacaoConfirmacaoCTe(TMemTable& lista) {
  const auto& dados = envio_.Dados();
  bool gravou = false;
  int contador = 1;
  // Each id is located again before its row is read, so the status and outcome calls below act on
  // that row; ids missing from the list are skipped without a progress step.
  for (int id : IdsDaLista(lista)) {
    if (envio_.Interrompido()) break;
    if (!lista.Locate("NFE_ID", static_cast<std::int64_t>(id))) continue;
    envio_.Status(kCabecalhoConfirmacao, contador, lista,
                  "carregando dados da CT-e: " + lista.FieldByName("NFE_NUMERO").AsString());
    // Who confirmed the CT-e; a refused record does not change its outcome.
    if (InsereManifesto(id, "CONFIRMAÇÃO CT-E", dados.UsuarioLogadoID, dados.EmpresaAtivaID, envio_.Agora()).Ok)
      envio_.Status(kCabecalhoConfirmacao, contador, lista, "Sucesso. dados do CT-e gravado na base da Pelm.");
    TNovoEvento evento;
    evento.idNota = id;
    evento.tipo = kTipoConfirmacaoCTe;
    evento.dataHora = evento.dataCadastro = envio_.Agora();
    const auto gravado = InsereEvento(evento);
    // Overwritten on every row, so the routine's answer reflects only the last row's central
    // write.
    gravou = gravado.Ok;
    if (gravado.Ok) {
      envio_.Situacao(lista, kConcluido);
      envio_.Status(kCabecalhoConfirmacao, contador, lista, "Atualizando registro no Trelvano.");
    } else {
      envio_.Falha(lista, "A confirmação não foi gravada no servidor do Trelvano: " + gravado.Erro);
    }
    envio_.AvancaProgresso();
    ++contador;
  }
  return gravou;
}

bool TConfirmacaoCTe::EventoOperacaoDesacordoCTe(TMemTable& lista) {
  const auto& dados = envio_.Dados();
  auto& cte = envio_.Componentes().CTe;
  auto& env = cte.WebServices().EnvEvento();
  bool gravou = false;
  int contador = 1;
  for (int id : IdsDaLista(lista)) {
    if (envio_.Interrompido()) break;
    if (!lista.Locate("NFE_ID", static_cast<std::int64_t>(id))) continue;
    const std::string chave = lista.FieldByName("NFE_CHAVE").AsString();
    auto status = [&](const std::string& texto) { envio_.Status(kCabecalhoDesacordo, contador, lista, texto); };
    status("carregando dados da CT-e: " + lista.FieldByName("NFE_NUMERO").AsString());
    // The component is set up again for every row, before its event list is filled.
    envio_.Configurador().ConfiguraComponenteCTe(cte);
    envio_.Situacao(lista, kEnviando);

    // The event goes to the authority of the state that issued the CT-e.
    const int cUF = CodigoUFDaChave(chave);
    // The previous row's event is cleared, so each send carries only this CT-e's event.
    cte.EventoCTe().Evento.Clear();
    cte.Configuracoes().WebServices().SetUF(dfe::CodigoUFToUF(cUF));
    auto& ev = cte.EventoCTe().Evento.New().InfEvento;
    ev.tpAmb = cte.Configuracoes().WebServices().Ambiente();
    ev.chCTe = chave;
    ev.CNPJ = download::DigitosCNPJ(dados.EmpresaAtivaCNPJ);
    // Dated three minutes before Agora(): 3 / MinsPerDay is three minutes as a fraction of a day.
    ev.dhEvento = envio_.Agora() - 3.0 / platform::MinsPerDay;
    ev.tpEvento = dfe::TpcnTpEvento::tePrestDesacordo;
    // The receiving body is the issuing state from the key, the same code as the UF set above.
    ev.SetcOrgao(cUF);
    ev.detEvento.xJust = envio_.Justificativa();
    ev.detEvento.xOBS = envio_.Justificativa();
    cte.Configuracoes().Arquivos().SetPathSchemas((platform::AppFolder() / "Schemas" / "CTe").string());

    try {
      status("evento enviado a sefaz...");
      // false means the send itself was refused; the reply's overall cStat and xMotivo make the
      // failure text.
      if (!cte.EnviarEvento(1)) {
        envio_.Falha(lista, TEnvioManifesto::Rejeicao(env.cStat(), env.xMotivo()));
      } else {
        InsereManifesto(id, "DESACORDO CT-E", dados.UsuarioLogadoID, dados.EmpresaAtivaID, envio_.Agora());
        auto& retornos = env.EventoRetorno().retEvento;
        // Each returned event is judged on its own code, and each may mark the row as done or
        // failed.
        for (int i = 0; i < retornos.Count(); ++i) {
          const auto& r = retornos.Items(i).RetInfEvento;
          status("codigo retorno: " + std::to_string(r.cStat));
          if (Aceito(r.cStat)) {
            TNovoEvento evento;
            evento.idNota = id;
            evento.tipo = kTipoDesacordoCTe;
            evento.dataHora = evento.dataCadastro = envio_.Agora();
            evento.justificativa = envio_.Justificativa();
            evento.usuario = dados.UsuarioLogadoID;
            const auto gravado = InsereEvento(evento);
            gravou = gravado.Ok;
            if (!gravado.Ok) {
              envio_.Falha(lista, "Evento registrado na SEFAZ, mas não gravado no servidor do Trelvano: " +
                                      gravado.Erro);
              // The remaining steps of this returned event are skipped, so the row stays marked as
              // failed.
              continue;
            }
            envio_.Situacao(lista, kConcluido);
            status("sucesso... evento registrado na sefaz");
          } else {
            // A duplicate code here is reported as a failure with its reason, like any refusal,
            // only without the rejection status line.
            if (r.cStat != 631) status("retorno do evento com rejeição");
            envio_.Falha(lista, TEnvioManifesto::Rejeicao(r.cStat, r.xMotivo));
          }
        }
        // A reply with no returned event at all also fails the row, adding a line that says so.
        if (retornos.Count() == 0)
          envio_.Falha(lista, TEnvioManifesto::Rejeicao(env.cStat(), env.xMotivo()) +
                                  "\nA SEFAZ não devolveu o resultado do evento deste conhecimento.");
      }
    } catch (const std::exception& e) {
      status("retorno do evento com rejeição..");
      // A duplicate that ends in an exception is recorded as an event through Duplicidade instead
      // of failing plainly.
      if (env.EventoRetorno().cStat == 631) {
        Duplicidade(lista, env.xMotivo());
      } else {
        const std::string motivo = env.xMotivo();
        // The authority's reason, when there is one, comes before the exception's text.
        envio_.Falha(lista, motivo.empty() ? std::string(e.what()) : motivo + "\n" + e.what());
      }
    }
    // One progress step per located row, whatever its outcome.
    envio_.AvancaProgresso();
    ++contador;
  }
  return gravou;
}

void TConfirmacaoCTe::Duplicidade(TMemTable& lista, const std::string& xMotivo) {
  const auto& dados = envio_.Dados();
  TNovoEvento evento;
  // The id is taken from the list's current row, the one the caller located.
  evento.idNota = lista.FieldByName("NFE_ID").AsInteger();
  evento.tipo = kTipoDesacordoCTe;
  evento.dataCadastro = envio_.Agora();
  // The authority's registration date; without one in the reason, the day of the answer.
  evento.dataHora = DataRegistroDuplicidade(xMotivo);
  if (evento.dataHora == 0) evento.dataHora = platform::DateOf(envio_.Agora());
  evento.justificativa = envio_.Justificativa();
  evento.usuario = dados.UsuarioLogadoID;
  const auto gravado = InsereEvento(evento);
  // Either way the row ends through Falha carrying the duplicate's reason; the added text says
  // whether the event table was updated.
  if (gravado.Ok)
    envio_.Falha(lista, xMotivo + " - TABELA DE EVENTOS ATUALIZADA. ");
  else
    envio_.Falha(lista, xMotivo + "\nO evento já registrado na SEFAZ não foi gravado no servidor do Trelvano: " +
                            gravado.Erro);
}

}  // namespace gerenciar
