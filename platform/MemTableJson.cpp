#include "platform/MemTableJson.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/Base64.h"
#include "platform/Text.h"

namespace platform {

namespace {

using Json = nlohmann::ordered_json;  // keeps members in the order received

[[noreturn]] void BadReply(const std::string& why) { throw EDatabaseError("Resposta JSON inválida: " + why); }

std::string TextoAninhamento() {
  return "listas e objetos aninhados em mais de " + std::to_string(kMaiorAninhamentoJson) + " níveis.";
}

// A member's value as it arrives, before it meets a field type.
TFieldValue RawValue(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return std::monostate{};
    case Json::value_t::string: return v.get<std::string>();
    case Json::value_t::boolean: return v.get<bool>();
    case Json::value_t::number_integer: return v.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(INT64_MAX)) return static_cast<double>(u);
      return static_cast<std::int64_t>(u);
    }
    case Json::value_t::number_float: return v.get<double>();
    default: return v.dump();  // nested object or array kept as its JSON text
  }
}

TFieldValue FieldValueFromJson(const Json& v, const TFieldDef& def) {
  try {
    if (IsBlobType(def.DataType) && v.is_string()) return DecodeBase64(v.get<std::string>());
    return CoerceValue(RawValue(v), def.DataType);
  } catch (const EConvertError& e) {
    throw EDatabaseError("Valor inválido para o campo \"" + def.Name + "\": " + e.what());
  }
}

// Type of an undeclared column from the kinds of value it holds.
struct ColumnKinds {
  bool text = false, integer = false, real = false, boolean = false, nested = false;
  TFieldType Type() const {
    if (text || nested) return TFieldType::ftWideString;
    if (boolean) return (integer || real) ? TFieldType::ftWideString : TFieldType::ftBoolean;
    if (real) return TFieldType::ftFloat;
    if (integer) return TFieldType::ftLargeint;
    return TFieldType::ftWideString;  // only nulls
  }
  void Add(const Json& v) {
    if (v.is_string()) text = true;
    else if (v.is_boolean()) boolean = true;
    else if (v.is_number_float()) real = true;
    else if (v.is_number()) integer = true;
    else if (!v.is_null()) nested = true;
  }
};

// Shortest text that reads back as the same number.
std::string NumberText(double d) { return ValueAsString(d, TFieldType::ftFloat); }

// Next code point of UTF-8 text; a byte that does not start a valid sequence
// stands for itself (as in Latin-1), so no byte is ever dropped.
std::uint32_t NextCodePoint(const std::string& s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (len <= 1 || i + static_cast<std::size_t>(len) > s.size()) {
    ++i;
    return b0;
  }
  std::uint32_t cp = b0 & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return b0;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  static const std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return b0;
  }
  i += static_cast<std::size_t>(len);
  return cp;
}

void AppendEscape(std::string& out, std::uint32_t unit) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

}  // namespace

std::string JsonQuoteAscii(const std::string& utf8) {
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size();) {
    const std::uint32_t cp = NextCodePoint(utf8, i);
    if (cp == '"') {
      out += "\\\"";
    } else if (cp == '\\') {
      out += "\\\\";
    } else if (cp < 32 || (cp > 127 && cp < 0x10000)) {
      AppendEscape(out, cp);
    } else if (cp >= 0x10000) {
      const std::uint32_t v = cp - 0x10000;
      AppendEscape(out, 0xD800 + (v >> 10));
      AppendEscape(out, 0xDC00 + (v & 0x3FF));
    } else {
      out += static_cast<char>(cp);
    }
  }
  out += '"';
  return out;
}

std::string FormatCurrency0004(double value) {
  const long long scaled = std::llround(value * 10000.0);
  const unsigned long long mag = scaled < 0 ? 0ULL - static_cast<unsigned long long>(scaled)
                                            : static_cast<unsigned long long>(scaled);
  std::string frac = std::to_string(mag % 10000);
  frac.insert(0, 4 - frac.size(), '0');
  while (frac.size() > 2 && frac.back() == '0') frac.pop_back();
  return (scaled < 0 ? "-" : "") + std::to_string(mag / 10000) + "." + frac;
}

std::size_t AninhamentoJson(std::string_view texto) {
  std::size_t nivel = 0, maior = 0;
  bool emTexto = false, escape = false;
  for (char c : texto) {
    if (emTexto) {
      if (escape)
        escape = false;
      else if (c == '\\')
        escape = true;
      else if (c == '"')
        emTexto = false;
    } else if (c == '"') {
      emTexto = true;
    } else if (c == '[' || c == '{') {
      maior = std::max(maior, ++nivel);
    } else if ((c == ']' || c == '}') && nivel > 0) {
      --nivel;
    }
  }
  return maior;
}

