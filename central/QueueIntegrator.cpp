#include "central/QueueIntegrator.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <optional>
#include <vector>

#include "central/JsonValues.h"
#include "central/QueuedXml.h"
#include "central/ReceivedNotes.h"
#include "central/ServiceNotes.h"

namespace central {

namespace {

const char* const kFilaNFe = "NFE_PROCESSAMENTO";
const char* const kFilaNFSe = "NFSE_PROCESSAMENTO";
// Rows read per round of a pass.
constexpr int kLote = 200;
// The shortest time between the starts of two passes of the worker.
constexpr auto kIntervaloPasses = std::chrono::milliseconds(200);
// The XML a round reads ahead of its transaction, at most (about).
constexpr std::size_t kBytesLidos = 16u << 20;
// Queued rows looked at per transaction of the catch-up.
constexpr int kLoteRecuperacao = 5000;
// The manifest events whose codes the download window's status letters mean.
const char* const kCodigoCiencia = "210210";
const char* const kCodigoConfirmacao = "210200";

// A row of NFE_PROCESSAMENTO as the integration reads it.
struct LinhaFila {
  std::int64_t empresa = 0;
  std::string chave;
  char tipo = 0;  // 'N' NF-e, 'E' NF-e event, 'C' CT-e or CT-e event
  std::string processado;
  std::int64_t situacao = 0;
  std::string manifesto, codigoEvento, gravacao, dataEvento;
  std::int64_t usuario = 0;
  std::string xml, xmlEvento;

  bool EventoCTe() const { return tipo == 'C' && (!xmlEvento.empty() || !codigoEvento.empty()); }
  bool operator==(const LinhaFila&) const = default;
};

const char* const kLeLinha =
    "SELECT NFPROC_FK_EMPRESA AS EMPRESA, NFPROC_CHAVE AS CHAVE, NFPROC_TIPO AS TIPO, "
    "NFPROC_REGISTRO_PROCESSADO AS PROCESSADO, NFPROC_SITUACAO_NFE AS SITUACAO, "
    "NFPROC_SITUACAO_MANIFESTO AS MANIFESTO, NFPROD_COD_EVENTO AS EVENTO, NFPROC_DATA_HORA_GRAVACAO AS GRAVACAO, "
    "NFPROC_DATA_EVENTO AS DATA_EVENTO, NFPROC_FK_USUARIO AS USUARIO, CAST(NFPROC_XML AS BLOB) AS XML, "
    "CAST(NFPROC_XML_EVENTO AS BLOB) AS XML_EVENTO FROM NFE_PROCESSAMENTO ";

LinhaFila LinhaDe(const nlohmann::ordered_json& r) {
  LinhaFila l;
  l.empresa = AsInt(r["EMPRESA"]);
  l.chave = AsText(r["CHAVE"]);
  const std::string tipo = AsText(r["TIPO"]);
  l.tipo = tipo.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(tipo[0]))) : 0;
  l.processado = AsText(r["PROCESSADO"]);
  l.situacao = AsInt(r["SITUACAO"]);
  l.manifesto = AsText(r["MANIFESTO"]);
  l.codigoEvento = AsText(r["EVENTO"]);
  l.gravacao = AsText(r["GRAVACAO"]);
  l.dataEvento = AsText(r["DATA_EVENTO"]);
  l.usuario = AsInt(r["USUARIO"]);
  l.xml = AsBytes(r["XML"]);
  l.xmlEvento = AsBytes(r["XML_EVENTO"]);
  return l;
}

// Cancelled beats denied, denied beats authorised.
char Prevalece(char a, char b) {
  auto rank = [](char s) { return s == 'C' ? 3 : s == 'D' ? 2 : s == 'A' ? 1 : 0; };
  return rank(a) >= rank(b) ? a : b;
}

