// Reading of large NFS-e consult replies: the program's consult as the
// download window runs it (the component set up as the window sets it, the
// municipality's provider selected, the request built, sent to a fake
// service on loopback HTTPS and the reply read into the list of notes;
// files not saved), against a baseline that does only the work no reader
// can avoid on the same bytes: libxml2 parses the reply, walks every node,
// and parses and walks the answer a text of the reply carries escaped.
// Each kind of reply holds 2 000 notes (3 to 6 KB each: 6 to 14 MB of reply):
//   ABRASF2-marcacao, ABRASF2-marcacao-CDATA, ABRASF2-escapada,
//   ABRASF2-escapada-CDATA  services taken, WebISS 2.02 (the ABRASF 2 base):
//                           the answer as markup or escaped in "outputXML",
//                           the notes' free texts escaped or in CDATA;
//   ABRASF1                 Ginfes's notes of a period (the ABRASF 1 base),
//                           escaped in "return";
//   SaoPaulo                São Paulo's notes received (a layout of its
//                           own), escaped in "RetornoXML", and its next
//                           page without notes.
// Prints, for each kind, the processor time of both (of the benchmark's
// thread: the program's side does not count the fake service's work), their
// ratio (base / programa: the share of the parser's speed the program
// reaches) and the peak memory of one consult (the fake service then runs in
// a process of its own) and of the baseline's read.
//
//   build-o2/bench/trelvano-bench-nfse [--benchmark_filter=ABRASF2] [--benchmark_repetitions=3]
//   build-o2/bench/trelvano-bench-nfse --uma-passada=programa|base [--tipo=ABRASF2-escapada]
//     one consult (or baseline read) of each kind (or the one named) and
//     nothing else, for instruction counts under callgrind
//     (--toggle-collect='*PassadaUnica*')
//   build-o2/bench/trelvano-bench-nfse --memoria=<tipo> | --memoria-base=<tipo>
//     the peak memory of one consult of that kind, or of the baseline's
//     read of its reply (the benchmark runs itself so for each kind)
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GeradorNFSe.h"
#include "RelatorMediana.h"
#include "dfe/core/SchemasOficiais.h"
#include "fakes/DFeSSLFacade.h"
#include "fakes/TestPki.h"
#include "fakes/TlsServer.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/RegistroProvedores.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace {

constexpr int kNotas = 2000;
constexpr const char* kCnpj = "11222333000181";

enum class TConsulta { ServicoTomadoPorPeriodo, PorPeriodo, ServicoTomadoPorTomador };

struct TTipo {
  std::string nome;
  std::string secao;  // the municipality's section of the table, "{url}" for the fake's address
  int ibge;
  std::string caminho;  // the fake's path
  TConsulta consulta;
  std::function<bench::TRespostaNFSe()> gerar;
  std::string paginaSeguinte;  // the reply to a request of page 2 (São Paulo)
};

const std::vector<TTipo>& Tipos() {
  using bench::TFormaResposta;
  static const std::vector<TTipo> tipos = [] {
    const std::string webiss = "Nome=Cidade WebISS\nUF=SP\nProvedor=WebISS\nVersao=2.02\nProRecepcionar={url}\n";
    auto abrasf2 = [&](const char* nome, TFormaResposta forma, bool cdata) {
      return TTipo{nome, webiss, 9999201, "/webiss", TConsulta::ServicoTomadoPorPeriodo,
                   [=] { return bench::GerarRespostaAbrasf2(kNotas, forma, cdata); }, {}};
    };
    std::vector<TTipo> t;
    t.push_back(abrasf2("ABRASF2-marcacao", TFormaResposta::Marcacao, false));
    t.push_back(abrasf2("ABRASF2-marcacao-CDATA", TFormaResposta::Marcacao, true));
    t.push_back(abrasf2("ABRASF2-escapada", TFormaResposta::Escapada, false));
    t.push_back(abrasf2("ABRASF2-escapada-CDATA", TFormaResposta::Escapada, true));
    t.push_back(TTipo{"ABRASF1",
                      "Nome=Cidade Ginfes\nUF=SP\nProvedor=Ginfes\nVersao=1.00\nProRecepcionar={url}\n"
                      "ProNameSpace=http://producao.ginfes.com.br\n",
                      9999203, "/ginfes", TConsulta::PorPeriodo, [] { return bench::GerarRespostaAbrasf1(kNotas); },
                      {}});
    t.push_back(TTipo{"SaoPaulo", "Nome=São Paulo\nUF=SP\nProvedor=ISSSaoPaulo\nVersao=1.00\nProRecepcionar={url}\n",
                      3550308, "/ws/lotenfe.asmx", TConsulta::ServicoTomadoPorTomador,
                      [] { return bench::GerarRespostaSaoPaulo(kNotas); }, bench::RespostaSaoPauloSemNotas()});
    return t;
  }();
  return tipos;
}

