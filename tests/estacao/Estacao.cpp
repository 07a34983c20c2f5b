// One workstation of the program for the tests that need two at once: a
// process of its own whose application folder is TRELVANO_HOME (its own
// service tables, schemas, event files and central-server settings), which
// runs the program's own steps on commands read from its standard input,
// one per line, and answers each with lines on its standard output.
//
// Arguments: the login context, as key=value: empresa, usuario, cnpj (as
// masked in the register), uf, cliente (S: a client user of the firm), and
// for the download nome (the user's), razao (the company's) and estacao (the
// workstation's name in the company's reservation, in place of the
// computer's: workstations that share a machine in a test are told apart).
//
//   arma <operation 0..2> <NFE_ID>[,<NFE_ID>...]
//       those notes ticked and the arming's check run: "armada <notes left>"
//   envia
//       the send run over the armed notes: "nota <id> <state> <message>" per
//       note, then "fim <set-up code>"
//   config abre / cc abre <code>
//       the configuration (or the cost centre of that code) read as the
//       window reads it at opening: "aberto"
//   config grava <field>=<value>[TAB<field>=<value>...] / cc grava ...
//       the fields typed and saved: "gravado", "conflito <field>;..." or
//       "erro <reason>"
//   config decide sim|nao / cc decide sim|nao
//       the save again with the user's answer about the last conflicts
//   consulta <day> [<moment>]
//       the download window's run of NF-e and CT-e over the real components,
//       with the clock that many days ahead (a test's days pass within
//       minutes), or standing at <moment> (day-count date and time) when
//       given: its log in "consulta-<n>.log" of the application folder,
//       then "fim <n>"
//   orcamento <company> <now> <calls>
//       that many downloads by key reserved through a budget of its own at
//       <now> (day-count date and time): "reservadas <how many it got>"
//   reserva
//       the company's consult reservation taken as a download run takes it,
//       and held (renewed by nothing) until "libera" or the end: "detida", or
//       "ocupada <until, day-count date and time of the server> <station>"
//   libera
//       the reservation given back: "liberada"
//   sai
// Messages go on one line (line breaks as " | ").
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "admin/ConfigSistemaControle.h"
#include "dfe/core/SchemasOficiais.h"
#include "platform/AppFolder.h"
#include "platform/Text.h"
#include "server/CNUtils.h"
#include "server/RestEntityTrelvano.h"
#include "platform/DateTime.h"
#include "windows/download/OrcamentoDownload.h"
#include "windows/download/ReservaConsulta.h"
#include "windows/download/ComponentesVORu.h"
#include "windows/download/ConsultaDFeControle.h"
#include "windows/items/CadCentroCustoControle.h"
#include "windows/manager/EnvioManifesto.h"

namespace {

using platform::TFieldType;

class TAcompanhamento : public gerenciar::IAcompanhamentoEnvio {
 public:
  void Status(const std::string&) override {}
  void AvancaProgresso() override {}
  void SituacaoNota(int, const std::string&) override {}
  // The service's pace does not matter to the tests.
  void Pausa(int) override {}
};

std::string UmaLinha(const std::string& s) { return platform::ReplaceAll(platform::ReplaceAll(s, "\r", ""), "\n", " | "); }

std::vector<std::string> Partes(const std::string& s, char separador) {
  std::vector<std::string> r;
  std::string parte;
  std::istringstream in(s);
  while (std::getline(in, parte, separador)) r.push_back(parte);
  return r;
}

// field=value pairs separated by tabs.
std::map<std::string, std::string> Campos(const std::string& s) {
  std::map<std::string, std::string> r;
  for (const auto& p : Partes(s, '\t')) {
    const auto igual = p.find('=');
    if (igual != std::string::npos) r[p.substr(0, igual)] = p.substr(igual + 1);
  }
  return r;
}

void Resultado(const admin::TResultadoGravacao& r) {
  if (!r.Conflitos.empty()) {
    std::string s;
    for (const auto& c : r.Conflitos) s += (s.empty() ? "" : ";") + c.Campo;
    std::cout << "conflito " << s << std::endl;
  } else if (r.Ok) {
    std::cout << "gravado" << std::endl;
  } else {
    std::cout << "erro " << UmaLinha(r.Erro) << std::endl;
  }
}

admin::TDecisaoConflitos Decisao(const std::string& resposta, const std::vector<admin::TCampoEmConflito>& vistos) {
  admin::TDecisaoConflitos d;
  d.Escolha = resposta == "sim" ? admin::TDecisaoConflitos::TEscolha::GravarOsMeus
                                : admin::TDecisaoConflitos::TEscolha::ManterOsDoServidor;
  d.Vistos = vistos;
  return d;
}

// The download run shows nothing: a workstation without its window.
class TVisaoSemTela : public download::IVisaoConsultaDFe {
 public:
  void SetProgresso(int, int) override {}
  void AvancaProgresso() override {}
  void SetBotoes(const download::TEstadoBotoes&) override {}
  void MostraJanela() override {}
  void SetConsultaNotas(bool) override {}
};

class TEstacao {
 public:
  TEstacao(admin::TDadosBasico dados, std::string estacao) : dados_(std::move(dados)), estacao_(std::move(estacao)) {}

