#include "platform/MemTableJson.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/Base64.h"
#include "platform/Text.h"

namespace platform {

namespace {

using Json = nlohmann::ordered_json;  // keeps members in the order received

[[noreturn]] void BadReply(const std::string& why) { throw EDatabaseError("Resposta JSON inválida: " + why); }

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

void MemTableFromJson(TMemTable& table, const std::string& jsonText) {
  if (AninhamentoJson(jsonText) > kMaiorAninhamentoJson)
    BadReply("listas e objetos aninhados em mais de " + std::to_string(kMaiorAninhamentoJson) + " níveis.");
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

  std::vector<TFieldDef> defs;
  const bool declared = table.FieldDefs().Count() > 0;
  if (declared) {
    defs = table.FieldDefs().Items();
  } else {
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
  }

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
