#pragma once
// Version of the program and the comparison of version numbers.
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The program's version, compared with the newest version the central
// server publishes.
inline constexpr const char* VersaoSistema = "7.01";
// The build dates the two version texts carry, each as its window is
// specified: the login window shows "7.01 - 20250605"; the main window shows
// "7.01 - 20250702" and writes it on the company rows its users open.
inline constexpr const char* DataVersaoLogin = "20250605";
inline constexpr const char* DataVersaoPrincipal = "20250702";

// Text of the login window's version label: "7.01 - 20250605".
std::string TextoVersaoLogin();
// The main window's version text: "7.01 - 20250702".
std::string TextoVersaoPrincipal();

// Compares two version texts part by part ("10.0" is newer than "9.9",
// "7.10" newer than "7.9"). Parts are separated by "."; each part counts by
// its leading digits (none = 0); missing parts count as 0, so "7.1" equals
// "7.1.0" and "7.01". Surrounding spaces are ignored. An empty text is older
// than any non-empty one. Result: < 0, 0 or > 0 like strcmp.
int CompararVersoes(std::string_view a, std::string_view b);

// The newest of the given versions (by CompararVersoes); empty texts are
// skipped; an empty text when there is none. Among equal numbers the first
// one met is kept.
std::string VersaoMaisNova(const std::vector<std::string>& versoes);

}  // namespace app
