#pragma once
// Shared pieces of the manifest tests: the real central stand-in with the
// demo data of company 2 (its certificate set to the test authority's
// client certificate), the fake national NF-e and CT-e event services with
// the official schemas in the application folder, the window's real
// components, and the list table of the management window holding chosen
// demo documents, ticked.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "central/DemoSeedDocuments.h"
#include "dfe/core/pcnConversao.h"
#include "fakes/FakeEventosCTe.h"
#include "platform/DateTime.h"
#include "platform/MemTable.h"
#include "server/RestEntityTrelvano.h"
#include "support/BancoCentral.h"
#include "support/CentralFixture.h"
#include "support/CentralRows.h"
#include "support/ServicosNacionaisFalsos.h"
#include "windows/manager/ComponentesGerenciar.h"
#include "windows/manager/EnvioManifesto.h"
#include "windows/manager/EventosCentral.h"
#include "windows/manager/ManifestoEventos.h"

namespace gerenciartest {

using namespace gerenciar;
namespace fs = std::filesystem;
namespace ids = central::demo_ids;

// What the send run showed.
class AcompanhamentoGravado : public IAcompanhamentoEnvio {
 public:
  void Status(const std::string& texto) override {
    std::lock_guard<std::mutex> l(m);
    status.push_back(texto);
  }
  void AvancaProgresso() override { ++avancos; }
  void SituacaoNota(int idNF, const std::string& situacao) override {
    std::lock_guard<std::mutex> l(m);
    situacoes.push_back(std::to_string(idNF) + ":" + situacao);
  }
  void Pausa(int milissegundos) override { pausas += milissegundos; }

  bool Mostrou(const std::string& parte) {
    std::lock_guard<std::mutex> l(m);
    for (const auto& s : status)
      if (s.find(parte) != std::string::npos) return true;
    return false;
  }

  std::mutex m;
  std::vector<std::string> status;
  std::vector<std::string> situacoes;
  std::atomic<int> avancos{0};
  std::atomic<int> pausas{0};
};

using testsupport::ContaLinhas;
inline std::string Valor(const std::string& sql, const char* campo) { return testsupport::LeValor(sql, campo); }

// The NFE_EVENTOS rows of a note and type.
inline int EventosDaNota(int idNota, int tipo) {
  return ContaLinhas("SELECT NFE_EVENTOS_ID FROM NFE_EVENTOS WHERE NFE_EVENTOS_FK_NFE = " + std::to_string(idNota) +
                     " AND NFE_EVENTOS_FK_TP_EVENTO = " + std::to_string(tipo));
}
inline std::string CampoEvento(int idNota, int tipo, const char* campo) {
  return Valor("SELECT * FROM NFE_EVENTOS WHERE NFE_EVENTOS_FK_NFE = " + std::to_string(idNota) +
                   " AND NFE_EVENTOS_FK_TP_EVENTO = " + std::to_string(tipo) + " ORDER BY NFE_EVENTOS_ID DESC",
               campo);
}
inline int ManifestosDaNota(int idNota, const std::string& operacao) {
  return ContaLinhas("SELECT NFEUSU_ID FROM NFE_USUARIO_MANIFESTOU WHERE NFEUSU_FK_NFE = " + std::to_string(idNota) +
                     " AND NFEUSU_OPERACAO = '" + operacao + "'");
}

class ManifestoTest : public testsupport::CentralFixture {
 protected:
  static void SetUpTestSuite() {
    CentralFixture::SetUpTestSuite();
    auto cliente = ClienteDaSuite();
    // The fake services trust only the test authority's certificates.
    const auto recusa = testsupport::ServicosNacionaisFalsos::CertificadoNoServidor(std::to_string(ids::kEmpresa));
    ASSERT_EQ(recusa, "");
  }

  void SetUp() override {
    CentralFixture::SetUp();
    // Each test starts from the demo rows: what an earlier test recorded goes.
    testsupport::ExecutaNoBanco(Servidor().dataDir(),
                                "DELETE FROM NFE_EVENTOS WHERE NFE_EVENTOS_ID > 9310;"
                                "DELETE FROM NFE_USUARIO_MANIFESTOU WHERE NFEUSU_ID > 9356;"
                                "DELETE FROM NFE_DUPLICIDADE_EVENTO WHERE NFEDUP_ID > 9381;");
    servicos = std::make_unique<testsupport::ServicosNacionaisFalsos>(home.path());
    cteEventos = std::make_unique<fakes::FakeEventosCTe>(servicos->srv);
    // The service table of the company's state (Espírito Santo), as the
    // embedded table has one for every state.
    std::ofstream(home.path() / "VORuNFeServicos.ini", std::ios::app)
        << "\n[NFe_ES_H]\nRecepcaoEvento_4.00=" << servicos->eventos.Url() << "\n";
    dados.EmpresaAtivaID = std::to_string(ids::kEmpresa);
    dados.EmpresaAtivaRazao = "COMERCIO EXEMPLO DE VILA VELHA LTDA";
    dados.EmpresaAtivaCNPJ = "11.444.777/0001-61";
    dados.EmpresaAtivaUF = "ES";
    dados.UsuarioLogadoID = "3";
    dados.UsuarioLogadoNome = "MASTER DEMONSTRACAO";
    configurador = std::make_unique<TConfiguradorGerenciar>(dados);
  }