const TTipo* TipoDeNome(const std::string& nome) {
  for (const TTipo& t : Tipos())
    if (t.nome == nome) return &t;
  return nullptr;
}

// The fake municipal services: each kind's reply, generated once, on the
// loopback HTTPS server (São Paulo's page 2 without notes).
class TServicoFalso {
 public:
  TServicoFalso() : FServidor(fakes::SharedPki()) {}

  const bench::TRespostaNFSe& Resposta(const TTipo& t) {
    auto it = FRespostas.find(t.nome);
    if (it != FRespostas.end()) return it->second;
    const bench::TRespostaNFSe& r = FRespostas.emplace(t.nome, t.gerar()).first->second;
    const std::string* corpo = &r.corpo;
    const std::string seguinte = t.paginaSeguinte;
    FServidor.On(t.caminho, [corpo, seguinte](const fakes::Request& q) {
      const bool pagina1 = seguinte.empty() || q.body.find("NumeroPagina&gt;1&lt;") != std::string::npos ||
                           q.body.find("<NumeroPagina>1<") != std::string::npos;
      return fakes::Reply::Ok(pagina1 ? *corpo : seguinte, "text/xml; charset=utf-8");
    });
    return r;
  }

  int Porta() const { return FServidor.port(); }

 private:
  fakes::TlsServer FServidor;
  std::map<std::string, bench::TRespostaNFSe> FRespostas;
};

// The application folder of the program (the shipped schemas, the
// municipality table with the addresses of the fake service on the port
// given) and one component per kind, set up as the download window sets up
// the component of the NFS-e consults.
class TAmbiente {
 public:
  explicit TAmbiente(int APorta, const TTipo* somente = nullptr) {
    nfse::RegistrarProvedoresNFSe();
    dfe::InstalarSchemasOficiais(FHome.path());
    std::string tabela;
    for (const TTipo& t : Tipos()) {
      if (somente && &t != somente) continue;
      std::string secao = t.secao;
      secao.replace(secao.find("{url}"), 5, "https://127.0.0.1:" + std::to_string(APorta) + t.caminho);
      tabela += "[" + std::to_string(t.ibge) + "]\n" + secao + "\n";
    }
    std::ofstream(FHome.path() / "VORuNFSeServicos.ini", std::ios::binary) << platform::Utf8ToCp1252(tabela);
    fakes::SharedPki().WriteCaFile((FHome.path() / "ca.pem").string());
  }

  nfse::TVORuNFSe& Componente(const TTipo& t) {
    auto& c = FComponentes[t.nome];
    if (c) return *c;
    c = std::make_unique<nfse::TVORuNFSe>();
    auto& cf = c->Configuracoes();
    fakes::ConfigurarCertificadoDeTeste(cf);
    const std::filesystem::path base = FHome.path() / "Empresa" / "NFSe" / "Tomados";
    std::filesystem::create_directories(base / "XML" / t.nome);
    cf.Arquivos().SetPathSalvar((base / "Salvar").string());
    cf.Arquivos().PathNFSe = (base / "XML" / t.nome).string();
    cf.Arquivos().SetPathSchemas((FHome.path() / "Schemas" / "NFSe").string() + "/");
    // Files not saved: neither the exchanges nor the notes.
    cf.Geral().Salvar = false;
    cf.Arquivos().Salvar = false;
    auto& ws = cf.WebServices();
    ws.SetAmbiente(dfe::TpcnTipoAmbiente::taProducao);
    ws.SetTimeOut(60000);
    ws.Salvar = false;
    ws.SetUF("SP");
    cf.Geral().ExibirErroSchema = true;
    cf.Geral().LayoutNFSe = nfse::TLayoutNFSe::lnfsProvedor;
    cf.Geral().Emitente.CNPJ = kCnpj;
    cf.Geral().Emitente.InscMun = "12345";
    cf.Geral().Emitente.RazSocial = "Empresa Tomadora de Serviços S/A";
    c->SSL().ArquivoCA = (FHome.path() / "ca.pem").string();
    cf.Geral().SetCodigoMunicipio(t.ibge);
    return *c;
  }

