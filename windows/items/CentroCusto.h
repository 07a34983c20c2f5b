#pragma once
// Cost centres of a company (CENTRO_CUSTO) without any widget: the shape of
// their table, the read of the active ones that the choice lists offer, and
// the two writes of a cost centre (a new one, and the save of an existing
// one, which keeps the moment it was created).
#include <string>

#include "admin/DadosBasico.h"
#include "platform/MemTable.h"

namespace itens {

// The typed data of a cost centre.
struct TCentroCusto {
  std::string Id;         // CC_ID; empty for a new one
  std::string Codigo;     // CC_CODIGO (trimmed before it is written)
  std::string Descricao;  // CC_DESCRICAO (trimmed before it is written)
  bool Ativo = true;      // CC_SITUACAO "A" / "I"
};

// CC_ID, CC_FK_EMPRESA, CC_CODIGO, CC_DESCRICAO, CC_DATA_CADASTRO,
// CC_FK_USUARIO, CC_SITUACAO; open and empty.
void DeclaraCentroCusto(platform::TMemTable& t);

// The active cost centres of the company, by description; true when any came.
// A failed read raises EFalhaLeitura.
bool CarregaCentrosCusto(const admin::TDadosBasico& dados, platform::TMemTable& destino);

// Inserts a cost centre of the active company (id from the sequence
// "GERA_ID_CENTRO_CUSTO", created now by the logged user). False, with
// nothing written, when the server gave no id; false when it refused the row.
bool InsereCentroCusto(const admin::TDadosBasico& dados, const TCentroCusto& centro);

// Saves code, description and situation of cost centre `centro.Id` of the
// active company, with the logged user; the creation moment stays as it
// was. False when the row is not found or the server refused the update.
bool AtualizaCentroCusto(const admin::TDadosBasico& dados, const TCentroCusto& centro);

}  // namespace itens
