#pragma once
// Hands the content of a table filled on a worker thread to the table a grid
// shows: the worker reads into a private table, and the UI thread moves the
// result over in one step, so the shown table never changes while a worker
// reads.
#include "platform/MemTable.h"

namespace platform {

// `destino` takes the fields and the visible rows of `origem` (in its view
// order), unfiltered and unsorted, on its first row, with one Structure
// notification; `origem` ends closed. The rows are moved, not copied: the
// step costs the UI thread next to nothing however long the list. A closed
// `origem` closes `destino`.
void TransfereTabela(TMemTable& origem, TMemTable& destino);

}  // namespace platform