  // One consult as the window runs it; the notes read, or 0 with the first
  // error row in *erro.
  std::size_t Consultar(const TTipo& t, std::string* erro = nullptr) {
    nfse::TVORuNFSe& c = Componente(t);
    c.NotasFiscais().Clear();
    c.WebService().ConsultaNFSe.Clear();
    const platform::TDateTime inicio = platform::EncodeDate(2024, 3, 1), fim = platform::EncodeDate(2024, 3, 31);
    switch (t.consulta) {
      case TConsulta::ServicoTomadoPorPeriodo:
        c.ConsultarNFSeServicoTomadoPorPeriodo(inicio, fim, 1, nfse::TtpPeriodo::tpEmissao);
        break;
      case TConsulta::PorPeriodo: c.ConsultarNFSePorPeriodo(inicio, fim, 1, {}, nfse::TtpPeriodo::tpEmissao); break;
      case TConsulta::ServicoTomadoPorTomador:
        c.ConsultarNFSeServicoTomadoPorTomador(kCnpj, {}, 1, inicio, fim, nfse::TtpPeriodo::tpEmissao);
        break;
    }
    const auto& r = c.WebService().ConsultaNFSe;
    if (erro && r.Erros.Count() > 0) *erro = r.Erros.Items(0).Codigo + ": " + r.Erros.Items(0).Descricao;
    return r.Erros.Count() == 0 ? static_cast<std::size_t>(c.NotasFiscais().Count()) : 0;
  }

  // True when the consult read every note of the reply, the first one
  // among them with its number.
  bool Conferir(const TTipo& t, const bench::TRespostaNFSe& r, std::string& motivo) {
    const std::size_t lidas = Consultar(t, &motivo);
    if (lidas != r.notas) {
      motivo = "o programa leu " + std::to_string(lidas) + " de " + std::to_string(r.notas) + " notas" +
               (motivo.empty() ? std::string() : " (" + motivo + ")");
      return false;
    }
    nfse::TVORuNFSe& c = Componente(t);
    for (int i = 0; i < c.NotasFiscais().Count(); ++i)
      if (c.NotasFiscais().Items(i).NFSe().Numero == r.primeiroNumero) return true;
    motivo = "a nota " + r.primeiroNumero + ", a primeira da resposta, não foi lida";
    return false;
  }

 private:
  testsupport::ScopedAppHome FHome;
  std::map<std::string, std::unique_ptr<nfse::TVORuNFSe>> FComponentes;
};

TServicoFalso& Servico() {
  static TServicoFalso s;
  return s;
}

TAmbiente& Ambiente() {
  static TAmbiente a(Servico().Porta());
  return a;
}

// libxml2's parse of the reply and a walk over every node, each text that
// holds markup (an answer escaped as text) parsed and walked too; the notes
// found (elements "CompNfse" or "NFe").
class TLinhaDeBase {
 public:
  TLinhaDeBase() { xmlInitParser(); }

  std::size_t Ler(const char* dados, std::size_t tamanho) {
    // The answer escaped as one text passes libxml2's default limit of a
    // text node (10 MB).
    xmlDocPtr doc =
        xmlReadMemory(dados, static_cast<int>(tamanho), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    if (!doc) return 0;
    std::size_t notas = 0;
    Percorrer(xmlDocGetRootElement(doc), notas);
    xmlFreeDoc(doc);
    benchmark::DoNotOptimize(FBytesTexto);
    return notas;
  }

 private:
  void Percorrer(xmlNodePtr n, std::size_t& notas) {
    for (; n; n = n->next) {
      if (n->type == XML_ELEMENT_NODE) {
        if (xmlStrEqual(n->name, BAD_CAST "CompNfse") || xmlStrEqual(n->name, BAD_CAST "NFe")) ++notas;
        for (xmlAttrPtr a = n->properties; a; a = a->next)
          if (a->children && a->children->content) FBytesTexto += xmlStrlen(a->children->content);
        Percorrer(n->children, notas);
      } else if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content) {
        const char* t = reinterpret_cast<const char*>(n->content);
        const std::size_t tamanho = std::strlen(t);
        FBytesTexto += tamanho;
        std::size_t i = 0;
        while (i < tamanho && static_cast<unsigned char>(t[i]) <= ' ') ++i;
        if (i < tamanho && t[i] == '<') notas += Ler(t, tamanho);
      }
    }
  }

  std::size_t FBytesTexto = 0;
};

void Programa(benchmark::State& state, const TTipo* t) {
  TAmbiente& a = Ambiente();
  const bench::TRespostaNFSe& r = Servico().Resposta(*t);
  std::string motivo;
  if (!a.Conferir(*t, r, motivo)) {
    state.SkipWithError(motivo.c_str());
    return;
  }
  for (auto _ : state) {
    const std::size_t lidas = a.Consultar(*t);
    if (lidas != r.notas) {
      state.SkipWithError("o programa não leu todas as notas da resposta");
      break;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * r.notas));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * r.corpo.size()));
}

