/*
 * Reads a municipal NFS-e consult page by page and keeps, in a per-company INI record, the first
 * page of a period left unread so that a later run can resume from it. TConsultaPaginada::Consulta
 * first resumes each pending period that TRegistroPaginas::Pendentes returns, oldest first, and
 * then reads the given period from page 1. Every read goes through LePeriodo, which calls the
 * supplied page reader in a loop and writes a pending page down before asking for it. At the end
 * it either erases the period's section (Conclui) or stores the first unread page with a count of
 * runs in a row. Section names join the consult name and both dates formatted by DataDoRegistro,
 * so the code that writes them and the code that reads them must format dates the same way.
 */
#include "windows/download/PaginasNFSe.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "platform/IniFile.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace download {

namespace fs = std::filesystem;
using platform::TDateTime;

namespace {

// Gives the day part of a date only. Both section names and the INICIO/FIM keys use it, so two
// times on the same day name the same period.
std::string DataDoRegistro(TDateTime data) { return platform::FormatDateTime("yyyy-mm-dd", data); }

// A date of the record ("yyyy-mm-dd"); 0 when it is none.
TDateTime LeData(const std::string& texto) {
  TDateTime data = 0;
  // The shape is checked before parsing: exactly 10 characters, with dashes at positions 4 and 7.
  // A one-digit month or a trailing blank therefore gives 0 instead of a shifted date.
  if (texto.size() != 10 || texto[4] != '-' || texto[7] != '-') return 0;
  const auto ano = platform::TryStrToInt(texto.substr(0, 4));
  const auto mes = platform::TryStrToInt(texto.substr(5, 2));
  const auto dia = platform::TryStrToInt(texto.substr(8, 2));
  // TryEncodeDate rejects impossible days, such as month 13 or day 31 of a 30-day month. Any
  // failure returns 0, which Pendentes treats as having no period.
  if (!ano || !mes || !dia || !platform::TryEncodeDate(*ano, *mes, *dia, data)) return 0;
  return data;
}

// Compares the day texts, not the TDateTime values, so a pending period matches the run's period
// even when their times of day differ.
bool MesmoPeriodo(const TPaginaPendente& p, TDateTime inicio, TDateTime fim) {
  return DataDoRegistro(p.Inicio) == DataDoRegistro(inicio) && DataDoRegistro(p.Fim) == DataDoRegistro(fim);
}

}  // namespace

// A page with any note counts as read whatever its errors. With no note, it counts as read only
// when every error has code X203, so a reply with neither errors nor notes also counts as read.
bool PaginaRespondida(const nfse::TNFSeConsultaNFSeResponse& resposta, int notas) {
  if (notas > 0) return true;
  for (int i = 0; i < resposta.Erros.Count(); ++i)
    if (resposta.Erros.Items(i).Codigo != "X203") return false;
  return true;
}

std::string FalhaDeEnvio(const nfse::TNFSeWebserviceResponse& resposta) {
  // A reply read is the service's answer, whatever its rows say.
  if (resposta.RespostaServico == nfse::TRespostaServico::Respondida) return {};
  // Collects only the consult's own errors: codes starting with 'X', other than X203. Codes from
  // the service are its answer and are skipped.
  std::string texto;
  for (int i = 0; i < resposta.Erros.Count(); ++i) {
    const auto& e = resposta.Erros.Items(i);
    // rfind('X', 0) != 0 is true when the code does not start with 'X'.
    if (e.Codigo.rfind('X', 0) != 0 || e.Codigo == "X203") continue;
    // As soon as one description names a missing address or a missing consult, the whole result
    // becomes empty, even when other errors were already collected.
    for (std::string_view semServico :
         {nfse::kURLProducaoNaoInformada, nfse::kURLHomologacaoNaoInformada, nfse::kServicoNaoImplementado})
      if (e.Descricao.find(semServico) != std::string::npos) return {};
    // Joins the descriptions with "; ", with no separator before the first.
    texto += (texto.empty() ? "" : "; ") + e.Descricao;
  }
  // The service's address, where its own text does not name it.
  const std::string& endereco = resposta.EnderecoServico;
  // Returns the joined text unchanged when it is empty, when there is no address, or when the text
  // already contains the address. Otherwise the text and the address go into an EServicoDFe that
  // TextoFalhaServico formats.
  if (texto.empty() || endereco.empty() || texto.find(endereco) != std::string::npos) return texto;
  return TextoFalhaServico(EServicoDFe(texto, 0, 0, endereco));
}

