#pragma once
// How the own-layout dialects read their replies and notes: typed reads of
// the direct children of an element, by local name (any namespace prefix),
// the content trimmed, a missing element as empty text, 0 or no date; fields
// of fixed-width lines; and the guard of a reply step.
#include <exception>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "dfe/core/XmlDocument.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/Respostas.h"
#include "platform/DateTime.h"

namespace nfse::campos {

// The first child element of that local name (nullptr when the node is
// nullptr or has none) and its trimmed text: the same reads the messages use,
// so a file may name either.
using mensagem::Filho;
using mensagem::Texto;
// The path of children, one name after the other; nullptr when a step is missing.
dfe::TVORuXmlNode* Caminho(const dfe::TVORuXmlNode* ANo, std::initializer_list<std::string_view> ANomes);

// A decimal number ("." or "," as separator); 0 when it is not one.
double Decimal(const dfe::TVORuXmlNode* ANo, std::string_view ANome);
// The digits of the text as an integer; 0 without digits.
int Inteiro(const dfe::TVORuXmlNode* ANo, std::string_view ANome);
// A date of the fiscal layouts ("yyyy-mm-dd", optionally with a time).
platform::TDateTime Data(const dfe::TVORuXmlNode* ANo, std::string_view ANome);

// ---- Fields by position (fixed-width lines and date texts) ----

// The number at 1-based positions [AInicio, AInicio + ATamanho) of a text;
// -1 when they are missing or not all digits.
int NumeroPorPosicao(std::string_view ATexto, std::size_t AInicio, std::size_t ATamanho);
// The trimmed field at 1-based positions AInicio..AFim of a line held in
// Windows-1252 (one byte per character, so positions are characters), as
// UTF-8; a shorter line gives what it has.
std::string Posicao(const std::string& ALinha, std::size_t AInicio, std::size_t AFim);
// "yyyy-mm-ddThh:nn:ss[.zzz]" read by positions, missing time parts as zero;
// no date for an empty or malformed text. An xsd date or date-time in any
// of its forms (a zone after the date or the time, fractional seconds of
// any length) reads as written, the zone not applied.
platform::TDateTime DataHoraPorPosicao(const std::string& ATexto);
// "yyyymmdd"; no date for a blank, all-zero or invalid text.
platform::TDateTime DataAAAAMMDD(const std::string& ATexto);
// "dd/mm/yyyy", optionally followed by " hh:nn" and ":ss"; no date for a
// blank text; any other text that is not such a date raises.
platform::TDateTime DataHoraDDMMAAAA(const std::string& ATexto);
// True when the text holds a digit: a date or time field that is not blank
// or a placeholder.
bool TemDigito(std::string_view ATexto);

// ---- Own-layout messages ----

// "<ANome>" + the content of the first ANome element of the text (any
// prefix, letter case ignored; its own tags and attributes dropped) +
// "</ANome>": an RPS reduced to the element a batch of the layout carries.
// Without such an element the content is empty.
std::string ElementoRefeito(std::string_view AXml, std::string_view ANome);
// The text with every occurrence of the provider's line-break text turned
// into CR LF (an empty line-break text changes nothing).
std::string ComQuebras(const std::string& ATexto, const std::string& AQuebra);
// The text as plain letters: the accented letters without their accents,
// any other character outside printable ASCII (but CR, LF and backspace) as
// one blank; a text that is no UTF-8 is read as Windows-1252.
std::string TextoSemAcentos(const std::string& ATexto);

// The guard of a reply step: an empty reply is the row "X201"; otherwise
// ALer reads it, and whatever it raises becomes the row "X999" with the
// reason (rows and notes read before stay). Either is a reply that could not
// be read (TNFSeWebserviceResponse::RespostaIlegivel).
template <class F>
void LerRetornoComGuarda(TNFSeWebserviceResponse& AResponse, F ALer) {
  if (AResponse.ArquivoRetorno.empty()) {
    AResponse.RespostaIlegivel("X201");
    return;
  }
  try {
    ALer();
  } catch (const std::exception& e) {
    AResponse.RespostaIlegivel("X999", e.what());
  }
}

// A SOAP fault as the root raises its code and text ("faultcode -
// faultstring", or SOAP 1.2's "Code - Reason"): a service whose answer is
// taken whole (no response element) never reads a fault as an empty answer.
void RejeitarFalhaSoap(const dfe::TVORuXmlNode& ARaiz);

// LerRetornoComGuarda on the reply parsed as XML: ALer gets the root element
// (a reply without one reads nothing; a SOAP fault is an "X999" row).
template <class F>
void LerRetornoXml(TNFSeWebserviceResponse& AResponse, F ALer) {
  LerRetornoComGuarda(AResponse, [&] {
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(AResponse.ArquivoRetorno);
    if (dfe::TVORuXmlNode* raiz = doc.Root()) {
      RejeitarFalhaSoap(*raiz);
      ALer(raiz);
    }
  });
}

// The document of a reply step that starts with the reply's messages: the
// reply parsed into ADoc (a SOAP fault as its root raises, see
// RejeitarFalhaSoap), ALerMensagens with the root, then Sucesso when the
// response holds no error; the root (nullptr without one). Called inside
// LerRetornoComGuarda, so what it raises becomes the step's "X999".
template <class F>
dfe::TVORuXmlNode* RaizComMensagens(dfe::TVORuXmlDocument& ADoc, TNFSeWebserviceResponse& AResponse,
                                    F ALerMensagens) {
  ADoc.LoadFromXml(AResponse.ArquivoRetorno);
  dfe::TVORuXmlNode* raiz = ADoc.Root();
  if (raiz) RejeitarFalhaSoap(*raiz);
  ALerMensagens(raiz);
  AResponse.Sucesso = AResponse.Erros.Count() == 0;
  return raiz;
}

}  // namespace nfse::campos
