#pragma once
// The small routines every central read and write of the download window
// uses: declaring an in-memory table, reading through a REST entity (a
// refused read raises EErroCentral with the server's text), judging a write
// by its "Sucess:" reply, and the first row's values.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/MemTable.h"

namespace download {

class EErroCentral : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace central {

using Campos = std::initializer_list<std::pair<const char*, platform::TFieldType>>;

// Closes the table and opens it again with exactly these columns.
void Declara(platform::TMemTable& t, Campos campos);
bool Falhou(const std::string& reply);
// Reads through an entity of `tabela` (empty: a plain reader); raises
// EErroCentral when the server refuses the read.
void Le(platform::TMemTable& t, const std::string& sql, const std::string& tabela = {},
        const std::string& chave = {});
// Raises EErroCentral unless the write's reply says "Sucess:".
void ExigeSucesso(const std::string& reply);
// The first row's value of a field; 0 or empty when there is no row or field.
long long PrimeiroInteiro(platform::TMemTable& t, const char* campo);
std::string PrimeiroTexto(platform::TMemTable& t, const char* campo);

}  // namespace central
}  // namespace download