// The situation the download window wrote: NF-e 1 authorised, 2 denied, 3
// cancelled; CT-e 1 authorised, 2 cancelled, 3 denied, 4 closed.
char SituacaoDaFila(const LinhaFila& l) {
  if (l.tipo == 'C')
    return l.situacao == 2 ? 'C' : l.situacao == 3 ? 'D' : (l.situacao == 1 || l.situacao == 4) ? 'A' : 0;
  return l.situacao == 1 ? 'A' : l.situacao == 2 ? 'D' : l.situacao == 3 ? 'C' : 0;
}

void ConfereChave(const std::string& doDocumento, const std::string& daFila, const char* oque) {
  if (!doDocumento.empty() && !daFila.empty() && doDocumento != daFila)
    throw QueuedXmlError(std::string("a chave ") + oque + " no XML (" + doDocumento + ") difere da chave da fila (" +
                         daFila + ")");
}

bool Cancela(const std::string& codigo) { return codigo == "110111" || codigo == "110112"; }

// The event of an event row: its XML, else the row's code and date.
DocumentEvent EventoDe(const LinhaFila& l) {
  DocumentEvent e;
  if (!l.xmlEvento.empty()) {
    e = l.tipo == 'C' ? ReadCTeEvent(l.xmlEvento) : ReadNFeEvent(l.xmlEvento);
    ConfereChave(e.key, l.chave, "do documento do evento");
  }
  if (e.key.empty()) e.key = l.chave;
  if (e.code.empty()) e.code = l.codigoEvento;
  if (e.when.empty()) e.when = l.dataEvento.empty() ? l.gravacao : l.dataEvento;
  return e;
}

void AplicaEvento(ReceivedNotes& notas, std::int64_t nota, const DocumentEvent& e) {
  notas.AddEvent(nota, e);
  if (Cancela(e.code)) notas.RaiseSituation(nota, 'C');
}

// The event rows of a document's key (those queued before the document
// among them), as the integration reads them.
std::string EventosDaChave(char tipo) {
  const std::string filtro =
      tipo == 'C' ? "NFPROC_TIPO = 'C' AND (NFPROC_XML_EVENTO IS NOT NULL OR IFNULL(NFPROD_COD_EVENTO, '') <> '')"
                  : "NFPROC_TIPO = 'E' AND NFPROC_REGISTRO_PROCESSADO <> 'F'";
  return std::string(kLeLinha) + "WHERE NFPROC_FK_EMPRESA = ?1 AND NFPROC_CHAVE = ?2 AND " + filtro +
         " ORDER BY NFPROC_ID";
}

// An event row with its event read; none when its XML cannot be read (its
// own row records why).
struct EventoLido {
  LinhaFila linha;
  std::optional<DocumentEvent> evento;
};

std::vector<EventoLido> LeEventos(const nlohmann::ordered_json& linhas) {
  std::vector<EventoLido> out;
  for (const auto& r : linhas) {
    EventoLido e{LinhaDe(r), std::nullopt};
    try {
      e.evento = EventoDe(e.linha);
    } catch (const QueuedXmlError&) {
    }
    out.push_back(std::move(e));
  }
  return out;
}

// The events queued for a document before the document itself.
void ReaplicaEventos(ReceivedNotes& notas, const std::vector<EventoLido>& eventos, std::int64_t nota) {
  for (const auto& e : eventos)
    if (e.evento) AplicaEvento(notas, nota, *e.evento);
}

// The manifest the download window reached for the note, as the event it
// means. A cancelled note's row carries "C" without any event sent.
void AplicaManifesto(ReceivedNotes& notas, std::int64_t nota, const LinhaFila& l) {
  if (SituacaoDaFila(l) == 'C') return;
  const char* codigo = l.manifesto == "C" || l.manifesto == "D" ? kCodigoCiencia
                       : l.manifesto == "O"                     ? kCodigoConfirmacao
                                                                : nullptr;
  if (!codigo) return;
  DocumentEvent e;
  e.key = l.chave;
  e.code = codigo;
  // Sent just before the row was written (or, for a row completed later, at
  // the time written into its event date).
  e.when = std::max(l.gravacao, l.dataEvento);
  notas.AddEvent(nota, e);
}

