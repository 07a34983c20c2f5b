#include "server/CNUtils.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/AppFolder.h"
#include "platform/ArquivoSecreto.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/Hash.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/Zip.h"
#include "server/RestConexaoTrelvano.h"

namespace fs = std::filesystem;

namespace {

std::mutex gHooksMutex;
TCNUtils::RandomSource gRandomSource;
TCNUtils::ProcessMessagesHook gProcessMessages;

// A fresh generator seeded from the clock at each call, as the scrambler wants
// a different starting offset every time.
int DefaultRandom() {
  const auto seed = static_cast<std::mt19937::result_type>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count() ^ std::random_device{}());
  std::mt19937 gen(seed);
  return std::uniform_int_distribution<int>(0, 255)(gen);
}

int NextRandom() {
  TCNUtils::RandomSource source;
  {
    std::lock_guard lock(gHooksMutex);
    source = gRandomSource;
  }
  const int v = source ? source() : DefaultRandom();
  return ((v % 256) + 256) % 256;
}

void ProcessMessages() {
  TCNUtils::ProcessMessagesHook hook;
  {
    std::lock_guard lock(gHooksMutex);
    hook = gProcessMessages;
  }
  if (hook) hook();
}

std::string Hex2(unsigned v) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  if (v > 0xFF) s = Hex2(v >> 8);
  s += digits[(v >> 4) & 15];
  s += digits[v & 15];
  return s;
}

// The value of one or two hexadecimal digits; a conversion error otherwise.
unsigned HexPair(std::string_view pair) {
  if (pair.empty()) throw EConvertError("'' não é um valor hexadecimal válido");
  unsigned v = 0;
  for (char c : pair) {
    v <<= 4;
    if (c >= '0' && c <= '9')
      v |= static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      v |= static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      v |= static_cast<unsigned>(c - 'A' + 10);
    else
      throw EConvertError("'" + std::string(pair) + "' não é um valor hexadecimal válido");
  }
  return v;
}

// Characters from position start (1-based) on, at most count, like Copy.
std::string Copy(const std::string& s, size_t start, size_t count) {
  if (start < 1 || start > s.size()) return {};
  return s.substr(start - 1, count);
}

size_t CharCount(const std::string& s) { return platform::Utf8ToCodePoints(s).size(); }

bool IsAsciiLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

bool SaveBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// A document the server rendered is opened from a copy in this folder of
// "Documents": a desktop hands a file to its PDF viewer, while an address
// goes to a web browser, which a machine with a viewer may lack.
constexpr const char* kPastaDocumentosBaixados = "Temp";

// Copies older than this are removed when the next one is fetched (the
// viewer has long read them).
constexpr auto kVidaDaCopia = std::chrono::hours(24);

bool EhEndereco(const std::string& s) { return platform::StartsText("http://", s) || platform::StartsText("https://", s); }

// The file name an address ends with: the name the program itself chose
// for the request, so only letters, digits, "-", "_" and "." (not first).
std::string NomeDoArquivoNoEndereco(const std::string& url) {
  const std::string caminho = url.substr(0, url.find_first_of("?#"));
  const std::string nome = caminho.substr(caminho.find_last_of('/') + 1);
  bool valido = !nome.empty() && nome.front() != '.';
  for (char c : nome)
    valido = valido && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                        c == '_' || c == '.');
  if (!valido) throw EVORuException("o endereço não termina no nome de um arquivo");
  return nome;
}

void RemoveCopiasAntigas(const fs::path& pasta) {
  std::error_code ec;
  const auto limite = fs::file_time_type::clock::now() - kVidaDaCopia;
  for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
    std::error_code e;
    if (it->is_regular_file(e) && it->last_write_time(e) < limite) fs::remove(it->path(), e);
  }
}

// Extracts the archive into the folder and deletes it; false when anything
// failed, an entry refused for an unsafe name included.
bool ExtractAndDelete(const fs::path& archive, const fs::path& target, bool processMessages) {
  const platform::ZipExtractResult r = platform::ExtractZipFile(archive, target);
  if (processMessages) ProcessMessages();
  if (!r.ok) return false;
  std::error_code ec;
  fs::remove(archive, ec);
  return true;
}

