#pragma once
// The management window's reads on the central server. Each read builds its
// own REST entity and frees it, so a worker thread may run one while the UI
// thread runs another. Every select is escaped for the address
// (TCNUtils::adjustParameter) here, right before it is sent.
#include <string>

#include "platform/MemTable.h"
#include "platform/ProgressoLeitura.h"

namespace gerenciar {

// Outcome of a read: a failure keeps the facade's text.
struct TLeitura {
  bool Ok = false;
  std::string Erro;
};

// Reads `sql` into `tabela` (its declared fields, or the reply's columns);
// `progresso` (when given) hears how far the read has gone.
TLeitura LeTabela(platform::TMemTable& tabela, const std::string& sql,
                  const platform::TAoProgredirLeitura& progresso = {});

// The company configuration into `tableConfigEmpresa`; true when the
// company's certificate serial is not empty. Failures give false.
bool CarregaConfiguracaoEmpresa(platform::TMemTable& tableConfigEmpresa, const std::string& idEmpresa);
// "S" in CONFIG_USAR_CENTRO_CUSTO of the loaded configuration.
bool ConfiguracaoUsaCentroCusto(const platform::TMemTable& tableConfigEmpresa);

// The events of a note into `tableViewEvento` (declared here); true when
// the first row has an id above 0. A failed read answers false with the
// reason in `erro`.
bool CarregaEventosNota(platform::TMemTable& tableViewEvento, const std::string& idNota, std::string* erro = nullptr);

// The note's stored XML of kind "1" into `tableViewXML` (declared here);
// true when a row with NFEXML_ID above 0 and a non-empty file was found. A
// failed read answers false with the reason in `erro`.
bool CarregaXMLNota(platform::TMemTable& tableViewXML, const std::string& idNota, std::string* erro = nullptr);

}  // namespace gerenciar
