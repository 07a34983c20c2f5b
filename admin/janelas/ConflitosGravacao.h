#pragma once
// The question a register window puts when its save finds fields that
// another workstation changed meanwhile: the user keeps his values, keeps
// the server's in those fields, or cancels the save (what was typed stays).
#include <optional>
#include <vector>

#include "admin/AlteracoesCadastro.h"

namespace admin {

// Asks the user (a dialog with "Sim", "Não" and "Cancelar"); the answer for
// the save that follows, or nullopt when the user cancelled.
std::optional<TDecisaoConflitos> PerguntaSobreConflitos(const std::vector<TCampoEmConflito>& conflitos,
                                                        const TApresentacaoCampos& apresentacao);

}  // namespace admin
