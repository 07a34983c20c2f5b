#pragma once
// Where the download window files XML documents: the company's work folders
// beside the executable, the supplier XML tree and the names built from
// issuer names and access keys.
#include <filesystem>
#include <string>

namespace download {

// The 14 digits of a CNPJ as the consults send it (".", "/", "-", "*" removed).
std::string DigitosCNPJ(const std::string& cnpjMascarado);

// The company's work folder: application folder / CNPJ digits.
std::filesystem::path PastaEmpresa(const std::string& cnpjMascarado);

// An issuer name as a folder name: "/" becomes "-", the text is upper-cased
// (accented letters included), characters that file systems refuse in a
// folder name (\ : * ? " < > | and control characters) are left out and
// trailing dots and blanks are trimmed. Empty when nothing is left.
std::string NomePastaEmitente(const std::string& razao);

// The supplier tree's file for a document: raiz/20yy/<month name>/<ISSUER>/<number>.xml,
// year and month from key characters 3-6 and the number from characters 26-34.
std::filesystem::path ArquivoFornecedor(const std::filesystem::path& raiz, const std::string& chave,
                                        const std::string& razao);

}  // namespace download
