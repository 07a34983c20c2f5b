#pragma once
// The work of the issued-documents window, without a display: the searches
// of the NF-e and CT-e the company issued (tables NF_SAIDA and CT_SAIDA on
// the central server), the selection of notes and the export of their XML,
// and the DANFE of an issued note rendered by the server's report service.
//
// Threads: the Pesquisa*/Grava*/Solicita* functions run on a worker and
// touch no table of the window; the TDFeEmitidosControle operations run on
// the UI thread, the only one that changes tableNFe and tableCTe.
#include <filesystem>
#include <string>
#include <vector>

#include "admin/DadosBasico.h"
#include "admin/PerfilUsuario.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/MemTable.h"
#include "platform/ProgressoLeitura.h"

namespace manager {

// Entries of the search, situation and order lists, in the lists' order.
inline const std::vector<std::string> kCamposPesquisa = {"Número", "Chave", "Emitente"};
inline const std::vector<std::string> kSituacoesNFe = {"Todas", "Autorizado", "Cancelado", "Denegado"};
inline const std::vector<std::string> kOrdens = {"Número", "Chave", "Emitente", "Data de Emissão"};

// A search the window refuses before it reaches the server.
class EPesquisaRecusada : public EVORuException {
 public:
  using EVORuException::EVORuException;
};

// Message of a "Número" search whose text is not a number.
inline constexpr const char* kNumeroSoDigitos = "Para pesquisar por Número informe apenas dígitos (até 9).";

// The values of a page's search controls, read on the UI thread.
struct TFiltroEmitidos {
  std::string EmpresaID;
  std::string Campo = "Número";  // one of kCamposPesquisa
  std::string Texto;
  platform::TDateTime De = 0;
  platform::TDateTime Ate = 0;
  std::string Situacao = "Autorizado";  // one of kSituacoesNFe (NF-e page only)
  std::string Ordem = "Data de Emissão";  // one of kOrdens
};

// The SQL text of each search, before the escaping for the address. Values
// typed by the user travel as SQL text literals (quotes doubled); a
// "Número" search accepts 1 to 9 digits only and raises EPesquisaRecusada
// (kNumeroSoDigitos) for anything else.
std::string SqlNFeSaida(const TFiltroEmitidos& filtro);
std::string SqlCTeSaida(const TFiltroEmitidos& filtro);

// The fields of the two lists (tableNFe, tableCTe), in the grids' order.
void DefineCamposNFeSaida(platform::TMemTable& tabela);
void DefineCamposCTeSaida(platform::TMemTable& tabela);

// Outcome of a read.
struct TLeitura {
  bool Ok = false;
  std::string Erro;  // the facade's text when the read failed
};

// Worker side of the searches: reads into a table of the worker's own;
// `progresso` (when given) hears how far the read has gone.
TLeitura PesquisaNFeSaida(const TFiltroEmitidos& filtro, platform::TMemTable& destino);
TLeitura PesquisaNFeSaida(const TFiltroEmitidos& filtro, platform::TMemTable& destino,
                          const platform::TAoProgredirLeitura& progresso);
TLeitura PesquisaCTeSaida(const TFiltroEmitidos& filtro, platform::TMemTable& destino);
TLeitura PesquisaCTeSaida(const TFiltroEmitidos& filtro, platform::TMemTable& destino,
                          const platform::TAoProgredirLeitura& progresso);

// One ticked note for the XML export, copied from the list on the UI thread.
struct TXmlEmitido {
  std::string Chave;
  std::string Xml;  // the authorised XML's bytes
  bool TemXml = false;  // an XML that is neither null nor empty
};

struct TResultadoXml {
  int Gravados = 0;
  int SemXml = 0;                 // ticked notes without XML (skipped)
  std::vector<std::string> Falhas;  // one line per note that could not be written
  bool Ok() const { return Falhas.empty(); }
};

// Writes each note's XML as pasta/<key>-NFe.xml (replacing a file of that
// name). A key that is not made of letters and digits only is refused as a
// failure: it never names a path outside the folder.
TResultadoXml GravaXMLSelecionados(const std::filesystem::path& pasta, const std::vector<TXmlEmitido>& notas);

// Address of a DANFE the server rendered for the company: the documents
// base of the central server + MD5 hex of the company id + "/" + file name
// + "-nfe.pdf".
std::string EnderecoDanfe(const std::string& empresaID, const std::string& nomeArquivo);
// Asks the report service for the DANFE of issued note `nfsaidaID` under
// the file name; true when the server's reply holds "Sucess:".
bool SolicitaDanfeSaida(const std::string& nfsaidaID, const std::string& nomeArquivo);

// Why the main window's "DF-E EMITIDOS" tile refuses to open the window,
// checked in this order: no login context, a user who is not staff of the
// firm without a profile in the active company, no active company. Empty
// when the window may open.
std::string RecusaDFeEmitidos(const admin::TDadosBasico* dados, const admin::TPerfilUsuario* perfil);

// A DANFE request prepared on the UI thread.
struct TPedidoDanfe {
  std::string NFSaidaID;
  std::string NomeArquivo;
  std::string Endereco;
};

class TDFeEmitidosControle {
 public:
  TDFeEmitidosControle();

  // Opening: keeps a copy of the context. When the active company differs
  // from the one of the previous opening (remembered for the program's run)
  // both lists are closed and true is returned.
  bool ChamaForm(const admin::TDadosBasico& pDadosBasicos);
  const admin::TDadosBasico& DadosBasicos() const { return dados_; }
  // legal name, a line break, CNPJ " - " municipality " - " state.
  std::string Cabecalho() const;

  // A search's filter for the active company over the default period (the
  // last 30 days up to today).
  TFiltroEmitidos Filtro() const;

  // Results read by a worker moved into the lists. True when the list has
  // rows (its first id is above 0); an empty CT-e result closes tableCTe.
  bool AplicaNFe(platform::TMemTable& lida);
  bool AplicaCTe(platform::TMemTable& lida);
  bool TemNFe() const;
  bool TemCTe() const;

  // "Selecionar todos": every row's tick, in one grid update and one pass
  // over the rows.
  void SelecionaTodos(bool marcado);
  // Header click: the NF-e list ordered by that field.
  void OrdenaNFe(const std::string& campo);
  // Only the ticked notes; true when any remains, otherwise (and on any
  // failure) the filter is removed and false returned.
  bool FiltraSelecionados();
  void RemoveFiltroNFe();
  // The visible rows of the NF-e list (the ticked ones after FiltraSelecionados).
  std::vector<TXmlEmitido> XmlsVisiveis() const;

  // The current row's NFSAIDA_ID; 0 without rows.
  int NFSaidaIDAtual() const;
  // The current row holds an XML.
  bool PossuiXMLAutorizado() const;
  // File name (a random number below 55786581 followed by the id) and
  // address of the current note's DANFE.
  TPedidoDanfe PreparaDanfe() const;

  platform::TMemTable tableNFe;
  platform::TMemTable tableCTe;

  // Forgets the company of the previous opening (the program's end).
  static void EsqueceUltimaEmpresa();

 private:
  admin::TDadosBasico dados_;
};

}  // namespace manager
