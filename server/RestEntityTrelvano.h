#pragma once
// The one class through which the program reads and writes central data and
// asks the server for rendered documents, reports, dashboard values and the
// update package. It never raises: failures come back as text (or -1 for a
// new id); a write succeeded when its reply contains "Sucess:".
#include <memory>
#include <string>
#include <vector>

#include "platform/MemTable.h"
#include "server/RestConexaoTrelvano.h"

// The dashboard and pending-download views.
enum class TURLPainelPrincipal {
  tUrlPNotasSemManifestar,
  tUrlPDatUltimaConsulta,
  tUrlPUltNFSaidaIntegrada,
  tUrlPQtdeEntradaMes,
  tUrlPQtdeSaidaMes,
  tUrlPCTeEntradaMes,
  tURLDownloadPendente,
};

// View path of a dashboard value, e.g. "TDSViewTrelvanoNFSemManifestar/TrelvanoNFSemManifestar".
std::string URLPainelPrincipalPath(TURLPainelPrincipal iTipoURL);

class TRestEntityTrelvano {
 public:
  // A table with a one-field key on "TDSViewTrelvano/Trelvano" (readers pass
  // empty names); iBDArquivos selects the file store "TDSViewArquivos/Arquivos".
  TRestEntityTrelvano(const std::string& TableName, const std::string& FieldKeyName1, bool iBDArquivos);
  // A table with a two-field key on "TDSViewTrelvano2/Trelvano2".
  TRestEntityTrelvano(const std::string& TableName, const std::string& FieldKeyName1,
                      const std::string& FieldKeyName2, bool iBDArquivos);
  // A named server path; an empty path with the flag clear makes no connection.
  TRestEntityTrelvano(const std::string& iURL, bool iBDArquivos);
  explicit TRestEntityTrelvano(TURLPainelPrincipal iTipoURL);
  ~TRestEntityTrelvano();
  TRestEntityTrelvano(const TRestEntityTrelvano&) = delete;
  TRestEntityTrelvano& operator=(const TRestEntityTrelvano&) = delete;

  // The connection (none after the path constructor with an empty path).
  const TRestConexaoTrelvano* rest() const { return rest_.get(); }

  std::string get(platform::TMemTable& dataset, const std::string& sql);
  // The read of a list (TRestConexaoTrelvano::getLista): "" when the table
  // was filled, else the failure text.
  std::string getLista(platform::TMemTable& dataset, const std::string& sql,
                       const platform::TAoProgredirLeitura& progresso = {});
  std::string put(platform::TMemTable& dataset);
  // The inserts of several records at once (the current record of each
  // table): their replies in the same order.
  std::vector<std::string> putVarios(const std::vector<platform::TMemTable*>& registros);
  std::string post(platform::TMemTable& dataset, const std::string& key);
  std::string post(platform::TMemTable& dataset, const std::string& key1, const std::string& key2);
  // The delete operation ("delete" is a reserved word in C++).
  std::string Delete(platform::TMemTable& dataset, const std::string& key);
  // Next value of a server sequence (name upper-cased); -1 on any failure.
  int getID(const std::string& sequence);
  // The next `quantidade` values of a server sequence, asked at once; those
  // that could not be had are left out.
  std::vector<int> getIDs(const std::string& sequence, int quantidade);
  std::string getUiltmaConsulta(platform::TMemTable& dataset, const std::string& idEmpresa);
  std::string getInfoPainelPrincipal(platform::TMemTable& dataset, const std::string& iKey);
  std::string getDownloadPendente(platform::TMemTable& dataset, const std::string& iKey);
  // Rendered documents and reports: a failure gives "ERRO AO TRAZER DANFE ",
  // "... DACTE ", "... DANFSE " or "... RELATÓRIO " followed by the server's
  // reason; never "Sucess:".
  std::string getDanfe(const std::string& iKey, const std::string& iNomeArquivo);
  std::string getDacte(const std::string& iKey, const std::string& iNomeArquivo);
  std::string getDanfse(const std::string& iKey, const std::string& iNomeArquivo);
  std::string getRelatorioConfirmadas(const std::string& idEmpresa, const std::string& iNomeArquivo,
                                      const std::string& iSelect, const std::string& iDE,
                                      const std::string& iATE);
  std::string getFileUpdate();
  std::string deleteCategoria(const std::string& iEmpresa);

 private:
  std::unique_ptr<TRestConexaoTrelvano> rest_;
  platform::TMemTable dsID;
  std::string FTableName;
  std::string FFieldKeyName1;
  std::string FFieldKeyName2;
};
