/*
 * Runs one SoftHSM2 token for the process through the softhsm2-util command line. The constructor
 * writes a config into a fresh temporary folder, exports SOFTHSM2_CONF and initialises the token.
 * Import writes a key as PEM and loads it, and the destructor removes the folder.
 */
#include "fakes/SoftToken.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fakes {
namespace fs = std::filesystem;

namespace {

void Run(const std::string& command) {
  // The command's output is discarded, so a failure shows only as the thrown message with the
  // command line.
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("SoftToken: falhou: " + command);
}

}  // namespace

bool SoftToken::Available() {
  return fs::exists(kModule) && std::system("command -v softhsm2-util >/dev/null 2>&1") == 0;
}

SoftToken& SoftToken::Instance() {
  // Built once on the first call and destroyed at exit, which is when the folder goes.
  static SoftToken token;
  return token;
}

SoftToken::SoftToken() {
  std::random_device rd;
  // A random number in the folder name keeps concurrent test processes on separate tokens.
  dir_ = (fs::temp_directory_path() / ("trelvano-token-" + std::to_string(rd()))).string();
  fs::create_directories(dir_ + "/tokens");
  std::string conf = dir_ + "/softhsm2.conf";
  std::ofstream(conf) << "directories.tokendir = " << dir_ << "/tokens\n"
                      << "objectstore.backend = file\nlog.level = ERROR\n";
  // Overwrites any earlier value, and must come before the PKCS#11 module is loaded for the token
  // to be found.
  setenv("SOFTHSM2_CONF", conf.c_str(), 1);
  Run("softhsm2-util --init-token --free --label " + label_ + " --pin " + pin_ + " --so-pin " + soPin_);
}

SoftToken::~SoftToken() {
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string SoftToken::Import(const platform::PrivateKey& key, const std::string& idHex) {
  std::string file = dir_ + "/chave-" + idHex + ".pem";
  std::ofstream(file) << key.Pem();
  Run("softhsm2-util --import " + file + " --token " + label_ + " --label chave" + idHex + " --id " +
      idHex + " --pin " + pin_);
  // The PEM file is deleted once imported; if Run throws, it stays until the destructor removes
  // the folder.
  fs::remove(file);
  return Reference(idHex);
}

std::string SoftToken::Reference(const std::string& idHex) const {
  // The reference is newline-separated key=value lines naming the module, the token label and the
  // object id.
  return std::string("module=") + kModule + "\ntoken=" + label_ + "\nid=" + idHex + "\n";
}

}  // namespace fakes
