#pragma once
// The national NF-e and CT-e services of a download run over the real
// components: the fake distribution (NF-e and CT-e) and event reception
// services on one loopback mutual-TLS server, the service tables the
// components read from the application folder with the official schemas
// the program installs there, and the company's
// certificate on the central server set to the test authority's client
// certificate (holder 11222333000181); the test authority is one the
// installation trusts. Header-only: only test programs that
// link the server library include it.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dfe/core/AutoridadesDosServicos.h"
#include "dfe/core/SchemasOficiais.h"
#include "fakes/FakeDistribuicao.h"
#include "fakes/FakeEventosNFe.h"
#include "fakes/TestPki.h"
#include "fakes/TlsServer.h"
#include "platform/Base64.h"
#include "platform/MemTable.h"
#include "server/CNUtils.h"
#include "server/RestEntityTrelvano.h"

namespace testsupport {

// Updates one field of the central row whose key field has that value;
// returns the server's reply (a success holds "Sucess:").
inline std::string AlteraCampo(const std::string& tabela, const std::string& campoChave, const std::string& chave,
                               const char* campo, platform::TFieldType tipo, const std::string& valor) {
  platform::TMemTable t;
  t.FieldDefs().Add(campo, tipo);
  t.Open();
  t.Append();
  if (tipo == platform::TFieldType::ftBlob)
    t.FieldByName(campo).SetAsBytes(valor);
  else
    t.FieldByName(campo).SetAsString(valor);
  t.Post();
  TRestEntityTrelvano rest(tabela, campoChave, false);
  return rest.post(t, chave);
}

class ServicosNacionaisFalsos {
 public:
  // Writes "VORuNFeServicos.ini" and "VORuCTeServicos.ini" (homologation,
  // national and SP entries) pointing at the fakes into the application
  // folder, and installs the official schemas there as the program does at
  // start-up: the events are checked against them before they are sent.
  explicit ServicosNacionaisFalsos(const std::filesystem::path& pastaAplicacao) {
    std::ofstream(pastaAplicacao / "VORuNFeServicos.ini")
        << "[NFe_AN_H]\nNFeDistribuicaoDFe_1.01=" << distNFe.Url() << "\nRecepcaoEvento_4.00=" << eventos.Url()
        << "\n[NFe_SP_H]\nRecepcaoEvento_4.00=" << eventos.Url() << "\n";
    std::ofstream(pastaAplicacao / "VORuCTeServicos.ini") << "[CTe_AN_H]\nCTeDistribuicaoDFe_1.00=" << distCTe.Url()
                                                           << "\n";
    EscreveSchemas(pastaAplicacao);
    ConfiaNaAutoridade(pastaAplicacao);
  }

  // The program verifies the services' servers: the fakes' authority goes
  // among the installation's trusted ones ("Certificados/Autoridades").
  static void ConfiaNaAutoridade(const std::filesystem::path& pastaAplicacao) {
    const auto pasta = dfe::PastaAutoridadesDaInstalacao(pastaAplicacao);
    std::filesystem::create_directories(pasta);
    fakes::SharedPki().WriteCaFile((pasta / "servicos-falsos.pem").string());
  }

  // The official schema files in the application folder's "Schemas" folder,
  // as the program installs them at start-up.
  static void EscreveSchemas(const std::filesystem::path& pastaAplicacao) {
    const std::vector<std::string> falhas = dfe::InstalarSchemasOficiais(pastaAplicacao);
    if (!falhas.empty()) throw std::runtime_error(falhas.front());
  }

  // Keeps company `id`'s certificate on the central server: the test
  // authority's client certificate, password "1234". Returns the first
  // refusal of the server, empty when every change was accepted.
  static std::string CertificadoNoServidor(const std::string& id) {
    const std::string pfx = fakes::SharedPki().Pfx(fakes::SharedPki().Client(), "1234");
    return CertificadoNoServidor(id, platform::EncodeBase64(pfx), "1234");
  }

  // The same with the stored text of the PFX (its Base64) and the password
  // given, the password scrambled as the program keeps it (an empty one
  // stays empty).
  static std::string CertificadoNoServidor(const std::string& id, const std::string& pfxBase64,
                                           const std::string& senha) {
    using platform::TFieldType;
    const std::string respostas[] = {
        AlteraCampo("CONFIGURACAO", "CONFIG_FK_EMP", id, "CONFIG_USA_CERTIF_BD", TFieldType::ftString, "S"),
        AlteraCampo("EMPRESA", "EMP_ID", id, "EMP_ARQ_CERTIFICADO", TFieldType::ftBlob, pfxBase64),
        AlteraCampo("EMPRESA", "EMP_ID", id, "EMP_SENHA_CERTIFICADO", TFieldType::ftString,
                    senha.empty() ? "" : TCNUtils::Criptografia("E", senha, ChaveCriptografia))};
    for (const auto& r : respostas)
      if (r.find("Sucess:") == std::string::npos) return r;
    return {};
  }

  fakes::TlsServer srv{fakes::SharedPki()};
  fakes::FakeDistribuicao distNFe{srv, fakes::FamiliaDist::NFe};
  fakes::FakeDistribuicao distCTe{srv, fakes::FamiliaDist::CTe, "/ws/cte/distribuicao"};
  fakes::FakeEventosNFe eventos{srv, fakes::SharedPki()};
  // The protocol consult (its address goes into the table of the note's
  // state where a test wants it).
  fakes::FakeConsultaProtocolo consulta{srv};
};

}  // namespace testsupport
