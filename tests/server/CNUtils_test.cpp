/*
 * Tests the TCNUtils helpers: escaping of path characters, the reversible hex scrambler
 * Criptografia, modulo-11 check digits and CPF/CNPJ validation, masks, text formatting, month
 * names, codes for XML kinds, and services reached through the platform layer such as the shell,
 * the network probe, opening PDFs and ZIP packing. FixedOffset swaps the scrambler's random source
 * for its scope and puts the previous one back. RecordingShell records every document it is asked
 * to open and answers with a settable result. A fixture-backed test fetches rendered PDFs from a
 * local server into the application's temp folder.
 */
#include "server/CNUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/Base64.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "platform/Zip.h"
#include "CentralClientFixture.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// Gives the scrambler a known starting offset for the scope.
class FixedOffset {
 public:
  // The previous source is taken while a lambda reading value_ through this is installed, so later
  // set calls change the offset without installing a new source.
  explicit FixedOffset(int value)
      : previous_(TCNUtils::SetRandomSource([this] { return value_; })), value_(value) {}
  // Restores whichever source was active before, so the fixed offset does not leak into later
  // tests.
  ~FixedOffset() { TCNUtils::SetRandomSource(previous_); }
  void set(int v) { value_ = v; }

 private:
  TCNUtils::RandomSource previous_;
  int value_;
};

class RecordingShell : public platform::IShell {
 public:
  // Each request is recorded even when refused, so tests can count attempts.
  bool OpenDocument(const std::string& pathOrUrl) override {
    opened.push_back(pathOrUrl);
    return accept;
  }
  // Process starts are accepted and not recorded.
  bool StartProcess(const std::string&, const std::vector<std::string>&, const std::string&) override {
    return true;
  }
  std::vector<std::string> opened;
  bool accept = true;
};

// The scrambling key shared by every Criptografia call in these tests.
const std::string kKey = ChaveCriptografia;

}  // namespace

// adjustParameter turns / into [&], # into (&) and % into (@), and ParameterAdjust undoes it; each
// case is checked in both directions.
TEST(CNUtils, AdjustParameterEscapesPathCharactersBothWays) {
  struct Case { const char* raw; const char* escaped; } cases[] = {
      {"a/b#c%d", "a[&]b(&)c(@)d"},
      {"SELECT * FROM EMPRESA WHERE EMP_NOME LIKE '%A/B%'",
       "SELECT * FROM EMPRESA WHERE EMP_NOME LIKE '(@)A[&]B(@)'"},
      {"//##%%", "[&][&](&)(&)(@)(@)"},
      {"sem nada", "sem nada"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TCNUtils::adjustParameter(c.raw), c.escaped);
    EXPECT_EQ(TCNUtils::ParameterAdjust(c.escaped), c.raw);
  }
}

TEST(CNUtils, CriptografiaMatchesHandComputedValues) {
  // offset 0x10; 'A': ((16 + 65) mod 255) xor 'k'(0x6B) = 0x51 xor 0x6B = 0x3A;
  //               'B': ((0x3A + 66) mod 255) xor 'W'(0x57) = 0x7C xor 0x57 = 0x2B.
  FixedOffset offset(0x10);
  // The output is the offset as two hex digits, then two hex digits per character.
  EXPECT_EQ(TCNUtils::Criptografia("E", "AB", kKey), "103A2B");
  EXPECT_EQ(TCNUtils::Criptografia("D", "103A2B", kKey), "AB");
  // Decoding also accepts lowercase hex.
  EXPECT_EQ(TCNUtils::Criptografia("D", "103a2b", kKey), "AB");
  // offset 0xF0; 'é' (233): (240 + 233) mod 255 = 218 = 0xDA; 0xDA xor 0x6B = 0xB1.
  offset.set(0xF0);
  // A two-byte UTF-8 character becomes one code, so é takes two hex digits like any ASCII letter.
  EXPECT_EQ(TCNUtils::Criptografia("E", "é", kKey), "F0B1");
  EXPECT_EQ(TCNUtils::Criptografia("D", "F0B1", kKey), "é");
  // An empty text is the offset alone.
  EXPECT_EQ(TCNUtils::Criptografia("E", "", kKey), "F0");
}

