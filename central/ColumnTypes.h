#pragma once
// Names and declared types of the stand-in's tables: what a column's
// declared type (as the schema writes it) means for the values it holds.
#include <cstdint>
#include <string>

#include "central/SqlTranslator.h"

namespace central::store {

std::string Upper(std::string s);

ColumnKind KindOfDecl(const std::string& decl);
// A DATE column (no time of day), not a DATETIME one.
bool IsDeclDate(const std::string& decl);
// The whole numbers a column of this declared type holds, as SQL Server's types do.
void IntegerRange(const std::string& decl, std::int64_t& lo, std::int64_t& hi);

}  // namespace central::store
