#pragma once
// Every page of a municipal NFS-e consult. A service that holds more notes
// for a period than one reply carries says in its reply which page comes
// next (each provider's reading puts it in the consult response's
// ProximaPagina; a layout without paging never does, and its consult stays
// at one request). The consult asks each page so announced, one after the
// other, and records a page's notes before it asks the next.
//
// Bounded: a page is asked only when it comes after the one just read, a
// page that brings only notes already read ends the reading (a service that
// keeps answering "more" with the same notes), and one period is read in at
// most kMaxPaginasNFSe pages per run.
//
// A page after the first that is not read whole (its request failed, the
// service answered an error and no note, a note of it could not be
// recorded, the run was stopped before it, or the limit came first) is kept
// with the period asked in the company's work folder ("paginas_nfse.ini",
// one section per consult, municipality and period), so it survives a
// restart: the next run asks that period again from that page, before its
// own period, since its own period no longer covers the oldest day; what it
// reads again is found recorded and is not recorded twice. The page is
// written down before it is asked, so a run killed meanwhile leaves it too,
// and forgotten once the period's last page is read. A page that stays
// unread on kMaxRetomadasPaginaNFSe runs in a row is given up, and the log
// says so.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/Respostas.h"
#include "platform/DateTime.h"
#include "windows/download/ContextoConsulta.h"

namespace download {

// Most pages of one period a run reads.
inline constexpr int kMaxPaginasNFSe = 100;
// Runs in a row a pending page may stay unread before it is given up.
inline constexpr int kMaxRetomadasPaginaNFSe = 3;

// What the reading of one page gave.
struct TPaginaLida {
  // The reply was read: the request did not fail and the service did not
  // answer an error without any note.
  bool Lida = false;
  // Why it was not read when its request did not reach the service (the
  // run's end names it); empty when the service answered.
  std::string Erro;
  // Every note of the page was recorded.
  bool Gravada = true;
  // The page the reply announces next (TNFSeConsultaNFSeResponse::ProximaPagina).
  int Proxima = 0;
  // What names each note of the page (a page of notes read before is a
  // service repeating itself).
  std::vector<std::string> Notas;
};

// Whether a page's reply was read: the service did not answer errors alone
// ("X203", no note returned, is the layouts' empty page, not an error).
bool PaginaRespondida(const nfse::TNFSeConsultaNFSeResponse& resposta, int notas);
// Why a request did not reach its service, or brought no reply that could
// be read (TNFSeWebserviceResponse::RespostaServico): the consult's own
// errors (codes "X...": no connection, no answer in time, a request refused
// before it was sent, a reply that could not be read) on one line, with the
// service's address where they do not name it. Empty
// when the service answered (its errors are its answer), and when the
// municipality's provider has no address or no such consult (the table's,
// not the run's failure: that municipality is never consulted).
std::string FalhaDeEnvio(const nfse::TNFSeWebserviceResponse& resposta);
// What names a returned note among a consult's pages: its issuer, number
// and series, or its XML when it has no number.
std::string IdentificacaoDaNota(const nfse::TNotaFiscal& nota);

// A period of a consult whose pages were not all read: the first page not
// read, and the runs in a row that stopped at it.
struct TPaginaPendente {
  platform::TDateTime Inicio = 0;
  platform::TDateTime Fim = 0;
  int Pagina = 0;
  int Consultas = 0;
};

// The pending pages of a company ("paginas_nfse.ini"): a section per
// consult ("Tomados 3523404") and period.
class TRegistroPaginas {
 public:
  explicit TRegistroPaginas(std::filesystem::path arquivo) : arquivo_(std::move(arquivo)) {}

  // The consult's pending periods, oldest first; none when the record
  // cannot be read.
  std::vector<TPaginaPendente> Pendentes(const std::string& consulta) const;
  // Keeps the period's pending page; raises when it cannot be written.
  void Registra(const std::string& consulta, const TPaginaPendente& p) const;
  // Forgets the period's pending page; raises when it cannot be written.
  void Conclui(const std::string& consulta, platform::TDateTime inicio, platform::TDateTime fim) const;

 private:
  static std::string Secao(const std::string& consulta, platform::TDateTime inicio, platform::TDateTime fim);
  std::filesystem::path arquivo_;
};

class TConsultaPaginada {
 public:
  // Reads one page of a period: asks it, logs the reply and records its
  // notes.
  using TLerPagina = std::function<TPaginaLida(platform::TDateTime inicio, platform::TDateTime fim, int pagina)>;

  // `consulta`: the consult and municipality the pending pages are kept
  // under ("Tomados 3523404"); `etapa`: the consult as the run's end names
  // it when a page could not be read ("consulta NFS-e de serviços tomados
  // [ ITATIBA ]").
  TConsultaPaginada(TContextoConsulta& ctx, std::string consulta, std::string etapa, TLerPagina ler);

  // The periods former runs left unfinished, each from its pending page,
  // then the period given from its first page.
  void Consulta(platform::TDateTime inicio, platform::TDateTime fim);

 private:
  // Reads the period from `pagina` on, then keeps its first page left
  // unread or forgets it. `anterior`: the period's pending page as a former
  // run left it (null: none).
  void LePeriodo(platform::TDateTime inicio, platform::TDateTime fim, int pagina, const TPaginaPendente* anterior);
  void Registra(const TPaginaPendente& p);
  std::string Periodo(platform::TDateTime inicio, platform::TDateTime fim) const;

  TContextoConsulta& ctx_;
  const std::string consulta_;
  const std::string etapa_;
  TLerPagina ler_;
  TRegistroPaginas registro_;
};

}  // namespace download
