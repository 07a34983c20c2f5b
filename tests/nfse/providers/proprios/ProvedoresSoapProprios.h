#pragma once
// What the tests of the own-layout SOAP providers share, on the dialect
// harness (AmbienteDialeto: the test municipality on the fake service):
// the secrets kept out of the saved files, and the reading of a note
// through the provider's reader checked field by field.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "nfse/providers/AmbienteProvedores.h"
#include "nfse/support/HarnessDialeto.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "support/Fixtures.h"

namespace testnfse {

// The text of every file the component saved, joined.
inline std::string TextoDosArquivos(const AmbienteNFSe& a) {
  std::string tudo;
  for (const auto& arquivo : a.ArquivosSalvos()) tudo += arquivo.Conteudo;
  return tudo;
}

// An operation run with both save options on: each secret (a password or a
// token, as the request carries it) travels in the request, while the saved
// files (message and envelope) hold "***" in its place.
inline void TestarSegredosForaDosArquivos(const TCasoDialeto& c, const std::function<void(AmbienteDialeto&)>& AExecutar,
                                          const std::vector<std::string>& ASegredos) {
  AmbienteDialeto a(c);
  a.nfse.Configuracoes().Geral().Salvar = true;
  a.nfse.Configuracoes().WebServices().Salvar = true;
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia(200));
  AExecutar(a);
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const std::string enviado = a.servico.Requisicoes()[0].body;
  const std::string salvo = TextoDosArquivos(a);
  EXPECT_NE(salvo.find("***"), std::string::npos);
  for (const std::string& segredo : ASegredos) {
    SCOPED_TRACE(segredo);
    EXPECT_NE(enviado.find(segredo), std::string::npos);
    EXPECT_EQ(salvo.find(segredo), std::string::npos);
  }
}

// The reply of an operation from the text given (a reply with messages,
// an empty answer): what the operation's response holds after it.
inline void ResponderTexto(AmbienteDialeto& a, const std::string& AAcao, const std::string& ACorpoSoap) {
  a.servico.Responder("/ws", AAcao, fakes::FakeNFSe::Soap11(ACorpoSoap));
}

// ---- Fields read -------------------------------------------------------------------------------------

struct TCampoLido {
  const char* nome;
  std::string lido;
  std::string esperado;
};
inline void Conferir(const std::vector<TCampoLido>& campos) {
  for (const auto& c : campos) EXPECT_EQ(c.lido, c.esperado) << c.nome;
}
inline std::string Num(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}
inline std::string DataHora(platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", d); }

// A document read through the provider's reader into a new note.
inline const nfse::TNFSe& LerNota(AmbienteDialeto& a, const std::string& ATexto) {
  a.nfse.NotasFiscais().Clear();
  a.nfse.NotasFiscais().LoadFromString(ATexto, false);
  return a.nfse.NotasFiscais().Items(0).NFSe();
}
inline std::string FixtureNFSe(const std::string& relativo) {
  return testsupport::ReadFileBytes(testsupport::Fixture("nfse/" + relativo));
}

}  // namespace testnfse
