#pragma once
// The central server's integration of what the program queues, which the
// stand-in plays on a thread of its own: the documents of the processing
// table NFE_PROCESSAMENTO (received NF-e, their summaries and events, the
// manifest status the download window reached, CT-e and their events) go
// into the tables the management window reads (NFE, NFE_XML, NFE_PROD,
// NFE_REF, NFE_EVENTOS); the national NFS-e of NFSE_PROCESSAMENTO into
// NFS_TOMADOS (with NFS_TOMADOS_XML) or SERVICOS; and every change of a
// document's events (the management window's manifests among them) into
// the document's situation and manifest state.
//
// Each queued row is integrated once, in the same transaction as its
// outcome: the database marks every row the program writes as waiting in
// INTEGRACAO_FILA, where the integration records what became of it; a row
// the program writes again waits again. The rows that wait together are
// written in one transaction (each a part of it that may fail alone), so
// that the log is synced once for all of them rather than once per row; a
// crash in the middle leaves every row of that transaction waiting, as it
// was. Integrating the same document twice changes
// nothing. A row that cannot be integrated (a malformed XML, a document of
// another kind) stays in its queue as the program wrote it, with the reason
// recorded; the others go on. The request threads only wake the worker.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "central/CentralDatabase.h"

namespace central {

// What one pass did.
struct IntegrationSummary {
  int integrated = 0;        // queued rows integrated
  int refused = 0;           // queued rows refused, with their reason recorded
  int derived = 0;           // documents whose events were read again
  bool interrupted = false;  // the database was busy or the worker was stopped
};

class QueueIntegrator {
 public:
  explicit QueueIntegrator(CentralDatabase& db);
  ~QueueIntegrator();
  QueueIntegrator(const QueueIntegrator&) = delete;
  QueueIntegrator& operator=(const QueueIntegrator&) = delete;

  // Integrates everything waiting, on the calling thread.
  IntegrationSummary RunPass();
  // Makes the queued rows that never went through the integration (those
  // of a database an older stand-in kept) wait for it, in short
  // transactions, from the last row an earlier catch-up looked at
  // (INTEGRACAO_ESTADO); a stop ends it between two of them. The worker
  // does it when it starts.
  void CatchUp();

  // Starts the worker: a pass at once, then one after every write to a
  // table it integrates (at most five a second: the rows written meanwhile
  // go in together) and every `period` (rows the program wrote while the
  // stand-in was down, rows left by a busy database).
  void Start(std::chrono::milliseconds period = std::chrono::seconds(30));
  // Stops the worker after the row it is integrating (the rows written
  // before it committed).
  void Stop();

  // A write to `table` was done: wakes the worker when the table is one it
  // integrates. Never waits for the work.
  void TableWritten(const std::string& table);

 private:
  void Work(std::chrono::milliseconds period);
  class Batch;
  // Waiting rows of one queue: each read and parsed first, then all written
  // in one transaction (more when it would hold the write lock long); throws
  // a busy database or disk (CentralError 503, 507) for the next pass.
  void IntegrateRound(const char* table, std::vector<std::int64_t> ids, IntegrationSummary& s);

  CentralDatabase& db_;
  std::mutex passMutex_;  // one pass at a time

  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool pending_ = false;
  bool stop_ = false;
  std::atomic<bool> stopping_{false};
  std::thread worker_;
};

}  // namespace central
