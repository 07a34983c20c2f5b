#pragma once
// The administrator's work on the stand-in's database file: the check of the
// file at start (and a full one on request), an online backup that is
// consistent while clients write, and the restore of such a copy. Every
// message is Portuguese and says what to do next.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace central {

struct FileCheck {
  bool damaged = false;
  bool complete = true;  // false when the time ran out before the end
  int problems = 0;      // what the check found
};

// Checks the structure of the database file (SQLite's quick check, or the
// full integrity check with `full`), for at most `limit` (zero: no limit).
// A file that cannot even be read as a database counts as damaged.
FileCheck CheckDatabaseFile(const std::filesystem::path& file, bool full, std::chrono::milliseconds limit);

// The check at start: throws std::runtime_error with the message to show
// when the file is damaged; says in the log when the time ran out first.
void CheckAtStart(const std::filesystem::path& dataDir, std::chrono::milliseconds limit);

// Held while a stand-in serves a data folder (an advisory lock on
// "central.lock" in it): a restore waits for no one and refuses instead, and
// a second stand-in on the same folder refuses to start.
class DataDirLock {
 public:
  // Throws std::runtime_error when another process holds the folder.
  explicit DataDirLock(const std::filesystem::path& dataDir);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

 private:
  int fd_ = -1;
};

// Writes a consistent copy of the folder's database to `copy` (mode 0600)
// while a stand-in may be serving and writing; the copy is checked before
// it takes its name. Returns the line to print. Throws std::runtime_error.
std::string BackUpDatabase(const std::filesystem::path& dataDir, const std::filesystem::path& copy);

// Called after each step of a restore that changed the folder, with the
// step's name: tests stop the restore there, as a power cut would.
using RestoreStep = std::function<void(const char* step)>;

// Puts a copy in place of the folder's database, refusing while a stand-in
// serves the folder or when the copy is damaged; the replaced file (and its
// log) is kept beside it under a name with the time. The folder never
// stands without a database under its name: the old one is kept by a
// second link and the copy takes the name in one rename over it, each step
// on the disk before the next, and a restore cut anywhere is taken to its
// end by the next start or restore (FinishInterruptedRestore). The copy is
// only read, wherever it lies: one in the folder under a name the restore
// writes (the copy a cut restore left) stays as it was, the restore's own
// copy then written under another name; a file under the name of the
// restore's record is refused. The one file consumed is the copy of a
// restore whose record is there, which that restore, finished first, puts
// in place. Returns the line to print. Throws std::runtime_error.
std::string RestoreDatabase(const std::filesystem::path& dataDir, const std::filesystem::path& copy,
                            const RestoreStep& step = {});

// Takes a restore that was cut short to its end (with the folder's lock
// held); the line to print, empty when there was none. Throws
// std::runtime_error when its record cannot be read.
std::string FinishInterruptedRestore(const std::filesystem::path& dataDir);

// The start's refusal of a folder that has no database (or an empty file
// under its name) but holds what a restore or a database leaves beside it
// (the copy being restored, a replaced file, a log): a new empty store is
// never made in its place. Throws std::runtime_error naming them and saying
// what to do.
void RefuseStoreLeftovers(const std::filesystem::path& dataDir);

}  // namespace central
