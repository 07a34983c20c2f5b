#pragma once
// What the NFS-e framework tests share: a fresh application folder with a
// municipality table of the test's own (written in Windows-1252 as the
// embedded one), the fake NFS-e service on the loopback TLS server, a
// component configured to reach it (company certificate, the test authority
// as trusted CA, schema and save folders), and registrations of provider
// classes that last for one test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fakes/DFeSSLFacade.h"
#include "fakes/FakeNFSe.h"
#include "fakes/TestPki.h"
#include "fakes/TlsServer.h"
#include "nfse/framework/ProviderManager.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Codepage.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace testnfse {

namespace fs = std::filesystem;

// "Codigo: Descricao" of every row.
inline std::vector<std::string> Linhas(const nfse::TNFSeEventoCollection& erros) {
  std::vector<std::string> r;
  for (int i = 0; i < erros.Count(); ++i) r.push_back(erros.Items(i).Codigo + ": " + erros.Items(i).Descricao);
  return r;
}

inline void GravarTexto(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  testsupport::WriteFileBytes(p, bytes);
}

// A reply of the fake service read from tests/fixtures/<relativo>.
inline fakes::Reply RespostaFixture(const std::string& relativo) {
  return fakes::FakeNFSe::Arquivo(testsupport::Fixture(relativo));
}

// Writes the table (given as UTF-8) in Windows-1252 as the component's
// replacement file in the application folder.
inline void GravarTabelaMunicipios(const fs::path& home, const std::string& textoUtf8) {
  GravarTexto(home / "VORuNFSeServicos.ini", platform::Utf8ToCp1252(textoUtf8));
}

// Registers a creator for a class or base for the life of the object, and
// puts the previous one back.
class RegistroTemporario {
 public:
  RegistroTemporario(const std::string& classe, nfse::TCriadorProvedorNFSe criador)
      : FClasse(classe), FAnterior(nfse::TVORuNFSeProviderManager::RegistrarClasse(classe, criador)) {}
  RegistroTemporario(nfse::TBaseProvedorNFSe base, nfse::TCriadorProvedorNFSe criador)
      : FPorBase(true), FBase(base), FAnterior(nfse::TVORuNFSeProviderManager::RegistrarBase(base, criador)) {}
  ~RegistroTemporario() {
    if (FPorBase)
      nfse::TVORuNFSeProviderManager::RegistrarBase(FBase, FAnterior);
    else
      nfse::TVORuNFSeProviderManager::RegistrarClasse(FClasse, FAnterior);
  }
  RegistroTemporario(const RegistroTemporario&) = delete;
  RegistroTemporario& operator=(const RegistroTemporario&) = delete;

 private:
  bool FPorBase = false;
  std::string FClasse;
  nfse::TBaseProvedorNFSe FBase = nfse::TBaseProvedorNFSe::Proprio;
  nfse::TCriadorProvedorNFSe FAnterior;
};

// Both ABRASF bases built as the plain provider base, so that every row of
// the factory creates an object.
struct BasesAbrasfDeTeste {
  RegistroTemporario v1{nfse::TBaseProvedorNFSe::ABRASFv1, &nfse::CriadorDeProvedor<nfse::TVORuNFSeProvider>};
  RegistroTemporario v2{nfse::TBaseProvedorNFSe::ABRASFv2, &nfse::CriadorDeProvedor<nfse::TVORuNFSeProvider>};
};

// A schema that accepts any content below the named root elements of the
// namespace.
inline std::string SchemaAberto(const std::string& ns, const std::vector<std::string>& raizes) {
  // An empty ns: elements without a namespace.
  std::string xsd = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"" +
                    (ns.empty() ? std::string() : " targetNamespace=\"" + ns + "\"") +
                    " elementFormDefault=\"qualified\">";
  for (const auto& r : raizes)
    xsd += "<xs:element name=\"" + r +
           "\"><xs:complexType><xs:sequence><xs:any processContents=\"skip\" minOccurs=\"0\" "
           "maxOccurs=\"unbounded\"/></xs:sequence><xs:anyAttribute processContents=\"skip\"/></xs:complexType>"
           "</xs:element>";
  return xsd + "</xs:schema>";
}

struct AmbienteNFSe {
  explicit AmbienteNFSe(fakes::TlsServer::Options opcoes = {}) : srv(fakes::SharedPki(), opcoes), servico(srv) {
    fakes::SharedPki().WriteCaFile((home.path() / "ca.pem").string());
  }
  // No request of a test may carry an empty prefixed namespace declaration
  // (the fake service answers it with a fault; this fails the test even
  // where it expected a failure).
  ~AmbienteNFSe() {
    for (const std::string& v : servico.NameSpacesVazios())
      ADD_FAILURE() << "pedido com declaração de namespace vazia (xmlns:p=\"\"): " << v;
  }
  AmbienteNFSe(const AmbienteNFSe&) = delete;
  AmbienteNFSe& operator=(const AmbienteNFSe&) = delete;

  // Certificate, trusted CA, folders and the environment of the tests.
  void Configurar(nfse::TVORuNFSe& c) const {
    auto& conf = c.Configuracoes();
    fakes::ConfigurarCertificadoDeTeste(conf);
    conf.WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taProducao);
    conf.WebServices().SetTimeOut(20000);
    conf.Arquivos().SetPathSchemas(pastaSchemas.string());
    conf.Arquivos().SetPathSalvar(pastaSalvar.string());
    conf.Arquivos().PathNFSe = pastaNFSe.string();
    conf.Geral().Emitente.CNPJ = "11222333000181";
    conf.Geral().Emitente.InscMun = "12345";
    c.SSL().ArquivoCA = (home.path() / "ca.pem").string();
  }

  // Every file the component wrote below the application folder (its save,
  // note, RPS, event and cancellation folders, wherever the settings put
  // them): the path relative to the folder and the bytes, sorted by path.
  // The files the environment itself put there (the municipality table, the
  // CA file and the schemas) are left out.
  struct TArquivoSalvo {
    std::string Caminho;
    std::string Conteudo;
  };
  std::vector<TArquivoSalvo> ArquivosSalvos() const;

  testsupport::ScopedAppHome home;
  fs::path pastaSchemas = home.path() / "Schemas";
  fs::path pastaSalvar = home.path() / "Docs";
  fs::path pastaNFSe = home.path() / "NFSe";
  fakes::TlsServer srv;
  fakes::FakeNFSe servico;
};

// Every regular file below a folder, as paths relative to it, sorted.
inline std::vector<std::string> ArquivosAbaixo(const fs::path& pasta) {
  std::vector<std::string> r;
  std::error_code ec;
  if (!fs::is_directory(pasta, ec)) return r;
  for (const auto& e : fs::recursive_directory_iterator(pasta))
    if (e.is_regular_file()) r.push_back(fs::relative(e.path(), pasta).generic_string());
  std::sort(r.begin(), r.end());
  return r;
}

inline std::vector<AmbienteNFSe::TArquivoSalvo> AmbienteNFSe::ArquivosSalvos() const {
  std::vector<TArquivoSalvo> r;
  const fs::path schemas = fs::relative(pastaSchemas, home.path());
  for (const std::string& relativo : ArquivosAbaixo(home.path())) {
    if (relativo == "VORuNFSeServicos.ini" || relativo == "ca.pem" ||
        relativo.rfind(schemas.generic_string() + "/", 0) == 0)
      continue;
    r.push_back({relativo, testsupport::ReadFileBytes(home.path() / relativo)});
  }
  return r;
}

}  // namespace testnfse
