#pragma once
// What the disk under the stand-in's file does to its writes. A full disk, a
// file turned read-only or a failing disk refuses every write until it is
// mended; the refusal names the cause in Portuguese, and the log says once
// when such a state begins and once when a write goes through again, so that
// the administrator learns it from the log rather than from the users.
#include <string>

namespace central::store {

struct DiskRefusal {
  int status = 0;       // HTTP status of the refusal
  std::string message;  // without the "ERRO: " prefix
};

// The refusal for a statement that failed for the disk's sake (SQLite's
// primary codes FULL, READONLY, IOERR, CORRUPT, NOTADB, CANTOPEN); false
// for any other code.
bool RefusalForDisk(int primaryCode, DiskRefusal& out);

// A statement failed with `primaryCode`: when that is a disk state and not
// the one already in force, the log says it began.
void NoteDiskFailure(int primaryCode);
// A write went through: a disk state in force has ended, and the log says so.
void NoteWriteDone();

}  // namespace central::store
