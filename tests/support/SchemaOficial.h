#pragma once
// Validation of a document against one of the official schemas the program
// carries (resources/data/Schemas), by libxml2 directly: the tests' own
// check of what the program and its demonstration services write.
#include <string>

namespace testsupport {

// The path of an official schema: SchemaOficial("NFe", "procNFe_v4.00.xsd").
std::string SchemaOficial(const std::string& pasta, const std::string& arquivo);

// Empty when the document is valid against the schema file; the errors
// otherwise (also when the schema does not load or the text is no XML).
std::string ErrosDeSchema(const std::string& xml, const std::string& xsd);

}  // namespace testsupport
