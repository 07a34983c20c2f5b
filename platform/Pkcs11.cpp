/*
 * Loads a private key from a PKCS#11 token through libp11. The reference text is parsed into
 * module, token, id and label; the module is loaded once per path and cached with its slot list;
 * the first initialised token that fits the label is chosen; a log-in with the PIN is made when
 * one is needed; and the first private key that fits id and label is returned. LoadPkcs11Key and
 * LogoutPkcs11 both hold the Module's mutex while they use its slots. The returned key keeps a
 * shared_ptr to the Module. Every failure empties OpenSSL's error queue and throws an EPkcs11Error
 * of a given Kind.
 */
#include "platform/Pkcs11.h"

#include <libp11.h>

#include <map>
#include <mutex>
#include <sstream>

#include <openssl/err.h>

#include "platform/Hash.h"
#include "platform/Text.h"

namespace platform {
namespace {

// PKCS#11 return values the callers tell apart.
constexpr unsigned long kPinIncorrect = 0xA0;  // CKR_PIN_INCORRECT
constexpr unsigned long kPinLocked = 0xA4;     // CKR_PIN_LOCKED
constexpr unsigned long kPinLenRange = 0xA2;   // CKR_PIN_LEN_RANGE

struct Reference {
  std::string module, token, id, label;
};

// Lines without '=' are skipped, keys ignore case and spaces, and a repeated key keeps its last
// value. Only module is required; an empty token, id or label later means "any".
Reference Parse(const std::string& text) {
  Reference r;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = LowerCase(Trim(line.substr(0, eq)));
    std::string value = Trim(line.substr(eq + 1));
    if (key == "module") r.module = value;
    else if (key == "token") r.token = value;
    else if (key == "id") r.id = UpperCase(value);
    else if (key == "label") r.label = value;
  }
  if (r.module.empty())
    throw EPkcs11Error(EPkcs11Error::Kind::BadReference, "Referência ao token sem a biblioteca PKCS#11");
  return r;
}

// One loaded PKCS#11 library: loaded once per process and kept (a library
// may be initialised only once), with its slot list.
struct Module {
  // Serialises use of this library's slots and tokens across threads.
  std::mutex mutex;
  PKCS11_CTX* ctx = nullptr;
  PKCS11_SLOT* slots = nullptr;
  unsigned int nslots = 0;
  ~Module() {
    if (slots) PKCS11_release_all_slots(ctx, slots, nslots);
    if (ctx) {
      PKCS11_CTX_unload(ctx);
      PKCS11_CTX_free(ctx);
    }
  }
};

std::shared_ptr<Module> GetModule(const std::string& path) {
  // Kept until the process ends and never destroyed: a PKCS#11 library must
  // not be finalised after its own static data is gone at exit.
  static std::mutex mutex;
  static auto* modules = new std::map<std::string, std::shared_ptr<Module>>();
  std::lock_guard lock(mutex);
  auto it = modules->find(path);
  if (it != modules->end()) return it->second;
  auto m = std::make_shared<Module>();
  m->ctx = PKCS11_CTX_new();
  // The context is freed and nulled here so that ~Module, which runs when m is dropped by the
  // throw, does not unload or free it a second time.
  if (!m->ctx || PKCS11_CTX_load(m->ctx, path.c_str()) != 0) {
    ERR_clear_error();
    if (m->ctx) {
      PKCS11_CTX_free(m->ctx);
      m->ctx = nullptr;
    }
    throw EPkcs11Error(EPkcs11Error::Kind::ModuleNotLoaded, "Biblioteca PKCS#11 não carregada: " + path);
  }
  // On failure m is not cached, so the next call tries again; ~Module then unloads and frees the
  // context.
  if (PKCS11_enumerate_slots(m->ctx, &m->slots, &m->nslots) != 0) {
    ERR_clear_error();
    throw EPkcs11Error(EPkcs11Error::Kind::NoToken, "Nenhum leitor de token encontrado");
  }
  (*modules)[path] = m;
  return m;
}

// Slots without a token, or with an uninitialised one, are skipped. With no token label given, the
// first usable slot wins; otherwise the token's label is trimmed before it is compared, since the
// reference side was trimmed in Parse.
PKCS11_SLOT* FindSlot(Module& m, const Reference& r) {
  for (unsigned int i = 0; i < m.nslots; ++i) {
    PKCS11_SLOT* s = &m.slots[i];
    if (!s->token || !s->token->initialized) continue;
    if (r.token.empty() || (s->token->label && Trim(s->token->label) == r.token)) return s;
  }
  ERR_clear_error();
  throw EPkcs11Error(EPkcs11Error::Kind::NoToken, "Token não encontrado" +
                                                      (r.token.empty() ? std::string() : ": " + r.token));
}

// Takes the reason part of the newest queued error, which the caller compares with the PKCS#11
// values above, and then empties the queue. An empty queue gives 0, which LoadPkcs11Key reports as
// Kind::Other.
unsigned long LastPkcs11Reason() {
  unsigned long e = ERR_peek_last_error();
  ERR_clear_error();
  return ERR_GET_REASON(e);
}

}  // namespace

