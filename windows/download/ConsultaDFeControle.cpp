#include "windows/download/ConsultaDFeControle.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <optional>

#include "platform/AppFolder.h"
#include "platform/ArquivoSecreto.h"
#include "platform/IniFile.h"
#include "platform/NomeSeguro.h"
#include "platform/Text.h"
#include "windows/download/ConfiguradorComponentes.h"
#include "windows/download/ConsultaCTe.h"
#include "windows/download/ConsultaNFSe.h"
#include "windows/download/ConsultaNFe.h"
#include "windows/download/DownloadPorChave.h"
#include "windows/download/ManifestoDestinatario.h"
#include "windows/download/ReservaConsulta.h"
#include "server/CNUtils.h"

namespace download {

// The steps of one run over one context.
class TPassosConsulta {
 public:
  TPassosConsulta(TContextoConsulta& ctx, std::function<void()> pausa)
      : configurador(ctx),
        download(ctx, configurador),
        manifesto(ctx, configurador),
        pendentes(ctx, configurador, download, manifesto),
        nfe(ctx, download, manifesto, std::move(pausa)),
        cte(ctx, download, manifesto),
        nfse(ctx, configurador) {}

  TConfiguradorComponentes configurador;
  TDownloadPorChave download;
  TManifestoDestinatario manifesto;
  TChavesPendentes pendentes;
  TConsultaNFe nfe;
  TConsultaCTe cte;
  TConsultaNFSe nfse;
};

const char* const TConsultaDFeControle::kMensagemTrocaEmpresa =
    "Há um processo de consulta em andamento.\rNão é possível trocar a empresa para consulta nesse momento!\r"
    "Aguarde o término da consulta, fecha a tela e abra novamente!";

TConsultaDFeControle::TConsultaDFeControle(IVisaoConsultaDFe& visao, TComponentesDFe componentes, TRelogio agora,
                                           std::function<void()> pausa, TDecorrido decorrido)
    : visao_(visao),
      relogioProprio_(agora ? std::make_unique<TRelogioReceita>(std::move(agora), std::move(decorrido)) : nullptr),
      relogio_(relogioProprio_ ? relogioProprio_.get() : &RelogioDoPrograma()),
      componentes_(ComRelogio(std::move(componentes), *relogio_)),
      pausa_(std::move(pausa)) {
  // "Interromper" reaches the requests themselves: the one in flight is
  // cancelled and none is sent after it.
  for (IComponenteDFe* c : std::initializer_list<IComponenteDFe*>{
           componentes_.NFeConsulta.get(), componentes_.NFeCiencia.get(), componentes_.NFeDownload.get(),
           componentes_.CTeConsulta.get(), componentes_.CTeDownload.get()})
    if (c) c->SetInterrupcao(&InterrompeConsulta_);
}

TConsultaDFeControle::~TConsultaDFeControle() {
  InterrompeConsulta_ = true;
  if (worker_.joinable()) worker_.join();
}

TAbertura TConsultaDFeControle::ChamaForm(const admin::TDadosBasico& pDadosBasicos) {
  if (pDadosBasicos.EmpresaAtivaID == EmpresaConsultaID_) {
    DadosConsulta_ = pDadosBasicos;
    return TAbertura::MesmaEmpresa;
  }
  if (ConsultaEmAndamento_) return TAbertura::Recusada;
  DadosConsulta_ = pDadosBasicos;
  EmpresaConsultaID_ = pDadosBasicos.EmpresaAtivaID;
  return TAbertura::NovaEmpresa;
}

std::string TConsultaDFeControle::Estacao() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return estacao_.empty() ? TCNUtils::GetComputerNameFunc() : estacao_;
}

void TConsultaDFeControle::SetEstacao(std::string nome) {
  std::lock_guard<std::mutex> lock(mutex_);
  estacao_ = std::move(nome);
}

std::string TConsultaDFeControle::Cabecalho() const { return admin::CabecalhoEmpresa(DadosConsulta_); }

