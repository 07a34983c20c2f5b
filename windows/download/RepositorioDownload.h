#pragma once
// The download window's reads and writes on the central server, for one
// company. Every call builds and frees its own REST entity. Reads that the
// server refuses and writes whose reply lacks "Sucess:" raise
// EErroCentral with the server's text, so that a caller never takes a
// refused write for a done one. The writes the server keeps once (queue
// rows, NSU records, updates by key) are sent again when their answer was
// lost. A repository of a consult run keeps what the run read
// (TMemoriaConsulta) and asks the server only what it may not know.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/DateTime.h"
#include "platform/MemTable.h"
#include "windows/download/AcessoCentral.h"

class TRestEntityTrelvano;

namespace download {

// A text in single quotes with inner quotes doubled.
std::string QuotedStr(const std::string& s);

// Whether a queued event document is only the summary of an NF-e event
// (resEvento), not the event itself.
bool ResumoDeEvento(const std::string& xml);

// The sequence number of a queued event document (an NF-e event or its
// summary, or a CT-e event as it is or packed alone in a ZIP archive).
int SequenciaDoEvento(const std::string& documento);

// One row of the processing queue NFE_PROCESSAMENTO; unset optionals and
// empty blobs are sent as null.
struct TLinhaProcessamento {
  int NFPROC_ID = 0;
  std::string NFPROC_CHAVE;
  std::string NFPROC_TIPO;
  std::optional<int> NFPROC_SITUACAO_NFE;
  platform::TDateTime NFPROC_DATA_HORA_GRAVACAO = 0;
  std::string NFPROC_REGISTRO_PROCESSADO;
  std::string NFPROC_CNPJ_EMIT;
  std::string NFPROC_RAZAO_EMIT;
  platform::TDateTime NFPROC_DATA_EVENTO = 0;
  std::string NFPROC_SITUACAO_MANIFESTO;
  std::string NFPROC_XML;
  std::string NFPROC_XML_EVENTO;
  std::string NFPROD_COD_EVENTO;
};

// A queue row found for a key.
struct TNotaProcessamento {
  int NFPROC_ID = 0;
  std::string NFPROC_REGISTRO_PROCESSADO;
  std::string NFPROC_SITUACAO_MANIFESTO;
};

// A row of the lists the by-key loops work through.
struct TPendente {
  int NFPROC_ID = 0;
  std::string NFPROC_SITUACAO_MANIFESTO;
  std::string NFPROC_CHAVE;
  std::string NFPROC_TIPO;
  std::string NFPROD_COD_EVENTO;
  std::string NFPROC_RAZAO_EMIT;
};

enum class TFamiliaDFe { NFe, CTe };

class TMemoriaConsulta;

// The consults that keep the last NSU they reached in the company's
// configuration row (CONFIG_ULT_NSU, CONFIG_UTL_NSU_CTE,
// CONFIG_ULT_NSU_SERV_NACIONAL).
enum class TConsultaPorNSU { NFe, CTe, NFSeNacional };
inline TConsultaPorNSU ConsultaDaFamilia(TFamiliaDFe f) {
  return f == TFamiliaDFe::NFe ? TConsultaPorNSU::NFe : TConsultaPorNSU::CTe;
}

class TRepositorioDownload {
 public:
  // `daConsulta`: the repository of a consult run, which keeps what it read.
  TRepositorioDownload(std::string empresaID, std::string usuarioID, bool daConsulta = false);

  const std::string& EmpresaID() const { return empresaID_; }
  // What the run keeps (null outside a consult run).
  TMemoriaConsulta* Memoria() const { return memoria_.get(); }

  // The company configuration row (CONFIGURACAO joined to EMPRESA); false when
  // there is no such row. The certificate row is read again after it.
  bool CarregaConfiguracaoEmpresa(platform::TMemTable& tabela) const;
  // The certificate row: password (scrambled) and PFX (Base64 as stored).
  void LeCertificadoEmpresa(std::string& senha, std::string& pfxBase64) const;

  // The last-consult text of the server view (raw).
  std::string LeUltimaConsulta() const;
  // Records now and the user as the company's last NF-e consult.
  bool GravaUltimaConsulta(platform::TDateTime agora) const;

  // The excessive-use lock: time text and date (0 when none).
  void LeTrava(std::string& hora, platform::TDateTime& data) const;
  void GravaTrava(const std::string& hora, platform::TDateTime data) const;

