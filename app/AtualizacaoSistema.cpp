#include "app/AtualizacaoSistema.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <vector>

#include "platform/AppFolder.h"
#include "platform/ArquivoSecreto.h"
#include "platform/Base64.h"
#include "platform/GravacaoDuravel.h"
#include "platform/MemTableJson.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/Zip.h"
#include "server/RestEntityTrelvano.h"

namespace app {

namespace fs = std::filesystem;

namespace {

void ApagaSeExiste(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

// Calls `f` for the value of every member named "UPDATE" (letter case
// ignored), depth first, in document order.
template <typename F>
void ParaCadaMembroUpdate(const nlohmann::json& j, F&& f) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (platform::UpperCase(it.key()) == "UPDATE") f(it.value());
      ParaCadaMembroUpdate(it.value(), f);
    }
  } else if (j.is_array()) {
    for (const auto& item : j) ParaCadaMembroUpdate(item, f);
  }
}

std::string ComoTexto(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

// A file or folder of the unpacked package, relative to its folder.
struct TItemDoPacote {
  fs::path caminho;
  bool pasta = false;
};

fs::file_type Tipo(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type();
}

std::string Aspas(const fs::path& p) { return "\"" + p.generic_string() + "\""; }

// Every file and folder of the unpacked package, each folder before what it
// holds.
std::vector<TItemDoPacote> ItensDoPacote(const fs::path& novo) {
  std::vector<TItemDoPacote> itens;
  for (const auto& e : fs::recursive_directory_iterator(novo))
    itens.push_back({e.path().lexically_relative(novo), Tipo(e.path()) == fs::file_type::directory});
  std::sort(itens.begin(), itens.end(), [](const auto& a, const auto& b) { return a.caminho < b.caminho; });
  return itens;
}

// Why the unpacked executable cannot be started as the program, empty when
// it can; it is made executable.
std::string ProblemaDoExecutavel(const fs::path& novo, const char* nome, bool obrigatorio) {
  const fs::path p = novo / nome;
  switch (Tipo(p)) {
    case fs::file_type::not_found:
      return obrigatorio ? std::string("não contém o programa ") + Aspas(nome) : std::string();
    case fs::file_type::regular:
      break;
    default:
      return Aspas(nome) + " não é um arquivo de programa, é uma pasta";
  }
  char inicio[4] = {};
  std::ifstream in(p, std::ios::binary);
  in.read(inicio, sizeof inicio);
  const std::string_view lido(inicio, static_cast<size_t>(in.gcount()));
  if (lido != std::string_view("\x7f" "ELF", 4) && lido.substr(0, 2) != "#!")
    return Aspas(nome) + " não é um programa executável";
  std::error_code ec;
  fs::permissions(p, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, ec);
  if (ec) return "não foi possível tornar " + Aspas(nome) + " executável";
  return {};
}

// Why an item of the package cannot take its place in the program folder f,
// empty when it can: no link on its way or in its place, no folder replaced
// by a file nor a file by a folder.
std::string ConflitoComAPasta(const fs::path& f, const TItemDoPacote& item) {
  fs::path relativo;
  for (auto it = item.caminho.begin(); it != item.caminho.end(); ++it) {
    relativo /= *it;
    const bool pasta = item.pasta || std::next(it) != item.caminho.end();
    switch (Tipo(f / relativo)) {
      case fs::file_type::not_found:
        return {};
      case fs::file_type::symlink:
        return Aspas(relativo) + " é um link na pasta do sistema, e a atualização não segue links";
      case fs::file_type::directory:
        if (!pasta) return "o pacote traz " + Aspas(relativo) + " como arquivo, e na pasta do sistema é uma pasta";
        break;
      case fs::file_type::regular:
        if (pasta) return "o pacote traz " + Aspas(relativo) + " como pasta, e na pasta do sistema é um arquivo";
        break;
      default:
        return Aspas(relativo) + " na pasta do sistema não é um arquivo comum nem uma pasta";
    }
  }
  return {};
}

// Unpacks the package into `novo` and checks it against the program folder;
// why it is refused, empty when it may be applied.
std::string AbreEConferePacote(const fs::path& f, const fs::path& novo, const platform::ZipLimits& limites,
                               std::vector<TItemDoPacote>& itens) {
  const platform::ZipExtractResult aberto = platform::ExtractWholeZipFile(ArquivoPacote(), novo, limites);
  if (!aberto.ok) return aberto.error;
  std::string motivo = ProblemaDoExecutavel(novo, NomeExecutavel, true);
  if (motivo.empty()) motivo = ProblemaDoExecutavel(novo, NomeExecutavelVestra, false);
  if (!motivo.empty()) return motivo;
  try {
    itens = ItensDoPacote(novo);
  } catch (const fs::filesystem_error&) {
    return "não foi possível ler o pacote aberto na pasta " + Aspas(fs::path(PastaDownload) / PastaPacoteAberto);
  }
  for (const auto& item : itens) {
    const std::string primeiro = item.caminho.begin()->string();
    for (const char* reservado : {PastaDownload, NomeExecutavelBackup, NomeExecutavelVestraBackup})
      if (platform::SameText(primeiro, reservado))
        return "o pacote traz " + Aspas(primeiro) + ", nome que a própria atualização usa";
    motivo = ConflitoComAPasta(f, item);
    if (!motivo.empty()) return motivo;
  }
  return {};
}

// ---- the swap and its journal
//
// The swap is a list of steps written whole to a journal on disk before the
// first one is made, so that a swap stopped anywhere (the program killed,
// the machine off) is undone, or finished, by the next start or the next
// attempt before anything is deleted. Each step can be undone, and done
// again, without knowing whether it was made:
//   P  a folder the package brings that the program folder lacks: made;
//      undone by removing it when empty.
//   M  a file moved to a name that is free (a file the package brings anew,
//      an old backup set aside into "anterior"): undone by moving it back
//      when it is at its new name and not at the old one.
//   S  a file the package replaces: its old content first linked (or copied)
//      to its keeper in "anterior", then the new file renamed over it, so
//      that the name never stands empty, the program's own neither; undone
//      by renaming the keeper back over it.
// The program itself is the last step: once it is in place the update is
// whole and the journal is finished; before that, it is undone. The journal
// says what the swap is doing ("trocando", "desfazendo", "concluida"); a
// swap being undone is undone again from the start. A name that cannot be
// looked at (too long, no access) counts as missing (platform::NomeExiste):
// no step takes its place (renames into a name never replace one).

constexpr const char* kCabecalhoDiario = "trelvano-troca 1";

struct TPasso {
  char tipo = 'P';
  fs::path a, b, c;  // relative to the program folder: P a; M a -> b; S new a, name b, keeper c
};

struct TDiario {
  std::string estado;
  std::vector<TPasso> passos;
};

fs::path ArquivoDiario(const fs::path& download) { return download / NomeDiarioAtualizacao; }

std::string TextoDoDiario(const TDiario& d) {
  std::string t = std::string(kCabecalhoDiario) + "\nestado " + d.estado + "\n";
  for (const auto& p : d.passos) {
    t += p.tipo;
    for (const fs::path* c : {&p.a, &p.b, &p.c})
      if (!c->empty()) t += "\t" + c->generic_string();
    t += "\n";
  }
  return t + "fim\n";
}

bool CaminhoDoDiario(const std::string& texto, fs::path& caminho) {
  caminho = fs::path(texto);
  if (texto.empty() || caminho.is_absolute()) return false;
  for (const auto& parte : caminho)
    if (parte == ".." || parte == ".") return false;
  return true;
}

// The journal as written; nullopt when it cannot be read whole.
std::optional<TDiario> LeDiario(const fs::path& arquivo) {
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) return std::nullopt;
  std::string linha;
  if (!std::getline(in, linha) || linha != kCabecalhoDiario) return std::nullopt;
  TDiario d;
  if (!std::getline(in, linha) || linha.rfind("estado ", 0) != 0) return std::nullopt;
  d.estado = linha.substr(7);
  while (std::getline(in, linha)) {
    if (linha == "fim") return d;
    const std::vector<std::string> campos = platform::SplitString(linha, "\t");
    TPasso p;
    const std::size_t esperados = linha.size() == 0 ? 0 : linha[0] == 'P' ? 2 : linha[0] == 'M' ? 3 : linha[0] == 'S' ? 4 : 0;
    if (esperados == 0 || campos.size() != esperados || campos[0].size() != 1) return std::nullopt;
    p.tipo = linha[0];
    if (!CaminhoDoDiario(campos[1], p.a)) return std::nullopt;
    if (esperados > 2 && !CaminhoDoDiario(campos[2], p.b)) return std::nullopt;
    if (esperados > 3 && !CaminhoDoDiario(campos[3], p.c)) return std::nullopt;
    d.passos.push_back(std::move(p));
  }
  return std::nullopt;
}

