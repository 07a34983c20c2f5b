// One workstation of the download run, as a process of its own: the
// download window's run (the controller, without its display) over the real
// NF-e and CT-e components, for one company, in the application folder
// TRELVANO_HOME names (its client settings, service tables, schemas and
// trusted authorities). It prints "pronta" once set up; each line
// "consultar <day>" on its standard input runs one consult of NF-e and CT-e
// with the clock that many days ahead (the days of a test pass within
// minutes), writes the run's log to "consulta-<n>.log" in its folder and
// prints "fim <n>"; "sair" or the end of its input ends it.
//
//   win_download_estacao <company id> <CNPJ, masked> <legal name> <user id> <user name>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/AppFolder.h"
#include "platform/DateTime.h"
#include "windows/download/ComponentesVORu.h"
#include "windows/download/ConsultaDFeControle.h"

namespace {

// The run shows nothing: a workstation without its window.
class VisaoSemTela : public download::IVisaoConsultaDFe {
 public:
  void SetProgresso(int, int) override {}
  void AvancaProgresso() override {}
  void SetBotoes(const download::TEstadoBotoes&) override {}
  void MostraJanela() override {}
  void SetConsultaNotas(bool) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "uso: win_download_estacao <empresa> <cnpj> <razão> <usuário> <nome do usuário>\n";
    return 2;
  }
  admin::TDadosBasico dados;
  dados.EmpresaAtivaID = argv[1];
  dados.EmpresaAtivaCNPJ = argv[2];
  dados.EmpresaAtivaRazao = argv[3];
  dados.EmpresaAtivaUF = "SP";
  dados.EmpresaAtivaMunicipio = "SÃO PAULO";
  dados.UsuarioLogadoID = argv[4];
  dados.UsuarioLogadoNome = argv[5];
  dados.UsuarioFuncionarioPelm = "S";

  VisaoSemTela visao;
  std::atomic<int> dia{0};
  download::TConsultaDFeControle controle(visao, download::CriaComponentesVORu(),
                                          [&dia] { return platform::Now() + dia.load(); });
  controle.ChamaForm(dados);
  std::cout << "pronta" << std::endl;
  int consultas = 0;
  std::string linha;
  while (std::getline(std::cin, linha) && linha != "sair") {
    if (linha.rfind("consultar ", 0) != 0) continue;
    dia = std::stoi(linha.substr(10));
    download::TOpcoesConsulta opcoes;
    opcoes.ConsultarNFe = opcoes.ConsultarCTe = true;
    if (!controle.ConsultarDFe(opcoes) || !controle.AguardaFim(std::chrono::minutes(4))) {
      std::cout << "falhou " << consultas + 1 << std::endl;
      return 1;
    }
    ++consultas;
    std::ofstream(platform::AppFolder() / ("consulta-" + std::to_string(consultas) + ".log"), std::ios::binary)
        << controle.Log().Texto();
    std::cout << "fim " << consultas << std::endl;
  }
  return 0;
}
