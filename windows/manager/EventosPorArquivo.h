#pragma once
// "Atualizar Evento por Arquivo Gerado": brings a note's event records on
// the central server into line with the signed event files that the
// manifest runs left in the company's event folder. For the confirmation
// (210200, type 184), the operation not recognised (210220, 186) and the
// operation not performed (210240, 187), in this order, the file named by
// the event code, the access key and "01-procEventoNFe.xml" is read with
// the window's reading component; the note's NFE_EVENTOS row of that type
// gets the authority's registration time, "N" as integrated flag and the
// event's justification, or is inserted when the note has none.
#include <string>
#include <vector>

#include "windows/manager/ComponentesGerenciar.h"
#include "windows/manager/EnvioManifesto.h"

namespace gerenciar {

struct TResultadoEventosPorArquivo {
  bool Ok = false;
  std::string Erro;                      // why the refresh stopped (Ok false)
  std::vector<std::string> Atualizados;  // the event codes brought into line
};

class TEventosPorArquivo {
 public:
  TEventosPorArquivo(TConfiguradorGerenciar& configurador, TComponentesGerenciar& componentes, TRelogio agora = {});

  // For the note `idNota` of key `chave`. Missing files and files without
  // an event are skipped; the first central call that fails stops the
  // refresh with its reason.
  TResultadoEventosPorArquivo Executa(int idNota, const std::string& chave);

 private:
  TConfiguradorGerenciar& configurador_;
  TComponentesGerenciar& componentes_;
  TRelogio agora_;
};

inline constexpr const char* kAvisoLeituraEventos = "aguarde. fazendo leitura dos arquivos de evento.";
inline constexpr const char* kProcessoConcluido = "Processo concluido!";

}  // namespace gerenciar
