#pragma once
// The reads and writes of the item screens on the central server, each one a
// short call: a read into a table with declared fields, a new id from a
// sequence, and the insert, update and delete of a table's current record,
// each judged by the server's reply.
#include <string>

#include <initializer_list>

#include "admin/GravacaoCentral.h"
#include "platform/MemTable.h"

namespace itens {

// The field kind of an id column that may be empty (an item's type, a
// product's type): the record sent with a write carries an empty one as
// null, where an empty integer field goes as 0, which would point at no row
// and yet not count as empty.
inline constexpr platform::TFieldType kIdOpcional = platform::TFieldType::ftFMTBcd;

// Adds fields to a table declared before (it ends open and empty).
void AcrescentaCampos(platform::TMemTable& t, std::initializer_list<admin::TCampoDef> campos);

// Reads `sql` (escaped for the address) into `t`; false when the read failed,
// the table then open and empty with its declared fields.
bool Le(platform::TMemTable& t, const std::string& sql);

// The next value of a server sequence; 0 when the server gave none (a
// failed request or a value that is no id), so that nothing is written
// under an invalid key.
int NovoId(const std::string& sequencia);

// The current record of `t` inserted into `tabela`, updated in it by the key
// field `chave` = `valorChave`, or that row deleted. True only when the
// server's reply says "Sucess:".
bool Insere(const std::string& tabela, const std::string& chave, platform::TMemTable& t);
bool Atualiza(const std::string& tabela, const std::string& chave, platform::TMemTable& t,
              const std::string& valorChave);
bool Exclui(const std::string& tabela, const std::string& chave, platform::TMemTable& t,
            const std::string& valorChave);

// A table with the given fields, open, holding one new record in insert mode.
void NovoRegistro(platform::TMemTable& t);

}  // namespace itens
