#pragma once
// Geometry shared by the portrait auxiliary documents (DANFE, DACTE,
// DANFSE): margins, usable width, bottom, and the heights of a row of
// fields and of a block caption, in points.
#include <string>

#include "central/report/PdfCanvas.h"

namespace central::report {

constexpr double kMargem = 14;
constexpr double kLargura = kA4Largura - 2 * kMargem;
constexpr double kFundo = kA4Altura - kMargem;
constexpr double kLinha = 20;   // a row of framed fields
constexpr double kTitulo = 9;   // a block caption above its fields

// The mark of a cancelled document across the page ("NF-E CANCELADA"),
// beside the homologation or no-protocol mark when the page has one
// (AOutraMarca), not across it.
inline void MarcaCancelada(PdfCanvas& pdf, const std::string& texto, bool AOutraMarca) {
  pdf.MarcaDagua(kA4Largura / 2 + (AOutraMarca ? 100 : 0), kA4Altura / 2 + (AOutraMarca ? 120 : 0), -40, texto,
                 Fonte{44, true, false}, 0.8);
}

}  // namespace central::report
