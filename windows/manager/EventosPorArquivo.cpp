/*
 * Refreshes a note's event rows from the signed event files: for each code in kPassagens, in
 * order, the window's reading component gets the company's set-up again, the note's file for that
 * code is found in the configured event folder and read, and when it holds a registered event of
 * the note its time and justification go to GravaEventoDoArquivo. A failed set-up or write stops
 * the walk with its reason; a file that is missing or holds no event only skips that code.
 */
#include "windows/manager/EventosPorArquivo.h"

#include <array>
#include <exception>
#include <filesystem>
#include <utility>

#include "platform/Text.h"
#include "windows/manager/EventosCentral.h"

namespace gerenciar {

namespace {

struct TPassagem {
  const char* codigo;
  int tipo;
};
// Each event code pairs with the TIPO_EVENTOS id written as the row's type; the array order is the
// order of the refresh.
constexpr std::array<TPassagem, 3> kPassagens{{
    {"210200", kTipoConfirmacao},
    {"210220", kTipoDesconhecimento},
    {"210240", kTipoNaoRealizada},
}};

}  // namespace

TEventosPorArquivo::TEventosPorArquivo(TConfiguradorGerenciar& configurador, TComponentesGerenciar& componentes,
                                       TRelogio agora)
    : configurador_(configurador),
      componentes_(componentes),
      agora_(agora ? std::move(agora) : TRelogio(platform::Now)) {}

TResultadoEventosPorArquivo TEventosPorArquivo::Executa(int idNota, const std::string& chave) {
  TResultadoEventosPorArquivo r;
  auto& leitura = componentes_.NFeLeituraEventos;
  for (const auto& passagem : kPassagens) {
    // The component's event list is cleared before each set-up and read, so events of one file are
    // not seen under the next code.
    leitura.EventoNFe().Evento.Clear();
    // The event folder is the company's: without a set-up there is no folder to read.
    const int codigo = configurador_.ConfiguraComponenteNFe(leitura);
    if (codigo != kConfiguracaoPronta) {
      r.Erro = TextoConfiguracao(codigo, configurador_.Mensagem());
      return r;
    }
    const std::string arquivo = ArquivoEventoNFe(leitura.Configuracoes().Arquivos().PathEvento, passagem.codigo, chave);
    // Missing files, and files that hold no registered event of this note, are skipped.
    TEventoArquivo lido;
    if (!LeArquivoEventoNFe(leitura, arquivo, passagem.codigo, chave, lido)) continue;
    const auto gravado = GravaEventoDoArquivo(idNota, passagem.tipo, lido.dhRegEvento, lido.xJust, agora_());
    if (!gravado.Ok) {
      r.Erro = "Não foi possível atualizar o evento " + std::string(passagem.codigo) + " da nota: " + gravado.Erro;
      return r;
    }
    // Only codes whose file was read and written are listed; skipped codes are not.
    r.Atualizados.push_back(passagem.codigo);
  }
  r.Ok = true;
  return r;
}

}  // namespace gerenciar
