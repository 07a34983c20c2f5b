/*
 * Starts from the struct's defaults and overrides each key of section CLIENTE that cliente.ini
 * sets.
 */
#include "admin/ConstantesCliente.h"

#include <filesystem>

#include "platform/AppFolder.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

namespace admin {

TConstantesCliente TConstantesCliente::Load() {
  TConstantesCliente c;
  const auto arquivo = platform::AppFolder() / "cliente.ini";
  std::error_code ec;
  // A missing file, or an error while checking for it, keeps all the defaults.
  if (!std::filesystem::exists(arquivo, ec)) return c;
  const platform::TMemIniFile ini(arquivo);
  const auto le = [&ini](const char* chave, std::string& valor) {
    // Each key is read with its current value as fallback, and a blank value keeps the default.
    const std::string lido = platform::Trim(ini.ReadString("CLIENTE", chave, valor));
    if (!lido.empty()) valor = lido;
  };
  le("EMPRESA_CATEGORIA", c.EmpresaColunaCategoria);
  le("EMPRESA_CFOP_SEM_CC", c.EmpresaCFOPSemCentroCusto);
  le("EMPRESA_PRODUTO_PEDIDO", c.EmpresaProdutoPedidoRecusado);
  le("PRODUTO_PEDIDO_RECUSADO", c.ProdutoPedidoRecusado);
  le("DATA_CORTE_ESTOQUE", c.DataCorteControleEstoque);
  return c;
}

}  // namespace admin