std::string DocumentoDaEmpresa(CentralDatabase::Transaction& tx, std::int64_t empresa) {
  auto r = tx.Query("SELECT EMP_CNPJ FROM EMPRESA WHERE EMP_ID = ?", {empresa});
  if (r.empty()) throw QueuedXmlError("a empresa " + std::to_string(empresa) + " da fila não existe");
  return AsText(r[0]["EMP_CNPJ"]);
}

}  // namespace

QueueIntegrator::QueueIntegrator(CentralDatabase& db) : db_(db) {}

QueueIntegrator::~QueueIntegrator() { Stop(); }

namespace {

// A queued row of NFE_PROCESSAMENTO read, and its XML parsed, before its
// write transaction: a document the parser takes long over keeps no other
// write waiting.
struct RecebidaLida {
  LinhaFila linha;
  DocumentEvent evento;                       // an event row's event
  std::optional<ReceivedDocument> documento;  // the document the row brings
  std::vector<EventoLido> eventos;            // the key's event rows, for a document
  std::string recusa;                         // why the row cannot be integrated, when it cannot
};

// A failure that is no fault of the row (a busy database, a full or failing
// disk) refuses no row: it ends the round, whose rows wait for the next pass.
bool FalhaDoBanco(const std::exception& e) {
  const auto* c = dynamic_cast<const CentralError*>(&e);
  return c && (c->Status() == 503 || c->Status() == 507);
}

// Runs `f`; why it failed, empty when it did not. A failure of the database
// goes on (FalhaDoBanco).
template <class F>
std::string MotivoDaFalha(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    if (FalhaDoBanco(e)) throw;
    return e.what();
  }
  return {};
}

// Ready: complete ("N"); an NF-e event is known also while the note it
// concerns waits for its download ("P") or was closed without it ("S").
bool Pronta(const LinhaFila& l) {
  return l.processado == "N" || (l.tipo == 'E' && (l.processado == "P" || l.processado == "S"));
}

// What the row brings: its event, its document and the key's events.
// Throws what makes it refused.
void LeDocumentoDaRecebida(CentralDatabase& db, const nlohmann::ordered_json& r, RecebidaLida& row) {
  const LinhaFila& l = row.linha;
  if (l.tipo != 'N' && l.tipo != 'E' && l.tipo != 'C')
    throw QueuedXmlError("tipo de documento desconhecido na fila: \"" + AsText(r["TIPO"]) + "\"");
  const char tipoNota = l.tipo == 'C' ? 'C' : 'N';
  if (l.tipo == 'E' || l.EventoCTe()) {
    row.evento = EventoDe(l);
    // An NF-e event row may bring the note, downloaded by key.
    if (!l.xml.empty() && l.tipo == 'E') {
      row.documento = ReadNFe(l.xml);
      ConfereChave(row.documento->key, row.evento.key, "da NF-e");
      row.eventos = LeEventos(db.Query(EventosDaChave('N'), {std::to_string(l.empresa), row.evento.key}));
    }
    return;
  }
  if (!l.xml.empty()) {
    ReceivedDocument d = tipoNota == 'C' ? ReadCTe(l.xml) : ReadNFe(l.xml);
    ConfereChave(d.key, l.chave, tipoNota == 'C' ? "do CT-e" : "da NF-e");
    if (d.key.empty()) d.key = l.chave;
    row.documento = std::move(d);
    const std::string chave = l.chave.empty() ? row.documento->key : l.chave;
    row.eventos = LeEventos(db.Query(EventosDaChave(l.tipo), {std::to_string(l.empresa), chave}));
  }
}

