// The national NFS-e consult queues each document once, whatever breaks
// between a document's queue write and the store of its NSU: the program
// killed at the NSU store or right after the queue write (every later
// request of the run lost), the NSU store refused or its answers lost, the
// queue write's answer lost or the write refused. The run that asks for the
// batch again (the same run or the next one) finds what was queued and only
// stores its NSU, and removes the document's files the write left behind:
// once every document is queued, none of their files is left.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ConsultaNFSeFixture.h"
#include "DownloadFixture.h"
#include "support/CentralComFalhas.h"

namespace downloadtest {
namespace {
namespace download_NacionalUmaVez_test {

using testsupport::TFalhaCentral;

// The distribution of a company's documents: asked from an NSU, the
// documents after it; asked past the last one, nothing.
void Distribui(FakeNFSeNacional& api, const std::vector<std::pair<int, std::string>>& docs) {
  const int ultimo = docs.back().first;
  for (int pedido = 0; pedido <= ultimo; ++pedido) {
    std::vector<fakes::DocumentoNacional> lote;
    for (const auto& [nsu, chave] : docs)
      if (nsu > pedido) lote.push_back(FakeNFSeNacional::NFSe(nsu, chave, NotaNacional(chave, nsu)));
    api.ResponderDFe(pedido, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", lote));
  }
  api.ResponderDFe(ultimo + 1, FakeNFSeNacional::Lote("NENHUM_DOCUMENTO_LOCALIZADO", {}, "null", "null", 404));
}

class NacionalUmaVez : public ConsultaNFSeTest {};

TEST_F(NacionalUmaVez, ABreakBetweenTheQueueWriteAndTheNSUStoreQueuesNothingTwice) {
  const struct {
    const char* nome;
    bool naFila;         // true: the queue write; false: the NSU store
    TFalhaCentral falha;
    bool sempre;         // every such request of the run fails, not only the first
    bool morre;          // every request after it fails too (the program killed)
    bool achaNaFila;     // the batch asked again finds the document queued
  } casos[] = {
      {"morta na gravação do nsu", false, TFalhaCentral::Recusa, false, true, true},
      {"morta ao gravar na fila, depois da gravação", true, TFalhaCentral::PerdeResposta, false, true, true},
      {"gravação do nsu recusada em toda a execução", false, TFalhaCentral::Recusa, true, false, true},
      // The store reads the NSU again after an answer that did not come, and
      // finds its write there: nothing is asked again.
      {"respostas da gravação do nsu perdidas", false, TFalhaCentral::PerdeResposta, true, false, false},
      {"resposta da gravação na fila perdida", true, TFalhaCentral::PerdeResposta, false, false, true},
      {"gravação na fila recusada", true, TFalhaCentral::Recusa, false, false, false},
  };
  testsupport::CentralComFalhas falhas(Servidor());
  Tabela();
  int numero = 700;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    NovaEmpresaNFSe();
    falhas.WriteClientSettings(home.path());
    std::vector<std::pair<int, std::string>> docs;
    for (int nsu = 1; nsu <= 3; ++nsu) docs.emplace_back(nsu, ChaveNacional(++numero));
    Distribui(api, docs);
    std::atomic<bool> quebrou{false};
    falhas.Regra([&](const fakes::Request& r) {
      if (c.morre && quebrou) return TFalhaCentral::Recusa;
      const bool alvo = c.naFila ? r.method == "PUT" && r.path.find("NFSE_PROCESSAMENTO") != std::string::npos
                                 : r.method == "POST" && r.path.find("CONFIGURACAO") != std::string::npos &&
                                       r.body.find("CONFIG_ULT_NSU_SERV_NACIONAL") != std::string::npos;
      if (!alvo || (quebrou.exchange(true) && !c.sempre)) return TFalhaCentral::Nenhuma;
      return c.falha;
    });
    NovoControleNFSe();
    std::string log = ExecutaNFSe(false, true);
    EXPECT_TRUE(quebrou) << log;
    falhas.Regra({});
    // The program opened anew: the company a killed run could not give back
    // is taken over at once.
    NovoControleNFSe();
    log += ExecutaNFSe(false, true);
    EXPECT_EQ(log.find("CONSULTA DESTA EMPRESA EM ANDAMENTO NA ESTAÇÃO"), std::string::npos) << log;
    EXPECT_EQ(log.find("NFS-E JÁ REGISTRADA NO PROCESSAMENTO.") != std::string::npos, c.achaNaFila) << log;
    for (const auto& [nsu, chave] : docs) {
      SCOPED_TRACE(nsu);
      EXPECT_EQ(ContaLinhas(FilaNacional() + " AND NFSEPROC_CHAVE = '" + chave + "'"), 1);
      EXPECT_EQ(ContaLinhas(NSUsNacionais() + " AND CFGNSU_SERV_NSU = " + std::to_string(nsu)), 1);
      EXPECT_FALSE(fs::exists(PastaTomados() / "NACIONAL" / (chave + "-nfse.xml"))) << "its file, once queued";
    }
    EXPECT_EQ(ContaLinhas(FilaNacional()), 3);
    EXPECT_EQ(UltimoNSUNacional(), "3");
    controle.reset();
  }
}

}  // namespace download_NacionalUmaVez_test
}  // namespace
}  // namespace downloadtest
