#pragma once
// Small shared steps of the registers' reads and writes on the central
// server: table shapes, the judgement of a write and the hand-over of rows
// read on a worker thread to a table a grid shows.
#include <initializer_list>
#include <string>

#include "platform/MemTable.h"

class TRestEntityTrelvano;

namespace admin {

struct TCampoDef {
  const char* Nome;
  platform::TFieldType Tipo;
  int Tamanho = 0;
};

// Declares the fields (replacing any declared before) and opens the table
// empty, so it has its shape even when the read that should fill it fails.
void DeclaraCampos(platform::TMemTable& t, std::initializer_list<TCampoDef> campos);

// A write succeeded only when the server's reply says "Sucess:".
bool GravouComSucesso(const std::string& resposta);
// A read failed when the facade's reply starts with "ERRO".
bool LeituraFalhou(const std::string& resposta);

// Reads `sql` (escaped for the server path here) into `t`; false when the
// read failed (the table then stays open and empty with its declared fields).
bool LeTabela(TRestEntityTrelvano& rest, platform::TMemTable& t, const std::string& sql);

// The integer of field `campo` in the first row; 0 without rows or value.
int PrimeiroInteiro(platform::TMemTable& t, const char* campo);

// Replaces the fields and rows of `destino` with those of `origem` (used on
// the UI thread for a table a control shows).
void CopiaTabela(const platform::TMemTable& origem, platform::TMemTable& destino);

// True for a non-empty text of digits only (an id that may go into SQL text).
bool IdValido(const std::string& id);

}  // namespace admin
