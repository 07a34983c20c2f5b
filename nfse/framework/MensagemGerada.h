#pragma once
// The check of what an issue, a batch or a substitution built before it goes
// any further: each note's RPS and the message itself must hold a document
// (an XML declaration alone is none), well-formed elements when it is XML
// (a layout that joins its RPS into the message gives several), valid when
// it is JSON. A writer that wrote nothing, or a step that broke the markup,
// ends the operation with an error row that names the provider and the step,
// so that nothing empty is signed, saved as a batch or sent, and no such
// operation is ever reported as a success.
#include <string>

#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/Respostas.h"

namespace nfse {

// What is wrong with a text a step generated; empty when it is sound. Text
// that is neither XML nor JSON (a positional file, Base64) only has to hold
// something.
std::string FalhaDoTextoGerado(const std::string& ATexto);

// Adds the row "X803" to the response when a note's RPS or the message
// (ArquivoEnvio) fails the check above; AProvedor and AEtapa name the
// provider and the step that built them. ANotas: the notes whose RPS the
// step generated (an issue); none for a step that may build its message
// without them (a substitution).
void ConferirMensagemGerada(TNFSeWebserviceResponse& Response, TNotasFiscais* ANotas, const std::string& AProvedor,
                            const std::string& AEtapa);

}  // namespace nfse
