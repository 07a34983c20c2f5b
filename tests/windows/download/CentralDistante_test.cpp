// The download run with the central server across a network: a relay of the
// test between the program and the real stand-in hands every piece of data
// on 25 ms after it came, each way, as a server in the cloud is reached, and
// may drop connections. Over the real NF-e and CT-e components and the fake
// national services, which deliver a busy company's day in batches of 50
// documents: new notes (summaries), full notes of summaries delivered
// before, and cancellations. The run keeps its connections and reads once
// what cannot change within it: at most 5 requests a document, so that it
// handles 4 documents a second at that distance (the rate it reached is
// printed: a busy machine's rate says nothing of the program); with one
// exchange in 50 dropped (before the server or after it did the work) every
// document of the day is still handled once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "DownloadFixture.h"
#include "fakes/FakeDistribuicao.h"
#include "platform/Text.h"
#include "server/RestConexaoTrelvano.h"
#include "support/PicoDeMemoria.h"
#include "support/RelayAtrasado.h"
#include "support/ServicosNacionaisFalsos.h"
#include "windows/download/ComponentesVORu.h"

namespace downloadtest {
namespace {
namespace download_CentralDistante_test {

using testsupport::RelayAtrasado;
using testsupport::TQueda;

constexpr auto kAtraso = std::chrono::milliseconds(25);
constexpr std::size_t kPorLote = 50;
constexpr int kDocumentos = 100;

const std::string kFornecedores[] = {"61585865000151", "02012862000160", "33000167000101"};

std::string DataHora(platform::TDateTime t) { return platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss\"-03:00\"", t); }

// A busy company's day as the distribution delivers it: of every ten
// documents, eight summaries of new notes, one full note of a summary
// delivered before, and one cancellation of such a note.
struct Dia {
  std::vector<fakes::DocDistribuido> docs;
  std::map<std::string, std::string> notas;  // key -> full note, as the download by key delivers it
  std::vector<std::string> chavesNotas;
  std::vector<std::string> chavesCancelamentos;
};

Dia UmDia(int documentos) {
  Dia d;
  const platform::TDateTime ontem = platform::Now() - 1;
  auto troca = [](std::string xml, const char* de, platform::TDateTime t) {
    return platform::ReplaceAll(std::move(xml), de, DataHora(t));
  };
  int numero = 1000;
  for (int n = 1; n <= documentos; ++n) {
    if (n % 10 == 9 && !d.chavesNotas.empty()) {
      // The full note of the summary delivered eight documents before.
      const std::string& chave = d.chavesNotas[d.chavesNotas.size() - 8];
      d.docs.push_back(fakes::DocGzip(Nsu(n), "procNFe_v4.00.xsd", d.notas[chave]));
    } else if (n % 10 == 0 && !d.chavesNotas.empty()) {
      const std::string& chave = d.chavesNotas[d.chavesNotas.size() / 2];
      std::string xml = fakes::XmlProcEventoNFe(chave, "110111", 1);
      xml = platform::ReplaceAll(xml, "Ciencia da Operacao", "Cancelamento");
      xml = troca(xml, "2024-05-04T09:00:00-03:00", ontem + n / 1440.0);
      xml = troca(xml, "2024-05-04T09:00:03-03:00", ontem + n / 1440.0 + 3.0 / 86400);
      d.docs.push_back(fakes::DocGzip(Nsu(n), "procEventoNFe_v1.00.xsd", xml));
      d.chavesCancelamentos.push_back(chave);
    } else {
      const std::string& fornecedor = kFornecedores[n % 3];
      const std::string chave = Chave(fornecedor, ++numero);
      const std::string razao = "FORNECEDOR " + std::to_string(n % 3);
      std::string resumo = fakes::XmlResNFe(chave, fornecedor, razao);
      resumo = troca(resumo, "2024-05-02T10:15:30-03:00", ontem + n / 1440.0);
      resumo = troca(resumo, "2024-05-02T10:15:35-03:00", ontem + n / 1440.0 + 5.0 / 86400);
      d.docs.push_back(fakes::DocGzip(Nsu(n), "resNFe_v1.01.xsd", resumo));
      d.notas[chave] = troca(fakes::XmlNFeProc(chave, fornecedor, razao), "2024-05-03T08:00:00-03:00",
                             ontem + n / 1440.0);
      d.chavesNotas.push_back(chave);
    }
  }
  return d;
}

class CentralDistante : public ComponentesReaisTest {
 protected:
  void SetUp() override {
    ComponentesReaisTest::SetUp();
    // The company is the certificate's holder. The fake authority accepts
    // the events' signatures without asking xmlsec1: its own time is not the
    // program's.
    dados.EmpresaAtivaCNPJ = "11.222.333/0001-81";
    servicos->eventos.AceitarAssinaturas();
    dia = UmDia(kDocumentos);
    // What comes after the NSU asked for, 50 documents at most; a note asked
    // by its key comes whole.
    servicos->distNFe.ResponderCom([this](const fakes::PedidoDistribuicao& p) {
      fakes::RespostaDistribuicao r;
      r.maxNSU = Nsu(dia.docs.size());
      if (p.forma != "distNSU") {
        const auto nota = dia.notas.find(p.chave);
        if (nota == dia.notas.end()) return r;
        r.cStat = 138;
        r.ultNSU = r.maxNSU;
        r.docs = {fakes::DocGzip(Nsu(1), "procNFe_v4.00.xsd", nota->second)};
        return r;
      }
      const std::size_t de = std::min<std::size_t>(dia.docs.size(), std::stoull(p.ultNSU));
      const std::size_t ate = std::min(dia.docs.size(), de + kPorLote);
      r.ultNSU = Nsu(ate);
      for (std::size_t i = de; i < ate; ++i) r.docs.push_back(dia.docs[i]);
      if (!r.docs.empty()) r.cStat = 138;
      return r;
    });
    servicos->distCTe.ResponderCom([](const fakes::PedidoDistribuicao&) { return fakes::RespostaDistribuicao{}; });
    controle = std::make_unique<TConsultaDFeControle>(visao, CriaComponentesVORu(), relogio.Funcao(), [] {});
    controle->ChamaForm(dados);
  }