  // Stores `nsu` as the consult's last NSU unless the one stored is at or
  // past it already (another workstation's later batch, a consult that
  // asks again from before it): a stored NSU never goes back. Only that
  // column is written, and only while it still holds what was read (an
  // update keyed by the company and the value read), so that a store made
  // by another workstation in between is never undone. Returns the NSU
  // stored afterwards; raises EErroCentral when it could not store.
  int64_t GravaUltimoNSU(TConsultaPorNSU consulta, int64_t nsu) const;

  bool ExisteNSU(TFamiliaDFe familia, const std::string& nsu, const std::string& chave) const;
  void GravaNSU(TFamiliaDFe familia, double nsu, const std::string& chave, const std::string& retorno,
                platform::TDateTime agora) const;
  // Records at once, in a run, NSUs of a batch (with their keys) that are not
  // recorded yet: the run's memory knows those the server took, and the
  // others are left to the record each document makes of itself.
  void GravaNSUs(TFamiliaDFe familia, const std::vector<std::pair<int64_t, std::string>>& nsus,
                 platform::TDateTime agora) const;

  std::optional<TNotaProcessamento> ExisteNotaProcessamento(const std::string& chave) const;
  // The document row (not an event's) of this key and kind, whatever its
  // state: its id and whether it holds the document's XML. An empty blob
  // counts as none: unset blobs travel as empty texts.
  struct TNaFila {
    int NFPROC_ID = 0;
    bool TemXML = false;
  };
  std::optional<TNaFila> JaNaFila(const std::string& chave, const std::string& tipo) const;
  // The event rows of this key, kind ("E" an NF-e event, "C" a CT-e one),
  // event code and sequence (nSeqEvento as the event says it: with its key
  // and type it tells a note's second correction letter from its first; an
  // event that says none is the first), each saying whether it holds only
  // the event's summary (resEvento) or the event itself.
  struct TEventoNaFila {
    int NFPROC_ID = 0;
    bool Resumo = false;
  };
  std::vector<TEventoNaFila> EventosNaFila(const std::string& chave, const std::string& tipo,
                                           const std::string& codEvento, int nSeqEvento) const;
  bool VerificaNFeGravada(const std::string& chave) const;
  std::string BuscaCodigoTipoEvento(const std::string& codigo) const;

  // Inserts a row; its id comes from "GERA_ID_PROCESSAMENTO" when 0.
  void InsereProcessamento(TLinhaProcessamento linha, platform::TDateTime agora) const;
  // The full row by id, for an update.
  void LeProcessamento(int id, platform::TMemTable& tabela) const;
  void AtualizaProcessamento(platform::TMemTable& tabela, int id) const;
  void ApagaProcessamento(int id) const;
  // Open rows of the company: typed keys ("F") or waiting rows ("P").
  std::vector<TPendente> ListaProcessamento(const std::string& registro) const;

  // Copy folders of the company.
  std::vector<std::string> DiretoriosCopia(TFamiliaDFe familia) const;

  // Declares the columns of the queue table on `tabela` (closed and reopened).
  static void DeclaraProcessamento(platform::TMemTable& tabela);

  // Reads at once, for a batch of `documentos` documents of the NSUs from
  // `nsuDe` to `nsuAte` that name `chaves`, the company's NSU records of the
  // range and, for NF-e, the queue rows of those notes and which of them the
  // server holds with their XML; the run's memory answers from them (see
  // TMemoriaConsulta). Raises EErroCentral when a read fails.
  void LeLote(TFamiliaDFe familia, int64_t nsuDe, int64_t nsuAte, const std::vector<std::string>& chaves,
              int documentos) const;

 private:
  // A new id of the sequence: taken ahead, several at a time, in a run.
  int NovoId(TRestEntityTrelvano& rest, const std::string& sequencia) const;
  // The row of an NSU record in `t` (declared anew); raises when `id` is none.
  void RegistroNSU(platform::TMemTable& t, TFamiliaDFe familia, int id, double nsu, const std::string& chave,
                   const std::string& retorno, platform::TDateTime agora) const;

  std::string empresaID_;
  std::string usuarioID_;
  std::shared_ptr<TMemoriaConsulta> memoria_;
};

}  // namespace download
