#pragma once
// Item types (TIPO_ITEM) and the CFOPs whose items keep the type they have.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MemTable.h"

namespace itens {

// The 40 CFOPs whose items keep their item type: setting a type on the items
// of a note passes them over. (The cost-centre allocation uses the same list.)
extern const std::array<std::string_view, 40> kCFOPTipoFixo;

// True when `cfop` is one of them, compared exactly (no trimming, letter case kept).
bool CFOPTipoFixo(const std::string& cfop);

// The types the item panels of the management window offer.
extern const std::array<int, 17> kTiposOferecidos;

// TP_ID and TP_DESCRICAO, open and empty.
void DeclaraTipoItem(platform::TMemTable& t);

// TP_ID of the first row whose TP_DESCRICAO equals `descricao`; 0 for an empty
// text or one that is not there.
int IdDoTipo(const platform::TMemTable& tipos, const std::string& descricao);

// TP_DESCRICAO of type `id`; empty when not there.
std::string DescricaoDoTipo(const platform::TMemTable& tipos, int id);

// Every TP_DESCRICAO, in the table's order.
std::vector<std::string> DescricoesDosTipos(const platform::TMemTable& tipos);

// Text and integer of a cell of the visible row `linha` (0-based) by field name.
std::string TextoDaCelula(const platform::TMemTable& t, int linha, const char* campo);
int InteiroDaCelula(const platform::TMemTable& t, int linha, const char* campo);

}  // namespace itens
