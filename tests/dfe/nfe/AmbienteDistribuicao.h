#pragma once
// What the distribution exchange tests of both families share: a fresh
// application folder, the fake national service on the loopback mutual-TLS
// server, and a component configured to reach it (service table file in the
// application folder, schema folder, save folders, company certificate, the
// test authority as trusted CA).
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dfe/core/Configuracoes.h"
#include "dfe/core/VORuDFe.h"
#include "dfe/nfe/ConfiguracoesNFe.h"
#include "dfe/nfe/NFeWebService.h"
#include "fakes/FakeDistribuicao.h"
#include "fakes/DFeSSLFacade.h"
#include "fakes/TestPki.h"
#include "fakes/TlsServer.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace testdist {

// Writes the text, creating the file's folder when needed.
inline void GravarArquivo(const std::filesystem::path& p, const std::string& texto) {
  std::filesystem::create_directories(p.parent_path());
  testsupport::WriteFileBytes(p, texto);
}

// Every regular file below a folder, as paths relative to it.
inline std::vector<std::string> ArquivosAbaixo(const std::filesystem::path& pasta) {
  std::vector<std::string> r;
  for (const auto& e : std::filesystem::recursive_directory_iterator(pasta))
    if (e.is_regular_file()) r.push_back(std::filesystem::relative(e.path(), pasta).string());
  std::sort(r.begin(), r.end());
  return r;
}

// The NF-e side of a component, as the distribution service needs it.
class TComponenteNFeTeste : public dfe::TVORuDFe, public dfe::nfe::TComponenteNFe {
 public:
  std::unique_ptr<dfe::TConfiguracoes> CriarConfiguracoes() override {
    return std::make_unique<dfe::nfe::TConfiguracoesNFe>(this);
  }
  std::string GetNomeModeloDFe() override { return dfe::nfe::ModeloDFToSigla(Conf().Geral().ModeloDF()); }
  std::string GetNameSpaceURI() override { return std::string(dfe::nfe::kNameSpaceNFe); }
  std::string NomeServicoToSchema(std::string_view nome) override { return dfe::nfe::NomeServicoToSchemaNFe(nome); }
  void SetStatus(dfe::nfe::TStatusVORuNFe s) override { Status.push_back(s); }
  using dfe::TVORuDFe::LerVersaoDeParams;
  std::string LerVersaoDeParams(dfe::nfe::TLayOut layout) override {
    return dfe::nfe::LerVersaoServicoNFe(*this, layout);
  }

  dfe::nfe::TConfiguracoesNFe& Conf() { return static_cast<dfe::nfe::TConfiguracoesNFe&>(Configuracoes()); }
  std::vector<dfe::nfe::TStatusVORuNFe> Status;
};

struct AmbienteDistribuicao {
  // secao: section of the service table ("NFe_AN_H"); chave: its key
  // ("NFeDistribuicaoDFe_1.01"); schema: a file for the schema folder.
  AmbienteDistribuicao(fakes::FamiliaDist familia, const std::string& recurso, const std::string& secao,
                       const std::string& chave, const std::string& schema)
      : dist(srv, familia) {
    GravarArquivo(home.path() / (recurso + ".ini"), "[" + secao + "]\n" + chave + "=" + dist.Url() + "\n");
    GravarArquivo(pastaSchemas / schema, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>");
    fakes::SharedPki().WriteCaFile((home.path() / "ca.pem").string());
  }

  void Configurar(dfe::TVORuDFe& componente, dfe::TConfiguracoes& conf) const {
    fakes::ConfigurarCertificadoDeTeste(conf);
    conf.WebServices().SetUF("SP");
    conf.WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
    conf.Arquivos().SetPathSchemas(pastaSchemas.string());
    conf.Arquivos().SetPathSalvar(pastaSalvar.string());
    conf.Arquivos().DownloadDFe().PathDownload = pastaDownload.string();
    componente.SSL().ArquivoCA = (home.path() / "ca.pem").string();
  }

  testsupport::ScopedAppHome home;
  std::filesystem::path pastaSchemas = home.path() / "Schemas";
  std::filesystem::path pastaSalvar = home.path() / "Docs";
  std::filesystem::path pastaDownload = home.path() / "Down";
  fakes::TlsServer srv{fakes::SharedPki()};
  fakes::FakeDistribuicao dist;
};

}  // namespace testdist