namespace {

// The reply as the parser walks it, given whole or arriving in pieces: the
// next piece is asked for when one is spent, and the bytes read so far are
// counted for the progress of a long reading.
class FonteJson {
 public:
  explicit FonteJson(const std::string& texto) : bloco_(texto.data()), tamanho_(texto.size()), fim_(true) {}
  explicit FonteJson(const TBlocosJson& proximo) : proximo_(&proximo) {}

  // A character at hand (the next piece fetched when this one is spent);
  // false at the reply's end.
  bool Tem() {
    while (pos_ >= tamanho_) {
      if (fim_) return false;
      antes_ += tamanho_;
      pos_ = 0;
      guardado_.clear();
      if (!(*proximo_)(guardado_)) {
        fim_ = true;
        tamanho_ = 0;
        return false;
      }
      bloco_ = guardado_.data();
      tamanho_ = guardado_.size();
    }
    return true;
  }
  char Atual() const { return bloco_[pos_]; }
  void Avanca() { ++pos_; }
  std::uint64_t Lidos() const { return antes_ + pos_; }

 private:
  const TBlocosJson* proximo_ = nullptr;
  std::string guardado_;  // the piece at hand when the reply arrives in pieces
  const char* bloco_ = nullptr;
  std::size_t tamanho_ = 0, pos_ = 0;
  std::uint64_t antes_ = 0;  // bytes of the pieces already spent
  bool fim_ = false;
};

// The parser's iterator over a FonteJson; the default one is the end.
class PassoJson {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  PassoJson() = default;
  explicit PassoJson(FonteJson& fonte) : fonte_(&fonte) {}
  char operator*() const { return fonte_->Atual(); }
  PassoJson& operator++() {
    fonte_->Avanca();
    return *this;
  }
  PassoJson operator++(int) {
    PassoJson antes = *this;
    ++*this;
    return antes;
  }
  bool operator==(const PassoJson& o) const { return Fim() == o.Fim() && (Fim() || fonte_ == o.fonte_); }
  bool operator!=(const PassoJson& o) const { return !(*this == o); }

 private:
  bool Fim() const { return !fonte_ || !fonte_->Tem(); }
  FonteJson* fonte_ = nullptr;
};

// A nested array or object of a member, built whole only to be kept as its
// JSON text, as the tree reading keeps it (a key given twice keeps its last
// value in the place of the first).
class ValorAninhado {
 public:
  bool Vazio() const { return pilha_.empty(); }
  void Chave(std::string chave) { chave_ = std::move(chave); }
  void Valor(Json v) {
    Json& alvo = *pilha_.back();
    if (alvo.is_object())
      alvo[chave_] = std::move(v);
    else
      alvo.push_back(std::move(v));
  }
  void Abre(Json vazio) {
    if (pilha_.empty()) {
      raiz_ = std::move(vazio);
      pilha_.push_back(&raiz_);
      return;
    }
    Json& alvo = *pilha_.back();
    if (alvo.is_object()) {
      pilha_.push_back(&(alvo[chave_] = std::move(vazio)));
    } else {
      alvo.push_back(std::move(vazio));
      pilha_.push_back(&alvo.back());
    }
  }
  // Closes the innermost array or object; true when the whole value ends.
  bool Fecha() {
    pilha_.pop_back();
    return pilha_.empty();
  }
  Json Toma() { return std::move(raiz_); }

 private:
  Json raiz_;
  std::vector<Json*> pilha_;
  std::string chave_;
};

// Reads a reply into the rows of a table with declared fields as the parser
// goes, with no document tree in between: the values of a record's members
// wait for the record's end (a member given twice keeps its first place and
// its last value, as in the tree), then go into their fields in the order
// the members first appeared; members of no field are passed over and a
// nested value is built only to be kept as its JSON text. It answers as
// reading the whole tree first did: a syntax error before anything else,
// then an element that is not a record, then the first value that does not
// fit its field.
class LeitorDeRegistros {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  LeitorDeRegistros(const std::vector<TFieldDef>& defs, const FonteJson& fonte, std::uint64_t total,
                    const TAoProgredirLeitura& aoProgredir)
      : defs_(defs), fonte_(fonte), total_(total), aoProgredir_(aoProgredir), daColuna_(defs.size(), -1) {}

  // Nesting, syntax, then the kind of the elements, then the values.
  void Conclui() const {
    if (aninhamento_) BadReply(TextoAninhamento());
    if (!erroSintaxe_.empty()) BadReply(erroSintaxe_);
    if (!erroForma_.empty()) BadReply(erroForma_);
    if (!erroValor_.empty()) throw EDatabaseError(erroValor_);
  }
  std::vector<std::vector<TFieldValue>>& Linhas() { return linhas_; }

