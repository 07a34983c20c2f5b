#include "nfse/framework/SegredosNFSe.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/Hash.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// Each character of the set as its XML entity.
std::string EscaparEntidades(std::string_view texto, std::string_view caracteres) {
  std::string out;
  for (char c : texto) {
    if (caracteres.find(c) == std::string_view::npos) {
      out += c;
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// A JSON string's content (without its quotes); empty for a text that is
// no UTF-8.
std::string JsonDoSegredo(std::string_view texto, bool soAscii) {
  const std::string s =
      nlohmann::json(std::string(texto)).dump(-1, ' ', soAscii, nlohmann::json::error_handler_t::strict);
  return s.substr(1, s.size() - 2);
}

// Percent-encoding that keeps the unreserved characters and also the ones
// in `mantidos`, in upper- or lower-case hexadecimal.
std::string CodificarPercentual(std::string_view texto, std::string_view mantidos, bool minusculas, bool maisNoEspaco) {
  static constexpr char kMaiusculas[] = "0123456789ABCDEF";
  static constexpr char kMinusculas[] = "0123456789abcdef";
  const char* hex = minusculas ? kMinusculas : kMaiusculas;
  std::string out;
  for (unsigned char c : texto) {
    const bool livre = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                       c == '.' || c == '_' || c == '~' ||
                       mantidos.find(static_cast<char>(c)) != std::string_view::npos;
    if (livre) {
      out += static_cast<char>(c);
    } else if (c == ' ' && maisNoEspaco) {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string SemPreenchimento(std::string texto) {
  while (!texto.empty() && texto.back() == '=') texto.pop_back();
  return texto;
}

void FormasDosBytes(std::string_view v, std::set<std::string>& formas) {
  formas.insert(std::string(v));
  // XML text and attributes, as the writers escape them; and once more, a
  // message carried as text inside a message carried as text.
  for (std::string_view conjunto : {"&<>", "&<>\"", "&<>\"'", "&", "<>", "&\"", "&'", "&<>'"}) {
    const std::string uma = EscaparEntidades(v, conjunto);
    formas.insert(uma);
    formas.insert(EscaparEntidades(uma, conjunto));
  }
  for (bool minusculas : {false, true})
    for (bool mais : {false, true})
      for (std::string_view mantidos : {"", "!*'()"}) formas.insert(CodificarPercentual(v, mantidos, minusculas, mais));
  const std::string b64 = platform::EncodeBase64(v);
  formas.insert(b64);
  formas.insert(SemPreenchimento(b64));
  const std::string b64url = platform::EncodeBase64Url(v);
  formas.insert(b64url);
  formas.insert(SemPreenchimento(b64url));
  for (platform::HashAlgorithm a :
       {platform::HashAlgorithm::MD5, platform::HashAlgorithm::SHA1, platform::HashAlgorithm::SHA256}) {
    const std::string bytes = platform::HashBytes(a, v);
    formas.insert(platform::ToHex(bytes));
    formas.insert(platform::ToHex(bytes, true));
    formas.insert(platform::EncodeBase64(bytes));
  }
}

bool AlfanumericoSegredo(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
}

bool CaractereDeNome(char c) { return AlfanumericoSegredo(c) || c == '_' || c == '-' || c == '.' || c == ':'; }

// What joins the text at a side of a match to a longer word, number or
// date: a letter, a digit, the blank between the words of a sentence, or a
// point, comma, dash, slash, colon or underscore with a letter or digit
// beyond it ("1234.00", "2024-03-05" hold no password "1234" or "2024").
bool Emendado(const std::string& texto, std::size_t vizinho, bool paraTras) {
  const char c = texto[vizinho];
  if (c == ' ' || AlfanumericoSegredo(c)) return true;
  if (std::string_view(".,-/:_").find(c) == std::string_view::npos) return false;
  if (paraTras) return vizinho > 0 && AlfanumericoSegredo(texto[vizinho - 1]);
  return vizinho + 1 < texto.size() && AlfanumericoSegredo(texto[vizinho + 1]);
}

// The text at `pos` stands alone as a value: nothing joins it to a longer
// word, number or date (a word of a service's message is left alone), and
// it is not (the end of) the name of an element, as markup or escaped.
bool Isolada(const std::string& texto, std::size_t pos, std::size_t tamanho) {
  if (pos > 0 && Emendado(texto, pos - 1, true)) return false;
  if (pos + tamanho < texto.size() && Emendado(texto, pos + tamanho, false)) return false;
  std::size_t inicio = pos;
  while (inicio > 0 && CaractereDeNome(texto[inicio - 1])) --inicio;
  if (inicio > 0 && texto[inicio - 1] == '/') --inicio;
  const std::string_view antes = std::string_view(texto).substr(0, inicio);
  return !(antes.ends_with("<") || antes.ends_with("&lt;"));
}

}  // namespace

std::vector<std::string> FormasDoSegredo(std::string_view AValor) {
  std::set<std::string> formas;
  // Some services take a key in lower or upper case.
  for (const std::string& v : {std::string(AValor), platform::LowerCase(AValor), platform::UpperCase(AValor)}) {
    FormasDosBytes(v, formas);
    const std::string ansi = platform::Utf8ToCp1252(v);
    if (ansi != v) FormasDosBytes(ansi, formas);
    for (bool soAscii : {false, true}) {
      try {
        const std::string json = JsonDoSegredo(v, soAscii);
        formas.insert(json);
        formas.insert(platform::ReplaceAll(json, "/", "\\/"));
      } catch (const nlohmann::json::exception&) {
        // Not UTF-8: no JSON writer puts it in a string as it is.
      }
    }
  }
  formas.erase(std::string());
  return {formas.begin(), formas.end()};
}

void TSegredosNFSe::Definir(std::vector<std::string> AValores) {
  std::vector<std::string> valores;
  for (std::string& v : AValores)
    if (v.size() >= kTamanhoMinimo && std::find(valores.begin(), valores.end(), v) == valores.end())
      valores.push_back(std::move(v));
  if (valores == FValores) return;
  FValores = std::move(valores);
  FFormas.clear();
  for (const std::string& v : FValores)
    for (std::string& f : FormasDoSegredo(v)) FFormas.push_back({std::move(f), v.size() < kTamanhoSemLimite});
  std::stable_sort(FFormas.begin(), FFormas.end(),
                   [](const TForma& a, const TForma& b) { return a.Texto.size() > b.Texto.size(); });
}

std::string TSegredosNFSe::Ocultar(std::string_view ATexto) const {
  std::string out(ATexto);
  for (const TForma& f : FFormas) {
    std::size_t pos = 0;
    while ((pos = out.find(f.Texto, pos)) != std::string::npos) {
      if (f.SoIsolada && !Isolada(out, pos, f.Texto.size())) {
        ++pos;
        continue;
      }
      out.replace(pos, f.Texto.size(), kMascaraSegredo);
      pos += kMascaraSegredo.size();
    }
  }
  return out;
}

}  // namespace nfse
