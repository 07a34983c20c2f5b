#pragma once
// JSON requests and replies of the NFS-e services, over nlohmann-json:
// parsing a reply (a text that is not JSON raises with the reply's start),
// members reached by a path ("retorno/notas/0/numero": object members by
// name, array items by index), typed reads of a member (text, number,
// integer, ISO 8601 date and time), the message list of a reply read into
// errors by a table of member names, and the text of a request.
//
//   const json::TJson r = json::LerObjetoJson(Response.ArquivoRetorno);
//   json::LerListaMensagensJson(r, Response.Erros, {.Lista = "erros", .Mensagem = "descricao"});
//   Response.Protocolo = json::TextoJson(r, "retorno/protocolo");
//   Response.ArquivoEnvio = json::EscreverJson({{"numero", numero}, {"serie", serie}});
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "nfse/framework/Respostas.h"
#include "platform/DateTime.h"

namespace nfse::json {

// Objects keep their members in the order written: a request goes out as
// its builder lists it.
using TJson = nlohmann::ordered_json;

// Parses a reply. A text that is not JSON raises EVORuDFeException "O
// WebService não retornou um JSON válido: " and the first 200 bytes of the
// text; LerObjetoJson also refuses a JSON value that is not an object.
TJson LerJson(const std::string& ATexto);
TJson LerObjetoJson(const std::string& ATexto);

// The value at the path ("a/b/0/c"), from AJson: an object step by member
// name, an array step by its index; nullptr when a step is missing or the
// path is empty.
const TJson* MembroJson(const TJson& AJson, std::string_view ACaminho);

// The member at the path as text: a text as it is, an integer in decimal, a
// fraction as JSON writes it, a Boolean as "true"/"false"; empty when
// absent, null, an object or an array.
std::string TextoJson(const TJson& AJson, std::string_view ACaminho);
// The member as a number: a JSON number, or a text read as a decimal number
// ("." or "," as separator); 0 otherwise.
double NumeroJson(const TJson& AJson, std::string_view ACaminho);
// The member as an ISO 8601 date or date-time (a zone offset converts it to
// local time, as the platform reads it); 0 when absent, empty or unreadable.
platform::TDateTime DataHoraJson(const TJson& AJson, std::string_view ACaminho);

// The text of a request body: compact, bytes that are not UTF-8 replaced
// (nlohmann would raise on them).
std::string EscreverJson(const TJson& AJson);

// How a reply writes its messages: the member (path) of the list, an array
// of message objects or one object, and the member names of each message's
// code, text and correction.
struct TMensagensJson {
  std::string Lista;
  std::string Codigo = "codigo";
  std::string Mensagem = "mensagem";
  std::string Correcao = "correcao";
};
// Appends one row per message with a code or a text to ALista.
void LerListaMensagensJson(const TJson& AJson, TNFSeEventoCollection& ALista, const TMensagensJson& AFormato);

}  // namespace nfse::json