struct ArquivoXMLCode {
  TArquivoXML value;
  const char* code;
};
constexpr ArquivoXMLCode kArquivoXMLCodes[] = {
    {TArquivoXML::taXMLAutorizado, "1"},
    {TArquivoXML::taXMLCancelado, "2"},
    {TArquivoXML::taXMLCiencia, "3"},
    {TArquivoXML::taXMLConfirmacao, "4"},
    {TArquivoXML::taXMLOperacaoNaoRealizada, "5"},
    {TArquivoXML::taXMLDesconhecimentoOperacao, "6"},
    {TArquivoXML::taXMLCartaCorrecaoNFe, "7"},
    {TArquivoXML::taXMLCartaCorrecaoCTe, "8"},
    {TArquivoXML::taXMLDesacordoCTe, "9"},
    {TArquivoXML::taOutros, "0"},
};

struct EventoArquivo {
  const char* codigo;
  TArquivoXML value;
};
constexpr EventoArquivo kEventosArquivo[] = {
    {"210200", TArquivoXML::taXMLConfirmacao},
    {"210220", TArquivoXML::taXMLDesconhecimentoOperacao},
    {"210240", TArquivoXML::taXMLOperacaoNaoRealizada},
    {"610110", TArquivoXML::taXMLDesacordoCTe},
    {"210210", TArquivoXML::taXMLCiencia},
};

}  // namespace

std::string TCNUtils::adjustParameter(const std::string& iParam) {
  using platform::ReplaceAll;
  return ReplaceAll(ReplaceAll(ReplaceAll(iParam, "/", "[&]"), "#", "(&)"), "%", "(@)");
}

std::string TCNUtils::ParameterAdjust(const std::string& iParam) {
  using platform::ReplaceAll;
  return ReplaceAll(ReplaceAll(ReplaceAll(iParam, "[&]", "/"), "(&)", "#"), "(@)", "%");
}

TCNUtils::RandomSource TCNUtils::SetRandomSource(RandomSource source) {
  std::lock_guard lock(gHooksMutex);
  std::swap(gRandomSource, source);
  return source;
}

TCNUtils::ProcessMessagesHook TCNUtils::SetProcessMessagesHook(ProcessMessagesHook hook) {
  std::lock_guard lock(gHooksMutex);
  std::swap(gProcessMessages, hook);
  return hook;
}

// Character codes are taken as code points of the UTF-8 text; for the codes
// the scheme accepts (1 to 254) they equal the UTF-16 units the stored values
// were made from, so stored values keep restoring byte for byte.
std::string TCNUtils::Criptografia(const std::string& iTipo, const std::string& src,
                                   const std::string& Key) {
  if (iTipo != "E" && iTipo != "D") return {};
  const std::u32string key = platform::Utf8ToCodePoints(Key);
  if (key.empty()) throw EVORuException("Erro. Chave de criptografia não informada.");
  size_t k = 0;
  auto nextKey = [&]() -> unsigned {
    k = k < key.size() ? k + 1 : 1;
    return static_cast<unsigned>(key[k - 1]);
  };

  if (iTipo == "E") {
    const std::u32string text = platform::Utf8ToCodePoints(src);
    // The restore step works modulo 255: a code of 0 comes back as 255, a code
    // of 255 comes back as 0 after an offset of 255, and codes above 255 lose
    // their high part. Such a text would be stored corrupted, so it is refused.
    for (char32_t c : text) {
      if (c == 0 || c >= 255) {
        std::string shown;
        if (c == 0 || c == 0xFFFD)
          shown = c == 0 ? "código 0" : "caractere inválido";
        else
          platform::AppendUtf8(shown, c);
        throw EVORuException("O texto contém um caractere que não pode ser gravado (" + shown +
                             "). Use apenas letras, números e símbolos comuns.");
      }
    }
    unsigned offset = static_cast<unsigned>(NextRandom());
    std::string out = Hex2(offset);
    for (char32_t c : text) {
      offset = ((offset + static_cast<unsigned>(c)) % 255) ^ nextKey();
      out += Hex2(offset);
    }
    return out;
  }

  unsigned offset = HexPair(std::string_view(src).substr(0, 2));
  std::u32string restored;
  size_t pos = 3;  // 1-based, as the stored layout is described
  do {
    const std::string_view pair =
        pos - 1 < src.size() ? std::string_view(src).substr(pos - 1, 2) : std::string_view();
    const unsigned v = HexPair(pair);
    const unsigned t = v ^ nextKey();
    const unsigned code = offset < t ? t - offset : t + 255 - offset;
    restored += static_cast<char32_t>(code);
    offset = v;
    pos += 2;
  } while (pos < src.size());
  // The restored text ends at its first character of code 0.
  if (const size_t zero = restored.find(U'\0'); zero != std::u32string::npos) restored.resize(zero);
  return platform::CodePointsToUtf8(restored);
}

