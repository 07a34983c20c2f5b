#pragma once
// The in-memory tables of the management window: their declared fields (a
// column that a reply lacks stays null; columns the window does not know are
// ignored).
#include "platform/MemTable.h"

namespace gerenciar {

// tableNotaFiscal: the NF-e or the CT-e list, whichever was loaded last.
void DeclaraNotaFiscal(platform::TMemTable& t);
// tableNFSe: the taken NFS-e list.
void DeclaraNFSe(platform::TMemTable& t);
// tableViewEvento: the events of one note.
void DeclaraEventos(platform::TMemTable& t);
// tableViewXML: a note's stored XML (the file as Base64 text).
void DeclaraXML(platform::TMemTable& t);

}  // namespace gerenciar