PrivateKey LoadPkcs11Key(const std::string& reference, const std::string& pin) {
  EnsureOpenSslProviders();
  Reference r = Parse(reference);
  std::shared_ptr<Module> m = GetModule(r.module);
  std::lock_guard lock(m->mutex);
  PKCS11_SLOT* slot = FindSlot(*m, r);
  // A locked PIN is reported before any log-in is tried.
  if (slot->token->userPinLocked)
    throw EPkcs11Error(EPkcs11Error::Kind::PinBlocked, "PIN do token bloqueado");
  if (!pin.empty()) {
    int logged = 0;
    // The return value is ignored: if the check fails, logged stays 0 and the log-in below is
    // still tried.
    PKCS11_is_logged_in(slot, 0, &logged);
    if (!logged && PKCS11_login(slot, 0, pin.c_str()) != 0) {
      unsigned long reason = LastPkcs11Reason();
      // A PIN of the wrong length is treated the same as a wrong PIN.
      if (reason == kPinIncorrect || reason == kPinLenRange) {
        throw EPkcs11Error(EPkcs11Error::Kind::WrongPin, "PIN incorreto", static_cast<uint32_t>(reason));
      }
      if (reason == kPinLocked)
        throw EPkcs11Error(EPkcs11Error::Kind::PinBlocked, "PIN do token bloqueado",
                           static_cast<uint32_t>(reason));
      throw EPkcs11Error(EPkcs11Error::Kind::Other, "Falha ao entrar no token",
                         static_cast<uint32_t>(reason));
    }
  }
  PKCS11_KEY* keys = nullptr;
  unsigned int nkeys = 0;
  if (PKCS11_enumerate_keys(slot->token, &keys, &nkeys) != 0) {
    ERR_clear_error();
    throw EPkcs11Error(EPkcs11Error::Kind::NoKey, "Falha ao listar as chaves do token");
  }
  for (unsigned int i = 0; i < nkeys; ++i) {
    PKCS11_KEY* k = &keys[i];
    // Only private objects are considered. With neither id nor label given, the first private key
    // is taken.
    if (!k->isPrivate) continue;
    std::string id = ToHex(std::string(reinterpret_cast<char*>(k->id), k->id_len), true);
    bool match = (r.id.empty() || id == r.id) && (r.label.empty() || (k->label && r.label == k->label));
    if (!match) continue;
    EVP_PKEY* pkey = PKCS11_get_private_key(k);
    // If the key cannot be fetched, the loop stops here without trying later keys, and the code
    // falls through to the NoKey error.
    if (!pkey) break;
    // The key is marked as hardware, and m keeps the library loaded for as long as any copy of the
    // key lives.
    return PrivateKey(EvpPkeyPtr(pkey), true, m);
  }
  ERR_clear_error();
  throw EPkcs11Error(EPkcs11Error::Kind::NoKey, "Chave privada não encontrada no token");
}

// Every error is swallowed, including a bad reference. If the module has not been loaded yet,
// GetModule loads it and caches it just to log out.
void LogoutPkcs11(const std::string& reference) {
  try {
    Reference r = Parse(reference);
    std::shared_ptr<Module> m = GetModule(r.module);
    std::lock_guard lock(m->mutex);
    PKCS11_logout(FindSlot(*m, r));
  } catch (...) {
  }
  ERR_clear_error();
}

}  // namespace platform
