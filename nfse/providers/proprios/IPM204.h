#pragma once
// IPM layout 2.04: the ABRASF 2 messages over SOAP 1.1, each sent as the
// content of its own root element inside "net:<element>" of the vendor's
// service namespace, with HTTP Basic authentication; the consult of
// services taken is not offered. Replies are cleaned as the other IPM
// layouts' (a JSON object or a "<retorno><msg>" becomes one ABRASF message)
// and read by steps of their own; the note reader takes the note from a
// CompNfse's "item" when there is one.
#include <memory>
#include <string>
#include <string_view>

#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/bases/LeitorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// The vendor's service namespace (the "net" prefix and the stem of the
// SOAP actions).
inline constexpr std::string_view kNameSpaceIPM204 = "net.atende";

// The clean-up of a 2.04 reply (after the SOAP body is taken out): recoded
// to UTF-8 without declaration; a JSON object's "retorno" ("code", "msg")
// or a "<retorno><msg>" reply as an ABRASF message list; otherwise the
// note's HTML rendering cut off, entities decoded once, a bare "&" escaped.
std::string LimparRetornoIPM204(std::string_view ARetorno);
// The content of a message's root element (what goes inside "net:<root>").
std::string ConteudoDaRaizIPM204(std::string_view AMensagem);

class TVORuNFSeWebserviceIPM204 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
  std::string AjustarRetorno(const std::string& Retorno) const;

 protected:
  void DefinirCabecalhosHttp(THttpHeader& AHeaders) override;
};

class TNFSeR_IPM204 : public TNFSeR_ABRASFv2 {
 public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;

 protected:
  // A carriage return the service writes as "&#13;" (or escaped once more,
  // "&amp;#13;") as a line break, CR LF.
  std::string NormatizarXml(const std::string& aXml) override;
  // The note of a CompNfse's "item", or of its own "Nfse".
  bool LerXmlNfse(dfe::TVORuXmlNode* ARoot) override;
};

class TNFSeW_IPM204 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};

class TVORuNFSeProviderIPM204 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TVORuNFSeWebservice> CriarServiceClient(TMetodo AMetodo) override;

  // Receipt date and protocol; for the synchronous and unitary sends each
  // returned note into the note of its RPS.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  // The batch's situation ("4" once a note is read) and its notes.
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  // The notes list emptied, then each returned note added.
  void TratarRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response) override;

 private:
  // Each returned note, the notes list emptied first, added as a new note.
  void LerNotasDaLista(TNFSeConsultaNFSeResponse& Response);
};

}  // namespace nfse
