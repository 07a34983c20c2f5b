#pragma once
// XSD schemas in tests: each schema file compiled once per test program,
// and the messages of a schema found in a text (an HTTP body, a SOAP
// envelope, a reply that carries its answer escaped or in CDATA) and
// validated against it.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

// A schema file compiled with libxml2, with its target namespace and the
// names of its global elements (those of the files it includes too).
class SchemaXsd {
 public:
  // The schema of a file, compiled on first use and kept for the program's
  // life. Raises std::runtime_error with libxml2's text when it does not
  // compile.
  static const SchemaXsd& De(const std::string& AArquivo);

  const std::string& Arquivo() const { return FArquivo; }
  const std::string& NameSpace() const { return FNameSpace; }
  bool Declara(std::string_view AElemento) const;
  // Empty when the document is valid; libxml2's errors, one per line.
  std::string Erros(const std::string& ADocumento) const;

  ~SchemaXsd();
  SchemaXsd(const SchemaXsd&) = delete;
  SchemaXsd& operator=(const SchemaXsd&) = delete;

 private:
  explicit SchemaXsd(std::string AArquivo);
  friend struct SchemaXsdFabrica;
  std::string FArquivo, FNameSpace;
  std::vector<std::string> FElementos;
  void* FSchema = nullptr;  // xmlSchemaPtr
};

// One message of a schema found in a text.
struct MensagemXml {
  std::string Elemento;  // its name as validated
  std::string Schema;    // the schema file it belongs to
  std::string Erros;     // empty: valid
};

// Every message of the schemas that a text holds: an element in a schema's
// target namespace (none for a schema without one) that is a global element
// of it, looked for below the root and inside the text of elements that
// carry XML as text (escaped or in CDATA); an element named as the first
// of a pair of ARenomear is the message named as the second (a SOAP answer
// element whose content is the schema's reply). Each is validated against
// its schema. A text that is not XML gives none.
std::vector<MensagemXml> MensagensNosSchemas(const std::string& ATexto, const std::vector<std::string>& ASchemas,
                                             const std::vector<std::pair<std::string, std::string>>& ARenomear = {});

}  // namespace testsupport