bool TConsultaDFeControle::PodeConsultar(const admin::TPerfilUsuario* perfil) const {
  if (DadosConsulta_.UsuarioFuncionarioPelm == "S") return true;
  return perfil && perfil->ConsultaDFeEditar;
}

void TConsultaDFeControle::RegistraUltimoDiaDoMes() const {
  const platform::TDateTime hoje = relogio_->Agora();
  if (platform::DayOf(hoje) != platform::DaysInAMonth(platform::YearOf(hoje), platform::MonthOf(hoje))) return;
  platform::TMemIniFile ini(platform::AppFolder() / "ultima_data.ini");
  const std::string chave = platform::FormatDateTime("mm/yyyy", hoje);
  if (!ini.ReadString("GERAL", chave, "").empty()) return;
  ini.WriteString("GERAL", chave, "CONSULTADO");
  ini.UpdateFile();
}

bool TConsultaDFeControle::ConsultarDFe(const TOpcoesConsulta& opcoes) {
  if (ConsultaEmAndamento_ || EmpresaConsultaID_.empty()) return false;
  if (worker_.joinable()) worker_.join();  // the previous run has ended
  log_.Limpa();
  AbreArquivoDoLog();
  ConsultaEmAndamento_ = true;
  InterrompeConsulta_ = false;
  visao_.SetBotoes({false, false, true, true});
  worker_ = std::thread(&TConsultaDFeControle::Worker, this, DadosConsulta_, opcoes);
  return true;
}

void TConsultaDFeControle::AbreArquivoDoLog() {
  falhaArquivoLog_.clear();
  const auto pasta = PastaDosLogs();
  // The logs name the company's documents, suppliers and users: the folder
  // and its files are this account's alone, also those an older program
  // left open.
  platform::FecharPastaPrivada(pasta);
  // The files of runs older than the days kept go away first.
  std::error_code ec;
  const auto limite = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * kDiasDosLogs);
  for (std::filesystem::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
    const std::string nome = it->path().filename().string();
    std::error_code e2;
    if (nome.rfind("consulta-", 0) == 0 && it->path().extension() == ".log" && it->is_regular_file(e2) &&
        it->last_write_time(e2) < limite)
      std::filesystem::remove(it->path(), e2);
  }
  // The company's id comes from the central server: it names the file only
  // as a safe name.
  const std::string empresa = platform::NomeSeguro(EmpresaConsultaID_).value_or("empresa");
  const std::string nome =
      "consulta-" + empresa + "-" + platform::FormatDateTime("yyyymmdd-hhnnss", relogio_->Estacao()) + ".log";
  log_.GravaTambemEm(pasta / nome, falhaArquivoLog_);
}

std::filesystem::path TConsultaDFeControle::PastaDosLogs() { return platform::AppFolder() / "Log"; }

void TConsultaDFeControle::Interromper() {
  if (!ConsultaEmAndamento_) return;
  InterrompeConsulta_ = true;
  visao_.SetBotoes({false, false, true, false});
  log_.AdicionaLog("PROCESSO-INTERROMPIDO...");
}

bool TConsultaDFeControle::AguardaFim(std::chrono::milliseconds limite) {
  std::unique_lock<std::mutex> lock(mutex_);
  return fim_.wait_for(lock, limite, [this] { return !ConsultaEmAndamento_.load(); });
}

TChaveInformada TConsultaDFeControle::SalvaChaveInformada(const std::string& edtChave) {
  TRepositorioDownload repositorio(DadosConsulta_.EmpresaAtivaID, DadosConsulta_.UsuarioLogadoID);
  return RegistraChaveInformada(repositorio, edtChave, relogio_->Agora());
}

