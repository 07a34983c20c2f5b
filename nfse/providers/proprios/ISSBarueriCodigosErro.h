#pragma once
// The error codes Barueri writes in the return file of an RPS file, with
// their message and correction.
#include <string_view>

namespace nfse {

struct TCodigoErroBarueri {
  std::string_view Codigo;
  std::string_view Descricao;
  std::string_view Correcao;
};

// The row of a code (letter case ignored); a code not in the table, "999"
// included, gives "Desconhecido" as message and correction.
TCodigoErroBarueri CodigoErroBarueri(std::string_view ACodigo);

}  // namespace nfse
