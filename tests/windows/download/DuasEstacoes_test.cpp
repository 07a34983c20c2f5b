// Two workstations on one company, as an accounting firm has them: two
// program processes (the test workstation, tests/estacao), each with its own
// application folder, over the same central stand-in and the same national services
// (the fakes, with the real NF-e and CT-e components), for three days of 9
// NF-e, 2 cancellations and 3 CT-e each. The workstations are released at
// the same moment (a start barrier), 1.5 s apart, the second while the first
// is in the middle of its batch, or the first is killed in the middle of its
// batch (the other is refused until the dead one's hold runs out, and the
// first, opened again, takes its hold over at once), or the second, on the
// same computer and under the same name, runs in a process-id namespace of
// its own (a container, a sandbox) while the first is in its batch (it is
// refused: the first's process is out of its sight, not ended); one
// workstation alone is the measure. Whatever the start, every
// document, event and NSU is on the central server once, the stored NSUs are
// exact, and the services received each acknowledgement and download by key
// as one workstation alone sends them (one more for the note in flight when a
// workstation is killed).
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DownloadFixture.h"
#include "fakes/FakeDistribuicao.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "support/Caminhos.h"
#include "support/DocumentosRecebidos.h"
#include "support/EstacaoDeTeste.h"
#include "support/ServicosNacionaisFalsos.h"
#include "support/TempDir.h"

namespace downloadtest {
namespace {
namespace download_DuasEstacoes_test {

const std::string kFornecedor = "61585865000151";
const std::string kTransportadora = "02012862000160";
constexpr int kDias = 3;
constexpr int kNotasPorDia = 9;
constexpr int kCancelamentosPorDia = 2;
constexpr int kCTesPorDia = 3;
constexpr std::size_t kPorLote = 50;
constexpr auto kLimiteConsulta = std::chrono::seconds(120);

std::string DataHora(platform::TDateTime t) { return platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss\"-03:00\"", t); }

// How the two workstations start each day's consult.
enum class Largada {
  Sozinha,        // one workstation only
  Juntas,         // both at the same moment
  Depois,         // the second 1.5 s after the first (or as soon as the first ended)
  DuranteOLote,   // the second once the first downloads its first note of the day
  PrimeiraMorta,  // on the second day the first is killed at its first download
  OutroNamespace,  // as DuranteOLote, the second of the same computer and name, in a namespace of its own
};

struct Caso {
  const char* nome;
  Largada largada;
};

std::ostream& operator<<(std::ostream& o, const Caso& c) { return o << c.nome; }

// The national NF-e and CT-e services of the company over the days: the
// distribution by NSU answers what comes after the NSU asked (50 at most),
// the distribution by key the full note, the event reception registers
// every event. Each day brings new documents.
class Servicos {
 public:
  Servicos(testsupport::ServicosNacionaisFalsos& fakes, std::string cnpj) : fakes_(fakes), cnpj_(std::move(cnpj)) {
    fakes_.eventos.AceitarAssinaturas();
    fakes_.distNFe.ResponderCom([this](const fakes::PedidoDistribuicao& p) { return NFe(p); });
    fakes_.distCTe.ResponderCom([this](const fakes::PedidoDistribuicao& p) {
      std::lock_guard<std::mutex> l(m_);
      return Lote(cte_, p, dia_);
    });
  }

