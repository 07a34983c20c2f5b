#pragma once
// The company's product register as the item screens use it, without any
// widget: the product search, a new product for an item (with the supplier
// and the supplier's code for the product), the change of a product, the
// relation of an item to a chosen product, the removal of a supplier's code,
// and the automatic relation of a note's items to the products whose code
// equals the supplier's code.
//
// The management window, the item-relation window and the stock-control
// window share it; the stock-control window works "with type": its products
// and items also receive the item type chosen on the product pages.
// Every write is judged by the server's reply and a missing id stops a save
// before it writes anything under it.
#include <string>
#include <vector>

#include "admin/DadosBasico.h"
#include "platform/Errors.h"
#include "platform/MemTable.h"

namespace itens {

// The item a product is created for or related to, with its note's supplier.
struct TItemNota {
  std::string Id;                   // NFPROD_ID
  int IdProduto = 0;                // NFPROD_FK_PRODUTO; 0 while not related
  std::string CodigoFornecedor;     // NFPROD_CODPROD_EMIT
  std::string DescricaoFornecedor;  // NFPROD_DESCPROD_EMIT
  std::string NCM;                  // NFPROD_NCM
  std::string CNPJFornecedor;       // NFE_CNPJ_EMIT (masked)
  std::string RazaoFornecedor;      // NFE_RAZAO_EMIT
};

// A product as typed on the new or edit page.
struct TProdutoDigitado {
  std::string Codigo, Descricao, NCM, Unidade;
  int IdTipo = 0;  // with type: the chosen TP_ID
};

// The product chosen in the product list.
struct TProdutoEscolhido {
  int Id = 0;  // PROD_ID; 0: none chosen
  std::string Codigo, Descricao, NCM, Unidade;
  int IdTipo = 0;  // PROD_FK_TIPO_ITEM; 0: none
  std::string DescricaoTipo;
};

// The field a missing value is in.
enum class TCampoProduto { Codigo, Descricao, NCM, Unidade, Tipo };

// A required field left empty; the field is the one to focus.
class EProdutoIncompleto : public EVORuException {
 public:
  EProdutoIncompleto(TCampoProduto campo, const std::string& msg) : EVORuException(msg), Campo(campo) {}
  TCampoProduto Campo;
};

enum class TGravacaoProduto {
  Gravado,
  CodigoDuplicado,  // another product of the company has the code: nothing written
  Erro,             // the server refused a write or gave no id
};

// What the automatic relation by code did.
struct TResultadoRelacaoCodigo {
  int Relacionados = 0;      // items related to a product found by code
  int ProdutosCriados = 0;   // of those, products created for them
  int Falhas = 0;            // items left unrelated by a failed read or write
};

class TProdutosControle {
 public:
  // `comTipo`: the stock-control window's twin pages, which also write the
  // item type.
  explicit TProdutosControle(bool comTipo = false) : FComTipo(comTipo) {}

  void SetDadosBasicos(const admin::TDadosBasico& d) { FDados = d; }
  const admin::TDadosBasico& DadosBasicos() const { return FDados; }
  bool ComTipo() const { return FComTipo; }

  // --- Product list ---
  static void DeclaraProdutos(platform::TMemTable& t);
  std::string SqlPesquisaProdutos(const std::string& condicao) const;
  // The condition of a search: field 0 code, 1 description; the text as
  // typed between "%" (any other field: no condition).
  static std::string CondicaoPesquisa(int campo, const std::string& texto);
  // Reads the company's products meeting `condicao` ("1=2" empties the
  // list); true when any came. A failed read raises EFalhaLeitura.
  bool PesquisaProdutos(const std::string& condicao, platform::TMemTable& destino) const;
  // The current row of a product list; Id 0 when the list is empty.
  static TProdutoEscolhido ProdutoAtual(platform::TMemTable& lista);

  // --- Saves ---
  // The required fields in order (code, description, NCM, unit, and with
  // type the type), raising EProdutoIncompleto for the first empty one.
  // `novo` chooses the wording of the type message.
  void ValidaProduto(const TProdutoDigitado& p, bool novo) const;
  // A new product related to `item`: refused when the company has the
  // trimmed code already; otherwise the product, the supplier when new, the
  // item pointed at the product (its former product's code of this supplier
  // removed) and the supplier's code for the product. The new id in `idNovo`.
  TGravacaoProduto GravaNovoProduto(const TProdutoDigitado& p, const TItemNota& item, int& idNovo) const;
  // The chosen product changed (a changed code is refused when another
  // product has it). With type the item is also pointed at the product and
  // takes its type.
  TGravacaoProduto GravaAlteracaoProduto(const TProdutoEscolhido& escolhido, const TProdutoDigitado& p,
                                         const TItemNota* item) const;
  // `item` related to the chosen product: the supplier when new, the
  // supplier's code for the product when missing, the item's product.
  bool RelacionaItemProduto(const TProdutoEscolhido& produto, const TItemNota& item) const;
  // Removes the supplier's code `codigoFornecedor` of product `idProduto`
  // and supplier `idFornecedor` (nothing else). True when the row was
  // removed or was not there.
  bool ExcluiRelacaoProdutoFornecedor(int idProduto, int idFornecedor, const std::string& codigoFornecedor) const;
  // The supplier of the item's note among the company's suppliers, created
  // when missing; 0 when it could not be read or written.
  int Fornecedor(const TItemNota& item) const;

  // Relates every unrelated item (NFPROD_FK_PRODUTO empty or 0) of `itens`
  // (the items table of a note) to the product whose code equals the
  // supplier's code, created from the item when the company has none.
  TResultadoRelacaoCodigo RelacionaItenscomFornecedor(const platform::TMemTable& itens) const;

 private:
  bool AtualizaItem(const TItemNota& item, int idProduto, int idTipo) const;
  bool InsereRelacao(int idProduto, int idFornecedor, const TItemNota& item) const;
  // Reads the company's product with code `codigo` into `t`; false when the read failed.
  bool LeProdutoPorCodigo(platform::TMemTable& t, const std::string& codigo) const;

  admin::TDadosBasico FDados;
  bool FComTipo;
};

// Removes the rows of company `idEmpresa` that give supplier `idFornecedor`
// the code `codigo` (trimmed) for product `idProduto`; the number of rows
// removed, -1 when a read or a delete failed.
int ExcluiCodigoFornecedor(const std::string& idEmpresa, int idProduto, int idFornecedor, const std::string& codigo);

// The CNPJ digits of a masked CNPJ.
std::string DigitosCNPJ(const std::string& cnpj);

}  // namespace itens
