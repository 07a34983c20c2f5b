#include "windows/download/ReservaConsulta.h"

#include <utility>

#include "admin/GravacaoCentral.h"
#include "platform/Codepage.h"
#include "platform/MemTable.h"
#include "server/RestEntityTrelvano.h"
#include "windows/download/AcessoCentral.h"

namespace download {

using platform::TFieldType;
using platform::TMemTable;
using namespace central;

namespace {

const char* const kTabelaReserva = "EMPRESA_CONSULTA_RESERVA";

// Turns a reservation takes when the row keeps changing under it.
constexpr int kVoltas = 4;

void DeclaraReserva(TMemTable& t) {
  Declara(t, {{"CRES_FK_EMPRESA", TFieldType::ftInteger},
              {"CRES_IDENTIFICACAO", TFieldType::ftString},
              {"CRES_ESTACAO", TFieldType::ftString},
              {"CRES_FK_USUARIO", TFieldType::ftInteger},
              {"CRES_USUARIO", TFieldType::ftString},
              {"CRES_INICIO", TFieldType::ftDateTime},
              {"CRES_VALIDADE", TFieldType::ftDateTime}});
}

// The first characters of a text, as many as the column holds.
std::string AteCaracteres(const std::string& texto, std::size_t n) {
  std::u32string c = platform::Utf8ToCodePoints(platform::EnsureUtf8(texto));
  if (c.size() > n) c.resize(n);
  return platform::CodePointsToUtf8(c);
}

}  // namespace

// The company's row as the server holds it now, with the server's time.
struct TReservaConsulta::TLida {
  bool existe = false;
  std::string identificacao;
  TOcupacaoConsulta ocupacao;
  platform::TDateTime agora = 0;