  // The documents of day `dia`, dated half a day before the workstations'
  // clock of that day.
  void NovoDia(int dia, int& numero) {
    std::lock_guard<std::mutex> l(m_);
    dia_ = dia;
    const platform::TDateTime quando = platform::Now() + dia - 0.5;
    for (int c = 0; c < kCancelamentosPorDia && !abertas_.empty(); ++c) {
      const std::string chave = abertas_.front();
      abertas_.erase(abertas_.begin());
      cancelamentos_.push_back(chave);
      std::string xml = fakes::XmlProcEventoNFe(chave, "110111", 1);
      xml = platform::ReplaceAll(xml, "<CNPJDest>11222333000181</CNPJDest>", "<CNPJDest>" + cnpj_ + "</CNPJDest>");
      xml = platform::ReplaceAll(xml, "<CNPJ>11222333000181</CNPJ>", "<CNPJ>" + kFornecedor + "</CNPJ>");
      xml = platform::ReplaceAll(xml, "Ciencia da Operacao", "Cancelamento");
      xml = platform::ReplaceAll(xml, "2024-05-04T09:00:00-03:00", DataHora(quando));
      xml = platform::ReplaceAll(xml, "2024-05-04T09:00:03-03:00", DataHora(quando + 3.0 / 86400));
      nfe_.push_back(fakes::DocGzip(Nsu(nfe_.size() + 1), "procEventoNFe_v1.00.xsd", xml));
    }
    for (int i = 0; i < kNotasPorDia; ++i) {
      ++numero;
      const std::string chave = dfe::util::GerarChaveAcesso(35, quando, kFornecedor, 1, numero, 1, 10000000 + numero);
      const std::string nome = "DISTRIBUIDORA CAPIXABA DE ALIMENTOS LTDA";
      std::string resumo = fakes::XmlResNFe(chave, kFornecedor, nome);
      resumo = platform::ReplaceAll(resumo, "2024-05-02T10:15:30-03:00", DataHora(quando));
      resumo = platform::ReplaceAll(resumo, "2024-05-02T10:15:35-03:00", DataHora(quando + 5.0 / 86400));
      nfe_.push_back(fakes::DocGzip(Nsu(nfe_.size() + 1), "resNFe_v1.01.xsd", resumo));
      notas_[chave] = testsupport::NFeProcComItens(chave, cnpj_, DataHora(quando));
      abertas_.push_back(chave);
    }
    for (int i = 0; i < kCTesPorDia; ++i) {
      ++numero;
      const std::string chave =
          dfe::util::GerarChaveAcesso(35, quando, kTransportadora, 2, numero, 1, 10000000 + numero, 57);
      std::string xml = testsupport::CTeProcTomador(chave, kTransportadora, "TRANSPORTADORA RAPIDO SUL LTDA", cnpj_);
      xml = platform::ReplaceAll(xml, "2024-06-01T07:30:00-03:00", DataHora(quando));
      cte_.push_back(fakes::DocGzip(Nsu(cte_.size() + 1), "procCTe_v4.00.xsd", xml));
      ctes_.push_back(chave);
    }
  }

  // Runs at each request by key, with the key (outside the services' lock).
  void AoBaixarPorChave(std::function<void(const std::string&)> f) {
    std::lock_guard<std::mutex> l(m_);
    aoBaixar_ = std::move(f);
  }

  // Acknowledgements received per key; downloads by key per key.
  std::map<std::string, int> Ciencias() const {
    std::map<std::string, int> r;
    for (const auto& p : fakes_.eventos.Pedidos())
      for (const auto& e : p.eventos)
        if (e.tpEvento == "210210") ++r[e.chNFe];
    return r;
  }
  std::map<std::string, int> Downloads() const {
    std::map<std::string, int> r;
    for (const auto& p : fakes_.distNFe.Pedidos())
      if (!p.chave.empty()) ++r[p.chave];
    return r;
  }

  std::map<std::string, std::string> notas_;
  std::vector<std::string> cancelamentos_, ctes_;
  std::vector<fakes::DocDistribuido> nfe_, cte_;