// The row; none when it is not ready (or gone). A row whose document cannot
// be read comes with the reason (recusa), so that its refusal is recorded
// only while it is still the row that was read.
std::optional<RecebidaLida> LeRecebida(CentralDatabase& db, std::int64_t id) {
  auto r = db.Query(std::string(kLeLinha) + "WHERE NFPROC_ID = ?1", {std::to_string(id)});
  if (r.empty()) return std::nullopt;  // removed meanwhile
  RecebidaLida row;
  row.linha = LinhaDe(r[0]);
  if (!Pronta(row.linha)) return std::nullopt;
  row.recusa = MotivoDaFalha([&] { LeDocumentoDaRecebida(db, r[0], row); });
  return row;
}

// Writes what was read; false when the row, or the key's events, changed
// since, and must be read again.
bool GravaRecebida(CentralDatabase::Transaction& tx, std::int64_t id, const RecebidaLida& row) {
  // What was read must still be the row, and the key's events those read:
  // else the row is read again.
  auto r = tx.Query(std::string(kLeLinha) + "WHERE NFPROC_ID = ?1", {id});
  if (r.empty() || !(LinhaDe(r[0]) == row.linha)) return false;
  if (!row.recusa.empty()) throw QueuedXmlError(row.recusa);
  LinhaFila l = row.linha;
  const auto mesmosEventos = [&](char tipo, const std::string& chave) {
    const auto agora = tx.Query(EventosDaChave(tipo), {l.empresa, chave});
    if (agora.size() != row.eventos.size()) return false;
    for (std::size_t i = 0; i < agora.size(); ++i)
      if (!(LinhaDe(agora[i]) == row.eventos[i].linha)) return false;
    return true;
  };
  const std::string documentoEmpresa = DocumentoDaEmpresa(tx, l.empresa);
  ReceivedNotes notas(tx);
  const char tipoNota = l.tipo == 'C' ? 'C' : 'N';
  if (l.tipo == 'E' || l.EventoCTe()) {
    const DocumentEvent& e = row.evento;
    if (row.documento) {
      if (!mesmosEventos('N', e.key)) return false;
      auto s = notas.Save(l.empresa, 'N', *row.documento, l.xml, documentoEmpresa, l.usuario);
      if (s.created) ReaplicaEventos(notas, row.eventos, s.id);
    }
    if (std::int64_t nota = notas.Find(l.empresa, e.key, tipoNota)) AplicaEvento(notas, nota, e);
    return true;
  }
  const char situacao = SituacaoDaFila(l);
  std::int64_t nota = 0;
  if (row.documento) {
    ReceivedDocument d = *row.documento;
    if (l.chave.empty()) l.chave = d.key;
    if (!mesmosEventos(l.tipo, l.chave)) return false;
    d.situation = Prevalece(d.situation, situacao);
    auto s = notas.Save(l.empresa, tipoNota, d, l.xml, documentoEmpresa, l.usuario);
    nota = s.id;
    if (s.created) ReaplicaEventos(notas, row.eventos, nota);
  } else if ((nota = notas.Find(l.empresa, l.chave, tipoNota)) != 0) {
    // Known without its XML (cancelled, or not released yet): only its situation.
    notas.RaiseSituation(nota, situacao);
  }
  if (nota && tipoNota == 'N') AplicaManifesto(notas, nota, l);
  return true;
}

// A queued row of NFSE_PROCESSAMENTO read, and its XML parsed, before its
// write transaction.
struct ServicoLido {
  std::int64_t empresa = 0;
  std::string chave, situacao, xml;
  std::optional<NationalDocument> documento;
  std::string recusa;  // why the row cannot be integrated, when it cannot
  bool operator==(const ServicoLido& o) const {
    return empresa == o.empresa && chave == o.chave && situacao == o.situacao && xml == o.xml;
  }
};

const char* const kLeServico =
    "SELECT NFSEPROC_FK_EMPRESA AS EMPRESA, NFSEPROC_CHAVE AS CHAVE, NFSEPROC_SITUACAO AS SITUACAO, "
    "CAST(NFSEPROC_XML AS BLOB) AS XML FROM NFSE_PROCESSAMENTO WHERE NFSEPROC_ID = ?1 AND NFSEPROC_PROCESSADO = 'N'";

