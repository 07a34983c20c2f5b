/*
 * Holds the session globals: both pointers start empty and the update flag starts false.
 */
#include "app/Sessao.h"

namespace app {

std::unique_ptr<admin::TDadosBasico> DadosBasicos;
std::unique_ptr<admin::TPerfilUsuario> PerfilUsuario;
std::atomic<bool> AtualizacaoAplicada{false};

}  // namespace app
