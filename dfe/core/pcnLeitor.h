#pragma once
// String XML reader of the NF-e and CT-e replies that are read as plain text:
// blocks are cut out by tag name level by level (rExtrai) and fields are read
// from the current block by kind (rCampo, rAtributo).
#include <array>
#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/core/ValorCampo.h"
#include "dfe/core/pcnConversao.h"

namespace dfe {

// Called before every typed read with (kind, upper-cased tag, content,
// result, handled); when it sets handled, its result is returned as it is.
using TAoConverterCampoLido = std::function<void(TpcnTipoCampo Tipo, const std::string& Tag,
                                                 const std::string& Conteudo, TValorCampo& Resultado,
                                                 bool& Tratado)>;
// The reader module's hook; empty by default. Set it before readers run.
extern TAoConverterCampoLido AoConverterCampoLido;

// XML text with its character references decoded: decimal and hexadecimal
// numeric references and the named ones &amp; &lt; &gt; &quot; &apos;
// &nbsp; (a plain blank) &cent; &pound; &yen; &euro; &copy; &reg; and the
// Latin letters with grave, acute, circumflex, umlaut, tilde (A, O) and
// cedilla. Anything else (unknown names, malformed numbers, a lone "&")
// stays as written.
std::string DecodificarTextoXML(std::string_view texto);

// The code point of a numeric reference's body ("#65", "#x41", without the
// "&" and ";"); 0 when malformed, out of range or a surrogate.
char32_t ReferenciaNumerica(std::string_view corpo);

// Where rExtrai finds its block in `texto` (names trimmed; a blank TagFim is
// TagInicio): the block itself, a view into `texto`, and the position just
// after the closing tag that ended the search, where the search for the next
// block of a repeated element starts (npos when the block was closed by a
// prefixed closing tag, after which no further block is found). Empty when
// there is no block.
struct TBlocoLocalizado {
  std::string_view bloco;
  std::size_t seguinte = std::string_view::npos;
};
std::optional<TBlocoLocalizado> LocalizarBloco(std::string_view texto, std::string_view TagInicio,
                                               std::string_view TagFim = "");

class TLeitor {
 public:
  static constexpr int kNiveis = 11;

  std::string Arquivo;          // the whole text being read
  std::string Grupo;            // the block field reads search in
  bool FloatIsIntString = false;  // decimals are digits with implied decimals

  // Loads a text file: the encoding comes from its byte-order mark (UTF-8,
  // UTF-16 LE or BE); without one, valid UTF-8 is taken as it is and anything
  // else as Windows-1252. Every line ends in CR LF in Arquivo. Throws
  // EVORuException when the file cannot be read.
  bool CarregarArquivo(const std::string& CaminhoArquivo);
  // Arquivo becomes the stream's text.
  bool CarregarArquivo(std::istream& Stream);

  // The item-th block (from 1) from the opening tag of TagInicio to the
  // closing tag of TagFim (TagInicio when blank) within level nivel - 1
  // (level 0 is Arquivo). It becomes level nivel and Grupo; empty when
  // absent. nivel goes from 1 to 10; other levels throw EVORuException.
  // The result is level nivel itself (or an empty text): it changes with
  // the next extraction at that level.
  const std::string& rExtrai(int nivel, std::string_view TagInicio, std::string_view TagFim = "", int item = 1);

  // The typed content of the first TAG element of Grupo (tag matched without
  // regard to case). Absent elements read as "", 0 or the zero date. Kinds
  // without a reading (tcBoolStr, tcStrOrig, tcNumStr, tcDe1) throw
  // EVORuException "Tag <TAG> com conteúdo inválido. <content>"; malformed
  // dates and times throw EConvertError.
  TValorCampo rCampo(TpcnTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada = "");
  // The text of "CNPJ" in Grupo, or of "CPF" when that is blank.
  std::string rCampoCNPJCPF(std::string_view TAGparada = "");
  // The value of an attribute in Grupo, looked for from Tag's position when
  // Tag occurs; double or single quotes; empty when absent.
  std::string rAtributo(std::string_view Atributo, std::string_view Tag = "");

  // Position (from 1) of the last occurrence of SubStr in S; 0 when none.
  static std::size_t PosLast(std::string_view SubStr, std::string_view S);

  void GroupStore();
  // Grupo becomes the last stored group (dropped from the stack when
  // ARemoveLast), or Arquivo when none is stored.
  void GroupRestore(bool ARemoveLast = true);

  // Level n as last extracted (0 is Arquivo).
  const std::string& Nivel(int n) const;

 private:
  std::array<std::string, kNiveis> FNivel;  // levels 1 to 10 (level 0 is Arquivo itself)
  std::vector<std::string> FGroup;
};

}  // namespace dfe