ServicoLido ServicoDe(const nlohmann::ordered_json& r) {
  return {AsInt(r["EMPRESA"]), AsText(r["CHAVE"]), AsText(r["SITUACAO"]), AsBytes(r["XML"]), std::nullopt, {}};
}

std::optional<ServicoLido> LeServico(CentralDatabase& db, std::int64_t id) {
  auto r = db.Query(kLeServico, {std::to_string(id)});
  if (r.empty()) return std::nullopt;
  ServicoLido row = ServicoDe(r[0]);
  row.recusa = MotivoDaFalha([&] {
    if (!row.xml.empty()) row.documento = ReadNationalNFSe(row.xml);
  });
  return row;
}

bool GravaServico(CentralDatabase::Transaction& tx, std::int64_t id, const ServicoLido& row) {
  auto r = tx.Query(kLeServico, {id});
  if (r.empty() || !(ServicoDe(r[0]) == row)) return false;
  if (!row.recusa.empty()) throw QueuedXmlError(row.recusa);
  const std::int64_t empresa = row.empresa;
  const std::string& chave = row.chave;
  const bool linhaCancelada = row.situacao == "C";
  ServiceNotes servicos(tx);
  if (!row.documento) {
    // Neither the note nor its event could be downloaded.
    if (linhaCancelada) servicos.Cancel(empresa, chave);
    return true;
  }
  const NationalDocument& doc = *row.documento;
  if (doc.isEvent) {
    ConfereChave(doc.event.key, chave, "da NFS-e do evento");
    if (doc.event.Cancels() || linhaCancelada) servicos.Cancel(empresa, doc.event.key.empty() ? chave : doc.event.key);
    return true;
  }
  ConfereChave(doc.note.key, chave, "da NFS-e");
  NationalNFSe nota = doc.note;
  if (nota.key.empty()) nota.key = chave;
  // A cancellation queued before or beside the note (a row "C" of its key).
  const auto cancelamentos = tx.Query(
      "SELECT NFSEPROC_ID FROM NFSE_PROCESSAMENTO WHERE NFSEPROC_FK_EMPRESA = ? AND NFSEPROC_CHAVE = ? AND "
      "NFSEPROC_SITUACAO = 'C' LIMIT 1",
      {empresa, nota.key});
  const bool cancelada = linhaCancelada || !cancelamentos.empty();
  servicos.Save(empresa, DocumentoDaEmpresa(tx, empresa), nota, row.xml, cancelada);
  return true;
}

// Whether the row is ready now, as the transaction sees it.
bool ProntaAgora(CentralDatabase::Transaction& tx, bool recebida, std::int64_t id) {
  if (!recebida) return !tx.Query(kLeServico, {id}).empty();
  auto r = tx.Query(std::string(kLeLinha) + "WHERE NFPROC_ID = ?1", {id});
  return !r.empty() && Pronta(LinhaDe(r[0]));
}

}  // namespace

namespace {

// A waiting row read, and its document parsed, before the transaction that
// writes it.
struct Lida {
  std::int64_t id = 0;
  std::optional<RecebidaLida> nfe;
  std::optional<ServicoLido> nfse;
  std::string recusa;  // why it could not be read at all

