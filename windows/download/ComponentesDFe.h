#pragma once
// What the download run needs of the NF-e and CT-e components, as a narrow
// interface: configure, ask the national distribution (by last NSU or by
// key), send one manifest event and consult a note's situation. The real
// components sit behind an adapter; tests put scripted ones in their place.
//
// Every call either returns the reply of a status the service accepts or
// raises EServicoDFe carrying the reply's status (0 when no reply came).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dfe/core/pcnConversao.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/DateTime.h"
#include "platform/SSLType.h"

namespace download {

// A refused call: the message is the reply's reason or the transport error,
// in Portuguese. A refusal that came as a reply carries the moment the
// authority answered (UTC; 0 when no reply came or it said none). The
// service's address, when the call got as far as choosing it; whether the
// request went out at all (one the component refused before sending it,
// without an address say, did not).
class EServicoDFe : public std::runtime_error {
 public:
  EServicoDFe(const std::string& msg, int cStat, platform::TDateTime dhRespUTC = 0, std::string endereco = {},
              bool enviado = true)
      : std::runtime_error(msg),
        cStat_(cStat),
        dhRespUTC_(dhRespUTC),
        endereco_(std::move(endereco)),
        enviado_(enviado) {}
  int cStat() const { return cStat_; }
  platform::TDateTime dhRespUTC() const { return dhRespUTC_; }
  const std::string& Endereco() const { return endereco_; }
  bool Enviado() const { return enviado_; }