// Writes the journal whole (a new file synced and renamed over the old), on
// disk before it returns.
bool GravaDiario(const fs::path& download, const TDiario& d) {
  return platform::GravarArquivoPrivado(ArquivoDiario(download), TextoDoDiario(d));
}

// Syncs the content of a regular file; anything else needs no sync.
bool SincronizaSeArquivo(const fs::path& p) {
  return Tipo(p) != fs::file_type::regular || platform::SincronizaArquivo(p);
}

class TTroca {
 public:
  TTroca(fs::path f, fs::path download, const TAoPassoDaTroca& aoPasso)
      : f_(std::move(f)), download_(std::move(download)), aoPasso_(aoPasso) {}

  const fs::path& F() const { return f_; }
  TDiario& Diario() { return diario_; }

  // Each change made to the folders, for whoever watches the swap.
  void Passou() const {
    if (aoPasso_) aoPasso_();
  }

  bool Registra(const std::string& estado) {
    diario_.estado = estado;
    return GravaDiario(download_, diario_);
  }

  // Makes the step; why it failed, empty when it is made.
  std::string Faz(const TPasso& p) {
    switch (p.tipo) {
      case 'P': {
        std::error_code ec;
        if (!fs::create_directory(f_ / p.a, ec)) return "não foi possível criar a pasta " + Aspas(p.a);
        Passou();
        return {};
      }
      case 'M':
        // What is moved in is on the disk before it takes its name.
        if (!SincronizaSeArquivo(f_ / p.a)) return "não foi possível gravar " + Aspas(p.a) + " no disco";
        if (!platform::RenomeiaSemSubstituir(f_ / p.a, f_ / p.b)) return MensagemDoMovimento(p);
        Passou();
        return {};
      default: {
        if (!platform::SincronizaArquivo(f_ / p.a)) return "não foi possível gravar " + Aspas(p.a) + " no disco";
        // The keeper is on the disk before the name is replaced: a power cut
        // in between never leaves the old content kept nowhere.
        const fs::path guarda = (f_ / p.c).parent_path();
        if (!platform::CriaPastasDuraveis(guarda, 0777) || !platform::GuardaComoLink(f_ / p.b, f_ / p.c) ||
            !platform::SincronizaPasta(guarda))
          return "não foi possível retirar " + Aspas(p.b) + " da pasta do sistema";
        Passou();
        if (!platform::Renomeia(f_ / p.a, f_ / p.b))
          return "não foi possível pôr " + Aspas(p.b) + " na pasta do sistema";
        Passou();
        return {};
      }
    }
  }

