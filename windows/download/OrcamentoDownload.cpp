#include "windows/download/OrcamentoDownload.h"

#include <algorithm>

#include "admin/GravacaoCentral.h"
#include "platform/MemTable.h"
#include "platform/Text.h"
#include "server/RestEntityTrelvano.h"
#include "windows/download/AcessoCentral.h"
#include "windows/download/RepositorioDownload.h"

namespace download {
namespace {

using platform::TDateTime;
using platform::TFieldType;
using platform::TMemTable;
using TChamada = TOrcamentoDownload::TChamada;

constexpr const char* kTabela = "ORCAMENTO_DOWNLOAD";
constexpr TDateTime kHora = 1.0 / 24.0;

void ExigeEmpresa(const std::string& empresaID) {
  if (empresaID.empty() || !std::all_of(empresaID.begin(), empresaID.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw EErroCentral("empresa inválida para o limite de downloads: \"" + empresaID + "\".");
}

// The row of the company's call number `vaga`.
std::string ChaveDaVaga(const std::string& empresaID, int64_t vaga) {
  return empresaID + "-" + std::to_string(vaga);
}

// The company's last kLimite calls, the newest first.
std::vector<TChamada> UltimasChamadas(const std::string& empresaID) {
  TMemTable t;
  central::Declara(t, {{"ORCDL_VAGA", TFieldType::ftLargeint}, {"ORCDL_DATA_HORA", TFieldType::ftDateTime}});
  central::Le(t, "SELECT TOP " + std::to_string(TOrcamentoDownload::kLimite) +
                     " O.ORCDL_VAGA, O.ORCDL_DATA_HORA FROM dbo.ORCAMENTO_DOWNLOAD O WHERE O.ORCDL_FK_EMPRESA = " +
                     empresaID + " ORDER BY O.ORCDL_VAGA DESC");
  std::vector<TChamada> chamadas;
  for (t.First(); !t.Eof(); t.Next())
    chamadas.push_back({t.FieldByName("ORCDL_VAGA").AsLargeInt(), t.FieldByName("ORCDL_DATA_HORA").AsDateTime()});
  return chamadas;
}

bool NaHora(const TChamada& c, TDateTime agora) { return c.Quando > agora - kHora; }

// The calls of the 60 minutes before `agora`.
int NaUltimaHora(const std::vector<TChamada>& chamadas, TDateTime agora) {
  return static_cast<int>(std::count_if(chamadas.begin(), chamadas.end(), [&](const TChamada& c) { return NaHora(c, agora); }));
}

// Who took the call number: the mark of its reservation, empty when no one.
std::string DonoDaVaga(const std::string& empresaID, int64_t vaga) {
  TMemTable t;
  central::Declara(t, {{"ORCDL_RESERVA", TFieldType::ftString}});
  central::Le(t, "SELECT O.ORCDL_RESERVA FROM dbo.ORCAMENTO_DOWNLOAD O WHERE O.ORCDL_CHAVE = " +
                     QuotedStr(ChaveDaVaga(empresaID, vaga)));
  return central::PrimeiroTexto(t, "ORCDL_RESERVA");
}

enum class TVaga { Tomada, DeOutro };

// Takes call number `vaga` for the company by inserting its row. The server
// refuses a number already taken; a request whose connection broke is asked
// about: the row that carries this reservation's mark is this one's.
TVaga TomaVaga(const std::string& empresaID, int64_t vaga, TDateTime agora, const std::string& marca) {
  TMemTable t;
  central::Declara(t, {{"ORCDL_CHAVE", TFieldType::ftString},
                       {"ORCDL_FK_EMPRESA", TFieldType::ftInteger},
                       {"ORCDL_VAGA", TFieldType::ftLargeint},
                       {"ORCDL_DATA_HORA", TFieldType::ftDateTime},
                       {"ORCDL_RESERVA", TFieldType::ftString}});
  t.Append();
  t.FieldByName("ORCDL_CHAVE").SetAsString(ChaveDaVaga(empresaID, vaga));
  t.FieldByName("ORCDL_FK_EMPRESA").SetAsString(empresaID);
  t.FieldByName("ORCDL_VAGA").SetAsLargeInt(vaga);
  t.FieldByName("ORCDL_DATA_HORA").SetAsDateTime(agora);
  t.FieldByName("ORCDL_RESERVA").SetAsString(marca);
  t.Post();
  TRestEntityTrelvano rest(kTabela, "ORCDL_CHAVE", false);
  constexpr int kTentativas = 3;
  for (int tentativa = 1;; ++tentativa) {
    const std::string reply = rest.put(t);
    if (admin::GravouComSucesso(reply)) return TVaga::Tomada;
    const bool interrompida = rest.rest() && rest.rest()->UltimaInterrompida();
    const std::string dono = DonoDaVaga(empresaID, vaga);
    if (dono == marca) return TVaga::Tomada;
    if (!dono.empty()) return TVaga::DeOutro;
    if (!interrompida || tentativa >= kTentativas) central::ExigeSucesso(reply);
  }
}

}  // namespace

std::vector<TChamada> TOrcamentoDownload::Conhecidas(const std::string& empresaID) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto c = conhecidas_.find(empresaID); c != conhecidas_.end()) return c->second;
  }
  auto chamadas = UltimasChamadas(empresaID);
  std::lock_guard<std::mutex> lock(mutex_);
  conhecidas_[empresaID] = chamadas;
  return chamadas;
}

