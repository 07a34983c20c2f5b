#pragma once
// The active company's categories of received notes, without any widget:
// the list, a new (unnamed) category, its name, its removal, the clean-up
// the server does when the list closes and the classification of a note.
// (The NF-e list turns ticked names into their ids through the categories
// read here: TGerenciarDFeControle::CategoriasDoFiltro.)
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
  // The company's categories by name; true when there is at least one. A
  // failed read raises EFalhaLeitura.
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

 private:
  admin::TDadosBasico FDados;
};

}  // namespace itens