  // Syncs every folder the steps changed (the program folder's folders that
  // received or lost a name, and those of the download folder), so that the
  // swap, or its undoing, is on the disk before the journal says it ended.
  bool SincronizaPastas() const {
    std::set<fs::path> pastas{f_, download_, download_ / PastaArquivosAnteriores};
    for (const TPasso& p : diario_.passos) {
      pastas.insert((f_ / p.a).parent_path());
      if (p.tipo == 'P') pastas.insert(f_ / p.a);
      if (!p.b.empty()) pastas.insert((f_ / p.b).parent_path());
      if (!p.c.empty()) pastas.insert((f_ / p.c).parent_path());
    }
    bool ok = true;
    for (const fs::path& pasta : pastas)
      if (Tipo(pasta) == fs::file_type::directory) ok = platform::SincronizaPasta(pasta) && ok;
    return ok;
  }

  // Undoes a step that may or may not have been made; false when what it
  // changed could not be put back.
  bool Desfaz(const TPasso& p) {
    std::error_code ec;
    switch (p.tipo) {
      case 'P':
        if (Tipo(f_ / p.a) == fs::file_type::directory && fs::is_empty(f_ / p.a, ec)) {
          if (!fs::remove(f_ / p.a, ec)) return false;
          Passou();
        }
        return true;
      case 'M':
        if (platform::NomeExiste(f_ / p.b) && !platform::NomeExiste(f_ / p.a)) {
          if (!platform::RenomeiaSemSubstituir(f_ / p.b, f_ / p.a)) return false;
          Passou();
        }
        return true;
      default:
        if (!platform::NomeExiste(f_ / p.c)) return true;
        // The keeper and the name are links to one file when the new file
        // never came: the keeper alone goes.
        if (fs::equivalent(f_ / p.c, f_ / p.b, ec)) {
          if (!fs::remove(f_ / p.c, ec)) return false;
        } else if (!platform::Renomeia(f_ / p.c, f_ / p.b)) {
          return false;
        }
        Passou();
        return true;
    }
  }

