// Decoding of NF-e distribution replies: the program's reading of a reply
// (the result cut out of the SOAP envelope, references decoded, every
// document Base64-decoded, inflated and read into the reply objects, and
// named as the service names them, without saving files) against a
// baseline that does only the work no reader can avoid on the same bytes:
// libxml2 parse of the envelope, Base64, inflate, and a libxml2 parse of
// each document. Prints documents per second of both and their ratio, then
// the peak memory of decoding the whole set one reply after the other.
//
//   build-o2/bench/trelvano-bench [--benchmark_repetitions=5] [--benchmark_enable_random_interleaving=true]
//   build-o2/bench/trelvano-bench --uma-passada=programa|base
//     one pass over the whole set with one of the two and nothing else, for
//     instruction counts under callgrind (--toggle-collect='*PassadaUnica*')
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "GeradorDistribuicao.h"
#include "RelatorMediana.h"
#include "dfe/nfe/DistribuicaoComum.h"
#include "dfe/nfe/RetDistDFeInt.h"
#include "dfe/nfe/pcnConversaoNFe.h"

namespace {

constexpr const char* kProjeto = "DecodificacaoDistribuicao";
constexpr const char* kBase = "LinhaDeBase";

const bench::TConjuntoRespostas& Conjunto() {
  static const bench::TConjuntoRespostas c = bench::GerarRespostasDistribuicao();
  return c;
}

// The program's reading of one reply; the number of documents read and named.
std::size_t DecodificarComOPrograma(const std::string& envelope) {
  const std::string resultado = dfe::ExtrairResultadoSoap(envelope, {"nfeDistDFeInteresseResult", "nfeResultMsg"});
  dfe::TRetDistDFeInt ret("NFe");
  dfe::LerResultadoDistribuicao(resultado, ret);
  std::size_t lidos = 0;
  for (int i = 0; i < ret.docZip.Count(); ++i) {
    const auto& item = ret.docZip.Items(i);
    if (!item.XML.empty() && !dfe::NomeArquivoDocumentoNFe(item).empty()) ++lidos;
  }
  benchmark::DoNotOptimize(ret.docZip.Count());
  return lidos;
}

// The irreducible work on one reply, with its buffers and inflate state
// reused from reply to reply.
class LinhaDeBase {
 public:
  LinhaDeBase() {
    xmlInitParser();
    inflateInit2(&FZ, 15 + 16);
  }
  ~LinhaDeBase() { inflateEnd(&FZ); }
  LinhaDeBase(const LinhaDeBase&) = delete;
  LinhaDeBase& operator=(const LinhaDeBase&) = delete;

  std::size_t Decodificar(const std::string& envelope) {
    xmlDocPtr env = xmlReadMemory(envelope.data(), static_cast<int>(envelope.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!env) return 0;
    std::size_t lidos = 0;
    Percorrer(xmlDocGetRootElement(env), lidos);
    xmlFreeDoc(env);
    return lidos;
  }

 private:
  void Percorrer(xmlNodePtr n, std::size_t& lidos) {
    for (; n; n = n->next) {
      if (n->type != XML_ELEMENT_NODE) continue;
      if (xmlStrEqual(n->name, BAD_CAST "docZip")) {
        if (n->children && n->children->type == XML_TEXT_NODE && LerDocumento(n->children->content)) ++lidos;
      } else {
        Percorrer(n->children, lidos);
      }
    }
  }

  bool LerDocumento(const xmlChar* base64) {
    const int tamanho = xmlStrlen(base64);
    FBytes.resize(static_cast<std::size_t>(tamanho) / 4 * 3 + 3);
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(FBytes.data()), base64, tamanho);
    if (n < 0) return false;
    for (int i = tamanho - 1; i >= 0 && base64[i] == '='; --i) --n;

    // The gzip trailer gives the size; the buffer only grows.
    const auto b = [&](int i) { return static_cast<std::size_t>(static_cast<unsigned char>(FBytes[static_cast<std::size_t>(i)])); };
    const std::size_t previsto = b(n - 4) | b(n - 3) << 8 | b(n - 2) << 16 | b(n - 1) << 24;
    if (FDoc.size() < previsto + 1) FDoc.resize(previsto + 1);
    inflateReset(&FZ);
    FZ.next_in = reinterpret_cast<Bytef*>(FBytes.data());
    FZ.avail_in = static_cast<uInt>(n);
    FZ.next_out = reinterpret_cast<Bytef*>(FDoc.data());
    FZ.avail_out = static_cast<uInt>(FDoc.size());
    if (inflate(&FZ, Z_FINISH) != Z_STREAM_END) return false;

    xmlDocPtr doc = xmlReadMemory(FDoc.data(), static_cast<int>(FZ.total_out), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc) return false;
    xmlFreeDoc(doc);
    return true;
  }

