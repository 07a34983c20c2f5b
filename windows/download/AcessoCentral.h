#pragma once
// The small routines every central read and write of the download window
// uses: declaring an in-memory table, reading through a REST entity (a
// refused read raises ELeituraCentral with the server's text), judging a
// write by its "Sucess:" reply (and sending again a write the server keeps
// once when its answer was lost), and the first row's values.
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/MemTable.h"

class TRestEntityTrelvano;

namespace download {

class EErroCentral : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A read of the central server that failed (the server refused it, or no
// answer came even after the transport sent it again): what it would have
// told is not known, and the same read later may well succeed.
class ELeituraCentral : public EErroCentral {
 public:
  using EErroCentral::EErroCentral;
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
// Sends a write that the server keeps once however often it comes (a queue
// row or an NSU record the server finds by its key, an update by key):
// while its connection broke before the answer, `envia` sends it again, so
// that an answer lost on the way holds nothing. Raises EErroCentral unless
// the last reply says "Sucess:".
void GravaUmaVez(TRestEntityTrelvano& rest, const std::function<std::string()>& envia);
// The first row's value of a field; 0 or empty when there is no row or field.
long long PrimeiroInteiro(platform::TMemTable& t, const char* campo);
std::string PrimeiroTexto(platform::TMemTable& t, const char* campo);
// A mark told apart from every other workstation's and run's: 32
// hexadecimal digits, which travel in an update's path as they are.
std::string NovaMarca();

}  // namespace central
}  // namespace download
