#pragma once
// Transport to the central REST server: every call builds its own HTTPS
// request with Basic authentication, sends one request of a fixed shape,
// hands back the reply text (filling the caller's table for table calls) and
// frees everything it built. The connection it goes over, with its TLS
// session, is kept by the calling thread for its next calls (never by
// another thread). A read whose connection broke is sent again; a write is
// sent once, and UltimaInterrompida tells its caller that its answer may
// have been lost. Failures come back as text; only getInfoPainelPrincipal
// raises.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/MemTable.h"
#include "platform/ProgressoLeitura.h"
#include "server/ServerSettings.h"

// The resource as it goes on the wire: every byte outside the unreserved
// set and "/" is percent-encoded, so the server receives the text unchanged.
std::string EncodeRestPath(const std::string& resource);

class TRestConexaoTrelvano {
 public:
  // `baseUrl`: the view path, e.g. "TDSViewTrelvano/Trelvano".
  explicit TRestConexaoTrelvano(const std::string& baseUrl);
  ~TRestConexaoTrelvano();
  TRestConexaoTrelvano(const TRestConexaoTrelvano&) = delete;
  TRestConexaoTrelvano& operator=(const TRestConexaoTrelvano&) = delete;

  const std::string& baseUrl() const { return baseUrl_; }

  // "TipoConexao.ini" in the application folder, [CONEXAO] IP=TRUE: use the
  // fixed IPv4 root instead of the host name.
  static bool getIniConexao();

  std::string get(platform::TMemTable& dataset, const std::string& sql);
  // The read of a list: the reply's rows go into the table's declared
  // fields as they arrive, the reply's text never held whole (a table
  // without declared fields gathers it first), and `progresso` (when given)
  // hears, on this thread, the wait for the reply and then the rows read.
  // Answers "" when the table was filled, else the failure text as get.
  std::string getLista(platform::TMemTable& dataset, const std::string& sql,
                       const platform::TAoProgredirLeitura& progresso = {});
  std::string put(platform::TMemTable& dataset, const std::string& tableName);
  std::string post(platform::TMemTable& dataset, const std::string& tableName,
                   const std::string& KeyFieldName, const std::string& key);
  std::string post(platform::TMemTable& dataset, const std::string& tableName,
                   const std::string& KeyFieldName1, const std::string& KeyFieldName2,
                   const std::string& key1, const std::string& key2);
  // The DELETE request ("delete" is a reserved word in C++).
  std::string Delete(platform::TMemTable& dataset, const std::string& tableName,
                     const std::string& KeyFieldName, const std::string& key);
  std::string deleteCategoria(const std::string& iEmpresa);
  // The rendered documents and reports raise EVORuException with the
  // server's reason (or the transport's) when the request fails.
  std::string getDanfe(const std::string& iKey, const std::string& iNomeArquivo);
  std::string getDacte(const std::string& iKey, const std::string& iNomeArquivo);
  std::string getDanfse(const std::string& iKey, const std::string& iNomeArquivo);
  std::string getRelatorioConfirmadas(const std::string& idEmpresa, const std::string& iNomeArquivo,
                                      const std::string& iSelect, const std::string& iDE,
                                      const std::string& iATE);
  std::string getUltimaConsulta(platform::TMemTable& dataset, const std::string& idEmpresa);
  // Raises EVORuException "[TRest][get] " + error text on failure.
  std::string getInfoPainelPrincipal(platform::TMemTable& dataset, const std::string& iKey);
  std::string getFileUpdate();
  // The bytes of a file the server serves at `url` (a rendered document of
  // its "/Documents/Temp/"), fetched with the settings every call uses (the
  // trusted authority, the time-out). Raises EVORuException with why it
  // could not be had.
  std::string getArquivo(const std::string& url) const;

  // Reads several resources of this path at once over the calling thread's
  // connections: the replies in the order asked (a failed one with ok false).
  // A read whose connection broke is sent again.
  struct Reply;
  std::vector<Reply> LeVarios(const std::vector<std::string>& resources) const;
  // Inserts the current record of each table at once, as put does one: the
  // replies in the same order. None is sent again.
  std::vector<std::string> putVarios(const std::vector<platform::TMemTable*>& registros, const std::string& tableName);

  // True when the last call failed because its connection broke before the
  // whole answer came: a write may have been done by the server all the
  // same, and only a write the server keeps once may be sent again.
  bool UltimaInterrompida() const { return interrompida_.load(); }

  // Requests sent and connections opened by the whole process so far.
  struct TContagem {
    std::uint64_t Pedidos = 0;
    std::uint64_t Conexoes = 0;
  };
  static TContagem Contagem();

  // Outcome of one request (public for the request helper).
  struct Reply {
    bool ok = false;
    long status = 0;
    std::string body;   // the reply text, whatever its status
    std::string error;  // why the request failed
    bool interrompida = false;  // the connection broke: the request may or may not have been done
  };

 private:
  std::string Url(const std::string& resource) const;
  Reply Send(const char* verb, const std::string& resource, const std::string* body) const;
  Reply Envia(const std::string& url, const char* verb, const std::string* body) const;
  // Several requests at once over the thread's connections (at most
  // kLeiturasSimultaneas at a time), with a body each when given.
  std::vector<Reply> Varios(const char* verb, const std::vector<std::string>& resources,
                            const std::vector<std::string>* bodies) const;
  std::string Write(platform::TMemTable& dataset, const char* verb, const std::string& resource) const;
  std::string ValueText(platform::TMemTable& dataset, const std::string& resource, bool& ok,
                        std::string& error) const;
  std::string Plain(const std::string& resource) const;
  std::string Rendered(const std::string& resource) const;

  std::string baseUrl_;
  TServerSettings settings_;
  mutable std::atomic<bool> interrompida_{false};
};