  z_stream FZ{};
  std::string FBytes;
  std::string FDoc;
};

// One reply per iteration, going round the set.
void DecodificacaoDistribuicao(benchmark::State& state) {
  const auto& c = Conjunto();
  std::size_t i = 0, documentos = 0;
  for (auto _ : state) {
    const std::string& envelope = c.envelopes[i++ % c.envelopes.size()];
    const std::size_t lidos = DecodificarComOPrograma(envelope);
    if (lidos * c.envelopes.size() != c.documentos) {
      state.SkipWithError("o programa não leu todos os documentos da resposta");
      break;
    }
    documentos += lidos;
  }
  state.SetItemsProcessed(static_cast<int64_t>(documentos));
}

void LinhaDeBaseDistribuicao(benchmark::State& state) {
  const auto& c = Conjunto();
  LinhaDeBase base;
  std::size_t i = 0, documentos = 0;
  for (auto _ : state) {
    const std::string& envelope = c.envelopes[i++ % c.envelopes.size()];
    const std::size_t lidos = base.Decodificar(envelope);
    if (lidos * c.envelopes.size() != c.documentos) {
      state.SkipWithError("a linha de base não leu todos os documentos da resposta");
      break;
    }
    documentos += lidos;
  }
  state.SetItemsProcessed(static_cast<int64_t>(documentos));
}

BENCHMARK(DecodificacaoDistribuicao)->Name(kProjeto)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(LinhaDeBaseDistribuicao)->Name(kBase)->MinTime(2.0)->Unit(benchmark::kMillisecond);

// Peak memory of decoding the whole set one reply after the other, as a
// download run does, measured in a child process from where it started.
void MedirPicoDeMemoria() {
  const auto& c = Conjunto();
  std::size_t maiorResposta = 0;
  for (const auto& e : c.envelopes) maiorResposta = std::max(maiorResposta, e.size());
  int canal[2];
  if (pipe(canal) != 0) return;
  const pid_t filho = fork();
  if (filho == 0) {
    rusage antes{}, depois{};
    getrusage(RUSAGE_SELF, &antes);
    for (const auto& e : c.envelopes) DecodificarComOPrograma(e);
    getrusage(RUSAGE_SELF, &depois);
    const long kb = depois.ru_maxrss - antes.ru_maxrss;
    (void)!write(canal[1], &kb, sizeof kb);
    _exit(0);
  }
  close(canal[1]);
  long kb = -1;
  const bool lido = read(canal[0], &kb, sizeof kb) == sizeof kb;
  close(canal[0]);
  waitpid(filho, nullptr, 0);
  if (lido)
    std::printf("Pico de memória decodificando os %zu documentos, uma resposta após a outra: +%ld KB "
                "(maior resposta: %zu KB)\n",
                c.documentos, kb, maiorResposta / 1024);
}

// One pass over the whole set; the documents read.
__attribute__((noinline)) std::size_t PassadaUnica(bool programa) {
  const auto& c = Conjunto();
  std::size_t lidos = 0;
  if (programa) {
    for (const auto& e : c.envelopes) lidos += DecodificarComOPrograma(e);
  } else {
    LinhaDeBase base;
    for (const auto& e : c.envelopes) lidos += base.Decodificar(e);
  }
  return lidos;
}

}  // namespace

int main(int argc, char** argv) {
  dfe::nfe::RegistrarConversoresNFe();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--uma-passada=programa" || arg == "--uma-passada=base") {
      Conjunto();  // generated before the pass
      const std::size_t lidos = PassadaUnica(arg.ends_with("programa"));
      std::printf("%zu documentos lidos de %zu\n", lidos, Conjunto().documentos);
      return lidos == Conjunto().documentos ? 0 : 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  const auto& c = Conjunto();
  std::size_t bytesRespostas = 0;
  for (const auto& e : c.envelopes) bytesRespostas += e.size();
  std::printf("Conjunto: %zu respostas, %zu documentos (%zu KB descompactados, notas completas de %zu a %zu bytes), "
              "%zu KB de respostas\n",
              c.envelopes.size(), c.documentos, c.bytesDocumentos / 1024, c.menorNota, c.maiorNota,
              bytesRespostas / 1024);

  // The documents per second of each run, for the ratio.
  bench::TRelatorMediana relator([](const benchmark::BenchmarkReporter::Run& r) -> std::optional<double> {
    const auto it = r.counters.find("items_per_second");
    if (it == r.counters.end()) return std::nullopt;
    return it->second.value;
  });
  benchmark::RunSpecifiedBenchmarks(&relator);
  const double projeto = relator.Figura(kProjeto);
  const double base = relator.Figura(kBase);
  std::printf("\nDocumentos por segundo: programa %.0f, linha de base %.0f", projeto, base);
  if (projeto > 0 && base > 0) std::printf(", razão programa/base %.3f", projeto / base);
  std::printf("\n");
  MedirPicoDeMemoria();
  benchmark::Shutdown();
  return 0;
}