 private:
  int cStat_;
  platform::TDateTime dhRespUTC_;
  std::string endereco_;
  bool enviado_;
};

// The service did not answer the call that raised `e`: its request went out
// and no reply came, or none that could be read (no connection, no answer in
// time, TLS refused, an HTTP error or a fault, a reply that could not be
// read). A refusal that came in a reply (its status with it) is the
// service's answer; a request the component refused before sending it, and
// an error of the program's own, are neither.
inline bool SemRespostaDoServico(const std::exception& e) {
  const auto* s = dynamic_cast<const EServicoDFe*>(&e);
  return s && s->cStat() == 0 && s->Enviado();
}

// What a failed call says in the log: its message, and the address of the
// service when the failure carries one.
inline std::string TextoFalhaServico(const std::exception& e) {
  const auto* s = dynamic_cast<const EServicoDFe*>(&e);
  return s && !s->Endereco().empty() ? std::string(e.what()) + ". endereço do serviço: " + s->Endereco() : e.what();
}

// Why a step whose call failed did not do its work, as the run's end says
// it: `servico` ("SEFAZ") refused it (a reply came) or could not be reached,
// at its address when known, and the cause.
inline std::string CausaFalhaServico(const std::exception& e, const std::string& servico) {
  const auto* s = dynamic_cast<const EServicoDFe*>(&e);
  std::string causa = s && s->cStat() != 0 ? "a " + servico + " recusou a consulta"
                                           : "não foi possível comunicação com a " + servico;
  if (s && !s->Endereco().empty()) causa += " em " + s->Endereco();
  return causa + ": " + e.what();
}

// Everything the set-up decides for one component.
struct TConfigComponenteDFe {
  bool Producao = false;
  std::string UF;
  std::string VersaoDF;  // "4.00", checked by the set-up
  std::filesystem::path PathSalvar;
  std::filesystem::path PathDownload;
  std::filesystem::path PathEvento;  // NF-e only
  std::filesystem::path PathSchemas;
  bool SalvarWebServices = false;
  bool SalvarGeral = false;
  bool SalvarEvento = false;  // the processed event documents are saved in the event folder
  int TimeOut = 45000;
  int Tentativas = 10;
  int IntervaloTentativas = 2000;
  platform::TSSLType SSLType = platform::TSSLType::LT_TLSv1_2;
  // The certificate: a serial number of the certificate store, or the PFX
  // bytes with their password. The set-up fills exactly one form.
  std::string NumeroSerie;
  std::string DadosPFX;
  std::string Senha;
  bool UsarCapicom = false;
};

// One document of a distribution reply, with the fields the run reads.
struct TDocumentoDistribuido {
  std::string NSU;
  dfe::TSchemaDFe schema = dfe::TSchemaDFe::schresNFe;
  std::string XML;
  // Why the document could not be read (its compressed content is corrupt or
  // truncated); empty when it was read.
  std::string Erro;
  struct {
    std::string chDFe, CNPJCPF, xNome;
    platform::TDateTime dhEmi = 0;
    dfe::TSituacaoDFe cSitDFe = dfe::TSituacaoDFe::snAutorizado;
  } resDFe;
  struct {
    std::string chDFe, CNPJCPF;
    platform::TDateTime dhEvento = 0;
    dfe::TpcnTpEvento tpEvento = dfe::TpcnTpEvento::teNaoMapeado;
    int nSeqEvento = 0;  // 0: not said (the first)
  } resEvento;
  struct {
    std::string CNPJ, chDFe;
    platform::TDateTime dhEvento = 0;
    dfe::TpcnTpEvento tpEvento = dfe::TpcnTpEvento::teNaoMapeado;
    std::string emitCNPJ, emitxNome;      // detEvento.emit (CT-e)
    platform::TDateTime CTedhEmi = 0;     // detEvento.CTe.dhEmi (CT-e)
    int nSeqEvento = 0;                   // 0: not said (the first)
    struct {
      std::string chDFe, CNPJDest;
      dfe::TpcnTpEvento tpEvento = dfe::TpcnTpEvento::teNaoMapeado;
      platform::TDateTime dhRegEvento = 0;
    } RetinfEvento;
  } procEvento;
};

struct TRetornoDistribuicao {
  int cStat = 0;
  std::string xMotivo;
  // When the authority answered (its dhResp), in UTC; 0 when the reply said
  // nothing.
  platform::TDateTime dhRespUTC = 0;
  std::string ultNSU;
  std::string maxNSU;
  std::vector<TDocumentoDistribuido> docZip;
};

// One recipient's manifest event for a note.
struct TEventoManifesto {
  bool Producao = false;
  std::string chNFe;
  std::string CNPJ;
  platform::TDateTime dhEvento = 0;
  dfe::TpcnTpEvento tpEvento = dfe::TpcnTpEvento::teManifDestCiencia;
  int cOrgao = 91;
};

struct TRetornoEvento {
  int cStat = 0;
  std::string xMotivo;
};

// The situation of a note at the tax authority.
struct TSituacaoConsultada {
  int cStat = 0;
  int cStatCancelamento = 0;         // of the cancellation record, 0 when none
  platform::TDateTime dhRecbto = 0;  // of the authorisation protocol, as the authority wrote it
  // When the authority answered the consult: as it wrote it (the zone of the
  // protocol's time), and in UTC; 0 when the reply said nothing.
  platform::TDateTime dhResp = 0;
  platform::TDateTime dhRespUTC = 0;
};

class IComponenteDFe {
 public:
  virtual ~IComponenteDFe() = default;
  // Replaces the whole configuration (nothing of an earlier one remains).
  virtual void Configura(const TConfigComponenteDFe& config) = 0;
  virtual const TConfigComponenteDFe& Configuracao() const = 0;
  // Forgets the last set-up and what the calls left behind (certificate,
  // folders, state, kept replies): the component is as new, holding nothing
  // of any company, until the next Configura. The stop request stays.
  virtual void Limpa() = 0;
  // The run's stop request: once it is set, the request in flight is
  // cancelled and no further request is sent (the calls fail). Not owned.
  virtual void SetInterrupcao(const std::atomic<bool>* /*interrompe*/) {}
  // Documents after ultNSU; statuses 137 and 138 are accepted. Full
  // documents are saved in the download folder as "<key>-nfe.xml" or
  // "<key>-cte.xml".
  virtual TRetornoDistribuicao DistribuicaoDFePorUltNSU(int cUFAutor, const std::string& CNPJCPF,
                                                        const std::string& ultNSU) = 0;
};

class IComponenteNFe : public IComponenteDFe {
 public:
  virtual TRetornoDistribuicao DistribuicaoDFePorChaveNFe(int cUFAutor, const std::string& CNPJCPF,
                                                          const std::string& chNFe) = 0;
  // Sends one event; the per-event results of the reply. Raises when the
  // batch itself is refused.
  virtual std::vector<TRetornoEvento> EnviarEvento(const TEventoManifesto& evento) = 0;
  virtual TSituacaoConsultada ConsultaSituacao(const std::string& chNFe) = 0;
};

class IComponenteCTe : public IComponenteDFe {};

// The components of the download window, one per use as the window keeps them.
struct TComponentesDFe {
  std::unique_ptr<IComponenteNFe> NFeConsulta;
  std::unique_ptr<IComponenteNFe> NFeCiencia;
  std::unique_ptr<IComponenteNFe> NFeDownload;
  std::unique_ptr<IComponenteCTe> CTeConsulta;
  std::unique_ptr<IComponenteCTe> CTeDownload;
  // The NFS-e components: the services the company provided and those it
  // took. They are the real component (the municipal and national services
  // are reached through it); a missing one leaves its consult out.
  std::unique_ptr<nfse::TVORuNFSe> NFSeConsultaNew;
  std::unique_ptr<nfse::TVORuNFSe> NFSTomados;
  // Time-out of one NF-e or CT-e exchange and of one NFS-e exchange, in
  // milliseconds.
  int TimeOutDFe = 45000;
  int TimeOutNFSe = 90000;
};

}  // namespace download