  bool Pronta() const { return nfe.has_value() || nfse.has_value(); }
  std::size_t Bytes() const {
    return nfe ? nfe->linha.xml.size() + nfe->linha.xmlEvento.size() : nfse ? nfse->xml.size() : 0;
  }
};

Lida LeDaFila(CentralDatabase& db, bool recebida, std::int64_t id) {
  Lida l;
  l.id = id;
  l.recusa = MotivoDaFalha([&] {
    if (recebida)
      l.nfe = LeRecebida(db, id);
    else
      l.nfse = LeServico(db, id);
  });
  return l;
}

enum class Desfecho { Integrada, Recusada, NaoPronta, Mudou };

// Writes a row read before and takes it off the queue; Mudou when the row
// changed since it was read (it is read again). Throws what refuses it.
Desfecho EscreveDaFila(CentralDatabase::Transaction& tx, const std::string& tabela, bool recebida, const Lida& l) {
  if (!l.recusa.empty()) throw QueuedXmlError(l.recusa);
  const bool pronta = l.Pronta();
  if (pronta && !(recebida ? GravaRecebida(tx, l.id, *l.nfe) : GravaServico(tx, l.id, *l.nfse)))
    return Desfecho::Mudou;
  // Made ready since it was read: its queue entry stays, and it is read again.
  if (!pronta && ProntaAgora(tx, recebida, l.id)) return Desfecho::Mudou;
  if (pronta)
    tx.Run(
        "UPDATE INTEGRACAO_FILA SET INTF_SITUACAO = 'I', INTF_ERRO = NULL, INTF_DATA_HORA = ? "
        "WHERE INTF_TABELA = ? AND INTF_ID = ?",
        {NowText(), tabela, l.id});
  else
    // Not ready yet: the program's next write of the row makes it wait again.
    tx.Run("DELETE FROM INTEGRACAO_FILA WHERE INTF_TABELA = ? AND INTF_ID = ?", {tabela, l.id});
  return pronta ? Desfecho::Integrada : Desfecho::NaoPronta;
}

}  // namespace

// The write transaction of the integration: many rows, each a part of it
// that may fail alone, committed at once, so that the log is synced once
// for all of them. It commits what it holds once it has held the write lock
// for a tenth of a second (the clients' writes wait no longer for it) and
// then goes on in a new one. Before every commit it derives the notes whose
// events changed. What it did is counted, and its refusals logged, only
// once it is committed: a transaction that fails leaves every row of it
// waiting, as it was.
class QueueIntegrator::Batch {
 public:
  Batch(CentralDatabase& db, IntegrationSummary& s) : db_(db), s_(s) {}

  CentralDatabase::Transaction& Tx() {
    if (!tx_) {
      tx_.emplace(db_);
      inicio_ = std::chrono::steady_clock::now();
    }
    return *tx_;
  }

  // The row's outcome, written in the transaction.
  void Count(Desfecho d) {
    if (d == Desfecho::Integrada) ++feito_.integrated;
    if (d == Desfecho::Recusada) ++feito_.refused;
  }

  // Records why a row cannot be integrated; it stays in its queue as the
  // program wrote it.
  void Refuse(const std::string& tabela, std::int64_t id, const std::string& motivo) {
    Tx().Update("INTEGRACAO_FILA",
                {{"INTF_SITUACAO", std::string("E")}, {"INTF_ERRO", motivo}, {"INTF_DATA_HORA", NowText()}},
                "INTF_TABELA = ? AND INTF_ID = ?", {tabela, id});
    recusas_.push_back(tabela + " " + std::to_string(id) + " não integrado: " + motivo);
    Count(Desfecho::Recusada);
  }

  // Derives up to a round of the notes whose events changed.
  void Derive() {
    auto ids = Tx().Query("SELECT INTEV_FK_NFE AS ID FROM INTEGRACAO_EVENTOS_NOTA ORDER BY INTEV_FK_NFE LIMIT " +
                          std::to_string(kLote));
    for (const auto& r : ids) {
      const std::int64_t nota = AsInt(r["ID"]);
      if (ReceivedNotes(*tx_).DeriveFromEvents(nota)) ++feito_.derived;
      tx_->Run("DELETE FROM INTEGRACAO_EVENTOS_NOTA WHERE INTEV_FK_NFE = ?", {nota});
    }
  }

  void CommitWhenLong() {
    if (tx_ && std::chrono::steady_clock::now() - inicio_ >= std::chrono::milliseconds(100)) Commit();
  }

