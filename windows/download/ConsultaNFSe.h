#pragma once
// The NFS-e consults of the download run, on its background thread:
//  - the services the company provided (its own municipality, from the first
//    day of the previous month until today) into SERVICOS;
//  - the services it took, in twenty fixed municipalities (last 30 days) into
//    NFS_TOMADOS and NFS_TOMADOS_XML, or in the national environment by NSU
//    into NFSE_PROCESSAMENTO, resuming from the company's last national NSU.
// Everything is told in the run's log. A municipality that fails (service
// down, provider refusal, no address, no provider) is logged and the next
// one is asked; a write the central server does not confirm is never taken
// for done: the national NSU stays before the document that was not queued.
// A national document that cannot be read (its NSU is no number, its content
// does not decode) stops the national consult before it; only after three
// consecutive runs held there is it passed, with its error recorded in
// CONFIGURACAO_NSU_TOMADOS. A value of a reply that would name a file (the
// series of an issued note, the key of a national document) goes through
// the program's one rule (platform/NomeSeguro.h): a document whose value
// cannot is named in the log, and the others are still recorded.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/MemTable.h"
#include "windows/download/ConfiguradorComponentes.h"
#include "windows/download/ContextoConsulta.h"
#include "windows/download/LeituraNSU.h"
#include "windows/download/PaginasNFSe.h"

namespace download {

// One of the fixed municipalities of the taken-services consult.
struct TMunicipioTomados {
  int CodigoIBGE;
  const char* Log;     // the municipality as the log line names it
  bool LinhaVazia;     // an empty log line follows the municipality's line
  const char* Pasta;   // the last folder of the notes' path
  bool PorTomador;     // asked by taker CNPJ instead of by period
};

// True when the issued notes of this provider are asked by number "1" plus
// the period; the others are asked by period.
bool PrestadosPorNumero(const std::string& xProvedor, nfse::TnfseProvedor provedor);

// The twenty municipalities in the order they are asked.
const std::vector<TMunicipioTomados>& MunicipiosTomados();

// One page of each municipal consult, asked as the run asks it: the notes
// the company issued (its provider's operation, PrestadosPorNumero), and the
// services it took, by period or by taker (the company's CNPJ digits).
void PedePaginaPrestados(nfse::TVORuNFSe& comp, platform::TDateTime inicio, platform::TDateTime fim, int pagina);
void PedePaginaTomados(nfse::TVORuNFSe& comp, bool porTomador, const std::string& cnpj, platform::TDateTime inicio,
                       platform::TDateTime fim, int pagina);

class TConsultaNFSe {
 public:
  TConsultaNFSe(TContextoConsulta& ctx, TConfiguradorComponentes& configurador);

  // The national consult as the log names it; the run's end names its step
  // "consulta " and this (EtapaNacional).
  static constexpr const char* kConsultaNacional = "NFS-e padrão nacional";
  static std::string EtapaNacional() { return std::string("consulta ") + kConsultaNacional; }

  // The issued-services consult with NFSeConsultaNew, prepared by
  // ConfiguraComponenteNFSe. Logs its failures; raises nothing of its own.
  void ConsultaNFSePrestados();
  // false: the municipal passes; true: the national environment.
  void ConsultaNFSeTomados(bool Tomados);

  // The name of a municipality of MUNICIPIOS_IBGE; empty when unknown.
  std::string NomeMunicipioIBGE(const std::string& Codigo);
  // The company's stored taken note of that issuer (CNPJ compared as
  // digits), number and series (NFSTM_ID and NFSTM_SITUACAO, and whether its
  // XML row exists), id 0 when there is none. A failed read raises: the note
  // is then not recorded rather than recorded twice.
  struct TNotaTomada {
    long long NFSTM_ID = 0;
    std::string NFSTM_SITUACAO;
    bool ComXml = false;
  };
  TNotaTomada ExisteNFSeTomada(const std::string& CNPJ, const std::string& Numero, const std::string& Serie);
  // True when the company's national NSU record holds that NSU with that key
  // (or error text); a failed read raises.
  bool ExisteNSUServicoTomado(int64_t NSU, const std::string& Chave);
  // The document (empty when it has none) of the company's national queue
  // row of that key and NSU; nullopt when the queue holds no such row. A
  // failed read raises.
  std::optional<std::string> NacionalNaFila(const std::string& Chave, int64_t NSU);
  // Records a national NSU of the company with its key; raises when the
  // server does not confirm it.
  void GravaNSUServicoTomado(int64_t NSU, const std::string& Chave);
  // Writes the company's last national NSU; raises when it cannot.
  void AtualizaNSUServicoNacional(int64_t NSU);

 private:
  // Municipal mode: one municipality, its notes recorded.
  void PassoMunicipal(const TMunicipioTomados& m, platform::TDateTime inicio, platform::TDateTime fim,
                      const std::string& cnpj);
  // One page of each consult: asked, its reply logged, its notes recorded.
  TPaginaLida PaginaPrestados(const std::string& cnpjEmpresa, platform::TDateTime inicio, platform::TDateTime fim,
                              int pagina);
  TPaginaLida PaginaTomados(const TMunicipioTomados& m, const std::string& cnpj, platform::TDateTime inicio,
                            platform::TDateTime fim, int pagina);
  void GravaNotaPrestada(nfse::TVORuNFSe& comp, nfse::TNotaFiscal& nota);
  // Clears the notes and the responses and sets the consulting party.
  void Limpa(nfse::TVORuNFSe& comp, const std::string& cnpj);
  // The lines of an error that does not stop the consult.
  void Alerta(const std::string& mensagem);
  void LogErros(const nfse::TNFSeEventoCollection& erros);
  void GravaNotaTomada(nfse::TNotaFiscal& nota);
  // The bytes of the file the component saved the taken note in; raises when
  // that file is not in the pass's folder or cannot be read.
  std::string XmlDaNotaTomada(const nfse::TNotaFiscal& nota);
  // Inserts the XML row of a taken note; raises when it is not confirmed.
  void GravaXmlTomada(long long NFSTM_ID, const std::string& xml);
  // National mode.
  void ConsultaNacional();
  // What became of one summary of a national batch.
  enum class TResumoNacional {
    Seguinte,     // queued, or passed: the consult goes on with the next one
    Retido,       // held: it could not be read, nor had by its key
    SemResposta,  // its request by key had no answer: the consult stops before it
  };
  // Queues one summary of a batch; raises when it could not be queued.
  // `erro`: why the reply's document could not be read (empty when it was);
  // such a document, unless its key brings it, is held or passed unqueued
  // with its error recorded as `retencao` decides.
  TResumoNacional GravaResumoNacional(const nfse::TNFSeResumoCollectionItem& r, platform::TDateTime data,
                                      const std::string& erro, TRetencaoLeitura& retencao);
  // True when the national service answered the request of `resposta`;
  // otherwise the log and the run's end say that it did not answer, or that
  // the request was not sent, and why: a consult that tells nothing of the
  // documents is no consult without notes.
  bool ConfereRespostaNacional(const nfse::TNFSeWebserviceResponse& resposta);
  // The national NSU record (CONFIGURACAO_NSU_TOMADOS) as the stop at a
  // document reads and writes it.
  TRetencaoLeitura::TRegistroNSU RegistroNacional();

  TContextoConsulta& ctx_;
  TConfiguradorComponentes& configurador_;
  std::filesystem::path base_;
};

}  // namespace download