  // Calls of the download budget by key, as a program start makes them.
  static void Orcamento(const std::string& argumentos) {
    std::istringstream in(argumentos);
    std::string empresa;
    double agora = 0;
    int chamadas = 0;
    if (!(in >> empresa >> agora >> chamadas)) throw std::runtime_error("uso: orcamento EMPRESA AGORA CHAMADAS");
    download::TOrcamentoDownload orcamento;
    int reservadas = 0;
    for (int i = 0; i < chamadas; ++i)
      if (orcamento.Reserva(empresa, agora)) ++reservadas;
    std::cout << "reservadas " << reservadas << std::endl;
  }

  // One run of the download window, which lives on between runs as the
  // window does: "fim <n>", its log in the folder.
  void Consulta(const std::string& argumentos) {
    std::istringstream in(argumentos);
    int dia = 0;
    double momento = 0;
    if (!(in >> dia)) throw std::runtime_error("uso: consulta DIA [MOMENTO]");
    if (!(in >> momento)) momento = 0;
    dia_ = dia;
    momento_ = momento;
    if (!download_) {
      download_ = std::make_unique<download::TConsultaDFeControle>(visao_, download::CriaComponentesVORu(), [this] {
        const double fixo = momento_.load();
        return fixo != 0 ? fixo : platform::Now() + dia_.load();
      });
      if (!estacao_.empty()) download_->SetEstacao(estacao_);
      download_->ChamaForm(dados_);
    }
    download::TOpcoesConsulta opcoes;
    opcoes.ConsultarNFe = opcoes.ConsultarCTe = true;
    if (!download_->ConsultarDFe(opcoes)) throw std::runtime_error("a consulta não começou");
    if (!download_->AguardaFim(std::chrono::minutes(4))) throw std::runtime_error("a consulta não terminou");
    ++consultas_;
    std::ofstream(platform::AppFolder() / ("consulta-" + std::to_string(consultas_) + ".log"), std::ios::binary)
        << download_->Log().Texto();
    std::cout << "fim " << consultas_ << std::endl;
  }

  // The company's reservation, as this workstation's download run takes it.
  void Reserva() {
    reserva_ = std::make_unique<download::TReservaConsulta>(dados_.EmpresaAtivaID, dados_.UsuarioLogadoID,
                                                            dados_.UsuarioLogadoNome,
                                                            estacao_.empty() ? TCNUtils::GetComputerNameFunc() : estacao_);
    const auto ocupada = reserva_->Reserva();
    if (!ocupada) {
      std::cout << "detida" << std::endl;
      return;
    }
    reserva_.reset();
    std::cout << "ocupada " << std::setprecision(17) << ocupada->Validade << " " << ocupada->Estacao << std::endl;
  }

  void Libera() {
    reserva_.reset();
    std::cout << "liberada" << std::endl;
  }

