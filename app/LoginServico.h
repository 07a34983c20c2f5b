#pragma once
// What the login window does apart from its controls: the check of e-mail
// and password against the central server, the remembered login of this
// computer ("CONFPLM/Sistema.ini"), the one-shot automatic login carried
// across an update restart ("CONFPLM/AUZ.ini") and the lookup of the newest
// version the server publishes.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "admin/DadosBasico.h"

namespace app {

// Outcome of the user check.
enum ResultadoLogin : int {
  rlEmailOuSenhaInvalido = 0,  // also: no such active user
  rlSemComunicacao = 1,
  rlContaNaoAtivada = 2,
  rlSucesso = 3,
};

inline constexpr const char* PastaConfiguracao = "CONFPLM";
inline constexpr const char* ArquivoLembrarUsuario = "Sistema.ini";
inline constexpr const char* ArquivoAcessoAutomatico = "AUZ.ini";

// The CONFPLM folder of the application folder, created when asked.
std::filesystem::path PastaConfPLM(bool criar);

// The remembered e-mail of this computer, trimmed, when the user asked to
// be remembered; nothing on any error.
std::optional<std::string> LerLembrarUsuario();
// Writes "LEMBRAR" and "USUARIO" (scrambled) in this computer's section.
// The password is not kept here; a "PSW" left by an older version is
// removed. Errors are ignored.
void GravaLembrarUsuario(bool lembrar, const std::string& email);

struct TAcessoAutomatico {
  std::string Email;
  std::string Senha;
};
// The automatic login's e-mail and password (trimmed) when "AUZ.ini" holds
// both, non-empty; nothing otherwise, also on any error.
std::optional<TAcessoAutomatico> LerAcessoAutomatico();
void GravaAcessoAutomatico(const std::string& email, const std::string& senha);
void ApagaAcessoAutomatico();

// SQL text of the user check for the e-mail (trimmed, quotes doubled).
std::string SqlValidaUsuario(const std::string& email);

struct TResultadoValidacao {
  ResultadoLogin Resultado = rlEmailOuSenhaInvalido;
  std::unique_ptr<admin::TDadosBasico> Dados;  // set on success only
  // Without communication: why the read failed (the transport's text, which
  // names the server), empty when unknown.
  std::string Motivo;
};
// Checks e-mail (sent in lower case) and password (compared trimmed and
// case-sensitively with the stored one) against the central server.
TResultadoValidacao ValidaUsuario(const std::string& email, const std::string& senha);

struct TVersaoServidor {
  bool Falhou = false;
  std::string Erro;    // the message to show when the lookup failed
  std::string Versao;  // the newest published version; empty when none
};
// The newest version the server publishes (by number, among those above 4.99).
TVersaoServidor BuscaVersaoAtualizacao();

// True when the server's newest version differs from this program's.
bool PrecisaAtualizar(const std::string& versaoServidor);

}  // namespace app