bool TOrcamentoDownload::Reserva(const std::string& empresaID, TDateTime agora) {
  ExigeEmpresa(empresaID);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto gasto = gastoAte_.find(empresaID); gasto != gastoAte_.end() && agora < gasto->second) return false;
  }
  const std::string marca = central::NovaMarca();
  // Another workstation may take the number this one wanted: the count is
  // made again with its calls.
  constexpr int kTentativas = 2 * kLimite;
  for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
    auto chamadas = Conhecidas(empresaID);
    if (NaUltimaHora(chamadas, agora) >= kLimite) {
      // The oldest of them leaves the hour first.
      TDateTime primeira = agora;
      for (const auto& c : chamadas)
        if (NaHora(c, agora)) primeira = std::min(primeira, c.Quando);
      std::lock_guard<std::mutex> lock(mutex_);
      gastoAte_[empresaID] = primeira + kHora;
      return false;
    }
    const int64_t vaga = chamadas.empty() ? 1 : chamadas.front().Vaga + 1;
    if (TomaVaga(empresaID, vaga, agora, marca) == TVaga::DeOutro) {
      std::lock_guard<std::mutex> lock(mutex_);
      conhecidas_.erase(empresaID);
      continue;
    }
    chamadas.insert(chamadas.begin(), {vaga, agora});
    if (chamadas.size() > static_cast<std::size_t>(kLimite)) chamadas.resize(kLimite);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      conhecidas_[empresaID] = chamadas;
    }
    if (vaga > kGuardadas) Descarta(empresaID, vaga - kGuardadas);
    return true;
  }
  throw EErroCentral("o limite de downloads por chave da empresa " + empresaID +
                     " não pôde ser reservado no servidor: outras estações tomaram cada número pedido.");
}

void TOrcamentoDownload::Descarta(const std::string& empresaID, int64_t ate) {
  bool varrer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    varrer = !varridas_.count(empresaID);
  }
  auto apaga = [&](int64_t vaga) {
    TMemTable t;
    return admin::GravouComSucesso(TRestEntityTrelvano(kTabela, "ORCDL_CHAVE", false).Delete(t, ChaveDaVaga(empresaID, vaga)));
  };
  if (!varrer) {
    if (apaga(ate)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    varridas_.erase(empresaID);
    return;
  }
  // The first removal of the company in this process, or the first after
  // one failed (here, or in a process that ended before it tried again):
  // every row older than the kept ones goes, a batch per call.
  try {
    TMemTable t;
    central::Declara(t, {{"ORCDL_VAGA", TFieldType::ftLargeint}});
    central::Le(t, "SELECT TOP " + std::to_string(kVarredura) +
                       " O.ORCDL_VAGA FROM dbo.ORCAMENTO_DOWNLOAD O WHERE O.ORCDL_FK_EMPRESA = " + empresaID +
                       " AND O.ORCDL_VAGA <= " + std::to_string(ate) + " ORDER BY O.ORCDL_VAGA");
    bool todas = t.RecordCount() < kVarredura;
    for (t.First(); !t.Eof(); t.Next())
      if (!apaga(t.FieldByName("ORCDL_VAGA").AsLargeInt())) todas = false;
    if (!todas) return;
    std::lock_guard<std::mutex> lock(mutex_);
    varridas_.insert(empresaID);
  } catch (const EErroCentral&) {
    // The read failed: the next call looks again.
  }
}

int TOrcamentoDownload::Usadas(const std::string& empresaID, TDateTime agora) {
  ExigeEmpresa(empresaID);
  return NaUltimaHora(UltimasChamadas(empresaID), agora);
}

TOrcamentoDownload& TOrcamentoDownload::Global() {
  static TOrcamentoDownload orcamento;
  return orcamento;
}

}  // namespace download