  void Commit() {
    if (!tx_) return;
    Derive();
    tx_->Commit();
    tx_.reset();
    s_.integrated += feito_.integrated;
    s_.refused += feito_.refused;
    s_.derived += feito_.derived;
    feito_ = {};
    for (const auto& r : recusas_) std::cerr << "trelvano-central: integração: " << r << std::endl;
    recusas_.clear();
  }

 private:
  CentralDatabase& db_;
  IntegrationSummary& s_;
  std::optional<CentralDatabase::Transaction> tx_;
  std::chrono::steady_clock::time_point inicio_;
  IntegrationSummary feito_;
  std::vector<std::string> recusas_;
};

void QueueIntegrator::IntegrateRound(const char* table, std::vector<std::int64_t> ids, IntegrationSummary& s) {
  const std::string tabela = table;
  const bool recebida = tabela == kFilaNFe;
  Batch lote(db_, s);
  // A row the program writes again between its reading and the transaction
  // is read again; one that keeps changing waits for the next pass, which
  // its writes wake.
  for (int vez = 0; vez < 3 && !ids.empty(); ++vez) {
    std::vector<std::int64_t> mudaram;
    for (std::size_t proxima = 0; proxima < ids.size();) {
      // Read and parsed ahead of the transaction, up to a bound of XML held,
      // never while it holds the write lock.
      lote.Commit();
      std::vector<Lida> lidas;
      for (std::size_t bytes = 0; proxima < ids.size() && bytes < kBytesLidos;) {
        if ((s.interrupted = stopping_.load())) return lote.Commit();
        lidas.push_back(LeDaFila(db_, recebida, ids[proxima++]));
        bytes += lidas.back().Bytes();
      }
      for (const Lida& l : lidas) {
        if ((s.interrupted = stopping_.load())) return lote.Commit();
        Desfecho d = Desfecho::Recusada;
        CentralDatabase::Transaction& tx = lote.Tx();
        try {
          tx.Part([&] { d = EscreveDaFila(tx, tabela, recebida, l); });
          if (d == Desfecho::Mudou)
            mudaram.push_back(l.id);
          else
            lote.Count(d);
        } catch (const std::exception& e) {
          if (!tx.Open() || FalhaDoBanco(e)) throw;
          lote.Refuse(tabela, l.id, e.what());
        }
        lote.CommitWhenLong();
      }
    }
    lote.Commit();
    ids = std::move(mudaram);
  }
}

void QueueIntegrator::CatchUp() {
  std::lock_guard<std::mutex> pass(passMutex_);
  // Only the rows past the last id looked at: a file whose catch-up ended
  // once costs nothing at later starts, whatever its size.
  struct Fila {
    const char* tabela;
    const char* id;
    const char* esperando;  // the rows that wait for the integration
  };
  static const Fila filas[] = {
      {kFilaNFe, "NFPROC_ID",
       "NFPROC_REGISTRO_PROCESSADO = 'N' OR (NFPROC_TIPO = 'E' AND NFPROC_REGISTRO_PROCESSADO IN ('P', 'S'))"},
      {kFilaNFSe, "NFSEPROC_ID", "NFSEPROC_PROCESSADO = 'N'"},
  };
  for (const auto& f : filas) {
    const std::string tabela = f.tabela, id = f.id;
    const std::string fim =
        "SELECT MAX(" + id + ") AS ATE FROM (SELECT " + id + " FROM " + tabela + " WHERE " + id + " > ? ORDER BY " +
        id + " LIMIT " + std::to_string(kLoteRecuperacao) + ")";
    const std::string marca =
        "INSERT OR IGNORE INTO INTEGRACAO_FILA (INTF_TABELA, INTF_ID, INTF_SITUACAO) SELECT '" + tabela + "', " + id +
        ", 'P' FROM " + tabela + " WHERE " + id + " > ? AND " + id + " <= ? AND (" + f.esperando + ")";
    for (;;) {
      // A short transaction per batch of rows: writes wait no longer than
      // one batch takes, and a stop ends the catch-up between two of them.
      if (stopping_.load()) return;
      CentralDatabase::Transaction tx(db_);
      auto visto = tx.Query("SELECT INTE_ULTIMO_ID AS ID FROM INTEGRACAO_ESTADO WHERE INTE_TABELA = ?", {tabela});
      const std::int64_t desde = visto.empty() ? 0 : AsInt(visto[0]["ID"]);
      const auto ate = tx.Query(fim, {desde});
      if (ate.empty() || ate[0]["ATE"].is_null()) break;  // nothing past it
      const std::int64_t lote = AsInt(ate[0]["ATE"]);
      tx.Run(marca, {desde, lote});
      tx.Run("INSERT OR REPLACE INTO INTEGRACAO_ESTADO (INTE_TABELA, INTE_ULTIMO_ID) VALUES (?, ?)", {tabela, lote});
      tx.Commit();
    }
  }
}