  // The protocol consult of the company's state (the demo notes' issuers
  // are in it) points at the fake, which lists the events the event fake
  // registered; the event fake keeps them from now on.
  void ConsultaDaSituacao() {
    std::ofstream(home.path() / "VORuNFeServicos.ini", std::ios::app)
        << "NfeConsultaProtocolo_4.00=" << servicos->consulta.Url() << "\n";
    servicos->eventos.RegistrarEventos();
    auto* eventos = &servicos->eventos;
    servicos->consulta.EventosDe([eventos](const std::string& chave) { return eventos->Registrados(chave); });
  }

  // The CT-e event service of the state of `chave` points at the fake.
  void EventosCTeDoEstado(const std::string& chave) {
    std::ofstream(home.path() / "VORuCTeServicos.ini", std::ios::app)
        << "\n" << cteEventos->SecaoServicos(dfe::CodigoUFToUF(std::stoi(chave.substr(0, 2)))) << "\n";
  }

  // The list table holding the documents `idsNotas` (all ticked, the
  // selection filter on), in the order given.
  void CarregaLista(std::initializer_list<int> idsNotas) {
    std::string in;
    for (int id : idsNotas) in += (in.empty() ? "" : ",") + std::to_string(id);
    lista.Close();
    lista.FieldDefs().Clear();
    for (auto [nome, tipo] : std::initializer_list<std::pair<const char*, platform::TFieldType>>{
             {"NFE_ID", platform::TFieldType::ftInteger},
             {"NFE_NUMERO", platform::TFieldType::ftString},
             {"NFE_CHAVE", platform::TFieldType::ftString},
             {"NFE_SITUACAO", platform::TFieldType::ftString},
             {"NFE_SIT_NF_PELM", platform::TFieldType::ftString},
             {"NFE_RAZAO_EMIT", platform::TFieldType::ftString},
             {"NFE_TIPO", platform::TFieldType::ftString},
             {"selecionar", platform::TFieldType::ftBoolean},
             {"Situacao_Temp", platform::TFieldType::ftString},
             {"NFSITUACAOENVIO", platform::TFieldType::ftString}})
      lista.FieldDefs().Add(nome, tipo);
    lista.Open();
    TRestEntityTrelvano rest("", "", false);
    const auto resposta = rest.get(lista, "SELECT N.*, 'True' AS selecionar FROM dbo.NFE N WHERE N.NFE_ID IN (" + in + ")");
    ASSERT_EQ(resposta.rfind("ERRO", 0), std::string::npos) << resposta;
    ASSERT_EQ(lista.RecordCount(), static_cast<int>(idsNotas.size()));
    lista.SetFilter("selecionar = True");
    lista.SetFiltered(true);
    lista.First();
  }

  std::string Campo(int id, const char* campo) {
    lista.SetFiltered(false);
    EXPECT_TRUE(lista.Locate("NFE_ID", static_cast<std::int64_t>(id)));
    std::string v = lista.FieldByName(campo).AsString();
    lista.SetFiltered(true);
    return v;
  }
  std::string Situacao(int id) {
    const std::string temp = Campo(id, "Situacao_Temp");
    EXPECT_EQ(Campo(id, "NFSITUACAOENVIO"), temp) << "both state columns move together";
    return temp;
  }
  std::string Chave(int id) { return Campo(id, "NFE_CHAVE"); }

  fs::path PastaEvento() const { return home.path() / "11444777000161" / "Evento"; }

  // One send run of `op` over the list.
  int Envia(TOperacao op, const std::string& justificativa = {}) {
    envio = std::make_unique<TEnvioManifesto>(*configurador, componentes, acompanhamento, [this] { return agora; });
    return envio->Executa(op, lista, justificativa);
  }

  std::unique_ptr<testsupport::ServicosNacionaisFalsos> servicos;
  std::unique_ptr<fakes::FakeEventosCTe> cteEventos;
  admin::TDadosBasico dados;
  std::unique_ptr<TConfiguradorGerenciar> configurador;
  TComponentesGerenciar componentes;
  AcompanhamentoGravado acompanhamento;
  platform::TDateTime agora = platform::Now();
  std::unique_ptr<TEnvioManifesto> envio;
  platform::TMemTable lista;
};

}  // namespace gerenciartest