 private:
  // The services answer on the day the workstations' clocks are at.
  static std::string Resposta(int dia) {
    return platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss\"-03:00\"", platform::NowUTC() + dia - 3.0 / 24);
  }
  static fakes::RespostaDistribuicao Lote(const std::vector<fakes::DocDistribuido>& docs,
                                          const fakes::PedidoDistribuicao& p, int dia) {
    fakes::RespostaDistribuicao r;
    r.dhResp = Resposta(dia);
    const std::size_t de = std::min(docs.size(), static_cast<std::size_t>(std::stoll(p.ultNSU)));
    const std::size_t ate = std::min(docs.size(), de + kPorLote);
    for (std::size_t n = de; n < ate; ++n) r.docs.push_back(docs[n]);
    r.cStat = r.docs.empty() ? 137 : 138;
    r.xMotivo = r.docs.empty() ? "Nenhum documento localizado" : "Documento(s) localizado(s)";
    r.ultNSU = Nsu(ate);
    r.maxNSU = Nsu(docs.size());
    return r;
  }
  fakes::RespostaDistribuicao NFe(const fakes::PedidoDistribuicao& p) {
    if (p.chave.empty()) {
      std::lock_guard<std::mutex> l(m_);
      return Lote(nfe_, p, dia_);
    }
    std::function<void(const std::string&)> aoBaixar;
    fakes::RespostaDistribuicao r;
    {
      std::lock_guard<std::mutex> l(m_);
      r.dhResp = Resposta(dia_);
      aoBaixar = aoBaixar_;
      const auto n = notas_.find(p.chave);
      if (n != notas_.end()) {
        r.cStat = 138;
        r.xMotivo = "Documento(s) localizado(s)";
        r.ultNSU = r.maxNSU = Nsu(0);
        r.docs = {fakes::DocGzip(Nsu(0), "procNFe_v4.00.xsd", n->second)};
      }
    }
    if (aoBaixar) aoBaixar(p.chave);
    return r;
  }

  testsupport::ServicosNacionaisFalsos& fakes_;
  std::string cnpj_;
  std::mutex m_;
  std::vector<std::string> abertas_;
  int dia_ = 0;
  std::function<void(const std::string&)> aoBaixar_;
};

// One workstation: its application folder and its process.
struct Estacao {
  std::string nome;
  testsupport::TempDir pasta;
  std::unique_ptr<testsupport::TEstacaoDeTeste> processo;
  std::string naReserva;  // its name in the company's reservation, when not ESTACAO-<nome>
  bool isolada = false;   // it runs in a process-id namespace of its own

  std::string Log(const std::string& fim) const {
    return testsupport::ReadFileBytes(pasta.path() / ("consulta-" + fim.substr(4) + ".log"));
  }
};

class DuasEstacoes : public DownloadTest, public ::testing::WithParamInterface<Caso> {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    ASSERT_EQ(testsupport::ServicosNacionaisFalsos::CertificadoNoServidor(Id()), "");
    fakes_ = std::make_unique<testsupport::ServicosNacionaisFalsos>(home.path());
    servicos_ = std::make_unique<Servicos>(*fakes_, CNPJ());
  }

