/*
 * Builds a processed-document record from its four fixed texts; every public result field starts
 * at its default.
 */
#include "dfe/core/ProcDFe.h"

#include <utility>

namespace dfe {

TProcDFe::TProcDFe(std::string AVersao, std::string ANameSpace, std::string AtagGrupo, std::string AtagDFe)
    : FpVersao(std::move(AVersao)),
      FpNameSpace(std::move(ANameSpace)),
      FptagGrupo(std::move(AtagGrupo)),
      FptagDFe(std::move(AtagDFe)) {}

}  // namespace dfe