  // One run through the relay; the figures of the run.
  struct Medida {
    std::string log;
    double segundos = 0;
    std::uint64_t pedidos = 0;
    int conexoes = 0;
  };
  Medida Roda(RelayAtrasado& relay) {
    relay.WriteClientSettings(Servidor(), home.path());
    const auto antes = TRestConexaoTrelvano::Contagem();
    const int conexoesAntes = relay.Conexoes();
    const auto inicio = std::chrono::steady_clock::now();
    Medida m;
    EXPECT_TRUE(controle->ConsultarDFe({}));
    EXPECT_TRUE(controle->AguardaFim(std::chrono::seconds(280)));
    m.log = controle->Log().Texto();
    m.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    m.pedidos = TRestConexaoTrelvano::Contagem().Pedidos - antes.Pedidos;
    m.conexoes = relay.Conexoes() - conexoesAntes;
    // The checks read the server directly.
    Servidor().WriteClientSettings(home.path());
    return m;
  }

  // Every document of the day is on the server once: each note's row, each
  // cancellation's row, each NSU's record, and the last NSU stored.
  void TodosUmaVez(const std::string& log) {
    for (const auto& chave : dia.chavesNotas) {
      SCOPED_TRACE(chave);
      EXPECT_EQ(ContaLinhas("SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id() +
                            " AND NFPROC_TIPO = 'N' AND NFPROC_CHAVE = '" + chave + "'"),
                1)
          << log;
    }
    EXPECT_EQ(ContaLinhas("SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id() +
                          " AND NFPROC_TIPO = 'E'"),
              static_cast<int>(dia.chavesCancelamentos.size()))
        << log;
    EXPECT_EQ(ContaLinhas("SELECT CONFIG_NSU_ID FROM CONFIGURACAO_NSU WHERE CONFIG_NSU_FK_EMP = " + Id()),
              kDocumentos);
    EXPECT_EQ(ContaLinhas("SELECT DISTINCT CONFIG_NSU_NUMERO FROM CONFIGURACAO_NSU WHERE CONFIG_NSU_FK_EMP = " + Id()),
              kDocumentos);
    EXPECT_EQ(std::stod(Valor("SELECT CONFIG_ULT_NSU FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(),
                              "CONFIG_ULT_NSU")),
              kDocumentos)
        << log;
    EXPECT_NE(log.find("PROCESSO CONCLUIDO"), std::string::npos) << log;
  }

  Dia dia;
};

// 25 ms each way: a few requests a document, over a few connections kept for
// the whole run.
TEST_F(CentralDistante, AFewRequestsADocumentOverAFewConnections) {
  ASSERT_TRUE(ComponentesVORuDisponiveis());
  RelayAtrasado relay(Servidor().port(), kAtraso);
  const Medida m = Roda(relay);
  TodosUmaVez(m.log);
  const double porSegundo = kDocumentos / m.segundos;
  std::printf("%d documentos em %.1f s (%.2f documentos/s), %llu pedidos ao servidor central (%.2f por documento), "
              "%d conexões\n",
              kDocumentos, m.segundos, porSegundo, static_cast<unsigned long long>(m.pedidos),
              static_cast<double>(m.pedidos) / kDocumentos, m.conexoes);
  EXPECT_LE(m.pedidos, 5u * kDocumentos);
  if (testsupport::kSobSanitizador) return;  // its figures say nothing of the program's
  // The run's thread keeps its connections: the one of its calls, and those
  // of the requests it makes several at a time.
  EXPECT_LE(m.conexoes, 10);
}

// One exchange in 50 dropped, alternately before the server saw it and after
// it did the work: every document of the day is handled once, in one run.
TEST_F(CentralDistante, OneDroppedExchangeInFiftyLosesNothingAndDoublesNothing) {
  ASSERT_TRUE(ComponentesVORuDisponiveis());
  RelayAtrasado relay(Servidor().port(), std::chrono::milliseconds(0));
  relay.Regra([](int troca) {
    if (troca % 50 != 0) return TQueda::Nenhuma;
    return troca % 100 == 0 ? TQueda::DepoisDoServidor : TQueda::AntesDoServidor;
  });
  const Medida m = Roda(relay);
  EXPECT_GE(relay.Quedas(), kDocumentos / 25) << m.log;
  TodosUmaVez(m.log);
  EXPECT_EQ(m.log.find("ENCERRADA NO NSU"), std::string::npos) << m.log;
}

}  // namespace download_CentralDistante_test
}  // namespace
}  // namespace downloadtest