TEST(CNUtils, CriptografiaRestoresEveryAcceptedCharacterForEveryOffset) {
  std::u32string all;
  // Codes 1 to 254 are the whole accepted range; 0 and 255 are refused in a later test.
  for (char32_t c = 1; c <= 254; ++c) all += c;
  std::string text;
  for (char32_t c : all) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      // Codes from 0x80 are written as two-byte UTF-8 by hand: 110xxxxx, then 10xxxxxx.
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  FixedOffset offset(0);
  // All 256 starting offsets are tried, so the wrap modulo 255 is hit from every start.
  for (int o = 0; o <= 255; ++o) {
    offset.set(o);
    const std::string scrambled = TCNUtils::Criptografia("E", text, kKey);
    // The length counts characters, not UTF-8 bytes: 2 for the offset plus 2 for each of the 254
    // codes.
    ASSERT_EQ(scrambled.size(), 2 + 2 * all.size());
    ASSERT_EQ(TCNUtils::Criptografia("D", scrambled, kKey), text) << "offset " << o;
  }
}

TEST(CNUtils, CriptografiaDefaultSourceVariesAndRestores) {
  // Fourteen characters, with ç and ã counting one each, though the text has 16 UTF-8 bytes.
  const std::string secret = "Senha@2024 ção";
  std::set<std::string> outputs;
  for (int i = 0; i < 20; ++i) {
    const std::string s = TCNUtils::Criptografia("E", secret, kKey);
    EXPECT_EQ(s.size(), 2 + 2 * 14u);
    EXPECT_EQ(s.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(TCNUtils::Criptografia("D", s, kKey), secret);
    outputs.insert(s);
  }
  // With the default source, twenty identical outputs would mean the offset never varies.
  EXPECT_GT(outputs.size(), 1u);
}

TEST(CNUtils, CriptografiaRefusesCharactersItCannotRestore) {
  // Code 0 restores as 255; 255 restores as 0 after an offset of 255; codes
  // above 255 lose their high part. None of them is stored.
  const std::string refused[] = {std::string("ab\0c", 4), "ÿ", "preço €10", "ok✓", "emoji 😀",
                                 "inv\xC3"};
  // The last text ends in the middle of a UTF-8 sequence and is refused along with the characters
  // outside the range; returning instead of throwing counts as a failure.
  for (const auto& text : refused) {
    try {
      TCNUtils::Criptografia("E", text, kKey);
      ADD_FAILURE() << "accepted " << text;
    } catch (const EVORuException& e) {
      EXPECT_NE(std::string(e.what()).find("não pode ser gravado"), std::string::npos);
    }
  }
}

TEST(CNUtils, CriptografiaModesAndMalformedInput) {
  // Only uppercase "E" and "D" select a mode; any other mode, lowercase included, returns an empty
  // string without throwing. Decoding throws EConvertError on an odd length, a non-hex digit, or
  // the two offset digits alone, so even "F0" does not decode.
  EXPECT_EQ(TCNUtils::Criptografia("X", "abc", kKey), "");
  EXPECT_EQ(TCNUtils::Criptografia("e", "abc", kKey), "");
  EXPECT_EQ(TCNUtils::Criptografia("", "abc", kKey), "");
  for (const char* bad : {"", "A", "F0", "F0G1", "ZZ12"})
    EXPECT_THROW(TCNUtils::Criptografia("D", bad, kKey), EConvertError) << bad;
  // A restored code 0 ends the text: after "AB", 0xFF xor 'p' = 0x8F gives
  // 0x8F - 0x2B = 'd'; then offset 0xFF and 0x21 xor '!' = 0 give 0 + 255 - 255 = 0.
  EXPECT_EQ(TCNUtils::Criptografia("D", "103A2BFF21", kKey), "ABd");
  // Everything after the restored 0 is dropped, so more hex digits change nothing.
  EXPECT_EQ(TCNUtils::Criptografia("D", "103A2BFF2141", kKey), "ABd");
}

// base is the highest weight before the weights restart at 2, and resto true returns the remainder
// itself. For "112223330001" with base 9 the sum is 102; 102 mod 11 is 3, and 11 - 3 gives 8.
TEST(CNUtils, Modulo11) {
  struct Case { const char* digits; int base; bool resto; const char* expected; } cases[] = {
      {"123456789", 10, false, "0"},  // sum 210, 11 - 1 = 10 -> 0
      {"123456789", 10, true, "1"},
      {"529982247", 10, false, "2"},
      {"5299822472", 11, false, "5"},
      {"112223330001", 9, false, "8"},
      {"1122233300018", 9, false, "1"},
      {"0", 9, false, "0"},    // 11 - 0 = 11 -> 0
      {"", 9, true, "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TCNUtils::Modulo11(c.digits, c.base, c.resto), c.expected) << c.digits;
  // A non-digit throws EConvertError instead of being skipped.
  EXPECT_THROW(TCNUtils::Modulo11("12a", 9, false), EConvertError);
}

TEST(CNUtils, ValidaCPF_CNPJ) {
  struct Case { const char* value; bool valid; } cases[] = {
      {"52998224725", true},
      {"529.982.247-25", true},
      {"52998224726", false},
      {"11111111111", true},  // equal digits pass the check-digit test
      {"11222333000181", true},
      {"11.222.333/0001-81", true},
      {"11*222*333/0001-81", true},
      {"11222333000182", false},
      {" 11222333000181", false},  // surrounding spaces fail the final comparison
      {"11222333000181 ", false},
      {"1122233300018", false},
      {"", false},
      {"1122233300018A", false},
  };
  // Punctuation, even '*', is ignored before the check.
  for (const auto& c : cases) EXPECT_EQ(TCNUtils::ValidaCPF_CNPJ(c.value), c.valid) << c.value;
  // A letter inside the number throws, while the one in the last place of "1122233300018A" only
  // makes the value invalid.
  EXPECT_THROW(TCNUtils::ValidaCPF_CNPJ("11a22333000181"), EConvertError);
}

TEST(CNUtils, Masks) {
  // An empty input yields only the separators of the CPF pattern, and 13 digits already take the
  // CNPJ pattern with its last place blank; with format false, punctuation is stripped.
  struct Case { const char* input; bool format; const char* expected; } cnpj[] = {
      {"", true, "..-"},
      {"52998224725", true, "529.982.247-25"},
      {"11222333000181", true, "11.222.333/0001-81"},
      {"11.222.333/0001-81", true, "11.222.333/0001-81"},
      {"1122233300018", true, "11.222.333/0001-8"},
      {"11.222.333/0001-81", false, "11222333000181"},
      {"529,982.247-25", false, "52998224725"},
  };
  for (const auto& c : cnpj) EXPECT_EQ(TCNUtils::MascaraCNPJ(c.input, c.format), c.expected) << c.input;
  Case cep[] = {
      {"01310-100", false, "01310100"},
      {"01310100", true, "01310-100"},
      {"01.310,100", true, "01310-100"},
      {"0131", true, "0131-"},
  };
  // Punctuation is stripped before formatting, and with four digits the hyphen follows them
  // directly.
  for (const auto& c : cep) EXPECT_EQ(TCNUtils::MascaraCEP(c.input, c.format), c.expected) << c.input;
}

TEST(CNUtils, SmallTextHelpers) {
  EXPECT_EQ(TCNUtils::RemoveCaracter("a.b-c/d.e", "./-"), "abcde");
  // A multi-byte character is removed as a whole.
  EXPECT_EQ(TCNUtils::RemoveCaracter("ação", "ç"), "aão");
  EXPECT_EQ(TCNUtils::RemoveCaracter("abc", ""), "abc");
  struct Case { const char* value; bool numeric; } numbers[] = {
      {"", false}, {"0123", true}, {"12a", false}, {" 1", false}, {"-1", false}, {"1.5", false}};
  // Only ASCII digits count: an empty text, signs, spaces and decimal points are rejected.
  for (const auto& c : numbers) EXPECT_EQ(TCNUtils::isNumeric(c.value), c.numeric) << c.value;
  // geraMD5 gives the 32-digit digest in uppercase hex.
  EXPECT_EQ(TCNUtils::geraMD5("123"), "202CB962AC59075B964B07152D234B70");
  EXPECT_EQ(TCNUtils::geraMD5("15254").size(), 32u);
}

TEST(CNUtils, FormataTexto) {
  // FormataTexto upper-cases, strips accents and trims surrounding spaces; characters outside its
  // set, such as '?' or ÿ, become a space, and width 0 gives an empty result.
  struct Case { const char* text; int width; char fill; bool right; const char* expected; } cases[] = {
      {"ação", 6, '0', false, "00ACAO"},
      {"ação", 6, '0', true, "ACAO00"},
      {"abcdefgh", 5, ' ', false, "DEFGH"},  // left fill keeps the last characters
      {"abcdefgh", 5, ' ', true, "ABCDE"},   // right fill keeps the first
      {"ab", 4, '?', true, "AB  "},          // not an accepted fill: space
      {"ab", 4, 'x', true, "ABXX"},
      {"ab", 4, '#', false, "##AB"},
      {"ab", 4, '-', false, "--AB"},
      {"  São Paulo  ", 10, '*', true, "SAO PAULO*"},
      {"R$ 1.000,00?", 12, '0', false, "R$ 1.000,00 "},
      {"Ñandú Ìtalo Èé", 14, ' ', true, "NANDU ITALO EE"},
      {"x@y_z[1]{2}<3>", 14, '0', true, "X@Y_Z[1]{2}<3>"},
      {"aÿb", 3, '0', true, "A B"},
      {"x", 0, '0', false, ""},
      {"", 3, '0', false, "000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TCNUtils::FormataTexto(c.text, c.width, c.fill, c.right), c.expected) << c.text;
}

TEST(CNUtils, GetNomeMes) {
  const char* nomes[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                         "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
  // Months below 10 are accepted plain or zero-padded; other padding, three digits, 0 and 13 give
  // an empty name.
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(TCNUtils::getNomeMes(std::to_string(m)), nomes[m - 1]);
    if (m < 10) {
      EXPECT_EQ(TCNUtils::getNomeMes("0" + std::to_string(m)), nomes[m - 1]);
    }
  }
  for (const char* bad : {"13", " 1", "0", "00", "010", "", "jan"}) EXPECT_EQ(TCNUtils::getNomeMes(bad), "") << bad;
}

TEST(CNUtils, ArquivoXMLConversions) {
  // Each kind maps to a one-digit code, with taOutros as 0.
  struct Case { TArquivoXML value; const char* code; } codes[] = {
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
  for (const auto& c : codes) EXPECT_EQ(TCNUtils::TArquivoXMLToStr(c.value), c.code);
  // The listed event codes map to their kinds; any other code, the empty one included, falls back
  // to taOutros.
  struct Evento { const char* code; TArquivoXML value; } eventos[] = {
      {"210200", TArquivoXML::taXMLConfirmacao},
      {"210220", TArquivoXML::taXMLDesconhecimentoOperacao},
      {"210240", TArquivoXML::taXMLOperacaoNaoRealizada},
      {"610110", TArquivoXML::taXMLDesacordoCTe},
      {"210210", TArquivoXML::taXMLCiencia},
      {"110111", TArquivoXML::taOutros},
      {"", TArquivoXML::taOutros},
  };
  for (const auto& e : eventos) EXPECT_EQ(TCNUtils::TCodigoEventoToTArquivoXML(e.code), e.value) << e.code;
}

TEST(CNUtils, SystemServicesGoThroughThePlatform) {
  EXPECT_EQ(TCNUtils::GetComputerNameFunc(), platform::ComputerName());
  // The only probe is a local address on port 1, so the check fails without real network use; the
  // earlier addresses are put back.
  const auto previous = platform::SetProbeAddresses({"http://127.0.0.1:1/"});
  EXPECT_FALSE(TCNUtils::IsNetConected());
  platform::SetProbeAddresses(previous);

  auto shell = std::make_shared<RecordingShell>();
  platform::ScopedShell scope(shell);
  // Both calls reach the shell, and the result follows whatever the shell answers.
  EXPECT_TRUE(TCNUtils::OpenPDF("https://host:8893/Documents/Temp/x/y-nfe.pdf", 1));
  shell->accept = false;
  EXPECT_FALSE(TCNUtils::OpenPDF("/pasta/Manual/Ajuda.pdf", 1));
  EXPECT_EQ(shell->opened.size(), 2u);
  // With the reason of a refusal, which names the file.
  std::string motivo = "x";
  EXPECT_FALSE(TCNUtils::OpenPDF("/pasta/Manual/Ajuda.pdf", 1, motivo));
  // On refusal the reason is the platform's wording for a failed open, naming the file; on success
  // it is cleared.
  EXPECT_EQ(motivo, platform::MotivoDocumentoNaoAberto(platform::OpenOutcome::Failed, "/pasta/Manual/Ajuda.pdf"));
  shell->accept = true;
  EXPECT_TRUE(TCNUtils::OpenPDF("/pasta/Manual/Ajuda.pdf", 1, motivo));
  EXPECT_EQ(motivo, "");
  EXPECT_EQ(shell->opened.size(), 4u);
}

// A document of the stand-in's folder of rendered files, opened by its
// address: fetched into "Documents/Temp" of the application folder (copies a
// day old there go) and that file handed to the viewer; when it cannot be
// had, why and the address, and nothing is opened.
class AbreDocumentoDoServidor : public CentralClientTest {};

// The fixture's server serves files from its data folder; the local copies go under the fixture's
// home, in Documents/Temp.
TEST_F(AbreDocumentoDoServidor, BaixaEAbreACopiaOuDizPorQueNao) {
  const std::string md5 = TCNUtils::geraMD5("2");
  const fs::path servidor = server_->dataDir() / "Documents" / "Temp" / md5;
  fs::create_directories(servidor);
  // 24 bytes including a NUL and 0xFF, given an explicit length so the NUL does not end the
  // string; the copy must match byte for byte.
  const std::string pdf = std::string("%PDF-1.4\n\x00\xff corpo\n%%EOF\n", 24);
  WriteFileBytes(servidor / "A1B2-nfe.pdf", pdf);
  // Named like a PDF but holding HTML, so only the content can give it away.
  WriteFileBytes(servidor / "pagina-nfe.pdf", "<html>erro</html>");
  const std::string raiz = "https://localhost:" + std::to_string(server_->port()) + "/Documents/Temp/" + md5 + "/";
  const fs::path copias = home_.path() / "Documents" / "Temp";
  fs::create_directories(copias);
  WriteFileBytes(copias / "antiga-nfe.pdf", "velha");
  // Backdated 25 hours, past one day, so opening a document removes it while the recent copy
  // stays.
  fs::last_write_time(copias / "antiga-nfe.pdf", fs::file_time_type::clock::now() - std::chrono::hours(25));
  WriteFileBytes(copias / "recente-nfe.pdf", "recente");

  auto shell = std::make_shared<RecordingShell>();
  platform::ScopedShell scope(shell);
  std::string motivo;
  ASSERT_TRUE(TCNUtils::OpenPDF(raiz + "A1B2-nfe.pdf", 1, motivo)) << motivo;
  EXPECT_EQ(motivo, "");
  ASSERT_EQ(shell->opened, std::vector<std::string>{(copias / "A1B2-nfe.pdf").string()});
  EXPECT_EQ(ReadFileBytes(copias / "A1B2-nfe.pdf"), pdf);
  EXPECT_FALSE(fs::exists(copias / "antiga-nfe.pdf"));
  EXPECT_TRUE(fs::exists(copias / "recente-nfe.pdf"));

  // A missing file gives the HTTP status and the server, and HTML content is refused as not a PDF.
  // An address ending in a folder, in "..", or in an encoded slash has no file name, and an
  // unreachable server is still named.
  const struct {
    std::string endereco, causa;
  } falhas[] = {
      {raiz + "NAOEXISTE-nfe.pdf",
       "o servidor respondeu HTTP 404 (servidor localhost:" + std::to_string(server_->port()) + ")"},
      {raiz + "pagina-nfe.pdf", "o servidor não enviou um arquivo PDF"},
      {raiz, "o endereço não termina no nome de um arquivo"},
      {raiz + "..", "o endereço não termina no nome de um arquivo"},
      {raiz + "a%2Fb-nfe.pdf", "o endereço não termina no nome de um arquivo"},
      {"https://127.0.0.1:1/Documents/Temp/" + md5 + "/X-nfe.pdf", "(servidor 127.0.0.1:1)"},
  };
  for (const auto& f : falhas) {
    SCOPED_TRACE(f.endereco);
    EXPECT_FALSE(TCNUtils::OpenPDF(f.endereco, 1, motivo));
    const std::string inicio = "não foi possível baixar o arquivo do servidor: ";
    const std::string fim = ".\nO arquivo pode ser obtido no endereço:\n" + f.endereco;
    // Each reason opens with a fixed phrase and ends with the address, from which the file can be
    // fetched by hand.
    ASSERT_EQ(motivo.rfind(inicio, 0), 0u) << motivo;
    ASSERT_GE(motivo.size(), inicio.size() + fim.size()) << motivo;
    EXPECT_EQ(motivo.substr(motivo.size() - fim.size()), fim) << motivo;
    EXPECT_NE(motivo.find(f.causa), std::string::npos) << motivo;
  }
  // Only the first, successful call reached the shell.
  EXPECT_EQ(shell->opened.size(), 1u);
  // Refused content is not kept among the copies.
  EXPECT_FALSE(fs::exists(copias / "pagina-nfe.pdf"));
}

// The rendered document is readable by the program's account alone,
// whatever the umask; the folder the caller chose keeps its mode.
TEST(CNUtils, OpenPDFFromJsonSavesAndOpensTheDocument) {
  testsupport::TempDir dir;
  // A 0755 folder and a 022 umask would normally give a new file 0644; the saved PDF must still be
  // 0600 and the folder keep 0755.
  fs::permissions(dir.path(), fs::perms(0755));
  testsupport::TUmask umask(022);
  auto shell = std::make_shared<RecordingShell>();
  platform::ScopedShell scope(shell);
  const std::string pdf = "%PDF-1.4\n\x01\x02\xff fim";
  const std::string file = dir.str() + "/relatório.pdf";
  // The Base64 field of the JSON is decoded, written to the given path, and that path is handed to
  // the shell.
  EXPECT_FALSE(TCNUtils::OpenPDF(file, "{\"nome\":\"x\",\"Pdf\":\"" + platform::EncodeBase64(pdf) + "\"}"));
  EXPECT_EQ(ReadFileBytes(file), pdf);
  EXPECT_EQ(shell->opened, std::vector<std::string>{file});
  EXPECT_EQ(testsupport::ModoDoArquivo(file), 0600u);
  EXPECT_EQ(testsupport::ModoDoArquivo(dir.path()), 0755u);

  // Input that is not JSON, invalid Base64 and a non-string field each throw an error whose text
  // starts with "Erro. ", and nothing more is opened.
  for (const std::string bad : {"não é json", "{\"PDF\":\"@@@\"}", "{\"PDF\":12}"}) {
    try {
      TCNUtils::OpenPDF(dir.str() + "/b.pdf", bad);
      ADD_FAILURE() << bad;
    } catch (const EVORuException& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, 6), "Erro. ") << bad;
    }
  }
  EXPECT_EQ(shell->opened.size(), 1u);
}

TEST(CNUtils, CompactaArquivo) {
  testsupport::TempDir dir;
  const fs::path xml = dir.path() / "evento.xml";
  WriteFileBytes(xml, "<procEventoNFe>ação</procEventoNFe>");
  std::string stream;
  // A missing source returns false.
  EXPECT_FALSE(TCNUtils::CompactaArquivo(stream, (dir.path() / "nao.xml").string(), dir.str() + "/tmp/", true));

  const std::string temp = dir.str() + "/tmp/";
  // With false, the archive stays in the temp folder under the file name plus ".rar", though its
  // content is ZIP; with true it is removed.
  ASSERT_TRUE(TCNUtils::CompactaArquivo(stream, xml.string(), temp, false));
  auto entries = platform::UnzipBytes(stream);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "evento.xml");
  EXPECT_EQ(entries[0].data, "<procEventoNFe>ação</procEventoNFe>");
  EXPECT_TRUE(fs::exists(temp + "evento.xml.rar"));

  stream.clear();
  ASSERT_TRUE(TCNUtils::CompactaArquivo(stream, xml.string(), temp, true));
  EXPECT_FALSE(fs::exists(temp + "evento.xml.rar"));
  EXPECT_FALSE(platform::UnzipBytes(stream).empty());

  // The file's own path given as temporary folder: the archive lands beside it.
  stream.clear();
  ASSERT_TRUE(TCNUtils::CompactaArquivo(stream, xml.string(), xml.string(), true));
  EXPECT_EQ(platform::UnzipBytes(stream).at(0).data, ReadFileBytes(xml));
  // No stray archive appears under the file's path taken as a folder.
  EXPECT_FALSE(fs::exists(xml.string() + "evento.xml.rar"));
}

TEST(CNUtils, DescompactaArquivoFromBase64) {
  testsupport::TempDir dir;
  const std::string zip = platform::ZipToBytes({{"Trelvano.exe", "novo"}, {"libs/a.dll", "dll"}});
  const std::string archive = dir.str() + "/Atualizacao.zip";
  const std::string out = dir.str() + "/upDownload";
  // The Base64 blob is decoded to the archive path and extracted into out; with true the archive
  // is deleted afterwards.
  ASSERT_TRUE(TCNUtils::DescompactaArquivo(platform::EncodeBase64(zip), archive, out, true));
  EXPECT_EQ(ReadFileBytes(out + "/Trelvano.exe"), "novo");
  EXPECT_EQ(ReadFileBytes(out + "/libs/a.dll"), "dll");
  EXPECT_FALSE(fs::exists(archive));

  // An archive already there is used as it is; the blob is ignored.
  WriteFileBytes(archive, platform::ZipToBytes({{"outro.txt", "x"}}));
  ASSERT_TRUE(TCNUtils::DescompactaArquivo("ignorado", archive, out, false));
  EXPECT_EQ(ReadFileBytes(out + "/outro.txt"), "x");

  // Bad Base64, content that is not ZIP, and an empty blob with no archive on disk each return
  // false.
  EXPECT_FALSE(TCNUtils::DescompactaArquivo("@@não é base64@@", archive, out, true));
  EXPECT_FALSE(TCNUtils::DescompactaArquivo(platform::EncodeBase64("não é zip"), archive, out, true));
  fs::remove(archive);
  EXPECT_FALSE(TCNUtils::DescompactaArquivo("", archive, out, true));
}

TEST(CNUtils, DescompactaArquivoRefusesEntriesLeavingTheTarget) {
  testsupport::TempDir dir;
  const std::string zip = platform::ZipToBytes({{"bom.txt", "ok"}, {"../../fora.txt", "mal"}});
  const std::string out = dir.str() + "/a/b";
  // The refused entry makes the result false, yet the safe entry is still written.
  EXPECT_FALSE(TCNUtils::DescompactaArquivo(platform::EncodeBase64(zip), dir.str() + "/p.zip", out, true));
  EXPECT_FALSE(fs::exists(dir.path() / "fora.txt"));
  EXPECT_EQ(ReadFileBytes(out + "/bom.txt"), "ok");

  // The overload taking raw bytes refuses the same entry.
  EXPECT_FALSE(TCNUtils::DescompactaArquivo(zip, dir.str() + "/q.zip", out));
  EXPECT_FALSE(fs::exists(dir.path() / "fora.txt"));
}

TEST(CNUtils, DescompactaArquivoFromBytesLetsTheInterfaceBreathe) {
  testsupport::TempDir dir;
  int calls = 0;
  // The hook counts calls made during extraction; SetProcessMessagesHook returns the previous
  // hook, which is put back afterwards.
  const auto previous = TCNUtils::SetProcessMessagesHook([&] { ++calls; });
  const std::string archive = dir.str() + "/pacote.zip";
  EXPECT_TRUE(TCNUtils::DescompactaArquivo(platform::ZipToBytes({{"x.xml", "<x/>"}}), archive,
                                           dir.str() + "/saida"));
  TCNUtils::SetProcessMessagesHook(previous);
  EXPECT_GE(calls, 2);
  EXPECT_EQ(ReadFileBytes(dir.path() / "saida" / "x.xml"), "<x/>");
  EXPECT_FALSE(fs::exists(archive));
  // Bytes that are not a ZIP return false.
  EXPECT_FALSE(TCNUtils::DescompactaArquivo("lixo", archive, dir.str() + "/saida"));
}