void Base(benchmark::State& state, const TTipo* t) {
  const bench::TRespostaNFSe& r = Servico().Resposta(*t);
  TLinhaDeBase base;
  for (auto _ : state) {
    if (base.Ler(r.corpo.data(), r.corpo.size()) != r.notas) {
      state.SkipWithError("a linha de base não achou todas as notas da resposta");
      break;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * r.notas));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * r.corpo.size()));
}

// A value in KB of /proc/self/status ("VmHWM", "VmRSS"); -1 when unknown.
long StatusKB(const char* campo) {
  std::ifstream f("/proc/self/status");
  std::string linha;
  const std::string prefixo = std::string(campo) + ":";
  while (std::getline(f, linha))
    if (linha.rfind(prefixo, 0) == 0) return std::strtol(linha.c_str() + prefixo.size(), nullptr, 10);
  return -1;
}

// The peak of the process over what it holds when called, in KB, while
// `ler` runs; -1 when it cannot be measured.
template <class F>
long PicoDuranteKB(F&& ler) {
  // The peak is set back to what the process holds now (Linux 4.0 on), so
  // that what was made before does not count.
  long antes = -1;
  if (std::ofstream limpar("/proc/self/clear_refs"); limpar << "5" && limpar.flush()) antes = StatusKB("VmRSS");
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  const long maximoAntes = uso.ru_maxrss;
  ler();
  if (antes >= 0) return StatusKB("VmHWM") - antes;
  getrusage(RUSAGE_SELF, &uso);
  return uso.ru_maxrss - maximoAntes;
}

// In a process of its own: the memory one consult of the kind (or one
// baseline read of its reply) adds to the process at its peak, in KB, with
// the reply's size and the notes read. The fake service of a consult runs
// in a child process, so that its copies of the reply do not count.
int MedirMemoria(const TTipo& t, bool programa) {
  fakes::SharedPki();  // made before the fork: both processes trust the same authority
  std::size_t bytes = 0, lidas = 0, notas = 0;
  long pico = -1;
  if (!programa) {
    const bench::TRespostaNFSe r = t.gerar();
    bytes = r.corpo.size();
    notas = r.notas;
    TLinhaDeBase base;
    pico = PicoDuranteKB([&] { lidas = base.Ler(r.corpo.data(), r.corpo.size()); });
  } else {
    int porta[2], fim[2];
    if (pipe(porta) != 0 || pipe(fim) != 0) return 1;
    const pid_t servico = fork();
    if (servico == 0) {
      close(porta[0]);
      close(fim[1]);
      TServicoFalso s;
      const bench::TRespostaNFSe& r = s.Resposta(t);
      const long dados[3] = {s.Porta(), static_cast<long>(r.corpo.size()), static_cast<long>(r.notas)};
      (void)!write(porta[1], dados, sizeof dados);
      char c;
      (void)!read(fim[0], &c, 1);  // until the measuring process is done
      _exit(0);
    }
    close(porta[1]);
    close(fim[0]);
    long dados[3] = {0, 0, 0};
    if (read(porta[0], dados, sizeof dados) == sizeof dados) {
      bytes = static_cast<std::size_t>(dados[1]);
      notas = static_cast<std::size_t>(dados[2]);
      TAmbiente a(static_cast<int>(dados[0]), &t);
      a.Componente(t);
      pico = PicoDuranteKB([&] { lidas = a.Consultar(t); });
    }
    close(fim[1]);
    waitpid(servico, nullptr, 0);
  }
  std::printf("%ld %zu %zu\n", lidas == notas ? pico : -1, bytes, lidas);
  return lidas == notas ? 0 : 1;
}

// The peak memory of a consult or baseline read of the kind, measured by
// running this program again; -1 when not measured.
long MemoriaMedida(const char* programa, const TTipo& t, bool doPrograma, std::size_t& bytes) {
  const std::string comando =
      std::string("'") + programa + "' --memoria" + (doPrograma ? "" : "-base") + "=" + t.nome;
  FILE* p = popen(comando.c_str(), "r");
  if (!p) return -1;
  long kb = -1;
  std::size_t lidas = 0;
  const int lidos = std::fscanf(p, "%ld %zu %zu", &kb, &bytes, &lidas);
  pclose(p);
  return lidos == 3 ? kb : -1;
}

