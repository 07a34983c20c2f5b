/*
 * Turns a TFimConsulta into the text the user sees: the log's closing lines, the status title and
 * its detail. LinhasFinais and Detalhe both list failures through PorCausa, which groups steps by
 * cause and joins them with Enumeracao; Detalhe also capitalizes each line with PrimeiraMaiuscula.
 */
#include "windows/download/FimConsulta.h"

#include <algorithm>
#include <cctype>

namespace download {

namespace {

// The failures with one cause said once, naming every step it stopped
// ("consulta NF-e e consulta CT-e"), in the order they came.
std::vector<TFalhaEtapa> PorCausa(const std::vector<TFalhaEtapa>& falhas) {
  struct TCausa {
    std::string Causa;
    std::vector<std::string> Etapas;
  };
  std::vector<TCausa> causas;
  for (const auto& f : falhas) {
    // A linear search keeps causes in the order they first appear. For example, ("consulta
    // NF-e","x"), ("consulta CT-e","x"), ("manifesto","y") gives two groups: ("consulta NF-e e
    // consulta CT-e","x") and ("manifesto","y").
    auto c = std::find_if(causas.begin(), causas.end(), [&](const TCausa& x) { return x.Causa == f.Causa; });
    if (c == causas.end()) c = causas.insert(causas.end(), TCausa{f.Causa, {}});
    c->Etapas.push_back(f.Etapa);
  }
  std::vector<TFalhaEtapa> grupos;
  // Each group reuses the Etapa field to hold its joined step names.
  for (const auto& c : causas) grupos.push_back({Enumeracao(c.Etapas), c.Causa});
  return grupos;
}

}  // namespace

std::vector<std::string> TFimConsulta::LinhasFinais() const {
  std::vector<std::string> linhas;
  switch (Desfecho) {
    // Returns before the END-PROC block is appended, so an interrupted run adds nothing at all.
    case TDesfecho::Interrompida: return linhas;
    case TDesfecho::Concluida: linhas = {"", "", "PROCESSO CONCLUIDO..."}; break;
    case TDesfecho::NaoRealizada:
      linhas = {"", "", "processo encerrado sem consulta: " + Motivo};
      break;
    case TDesfecho::ComFalhas:
      linhas = {"", "", "processo encerrado com falhas: a consulta não foi concluída."};
      for (const auto& f : PorCausa(Falhas)) linhas.push_back(f.Etapa + ": " + f.Causa);
      break;
  }
  linhas.insert(linhas.end(), {"", "************* END-PROC ************", ""});
  return linhas;
}

std::string TFimConsulta::Situacao() const {
  switch (Desfecho) {
    case TDesfecho::Concluida: return "concluída";
    case TDesfecho::ComFalhas: return "encerrada com falhas";
    case TDesfecho::NaoRealizada: return "não realizada";
    case TDesfecho::Interrompida: return "interrompida";
  }
  // Reached only for a value outside the four enumerators; the title is then just "Consulta ".
  return {};
}

std::string TFimConsulta::Titulo() const { return "Consulta " + Situacao(); }

std::string TFimConsulta::Detalhe() const {
  if (Desfecho == TDesfecho::NaoRealizada) return PrimeiraMaiuscula(Motivo);
  if (Desfecho != TDesfecho::ComFalhas) return {};
  std::string texto;
  for (const auto& f : PorCausa(Falhas))
    texto += (texto.empty() ? "" : "\n") + PrimeiraMaiuscula(f.Etapa) + ": " + f.Causa;
  return texto;
}

std::string Enumeracao(const std::vector<std::string>& partes) {
  std::string texto;
  for (std::size_t i = 0; i < partes.size(); ++i)
    texto += (i == 0 ? "" : i + 1 == partes.size() ? " e " : ", ") + partes[i];
  return texto;
}

std::string PrimeiraMaiuscula(std::string texto) {
  // The steps and causes begin with an ASCII letter.
  if (!texto.empty()) texto[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(texto[0])));
  return texto;
}

}  // namespace download
