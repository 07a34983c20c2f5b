/*
 * Turns the schema parser's structured errors into one Portuguese message. Registrar runs as
 * libxml2's callback during parsing. It keeps the first error that means a file could not be read
 * or found, and the last error of any kind. Texto is called after a failed parse and picks the
 * remembered load failure over the last error. It resolves the named file against the folder of
 * the file being read, then words the reason by error code, saying whether the schema itself or an
 * included or imported file is at fault.
 */
#include "dfe/core/CompilacaoSchema.h"

#include <libxml/xmlerror.h>

#include <filesystem>

namespace dfe {

namespace {

// Codes of a file that was not found or could not be read as XML.
bool ArquivoIlegivel(int codigo) {
  // These codes mark errors where a file could not be loaded. They decide which error Registrar
  // keeps in carga_.
  switch (codigo) {
    case XML_SCHEMAP_FAILED_LOAD:
    case XML_SCHEMAP_FAILED_PARSE:
    case XML_SCHEMAP_SRC_IMPORT_2_1:  // libxml2 reports "Failed to parse the XML resource" with it
    case XML_SCHEMAP_SRC_INCLUDE:
    case XML_SCHEMAP_SRC_IMPORT:
    case XML_SCHEMAP_WARN_SKIP_SCHEMA:
    case XML_SCHEMAP_WARN_UNLOCATED_SCHEMA:
      return true;
    default:
      return false;
  }
}

}  // namespace

void TCompilacaoSchema::Registrar(void* destino, const _xmlError* erro) {
  // Errors without a target, without data, or with code 0 are ignored.
  if (destino == nullptr || erro == nullptr || erro->code == 0) return;
  auto* c = static_cast<TCompilacaoSchema*>(destino);
  TFalha f;
  f.tem = true;
  f.codigo = erro->code;
  f.arquivo = erro->file ? erro->file : "";
  f.linha = erro->line;
  f.recurso = erro->str1 ? erro->str1 : "";
  // Only the first unreadable-file error is kept, while ultima_ is overwritten on every call.
  if (ArquivoIlegivel(f.codigo) && !c->carga_.tem) c->carga_ = f;
  c->ultima_ = f;
}

std::string TCompilacaoSchema::Texto(const std::string& arquivoSchema) const {
  namespace fs = std::filesystem;
  // With no recorded error, the message is the bare sentence, without a code or reason.
  const TFalha& f = carga_.tem ? carga_ : ultima_;
  std::string texto = "não foi possível compilar o schema \"" + arquivoSchema + "\"";
  if (!f.tem) return texto;
  texto = std::to_string(f.codigo) + " - " + texto + ": ";
  // The file the error names, from the folder of the file that names it.
  std::string recurso = f.recurso.empty() ? f.arquivo : f.recurso;
  // A relative name is joined to the folder of the file that named it, or of the schema. For
  // example, file "/s/nfe.xsd" naming "tipos.xsd" gives "/s/tipos.xsd".
  if (!recurso.empty() && fs::path(recurso).is_relative()) {
    const fs::path base = fs::path(f.arquivo.empty() ? arquivoSchema : f.arquivo).parent_path();
    recurso = (base / recurso).lexically_normal().string();
  }
  // When the named file is the schema itself (after normalising both paths), or no file is named,
  // the message speaks of "o arquivo" without a name.
  const bool proprio =
      recurso.empty() || fs::path(recurso).lexically_normal() == fs::path(arquivoSchema).lexically_normal();
  switch (f.codigo) {
    case XML_SCHEMAP_FAILED_LOAD:
      return texto + (proprio ? "o arquivo não foi encontrado" : "o arquivo \"" + recurso + "\" não foi encontrado");
    case XML_SCHEMAP_FAILED_PARSE:
    case XML_SCHEMAP_SRC_IMPORT_2_1:
      return texto + (proprio ? "o arquivo não é um XML bem formado"
                              : "o arquivo \"" + recurso +
                                    "\", que ele inclui, não foi encontrado ou não é um XML bem formado");
    case XML_SCHEMAP_SRC_INCLUDE:
    case XML_SCHEMAP_SRC_IMPORT:
    case XML_SCHEMAP_WARN_SKIP_SCHEMA:
    case XML_SCHEMAP_WARN_UNLOCATED_SCHEMA:
      return texto + "o arquivo \"" + recurso + "\", que ele inclui, não foi encontrado";
    case XML_SCHEMAP_NOT_SCHEMA:
      return texto + (proprio ? "o arquivo não é um schema XSD" : "o arquivo \"" + recurso + "\" não é um schema XSD");
    default: {
      // For definition errors, the location is the file being read, resolved against the schema's
      // folder when relative, and the line is shown only when positive.
      std::string onde = f.arquivo.empty() ? arquivoSchema : f.arquivo;
      if (fs::path(onde).is_relative() && !f.arquivo.empty())
        onde = (fs::path(arquivoSchema).parent_path() / onde).lexically_normal().string();
      return texto + "uma definição do arquivo \"" + onde + "\"" +
             (f.linha > 0 ? " (linha " + std::to_string(f.linha) + ")" : std::string()) + " é inválida";
    }
  }
}

}  // namespace dfe
