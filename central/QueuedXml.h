#pragma once
// Readers of the documents the program queues for the central server: the
// NF-e and CT-e a company received (the authorised documents and the NF-e
// summaries), their events, and the NFS-e of the national service with
// their events. Each turns the queued bytes into the values the
// integration stores, from the elements of the published layouts.
#include <stdexcept>
#include <string>
#include <vector>

namespace central {

// A queued document that cannot be read: not well-formed XML, or not of the
// kind its queue row says. what() is a Portuguese text.
class QueuedXmlError : public std::runtime_error {
 public:
  explicit QueuedXmlError(const std::string& msg) : std::runtime_error(msg) {}
};

// One item of a received NF-e.
struct ReceivedItem {
  std::string code, description;
  double quantity = 0, unitValue = 0, total = 0;
  std::string cfop, ncm;
  std::string order, orderItem;  // the buyer's purchase order, as the issuer wrote it
};

// A received NF-e or CT-e.
struct ReceivedDocument {
  std::string key;    // 44 digits
  bool full = false;  // the document itself (false: an NF-e summary)
  std::string number, series;
  std::string issued;  // "yyyy-mm-dd hh:nn:ss" as written (the issuer's wall clock); empty when absent
  double value = 0;
  std::string issuerDocument;  // CNPJ or CPF digits
  std::string issuerName;
  std::string additionalInfo;
  char situation = 0;               // 'A' authorised, 'C' cancelled, 'D' denied; 0 when the document does not say
  std::string takerDocument;        // CT-e: the CNPJ or CPF of the service's taker
  std::vector<ReceivedItem> items;  // NF-e
  std::vector<std::string> referencedKeys;  // NF-e: the notes it references
};

// nfeProc, NFe or resNFe.
ReceivedDocument ReadNFe(const std::string& xml);
// cteProc or CTe.
ReceivedDocument ReadCTe(const std::string& xml);

// An event of a received document.
struct DocumentEvent {
  std::string key;
  std::string code;           // six digits ("110111", "210200" ...)
  std::string when;           // registration (else event) time, "yyyy-mm-dd hh:nn:ss"; may be empty
  std::string justification;  // the event's justification, correction or observation text
  int sequence = 0;           // nSeqEvento: the event's number among those of its type (0: not said)
};

// procEventoNFe, evento or resEvento.
DocumentEvent ReadNFeEvent(const std::string& xml);
// procEventoCTe or eventoCTe, as it is or packed alone in a ZIP archive.
DocumentEvent ReadCTeEvent(const std::string& bytes);

// An NFS-e of the national service.
struct NationalNFSe {
  std::string key;  // 50 digits
  std::string number;
  std::string issued;  // the DPS's issue time (else the processing time)
  double servicesValue = 0, netValue = 0;
  std::string issuerDocument, issuerName;
  std::string issuerMunicipality, issuerState;  // IBGE code and state of the issuer's national address
  std::string issuePlace, issuePlaceName;       // the DPS's place of issue and the note's name of it
  std::string takerDocument, takerName;
  std::string serviceDescription, serviceMunicipality, municipalTaxCode;
  std::string otherInfo, complementaryInfo;
};

// An event of the national service on an NFS-e.
struct NationalNFSeEvent {
  std::string key;
  std::string code;  // six digits
  // Cancellation ("101101") and cancellation by substitution ("105102").
  bool Cancels() const { return code == "101101" || code == "105102"; }
};

// What a national queue row holds: a note or an event.
struct NationalDocument {
  bool isEvent = false;
  NationalNFSe note;
  NationalNFSeEvent event;
};
NationalDocument ReadNationalNFSe(const std::string& xml);

// The digits of a text (a CNPJ or CPF with or without its mask, a key).
std::string DigitsOf(const std::string& text);

// "yyyy-mm-dd hh:nn:ss" of a layout's date-time ("2024-05-03T08:00:00-03:00")
// or date ("2024-05-03"); empty when the text is neither.
std::string LayoutDateTime(const std::string& text);

}  // namespace central
