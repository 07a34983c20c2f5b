#pragma once
// Which tables the stand-in may read from end to end. A table that grows with
// the firm's documents (notes, their items, events and XML, the queues, the
// NSU reached, the registers of products and orders ...) must always be
// reached through an index or key: a read of one company then costs what its
// own rows cost, whatever the size of the file. Read whole may be only the
// tables of fixed rows, the work queues the stand-in empties as it goes, and
// the registers of the firm (one row per company, user or profile) when a
// read lists them.
#include <set>
#include <string>
#include <vector>

#include "central/CentralDatabase.h"

namespace testcentral {

inline bool TabelaFixa(const std::string& tabela) {
  static const std::set<std::string> fixas = {"UF",        "MUNICIPIOS_IBGE", "OPCAO_PROGRAMA", "TIPO_EVENTOS",
                                              "TIPO_ITEM", "CON_PAGTO",       "ATUALIZACAO",    "COMUNICADO",
                                              "SEQUENCIA_ID"};
  return fixas.count(tabela) > 0;
}

inline bool FilaDeTrabalho(const std::string& tabela) { return tabela == "INTEGRACAO_EVENTOS_NOTA"; }

inline bool CadastroDaFirma(const std::string& tabela) {
  static const std::set<std::string> cadastros = {"EMPRESA",         "CT_USUARIO", "USUARIO_EMPRESA",
                                                  "PERFIL_USUARIO",  "PERFIL_USUARIO_DIREITO",
                                                  "CONFIGURACAO",    "INTEGRACAO", "COMUNICADO_EMP"};
  return cadastros.count(tabela) > 0;
}

// The tables of `sqliteText` read from end to end that may not be; a read
// that lists a register (`listaCadastro`) may read the register whole.
inline std::vector<std::string> VarridasSemIndice(central::CentralDatabase& db, const std::string& sqliteText,
                                                  bool listaCadastro = false) {
  std::vector<std::string> out;
  for (const auto& t : db.FullScans(sqliteText))
    if (!TabelaFixa(t) && !FilaDeTrabalho(t) && !(listaCadastro && CadastroDaFirma(t))) out.push_back(t);
  return out;
}

}  // namespace testcentral
