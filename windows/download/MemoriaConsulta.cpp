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

void LeituraDoLote(const TRepositorioDownload& repositorio, TFamiliaDFe familia,
                   const std::vector<TDocumentoDistribuido>& docs) {
  if (!repositorio.Memoria() || docs.empty()) return;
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
    repositorio.Memoria()->EsqueceLote();
  }
}

}  // namespace download