std::string TCNUtils::Modulo11(const std::string& Valor, int Base, bool Resto) {
  long sum = 0;
  int weight = 2;
  for (auto it = Valor.rbegin(); it != Valor.rend(); ++it) {
    if (*it < '0' || *it > '9')
      throw EConvertError("'" + std::string(1, *it) + "' não é um número válido");
    sum += (*it - '0') * weight;
    weight = weight < Base ? weight + 1 : 2;
  }
  if (Resto) return std::to_string(sum % 11);
  const long d = 11 - sum % 11;
  return std::to_string(d > 9 ? 0 : d);
}

bool TCNUtils::ValidaCPF_CNPJ(const std::string& iValue) {
  const std::string value = RemoveCaracter(iValue, "./-*");
  // The length is judged on the trimmed text, the final comparison on the text
  // as given: surrounding spaces make it fail.
  const std::string trimmed = platform::Trim(value);
  const size_t len = CharCount(trimmed);
  if (len == 11) {
    const std::string base = trimmed.substr(0, 9);
    const std::string d1 = Modulo11(base, 10);
    const std::string d2 = Modulo11(base + d1, 11);
    return value == base + d1 + d2;
  }
  if (len == 14) {
    const std::string base = trimmed.substr(0, 12);
    const std::string d1 = Modulo11(base, 9);
    const std::string d2 = Modulo11(base + d1, 9);
    return value == base + d1 + d2;
  }
  return false;
}

std::string TCNUtils::MascaraCNPJ(const std::string& CNPJ, bool Format) {
  const std::string s = RemoveCaracter(CNPJ, ".,-/");
  if (!Format) return s;
  if (s.size() > 12)
    return Copy(s, 1, 2) + "." + Copy(s, 3, 3) + "." + Copy(s, 6, 3) + "/" + Copy(s, 9, 4) + "-" +
           Copy(s, 13, 2);
  return Copy(s, 1, 3) + "." + Copy(s, 4, 3) + "." + Copy(s, 7, 3) + "-" + Copy(s, 10, 2);
}

std::string TCNUtils::MascaraCEP(const std::string& CEP, bool Format) {
  const std::string s = RemoveCaracter(CEP, "-.,");
  if (!Format) return s;
  return Copy(s, 1, 5) + "-" + Copy(s, 6, 3);
}

std::string TCNUtils::RemoveCaracter(const std::string& str, const std::string& Letra) {
  std::string out = str;
  for (char32_t c : platform::Utf8ToCodePoints(Letra)) {
    std::string one;
    platform::AppendUtf8(one, c);
    out = platform::ReplaceAll(out, one, "");
  }
  return out;
}