void ImprimirMemoria(const char* programa, const TTipo& t) {
  std::size_t bytes = 0;
  const long kb = MemoriaMedida(programa, t, true, bytes), base = MemoriaMedida(programa, t, false, bytes);
  if (kb < 0 || bytes == 0) {
    std::printf("  %-24s pico de memória não medido\n", t.nome.c_str());
    return;
  }
  const auto vezes = [&](long k) { return static_cast<double>(k) * 1024 / static_cast<double>(bytes); };
  std::printf("  %-24s resposta de %zu KB; programa +%ld KB (%.1f vezes a resposta)", t.nome.c_str(), bytes / 1024, kb,
              vezes(kb));
  if (base >= 0) std::printf(", base +%ld KB (%.1f vezes)", base, vezes(base));
  std::printf("\n");
}

// One consult (or one baseline read) of each kind named; the notes read.
__attribute__((noinline)) std::size_t PassadaUnica(bool programa, const std::vector<const TTipo*>& tipos) {
  std::size_t lidas = 0;
  TLinhaDeBase base;
  for (const TTipo* t : tipos) {
    const bench::TRespostaNFSe& r = Servico().Resposta(*t);
    lidas += programa ? Ambiente().Consultar(*t) : base.Ler(r.corpo.data(), r.corpo.size());
  }
  return lidas;
}

}  // namespace

int main(int argc, char** argv) {
  // The memory allocator as the program sets it; the baseline's read of a
  // reply keeps the library's own setting (it would reuse the memory the
  // generation of the reply left, and show less than it takes).
  bool base = false;
  for (int i = 1; i < argc; ++i) base = base || std::string_view(argv[i]).starts_with("--memoria-base=");
  if (!base) platform::AjustarAlocadorDeMemoria();
  std::string umaPassada, tipo;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--memoria=", 0) == 0 || arg.rfind("--memoria-base=", 0) == 0) {
      const TTipo* t = TipoDeNome(arg.substr(arg.find('=') + 1));
      return t ? MedirMemoria(*t, arg[9] == '=') : 2;
    }
    if (arg.rfind("--uma-passada=", 0) == 0) umaPassada = arg.substr(14);
    if (arg.rfind("--tipo=", 0) == 0) tipo = arg.substr(7);
  }
  if (!umaPassada.empty()) {
    std::vector<const TTipo*> tipos;
    for (const TTipo& t : Tipos())
      if (tipo.empty() || t.nome == tipo) tipos.push_back(&t);
    std::size_t esperadas = 0;
    for (const TTipo* t : tipos) {
      esperadas += Servico().Resposta(*t).notas;
      Ambiente().Componente(*t);
      // The first consult reads the schemas and sets up the connection.
      if (umaPassada == "programa") Ambiente().Consultar(*t);
    }
    const std::size_t lidas = PassadaUnica(umaPassada == "programa", tipos);
    std::printf("%zu notas lidas de %zu\n", lidas, esperadas);
    return lidas == esperadas ? 0 : 1;
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const TTipo& t : Tipos()) {
    benchmark::RegisterBenchmark((t.nome + "/programa").c_str(), Programa, &t)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark((t.nome + "/base").c_str(), Base, &t)->Unit(benchmark::kMillisecond)->MinTime(1.0);
  }
  // The processor time per consult of each run, in seconds, for the ratios.
  bench::TRelatorMediana relator([](const benchmark::BenchmarkReporter::Run& r) -> std::optional<double> {
    return r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
  });
  const std::size_t executados = benchmark::RunSpecifiedBenchmarks(&relator);
  if (executados == 0) return 0;

  std::printf("\nTempo de processador por consulta de %d notas (programa: a consulta inteira como a janela a faz; "
              "base: libxml2 lê e percorre os mesmos bytes)\n",
              kNotas);
  for (const TTipo& t : Tipos()) {
    const double programa = relator.Figura(t.nome + "/programa"), base = relator.Figura(t.nome + "/base");
    if (programa <= 0 && base <= 0) continue;
    std::printf("  %-24s programa %8.1f ms, base %7.1f ms", t.nome.c_str(), programa * 1000, base * 1000);
    if (programa > 0 && base > 0) std::printf(", razão base/programa %.3f (programa = %.1f x base)", base / programa,
                                              programa / base);
    std::printf("\n");
  }
  std::printf("\nPico de memória de uma consulta, e da base lendo a mesma resposta (cada uma num processo à parte):\n");
  for (const TTipo& t : Tipos())
    if (relator.Figura(t.nome + "/programa") > 0) ImprimirMemoria(argv[0], t);
  benchmark::Shutdown();
  return 0;
}
