#pragma once
// The main window's controllers run their work through the platform's
// one-at-a-time background thread.
#include "platform/TarefaSegundoPlano.h"

namespace app {
using platform::TTarefaSegundoPlano;
}  // namespace app
