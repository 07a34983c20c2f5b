#pragma once
// The item-relation window without any widget: the company's products
// searched by code, description or NCM, one product's data with the
// suppliers' codes related to it, the save of a product, the removal of one
// supplier's code, and the spreadsheet of items sent to the server.
#include <string>

#include "admin/DadosBasico.h"
#include "admin/PerfilUsuario.h"
#include "platform/MemTable.h"

namespace itens {

enum class TCampoPesquisaItens { Codigo, Descricao, NCM };

// The data page as typed.
struct TDadosProduto {
  std::string Codigo, Descricao, NCM, Unidade;
  std::string Tipo;  // the chosen TP_DESCRICAO; empty: keep the stored type
};

class TRelacaoItensControle {
 public:
  void SetDadosBasicos(const admin::TDadosBasico& d) { FDados = d; }
  const admin::TDadosBasico& DadosBasicos() const { return FDados; }
  // True when the active company is another one than at the previous call
  // (and remembers it).
  bool TrocaEmpresa();
  // The header: name, a carriage return, CNPJ - municipality - state.
  std::string Cabecalho() const;
  // Whether "Editar" is enabled: staff of the firm, or the profile's edit
  // flag of the item relation.
  static bool PodeEditar(const admin::TDadosBasico& d, const admin::TPerfilUsuario* perfil);

  static void DeclaraProdutos(platform::TMemTable& t);
  static void DeclaraRelacionamento(platform::TMemTable& t);
  std::string SqlPesquisaItens(TCampoPesquisaItens campo, const std::string& texto, TCampoPesquisaItens ordem) const;
  // Reads the products. Here and below a failed read raises EFalhaLeitura.
  void PesquisaItens(TCampoPesquisaItens campo, const std::string& texto, TCampoPesquisaItens ordem,
                     platform::TMemTable& destino) const;
  // The suppliers' codes of product `idProduto`; true when any.
  bool CarregaRelacionamento(const std::string& idProduto, platform::TMemTable& destino) const;
  // Every item type.
  bool CarregaTiposItem(platform::TMemTable& destino) const;

  // The two required fields, raising "Erro. Informe o código do item." or
  // "Erro. Informe a descrição do item.".
  static void ValidaItem(const TDadosProduto& d);
  // Saves product `idProduto` with the texts as typed; the type only when one
  // is chosen. True when the server took it.
  bool GravaItem(const std::string& idProduto, const TDadosProduto& d, const platform::TMemTable& tipos) const;
  // Removes the code `codigoFornecedor` of supplier `idFornecedor` for
  // product `idProduto`, and no other; true when the server removed it.
  bool ExcluiRelacaoFornecedor(const std::string& idProduto, const std::string& idFornecedor,
                               const std::string& codigoFornecedor) const;
  // Sends the file byte for byte to be processed on the server; true when
  // the server stored it.
  bool EnviaPlanilha(const std::string& arquivo) const;

 private:
  admin::TDadosBasico FDados;
  std::string UltimaEmpresaRelacao;
};

}  // namespace itens