std::string TConsultaDFeControle::ObtemUltimaConsulta(TContextoConsulta& ctx) {
  std::string texto;
  try {
    texto = ctx.Repositorio.LeUltimaConsulta();
  } catch (...) {
  }
  // No consult on record, or none known, is said as such: the moment of
  // this run in its place would read as a consult made now.
  if (texto.empty() || texto == "0" || texto == "[{}]" || texto == "null") return "nenhuma consulta registrada";
  if (platform::ContainsText(texto, "Erro")) return "não foi possível obter a data da última consulta";
  return texto;
}

bool TConsultaDFeControle::ExecutaConsultas(TContextoConsulta& ctx, const TOpcoesConsulta& opcoes,
                                            TPassosConsulta& passos) {
  auto interrompido = [&] {
    visao_.SetProgresso(0, 100);
    if (!ctx.InterrompeConsulta()) return false;
    ctx.LogaInterrupcao();
    return true;
  };
  // A kind whose set-up failed earlier in this run is not consulted; the log
  // says again why.
  auto cancelada = [&](TTipoConsulta tipo) {
    if (!ctx.FalhaConfiguracao(tipo)) return false;
    if (!ctx.FalhaDita(tipo)) ctx.AdicionaLog(ctx.LinhaConsultaCancelada(tipo));
    return true;
  };
  // A kind left out because its component could not be set up: the run's
  // end names it with the cause.
  auto naoRealizada = [&](TTipoConsulta tipo, const std::string& etapa) {
    const std::string* causa = ctx.FalhaConfiguracao(tipo);
    ctx.RegistraFalhaEtapa(etapa, "não realizada: " + (causa ? *causa : ctx.CausaConfiguracao(tipo)));
  };
  if (opcoes.ConsultarNFe) {
    const std::string UltimaConsulta = ObtemUltimaConsulta(ctx);
    ctx.AdicionaLog("iniciando consulta nf-e.");
    ctx.AdicionaLog("");
    ctx.AdicionaLog("ULTIMA CONSULTA:  " + UltimaConsulta);
    ctx.AdicionaLog("");
    // Without its own set-up the company is not consulted: the component
    // would ask with what an earlier set-up left on it.
    if (!cancelada(TTipoConsulta::NFe) && passos.configurador.ConfiguraComponenteNFe(*componentes_.NFeConsulta)) {
      ctx.AdicionaLog("ambiente nf-e configurado: " + TConfiguradorComponentes::Ambiente(*componentes_.NFeConsulta));
      try {
        passos.nfe.getConsultaNFe();
      } catch (const std::exception& e) {
        ctx.AdicionaLog(std::string("sefaz fora de operação. ") + e.what());
        // The consult's own silent end has said its cause.
        if (!dynamic_cast<const EAbort*>(&e))
          ctx.RegistraFalhaEtapa(TContextoConsulta::Etapa(TTipoConsulta::NFe), std::string("erro: ") + e.what());
      }
    } else {
      naoRealizada(TTipoConsulta::NFe, TContextoConsulta::Etapa(TTipoConsulta::NFe));
    }
    if (interrompido()) return false;
  }
  if (opcoes.ConsultarCTe) {
    ctx.AdicionaLog("");
    ctx.AdicionaLog("");
    ctx.AdicionaLog("iniciando consulta ct-e.");
    // A kind left out for the whole run (an expired certificate, said once)
    // is passed. A CT-e component that cannot be set up ends the run here:
    // the later steps do not follow, and the run's end says why. One that
    // could not be set up because a read of the central server failed
    // leaves this consult out, and the run goes on.
    bool configurado = false;
    if (!cancelada(TTipoConsulta::CTe)) {
      try {
        configurado = passos.configurador.ConfiguraComponenteCTe(*componentes_.CTeConsulta);
      } catch (const EConfiguracaoDFe& e) {
        naoRealizada(TTipoConsulta::CTe, TContextoConsulta::Etapa(TTipoConsulta::CTe));
        if (!e.Transitoria()) return false;  // the set-up has logged the company and the cause
      } catch (const std::exception& e) {
        ctx.AdicionaLog(std::string("sefaz fora de operação. ") + e.what());
        ctx.RegistraFalhaEtapa(TContextoConsulta::Etapa(TTipoConsulta::CTe), std::string("erro: ") + e.what());
        return false;
      }
    } else {
      naoRealizada(TTipoConsulta::CTe, TContextoConsulta::Etapa(TTipoConsulta::CTe));
    }
    if (configurado) {
      ctx.AdicionaLog("ambiente ct-e configurado: " + TConfiguradorComponentes::Ambiente(*componentes_.CTeConsulta));
      try {
        passos.cte.getConsultaCTe();
      } catch (const std::exception& e) {
        ctx.AdicionaLog(std::string("sefaz fora de operação. ") + e.what());
        ctx.RegistraFalhaEtapa(TContextoConsulta::Etapa(TTipoConsulta::CTe), std::string("erro: ") + e.what());
      }
    }
    if (interrompido()) return false;
  }
  // The NFS-e steps: a failure of one is logged and the next still runs.
  auto passoNFSe = [&](const char* linha, TTipoConsulta tipo, const std::string& etapa,
                       const std::function<void()>& passo) {
    ctx.AdicionaLog("");
    ctx.AdicionaLog("");
    ctx.AdicionaLog(linha);
    if (cancelada(tipo)) {
      naoRealizada(tipo, etapa);
      return;
    }
    try {
      passo();
    } catch (const EConfiguracaoDFe& e) {
      // The set-up has logged the company and the cause.
      ctx.RegistraFalhaEtapa(etapa, std::string("não realizada: ") + e.what());
    } catch (const std::exception& e) {
      ctx.AdicionaLog(std::string("erro. ") + e.what());
      ctx.RegistraFalhaEtapa(etapa, std::string("erro: ") + e.what());
    }
  };
  const bool temNFSe = componentes_.NFSeConsultaNew && componentes_.NFSTomados;
  if (opcoes.ConsultarNFSe && temNFSe) {
    passoNFSe("iniciando consulta nota fiscal serviço prestado.", TTipoConsulta::NFSePrestados,
              TContextoConsulta::Etapa(TTipoConsulta::NFSePrestados), [&] {
                // A company without a municipal registration issues no
                // NFS-e: the set-up says so, and there is nothing to consult.
                if (!passos.configurador.ConfiguraComponenteNFSe(componentes_.NFSeConsultaNew)) return;
                ctx.AdicionaLog("ambiente nfs-e configurado: produção");
                passos.nfse.ConsultaNFSePrestados();
              });
    if (interrompido()) return false;
    passoNFSe("iniciando consulta nota fiscal serviço tomados.", TTipoConsulta::NFSeTomados,
              TContextoConsulta::Etapa(TTipoConsulta::NFSeTomados), [&] {
                ctx.AdicionaLog("");
                passos.nfse.ConsultaNFSeTomados(false);
              });
    if (interrompido()) return false;
  }
  if (opcoes.Nacional && temNFSe) {
    passoNFSe("iniciando consulta nota fiscal serviço tomados padrão nacional.", TTipoConsulta::NFSeTomados,
              TConsultaNFSe::EtapaNacional(), [&] {
                ctx.AdicionaLog("");
                passos.nfse.ConsultaNFSeTomados(true);
              });
    if (interrompido()) return false;
  }
  return true;
}

