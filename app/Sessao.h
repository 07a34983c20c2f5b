#pragma once
// State of the running program shared by the login, the update and the
// main window: the one login context, the permission object of the active
// company, and whether an update has started to unpack.
#include <atomic>
#include <memory>

#include "admin/DadosBasico.h"
#include "admin/PerfilUsuario.h"

namespace app {

// Created by a successful login; freed by the main window when it closes or
// the user changes. Touched on the UI thread only.
extern std::unique_ptr<admin::TDadosBasico> DadosBasicos;
// Replaced at each company activation; absent without a profile there.
extern std::unique_ptr<admin::TPerfilUsuario> PerfilUsuario;
// Set by the update window when it starts unpacking; read by the login to
// decide the restart.
extern std::atomic<bool> AtualizacaoAplicada;

}  // namespace app