// The trimmed issuer CPF/CNPJ, number and series are joined with '|'. The same note returned on
// two pages therefore gives the same text, which LePeriodo's set of seen notes relies on.
std::string IdentificacaoDaNota(const nfse::TNotaFiscal& nota) {
  const nfse::TNFSe& n = nota.NFSe();
  if (platform::Trim(n.Numero).empty()) return nota.XmlNfse();
  return platform::Trim(n.Prestador.IdentificacaoPrestador.CpfCnpj) + "|" + platform::Trim(n.Numero) + "|" +
         platform::Trim(n.SeriePrestacao);
}

// ---- The record ---------------------------------------------------------------------------------

std::string TRegistroPaginas::Secao(const std::string& consulta, TDateTime inicio, TDateTime fim) {
  // The consult, start day and end day are separated by single spaces. Pendentes filters on the
  // consult plus a space, so one consult whose name begins another's does not pick up the other's
  // sections.
  return consulta + " " + DataDoRegistro(inicio) + " " + DataDoRegistro(fim);
}

// Returns only periods whose pending page comes after page 1, sorted by start and then end. A
// missing file gives none. Any exception while reading also gives none, so with a damaged record
// only the run's own period is read, from page 1.
std::vector<TPaginaPendente> TRegistroPaginas::Pendentes(const std::string& consulta) const {
  std::vector<TPaginaPendente> r;
  try {
    if (!fs::exists(arquivo_)) return r;
    platform::TMemIniFile ini(arquivo_);
    for (const std::string& secao : ini.ReadSections()) {
      // Skips sections that belong to other consults sharing the file.
      if (secao.rfind(consulta + " ", 0) != 0) continue;
      TPaginaPendente p;
      // An entry counts only with valid dates, FIM not before INICIO, and PAGINA above 1. Other
      // sections are ignored, not removed.
      p.Inicio = LeData(ini.ReadString(secao, "INICIO", ""));
      p.Fim = LeData(ini.ReadString(secao, "FIM", ""));
      p.Pagina = ini.ReadInteger(secao, "PAGINA");
      p.Consultas = ini.ReadInteger(secao, "CONSULTAS");
      // Only a section this consult wrote (its name is the consult and its
      // period) is one of its periods.
      if (p.Inicio > 0 && p.Fim >= p.Inicio && p.Pagina > 1 && Secao(consulta, p.Inicio, p.Fim) == secao)
        r.push_back(p);
    }
  } catch (const std::exception&) {
    return {};
  }
  // Oldest start first, so Consulta resumes the oldest days first. Equal starts are ordered by
  // their end.
  std::stable_sort(r.begin(), r.end(), [](const TPaginaPendente& a, const TPaginaPendente& b) {
    return a.Inicio != b.Inicio ? a.Inicio < b.Inicio : a.Fim < b.Fim;
  });
  return r;
}

// Writes the period's four keys into its section, replacing any earlier page and count, then saves
// the whole file with UpdateFile.
void TRegistroPaginas::Registra(const std::string& consulta, const TPaginaPendente& p) const {
  platform::TMemIniFile ini(arquivo_);
  const std::string secao = Secao(consulta, p.Inicio, p.Fim);
  ini.WriteString(secao, "INICIO", DataDoRegistro(p.Inicio));
  ini.WriteString(secao, "FIM", DataDoRegistro(p.Fim));
  ini.WriteInteger(secao, "PAGINA", p.Pagina);
  ini.WriteInteger(secao, "CONSULTAS", p.Consultas);
  ini.SetSecret(true);  // a company's file: readable by this account alone
  ini.UpdateFile();
}

void TRegistroPaginas::Conclui(const std::string& consulta, TDateTime inicio, TDateTime fim) const {
  // Returns early when the file or the section is absent, so forgetting a period that was never
  // written does not create the file.
  if (!fs::exists(arquivo_)) return;
  platform::TMemIniFile ini(arquivo_);
  const std::string secao = Secao(consulta, inicio, fim);
  if (!ini.SectionExists(secao)) return;
  ini.EraseSection(secao);
  ini.SetSecret(true);
  ini.UpdateFile();
}

