#pragma once
// Small helpers the NFS-e framework's units share: digits of a text and
// the number it holds, the lines of a table text, folders and file names as UTF-8 text, and the
// extension of a saved file's format.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "nfse/framework/Conversao.h"

namespace nfse::util {

// The decimal digits of the text, in order.
std::string Digitos(std::string_view texto);
// The number a text holds: its digits without leading zeros ("0042" and
// "42" are one number; "000" is "0"); empty without digits.
std::string Numero(std::string_view texto);
// The lines of a text (CR LF, LF or CR); no empty last line.
std::vector<std::string> Linhas(std::string_view texto);
// Trimmed, with a path separator at the end; an empty text stays empty.
std::string ComSeparador(std::string_view pasta);
// A path from UTF-8 text, and back.
std::filesystem::path Caminho(const std::string& utf8);
std::string TextoDoCaminho(const std::filesystem::path& caminho);
// ".json", ".txt" or ".xml".
std::string Extensao(TFormatoArq formato);

}  // namespace nfse::util
