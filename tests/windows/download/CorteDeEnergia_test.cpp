// What a power cut would take back from a download run, seen without one:
// every file the run writes (the documents the distribution saves, the
// notes fetched by key, their copies in the supplier tree and the copy
// folder, the exchanges saved) is synced before it takes its name and its
// folder after, and both before the central server is told the NSU that
// passes it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DownloadFixture.h"
#include "fakes/FakeDistribuicao.h"
#include "support/CentralComFalhas.h"
#include "support/RegistroDeDisco.h"
#include "support/ServicosNacionaisFalsos.h"
#include "windows/download/ComponentesVORu.h"

namespace downloadtest {
namespace {
namespace download_CorteDeEnergia_test {

constexpr std::size_t kPorLote = 3;
const std::string kFornecedor = "61585865000151";

std::string DataHora(platform::TDateTime t) { return platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss\"-03:00\"", t); }

class CorteDeEnergia : public ComponentesReaisTest {
 protected:
  void SetUp() override {
    ComponentesReaisTest::SetUp();
    // The company is the certificate's holder; the fake authority accepts
    // the acknowledgements' signatures.
    dados.EmpresaAtivaCNPJ = "11.222.333/0001-81";
    servicos->eventos.AceitarAssinaturas();
  }

  // Summaries of new notes (each note fetched by its key after the
  // acknowledgement) and full notes of summaries delivered before, three
  // documents per batch.
  void Distribui(int documentos) {
    const platform::TDateTime ontem = platform::Now() - 1;
    int numero = 500;
    std::vector<std::string> resumidas;
    for (int n = 1; n <= documentos; ++n) {
      if (n % 3 == 0) {
        const std::string& chave = resumidas[resumidas.size() - 1];
        docs_.push_back(fakes::DocGzip(Nsu(n), "procNFe_v4.00.xsd", notas_[chave]));
        continue;
      }
      const std::string chave = Chave(kFornecedor, ++numero);
      std::string resumo = fakes::XmlResNFe(chave, kFornecedor, "FORNECEDOR DE TESTE");
      resumo = platform::ReplaceAll(resumo, "2024-05-02T10:15:30-03:00", DataHora(ontem));
      docs_.push_back(fakes::DocGzip(Nsu(n), "resNFe_v1.01.xsd", resumo));
      notas_[chave] = platform::ReplaceAll(fakes::XmlNFeProc(chave, kFornecedor, "FORNECEDOR DE TESTE"),
                                           "2024-05-03T08:00:00-03:00", DataHora(ontem));
      resumidas.push_back(chave);
    }
    servicos->distNFe.ResponderCom([this](const fakes::PedidoDistribuicao& p) {
      fakes::RespostaDistribuicao r;
      r.maxNSU = Nsu(docs_.size());
      if (p.forma != "distNSU") {
        const auto nota = notas_.find(p.chave);
        if (nota == notas_.end()) return r;
        r.cStat = 138;
        r.ultNSU = r.maxNSU;
        r.docs = {fakes::DocGzip(Nsu(1), "procNFe_v4.00.xsd", nota->second)};
        return r;
      }
      const std::size_t de = std::min<std::size_t>(docs_.size(), std::stoull(p.ultNSU));
      const std::size_t ate = std::min(docs_.size(), de + kPorLote);
      r.ultNSU = Nsu(ate);
      for (std::size_t i = de; i < ate; ++i) r.docs.push_back(docs_[i]);
      if (!r.docs.empty()) r.cStat = 138;
      return r;
    });
    servicos->distCTe.ResponderCom([](const fakes::PedidoDistribuicao&) { return fakes::RespostaDistribuicao{}; });
  }

  std::vector<fakes::DocDistribuido> docs_;
  std::map<std::string, std::string> notas_;
};

TEST_F(CorteDeEnergia, EveryFileOfTheRunIsOnTheDiskBeforeTheNSUPassesIt) {
  ASSERT_TRUE(ComponentesVORuDisponiveis());
  const fs::path fornecedores = home.path() / "Fornecedores", copias = home.path() / "Copias NFe";
  PastasDeCopiaNFe(fornecedores, copias);
  Distribui(9);
  // The run talks to the stand-in through the relay, which marks each store
  // of the NF-e NSU in the order of the disk's steps.
  testsupport::CentralComFalhas relay(Servidor());
  relay.WriteClientSettings(home.path());
  testsupport::RegistroDeDisco registro;
  relay.Regra([&](const fakes::Request& r) {
    if (r.method == "POST" && r.path.find("CONFIGURACAO") != std::string::npos &&
        r.body.find("\"CONFIG_ULT_NSU\"") != std::string::npos)
      registro.Marca("nsu");
    return testsupport::TFalhaCentral::Nenhuma;
  });
  controle = std::make_unique<TConsultaDFeControle>(visao, CriaComponentesVORu(), relogio.Funcao(), [] {},
                                                    relogio.Decorrido());
  controle->ChamaForm(dados);
  TOpcoesConsulta o;
  o.ConsultarCTe = false;
  const std::string log = Executa(o);
  Servidor().WriteClientSettings(home.path());
  for (const auto& [chave, nota] : notas_) {
    SCOPED_TRACE(chave);
    EXPECT_EQ(Valor("SELECT NFPROC_REGISTRO_PROCESSADO FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id() +
                        " AND NFPROC_TIPO = 'N' AND NFPROC_CHAVE = '" + chave + "'",
                    "NFPROC_REGISTRO_PROCESSADO"),
              "N")
        << log;
  }

  // Every file the run left in the company's folder and the copy folders.
  int arquivos = 0, duraveis = 0, documentos = 0;
  std::size_t ultimoDocumento = 0;
  for (const fs::path& pasta : {home.path() / CNPJ(), fornecedores, copias}) {
    for (const auto& e : fs::recursive_directory_iterator(pasta)) {
      if (!e.is_regular_file()) continue;
      SCOPED_TRACE(e.path().string());
      ++arquivos;
      const auto escrita = registro.UltimaEscrita(e.path());
      ASSERT_TRUE(escrita.renomeado) << "written other than whole";
      EXPECT_TRUE(escrita.duravel);
      duraveis += escrita.duravel ? 1 : 0;
      EXPECT_TRUE(registro.MarcasEntre(escrita.sincronizado, escrita.pasta).empty())
          << "the NSU was stored while the file was not yet on the disk";
      if (e.path().filename().string().find("-nfe.xml") != std::string::npos) {
        ++documentos;
        ultimoDocumento = std::max(ultimoDocumento, escrita.pasta);
      }
    }
  }
  EXPECT_EQ(duraveis, arquivos);
  // Each note in the download folder, the copy folder and the supplier tree.
  EXPECT_EQ(documentos, 2 * static_cast<int>(notas_.size()));
  EXPECT_EQ(static_cast<int>(registro.MarcasEntre(ultimoDocumento, registro.Eventos().size()).size()) > 0, true)
      << "the NSU that passes the last document was stored after it was on the disk";
}

}  // namespace download_CorteDeEnergia_test
}  // namespace
}  // namespace downloadtest
