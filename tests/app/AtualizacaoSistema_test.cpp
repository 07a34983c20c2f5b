#include "app/AtualizacaoSistema.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>

#include "platform/Base64.h"
#include "platform/System.h"
#include "platform/Zip.h"
#include "support/RegistroDeDisco.h"
#include "support/TempDir.h"

namespace app_AtualizacaoSistema_test {

namespace fs = std::filesystem;

namespace {

std::string Le(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Grava(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << s;
}

void GravaExecutavel(const fs::path& p, const std::string& s) {
  Grava(p, s);
  fs::permissions(p, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
}

// Contents the update takes for programs: an ELF executable or a script.
std::string Elf(const std::string& resto) { return std::string("\x7f" "ELF", 4) + resto; }
std::string Script(const std::string& resto) { return "#!/bin/sh\n" + resto; }

// An entry of a package built with libzip: `modo` the Unix type and
// permissions stored with it (0: libzip's own).
struct TEntrada {
  std::string nome;
  std::string dados;
  zip_uint32_t modo = 0;
};

std::string Zip(const std::vector<TEntrada>& entradas) {
  // libzip writes nothing at all for an archive without entries.
  if (entradas.empty()) return platform::ZipToBytes({});
  zip_error_t erro;
  zip_error_init(&erro);
  zip_source_t* memoria = zip_source_buffer_create(nullptr, 0, 0, &erro);
  zip_t* za = zip_open_from_source(memoria, ZIP_TRUNCATE, &erro);
  if (!za) throw std::runtime_error("zip_open_from_source");
  zip_source_keep(memoria);
  for (const auto& e : entradas) {
    zip_source_t* dados = zip_source_buffer(za, e.dados.data(), e.dados.size(), 0);
    const zip_int64_t i = zip_file_add(za, e.nome.c_str(), dados, ZIP_FL_ENC_UTF_8);
    if (i < 0) throw std::runtime_error("zip_file_add " + e.nome + ": " + zip_strerror(za));
    if (e.modo) zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX, e.modo << 16);
  }
  if (zip_close(za) != 0) throw std::runtime_error("zip_close");
  zip_source_open(memoria);
  zip_source_seek(memoria, 0, SEEK_END);
  std::string bytes(static_cast<size_t>(zip_source_tell(memoria)), '\0');
  zip_source_seek(memoria, 0, SEEK_SET);
  zip_source_read(memoria, bytes.data(), bytes.size());
  zip_source_close(memoria);
  zip_source_free(memoria);
  return bytes;
}

// libzip refuses to write two entries of one name: the test writes a
// stand-in name of the same length and changes it in the written bytes (the
// local header and the central directory).
std::string TrocaNome(std::string zip, const std::string& de, const std::string& para) {
  int trocas = 0;
  for (size_t p = zip.find(de); p != std::string::npos; p = zip.find(de, p + para.size()), ++trocas)
    zip.replace(p, de.size(), para);
  if (trocas != 2) throw std::runtime_error("nome não encontrado duas vezes: " + de);
  return zip;
}

// The uncompressed size the archive declares for its entries, written into
// the local headers and the central directory.
std::string DeclaraTamanho(std::string zip, const std::string& nome, std::uint32_t tamanho) {
  const auto escreve = [&](size_t p) {
    for (int i = 0; i < 4; ++i) zip[p + i] = static_cast<char>((tamanho >> (8 * i)) & 0xFF);
  };
  int trocas = 0;
  for (size_t p = zip.find(nome); p != std::string::npos; p = zip.find(nome, p + 1)) {
    if (p >= 30 && zip.compare(p - 30, 4, "PK\x03\x04", 4) == 0) escreve(p - 30 + 22), ++trocas;
    if (p >= 46 && zip.compare(p - 46, 4, "PK\x01\x02", 4) == 0) escreve(p - 46 + 24), ++trocas;
  }
  if (trocas != 2) throw std::runtime_error("cabeçalhos não encontrados: " + nome);
  return zip;
}

// The program folder as the test sees it: every path (outside the download
// folder) with its kind, its content, and whether it is executable.
using TRetrato = std::map<std::string, std::string>;

std::string Descreve(const fs::path& p) {
  const auto st = fs::symlink_status(p);
  if (fs::is_symlink(st)) return "link para " + fs::read_symlink(p).string();
  if (fs::is_directory(st)) return "pasta";
  const bool x = (st.permissions() & fs::perms::owner_exec) != fs::perms::none;
  return std::string(x ? "executável: " : "arquivo: ") + Le(p);
}

TRetrato Retrato(const fs::path& f) {
  TRetrato r;
  for (auto it = fs::recursive_directory_iterator(f); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path rel = it->path().lexically_relative(f);
    if (rel == app::PastaDownload) {
      it.disable_recursion_pending();
      continue;
    }
    r[rel.generic_string()] = Descreve(it->path());
  }
  return r;
}

// The folder a package applied leaves: the old executables as backups (a
// "vestra" the package does not bring stays), the package's files in place.
TRetrato RetratoAplicado(TRetrato r, const std::vector<TEntrada>& entradas) {
  std::map<std::string, std::string> novos;
  for (const auto& e : entradas) novos[e.nome] = e.dados;
  for (const auto& [exe, backup] : {std::pair{app::NomeExecutavel, app::NomeExecutavelBackup},
                                    std::pair{app::NomeExecutavelVestra, app::NomeExecutavelVestraBackup}}) {
    r.erase(backup);
    if (novos.count(exe) && r.count(exe)) r[backup] = r[exe];
  }
  for (const auto& [nome, dados] : novos) {
    for (fs::path p = fs::path(nome).parent_path(); !p.empty(); p = p.parent_path()) r[p.generic_string()] = "pasta";
    const bool exe = nome == app::NomeExecutavel || nome == app::NomeExecutavelVestra;
    r[nome] = std::string(exe ? "executável: " : "arquivo: ") + dados;
  }
  return r;
}

class AtualizacaoSistema : public ::testing::Test {
 protected:
  testsupport::ScopedAppHome home;
  fs::path F() const { return home.path(); }

  void ExecutaveisAtuais() {
    Grava(F() / app::NomeExecutavel, "programa antigo");
    Grava(F() / app::NomeExecutavelVestra, "vestra antigo");
  }
  // An installed program: executables, a file, schemas in a folder.
  void ProgramaInstalado() {
    GravaExecutavel(F() / app::NomeExecutavel, Script("echo 7.01\n"));
    GravaExecutavel(F() / app::NomeExecutavelVestra, Script("echo vestra 7.01\n"));
    Grava(F() / "lib.txt", "biblioteca 7.01");
    Grava(F() / "Schemas/NFe/nfe.xsd", "<xs:schema versao=\"7.01\"/>");
  }
  void PacoteNoDisco(const std::string& bytes) { Grava(app::ArquivoPacote(), bytes); }
  static std::string Pacote(const std::vector<platform::ZipEntry>& entradas) {
    return platform::ZipToBytes(entradas);
  }
  static std::string ProgramaNovo() { return Elf(std::string(4000, 'N') + "programa novo"); }
  static std::string PacoteBom() {
    return Pacote({{app::NomeExecutavel, ProgramaNovo()},
                   {app::NomeExecutavelVestra, Script("vestra novo")},
                   {"Schemas/novo.xsd", "<xs:schema/>"}});
  }
  // Only the package is left in the download folder: nothing unpacked, no
  // file set aside.
  void SoOPacoteNoDownload() {
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(F() / app::PastaDownload)) nomes.push_back(e.path().filename());
    EXPECT_EQ(nomes, std::vector<std::string>{app::NomePacote});
  }
};

TEST_F(AtualizacaoSistema, SalvaOPacoteDoMembroUpdateEmQualquerCaixaEProfundidade) {
  const std::string zip = PacoteBom();
  const std::string b64 = platform::EncodeBase64(zip);
  for (const std::string& resposta :
       {"{\"UPDATE\":\"" + b64 + "\"}", "{\"result\":[{\"update\":\"" + b64 + "\"}]}"}) {
    fs::remove(app::ArquivoPacote());
    EXPECT_TRUE(app::SalvaPacoteDaResposta(resposta));
    EXPECT_EQ(Le(app::ArquivoPacote()), zip);
  }
}

TEST_F(AtualizacaoSistema, RespostaSemPacoteNaoSalvaNada) {
  // The last one nests far deeper than any reply: walked level by level it
  // once exhausted the stack and ended the program.
  const std::string funda = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  for (const std::string& resposta :
       {std::string(), std::string("ERRO. falhou"), std::string("{\"OUTRO\":\"QUJD\"}"),
        std::string("{\"UPDATE\":\"@@@\"}"), std::string("[1,2"), funda}) {
    EXPECT_FALSE(app::SalvaPacoteDaResposta(resposta)) << resposta.substr(0, 40);
    EXPECT_FALSE(fs::exists(app::ArquivoPacote())) << resposta.substr(0, 40);
  }
}

TEST_F(AtualizacaoSistema, PacoteAnteriorEBackupsSaoApagados) {
  PacoteNoDisco("velho");
  Grava(F() / app::NomeExecutavelBackup, "b1");
  Grava(F() / app::NomeExecutavelVestraBackup, "b2");
  app::ApagaPacoteAnterior();
  app::ApagaBackupsAtualizacao();
  EXPECT_FALSE(fs::exists(app::ArquivoPacote()));
  EXPECT_FALSE(fs::exists(F() / app::NomeExecutavelBackup));
  EXPECT_FALSE(fs::exists(F() / app::NomeExecutavelVestraBackup));
}

TEST_F(AtualizacaoSistema, AplicaOPacoteGuardandoOsExecutaveis) {
  ExecutaveisAtuais();
  Grava(F() / app::NomeExecutavelBackup, "backup de outra atualizacao");
  PacoteNoDisco(PacoteBom());
  std::atomic<bool> aplicada{false};
  const auto r = app::AplicaAtualizacao(aplicada);
  EXPECT_TRUE(r.Aplicada) << r.Erro;
  EXPECT_TRUE(aplicada);
  EXPECT_EQ(Le(F() / app::NomeExecutavel), ProgramaNovo());
  EXPECT_EQ(Le(F() / app::NomeExecutavelVestra), Script("vestra novo"));
  EXPECT_EQ(Le(F() / "Schemas/novo.xsd"), "<xs:schema/>");
  EXPECT_EQ(Le(F() / app::NomeExecutavelBackup), "programa antigo");
  EXPECT_EQ(Le(F() / app::NomeExecutavelVestraBackup), "vestra antigo");
  const auto perms = fs::status(F() / app::NomeExecutavel).permissions();
  EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
  SoOPacoteNoDownload();
}

// A power cut after the journal says the swap is whole must find every file
// of the package whole: each file moved in was synced before it took its
// name, and each folder it changed synced after, before the journal's last
// write ("concluida").
TEST_F(AtualizacaoSistema, CadaArquivoMovidoEstaNoDiscoAntesDoRegistroDizerConcluida) {
  ProgramaInstalado();
  const std::vector<std::string> nomes = {app::NomeExecutavel, app::NomeExecutavelVestra, "lib.txt",
                                          "Schemas/NFe/nfe.xsd", "Novidades/leia.txt"};
  std::vector<platform::ZipEntry> entradas;
  for (const auto& n : nomes) entradas.push_back({n, n == app::NomeExecutavel ? ProgramaNovo() : Script(n + " 7.02")});
  PacoteNoDisco(Pacote(entradas));
  testsupport::RegistroDeDisco disco;
  std::atomic<bool> aplicada{false};
  const auto r = app::AplicaAtualizacao(aplicada);
  ASSERT_TRUE(r.Aplicada) << r.Erro;
  const auto eventos = disco.Eventos();
  const auto normal = [](const fs::path& p) { return testsupport::RegistroDeDisco::Normal(p); };
  const fs::path diario = normal(F() / app::PastaDownload / app::NomeDiarioAtualizacao);
  std::size_t concluida = 0;  // the journal's last write
  for (std::size_t i = 0; i < eventos.size(); ++i)
    if (eventos[i].passo == platform::TPassoDeDisco::Renomeado && eventos[i].caminho == diario) concluida = i;
  ASSERT_GT(concluida, 0u);
  for (const auto& n : nomes) {
    SCOPED_TRACE(n);
    const fs::path destino = normal(F() / n),
                   novo = normal(F() / app::PastaDownload / app::PastaPacoteAberto / n);
    std::size_t sincronizado = eventos.size(), movido = eventos.size(), pasta = eventos.size();
    for (std::size_t i = 0; i < eventos.size(); ++i) {
      const auto& e = eventos[i];
      if (e.passo == platform::TPassoDeDisco::ArquivoSincronizado && e.caminho == novo && movido == eventos.size())
        sincronizado = i;
      if (e.passo == platform::TPassoDeDisco::Renomeado && e.caminho == destino) movido = i;
      if (e.passo == platform::TPassoDeDisco::PastaSincronizada && e.caminho == destino.parent_path() &&
          movido < i && pasta == eventos.size())
        pasta = i;
    }
    EXPECT_LT(sincronizado, movido) << "synced before it took its name";
    EXPECT_LT(movido, pasta) << "its folder synced after";
    EXPECT_LT(pasta, concluida) << "both before the journal says the swap is whole";
    EXPECT_EQ(Le(F() / n), entradas[static_cast<std::size_t>(&n - nomes.data())].data);
  }
}

TEST_F(AtualizacaoSistema, SemVestraSoOProgramaEGuardado) {
  Grava(F() / app::NomeExecutavel, "programa antigo");
  PacoteNoDisco(Pacote({{app::NomeExecutavel, Script("programa novo")}}));
  std::atomic<bool> aplicada{false};
  EXPECT_TRUE(app::AplicaAtualizacao(aplicada).Aplicada);
  EXPECT_EQ(Le(F() / app::NomeExecutavelBackup), "programa antigo");
  EXPECT_FALSE(fs::exists(F() / app::NomeExecutavelVestraBackup));
  EXPECT_EQ(Le(F() / app::NomeExecutavel), Script("programa novo"));
}

// A package that cannot be unpacked replaces nothing, and the login does not
// restart the program it left as it was.
TEST_F(AtualizacaoSistema, PacoteCorrompidoDevolveOsExecutaveisAntigos) {
  std::string truncado = PacoteBom();
  truncado.resize(truncado.size() / 2);
  std::string alterado = PacoteBom();
  for (std::size_t i = 60; i < 200 && i < alterado.size(); ++i) alterado[i] = static_cast<char>(alterado[i] ^ 0x5A);
  for (const std::string& ruim : {truncado, alterado, std::string("isto nao e um zip")}) {
    ExecutaveisAtuais();
    fs::remove(F() / "Schemas/novo.xsd");
    PacoteNoDisco(ruim);
    std::atomic<bool> aplicada{false};
    const auto r = app::AplicaAtualizacao(aplicada);
    EXPECT_FALSE(r.Aplicada);
    EXPECT_NE(r.Erro.find("O pacote de atualização foi recusado: "), std::string::npos) << r.Erro;
    EXPECT_NE(r.Erro.find("corrompid"), std::string::npos) << r.Erro;
    EXPECT_FALSE(aplicada);
    EXPECT_EQ(Le(F() / app::NomeExecutavel), "programa antigo");
    EXPECT_EQ(Le(F() / app::NomeExecutavelVestra), "vestra antigo");
    EXPECT_FALSE(fs::exists(F() / "Schemas/novo.xsd"));
    SoOPacoteNoDownload();
  }
}

TEST_F(AtualizacaoSistema, PacoteComEntradaInseguraERecusado) {
  testsupport::TempDir fora;
  for (const std::string& nome : {std::string("../fora.txt"), std::string("a/../../fora.txt"),
                                  (fora.path() / "fora.txt").string()}) {
    ExecutaveisAtuais();
    PacoteNoDisco(Pacote({{app::NomeExecutavel, Script("programa novo")}, {nome, "intruso"}}));
    std::atomic<bool> aplicada{false};
    const auto r = app::AplicaAtualizacao(aplicada);
    EXPECT_FALSE(r.Aplicada) << nome;
    EXPECT_EQ(Le(F() / app::NomeExecutavel), "programa antigo") << nome;
    EXPECT_FALSE(fs::exists(F().parent_path() / "fora.txt")) << nome;
    EXPECT_FALSE(fs::exists(fora.path() / "fora.txt")) << nome;
  }
}

// Crafted packages against an installed program: after each the folder is
// exactly the old program (the package refused, nothing touched) or exactly
// the new one, and the result says which and, when refused, why.
TEST_F(AtualizacaoSistema, PacotesForjadosDeixamOProgramaAntigoOuONovoInteiro) {
  testsupport::TempDir fora;
  const std::string exe = app::NomeExecutavel, vestra = app::NomeExecutavelVestra;
  const TEntrada programa{exe, Elf("programa 7.02")};
  const std::string grande(64 * 1024, 'g');
  struct TCaso {
    const char* nome;
    std::vector<TEntrada> entradas;  // what the package holds
    const char* motivo;              // part of the error; nullptr: applied
    std::function<std::string(const std::string&)> forja = nullptr;  // changes the written bytes
    platform::ZipLimits limites = app::LimitesDoPacote;
    std::function<void()> prepara = nullptr;  // changes the installed program
  };
  const std::vector<TCaso> casos = {
      {"pacote bom",
       {programa, {vestra, Script("vestra 7.02")}, {"lib.txt", "biblioteca 7.02"}, {"Schemas/NFe/novo.xsd", "<novo/>"},
        {"pasta/nova/leia.txt", "leia"}},
       nullptr},
      {"arquivo onde o sistema tem uma pasta",
       {programa, {"lib.txt", "biblioteca 7.02"}, {"Schemas", "arquivo"}},
       "o pacote traz \"Schemas\" como arquivo, e na pasta do sistema é uma pasta"},
      {"pasta onde o sistema tem um arquivo",
       {programa, {"lib.txt/dentro.txt", "x"}},
       "o pacote traz \"lib.txt\" como pasta, e na pasta do sistema é um arquivo"},
      {"o executável duas vezes",
       {programa, {"lib.txt", "biblioteca 7.02"}, {"trelvanX", Elf("outro")}},
       "o arquivo \"trelvano\" aparece mais de uma vez",
       [](const std::string& z) { return TrocaNome(z, "trelvanX", "trelvano"); }},
      {"nomes que diferem só na caixa",
       {programa, {"lib.txt", "biblioteca 7.02"}, {"LIB.txt", "outra"}},
       "os nomes \"lib.txt\" e \"LIB.txt\" diferem só nas letras maiúsculas e minúsculas"},
      {"pastas que diferem só na caixa",
       {programa, {"Schemas/a.xsd", "a"}, {"schemas/b.xsd", "b"}},
       "diferem só nas letras maiúsculas e minúsculas"},
      {"nomes do pacote iguais aos temporários de antes",
       {programa, {"a.atualizacao", "X"}, {"a", "Y"}},
       nullptr},
      {"pacote sem o executável", {{"lib.txt", "biblioteca 7.02"}}, "não contém o programa \"trelvano\""},
      {"pacote vazio", {}, "não contém o programa \"trelvano\""},
      {"o executável vira pasta", {{exe + "/x", "x"}}, "\"trelvano\" não é um arquivo de programa, é uma pasta"},
      {"o executável como arquivo e como pasta",
       {programa, {exe + "/x", "x"}},
       "\"trelvano\" aparece como arquivo e como pasta"},
      {"vestra vira pasta", {programa, {vestra + "/x", "x"}}, "\"vestra\" não é um arquivo de programa, é uma pasta"},
      {"executável que não é programa", {{exe, "programa 7.02"}}, "\"trelvano\" não é um programa executável"},
      {"executável guardado como link", {{exe, "/bin/sh", S_IFLNK | 0777}}, "\"trelvano\" não é um programa executável"},
      {"executável sem permissão de execução no pacote", {{exe, Elf("programa 7.02"), S_IFREG | 0644}}, nullptr},
      {"link na pasta do programa",
       {programa, {"Schemas/novo.xsd", "<novo/>"}},
       "\"Schemas\" é um link na pasta do sistema, e a atualização não segue links",
       nullptr, app::LimitesDoPacote,
       [&] {
         fs::remove_all(F() / "Schemas");
         fs::create_directory_symlink(fora.path(), F() / "Schemas");
       }},
      {"link no lugar de um arquivo",
       {programa, {"lib.txt", "biblioteca 7.02"}},
       "\"lib.txt\" é um link na pasta do sistema",
       nullptr, app::LimitesDoPacote,
       [&] {
         fs::remove(F() / "lib.txt");
         fs::create_symlink(fora.path() / "alvo.txt", F() / "lib.txt");
       }},
      {"nome da própria atualização", {programa, {app::NomeExecutavelBackup, "x"}}, "nome que a própria atualização usa"},
      {"pasta de download no pacote", {programa, {"UPDOWNLOAD/Atualizacao.zip", "x"}},
       "nome que a própria atualização usa"},
      {"nome fora da pasta", {programa, {"..\\fora.txt", "x"}}, "aponta para fora da pasta de destino"},
      {"nome com unidade", {programa, {"C:/fora.txt", "x"}}, "aponta para fora da pasta de destino"},
      {"entrada declarada enorme",
       {programa, {"enorme.bin", "pouco"}},
       "o arquivo \"enorme.bin\" passa do tamanho permitido de 512 MB",
       [](const std::string& z) { return DeclaraTamanho(z, "enorme.bin", 0x7FFFFFF0u); }},
      {"entrada acima do limite", {programa, {"grande.bin", grande}},
       "o arquivo \"grande.bin\" passa do tamanho permitido de 16 KB", nullptr, {16 * 1024, 1 << 20}},
      {"entradas juntas acima do limite",
       {programa, {"a.bin", grande}, {"b.bin", grande}},
       "os arquivos passam juntos do tamanho permitido de 100 KB", nullptr, {64 * 1024, 100 * 1024}},
      {"tamanho declarado menor que os dados",
       {programa, {"grande.bin", grande}},
       "o arquivo \"grande.bin\" passa do tamanho permitido de 16 KB",
       [](const std::string& z) { return DeclaraTamanho(z, "grande.bin", 100); },
       {16 * 1024, 1 << 20}},
      {"pacote truncado", {programa, {"lib.txt", std::string(3000, 'l')}}, "corrompido",
       [](const std::string& z) { return z.substr(0, z.size() - 30); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fs::remove_all(F());
    fs::create_directories(F());
    fs::remove_all(fora.path());
    fs::create_directories(fora.path());
    ProgramaInstalado();
    if (c.prepara) c.prepara();
    const TRetrato antes = Retrato(F());
    const std::string zip = Zip(c.entradas);
    PacoteNoDisco(c.forja ? c.forja(zip) : zip);

    std::atomic<bool> aplicada{false};
    const auto r = app::AplicaAtualizacao(aplicada, c.limites);

    EXPECT_EQ(r.Aplicada, c.motivo == nullptr) << r.Erro;
    EXPECT_EQ(aplicada.load(), r.Aplicada);
    if (c.motivo) {
      EXPECT_EQ(Retrato(F()), antes);
      EXPECT_NE(r.Erro.find(c.motivo), std::string::npos) << r.Erro;
      EXPECT_EQ(r.Erro.rfind("O pacote de atualização foi recusado: ", 0), 0u) << r.Erro;
    } else {
      EXPECT_EQ(Retrato(F()), RetratoAplicado(antes, c.entradas));
      EXPECT_EQ(r.Erro, "");
    }
    EXPECT_TRUE(fs::is_empty(fora.path()));
    SoOPacoteNoDownload();
  }
}

// A move that fails halfway through the swap, when files are already
// replaced, backed up and folders made, puts every one of them back. Here
// the failure is a name the folder of the replaced files cannot hold: its
// path there passes the system's limit, while in the program folder and in
// the unpacked package it does not.
TEST_F(AtualizacaoSistema, FalhaNoMeioDaTrocaDevolveTudoOQueTocou) {
  ProgramaInstalado();
  Grava(F() / app::NomeExecutavelBackup, "backup de outra atualizacao");
  const size_t maiorCaminho = 4095;  // PATH_MAX less the final NUL
  const size_t noPacote = (F() / app::PastaDownload / app::PastaPacoteAberto).string().size() + 1;
  // "zz" (last in the package's order) and parts of at most 200 letters.
  std::string longo = "zz";
  const size_t resto = maiorCaminho - noPacote - longo.size(), partes = (resto + 200) / 201;
  for (size_t i = 0; i < partes; ++i)
    longo += "/" + std::string(resto / partes + (i < resto % partes ? 1 : 0) - 1, 'n');
  ASSERT_EQ(noPacote + longo.size(), maiorCaminho);
  ASSERT_GT((F() / app::PastaDownload / app::PastaArquivosAnteriores / longo).string().size(), maiorCaminho);
  Grava(F() / longo, "antigo");
  const TRetrato antes = Retrato(F());
  PacoteNoDisco(Zip({{app::NomeExecutavel, Elf("programa 7.02")},
                     {app::NomeExecutavelVestra, Elf("vestra 7.02")},
                     {"lib.txt", "biblioteca 7.02"},
                     {"Schemas/NFe/novo.xsd", "<novo/>"},
                     {"pasta/nova/leia.txt", "leia"},
                     {longo, "novo"}}));

  std::atomic<bool> aplicada{false};
  const auto r = app::AplicaAtualizacao(aplicada);
  EXPECT_FALSE(r.Aplicada);
  EXPECT_FALSE(aplicada);
  EXPECT_EQ(r.Erro.rfind("Não foi possível instalar a atualização: não foi possível retirar \"zz/", 0), 0u) << r.Erro;
  EXPECT_NE(r.Erro.find("Os arquivos anteriores foram restaurados."), std::string::npos) << r.Erro;
  EXPECT_EQ(Retrato(F()), antes);
  SoOPacoteNoDownload();
}

// Runs `f` in a child process that reports each step of the swap through a
// pipe and, at its k-th, waits there: the test kills it (SIGKILL) as a
// machine stops a program. The number of steps the child made: k when it
// was killed, all of them when it ended first.
int MataNoPasso(int k, const std::function<void(const app::TAoPassoDaTroca&)>& f) {
  int canal[2];
  if (::pipe(canal) != 0) throw std::runtime_error("pipe");
  const pid_t filho = ::fork();
  if (filho < 0) throw std::runtime_error("fork");
  if (filho == 0) {
    ::close(canal[0]);
    int passos = 0;
    f([&] {
      const char um = 1;
      if (::write(canal[1], &um, 1) != 1) ::_exit(3);
      if (++passos == k)
        for (;;) ::pause();
    });
    ::_exit(0);
  }
  ::close(canal[1]);
  int passos = 0;
  char byte;
  while (passos < k && ::read(canal[0], &byte, 1) == 1) ++passos;
  const bool morto = passos == k && ::kill(filho, SIGKILL) == 0;
  ::close(canal[0]);
  int estado = 0;
  ::waitpid(filho, &estado, 0);
  if (morto) {
    EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << "o processo não foi morto no passo " << k;
  } else {
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "o processo terminou mal antes do passo " << k;
  }
  return passos;
}

// The program folder without the backups, as the next start leaves it.
TRetrato SemBackups(TRetrato r) {
  r.erase(app::NomeExecutavelBackup);
  r.erase(app::NomeExecutavelVestraBackup);
  return r;
}

// The swap killed after each change it makes to the folders (a link, a
// rename, a folder made or removed): the next start (the login's first
// step) leaves the old program or the new one whole, and only the package
// in the download folder; a second attempt made right after the kill
// applies the package with nothing of the old program lost (the old
// executables its backups). The undoing killed at each of its own changes
// is taken to its end by the start after it. The package replaces the
// executables, a file and a schema, brings a file into a folder the program
// has and a new folder tree; an old backup is in the way.
TEST_F(AtualizacaoSistema, TrocaMortaEmQualquerPassoDeixaOProgramaAntigoOuONovoInteiro) {
  const std::vector<TEntrada> entradas = {{app::NomeExecutavel, Elf("programa 7.02")},
                                          {app::NomeExecutavelVestra, Script("vestra 7.02")},
                                          {"lib.txt", "biblioteca 7.02"},
                                          {"Schemas/NFe/nfe.xsd", "<xs:schema versao=\"7.02\"/>"},
                                          {"Schemas/NFe/novo.xsd", "<novo/>"},
                                          {"pasta/nova/leia.txt", "leia"}};
  const std::string pacote = Zip(entradas);
  const auto prepara = [&] {
    fs::remove_all(F());
    fs::create_directories(F());
    ProgramaInstalado();
    Grava(F() / app::NomeExecutavelBackup, "backup de outra atualizacao");
    PacoteNoDisco(pacote);
    return Retrato(F());
  };
  const auto aplica = [](const app::TAoPassoDaTroca& aoPasso) {
    std::atomic<bool> aplicada{false};
    (void)app::AplicaAtualizacao(aplicada, app::LimitesDoPacote, aoPasso);
  };
  const auto retoma = [](const app::TAoPassoDaTroca& aoPasso) { (void)app::RetomaAtualizacaoInterrompida(aoPasso); };

  const TRetrato antes = prepara();
  const TRetrato aplicado = RetratoAplicado(antes, entradas);
  const int total = MataNoPasso(std::numeric_limits<int>::max(), aplica);
  ASSERT_EQ(Retrato(F()), aplicado);
  ASSERT_GE(total, 10);
  int desfeitos = 0;
  for (int k = 1; k <= total; ++k) {
    SCOPED_TRACE("morto no passo " + std::to_string(k) + " de " + std::to_string(total));
    prepara();
    ASSERT_EQ(MataNoPasso(k, aplica), k);
    app::ApagaBackupsAtualizacao();
    const TRetrato depois = Retrato(F());
    const bool antigo = depois == SemBackups(antes);
    EXPECT_TRUE(antigo || depois == SemBackups(aplicado)) << "a pasta não é o programa antigo nem o novo";
    desfeitos += antigo;
    SoOPacoteNoDownload();

    prepara();
    ASSERT_EQ(MataNoPasso(k, aplica), k);
    std::atomic<bool> aplicada{false};
    const auto r = app::AplicaAtualizacao(aplicada);
    EXPECT_TRUE(r.Aplicada) << r.Erro;
    // Undone, the old program's executables are the backups; finished, the
    // first attempt's program is.
    const TRetrato segunda = Retrato(F());
    EXPECT_TRUE(segunda == aplicado || (!antigo && segunda == RetratoAplicado(aplicado, entradas)))
        << "a segunda tentativa perdeu o programa antigo";
    SoOPacoteNoDownload();

    // The undoing, or the finishing, killed at each of its own changes: each
    // start after it goes on from there.
    prepara();
    ASSERT_EQ(MataNoPasso(k, aplica), k);
    int retomadas = 0;
    while (MataNoPasso(1, retoma) == 1) ASSERT_LT(++retomadas, 200) << "a retomada não avança";
    app::ApagaBackupsAtualizacao();
    EXPECT_EQ(Retrato(F()), antigo ? SemBackups(antes) : SemBackups(aplicado));
    SoOPacoteNoDownload();
  }
  EXPECT_GT(desfeitos, 0);
  EXPECT_LT(desfeitos, total) << "nenhuma troca morta foi concluída pela retomada";
}

// One update of a folder at a time: while another program holds it (a
// second workstation on the same folder), an attempt is refused with
// nothing changed, and the start leaves that program's swap, and the
// backups, as they are.
TEST_F(AtualizacaoSistema, OutroProgramaAtualizandoAMesmaPasta) {
  ProgramaInstalado();
  Grava(F() / app::NomeExecutavelBackup, "backup de outra atualizacao");
  PacoteNoDisco(PacoteBom());
  ASSERT_EQ(MataNoPasso(5, [](const app::TAoPassoDaTroca& aoPasso) {
              std::atomic<bool> aplicada{false};
              (void)app::AplicaAtualizacao(aplicada, app::LimitesDoPacote, aoPasso);
            }),
            5);
  const TRetrato meio = Retrato(F());
  const auto download = [&] {
    std::map<std::string, std::string> r;
    for (const auto& e : fs::recursive_directory_iterator(F() / app::PastaDownload))
      r[e.path().lexically_relative(F()).generic_string()] = Descreve(e.path());
    return r;
  };
  const auto downloadNoMeio = download();
  {
    const int fd = ::open((F() / app::PastaDownload).c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    std::atomic<bool> aplicada{false};
    const auto r = app::AplicaAtualizacao(aplicada);
    EXPECT_FALSE(r.Aplicada);
    EXPECT_FALSE(aplicada);
    EXPECT_EQ(r.Erro, "Outro programa está atualizando o sistema nesta pasta; nada foi alterado.");
    app::ApagaBackupsAtualizacao();
    const auto retomada = app::RetomaAtualizacaoInterrompida();
    EXPECT_TRUE(retomada.Pendente);
    EXPECT_EQ(Retrato(F()), meio);
    EXPECT_EQ(download(), downloadNoMeio);
    ::close(fd);
  }
  const auto retomada = app::RetomaAtualizacaoInterrompida();
  EXPECT_TRUE(retomada.Havia && !retomada.Pendente) << retomada.Erro;
  std::atomic<bool> aplicada{false};
  EXPECT_TRUE(app::AplicaAtualizacao(aplicada).Aplicada);
  SoOPacoteNoDownload();
}

// A journal that cannot be read leaves everything as it is: the start
// deletes no backup, and an attempt is refused saying why.
TEST_F(AtualizacaoSistema, RegistroIlegivelNaoApagaNada) {
  ProgramaInstalado();
  Grava(F() / app::NomeExecutavelBackup, "backup");
  Grava(F() / app::PastaDownload / app::PastaArquivosAnteriores / "lib.txt", "guardado");
  Grava(F() / app::PastaDownload / app::NomeDiarioAtualizacao, "trelvano-troca 1\nestado trocando\nS\t/etc/x\n");
  PacoteNoDisco(PacoteBom());
  const TRetrato antes = Retrato(F());
  app::ApagaBackupsAtualizacao();
  std::atomic<bool> aplicada{false};
  const auto r = app::AplicaAtualizacao(aplicada);
  EXPECT_FALSE(r.Aplicada);
  EXPECT_EQ(r.Erro.rfind("Uma atualização anterior não terminou e não pôde ser desfeita: o registro da troca", 0), 0u)
      << r.Erro;
  EXPECT_EQ(Retrato(F()), antes);
  EXPECT_EQ(Le(F() / app::PastaDownload / app::PastaArquivosAnteriores / "lib.txt"), "guardado");
}

// Files set aside by an attempt that kept no journal (an older program
// killed in its swap) may be the only copies: a new attempt keeps them
// under another name instead of deleting them.
TEST_F(AtualizacaoSistema, ArquivosGuardadosSemRegistroNaoSaoApagados) {
  ProgramaInstalado();
  Grava(F() / app::PastaDownload / app::PastaArquivosAnteriores / "lib.txt", "a única cópia");
  Grava(F() / app::PastaDownload / app::PastaPacoteAberto / "lib.txt", "pacote aberto antes");
  PacoteNoDisco(PacoteBom());
  std::atomic<bool> aplicada{false};
  const auto r = app::AplicaAtualizacao(aplicada);
  EXPECT_TRUE(r.Aplicada) << r.Erro;
  EXPECT_EQ(Le(F() / app::PastaDownload / (std::string(app::PastaArquivosAnteriores) + "-1") / "lib.txt"),
            "a única cópia");
  EXPECT_FALSE(fs::exists(F() / app::PastaDownload / app::PastaPacoteAberto));
}

class ShellGravador : public platform::IShell {
 public:
  bool OpenDocument(const std::string&) override { return true; }
  bool StartProcess(const std::string& exe, const std::vector<std::string>& args,
                    const std::string& dir) override {
    this->exe = exe;
    this->args = args;
    this->dir = dir;
    return true;
  }
  std::string exe, dir;
  std::vector<std::string> args;
};

TEST_F(AtualizacaoSistema, ReiniciaOProgramaDaPastaQuandoEleExiste) {
  auto shell = std::make_shared<ShellGravador>();
  platform::ScopedShell escopo(shell);
  EXPECT_FALSE(app::ReiniciaSistema());
  EXPECT_TRUE(shell->exe.empty());
  Grava(F() / app::NomeExecutavel, "programa");
  EXPECT_TRUE(app::ReiniciaSistema());
  EXPECT_EQ(fs::path(shell->exe), F() / app::NomeExecutavel);
  EXPECT_EQ(fs::path(shell->dir), F());
}

}  // namespace

}  // namespace app_AtualizacaoSistema_test