bool TCNUtils::isNumeric(const std::string& val) {
  if (val.empty()) return false;
  for (char c : val)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string TCNUtils::FormataTexto(const std::string& Texto, int TamanhoDesejado,
                                   char CaracterAcrescentar, bool AcrescentarADireita) {
  const char32_t c0 = static_cast<unsigned char>(CaracterAcrescentar);
  const char fill = (c0 == '#' || c0 == '*' || c0 == '-' || IsDigit(c0) || IsAsciiLetter(c0))
                        ? CaracterAcrescentar
                        : ' ';
  static const std::u32string kKept = U" `~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<>";
  std::u32string text =
      platform::Utf8ToCodePoints(platform::Trim(platform::AnsiUpperCase(Texto)));
  for (char32_t& c : text) {
    if (IsDigit(c) || IsAsciiLetter(c) || kKept.find(c) != std::u32string::npos) continue;
    if (c >= 192 && c <= 196)
      c = 'A';
    else if (c == 199)
      c = 'C';
    else if (c >= 200 && c <= 203)
      c = 'E';
    else if (c >= 204 && c <= 207)
      c = 'I';
    else if (c == 209)
      c = 'N';
    else if (c >= 210 && c <= 214)
      c = 'O';
    else if (c >= 217 && c <= 220)
      c = 'U';
    else
      c = ' ';
  }
  // Every character is ASCII now, one byte each.
  const std::string s = platform::CodePointsToUtf8(text);
  const size_t n = s.size();
  const size_t w = TamanhoDesejado > 0 ? static_cast<size_t>(TamanhoDesejado) : 0;
  const std::string padding(w > n ? w - n : 0, fill);
  const std::string result =
      AcrescentarADireita ? s.substr(0, w) + padding : padding + (n <= w ? s : s.substr(n - w));
  return platform::UpperCase(result);
}

std::string TCNUtils::getNomeMes(const std::string& iNumero) {
  static const char* const kMeses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",
                                       "Maio",    "Junho",     "Julho",    "Agosto",
                                       "Setembro", "Outubro",  "Novembro", "Dezembro"};
  for (int m = 1; m <= 12; ++m) {
    const std::string plain = std::to_string(m);
    if (iNumero == plain || (m < 10 && iNumero == "0" + plain)) return kMeses[m - 1];
  }
  return {};
}

std::string TCNUtils::geraMD5(const std::string& iTexto) {
  // Each character taken as a single byte.
  std::string bytes;
  for (char32_t c : platform::Utf8ToCodePoints(iTexto)) bytes += static_cast<char>(c & 0xFF);
  return platform::Md5Hex(bytes, true);
}

std::string TCNUtils::GetComputerNameFunc() { return platform::ComputerName(); }

bool TCNUtils::IsNetConected() { return platform::IsNetConnected(); }

bool TCNUtils::OpenPDF(const std::string& aFile, int /*TypeForm: window state, decided by the desktop*/) {
  try {
    return platform::Shell()->OpenDocument(aFile);
  } catch (const std::exception&) {
    return false;
  }
}

std::string TCNUtils::BaixaDocumento(const std::string& iURL) {
  const std::string nome = NomeDoArquivoNoEndereco(iURL);
  const std::string bytes = TRestConexaoTrelvano(std::string()).getArquivo(iURL);
  if (platform::EndsText(".pdf", nome) && bytes.rfind("%PDF-", 0) != 0)
    throw EVORuException("o servidor não enviou um arquivo PDF");
  RemoveCopiasAntigas(PastaDocumentos() / kPastaDocumentosBaixados);
  return GravaEmDocumentos(fs::path(kPastaDocumentosBaixados) / nome, bytes).string();
}

fs::path TCNUtils::PastaDocumentos() { return platform::AppFolder() / "Documents"; }

fs::path TCNUtils::GravaEmDocumentos(const fs::path& relativo, const std::string& bytes) {
  // These folders are the program's own, made by it in its application
  // folder: one an older program made with the usual modes (a folder 0755,
  // its files 0644) is closed with all it holds before the file goes in,
  // each level down to the file's (a level already 0700 costs one look).
  // A level that is a link leads to a place the user chose elsewhere:
  // FecharPastaPrivada leaves it, and what it holds, as it is, and only the
  // file written there is private.
  fs::path pasta = PastaDocumentos();
  platform::FecharPastaPrivada(pasta);
  for (const fs::path& nivel : relativo.parent_path()) platform::FecharPastaPrivada(pasta /= nivel);
  const fs::path arquivo = PastaDocumentos() / relativo;
  platform::GravarArquivoSecreto(arquivo, bytes);
  return arquivo;
}