  // Ticks the notes and runs the arming's check, as the window does before
  // the send page opens: "armada <notes left>".
  void Arma(const std::string& argumentos) {
    const auto partes = Partes(argumentos, ' ');
    op_ = static_cast<gerenciar::TOperacao>(std::stoi(partes.at(0)));
    lista_ = std::make_unique<platform::TMemTable>();
    auto& lista = *lista_;
    for (auto [nome, tipo] : std::initializer_list<std::pair<const char*, TFieldType>>{
             {"NFE_ID", TFieldType::ftInteger},
             {"NFE_NUMERO", TFieldType::ftString},
             {"NFE_CHAVE", TFieldType::ftString},
             {"NFE_SITUACAO", TFieldType::ftString},
             {"NFE_SIT_NF_PELM", TFieldType::ftString},
             {"NFE_RAZAO_EMIT", TFieldType::ftString},
             {"selecionar", TFieldType::ftBoolean},
             {"Situacao_Temp", TFieldType::ftString},
             {"NFSITUACAOENVIO", TFieldType::ftString}})
      lista.FieldDefs().Add(nome, tipo);
    lista.Open();
    TRestEntityTrelvano rest("", "", false);
    const std::string lido =
        rest.get(lista, "SELECT N.*, 'True' AS selecionar FROM dbo.NFE N WHERE N.NFE_ID IN (" + partes.at(1) + ")");
    if (lido.rfind("ERRO", 0) == 0) throw std::runtime_error(lido);
    lista.SetFilter("selecionar = True");
    lista.SetFiltered(true);
    gerenciar::VerificaEventoExistente(lista, gerenciar::DefinicaoOperacao(op_).CodigoEvento);
    std::cout << "armada " << lista.RecordCount() << std::endl;
  }

  // "Enviar" on the armed notes.
  void Envia() {
    if (!lista_) throw std::runtime_error("nenhuma operação armada");
    auto& lista = *lista_;
    gerenciar::TConfiguradorGerenciar configurador(dados_);
    gerenciar::TComponentesGerenciar componentes;
    TAcompanhamento acompanhamento;
    gerenciar::TEnvioManifesto envio(configurador, componentes, acompanhamento);
    const int codigo = envio.Executa(op_, lista, "");
    lista.SetFiltered(false);
    for (lista.First(); !lista.Eof(); lista.Next()) {
      const int id = lista.FieldByName("NFE_ID").AsInteger();
      std::cout << "nota " << id << " " << lista.FieldByName("Situacao_Temp").AsString() << " "
                << UmaLinha(envio.MensagemErro(id)) << std::endl;
    }
    std::cout << "fim " << codigo << std::endl;
    lista_.reset();
  }

  void Configuracao(const std::string& comando, const std::string& resto) {
    if (comando == "abre") {
      config_ = std::make_unique<admin::TConfigSistemaControle>(dados_);
      config_->BuscaConfiguracao();
      campos_ = config_->CarregaCampos();
      std::cout << "aberto" << std::endl;
      return;
    }
    if (!config_) throw std::runtime_error("configuração não aberta");
    GravaOuDecide(
        comando, resto,
        [this](const std::string& campo, const std::string& valor) {
          if (campo == "ambiente") campos_.AmbienteProducao = valor == "P";
          else if (campo == "nsunfe") campos_.NSUNFe = valor;
          else if (campo == "nsucte") campos_.UltimoNSUCte = valor;
          else if (campo == "pasta") campos_.DirXMLPorFornecedor = valor;
          else if (campo == "centrocusto") campos_.TrabalharComCentroCusto = valor == "S";
          else if (campo == "certificado") campos_.UsaCertificadoCadEmpresa = valor == "S";
          else throw std::runtime_error("campo desconhecido: " + campo);
        },
        [this](const admin::TDecisaoConflitos& d) { return config_->GravaConfiguracao(campos_, d); });
  }

  void CentroCusto(const std::string& comando, const std::string& resto) {
    if (comando == "abre") {
      centro_ = std::make_unique<itens::TCadCentroCustoControle>();
      centro_->SetDadosBasicos(dados_);
      centro_->PesquisaCentroCusto(centro_->tableListaCentroCusto, itens::TSituacaoPesquisaCC::Todos,
                                   itens::TCampoPesquisaCC::Codigo, resto, itens::TCampoPesquisaCC::Codigo);
      auto& t = centro_->tableListaCentroCusto;
      if (!t.Locate("CC_CODIGO", platform::TFieldValue(resto))) throw std::runtime_error("centro de custo " + resto);
      centroCusto_ = centro_->CarregaCampos();
      centro_->iState = admin::TState::TAlterando;
      std::cout << "aberto" << std::endl;
      return;
    }
    if (!centro_) throw std::runtime_error("centro de custo não aberto");
    GravaOuDecide(
        comando, resto,
        [this](const std::string& campo, const std::string& valor) {
          if (campo == "codigo") centroCusto_.Codigo = valor;
          else if (campo == "descricao") centroCusto_.Descricao = valor;
          else if (campo == "situacao") centroCusto_.Ativo = valor == "A";
          else throw std::runtime_error("campo desconhecido: " + campo);
        },
        [this](const admin::TDecisaoConflitos& d) { return centro_->Grava(centroCusto_, d); });
  }

