#pragma once
// Demonstration data of the document windows for the second demo company:
// received NF-e and CT-e with their XML, items, events and manifest records;
// products, suppliers and the suppliers' codes; categories; cost centres and
// the shares of items; purchase orders with items and relations; issued NF-e
// and CT-e with their items and XML, voided number ranges and an uploaded
// file; taken and issued NFS-e.
#include <string>
#include <vector>

namespace central {

// A sequence and the table column whose ids it hands out.
struct DemoSequence {
  const char* sequence;
  const char* table;
  const char* column;
};
// Every sequence of the schema with the table it serves.
const std::vector<DemoSequence>& DemoSequences();

// Ids of rows the demonstration relies on (tests name them).
namespace demo_ids {
inline constexpr int kEmpresa = 2;
// Received NF-e: today's note with a purchase order, a confirmed note, an
// acknowledged note, a return of industrial processing that references an
// issued note, a cancelled note, a note whose operation was not performed and
// an older confirmed note outside the default period.
inline constexpr int kNFeHoje = 9001, kNFeConfirmada = 9002, kNFeCiencia = 9003, kNFeRetorno = 9004,
                     kNFeCancelada = 9005, kNFeNaoRealizada = 9006, kNFeAntiga = 9007;
// Received CT-e: not manifested, confirmed by the firm, in disagreement.
inline constexpr int kCTeAberto = 9011, kCTeConfirmado = 9012, kCTeDesacordo = 9013;
// First item of each received NF-e: 9101 + 10 * (note index).
inline constexpr int kPrimeiroItem = 9101;
}  // namespace demo_ids

// Appends to `sql` the INSERT statements of the data above. The documents
// are signed with the demo certificate (the PFX and its password).
void AppendDemoDocuments(std::string& sql, const std::string& pfx, const std::string& password);

}  // namespace central
