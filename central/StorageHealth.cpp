/*
 * Maps SQLite's disk-related primary codes to an HTTP status and a refusal text. It keeps one
 * process-wide disk state, so the log names a failure once when it begins and once when a write
 * goes through again. A damaged file is logged at every failure.
 */
#include "central/StorageHealth.h"

#include <sqlite3.h>

#include <atomic>
#include <iostream>
#include <mutex>

namespace central::store {
namespace {

// The disk state in force (a primary code), 0 when writes go through.
std::atomic<int> gState{0};
// Serializes log lines so that lines from concurrent requests do not interleave.
std::mutex gLogMutex;

void Log(const std::string& line) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  std::cerr << "trelvano-central: " << line << std::endl;
}

}  // namespace

bool RefusalForDisk(int primaryCode, DiskRefusal& out) {
  switch (primaryCode) {
    case SQLITE_FULL:
      out = {507,
             "o disco do servidor central está cheio e a gravação não foi feita; libere espaço no disco do servidor "
             "e tente novamente"};
      return true;
    case SQLITE_READONLY:
      out = {503,
             "o banco de dados do servidor central está somente para leitura e a gravação não foi feita; verifique "
             "as permissões do arquivo e do disco do servidor"};
      return true;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
      out = {503,
             "erro de leitura ou gravação no disco do servidor central; a operação não foi feita. Verifique o disco "
             "do servidor"};
      return true;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      out = {500,
             "o arquivo do banco de dados do servidor central está danificado; a operação não foi feita. Restaure a "
             "última cópia de segurança"};
      return true;
    default:
      return false;
  }
}

void NoteDiskFailure(int primaryCode) {
  DiskRefusal r;
  if (!RefusalForDisk(primaryCode, r)) return;
  // A damaged file is not a state a later write can end: said each time.
  if (primaryCode == SQLITE_CORRUPT || primaryCode == SQLITE_NOTADB) {
    Log(r.message);
    return;
  }
  // exchange both stores the new state and tells whether it differed. Repeated failures with one
  // code log once, while a change such as FULL to READONLY logs again.
  if (gState.exchange(primaryCode) != primaryCode) Log(r.message + " (gravações recusadas a partir de agora)");
}

void NoteWriteDone() {
  // A relaxed read is a cheap exit when no state is in force. The exchange below lets only one of
  // several concurrent writers see the old state and log its end.
  if (gState.load(std::memory_order_relaxed) == 0) return;
  int was = gState.exchange(0);
  if (was == 0) return;
  const char* what = was == SQLITE_FULL       ? "há espaço no disco de novo"
                     : was == SQLITE_READONLY ? "o banco de dados aceita gravações de novo"
                                              : "o disco responde de novo";
  Log(std::string(what) + ": as gravações voltaram a ser aceitas");
}

}  // namespace central::store
