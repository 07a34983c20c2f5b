#pragma once
// What every reply of the national NFS-e API shares: members read as text,
// the message lists ("Erros", "erros", "erro", "Alertas", "alertas"), the
// processing date, and the documents carried inside a member as Base64 of a
// compressed XML (gzip, zlib or a ZIP archive). Requests carry their
// document the same way, as gzip.
#include <cstdint>
#include <string>
#include <string_view>

#include "nfse/framework/JsonNFSe.h"
#include "nfse/framework/Respostas.h"
#include "platform/DateTime.h"

namespace nfse::nacional {

// Members read as text, the parse of a reply and ISO 8601 members: the
// JSON toolkit's (JsonNFSe.h).
using json::TJson;
using json::TextoJson;
using json::LerObjetoJson;

// Appends the messages of the members ANome ("Erros"), "erros" and "erro"
// to Response.Erros and of "Alertas" and "alertas" to Response.Alertas. A
// member is an array of messages or one message; a message gives an item
// when its "Codigo" (else "codigo") has text.
void LerMensagensJson(const TJson& AJson, TNFSeWebserviceResponse& Response, const std::string& ANome);

// An ISO 8601 date-time member; 0 when empty or unreadable.
inline platform::TDateTime LerDataHoraJson(const TJson& AJson, std::string_view ANome) {
  return json::DataHoraJson(AJson, ANome);
}

// A sequence number: a JSON integer, or a text of digits, from 0 to the
// largest 64-bit value. Anything else (absent, negative, a fraction, letters,
// too large) raises EVORuDFeException naming the value.
int64_t LerNSU(const TJson& AObjeto, std::string_view ANome);

// The XML of a document member: Base64 decoded, then inflated as gzip, zlib
// or a ZIP archive (its first entry), recognised by the leading bytes.
// Raises EVORuDFeException when the text is no Base64, the data are fewer
// than four bytes (an empty member included), in none of the three forms,
// corrupt or too large.
std::string DecodificarDocumento(std::string_view ABase64);

// The bytes compressed as one gzip member (modification time 0, operating
// system 255, default level) and encoded as Base64.
std::string CompactarDocumento(std::string_view ABytes);

}  // namespace nfse::nacional