 private:
  // "grava": the typed fields (`aplica` takes each) saved; "decide": the
  // save again with the answer about the last conflicts.
  void GravaOuDecide(const std::string& comando, const std::string& resto,
                     const std::function<void(const std::string&, const std::string&)>& aplica,
                     const std::function<admin::TResultadoGravacao(const admin::TDecisaoConflitos&)>& grava) {
    if (comando == "grava") {
      for (const auto& [campo, valor] : Campos(resto)) aplica(campo, valor);
      decisao_ = {};
    } else if (comando == "decide") {
      decisao_ = Decisao(resto, conflitos_);
    } else {
      throw std::runtime_error("comando desconhecido: " + comando);
    }
    const auto r = grava(decisao_);
    conflitos_ = r.Conflitos;
    Resultado(r);
  }

  admin::TDadosBasico dados_;
  std::string estacao_;
  gerenciar::TOperacao op_ = gerenciar::TOperacao::opConfirmacao;
  std::unique_ptr<platform::TMemTable> lista_;
  std::unique_ptr<admin::TConfigSistemaControle> config_;
  admin::TCamposConfiguracao campos_;
  std::unique_ptr<itens::TCadCentroCustoControle> centro_;
  itens::TCentroCusto centroCusto_;
  admin::TDecisaoConflitos decisao_;
  std::vector<admin::TCampoEmConflito> conflitos_;
  TVisaoSemTela visao_;
  std::atomic<int> dia_{0};
  std::atomic<double> momento_{0};
  std::unique_ptr<download::TConsultaDFeControle> download_;
  std::unique_ptr<download::TReservaConsulta> reserva_;
  int consultas_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto igual = a.find('=');
    if (igual != std::string::npos) args[a.substr(0, igual)] = a.substr(igual + 1);
  }
  admin::TDadosBasico dados;
  dados.EmpresaAtivaID = args["empresa"];
  dados.UsuarioLogadoID = args["usuario"];
  dados.EmpresaAtivaCNPJ = args["cnpj"];
  dados.EmpresaAtivaUF = args["uf"];
  dados.UsuarioClientePelm = args["cliente"] == "S";
  dados.UsuarioLogadoNome = args["nome"];
  dados.EmpresaAtivaRazao = args["razao"];
  dados.UsuarioFuncionarioPelm = "S";
  // As the program does at start-up.
  for (const std::string& falha : dfe::InstalarSchemasOficiais(platform::AppFolder()))
    std::cerr << "estação: " << falha << std::endl;

  TEstacao estacao(dados, args["estacao"]);
  std::cout << "pronta" << std::endl;
  std::string linha;
  while (std::getline(std::cin, linha)) {
    const auto espaco = linha.find(' ');
    const std::string area = linha.substr(0, espaco);
    const std::string resto = espaco == std::string::npos ? "" : linha.substr(espaco + 1);
    const auto espaco2 = resto.find(' ');
    const std::string comando = resto.substr(0, espaco2);
    const std::string argumentos = espaco2 == std::string::npos ? "" : resto.substr(espaco2 + 1);
    try {
      if (area == "sai") break;
      if (area == "arma")
        estacao.Arma(resto);
      else if (area == "envia")
        estacao.Envia();
      else if (area == "config")
        estacao.Configuracao(comando, argumentos);
      else if (area == "cc")
        estacao.CentroCusto(comando, argumentos);
      else if (area == "consulta")
        estacao.Consulta(resto);
      else if (area == "orcamento")
        TEstacao::Orcamento(resto);
      else if (area == "reserva")
        estacao.Reserva();
      else if (area == "libera")
        estacao.Libera();
      else
        std::cout << "erro comando desconhecido: " << area << std::endl;
    } catch (const std::exception& e) {
      std::cout << "erro " << UmaLinha(e.what()) << std::endl;
    }
  }
  return 0;
}
