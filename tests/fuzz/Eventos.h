#pragma once
// Shared checks of the event reply readers (NF-e and CT-e):
// - LerXml never throws;
// - a second read into the same object appends (results are never removed);
// - each result read, written back as its XML in a reply of its own, reads
//   the same.
#include <exception>
#include <string>
#include <string_view>

#include "Alvo.h"

namespace fuzz {

// Reads `texto` into a fresh reader of type T; the reader must not throw.
template <class T>
bool LerEventos(T& leitor, std::string_view texto) {
  leitor.XmlRetorno = std::string(texto);
  try {
    return leitor.LerXml();
  } catch (const std::exception& e) {
    Falha("LerXml", std::string("o leitor de eventos lançou: ") + e.what());
  } catch (...) {
    Falha("LerXml", "o leitor de eventos lançou algo que não é uma exceção");
  }
}

// A document type declaration may define entities the result's XML uses;
// written back without it, the result would not parse.
inline bool SemDeclaracaoDeTipo(std::string_view texto) { return texto.find("<!DOCTYPE") == std::string_view::npos; }

template <class R>
void ExigirMesmoResultado(const R& a, const R& b) {
  EXIGIR(a.Id == b.Id, "Id relido diferente");
  EXIGIR(a.tpAmb == b.tpAmb, "tpAmb relido diferente");
  EXIGIR(a.verAplic == b.verAplic, "verAplic relido diferente");
  EXIGIR(a.cOrgao == b.cOrgao, "cOrgao relido diferente");
  EXIGIR(a.cStat == b.cStat, "cStat relido diferente");
  EXIGIR(a.xMotivo == b.xMotivo, "xMotivo relido diferente");
  EXIGIR(a.tpEvento == b.tpEvento, "tpEvento relido diferente");
  EXIGIR(a.xEvento == b.xEvento, "xEvento relido diferente");
  EXIGIR(a.nSeqEvento == b.nSeqEvento, "nSeqEvento relido diferente");
  EXIGIR(a.CNPJDest == b.CNPJDest, "CNPJDest relido diferente");
  EXIGIR(a.dhRegEvento == b.dhRegEvento, "dhRegEvento relido diferente");
  EXIGIR(a.nProt == b.nProt, "nProt relido diferente");
}

}  // namespace fuzz
