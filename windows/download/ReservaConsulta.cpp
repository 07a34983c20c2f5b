#include "windows/download/ReservaConsulta.h"

#include <set>
#include <utility>

#include "admin/GravacaoCentral.h"
#include "platform/Codepage.h"
#include "platform/MemTable.h"
#include "platform/IdentidadeProcesso.h"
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
              {"CRES_PROCESSO", TFieldType::ftString},
              {"CRES_INICIO", TFieldType::ftDateTime},
              {"CRES_VALIDADE", TFieldType::ftDateTime}});
}

// The reservations alive in this process: a holding of this process whose
// mark none of them has is of a run that has ended.
std::mutex& TravaVivas() {
  static std::mutex m;
  return m;
}
std::set<const TReservaConsulta*>& Vivas() {
  static std::set<const TReservaConsulta*> v;
  return v;
}

// The holder's process is kept with the holding it was written for,
// "<mark>@<process>", and counts only while that holding is the row's: a
// program of an earlier release changes the mark without writing the
// process (it does not know the column), and the process of the holder
// before it, left behind, must not pass for the new holder's. Every write
// that sets the mark writes it (the takeover and the renewal).
constexpr std::size_t kLarguraProcesso = 200;  // CRES_PROCESSO's characters

// The column's text for this process under `marca`; empty (a process no one
// can tell about) when there is none or it would not fit.
std::string ProcessoSobMarca(const std::string& marca, const std::string& processo) {
  if (processo.empty()) return {};
  std::string texto = marca + "@" + processo;
  return texto.size() <= kLarguraProcesso ? texto : std::string();
}

// The process a row names, when it was written under the row's holding
// `identificacao`; empty otherwise.
std::string ProcessoDaMarca(const std::string& identificacao, const std::string& coluna) {
  const std::string prefixo = identificacao + "@";
  if (identificacao.empty() || coluna.compare(0, prefixo.size(), prefixo) != 0) return {};
  return coluna.substr(prefixo.size());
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
  std::string processo;  // the holder's, when the row's holding wrote it
  TOcupacaoConsulta ocupacao;

  bool Livre() const { return !existe || ocupacao.Validade == 0 || ocupacao.Validade <= ocupacao.Agora; }
};

TReservaConsulta::TReservaConsulta(std::string empresaID, std::string usuarioID, std::string usuarioNome,
                                   std::string estacao, std::chrono::seconds validade, std::string processo)
    : empresaID_(std::move(empresaID)),
      usuarioID_(std::move(usuarioID)),
      usuarioNome_(AteCaracteres(usuarioNome, 60)),
      estacao_(AteCaracteres(estacao, 60)),
      processo_(processo.empty() ? platform::IdentidadeDoProcesso() : std::move(processo)),
      validade_(validade),
      marca_(central::NovaMarca()) {
  std::lock_guard<std::mutex> l(TravaVivas());
  Vivas().insert(this);
}

TReservaConsulta::~TReservaConsulta() {
  Libera();
  std::lock_guard<std::mutex> l(TravaVivas());
  Vivas().erase(this);
}

bool TReservaConsulta::TemMarca(const std::string& marca) const {
  std::lock_guard<std::mutex> l(mutex_);
  return marca == marca_ || (!pendente_.empty() && marca == pendente_);
}

bool TReservaConsulta::MarcaDeOutraViva(const std::string& marca) const {
  std::lock_guard<std::mutex> l(TravaVivas());
  for (const TReservaConsulta* r : Vivas())
    if (r != this && r->TemMarca(marca)) return true;
  return false;
}

std::string TReservaConsulta::Marca() const {
  std::lock_guard<std::mutex> l(mutex_);
  return marca_;
}

TReservaConsulta::TLida TReservaConsulta::LeReserva() const {
  TMemTable t;
  Declara(t, {{"CRES_AGORA", TFieldType::ftDateTime},
              {"CRES_IDENTIFICACAO", TFieldType::ftString},
              {"CRES_ESTACAO", TFieldType::ftString},
              {"CRES_USUARIO", TFieldType::ftString},
              {"CRES_PROCESSO", TFieldType::ftString},
              {"CRES_VALIDADE", TFieldType::ftDateTime}});
  // One row, with the server's time, whether the company has a reservation or not.
  Le(t, "SELECT GETDATE() AS CRES_AGORA, R.CRES_IDENTIFICACAO, R.CRES_ESTACAO, R.CRES_USUARIO, R.CRES_PROCESSO, "
        "R.CRES_VALIDADE FROM (SELECT 1 AS UM) U LEFT OUTER JOIN dbo.EMPRESA_CONSULTA_RESERVA R ON "
        "(R.CRES_FK_EMPRESA = " +
            empresaID_ + ")");
  if (t.RecordCount() < 1) throw EErroCentral("o servidor não respondeu a leitura da reserva.");
  TLida l;
  t.First();
  l.ocupacao.Agora = t.FieldByName("CRES_AGORA").AsDateTime();
  l.identificacao = t.FieldByName("CRES_IDENTIFICACAO").AsString();
  l.existe = !l.identificacao.empty();
  l.processo = ProcessoDaMarca(l.identificacao, t.FieldByName("CRES_PROCESSO").AsString());
  l.ocupacao.Estacao = t.FieldByName("CRES_ESTACAO").AsString();
  l.ocupacao.Usuario = t.FieldByName("CRES_USUARIO").AsString();
  l.ocupacao.Validade = t.FieldByName("CRES_VALIDADE").IsNull() ? 0 : t.FieldByName("CRES_VALIDADE").AsDateTime();
  if (l.ocupacao.Agora == 0) throw EErroCentral("o servidor não informou a hora.");
  return l;
}