namespace {

// "2 minutos e 40 segundos", "1 minuto", "40 segundos": a wait of up to a
// few minutes, in whole seconds.
std::string Espera(platform::TDateTime dias) {
  const long long segundos = std::max(0LL, std::llround(dias * platform::SecsPerDay));
  const long long m = segundos / 60, s = segundos % 60;
  auto parte = [](long long n, const char* um, const char* varios) {
    return std::to_string(n) + " " + (n == 1 ? um : varios);
  };
  if (m == 0) return parte(s, "segundo", "segundos");
  return parte(m, "minuto", "minutos") + (s == 0 ? "" : " e " + parte(s, "segundo", "segundos"));
}

// What a run refused by another workstation's reservation says: who holds
// the company, until when, and that the hold ends by itself.
std::vector<std::string> LinhasReservaOcupada(const TOcupacaoConsulta& ocupada) {
  return {"consulta desta empresa em andamento na estação " + ocupada.Estacao,
          "usuário: " + ocupada.Usuario + ". esta consulta não foi realizada.",
          "a empresa está reservada para aquela estação até " + platform::FormatDateTime("hh:nn:ss", ocupada.Validade) +
              " (horário do servidor, daqui a " + Espera(ocupada.Validade - ocupada.Agora) +
              "). enquanto aquela consulta continua, ela renova a reserva; se aquela estação parou, a reserva "
              "termina sozinha nesse horário e a empresa pode ser consultada de novo."};
}

// The end of a run that an error nobody caught ended.
TFimConsulta FimPorErro(std::vector<TFalhaEtapa> falhas, const std::string& erro) {
  TFimConsulta fim;
  fim.Desfecho = TDesfecho::ComFalhas;
  fim.Falhas = std::move(falhas);
  fim.Falhas.push_back({"consulta", "encerrada por um erro inesperado: " + erro});
  return fim;
}

}  // namespace

