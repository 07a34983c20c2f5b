#include "windows/download/MemoriaConsulta.h"

#include <algorithm>

#include "dfe/nfe/NSU.h"
#include "platform/NomeSeguro.h"
#include "platform/Text.h"
#include "windows/download/ComponentesDFe.h"

namespace download {

void TMemoriaConsulta::ConheceLote(TLote lote, int documentos) {
  lote_ = std::move(lote);
  escritas_.clear();
  idsPorVez_ = std::clamp(documentos, 1, kIdsPorVez);
}

bool TMemoriaConsulta::Conhecida(const std::string& chave) const {
  const std::string c = platform::AnsiUpperCase(chave);
  return lote_ && lote_->Chaves.count(c) > 0 && escritas_.count(c) == 0;
}

std::optional<bool> TMemoriaConsulta::NSURegistrado(TFamiliaDFe familia, const std::string& nsuTexto,
                                                    const std::string& chave) const {
  if (!lote_ || lote_->Familia != familia) return std::nullopt;
  const auto nsu = dfe::LerNSU(nsuTexto);
  if (!nsu || *nsu < lote_->NSUDe || *nsu > lote_->NSUAte) return std::nullopt;
  return lote_->NSUs.count({*nsu, platform::AnsiUpperCase(chave)}) > 0;
}

void TMemoriaConsulta::NSUGravado(TFamiliaDFe familia, int64_t nsu, const std::string& chave) {
  if (lote_ && lote_->Familia == familia) lote_->NSUs.emplace(nsu, platform::AnsiUpperCase(chave));
}

std::optional<std::optional<TNotaProcessamento>> TMemoriaConsulta::NotaNaFila(const std::string& chave) const {
  if (!Conhecida(chave)) return std::nullopt;
  const auto linha = lote_->Fila.find(platform::AnsiUpperCase(chave));
  if (linha == lote_->Fila.end()) return std::optional<TNotaProcessamento>();
  return std::optional<TNotaProcessamento>(linha->second);
}

std::optional<bool> TMemoriaConsulta::NFeGravada(const std::string& chave) const {
  if (!Conhecida(chave)) return std::nullopt;
  return lote_->Gravadas.count(platform::AnsiUpperCase(chave)) > 0;
}

void TMemoriaConsulta::Escreveu(const std::string& chave) { escritas_.insert(platform::AnsiUpperCase(chave)); }

namespace {

// The key with which the NF-e consult records a document's NSU, when it
// records it with one: a note, an event summary or an event whose keys are
// all access keys. Nothing for the others, which each record of itself.
std::optional<std::string> ChaveDoRegistroNFe(const TDocumentoDistribuido& d) {
  if (!d.Erro.empty()) return std::nullopt;
  for (const std::string* chave : {&d.resDFe.chDFe, &d.resEvento.chDFe, &d.procEvento.chDFe,
                                   &d.procEvento.RetinfEvento.chDFe})
    if (!chave->empty() && !platform::ChaveDeAcessoNoCaminho(*chave, platform::kDigitosChaveDFe)) return std::nullopt;
  const std::string* chave = nullptr;
  switch (d.schema) {
    case dfe::TSchemaDFe::schresNFe:
    case dfe::TSchemaDFe::schprocNFe: chave = &d.resDFe.chDFe; break;
    case dfe::TSchemaDFe::schresEvento: chave = &d.resEvento.chDFe; break;
    case dfe::TSchemaDFe::schprocEventoNFe: chave = &d.procEvento.chDFe; break;
    default: return std::nullopt;
  }
  if (chave->empty()) return std::nullopt;
  return *chave;
}

}  // namespace

void LeituraDoLote(const TRepositorioDownload& repositorio, TFamiliaDFe familia,
                   const std::vector<TDocumentoDistribuido>& docs, platform::TDateTime agora) {
  auto* memoria = repositorio.Memoria();
  if (!memoria || docs.empty()) return;
  int64_t de = 0, ate = -1;
  std::vector<std::string> chaves;
  for (const auto& d : docs) {
    if (const auto nsu = dfe::LerNSU(d.NSU)) {
      de = ate < de ? *nsu : std::min(de, *nsu);
      ate = std::max(ate, *nsu);
    }
    // Only keys that are keys go into the read.
    for (const std::string* chave : {&d.resDFe.chDFe, &d.resEvento.chDFe, &d.procEvento.chDFe,
                                     &d.procEvento.RetinfEvento.chDFe})
      if (platform::ChaveDeAcessoNoCaminho(*chave, platform::kDigitosChaveDFe) &&
          std::find(chaves.begin(), chaves.end(), *chave) == chaves.end())
        chaves.push_back(*chave);
  }
  try {
    repositorio.LeLote(familia, de, ate, chaves, static_cast<int>(docs.size()));
  } catch (const std::exception&) {
    // Each document asks for itself.
    memoria->EsqueceLote();
    return;
  }
  if (familia != TFamiliaDFe::NFe) return;
  // The NSU records the batch lacks, written at once: each document then
  // finds its own. A record of a document the consult does not reach (the
  // batch stopped before it) only says that its NSU was seen: the next
  // consult reads it again and finds the record there.
  std::vector<std::pair<int64_t, std::string>> faltam;
  for (const auto& d : docs) {
    const auto nsu = dfe::LerNSU(d.NSU);
    const auto chave = ChaveDoRegistroNFe(d);
    if (!nsu || !chave) continue;
    if (memoria->NSURegistrado(familia, d.NSU, *chave) == std::optional<bool>(false)) faltam.emplace_back(*nsu, *chave);
  }
  try {
    repositorio.GravaNSUs(familia, faltam, agora);
  } catch (const std::exception&) {
    // Each document records itself.
  }
}

}  // namespace download
