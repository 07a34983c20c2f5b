#pragma once
// The national NF-e, CT-e and NFS-e services, and the municipal NFS-e
// services the demo companies' consults reach, played on loopback for a
// demonstration of the program on a machine that has no access to the tax
// services (the run command starts it beside the central stand-in). Like
// the stand-in it is not part of the system: it is built from the fakes the
// tests use, answers over HTTPS demanding a client certificate (any
// certificate is taken: the demo companies hold a self-made one; the
// municipal services take requests without one, as some providers send
// none), and
// delivers a few demo documents, dated a day or two back, to each demo
// company:
//
// - NF-e distribution by last NSU: a full note, the summary of a second note
//   (its full form comes by key after the acknowledgement), the summary of a
//   correction letter of that note and the full correction letter of the
//   first; by key: the company's notes, and for any other NF-e key the note
//   its fields describe (TDocumentosDemo: complete, signed documents with
//   the company as recipient).
// - CT-e distribution by last NSU: a full CT-e of the first note's goods,
//   the company being its recipient and taker.
// - NF-e event reception (every signed event registered), the NF-e protocol
//   consult of every state (no key is known: 217), and the CT-e event
//   reception of every state (registered).
// - The national NFS-e API's distribution by NSU (JSON, documents as Base64
//   of gzip): two NFS-e of service providers of Espírito Santo and the
//   cancellation of the second, all taken by the company marked as the
//   taker; by key: the events of each note. The API tells its callers by
//   their certificate, which the demo companies share, so every caller gets
//   that company's documents.
// - The municipal NFS-e services of the municipalities the download window
//   asks (TNFSeMunicipalDemo): a couple of notes taken by each demo company
//   in its own municipality, no notes elsewhere.
//
// A real installation uses the real addresses: the embedded service tables.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "demo/DocumentosDemo.h"
#include "demo/EmpresasDemo.h"
#include "demo/NFSeMunicipalDemo.h"
#include "fakes/FakeDistribuicao.h"
#include "fakes/FakeEventosCTe.h"
#include "fakes/FakeEventosNFe.h"
#include "fakes/FakeNFSeNacional.h"
#include "fakes/TestPki.h"
#include "fakes/TlsServer.h"
#include "platform/DateTime.h"

namespace demo {

class TSefazDemo {
 public:
  // Documents dated relative to `agora`, a time on Brasília's clock.
  explicit TSefazDemo(platform::TDateTime agora = fakes::AgoraEmBrasilia(),
                      const std::vector<TEmpresaDemo>& empresas = EmpresasDemo());

  int Porta() const { return srv_.port(); }
  std::string Url() const { return srv_.Url(); }

  // The service tables that point the program at these services
  // ("VORuNFeServicos.ini", "VORuCTeServicos.ini", and the NFS-e
  // municipality table "VORuNFSeServicos.ini": the embedded one with the
  // addresses of its "PadraoNacional" section and of the municipalities
  // played replaced), as the components read them from the application
  // folder in place of the embedded ones; EscreveTabelas also puts this
  // demo's certificate authority among the installation's trusted ones
  // ("Certificados/Autoridades").
  std::string TabelaNFe() const;
  std::string TabelaCTe() const;
  std::string TabelaNFSe() const;
  void EscreveTabelas(const std::filesystem::path& pastaAplicacao) const;

  // The access keys of the company's notes (full, summarised) and CT-e.
  std::vector<std::string> ChavesNFe(const std::string& cnpj) const;
  std::string ChaveCTe(const std::string& cnpj) const;
  // The keys of the demo NFS-e (the second one is cancelled), in NSU order.
  const std::vector<std::string>& ChavesNFSe() const { return chavesNFSe_; }
  const TNFSeMunicipalDemo& NFSeMunicipal() const { return nfseMunicipal_; }

 private:
  struct TDocumentosEmpresa {
    std::vector<fakes::DocDistribuido> nfe, cte;
    std::vector<std::string> chavesNFe;
    std::string chaveCTe;
  };
  void PreparaEmpresa(const TEmpresaDemo& empresa, int ordem);
  void PreparaNFSe(const TEmpresaDemo& tomador);
  fakes::RespostaDistribuicao Atende(const std::vector<fakes::DocDistribuido>& docs,
                                     const fakes::PedidoDistribuicao& pedido) const;
  fakes::RespostaDistribuicao PorChave(const std::string& chave, const std::string& cnpj) const;

  platform::TDateTime agora_;
  fakes::TestPki pki_;
  TDocumentosDemo documentos_;
  fakes::TlsServer srv_;
  fakes::FakeDistribuicao distNFe_;
  fakes::FakeDistribuicao distCTe_;
  fakes::FakeEventosNFe eventosNFe_;
  fakes::FakeConsultaProtocolo consulta_;
  fakes::FakeEventosCTe eventosCTe_;
  fakes::FakeNFSeNacional nfseNacional_;
  TNFSeMunicipalDemo nfseMunicipal_;
  std::vector<TEmpresaDemo> empresasDemo_;
  std::map<std::string, TDocumentosEmpresa> empresas_;
  // The full notes delivered, by access key.
  mutable std::mutex trava_;
  std::map<std::string, std::string> notasPorChave_;
  std::vector<std::string> chavesNFSe_;
};

}  // namespace demo