  // Every step undone, last first; the paths that could not be put back.
  std::vector<std::string> DesfazTudo() {
    std::vector<std::string> falhas;
    for (auto it = diario_.passos.rbegin(); it != diario_.passos.rend(); ++it)
      if (!Desfaz(*it)) falhas.push_back((it->tipo == 'M' ? it->a : it->b).generic_string());
    return falhas;
  }

 private:
  static std::string MensagemDoMovimento(const TPasso& p) {
    if (p.a.begin() != p.a.end() && *p.a.begin() == PastaDownload)
      return "não foi possível pôr " + Aspas(p.b) + " na pasta do sistema";
    return "não foi possível retirar o backup " + Aspas(p.a);
  }

  fs::path f_, download_;
  const TAoPassoDaTroca& aoPasso_;
  TDiario diario_;
};

// The folder of the program and its download folder, held by one update (or
// the undoing of one) at a time: another program on the same folder waits
// for nothing and is told so. The lock goes with the process.
class TTravaDaAtualizacao {
 public:
  explicit TTravaDaAtualizacao(const fs::path& download)
      : fd_(::open(download.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    obtida_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~TTravaDaAtualizacao() {
    if (fd_ >= 0) ::close(fd_);
  }
  TTravaDaAtualizacao(const TTravaDaAtualizacao&) = delete;
  TTravaDaAtualizacao& operator=(const TTravaDaAtualizacao&) = delete;
  bool Obtida() const { return obtida_; }

 private:
  int fd_;
  bool obtida_ = false;
};

// True when the folder holds a file anywhere below it (its folders aside).
bool GuardaArquivos(const fs::path& pasta) {
  std::error_code ec;
  if (Tipo(pasta) != fs::file_type::directory) return platform::NomeExiste(pasta);
  for (auto it = fs::recursive_directory_iterator(pasta, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (Tipo(it->path()) != fs::file_type::directory) return true;
  return static_cast<bool>(ec);
}

// The end of a whole swap: the old executables become the backups, the
// unpacked package and the files replaced go, the journal last.
void Conclui(TTroca& troca, const fs::path& download) {
  const fs::path f = troca.F(), anterior = download / PastaArquivosAnteriores;
  for (const auto& [exe, backup] : {std::pair{NomeExecutavel, NomeExecutavelBackup},
                                    std::pair{NomeExecutavelVestra, NomeExecutavelVestraBackup}})
    if (platform::NomeExiste(anterior / exe) && platform::Renomeia(anterior / exe, f / backup)) troca.Passou();
  // The backups are on the disk before what they were kept as goes.
  platform::SincronizaPasta(f);
  std::error_code ec;
  if (fs::remove_all(download / PastaPacoteAberto, ec) + fs::remove_all(anterior, ec) > 0) troca.Passou();
  fs::remove(ArquivoDiario(download), ec);
  platform::SincronizaPasta(download);
}

// A swap undone whole: the files set aside are back, so the folders of the
// update go, the journal last. False (nothing removed) when a file is still
// kept in "anterior".
bool LimpaDesfeita(TTroca& troca, const fs::path& download) {
  const fs::path anterior = download / PastaArquivosAnteriores;
  // What was put back is on the disk before the journal that would put it
  // back again goes.
  if (GuardaArquivos(anterior) || !troca.SincronizaPastas()) return false;
  std::error_code ec;
  if (fs::remove_all(anterior, ec) + fs::remove_all(download / PastaPacoteAberto, ec) > 0) troca.Passou();
  fs::remove(ArquivoDiario(download), ec);
  platform::SincronizaPasta(download);
  return true;
}

// The journal of a swap that did not end, taken to its end: finished when
// the program is already the new one, undone otherwise. Called with the
// lock held.
TRetomadaAtualizacao RetomaComTrava(const fs::path& f, const fs::path& download, const TAoPassoDaTroca& aoPasso) {
  TRetomadaAtualizacao r;
  if (!platform::NomeExiste(ArquivoDiario(download))) return r;
  r.Havia = true;
  const std::optional<TDiario> lido = LeDiario(ArquivoDiario(download));
  if (!lido) {
    r.Pendente = true;
    r.Erro = "o registro da troca de arquivos " + Aspas(ArquivoDiario(download)) + " não pôde ser lido";
    return r;
  }
  TTroca troca(f, download, aoPasso);
  troca.Diario() = *lido;
  const auto& passos = troca.Diario().passos;
  // The program, the last step, is in place: every step before it was made.
  const bool programaNovo = !passos.empty() && passos.back().tipo != 'P' && passos.back().b == NomeExecutavel &&
                            !platform::NomeExiste(f / passos.back().a) && platform::NomeExiste(f / passos.back().b);
  if (lido->estado == "concluida" || (lido->estado == "trocando" && programaNovo)) {
    if (lido->estado != "concluida" && (!troca.SincronizaPastas() || !troca.Registra("concluida"))) {
      r.Pendente = true;
      r.Erro = "não foi possível gravar o registro da troca de arquivos";
      return r;
    }
    Conclui(troca, download);
    r.Concluida = true;
    return r;
  }
  if (lido->estado != "desfazendo" && !troca.Registra("desfazendo")) {
    r.Pendente = true;
    r.Erro = "não foi possível gravar o registro da troca de arquivos";
    return r;
  }
  const std::vector<std::string> falhas = troca.DesfazTudo();
  if (!falhas.empty() || !LimpaDesfeita(troca, download)) {
    r.Pendente = true;
    r.Erro = falhas.empty() ? "arquivos anteriores continuam na pasta " + Aspas(download / PastaArquivosAnteriores)
                            : "não foi possível restaurar " + platform::JoinStrings(falhas, ", ");
  }
  return r;
}

// The steps of the swap of the checked package, in order: the old backups
// set aside, then each item (a folder before what it holds), the sibling
// program and the program last.
std::vector<TPasso> PlanoDaTroca(const fs::path& f, const std::vector<TItemDoPacote>& itens) {
  const fs::path download = fs::path(PastaDownload), novo = download / PastaPacoteAberto,
                 anterior = download / PastaArquivosAnteriores;
  std::vector<TPasso> passos, executaveis;
  for (const char* backup : {NomeExecutavelBackup, NomeExecutavelVestraBackup})
    if (platform::NomeExiste(f / backup)) passos.push_back({'M', backup, anterior / backup, {}});
  for (const auto& item : itens) {
    const bool existe = platform::NomeExiste(f / item.caminho);
    if (item.pasta) {
      if (!existe) passos.push_back({'P', item.caminho, {}, {}});
      continue;
    }
    TPasso p = existe ? TPasso{'S', novo / item.caminho, item.caminho, anterior / item.caminho}
                      : TPasso{'M', novo / item.caminho, item.caminho, {}};
    const bool executavel = item.caminho == NomeExecutavel || item.caminho == NomeExecutavelVestra;
    (executavel ? executaveis : passos).push_back(std::move(p));
  }
  std::sort(executaveis.begin(), executaveis.end(),
            [](const TPasso& a, const TPasso& b) { return a.b != NomeExecutavel && b.b == NomeExecutavel; });
  passos.insert(passos.end(), executaveis.begin(), executaveis.end());
  return passos;
}

// Moves the checked package into the program folder f; why it failed, empty
// when every file is in place. On a failure every step is undone and
// `naoRestaurados` lists what could not be put back (the journal then stays
// for the next start).
std::string TrocaOsArquivos(const fs::path& f, const fs::path& download, const std::vector<TItemDoPacote>& itens,
                            const TAoPassoDaTroca& aoPasso, std::vector<std::string>& naoRestaurados) {
  const fs::path anterior = download / PastaArquivosAnteriores;
  TTroca troca(f, download, aoPasso);
  troca.Diario().passos = PlanoDaTroca(f, itens);
  std::error_code ec;
  if (!fs::create_directory(anterior, ec)) return "não foi possível criar a pasta " + Aspas(anterior);
  if (!troca.Registra("trocando")) {
    fs::remove(anterior, ec);
    return "não foi possível gravar o registro da troca de arquivos";
  }
  troca.Passou();
  for (const TPasso& p : troca.Diario().passos) {
    const std::string motivo = troca.Faz(p);
    if (motivo.empty()) continue;
    if (!troca.Registra("desfazendo")) {
      naoRestaurados.push_back(ArquivoDiario(download).generic_string());
      return motivo;
    }
    naoRestaurados = troca.DesfazTudo();
    if (naoRestaurados.empty() && !LimpaDesfeita(troca, download)) naoRestaurados.push_back(anterior.generic_string());
    return motivo;
  }
  // Every file moved in, and every folder changed, is on the disk before the
  // journal says the swap is whole.
  if (!troca.SincronizaPastas() || !troca.Registra("concluida")) {
    // The program is in place: the next start finishes what is left.
    return {};
  }
  Conclui(troca, download);
  return {};
}

}  // namespace

fs::path ObterDiretorioDoExecutavel() { return platform::AppFolder(); }

fs::path ArquivoPacote() { return ObterDiretorioDoExecutavel() / PastaDownload / NomePacote; }

void ApagaBackupsAtualizacao() {
  // A swap that did not end is taken to its end first; while it cannot be,
  // the backups may be the only copies of the program.
  if (RetomaAtualizacaoInterrompida().Pendente) return;
  const fs::path f = ObterDiretorioDoExecutavel();
  ApagaSeExiste(f / NomeExecutavelBackup);
  ApagaSeExiste(f / NomeExecutavelVestraBackup);
}

void ApagaPacoteAnterior() { ApagaSeExiste(ArquivoPacote()); }

bool SalvaPacoteDaResposta(const std::string& resposta) {
  bool salvo = false;
  // The members are looked for at every depth, level by level: a reply
  // nested deeper than any the server sends is refused before it is walked.
  if (platform::AninhamentoJson(resposta) > platform::kMaiorAninhamentoJson) return false;
  try {
    const nlohmann::json j = nlohmann::json::parse(resposta);
    ParaCadaMembroUpdate(j, [&](const nlohmann::json& valor) {
      // The writer makes the download folder when missing, synced into its
      // parent, and throws when the file is not on the disk whole.
      platform::GravarArquivoInteiro(ArquivoPacote(), platform::DecodeBase64(ComoTexto(valor)), false);
      salvo = true;
    });
  } catch (const std::exception&) {
    // The result reached so far stands.
  }
  return salvo;
}

bool BaixaAtualizacao() {
  try {
    TRestEntityTrelvano rest(CaminhoPacoteServidor, false);
    return SalvaPacoteDaResposta(rest.getFileUpdate());
  } catch (const std::exception&) {
    return false;
  }
}

TRetomadaAtualizacao RetomaAtualizacaoInterrompida(const TAoPassoDaTroca& aoPasso) {
  const fs::path f = ObterDiretorioDoExecutavel(), download = f / PastaDownload;
  TRetomadaAtualizacao r;
  if (Tipo(download) != fs::file_type::directory) return r;
  TTravaDaAtualizacao trava(download);
  if (!trava.Obtida()) {
    r.Pendente = platform::NomeExiste(ArquivoDiario(download));
    r.Havia = r.Pendente;
    r.Erro = "outro programa está atualizando o sistema nesta pasta";
    return r;
  }
  return RetomaComTrava(f, download, aoPasso);
}

TResultadoAtualizacao AplicaAtualizacao(std::atomic<bool>& aplicada, const platform::ZipLimits& limites,
                                        const TAoPassoDaTroca& aoPasso) {
  const fs::path f = ObterDiretorioDoExecutavel();
  const fs::path download = f / PastaDownload;
  const fs::path novo = download / PastaPacoteAberto, anterior = download / PastaArquivosAnteriores;
  TResultadoAtualizacao resultado;
  std::error_code ec;
  if (Tipo(download) != fs::file_type::directory) {
    resultado.Erro = "A pasta " + Aspas(PastaDownload) + " do sistema não é uma pasta comum; nada foi alterado.";
    return resultado;
  }
  TTravaDaAtualizacao trava(download);
  if (!trava.Obtida()) {
    resultado.Erro = "Outro programa está atualizando o sistema nesta pasta; nada foi alterado.";
    return resultado;
  }
  // A swap that did not end is taken to its end first: nothing it kept is
  // deleted before.
  const TRetomadaAtualizacao retomada = RetomaComTrava(f, download, aoPasso);
  if (retomada.Pendente) {
    resultado.Erro = "Uma atualização anterior não terminou e não pôde ser desfeita: " + retomada.Erro +
                     ". Nenhum arquivo do sistema foi alterado.";
    return resultado;
  }
  // The package unpacked by an attempt that did not get to the swap; files
  // set aside outside any journal (left by an older program) are kept under
  // another name.
  fs::remove_all(novo, ec);
  if (GuardaArquivos(anterior)) {
    fs::path guardada;
    for (int i = 1;
         platform::NomeExiste(guardada = download / (std::string(PastaArquivosAnteriores) + "-" + std::to_string(i)));
         ++i) {
    }
    fs::rename(anterior, guardada, ec);
    if (ec) {
      resultado.Erro = "A pasta " + Aspas(anterior) + " guarda arquivos de uma atualização que não terminou; nada foi alterado.";
      return resultado;
    }
  } else {
    fs::remove_all(anterior, ec);
  }

  std::vector<TItemDoPacote> itens;
  std::string motivo = AbreEConferePacote(f, novo, limites, itens);
  if (!motivo.empty()) {
    fs::remove_all(novo, ec);
    resultado.Erro = "O pacote de atualização foi recusado: " + motivo + ". Nenhum arquivo do sistema foi alterado.";
    return resultado;
  }

  aplicada = true;
  std::vector<std::string> naoRestaurados;
  motivo = TrocaOsArquivos(f, download, itens, aoPasso, naoRestaurados);
  if (motivo.empty()) {
    resultado.Aplicada = true;
    return resultado;
  }
  aplicada = false;
  resultado.Erro = "Não foi possível instalar a atualização: " + motivo + ". ";
  if (naoRestaurados.empty()) {
    resultado.Erro += "Os arquivos anteriores foram restaurados.";
  } else {
    resultado.Erro += "Não foi possível restaurar " + platform::JoinStrings(naoRestaurados, ", ") +
                      "; os arquivos anteriores estão na pasta " + Aspas(anterior) +
                      " e serão restaurados quando o sistema for iniciado.";
  }
  return resultado;
}

bool ReiniciaSistema() {
  const fs::path f = ObterDiretorioDoExecutavel();
  const fs::path exe = f / NomeExecutavel;
  std::error_code ec;
  if (!fs::exists(exe, ec)) return false;
  return platform::Shell()->StartProcess(exe.string(), {}, f.string());
}

}  // namespace app
