#pragma once
// Where a consult by last NSU stopped at a document it could not deal with
// (a document it could not read, or whose records it could not write): the
// NSU of that document, how many consecutive consults stopped there and why.
// The record lives in the company's work folder ("retencao_nsu.ini", one
// section per consult: "NFe", "CTe", "NFSeNacional"), so the count survives a
// restart of the program; it is forgotten once a consult gets past that NSU.
#include <cstdint>
#include <filesystem>
#include <string>

namespace download {

class TRetencaoNSU {
 public:
  explicit TRetencaoNSU(std::filesystem::path arquivo) : arquivo_(std::move(arquivo)) {}

  // One more consult stopped at `nsu`; the number of consecutive consults
  // stopped there, this one included (1 when the last stop was elsewhere).
  // A record that cannot be written still counts this consult.
  int Registra(const std::string& secao, int64_t nsu, const std::string& motivo);
  // Forgets the stop of the consult when `nsuAlcancado` is at or past it.
  void Alcancado(const std::string& secao, int64_t nsuAlcancado);
  // The consecutive consults already recorded as stopped at `nsu`; 0 when
  // the consult's record holds another NSU or none.
  int Consultas(const std::string& secao, int64_t nsu) const;

 private:
  std::filesystem::path arquivo_;
};

}  // namespace download