bool TCNUtils::OpenPDF(const std::string& aFile, int /*TypeForm*/, std::string& iMotivo) {
  std::string alvo = aFile;
  if (EhEndereco(aFile)) {
    try {
      alvo = BaixaDocumento(aFile);
    } catch (const std::exception& e) {
      iMotivo = "não foi possível baixar o arquivo do servidor: " + platform::TextoDaFalha(e) +
                ".\nO arquivo pode ser obtido no endereço:\n" + aFile;
      return false;
    }
  }
  platform::OpenOutcome resultado = platform::OpenOutcome::Failed;
  try {
    resultado = platform::Shell()->OpenDocumentOutcome(alvo);
  } catch (const std::exception&) {
  }
  iMotivo = platform::MotivoDocumentoNaoAberto(resultado, alvo);
  return resultado == platform::OpenOutcome::Opened;
}

bool TCNUtils::OpenPDF(const std::string& aFile, const std::string& iStream) {
  try {
    const nlohmann::json doc = nlohmann::json::parse(iStream);
    if (doc.is_object()) {
      for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (platform::UpperCase(it.key()) != "PDF") continue;
        if (!it.value().is_string()) throw EConvertError("o membro PDF não é um texto");
        const std::string bytes = platform::DecodeBase64(it.value().get<std::string>());
        platform::GravarArquivoSecreto(fs::path(aFile), bytes);
        platform::Shell()->OpenDocument(aFile);
      }
    }
  } catch (const std::exception& e) {
    throw EVORuException(std::string("Erro. ") + e.what());
  }
  return false;
}

bool TCNUtils::CompactaArquivo(std::string& iStream, const std::string& iArquivo,
                               const std::string& iPathTemp, bool iApagaArquivo) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::path(iArquivo), ec)) return false;
  fs::create_directories(fs::path(iPathTemp), ec);  // a failure here shows when writing
  const std::string name = fs::path(iArquivo).filename().string();
  const fs::path archive(iPathTemp + name + ".rar");
  try {
    platform::ZipFiles(archive, {{fs::path(iArquivo), name}});
    std::ifstream in(archive, std::ios::binary);
    if (!in) throw EVORuException("não foi possível ler " + archive.string());
    iStream.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception& e) {
    throw EVORuException(std::string("Erro ao compactar arquivo. \r") + e.what());
  }
  if (iApagaArquivo && fs::exists(archive, ec)) fs::remove(archive, ec);
  return true;
}

bool TCNUtils::DescompactaArquivo(const std::string& iCampoBlob,
                                  const std::string& iPathNomeArqCompactado,
                                  const std::string& iPathOut, bool /*Decode*/) {
  try {
    const fs::path archive(iPathNomeArqCompactado);
    std::error_code ec;
    if (!fs::exists(archive, ec)) {
      if (!SaveBytes(archive, platform::DecodeBase64(iCampoBlob))) return false;
    }
    if (!fs::exists(archive, ec)) return false;
    return ExtractAndDelete(archive, fs::path(iPathOut), false);
  } catch (const std::exception&) {
    return false;
  }
}

bool TCNUtils::DescompactaArquivo(const std::string& iCampoBlob,
                                  const std::string& iPathNomeArqCompactado,
                                  const std::string& iPathOut) {
  try {
    const fs::path archive(iPathNomeArqCompactado);
    if (!SaveBytes(archive, iCampoBlob)) return false;
    ProcessMessages();
    std::error_code ec;
    if (!fs::exists(archive, ec)) return false;
    return ExtractAndDelete(archive, fs::path(iPathOut + "/"), true);
  } catch (const std::exception&) {
    return false;
  }
}

std::string TCNUtils::TArquivoXMLToStr(TArquivoXML iValue) {
  for (const auto& e : kArquivoXMLCodes)
    if (e.value == iValue) return e.code;
  return "0";
}

TArquivoXML TCNUtils::TCodigoEventoToTArquivoXML(const std::string& iValue) {
  for (const auto& e : kEventosArquivo)
    if (iValue == e.codigo) return e.value;
  return TArquivoXML::taOutros;
}