  bool null() { return Escalar(std::monostate{}, false, Json()); }
  bool boolean(bool v) { return Escalar(v, false, Json(v)); }
  bool number_integer(number_integer_t v) { return Escalar(static_cast<std::int64_t>(v), false, Json(v)); }
  bool number_unsigned(number_unsigned_t v) {
    if (v > static_cast<std::uint64_t>(INT64_MAX)) return Escalar(static_cast<double>(v), false, Json(v));
    return Escalar(static_cast<std::int64_t>(v), false, Json(v));
  }
  bool number_float(number_float_t v, const string_t&) { return Escalar(static_cast<double>(v), false, Json(v)); }
  // Copied, not moved: the copy takes only the text's own size, and the
  // parser keeps its buffer for the next text.
  bool string(string_t& v) {
    if (!aninhado_.Vazio()) return Escalar({}, true, Json(v));
    return Escalar(std::string(v), true, Json());
  }
  bool binary(binary_t&) { return true; }  // JSON text has none

  bool start_object(std::size_t) {
    if (Fundo()) return false;
    if (EmValorDeMembro())
      aninhado_.Abre(Json::object());
    else if (nivel_ == 0 || (lista_ && nivel_ == 1))
      IniciaRegistro();
    ++nivel_;
    return true;
  }
  bool key(string_t& chave) {
    if (!aninhado_.Vazio())
      aninhado_.Chave(std::move(chave));
    else if (emRegistro_ && nivel_ == nivelRegistro_)
      Membro(std::move(chave));
    return true;
  }
  bool end_object() { return Fim(); }
  bool start_array(std::size_t) {
    if (Fundo()) return false;
    if (EmValorDeMembro())
      aninhado_.Abre(Json::array());
    else if (nivel_ == 0)
      lista_ = true;
    else if (lista_ && nivel_ == 1)
      NaoRegistro();
    ++nivel_;
    return true;
  }
  bool end_array() { return Fim(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    erroSintaxe_ = e.what();
    return false;
  }

 private:
  // A member's value waiting for the end of its record.
  struct TMembro {
    std::size_t lugar;  // in chaves_: the member's name
    int coluna;
    TFieldValue bruto;
    bool texto;  // a JSON string (a blob field decodes it)
  };

  bool EmValorDeMembro() const { return !aninhado_.Vazio() || (emRegistro_ && nivel_ == nivelRegistro_); }

  // One more level would pass the deepest nesting accepted: the reading
  // stops there.
  bool Fundo() {
    if (static_cast<std::size_t>(nivel_) < kMaiorAninhamentoJson) return false;
    aninhamento_ = true;
    return true;
  }

  void NaoRegistro() {
    if (erroForma_.empty()) erroForma_ = "a lista contém um elemento que não é um registro.";
  }

  void IniciaRegistro() {
    emRegistro_ = true;
    nivelRegistro_ = nivel_ + 1;
    lugar_ = 0;
    for (const TMembro& m : membros_) daColuna_[static_cast<std::size_t>(m.coluna)] = -1;
    membros_.clear();
  }

  // The field of the next member: the one the member in the same place of
  // the record before went to, when it had the same name, else found by
  // name without letter case. The member's value then goes to the entry of
  // a member of the same name given before in this record, or to a new one;
  // a member of no field has none.
  void Membro(std::string chave) {
    const std::size_t i = lugar_++;
    if (i >= chaves_.size() || chaves_[i].first != chave) {
      int coluna = -1;
      for (std::size_t c = 0; c < defs_.size(); ++c)
        if (SameText(defs_[c].Name, chave)) {
          coluna = static_cast<int>(c);
          break;
        }
      if (i >= chaves_.size()) chaves_.resize(i + 1);
      chaves_[i] = {std::move(chave), coluna};
    }
    const int coluna = chaves_[i].second;
    membro_ = -1;
    if (coluna < 0) return;
    int& primeiro = daColuna_[static_cast<std::size_t>(coluna)];
    if (primeiro >= 0)
      for (std::size_t m = static_cast<std::size_t>(primeiro); m < membros_.size(); ++m)
        if (chaves_[membros_[m].lugar].first == chaves_[i].first) {
          membro_ = static_cast<int>(m);
          return;
        }
    if (primeiro < 0) primeiro = static_cast<int>(membros_.size());
    membro_ = static_cast<int>(membros_.size());
    membros_.push_back({i, coluna, {}, false});
  }

  // A value outside any nested array or object; `aninhadoJson` is the form
  // it takes inside one.
  bool Escalar(TFieldValue bruto, bool texto, Json aninhadoJson) {
    if (!aninhado_.Vazio())
      aninhado_.Valor(std::move(aninhadoJson));
    else if (emRegistro_ && nivel_ == nivelRegistro_)
      Guarda(std::move(bruto), texto);
    else if (nivel_ == 0)
      erroForma_ = "esperada uma lista de registros.";
    else if (lista_ && nivel_ == 1)
      NaoRegistro();
    return true;
  }

  void Guarda(TFieldValue bruto, bool texto) {
    if (membro_ < 0) return;
    TMembro& m = membros_[static_cast<std::size_t>(membro_)];
    m.bruto = std::move(bruto);
    m.texto = texto;
  }

  bool Fim() {
    --nivel_;
    if (!aninhado_.Vazio()) {
      if (aninhado_.Fecha()) Guarda(aninhado_.Toma().dump(), false);
    } else if (emRegistro_ && nivel_ + 1 == nivelRegistro_) {
      emRegistro_ = false;
      ConcluiRegistro();
    }
    return true;
  }

  // The record's values into its row, in the order its members first
  // appeared; the first that does not fit refuses the reply.
  void ConcluiRegistro() {
    std::vector<TFieldValue>& linha = linhas_.emplace_back(defs_.size());
    for (TMembro& m : membros_) {
      if (!erroValor_.empty()) break;  // the reply is refused anyway
      const TFieldDef& def = defs_[static_cast<std::size_t>(m.coluna)];
      try {
        linha[static_cast<std::size_t>(m.coluna)] = m.texto && IsBlobType(def.DataType)
                                                         ? TFieldValue(DecodeBase64(std::get<std::string>(m.bruto)))
                                                         : CoerceValue(std::move(m.bruto), def.DataType);
      } catch (const EConvertError& e) {
        erroValor_ = "Valor inválido para o campo \"" + def.Name + "\": " + e.what();
      }
    }
    if (aoProgredir_ && linhas_.size() % 2000 == 0)
      aoProgredir_({TProgressoLeitura::TEtapa::Lendo, fonte_.Lidos(), total_, linhas_.size()});
  }

  const std::vector<TFieldDef>& defs_;
  const FonteJson& fonte_;
  std::uint64_t total_;
  const TAoProgredirLeitura& aoProgredir_;

  std::vector<std::vector<TFieldValue>> linhas_;
  int nivel_ = 0;            // arrays and objects open
  bool lista_ = false;       // the reply is an array
  bool emRegistro_ = false;  // inside a record
  int nivelRegistro_ = 0;    // the level of the record's members
  std::size_t lugar_ = 0;    // members of the record so far
  int membro_ = -1;          // entry of the current member's value (-1: none)
  std::vector<std::pair<std::string, int>> chaves_;  // by place in the record: member name and field
  std::vector<TMembro> membros_;                     // the record's values, by first appearance
  std::vector<int> daColuna_;                        // per field: its first entry in membros_ (-1: none)
  ValorAninhado aninhado_;
  bool aninhamento_ = false;
  std::string erroSintaxe_, erroForma_, erroValor_;
};

// Reads a reply from `fonte` into the declared fields of `table`; the table
// takes the rows only when the whole reply was read and accepted.
void LeRegistros(TMemTable& table, FonteJson& fonte, std::uint64_t total, const TAoProgredirLeitura& aoProgredir) {
  const std::vector<TFieldDef> defs = table.FieldDefs().Items();
  LeitorDeRegistros leitor(defs, fonte, total, aoProgredir);
  Json::sax_parse(PassoJson(fonte), PassoJson(), &leitor);
  leitor.Conclui();
  if (aoProgredir) aoProgredir({TProgressoLeitura::TEtapa::Lendo, fonte.Lidos(), total, leitor.Linhas().size()});
  table.Load(defs, std::move(leitor.Linhas()));
}

}  // namespace

void MemTableFromJson(TMemTable& table, const std::string& jsonText) { MemTableFromJson(table, jsonText, {}); }

void MemTableFromJsonBlocks(TMemTable& table, const TBlocosJson& proximo, std::uint64_t total,
                            const TAoProgredirLeitura& aoProgredir) {
  if (table.FieldDefs().Count() == 0) {
    std::string texto, bloco;
    while (proximo(bloco)) {
      texto += bloco;
      bloco.clear();
    }
    MemTableFromJson(table, texto, aoProgredir);
    return;
  }
  FonteJson fonte(proximo);
  LeRegistros(table, fonte, total, aoProgredir);
}

void MemTableFromJson(TMemTable& table, const std::string& jsonText, const TAoProgredirLeitura& aoProgredir) {
  if (AninhamentoJson(jsonText) > kMaiorAninhamentoJson) BadReply(TextoAninhamento());
  if (table.FieldDefs().Count() > 0) {
    FonteJson fonte(jsonText);
    LeRegistros(table, fonte, jsonText.size(), aoProgredir);
    return;
  }
  Json doc;
  try {
    doc = Json::parse(jsonText);
  } catch (const Json::exception& e) {
    BadReply(e.what());
  }
  std::vector<const Json*> objects;
  if (doc.is_object()) {
    objects.push_back(&doc);
  } else if (doc.is_array()) {
    for (const auto& el : doc) {
      if (!el.is_object()) BadReply("a lista contém um elemento que não é um registro.");
      objects.push_back(&el);
    }
  } else {
    BadReply("esperada uma lista de registros.");
  }

  // Without declared fields the fields come from the members.
  std::vector<TFieldDef> defs;
  std::vector<ColumnKinds> kinds;
  for (const Json* obj : objects) {
    for (const auto& [name, value] : obj->items()) {
      std::size_t c = 0;
      while (c < defs.size() && !SameText(defs[c].Name, name)) ++c;
      if (c == defs.size()) {
        defs.push_back({name, TFieldType::ftWideString, 0});
        kinds.emplace_back();
      }
      kinds[c].Add(value);
    }
  }
  for (std::size_t c = 0; c < defs.size(); ++c) defs[c].DataType = kinds[c].Type();
  if (defs.empty()) defs.push_back({kJsonNullColumn, TFieldType::ftWideString, 0});

  std::vector<std::vector<TFieldValue>> rows;
  rows.reserve(objects.size());
  for (const Json* obj : objects) {
    std::vector<TFieldValue> row(defs.size());
    for (const auto& [name, value] : obj->items()) {
      for (std::size_t c = 0; c < defs.size(); ++c) {
        if (SameText(defs[c].Name, name)) {
          row[c] = FieldValueFromJson(value, defs[c]);
          break;
        }
      }
    }
    rows.push_back(std::move(row));
  }
  table.Load(defs, std::move(rows));
}

std::string MemTableRecordToJson(const TMemTable& table) {
  std::string out = "{";
  bool first = true;
  for (std::size_t i = 0; i < table.FieldCount(); ++i) {
    const TField& f = table.Fields(i);
    const TFieldType t = f.DataType();
    const bool null = f.IsNull();
    std::string value;
    switch (t) {
      case TFieldType::ftAutoInc: continue;
      case TFieldType::ftString:
      case TFieldType::ftWideString:
      case TFieldType::ftMemo:
      case TFieldType::ftWideMemo: value = JsonQuoteAscii(f.AsString()); break;
      case TFieldType::ftSmallint:
      case TFieldType::ftShortint:
      case TFieldType::ftInteger:
      case TFieldType::ftWord:
      case TFieldType::ftLargeint: value = std::to_string(f.AsLargeInt()); break;
      case TFieldType::ftFloat:
      case TFieldType::ftSingle: value = NumberText(f.AsFloat()); break;
      case TFieldType::ftBCD:
      case TFieldType::ftFMTBcd: value = null ? "null" : NumberText(f.AsFloat()); break;
      case TFieldType::ftCurrency: value = null ? "null" : JsonQuoteAscii(FormatCurrency0004(f.AsCurrency())); break;
      case TFieldType::ftDate: value = null ? "null" : JsonQuoteAscii(FormatDateTime("yyyy-mm-dd", f.AsDateTime())); break;
      case TFieldType::ftTime: value = null ? "null" : JsonQuoteAscii(FormatDateTime("hh:nn:ss", f.AsDateTime())); break;
      case TFieldType::ftDateTime:
      case TFieldType::ftTimeStamp:
        value = null ? "null" : JsonQuoteAscii(FormatDateTime("yyyy-mm-dd hh:nn:ss", f.AsDateTime()));
        break;
      case TFieldType::ftBlob:
      case TFieldType::ftGraphic:
      case TFieldType::ftStream: value = JsonQuoteAscii(EncodeBase64(f.AsBytes())); break;
      case TFieldType::ftBoolean: value = f.AsBoolean() ? "true" : "false"; break;
      default: throw EDatabaseError("Cannot find type for field \"" + f.FieldName() + "\"");
    }
    if (!first) out += ',';
    first = false;
    out += JsonQuoteAscii(f.FieldName());
    out += ':';
    out += value;
  }
  out += '}';
  return out;
}

}  // namespace platform