// ---- The consult ----------------------------------------------------------------------------------

TConsultaPaginada::TConsultaPaginada(TContextoConsulta& ctx, std::string consulta, std::string etapa, TLerPagina ler)
    : ctx_(ctx),
      consulta_(std::move(consulta)),
      etapa_(std::move(etapa)),
      ler_(std::move(ler)),
      registro_(ctx.PastaEmpresa() / "paginas_nfse.ini") {}

// The period as the log shows it: two day/month/year dates joined by " a ".
std::string TConsultaPaginada::Periodo(TDateTime inicio, TDateTime fim) const {
  return platform::FormatDateTime("dd/mm/yyyy", inicio) + " a " + platform::FormatDateTime("dd/mm/yyyy", fim);
}

void TConsultaPaginada::Consulta(TDateTime inicio, TDateTime fim) {
  // The pending entry for this run's own period, if any. It is not resumed on its own; it is
  // passed to the final read so that its count of runs in a row carries on.
  const TPaginaPendente* mesmo = nullptr;
  // `pendentes` must outlive `mesmo`, which points into it.
  const std::vector<TPaginaPendente> pendentes = registro_.Pendentes(consulta_);
  for (const TPaginaPendente& p : pendentes) {
    // The period of this run is read whole below.
    if (MesmoPeriodo(p, inicio, fim)) {
      mesmo = &p;
      continue;
    }
    // Stopping is checked before each resumed period and before the run's own period, so a stop
    // leaves the periods not yet read in the record.
    if (ctx_.InterrompeConsulta()) return;
    ctx_.AdicionaLog("retomando a consulta de " + Periodo(p.Inicio, p.Fim) + " na página " + std::to_string(p.Pagina) +
                     ".");
    // Resumes from the stored page and passes the stored entry, so a page that fails again has its
    // count raised.
    LePeriodo(p.Inicio, p.Fim, p.Pagina, &p);
  }
  if (ctx_.InterrompeConsulta()) return;
  // The run's own period always starts at page 1. `mesmo` carries the earlier count if the same
  // page is left unread again, and makes a completed read erase the old section.
  LePeriodo(inicio, fim, 1, mesmo);
}