std::optional<std::string> TConsultaDFeControle::ReservaEmpresa(TContextoConsulta& ctx, TReservaConsulta& reserva) {
  try {
    const auto ocupada = reserva.Reserva();
    if (!ocupada) return std::nullopt;
    ctx.AdicionaLog("");
    for (const auto& linha : LinhasReservaOcupada(*ocupada)) ctx.AdicionaLog(linha);
    return "esta empresa está sendo consultada na estação " + ocupada->Estacao + " (usuário " + ocupada->Usuario +
           "); a reserva vale até " + platform::FormatDateTime("hh:nn:ss", ocupada->Validade) +
           " (horário do servidor) e termina sozinha se aquela estação parou.";
  } catch (const std::exception& e) {
    ctx.AdicionaLog("");
    ctx.AdicionaLog(std::string("não foi possível reservar a consulta desta empresa no servidor. a consulta não foi "
                                "realizada. ") +
                    e.what());
    return std::string("não foi possível reservar a consulta desta empresa no servidor central: ") + e.what();
  }
}

void TConsultaDFeControle::Worker(admin::TDadosBasico dados, TOpcoesConsulta opcoes) {
  TFimConsulta fim;
  std::optional<TContextoConsulta> contexto;
  std::atomic<bool> reservaPerdida{false};
  try {
    visao_.SetConsultaNotas(true);
    contexto.emplace(std::move(dados), log_, InterrompeConsulta_, visao_, componentes_, TOrcamentoDownload::Global(),
                     [this] { return relogio_->Agora(); });
    TContextoConsulta& ctx = *contexto;
    // One workstation at a time consults the company: the run holds its
    // reservation from here to its end (given back when `reserva` goes).
    TReservaConsulta reserva(ctx.Dados.EmpresaAtivaID, ctx.Dados.UsuarioLogadoID, ctx.Dados.UsuarioLogadoNome,
                             Estacao());
    if (auto recusa = ReservaEmpresa(ctx, reserva)) {
      fim.Desfecho = TDesfecho::NaoRealizada;
      fim.Motivo = *recusa;
      Fim(fim);
      return;
    }
    TManutencaoReserva manutencao(reserva, [&](const TOcupacaoConsulta& outra) {
      // Its time passed without a renewal (the server out of reach) and
      // another workstation took the company: this run stops at its next
      // test point, which says why (once), so that the two do not consult
      // together.
      ctx.DefineMotivoParada("consulta encerrada: a reserva desta empresa passou para a estação " + outra.Estacao);
      ctx.RegistraFalhaEtapa("consulta", "encerrada antes do fim: a reserva desta empresa passou para a estação " +
                                             outra.Estacao + " (usuário " + outra.Usuario + ").");
      reservaPerdida = true;
      InterrompeConsulta_ = true;
    });
    TPassosConsulta passos(ctx, pausa_);
    // A clock that is not the authority's is said once in the run, when it is
    // known: now, from an earlier run, or after the first reply.
    relogio_->SetAviso([this](const std::string& texto) {
      log_.AdicionaLog("");
      log_.AdicionaLog(texto);
      visao_.AvisoRelogio(texto);
    });
    relogio_->NovaExecucao();
    ctx.AdicionaLog("");
    ctx.AdicionaLog("consultando notas sem arquivos xml.");
    try {
      if (passos.configurador.ConfiguraComponenteNFe(*componentes_.NFeConsulta))
        ctx.AdicionaLog("ambiente nf-e configurado: " + TConfiguradorComponentes::Ambiente(*componentes_.NFeConsulta));
    } catch (...) {
    }
    try {
      passos.pendentes.ProcessaChavesInformadas();
    } catch (const std::exception& e) {
      ctx.AdicionaLog("sefaz fora de operação. ");
      ctx.RegistraFalhaEtapa("chaves informadas", std::string("não processadas: ") + e.what());
    } catch (...) {
      ctx.AdicionaLog("sefaz fora de operação. ");
      ctx.RegistraFalhaEtapa("chaves informadas", "não processadas.");
    }
    bool terminou = false;
    if (!ctx.InterrompeConsulta()) {
      if (opcoes.ConsultarNFe) passos.pendentes.ProcessaNotasPendentes();
      terminou = ExecutaConsultas(ctx, opcoes, passos);
    }
    // A reservation lost after the last test point is told all the same.
    if (reservaPerdida) ctx.LogaInterrupcao();
    // The company's last consult is a run that went to its end and whose
    // NF-e consult the authority answered.
    if (terminou && ctx.NFeConsultada()) ctx.Repositorio.GravaUltimaConsulta(ctx.Agora());
    fim.Falhas = ctx.FalhasEtapas();
    if (!terminou && ctx.InterrompeConsulta() && !reservaPerdida)
      fim.Desfecho = TDesfecho::Interrompida;
    else
      fim.Desfecho = fim.Falhas.empty() ? TDesfecho::Concluida : TDesfecho::ComFalhas;
  } catch (const std::exception& e) {
    log_.AdicionaLog(std::string("erro. a consulta foi encerrada por um erro inesperado. ") + e.what());
    fim = FimPorErro(contexto ? contexto->FalhasEtapas() : std::vector<TFalhaEtapa>{}, e.what());
  } catch (...) {
    log_.AdicionaLog("erro. a consulta foi encerrada por um erro inesperado.");
    fim = FimPorErro(contexto ? contexto->FalhasEtapas() : std::vector<TFalhaEtapa>{}, "erro inesperado.");
  }
  Fim(fim);
}

void TConsultaDFeControle::Fim(const TFimConsulta& fim) {
  relogio_->SetAviso({});
  // The closing lines come first: whoever sees the run ended (the window's
  // status, the main window) finds them in the log.
  for (const std::string& linha : fim.LinhasFinais()) log_.AdicionaLog(linha);
  std::string semArquivo;
  log_.GravaTambemEm({}, semArquivo);
  try {
    visao_.FimDaConsulta(fim);
    // A clock found right again: the main window stops saying it is not.
    if (relogio_->Conhecida() && !relogio_->Diferenca()) visao_.AvisoRelogio("");
    visao_.SetBotoes({true, true, false, false});
    visao_.SetConsultaNotas(false);
    if (fim.Desfecho != TDesfecho::Interrompida) visao_.MostraJanela();
  } catch (...) {
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    InterrompeConsulta_ = false;
    ConsultaEmAndamento_ = false;
  }
  fim_.notify_all();
}

}  // namespace download
