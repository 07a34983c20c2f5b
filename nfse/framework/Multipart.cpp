/*
 * Builds multipart/form-data bodies. The part helpers set each part's header lines, CorpoMultipart
 * joins the parts between boundary lines ending in CR LF, and TipoConteudoMultipart names the
 * boundary, so both must receive the same string. HexAleatorio8 supplies random boundary stems
 * from one generator shared by all callers.
 */
#include "nfse/framework/Multipart.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>

#include "platform/Text.h"

namespace nfse {

namespace {
constexpr const char* kCRLF = "\r\n";
}  // namespace

// Each quote inside is doubled, so the text a"b becomes "a""b".
std::string EntreAspas(const std::string& ATexto) { return "\"" + platform::ReplaceAll(ATexto, "\"", "\"\"") + "\""; }

TParteMultipart CampoMultipart(const std::string& ANome, std::string AValor) {
  return {{"Content-Disposition: form-data; name=" + EntreAspas(ANome)}, std::move(AValor)};
}

TParteMultipart ArquivoMultipart(const std::string& ANome, const std::string& AArquivo, const std::string& ATipo,
                                 std::string AConteudo) {
  TParteMultipart parte{
      {"Content-Disposition: form-data; name=" + EntreAspas(ANome) + "; filename=" + EntreAspas(AArquivo)},
      std::move(AConteudo)};
  if (!ATipo.empty()) parte.Cabecalhos.push_back("Content-Type: " + ATipo);
  return parte;
}

std::string CorpoMultipart(const std::string& ABoundary, const std::vector<TParteMultipart>& APartes) {
  std::string corpo;
  for (const TParteMultipart& parte : APartes) {
    corpo += "--" + ABoundary + kCRLF;
    for (const std::string& linha : parte.Cabecalhos) corpo += linha + kCRLF;
    corpo += kCRLF + parte.Conteudo + kCRLF;
  }
  return corpo + "--" + ABoundary + "--" + kCRLF;
}

std::string TipoConteudoMultipart(const std::string& ABoundary) {
  return "multipart/form-data; boundary=" + EntreAspas(ABoundary);
}

std::string HexAleatorio8() {
  static std::mutex trava;
  // Seeded once from the clock on first use; the mutex serialises the draws because each one
  // changes the shared generator's state.
  static std::mt19937 gerador(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  uint32_t n = 0;
  {
    std::lock_guard lock(trava);
    n = std::uniform_int_distribution<uint32_t>(0, 2147483646u)(gerador);
  }
  char buf[16];
  // The range fits in 31 bits, so the first digit is at most 7; %08X pads to eight digits, and 255
  // gives "000000FF".
  std::snprintf(buf, sizeof buf, "%08X", n);
  return buf;
}

}  // namespace nfse
