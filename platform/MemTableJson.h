#pragma once
// JSON adapters of the in-memory table: a reply array fills a table, and the
// current record becomes the JSON object sent with a write.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/MemTable.h"
#include "platform/ProgressoLeitura.h"

namespace platform {

// Name of the single column of a table without declared fields that was
// filled from an empty array.
inline constexpr const char* kJsonNullColumn = "JSONNull";

// Deepest nesting of arrays and objects accepted in a reply. A nested value
// is kept as its JSON text, and writing that text (like any walk over the
// value) goes down level by level: thousands of levels would exhaust the
// stack and end the program. The server's replies nest a few levels.
inline constexpr std::size_t kMaiorAninhamentoJson = 256;

// The deepest nesting of arrays and objects in JSON text (brackets inside
// strings do not count; the text need not be valid JSON).
std::size_t AninhamentoJson(std::string_view texto);

// Fills `table` from JSON text holding an array of row objects (a single
// object counts as one row). The rows replace the former content.
// - Declared fields (FieldDefs not empty) receive the members of the same
//   names, compared without letter case; a missing member stays null, other
//   members are ignored. Blob fields decode their Base64 text.
// - Without declared fields the fields come from the members, in order of
//   first appearance, typed from the values: text, large integer, float or
//   Boolean (text when a column mixes kinds or holds only nulls).
// - An empty array leaves a declared table open and empty, and an undeclared
//   one with the single text column "JSONNull".
// Raises EDatabaseError (and leaves the table as it was) when the text is not
// JSON, not an array of objects, nests deeper than kMaiorAninhamentoJson, or
// a value does not fit its declared field.
//
// A table with declared fields is filled as the text is read, without a
// document tree: the rows are the only copy of the reply's values it
// builds, and `aoProgredir` (when given) hears every few thousand rows how
// far the reading has gone.
void MemTableFromJson(TMemTable& table, const std::string& jsonText);
void MemTableFromJson(TMemTable& table, const std::string& jsonText, const TAoProgredirLeitura& aoProgredir);

// The pieces of a reply as they arrive: each call puts the next piece in
// `bloco` (given empty) and answers true, or answers false at the reply's
// end. It may raise (a transfer that failed): the reading stops there and
// the exception passes on, the table as it was.
using TBlocosJson = std::function<bool(std::string& bloco)>;

// The same reading of a reply that arrives in pieces (`total`: its size
// when known, else 0, for the progress): a table with declared fields takes
// each piece as it comes, so the reply is never held whole; one without
// gathers the pieces first. Nesting deeper than kMaiorAninhamentoJson is
// found where it occurs, not before the rest is read.
void MemTableFromJsonBlocks(TMemTable& table, const TBlocosJson& proximo, std::uint64_t total,
                            const TAoProgredirLeitura& aoProgredir);

// The current record as one JSON object, one member per field in field
// order (auto-increment fields left out), every character below 32 or above
// 127 written as a \uXXXX escape (UTF-16 units). Raises EDatabaseError
// "Cannot find type for field \"NAME\"" for a field type without a JSON form.
std::string MemTableRecordToJson(const TMemTable& table);

// A JSON string literal (with the quotes) in the escape form above.
std::string JsonQuoteAscii(const std::string& utf8);

// Currency text in the "0.00##" form: two to four decimals, '.' as the
// decimal separator.
std::string FormatCurrency0004(double value);

}  // namespace platform
