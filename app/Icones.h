#pragma once
// The pictures the windows draw themselves live in ui/Icones.h.
#include "ui/Icones.h"

namespace app {

using ui::IconeCheck;
using ui::IconeDownload;
using ui::IconeOlho;

}  // namespace app