bool TReservaConsulta::DetentorEncerrado(const TLida& l) const {
  // Only this station can see its own processes: another station's holder,
  // a holding whose process is not known, or a process this one cannot see
  // (another namespace or account, a read refused), keeps the company until
  // its time.
  if (l.processo.empty() || l.ocupacao.Estacao != estacao_) return false;
  // A run of this very process that could not give it back has ended.
  if (l.processo == processo_) return !MarcaDeOutraViva(l.identificacao);
  return platform::EstadoDoProcesso(l.processo) == platform::TEstadoProcesso::Encerrado;
}

bool TReservaConsulta::Toma(const std::string& anterior, platform::TDateTime agora) const {
  TMemTable t;
  DeclaraReserva(t);
  t.Append();
  t.FieldByName("CRES_FK_EMPRESA").SetAsString(empresaID_);
  t.FieldByName("CRES_IDENTIFICACAO").SetAsString(Marca());
  t.FieldByName("CRES_ESTACAO").SetAsString(estacao_);
  if (!usuarioID_.empty()) t.FieldByName("CRES_FK_USUARIO").SetAsString(usuarioID_);
  t.FieldByName("CRES_USUARIO").SetAsString(usuarioNome_);
  t.FieldByName("CRES_PROCESSO").SetAsString(ProcessoSobMarca(Marca(), processo_));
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

bool TReservaConsulta::Prorroga(const std::string& atual, const std::string& nova, platform::TDateTime agora) const {
  // The mark, the process under it and the time: the row keeps who took it
  // and when.
  TMemTable t;
  Declara(t, {{"CRES_FK_EMPRESA", TFieldType::ftInteger},
              {"CRES_IDENTIFICACAO", TFieldType::ftString},
              {"CRES_PROCESSO", TFieldType::ftString},
              {"CRES_VALIDADE", TFieldType::ftDateTime}});
  t.Append();
  t.FieldByName("CRES_FK_EMPRESA").SetAsString(empresaID_);
  t.FieldByName("CRES_IDENTIFICACAO").SetAsString(nova);
  t.FieldByName("CRES_PROCESSO").SetAsString(ProcessoSobMarca(nova, processo_));
  t.FieldByName("CRES_VALIDADE").SetAsDateTime(platform::IncSecond(agora, validade_.count()));
  t.Post();
  TRestEntityTrelvano rest(kTabelaReserva, "CRES_FK_EMPRESA", "CRES_IDENTIFICACAO", false);
  return admin::GravouComSucesso(rest.post(t, empresaID_, atual));
}

std::optional<TOcupacaoConsulta> TReservaConsulta::Reserva() {
  for (int volta = 0; volta < kVoltas; ++volta) {
    const TLida l = LeReserva();
    // A write of this run whose answer did not come is this run's.
    if (l.existe && l.identificacao == Marca()) {
      detida_ = true;
      return std::nullopt;
    }
    if (!l.Livre() && !DetentorEncerrado(l)) return l.ocupacao;
    if (antesDeGravar_) antesDeGravar_();
    // Another workstation may write first: its row (the insert is refused)
    // or a renewal or takeover of the holding read (the update finds none)
    // wins, and the next turn reads it.
    if (Toma(l.existe ? l.identificacao : std::string(), l.ocupacao.Agora)) {
      detida_ = true;
      return std::nullopt;
    }
  }
  throw EErroCentral("a reserva da consulta desta empresa mudou a cada tentativa.");
}

std::optional<TOcupacaoConsulta> TReservaConsulta::Renova() {
  const TLida l = LeReserva();
  std::string atual;
  {
    std::lock_guard<std::mutex> g(mutex_);
    // The renewal whose answer did not come was written after all.
    if (!pendente_.empty() && l.identificacao == pendente_) marca_ = pendente_;
    pendente_.clear();
    atual = marca_;
  }
  if (l.identificacao != atual) {
    detida_ = false;
    return l.ocupacao;
  }
  const std::string nova = central::NovaMarca();
  {
    std::lock_guard<std::mutex> g(mutex_);
    pendente_ = nova;
  }
  if (antesDeGravar_) antesDeGravar_();
  bool prorrogada = Prorroga(atual, nova, l.ocupacao.Agora);
  std::optional<TOcupacaoConsulta> outra;
  if (!prorrogada) {
    // Taken in between, or the answer did not come: the row tells.
    const TLida depois = LeReserva();
    prorrogada = depois.identificacao == nova;
    // Still the holding read: the renewal was not written (the next turn
    // tries again), unless it lands late; the pending mark says so then.
    if (!prorrogada && depois.identificacao != atual) outra = depois.ocupacao;
  }
  std::lock_guard<std::mutex> g(mutex_);
  if (prorrogada) {
    marca_ = nova;
    pendente_.clear();
  }
  if (outra) {
    detida_ = false;
    pendente_.clear();
  }
  return outra;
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
    std::string marca, pendente;
    {
      std::lock_guard<std::mutex> g(mutex_);
      marca = marca_;
      pendente = pendente_;
    }
    TRestEntityTrelvano rest(kTabelaReserva, "CRES_FK_EMPRESA", "CRES_IDENTIFICACAO", false);
    if (!admin::GravouComSucesso(rest.post(t, empresaID_, marca)) && !pendente.empty())
      rest.post(t, empresaID_, pendente);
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
