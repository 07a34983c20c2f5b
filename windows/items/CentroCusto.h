#pragma once
// Cost centres of a company (CENTRO_CUSTO) without any widget: the shape of
// their table, the read of the active ones that the choice lists offer, and
// the two writes of a cost centre (a new one, and the save of an existing
// one, which keeps the moment it was created).
#include <string>

#include "admin/AlteracoesCadastro.h"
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

// Saves the code, description and situation of cost centre `centro.Id` of
// the active company that the user changed from `lido` (what the data page
// showed; without it, from what the server holds), with the logged user;
// the other fields and the creation moment stay as the server holds them. A
// field the user changed that was changed on the server too since `lido`
// is not written: the result lists the conflicts and nothing is written
// until a save comes with the user's answer (`decisao`). Not Ok when the
// row is not found or the server refused the update.
admin::TResultadoGravacao AtualizaCentroCusto(const admin::TDadosBasico& dados, const TCentroCusto& centro,
                                              const TCentroCusto* lido = nullptr,
                                              const admin::TDecisaoConflitos& decisao = {});
// How the question about conflicts names a cost centre's fields and values.
const admin::TApresentacaoCampos& ApresentacaoCentroCusto();

}  // namespace itens