IntegrationSummary QueueIntegrator::RunPass() {
  std::lock_guard<std::mutex> pass(passMutex_);
  IntegrationSummary s;
  try {
    for (const char* tabela : {kFilaNFe, kFilaNFSe}) {
      // Each row once per pass, even one whose refusal could not be recorded.
      std::int64_t ultimo = -1;
      for (;;) {
        auto r = db_.Query(
            "SELECT INTF_ID AS ID FROM INTEGRACAO_FILA WHERE INTF_SITUACAO = 'P' AND INTF_TABELA = ?1 AND "
            "INTF_ID > ?2 ORDER BY INTF_ID LIMIT " +
                std::to_string(kLote),
            {tabela, std::to_string(ultimo)});
        if (r.empty()) break;
        std::vector<std::int64_t> ids;
        for (const auto& linha : r) ids.push_back(AsInt(linha["ID"]));
        ultimo = ids.back();
        IntegrateRound(tabela, std::move(ids), s);
        if (s.interrupted) return s;
      }
    }
    // The notes whose events the clients changed (the management window's
    // manifests), those of the rows above derived already.
    while (!db_.Query("SELECT INTEV_FK_NFE FROM INTEGRACAO_EVENTOS_NOTA LIMIT 1").empty()) {
      if ((s.interrupted = stopping_.load())) return s;
      Batch lote(db_, s);
      lote.Tx();
      lote.Commit();
    }
  } catch (const std::exception& e) {
    // A busy database (or a failure outside any row): the next pass goes on.
    std::cerr << "trelvano-central: integração interrompida: " << e.what() << std::endl;
    s.interrupted = true;
  }
  return s;
}

void QueueIntegrator::Work(std::chrono::milliseconds period) {
  try {
    CatchUp();
  } catch (const std::exception& e) {
    std::cerr << "trelvano-central: integração: a fila anterior não foi lida: " << e.what() << std::endl;
  }
  std::unique_lock<std::mutex> lock(wakeMutex_);
  while (!stop_) {
    pending_ = false;
    const auto inicio = std::chrono::steady_clock::now();
    lock.unlock();
    RunPass();
    lock.lock();
    wake_.wait_for(lock, period, [this] { return stop_ || pending_; });
    // A pass at most every kIntervaloPasses: the rows written meanwhile are
    // integrated together, one commit for all of them, however fast they come.
    wake_.wait_until(lock, inicio + kIntervaloPasses, [this] { return stop_; });
  }
}

void QueueIntegrator::Start(std::chrono::milliseconds period) {
  Stop();
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    stop_ = false;
    pending_ = true;
  }
  stopping_ = false;
  worker_ = std::thread([this, period] { Work(period); });
}

void QueueIntegrator::Stop() {
  if (!worker_.joinable()) return;
  stopping_ = true;
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
  stopping_ = false;  // a pass or catch-up called afterwards runs whole
}

void QueueIntegrator::TableWritten(const std::string& table) {
  const std::string t = FoldCase(table);
  if (t != "nfe_processamento" && t != "nfse_processamento" && t != "nfe_eventos") return;
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    pending_ = true;
  }
  wake_.notify_one();
}

}  // namespace central
