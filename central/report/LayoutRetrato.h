#pragma once
// Geometry shared by the portrait auxiliary documents (DANFE, DACTE,
// DANFSE): margins, usable width, bottom, and the heights of a row of
// fields and of a block caption, in points.
#include "central/report/PdfCanvas.h"

namespace central::report {

constexpr double kMargem = 14;
constexpr double kLargura = kA4Largura - 2 * kMargem;
constexpr double kFundo = kA4Altura - kMargem;
constexpr double kLinha = 20;   // a row of framed fields
constexpr double kTitulo = 9;   // a block caption above its fields

}  // namespace central::report
