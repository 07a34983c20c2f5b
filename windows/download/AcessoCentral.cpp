#include "windows/download/AcessoCentral.h"

#include <random>

#include "admin/GravacaoCentral.h"
#include "server/CNUtils.h"
#include "server/RestEntityTrelvano.h"

namespace download::central {

using platform::TMemTable;

void Declara(TMemTable& t, Campos campos) {
  t.Close();
  t.FieldDefs().Clear();
  for (const auto& c : campos) t.FieldDefs().Add(c.first, c.second);
  t.Open();
}

bool Falhou(const std::string& reply) { return reply.rfind("ERRO", 0) == 0; }

void Le(TMemTable& t, const std::string& sql, const std::string& tabela, const std::string& chave) {
  TRestEntityTrelvano rest(tabela, chave, false);
  // The statement travels in the request's path, escaped as every read of
  // the program escapes it: a value of a reply ("../" in a note's number)
  // never changes the path asked for.
  auto reply = rest.get(t, TCNUtils::adjustParameter(sql));
  if (Falhou(reply)) throw ELeituraCentral(reply);
}

void ExigeSucesso(const std::string& reply) {
  if (!admin::GravouComSucesso(reply))
    throw EErroCentral(reply.empty() ? std::string("o servidor não confirmou a gravação.") : reply);
}

void GravaUmaVez(TRestEntityTrelvano& rest, const std::function<std::string()>& envia) {
  constexpr int kTentativas = 3;
  for (int tentativa = 1;; ++tentativa) {
    const std::string reply = envia();
    const bool perdida = !admin::GravouComSucesso(reply) && rest.rest() && rest.rest()->UltimaInterrompida();
    if (!perdida || tentativa >= kTentativas) return ExigeSucesso(reply);
  }
}

long long PrimeiroInteiro(TMemTable& t, const char* campo) {
  auto* f = t.FindField(campo);
  if (!f || t.RecordCount() < 1) return 0;
  t.First();
  return f->IsNull() ? 0 : f->AsLargeInt();
}

std::string PrimeiroTexto(TMemTable& t, const char* campo) {
  auto* f = t.FindField(campo);
  if (!f || t.RecordCount() < 1) return {};
  t.First();
  return f->AsString();
}

std::string NovaMarca() {
  // Seeded with 64 bits, so that no two processes are likely to share a
  // sequence.
  static thread_local std::mt19937_64 gerador = [] {
    std::random_device fonte;
    return std::mt19937_64((static_cast<uint64_t>(fonte()) << 32) ^ fonte());
  }();
  static const char* hex = "0123456789abcdef";
  std::string marca;
  for (int i = 0; i < 2; ++i)
    for (uint64_t v = gerador(), k = 0; k < 16; ++k, v >>= 4) marca += hex[v & 15];
  return marca;
}

}  // namespace download::central
