#pragma once
// The active company's categories of received notes, without any widget:
// the list, a new (unnamed) category, its name, its removal, the clean-up
// the server does when the list closes, the classification of a note and
// the condition by which the NF-e list keeps the notes of ticked categories.
#include <string>
#include <vector>

#include "admin/DadosBasico.h"
#include "platform/MemTable.h"

namespace itens {

class TCategoriasControle {
 public:
  void SetDadosBasicos(const admin::TDadosBasico& d) { FDados = d; }
  const admin::TDadosBasico& DadosBasicos() const { return FDados; }

  // CAT_ID, CAT_DESCRICAO, CAT_FK_EMPRESA.
  static void DeclaraCategorias(platform::TMemTable& t);
  // The company's categories by name; true when there is at least one.
  bool CarregaCategorias(platform::TMemTable& destino) const;
  // Every CAT_DESCRICAO, in the table's order.
  static std::vector<std::string> Nomes(const platform::TMemTable& categorias);

  // "Adicionar": a category of the company without a name; its id, 0 when
  // the server gave no id or refused the row.
  int NovaCategoria() const;
  // Stores the name in upper case; an empty (blank) name is not saved.
  // True when the server took it.
  bool GravaNomeCategoria(int idCategoria, const std::string& nome) const;
  // With an id: removes that category of the company (true when the
  // server removed it). With an empty id: the server's clean-up of the
  // company's categories (true when the server says it ran; the screens rely
  // on nothing it does).
  bool ExcluiCategoria(const std::string& idCategoria) const;
  // Note `idNota` under the first category named `nome` in `categorias`;
  // false when the name is empty or not there, the note is not found or the
  // server refused the write.
  bool ClassificaNFe(const std::string& idNota, const std::string& nome, const platform::TMemTable& categorias) const;

  // The condition the NF-e list adds for the ticked category names: " AND ( "
  // + " NFE_FK_CATEGORIA = " + id for each name found, joined by " or ", +
  // " ) "; empty when none is found.
  static std::string CondicaoFiltro(const std::vector<std::string>& marcadas, const platform::TMemTable& categorias);

 private:
  admin::TDadosBasico FDados;
};

}  // namespace itens
