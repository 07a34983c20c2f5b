#pragma once
// Base of the XML message writers built on the document model.
//
// A writer fills its document element by element through AddElement, which
// turns a value of a declared kind into text, checks it against the field's
// size and occurrence and records one alert line per violation instead of
// failing; the element is still produced and the caller appends it.
//
// Text written for each kind:
//   tcStr, tcEsp        the text, trimmed (tcEsp must be digits only)
//   tcStrOrig           the text as given
//   tcNumStr            the text, trimmed, zero-padded on the left to min
//   tcInt, tcInt64      the integer in decimal ("0" when the value is not an
//                       integer), zero-padded on the left to min
//   tcDe2 .. tcDe10     the number with that many decimals and DecimalChar as
//                       separator (with SuprimirDecimais a whole number has
//                       no decimals), zero-padded on the left to min
//   tcDat "YYYY-MM-DD", tcDatCFe "YYYYMMDD", tcDatHor "YYYY-MM-DDThh:nn:ss",
//   tcHor "hh:nn:ss", tcHorCFe "hhnnss", tcDatVcto "DD/MM/YYYY"
//   tcBool              "true" / "false"
//   tcDatHorCFe, tcDatUSA  no text (the element comes out empty)
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/core/ValorCampo.h"
#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlTipos.h"
#include "dfe/core/pcnGerador.h"

namespace dfe {

class TSignature;

class TVORuXmlWriterOptions {
 public:
  virtual ~TVORuXmlWriterOptions() = default;

  char DecimalChar = '.';
  bool SomenteValidar = false;    // run the checks and collect alerts, create no elements
  bool RetirarEspacos = true;     // collapse runs of blanks in text content
  bool RetirarAcentos = true;     // remove accents from text content
  bool IdentarXML = false;        // carried from the configuration; not used by the base
  bool SuprimirDecimais = false;  // whole decimal values without decimals
  std::string FormatoAlerta{kFormatoAlertaPadrao};
  std::string QuebraLinha = ";";  // what a line break in text content becomes
};

class TVORuXmlWriter {
 public:
  TVORuXmlWriter();
  virtual ~TVORuXmlWriter();
  TVORuXmlWriter(const TVORuXmlWriter&) = delete;
  TVORuXmlWriter& operator=(const TVORuXmlWriter&) = delete;

  std::vector<std::string>& ListaDeAlertas() { return FListaDeAlertas; }
  const std::vector<std::string>& ListaDeAlertas() const { return FListaDeAlertas; }
  // The writer's document: no XML declaration, no formatting, empty elements
  // as a start tag followed by an end tag.
  TVORuXmlDocument& Document() { return *FDocument; }
  // The options, made by CriarOpcoes on first use.
  TVORuXmlWriterOptions& Opcoes();
  const std::string& PrefixoPadrao() const { return FPrefixoPadrao; }
  void SetPrefixoPadrao(std::string value) { FPrefixoPadrao = std::move(value); }

  // A detached element of the document, named PrefixoPadrao + ":" + AName
  // when a default prefix is set.
  virtual std::unique_ptr<TVORuXmlNode> CreateElement(const std::string& AName,
                                                      const std::string& ANamespace = {},
                                                      const std::string& APrefix = {});
  // One field: a detached element (or nullptr) and its alerts (see the file
  // comment for the text of each kind). `ocorrencias` is 1 for a required
  // field, 0 for an optional one; a negative value writes nothing.
  // `Atributo` ("name=value") is set on an element with content.
  virtual std::unique_ptr<TVORuXmlNode> AddElement(TVORuTipoCampo Tipo, std::string_view ID, std::string_view TAG,
                                                   int min, int max, int ocorrencias, const TValorCampo& valor,
                                                   std::string_view Descricao = {}, bool ParseTextoXML = true,
                                                   std::string_view Atributo = {});
  // A "CNPJ" (0 or more than 11 digits) or "CPF" (1 to 11 digits) element.
  std::unique_ptr<TVORuXmlNode> AddElementCNPJCPF(std::string_view ID1, std::string_view ID2,
                                                  std::string_view CNPJCPF, bool obrigatorio = true,
                                                  bool PreencheZeros = true);
  // A "CNPJ" element for Brazil (country 1058); an empty one for any other.
  std::unique_ptr<TVORuXmlNode> AddElementCNPJ(std::string_view ID, std::string_view CNPJ, int cPais = 1058,
                                               bool obrigatorio = true);
  // Records one alert built from Opcoes().FormatoAlerta when Alerta is not blank.
  void wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao, std::string_view Alerta);
  // A detached XML-DSig Signature element filled from the record.
  std::unique_ptr<TVORuXmlNode> CreateSignatureElement(const TSignature& Signature);

  // Builds the document; descendants take the text from Document().Xml().
  virtual bool GerarXml() = 0;
  virtual std::string ObterNomeArquivo() { return {}; }

 protected:
  virtual std::unique_ptr<TVORuXmlWriterOptions> CriarOpcoes() = 0;

 private:
  std::vector<std::string> FListaDeAlertas;
  std::unique_ptr<TVORuXmlDocument> FDocument;
  std::unique_ptr<TVORuXmlWriterOptions> FOpcoes;
  std::string FPrefixoPadrao;
};

}  // namespace dfe
