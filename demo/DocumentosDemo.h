#pragma once
// The documents the demonstration services deliver to a demo company, whole
// as the national services deliver them: authorised NF-e and CT-e in the
// published 4.00 layouts (the company as the note's recipient and as the
// CT-e's recipient and taker, items, taxes, totals, carrier, invoices and
// payment), each signed by its issuer, with an access key made of its own
// fields; the summary of a note and the events of the correction letter.
// The parties, items and values are made up; the structure, codes, totals
// and keys follow the layouts, so that every document is valid against the
// official schemas and the auxiliary documents rendered from them are full.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "central/DemoDocuments.h"
#include "demo/EmpresasDemo.h"
#include "fakes/TestPki.h"
#include "platform/DateTime.h"

namespace demo {

// An issuer of the demo documents.
struct TEmitenteDemo {
  central::demo::Parte Parte;
  std::string CodigoUF() const;  // two digits, from its state
};

// The suppliers and the carrier that issue the demo documents.
const TEmitenteDemo& FornecedorAlimentos();  // Espírito Santo
const TEmitenteDemo& FornecedorMetais();     // São Paulo
const TEmitenteDemo& Transportadora();       // Rio Grande do Sul

// A document with what its summaries and events repeat of it.
struct TDocumentoDemo {
  std::string Chave, Xml;
  double ValorTotal = 0;
  platform::TDateTime Emissao = 0;
  std::string Protocolo, DigestValue;
};

class TDocumentosDemo {
 public:
  // The issuers sign with certificates of this authority.
  explicit TDocumentosDemo(const fakes::TestPki& pki);

  // The company as a party of the documents (name, state registration, address).
  static central::demo::Parte Destinatario(const TEmpresaDemo& empresa);

  // A note of the issuer to the company: its goods by the issuer's line of
  // business, the operation's CFOP by the two states.
  TDocumentoDemo NFe(const TEmitenteDemo& emitente, const TEmpresaDemo& empresa, platform::TDateTime emissao,
                     int numero, int codigoNumerico) const;
  // The note of any 44-digit NF-e key (state, year and month, issuer, model,
  // series, number, emission kind and numeric code taken from it) to the
  // company; an issuer that is not one of the demo's is a supplier of the
  // key's state. Empty when the key is not an NF-e key.
  TDocumentoDemo NFePorChave(const std::string& chave, const TEmpresaDemo& empresa, platform::TDateTime agora) const;
  // The carrier's CT-e of the goods of `nota` from its issuer to the company,
  // the company being the taker.
  TDocumentoDemo CTe(const TEmitenteDemo& transportadora, const TEmitenteDemo& remetente, const TDocumentoDemo& nota,
                     const TEmpresaDemo& empresa, platform::TDateTime emissao, int numero, int codigoNumerico) const;

  // The summary of a note (resNFe 1.01).
  static std::string ResumoNFe(const TEmitenteDemo& emitente, const TDocumentoDemo& nota);
  // The issuer's correction letter of a note, registered for the company
  // (procEventoNFe 1.00, signed by the issuer), and its summary (resEvento 1.01).
  std::string CartaCorrecao(const TEmitenteDemo& emitente, const TDocumentoDemo& nota, const TEmpresaDemo& empresa,
                            platform::TDateTime quando, int sequencia) const;
  static std::string ResumoCartaCorrecao(const TEmitenteDemo& emitente, const TDocumentoDemo& nota,
                                         platform::TDateTime quando, int sequencia);

 private:
  TDocumentoDemo Nota(const TEmitenteDemo& emitente, const TEmpresaDemo& empresa, platform::TDateTime emissao,
                      int numero, int codigoNumerico, int serie, int tipoEmissao) const;
  // The issuer's signer, made on its first document (the services answer
  // on several threads).
  const central::demo::Assinante& AssinanteDe(const std::string& cnpj, const std::string& nome) const;

  const fakes::TestPki& pki_;
  mutable std::mutex trava_;
  mutable std::map<std::string, central::demo::Assinante> assinantes_;
};

}  // namespace demo