  // A workstation's folder as an installation has it (client settings,
  // service tables, trusted authorities), and its process, set up.
  void Inicia(Estacao& e) {
    const fs::path p = e.pasta.path();
    if (!fs::exists(p / "servidor.ini")) {
      for (const char* nome : {"servidor.ini", "VORuNFeServicos.ini", "VORuCTeServicos.ini"})
        fs::copy_file(home.path() / nome, p / nome, fs::copy_options::overwrite_existing);
      fs::copy(home.path() / "Certificados", p / "Certificados",
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    e.processo = std::make_unique<testsupport::TEstacaoDeTeste>(
        p, std::vector<std::string>{"empresa=" + Id(), "usuario=1", "cnpj=" + dados.EmpresaAtivaCNPJ, "uf=SP",
                                    "nome=USUARIO " + e.nome, "razao=" + dados.EmpresaAtivaRazao,
                                    "estacao=" + (e.naReserva.empty() ? "ESTACAO-" + e.nome : e.naReserva)},
        e.isolada ? testsupport::TEstacaoDeTeste::EmNamespaceDePidsProprio() : std::vector<std::string>{});
  }
  static void Solta(Estacao& e, int dia) { e.processo->Envia("consulta " + std::to_string(dia)); }
  // The end of its consult; its log.
  static std::string Fim(Estacao& e) {
    return e.Log(e.processo->LinhasAte("fim ", static_cast<int>(kLimiteConsulta.count())).back());
  }

  // Everything the company has on the central server and what the services
  // received, against what they offered; empty when all is there once.
  std::vector<std::string> Faltas(const std::string& chaveEmVoo) {
    std::vector<std::string> faltas;
    const auto& s = *servicos_;
    auto fila = FilaDaEmpresa(Id());
    auto confere = [&](const std::string& oque, const std::string& chave) {
      auto it = fila.find(chave);
      const std::size_t n = it == fila.end() ? 0 : it->second.size();
      if (n != 1) faltas.push_back(oque + " " + chave + ": " + std::to_string(n) + " linha(s)");
      else if (it->second[0].rfind("N", 0) != 0) faltas.push_back(oque + " " + chave + ": " + it->second[0]);
      if (it != fila.end()) fila.erase(it);
    };
    for (const auto& [chave, xml] : s.notas_) confere("nota", chave + " N ");
    for (const auto& chave : s.cancelamentos_) confere("cancelamento", chave + " E 110111");
    for (const auto& chave : s.ctes_) confere("ct-e", chave + " C ");
    for (const auto& [chave, linhas] : fila) faltas.push_back(std::to_string(linhas.size()) + " linha(s) a mais: " + chave);

    for (const auto& f : FaltasNoRegistroNSU(Id(), s.nfe_.size(), s.cte_.size())) faltas.push_back(f);

    // One acknowledgement per note; a download by key per note and per
    // cancellation of it (the cancellation asks for its note again), as one
    // workstation sends them.
    const auto ciencias = s.Ciencias();
    const auto downloads = s.Downloads();
    for (const auto& [chave, xml] : s.notas_) {
      const int extra = chave == chaveEmVoo ? 1 : 0;
      const int cancelada = static_cast<int>(std::count(s.cancelamentos_.begin(), s.cancelamentos_.end(), chave));
      const auto c = ciencias.find(chave);
      const int nc = c == ciencias.end() ? 0 : c->second;
      if (nc < 1 || nc > 1 + extra) faltas.push_back("ciência " + chave + ": " + std::to_string(nc) + " vez(es)");
      const auto d = downloads.find(chave);
      const int nd = d == downloads.end() ? 0 : d->second;
      if (nd < 1 || nd > 1 + cancelada + extra)
        faltas.push_back("download por chave " + chave + ": " + std::to_string(nd) + " vez(es)");
    }
    return faltas;
  }

  std::unique_ptr<testsupport::ServicosNacionaisFalsos> fakes_;
  std::unique_ptr<Servicos> servicos_;
};

TEST_P(DuasEstacoes, EveryDocumentOnceAndTheNSUExact) {
  const Caso caso = GetParam();
  Estacao a{"A"}, b{"B"};
  if (caso.largada == Largada::OutroNamespace) {
    const std::string recusa = testsupport::TEstacaoDeTeste::RecusaDoNamespaceDePidsProprio();
    if (!recusa.empty())
      GTEST_SKIP() << "esta máquina não roda um programa num namespace de pids próprio (unshare: " << recusa << ")";
    b.naReserva = "ESTACAO-A";
    b.isolada = true;
  }
  Inicia(a);
  const bool duas = caso.largada != Largada::Sozinha;
  if (duas) Inicia(b);
  int numero = 0, recusas = 0;
  std::string chaveEmVoo;
  const std::string emAndamento = "CONSULTA DESTA EMPRESA EM ANDAMENTO NA ESTAÇÃO ";
  for (int dia = 1; dia <= kDias; ++dia) {
    SCOPED_TRACE("dia " + std::to_string(dia));
    servicos_->NovoDia(dia, numero);
    std::mutex m;
    std::condition_variable cv;
    std::string baixando;  // the first note asked for by key today
    bool morta = false;
    const bool mata = caso.largada == Largada::PrimeiraMorta && dia == 2;
    const bool duranteOLote = caso.largada == Largada::DuranteOLote || caso.largada == Largada::OutroNamespace;
    if (duranteOLote || mata) {
      servicos_->AoBaixarPorChave([&](const std::string& chave) {
        std::unique_lock<std::mutex> l(m);
        if (!baixando.empty()) return;
        baixando = chave;
        cv.notify_all();
        // The first workstation dies while this request is in flight.
        if (mata) cv.wait(l, [&] { return morta; });
      });
    }
    std::string logA, logB;
    switch (caso.largada) {
      case Largada::Sozinha:
        Solta(a, dia);
        logA = Fim(a);
        break;
      case Largada::Juntas:
        Solta(a, dia);
        Solta(b, dia);
        logA = Fim(a);
        logB = Fim(b);
        EXPECT_TRUE(logA.find(emAndamento) != std::string::npos || logB.find(emAndamento) != std::string::npos)
            << logA << logB;
        break;
      case Largada::Depois:
        Solta(a, dia);
        if (const auto fim = a.processo->LinhaEm(std::chrono::milliseconds(1500)); fim && fim->rfind("fim ", 0) == 0)
          logA = a.Log(*fim);
        Solta(b, dia);
        if (logA.empty()) logA = Fim(a);
        logB = Fim(b);
        break;
      case Largada::DuranteOLote:
      case Largada::OutroNamespace:
      case Largada::PrimeiraMorta: {
        if (caso.largada == Largada::PrimeiraMorta && !mata) {
          Solta(a, dia);
          Solta(b, dia);
          logA = Fim(a);
          logB = Fim(b);
          break;
        }
        Solta(a, dia);
        {
          std::unique_lock<std::mutex> l(m);
          ASSERT_TRUE(cv.wait_for(l, kLimiteConsulta, [&] { return !baixando.empty(); }));
        }
        if (mata) {
          a.processo->Mata();
          {
            std::lock_guard<std::mutex> l(m);
            morta = true;
          }
          cv.notify_all();
          // The note whose download was in flight may be acknowledged and
          // asked for again.
          chaveEmVoo = baixando;
          // For another workstation the dead one still holds the company,
          // until a time that passes by itself.
          Solta(b, dia);
          logB = Fim(b);
          EXPECT_NE(logB.find(emAndamento + "ESTACAO-A"), std::string::npos) << logB;
          EXPECT_NE(logB.find("A RESERVA TERMINA SOZINHA NESSE HORÁRIO"), std::string::npos) << logB;
          // The program is opened again on the first workstation: it takes
          // over the hold its dead process left, at once, and consults.
          Inicia(a);
          Solta(a, dia);
          logA = Fim(a);
          EXPECT_EQ(logA.find(emAndamento), std::string::npos) << logA;
        } else {
          Solta(b, dia);
          logA = Fim(a);
          logB = Fim(b);
          EXPECT_NE(logB.find(emAndamento + "ESTACAO-A"), std::string::npos) << logB;
        }
        break;
      }
    }
    servicos_->AoBaixarPorChave({});
    for (const std::string* log : {&logA, &logB}) {
      if (log->find(emAndamento) != std::string::npos) ++recusas;
      if (!log->empty()) {
        EXPECT_NE(log->find("END-PROC"), std::string::npos) << *log;
      }
    }
  }
  if (!duas) {
    EXPECT_EQ(recusas, 0);
  }
  const auto faltas = Faltas(chaveEmVoo);
  EXPECT_TRUE(faltas.empty()) << [&] {
    std::string s;
    for (const auto& f : faltas) s += f + "\n";
    return s;
  }();
}

INSTANTIATE_TEST_SUITE_P(Largadas, DuasEstacoes,
                         ::testing::Values(Caso{"uma estação sozinha", Largada::Sozinha},
                                           Caso{"duas ao mesmo tempo", Largada::Juntas},
                                           Caso{"a segunda 1,5 s depois", Largada::Depois},
                                           Caso{"a segunda durante o lote da primeira", Largada::DuranteOLote},
                                           Caso{"a primeira morta durante o lote", Largada::PrimeiraMorta},
                                           Caso{"a segunda, da mesma máquina, em outro namespace durante o lote",
                                                Largada::OutroNamespace}));

}  // namespace download_DuasEstacoes_test
}  // namespace
}  // namespace downloadtest