void TConsultaPaginada::LePeriodo(TDateTime inicio, TDateTime fim, int pagina, const TPaginaPendente* anterior) {
  // Kept to tell a resumed read, which started past page 1, from a fresh one in the closing log
  // line.
  const int primeira = pagina;
  // Identities of the notes seen during this call, across all its pages. They are used to spot a
  // page that brings nothing new.
  std::set<std::string> vistas;
  int pedidas = 0, lidas = 0;
  int pendente = 0;      // the first page not read whole (after the first page)
  bool escrita = false;  // a pending page of this period was written down in this run
  for (;;) {
    if (pagina > 1) {
      // Written down before it is asked: a run killed meanwhile leaves it.
      if (pendente == 0) {
        // A page keeps the earlier count only when it is the page the former run stopped at.
        // Example: a former run left (page 3, count 1); asking page 3 writes (3, 1), while asking
        // page 4 writes (4, 0).
        const int consultas = anterior && anterior->Pagina == pagina ? anterior->Consultas : 0;
        Registra({inicio, fim, pagina, consultas});
        escrita = true;
      }
      ctx_.AdicionaLog("consultando página " + std::to_string(pagina) + "...");
    }
    const TPaginaLida p = ler_(inicio, fim, pagina);
    ++pedidas;
    // An error text comes only when the request did not reach the service. A refusal by the
    // service gives Lida false with an empty Erro and is only logged as not read.
    if (!p.Lida && !p.Erro.empty()) {
      // The service was not reached: the run's end says so.
      ctx_.RegistraFalhaEtapa(etapa_, "a página " + std::to_string(pagina) + " de " + Periodo(inicio, fim) +
                                          " não foi lida: " + platform::Trim(p.Erro));
    }
    if (!p.Lida) {
      // A first page not read tells nothing of the others: the period's
      // record stays as it was (the next run asks the first page anyway).
      if (pagina == 1) return;
      // A later page that fails becomes the pending page, unless an earlier page already is.
      if (pendente == 0) pendente = pagina;
      ctx_.AdicionaLog("a página " + std::to_string(pagina) + " não foi lida.");
      break;
    }
    ++lidas;
    // A page that was read but has a note that was not recorded also becomes pending, yet the loop
    // goes on to the next pages. Page 1 is excluded because it is asked again on every run.
    if (!p.Gravada && pagina > 1 && pendente == 0) pendente = pagina;
    int novas = 0;
    // insert's second member is false for a note already seen, so a note repeated within a page
    // also counts once.
    for (const std::string& n : p.Notas) novas += vistas.insert(n).second ? 1 : 0;
    // When the reply announces no later page (0, or a page not beyond this one), the period's read
    // ends. This also stops a service that points back to a page already sent.
    if (p.Proxima <= pagina) break;
    if (novas == 0) {
      // A page of nothing new ends it, whatever it announces.
      ctx_.AdicionaLog("a página " + std::to_string(pagina) + " não trouxe nota nova. fim das páginas.");
      break;
    }
    // On a stop, the next page is what remains unread, so it becomes pending unless an earlier
    // page already is.
    if (ctx_.InterrompeConsulta()) {
      if (pendente == 0) pendente = p.Proxima;
      break;
    }
    // pedidas counts the requests of this call, the resumed start included. Example: a read
    // resumed from page 40, with pages announced one by one, stops after page 139 and leaves page
    // 140 pending.
    if (pedidas >= kMaxPaginasNFSe) {
      ctx_.AdicionaLog("limite de " + std::to_string(kMaxPaginasNFSe) + " páginas por consulta atingido.");
      if (pendente == 0) pendente = p.Proxima;
      break;
    }
    pagina = p.Proxima;
  }
  // The count of pages read is logged only when more than one page was asked or the read was
  // resumed.
  if (pedidas > 1 || primeira > 1) ctx_.AdicionaLog("páginas lidas: " + std::to_string(lidas) + ".");

  // Everything was read. The section is erased only when a former run or this one wrote it, so a
  // period of a single page never opens the file.
  if (pendente == 0) {
    if (anterior || escrita) {
      try {
        registro_.Conclui(consulta_, inicio, fim);
      } catch (const std::exception& e) {
        ctx_.AdicionaLog(std::string("erro. não foi possível apagar o registro de páginas pendentes: ") + e.what());
      }
    }
    return;
  }
  // The count of runs in a row rises only when the same page is left unread again; a different
  // page starts at 1. Example: anterior (5, 2) with pendente 5 gives 3, which reaches
  // kMaxRetomadasPaginaNFSe (3), and the period is given up. Pendente 6 would give 1.
  const int consultas = anterior && anterior->Pagina == pendente ? anterior->Consultas + 1 : 1;
  if (consultas >= kMaxRetomadasPaginaNFSe) {
    ctx_.AdicionaLog("a página " + std::to_string(pendente) + " da consulta de " + Periodo(inicio, fim) +
                     " não foi lida em " + std::to_string(consultas) + " consultas seguidas e não será mais pedida.");
    // Giving up erases the section, so later runs no longer resume this period.
    try {
      registro_.Conclui(consulta_, inicio, fim);
    } catch (const std::exception& e) {
      ctx_.AdicionaLog(std::string("erro. não foi possível apagar o registro de páginas pendentes: ") + e.what());
    }
    return;
  }
  ctx_.AdicionaLog("a consulta de " + Periodo(inicio, fim) + " continua da página " + std::to_string(pendente) +
                   " na próxima execução.");
  // Overwrites the entry written before the request, with the first unread page and the count just
  // computed.
  Registra({inicio, fim, pendente, consultas});
}

// A failure to write the record is logged and swallowed, so the reading of pages goes on without
// it.
void TConsultaPaginada::Registra(const TPaginaPendente& p) {
  try {
    registro_.Registra(consulta_, p);
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(std::string("erro. não foi possível registrar a página pendente da consulta: ") + e.what());
  }
}

}  // namespace download
