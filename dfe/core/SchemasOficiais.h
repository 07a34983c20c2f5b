#pragma once
// The official NF-e and CT-e XSD schemas and the public NFS-e ones compiled
// into the program, with their licences, and their installation in the
// application folder, where the components look for them ("Schemas/NFe",
// "Schemas/CTe", and "Schemas/NFSe/<provider>/<version>").
#include <filesystem>
#include <string>
#include <vector>

namespace dfe {

// The embedded files below "Schemas/" (schemas, licences, notes) as paths
// relative to the application folder ("Schemas/NFe/distDFeInt_v1.01.xsd"),
// in name order.
std::vector<std::string> ArquivosSchemasOficiais();

// Writes every embedded file of ArquivosSchemasOficiais() that is missing
// below pastaAplicacao, creating the folders, through the program's durable
// writer (platform::GravarArquivoInteiro). A file already there is kept, so a
// newer schema put in the folder by hand wins, unless it cannot serve: a
// file that cannot be read, an empty one, or a schema (".xsd") that is not a
// well-formed XML document is written again. Never raises: returns one
// Portuguese line per file that could not be written (empty when complete).
std::vector<std::string> InstalarSchemasOficiais(const std::filesystem::path& pastaAplicacao);

}  // namespace dfe
