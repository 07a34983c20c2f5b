#pragma once
// Why libxml2 could not compile a schema file, told in Portuguese: the
// library reports in English ("Failed to parse the XML resource ...",
// "Failed to load the document ... for inclusion"), and a user needs to
// know which file is missing or broken, the schema itself or one it
// includes or imports.
//
//   TCompilacaoSchema compilacao;
//   xmlSchemaSetParserStructuredErrors(parser, TCompilacaoSchema::Registrar, &compilacao);
//   if (!xmlSchemaParse(parser)) msg = compilacao.Texto(arquivo);
#include <string>

struct _xmlError;

namespace dfe {

class TCompilacaoSchema {
 public:
  // The schema parser's error callback; `destino` is a TCompilacaoSchema.
  static void Registrar(void* destino, const _xmlError* erro);

  // "<code> - não foi possível compilar o schema "<file>": <reason>",
  // the reason naming the file at fault.
  std::string Texto(const std::string& arquivoSchema) const;

 private:
  struct TFalha {
    bool tem = false;
    int codigo = 0;
    std::string arquivo;  // the file being read when it happened
    int linha = 0;
    std::string recurso;  // the file the error names (an include, an import)
  };
  // A file that could not be read comes first (later errors follow from
  // it: an unresolved type of a skipped import); otherwise the last error.
  TFalha carga_;
  TFalha ultima_;
};

}  // namespace dfe
