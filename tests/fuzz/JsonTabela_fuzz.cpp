// The JSON replies of the central server read into the in-memory table.
// The first byte's lowest bit chooses a table without declared fields (the
// fields come from the members) or one with fields of every kind the windows
// declare, its next three bits the size of the pieces the reply arrives in
// when read as it arrives; the rest is the reply. Invariants:
// - only EDatabaseError is raised, and then the table is as it was;
// - the reply read in pieces is accepted or refused alike, with the same rows;
// - every record read, written as JSON (as a write sends it) and read back
//   into a table of the same fields, writes the same JSON again.
#include <exception>
#include <string>
#include <vector>

#include "Alvo.h"
#include "platform/MemTable.h"
#include "platform/MemTableJson.h"

namespace {

using namespace platform;

void Declarar(TMemTable& t) {
  t.FieldDefs().Add("ID", TFieldType::ftLargeint);
  t.FieldDefs().Add("NOME", TFieldType::ftWideString);
  t.FieldDefs().Add("QTD", TFieldType::ftInteger);
  t.FieldDefs().Add("VALOR", TFieldType::ftFloat);
  t.FieldDefs().Add("PRECO", TFieldType::ftCurrency);
  t.FieldDefs().Add("DATA", TFieldType::ftDateTime);
  t.FieldDefs().Add("DIA", TFieldType::ftDate);
  t.FieldDefs().Add("ATIVO", TFieldType::ftBoolean);
  t.FieldDefs().Add("XML", TFieldType::ftBlob);
}

// Fields (name and kind) and every cell of the visible rows.
struct Retrato {
  std::vector<std::pair<std::string, TFieldType>> campos;
  std::vector<TFieldValue> celulas;
  bool operator==(const Retrato&) const = default;
};

Retrato Retratar(const TMemTable& t) {
  Retrato r;
  for (std::size_t c = 0; c < t.FieldCount(); ++c) r.campos.emplace_back(t.Fields(c).FieldName(), t.Fields(c).DataType());
  for (int l = 0; l < t.RecordCount(); ++l)
    for (std::size_t c = 0; c < t.FieldCount(); ++c) r.celulas.push_back(t.Cell(l, c));
  return r;
}

std::vector<std::string> Registros(TMemTable& t) {
  std::vector<std::string> out;
  for (t.First(); !t.Eof(); t.Next()) out.push_back(MemTableRecordToJson(t));
  return out;
}

}  // namespace

ALVO_FUZZ(JsonTabela) {
  if (dados.empty()) return;
  const auto primeiro = static_cast<unsigned char>(dados[0]);
  const bool declarada = (primeiro & 1) != 0;
  dados.remove_prefix(1);

  TMemTable tabela;
  if (declarada) Declarar(tabela);
  MemTableFromJson(tabela, R"([{"ID":7,"NOME":"anterior","ATIVO":true}])");
  const Retrato antes = Retratar(tabela);

  // The same reply arriving in pieces (of 1 to 8 bytes, by the first byte)
  // is accepted or refused as the whole text is and, accepted, gives the
  // same rows.
  TMemTable emPedacos;
  if (declarada) Declarar(emPedacos);
  MemTableFromJson(emPedacos, R"([{"ID":7,"NOME":"anterior","ATIVO":true}])");
  const std::size_t pedaco = ((primeiro >> 1) & 7) + 1;
  std::size_t lidos = 0;
  const TBlocosJson proximo = [&](std::string& bloco) {
    if (lidos >= dados.size()) return false;
    bloco.assign(dados.substr(lidos, pedaco));
    lidos += pedaco;
    return true;
  };
  bool pedacosAceitos = true;
  try {
    MemTableFromJsonBlocks(emPedacos, proximo, dados.size(), {});
  } catch (const EDatabaseError&) {
    pedacosAceitos = false;
    EXIGIR(Retratar(emPedacos) == antes, "uma resposta em pedaços recusada mudou a tabela");
  } catch (const std::exception& e) {
    EXIGIR(false, std::string("exceção que não é EDatabaseError (em pedaços): ") + e.what());
  }

  try {
    MemTableFromJson(tabela, std::string(dados));
  } catch (const EDatabaseError&) {
    EXIGIR(Retratar(tabela) == antes, "uma resposta recusada mudou a tabela");
    EXIGIR(!pedacosAceitos, "a resposta inteira foi recusada e em pedaços aceita");
    return;
  } catch (const std::exception& e) {
    EXIGIR(false, std::string("exceção que não é EDatabaseError: ") + e.what());
  }
  EXIGIR(pedacosAceitos && Retratar(emPedacos) == Retratar(tabela), "a resposta em pedaços foi lida de outro modo");

  const std::vector<std::string> escritos = Registros(tabela);
  std::string lista = "[";
  for (const std::string& r : escritos) lista += (lista.size() > 1 ? "," : "") + r;
  lista += "]";

  TMemTable relida;
  for (std::size_t c = 0; c < tabela.FieldCount(); ++c)
    relida.FieldDefs().Add(tabela.Fields(c).FieldName(), tabela.Fields(c).DataType(), tabela.Fields(c).Size());
  try {
    MemTableFromJson(relida, lista);
  } catch (const EDatabaseError& e) {
    EXIGIR(false, std::string("os registros escritos não são lidos de volta: ") + e.what() + " em " + lista);
  }
  EXIGIR(relida.RecordCount() == tabela.RecordCount(), "registros perdidos ao reler");
  EXIGIR(Registros(relida) == escritos, "os registros relidos se escrevem de outro modo: " + lista);
}
