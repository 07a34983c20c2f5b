/*
 * Parses replies with the library's exceptions off, raising its own error when the text is not
 * JSON, and reads members by walking a slash-separated path. MembroJson is the only walker: the
 * typed readers resolve the path through it and fall back to empty or zero, and
 * LerListaMensagensJson reads each message field through TextoJson.
 */
#include "nfse/framework/JsonNFSe.h"

#include <charconv>

#include "dfe/core/Exceptions.h"
#include "dfe/core/ValorCampo.h"
#include "platform/Text.h"

namespace nfse::json {

namespace {

TJson Analisar(const std::string& ATexto, bool AObjeto) {
  // With exceptions off, an unparsable text comes back discarded instead of raising, so the check
  // below reports it.
  TJson json = TJson::parse(ATexto, nullptr, false);
  if (json.is_discarded() || (AObjeto && !json.is_object()))
    throw dfe::EVORuDFeException("O WebService não retornou um JSON válido: " + ATexto.substr(0, 200));
  return json;
}

// An array index of a path step; -1 when the step is not one.
long Indice(std::string_view passo) {
  long i = -1;
  // Only an all-digit step counts: "2a" stops early and "x" fails, both giving -1; "-1" parses,
  // but the caller's i >= 0 test rejects it.
  const auto [fim, erro] = std::from_chars(passo.data(), passo.data() + passo.size(), i);
  return erro == std::errc() && fim == passo.data() + passo.size() ? i : -1;
}

}  // namespace

TJson LerJson(const std::string& ATexto) { return Analisar(ATexto, false); }
TJson LerObjetoJson(const std::string& ATexto) { return Analisar(ATexto, true); }

const TJson* MembroJson(const TJson& AJson, std::string_view ACaminho) {
  if (ACaminho.empty()) return nullptr;
  const TJson* atual = &AJson;
  std::size_t inicio = 0;
  // For "a/b", inicio goes 0, 2, then 4, past size 3, which ends the loop; a trailing "/" adds one
  // more, empty step.
  while (atual && inicio <= ACaminho.size()) {
    std::size_t fim = ACaminho.find('/', inicio);
    if (fim == std::string_view::npos) fim = ACaminho.size();
    const std::string_view passo = ACaminho.substr(inicio, fim - inicio);
    if (atual->is_object()) {
      const auto it = atual->find(passo);
      atual = it == atual->end() ? nullptr : &*it;
    } else if (atual->is_array()) {
      const long i = Indice(passo);
      atual = i >= 0 && static_cast<std::size_t>(i) < atual->size() ? &(*atual)[static_cast<std::size_t>(i)] : nullptr;
    } else {
      atual = nullptr;
    }
    inicio = fim + 1;
  }
  return atual;
}

std::string TextoJson(const TJson& AJson, std::string_view ACaminho) {
  const TJson* v = MembroJson(AJson, ACaminho);
  if (!v || v->is_null()) return {};
  if (v->is_string()) return v->get<std::string>();
  // Unsigned comes first, since an unsigned value also passes is_number_integer and a large one
  // would not fit in int64.
  if (v->is_number_unsigned()) return std::to_string(v->get<uint64_t>());
  if (v->is_number_integer()) return std::to_string(v->get<int64_t>());
  if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
  if (v->is_number_float()) return v->dump();
  return {};
}

double NumeroJson(const TJson& AJson, std::string_view ACaminho) {
  const TJson* v = MembroJson(AJson, ACaminho);
  if (v && v->is_number()) return v->get<double>();
  return v && v->is_string() ? dfe::LerNumeroDecimal(v->get<std::string>()).value_or(0.0) : 0.0;
}

platform::TDateTime DataHoraJson(const TJson& AJson, std::string_view ACaminho) {
  const std::string texto = platform::Trim(TextoJson(AJson, ACaminho));
  platform::TDateTime data = 0;
  if (texto.empty() || !platform::TryISO8601ToDate(texto, data)) return 0;
  return data;
}

// Indentation -1 writes compact text; the replace handler substitutes invalid UTF-8 instead of
// raising.
std::string EscreverJson(const TJson& AJson) { return AJson.dump(-1, ' ', false, TJson::error_handler_t::replace); }

void LerListaMensagensJson(const TJson& AJson, TNFSeEventoCollection& ALista, const TMensagensJson& AFormato) {
  // An empty Lista takes the reply itself as the list or as the single message.
  const TJson* lista = AFormato.Lista.empty() ? &AJson : MembroJson(AJson, AFormato.Lista);
  if (!lista) return;
  auto ler = [&](const TJson& m) {
    if (!m.is_object()) return;
    const std::string codigo = TextoJson(m, AFormato.Codigo);
    const std::string mensagem = TextoJson(m, AFormato.Mensagem);
    // Entries with neither code nor text add no row.
    if (codigo.empty() && mensagem.empty()) return;
    TNFSeEventoCollectionItem& item = ALista.New();
    item.Codigo = codigo;
    item.Descricao = mensagem;
    item.Correcao = TextoJson(m, AFormato.Correcao);
  };
  if (lista->is_array()) {
    for (const TJson& m : *lista) ler(m);
  } else {
    ler(*lista);
  }
}

}  // namespace nfse::json
