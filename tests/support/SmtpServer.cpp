/*
 * Runs an external Python SMTP server script as a child process in a temporary folder, with the
 * test PKI's server certificate and key written next to it, and reads back what it stores. The
 * constructor waits for the child to report its listening port; the destructor ends the process.
 * EscreveConfiguracao writes the program's email.ini for that port. Mensagens reads the stored
 * JSON files in name order, and Bruta reads the raw .eml of one message.
 */
#include "support/SmtpServer.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "fakes/TestPki.h"
#include "support/Processo.h"
#include "support/Caminhos.h"

namespace testsupport {
namespace {

// Reads the whole file as binary; a file that cannot be opened gives an empty string.
std::string Le(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The Debian interpreter carries the Debian package aiosmtpd; an interpreter
// of another installation first in PATH would not.
std::string Python() {
  std::error_code ec;
  // The error_code overload keeps a failing check from throwing; any error falls back to the PATH
  // lookup.
  if (std::filesystem::exists("/usr/bin/python3", ec)) return "/usr/bin/python3";
  return "python3";
}

}  // namespace

SmtpServer::SmtpServer(Modo modo, std::string usuario, std::string senha)
    : saida_(dir_.path() / "recebidas"), modo_(modo), usuario_(std::move(usuario)), senha_(std::move(senha)) {
  std::filesystem::create_directories(saida_);
  const auto& pki = fakes::SharedPki();
  pki.WriteCaFile(caFile().string());
  std::ofstream(dir_.path() / "servidor.pem") << pki.Server().certificate.Pem();
  std::ofstream(dir_.path() / "servidor.key") << pki.Server().key.Pem();
  // Indexed by the numeric value of modo, so this order must follow Modo's enumerators.
  const char* nomes[] = {"starttls", "tls", "semtls"};
  const std::vector<std::string> args = {Python(),
                                         std::string(TRELVANO_SOURCE_DIR) + "/tests/support/servidor_smtp.py",
                                         "--out", saida_.string(),
                                         "--cert", (dir_.path() / "servidor.pem").string(),
                                         "--key", (dir_.path() / "servidor.key").string(),
                                         "--user", usuario_,
                                         "--password", senha_,
                                         "--mode", nomes[static_cast<int>(modo)]};
  std::string porta;
  // porta receives the text the child reports after the marker; stoi throws if that text is not a
  // number.
  pid_ = IniciaProcesso(args, "listening on ", porta, 30);
  port_ = std::stoi(porta);
}

SmtpServer::~SmtpServer() { EncerraProcesso(pid_); }

void SmtpServer::EscreveConfiguracao(const std::filesystem::path& appFolder, const std::string& senha,
                                     const std::string& site) const {
  std::ofstream ini(appFolder / "email.ini");
  // Only TlsImplicito writes TLS; every other mode writes STARTTLS. REMETENTE is the server's
  // user, while SENHA is the password passed in, which may differ from the server's.
  ini << "[SMTP]\nHOST=localhost\nPORTA=" << port_ << "\nSEGURANCA="
      << (modo_ == Modo::TlsImplicito ? "TLS" : "STARTTLS") << "\nREMETENTE=" << usuario_ << "\nSENHA=" << senha
      << "\nCA=" << caFile().string() << "\nTIMEOUT=10000\n[ATIVACAO]\nSITE=" << site << "\n";
}

std::vector<nlohmann::json> SmtpServer::Mensagens() const {
  std::vector<std::filesystem::path> arquivos;
  for (const auto& e : std::filesystem::directory_iterator(saida_))
    if (e.path().extension() == ".json") arquivos.push_back(e.path());
  // Sorting by path makes the order follow the file names rather than the directory's listing
  // order.
  std::sort(arquivos.begin(), arquivos.end());
  std::vector<nlohmann::json> out;
  for (const auto& a : arquivos) out.push_back(nlohmann::json::parse(Le(a)));
  return out;
}

std::string SmtpServer::Bruta(std::size_t i) const {
  char nome[16];
  // i counts from zero while the files count from one, in three digits: i = 0 reads "001.eml", i =
  // 41 reads "042.eml".
  std::snprintf(nome, sizeof nome, "%03zu.eml", i + 1);
  return Le(saida_ / nome);
}

}  // namespace testsupport