  bool Livre() const { return !existe || ocupacao.Validade == 0 || ocupacao.Validade <= agora; }
};

TReservaConsulta::TReservaConsulta(std::string empresaID, std::string usuarioID, std::string usuarioNome,
                                   std::string estacao, std::chrono::seconds validade)
    : empresaID_(std::move(empresaID)),
      usuarioID_(std::move(usuarioID)),
      usuarioNome_(AteCaracteres(usuarioNome, 60)),
      estacao_(AteCaracteres(estacao, 60)),
      identificacao_(central::NovaMarca()),
      validade_(validade) {}

TReservaConsulta::~TReservaConsulta() { Libera(); }

TReservaConsulta::TLida TReservaConsulta::LeReserva() const {
  TMemTable t;
  Declara(t, {{"CRES_AGORA", TFieldType::ftDateTime},
              {"CRES_IDENTIFICACAO", TFieldType::ftString},
              {"CRES_ESTACAO", TFieldType::ftString},
              {"CRES_USUARIO", TFieldType::ftString},
              {"CRES_VALIDADE", TFieldType::ftDateTime}});
  // One row, with the server's time, whether the company has a reservation or not.
  Le(t, "SELECT GETDATE() AS CRES_AGORA, R.CRES_IDENTIFICACAO, R.CRES_ESTACAO, R.CRES_USUARIO, R.CRES_VALIDADE "
        "FROM (SELECT 1 AS UM) U LEFT OUTER JOIN dbo.EMPRESA_CONSULTA_RESERVA R ON (R.CRES_FK_EMPRESA = " +
            empresaID_ + ")");
  if (t.RecordCount() < 1) throw EErroCentral("o servidor não respondeu a leitura da reserva.");
  TLida l;
  t.First();
  l.agora = t.FieldByName("CRES_AGORA").AsDateTime();
  l.identificacao = t.FieldByName("CRES_IDENTIFICACAO").AsString();
  l.existe = !l.identificacao.empty();
  l.ocupacao.Estacao = t.FieldByName("CRES_ESTACAO").AsString();
  l.ocupacao.Usuario = t.FieldByName("CRES_USUARIO").AsString();
  l.ocupacao.Validade = t.FieldByName("CRES_VALIDADE").IsNull() ? 0 : t.FieldByName("CRES_VALIDADE").AsDateTime();
  if (l.agora == 0) throw EErroCentral("o servidor não informou a hora.");
  return l;
}

bool TReservaConsulta::Grava(const std::string& anterior, platform::TDateTime agora) const {
  TMemTable t;
  DeclaraReserva(t);
  t.Append();
  t.FieldByName("CRES_FK_EMPRESA").SetAsString(empresaID_);
  t.FieldByName("CRES_IDENTIFICACAO").SetAsString(identificacao_);
  t.FieldByName("CRES_ESTACAO").SetAsString(estacao_);
  if (!usuarioID_.empty()) t.FieldByName("CRES_FK_USUARIO").SetAsString(usuarioID_);
  t.FieldByName("CRES_USUARIO").SetAsString(usuarioNome_);
  t.FieldByName("CRES_INICIO").SetAsDateTime(agora);
  t.FieldByName("CRES_VALIDADE").SetAsDateTime(platform::IncSecond(agora, validade_.count()));
  t.Post();
  if (anterior.empty()) {
    TRestEntityTrelvano rest(kTabelaReserva, "CRES_FK_EMPRESA", false);
    return admin::GravouComSucesso(rest.put(t));
  }
  TRestEntityTrelvano rest(kTabelaReserva, "CRES_FK_EMPRESA", "CRES_IDENTIFICACAO", false);
  return admin::GravouComSucesso(rest.post(t, empresaID_, anterior));
}

std::optional<TOcupacaoConsulta> TReservaConsulta::Reserva() {
  for (int volta = 0; volta < kVoltas; ++volta) {
    const TLida l = LeReserva();
    // A write of this run whose answer did not come is this run's.
    if (l.existe && l.identificacao == identificacao_) {
      detida_ = true;
      return std::nullopt;
    }
    if (!l.Livre()) return l.ocupacao;
    // Another workstation may write first: its row (the insert is refused)
    // or its holding (the update finds none) wins, and the next turn reads it.
    if (Grava(l.existe ? l.identificacao : std::string(), l.agora)) {
      detida_ = true;
      return std::nullopt;
    }
  }
  throw EErroCentral("a reserva da consulta desta empresa mudou a cada tentativa.");
}

std::optional<TOcupacaoConsulta> TReservaConsulta::Renova() {
  const TLida l = LeReserva();
  if (l.identificacao != identificacao_) {
    detida_ = false;
    return l.ocupacao;
  }
  if (Grava(identificacao_, l.agora)) return std::nullopt;
  // Taken in between, or the answer did not come: the row tells.
  const TLida depois = LeReserva();
  if (depois.identificacao == identificacao_) return std::nullopt;
  detida_ = false;
  return depois.ocupacao;
}

void TReservaConsulta::Libera() noexcept {
  if (!detida_.exchange(false)) return;
  try {
    // Keyed by this run's holding: a reservation another workstation took
    // after this one's time passed is not touched.
    TMemTable t;
    Declara(t, {{"CRES_FK_EMPRESA", TFieldType::ftInteger}, {"CRES_VALIDADE", TFieldType::ftDateTime}});
    t.Append();
    t.FieldByName("CRES_FK_EMPRESA").SetAsString(empresaID_);
    t.Post();
    TRestEntityTrelvano rest(kTabelaReserva, "CRES_FK_EMPRESA", "CRES_IDENTIFICACAO", false);
    rest.post(t, empresaID_, identificacao_);
  } catch (...) {
  }
}

// ---- Renewal ----------------------------------------------------------------------------------

TManutencaoReserva::TManutencaoReserva(TReservaConsulta& reserva,
                                       std::function<void(const TOcupacaoConsulta&)> aoPerder)
    : reserva_(reserva), aoPerder_(std::move(aoPerder)), thread_(&TManutencaoReserva::Executa, this) {}

TManutencaoReserva::~TManutencaoReserva() {
  {
    std::lock_guard<std::mutex> l(mutex_);
    parando_ = true;
  }
  parar_.notify_all();
  thread_.join();
}

void TManutencaoReserva::Executa() {
  const auto intervalo = std::chrono::duration_cast<std::chrono::milliseconds>(reserva_.Validade()) / 3;
  std::unique_lock<std::mutex> l(mutex_);
  while (!parar_.wait_for(l, intervalo, [this] { return parando_; })) {
    l.unlock();
    std::optional<TOcupacaoConsulta> outra;
    bool perdida = false;
    try {
      outra = reserva_.Renova();
      perdida = outra.has_value();
    } catch (const std::exception&) {
      // The server did not answer: the next turn tries again, within the
      // reservation's time.
    }
    if (perdida) {
      aoPerder_(*outra);
      return;
    }
    l.lock();
  }
}

}  // namespace download
