/*
 * Wraps one server connection, built for a view path chosen from the key layout, the file-store
 * flag, an explicit path or a dashboard enum, and turns every call on it into a returned string,
 * vector or number instead of an exception. Most methods run their forwarded call inside Guard,
 * which puts an operation tag in front of any thrown error's text. Write calls pass the table name
 * and key field names stored at construction. New ids come from SELECT NEXT VALUE queries whose
 * replies are loaded into the private dsID table, which getID and getIDs both reuse.
 */
#include "server/RestEntityTrelvano.h"

#include <cctype>
#include <exception>

#include "platform/MemTableJson.h"

namespace {

// Shared tail of the no-connection messages: get, getLista and getDownloadPendente put "ERRO. " in
// front of it, the write calls put a carriage return in front, and getInfoPainelPrincipal throws
// it inside Guard.
constexpr const char* kNoConnection = "objeto de acesso ao servidor criado sem caminho";

// Gets the message back by rethrowing the captured exception: a std::exception gives its what()
// text, and anything else, such as a thrown int, gives the fixed unknown-error text.
std::string ErrorText(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "erro desconhecido";
  }
}

// Runs `call`; anything it raises becomes `prefix` + the error text.
template <class F>
std::string Guard(const std::string& prefix, F call) {
  try {
    return call();
  } catch (...) {
    // With the empty prefix that the write calls pass, the caller gets only the bare error text,
    // with no "ERRO" marker in front.
    return prefix + ErrorText(std::current_exception());
  }
}

}  // namespace

// The switch has a case for each of the seven enumerators.
std::string URLPainelPrincipalPath(TURLPainelPrincipal iTipoURL) {
  switch (iTipoURL) {
    case TURLPainelPrincipal::tUrlPNotasSemManifestar:
      return "TDSViewTrelvanoNFSemManifestar/TrelvanoNFSemManifestar";
    case TURLPainelPrincipal::tUrlPDatUltimaConsulta: return "TDSViewTrelvanoUltConsulta/TrelvanoUltConsulta";
    case TURLPainelPrincipal::tUrlPUltNFSaidaIntegrada: return "TDSViewTrelvanoUltNFSaida/TrelvanoUltNFSaida";
    case TURLPainelPrincipal::tUrlPQtdeEntradaMes: return "TDSViewTrelvanoNFEntradaMes/TrelvanoNFEntradaMes";
    case TURLPainelPrincipal::tUrlPQtdeSaidaMes: return "TDSViewTrelvanoNFSaidaMes/TrelvanoNFSaidaMes";
    case TURLPainelPrincipal::tUrlPCTeEntradaMes: return "TDSViewTrelvanoCTeEntradaMes/TrelvanoCTeEntradaMes";
    case TURLPainelPrincipal::tURLDownloadPendente:
      return "TDSViewTrelvanoDownloadPendente/TrelvanoDownloadPendente";
  }
  // Reached only for a value outside the named enumerators. The enum constructor still builds a
  // connection, using this empty path.
  return {};
}

// FFieldKeyName2 stays empty here, so the two-key post would pass an empty second field name.
TRestEntityTrelvano::TRestEntityTrelvano(const std::string& TableName, const std::string& FieldKeyName1,
                                         bool iBDArquivos)
    : rest_(std::make_unique<TRestConexaoTrelvano>(iBDArquivos ? "TDSViewArquivos/Arquivos"
                                                               : "TDSViewTrelvano/Trelvano")),
      FTableName(TableName),
      FFieldKeyName1(FieldKeyName1) {}

// With the file-store flag set, this uses the same path as the one-key constructor, so both key
// layouts share "TDSViewArquivos/Arquivos".
TRestEntityTrelvano::TRestEntityTrelvano(const std::string& TableName, const std::string& FieldKeyName1,
                                         const std::string& FieldKeyName2, bool iBDArquivos)
    : rest_(std::make_unique<TRestConexaoTrelvano>(iBDArquivos ? "TDSViewArquivos/Arquivos"
                                                               : "TDSViewTrelvano2/Trelvano2")),
      FTableName(TableName),
      FFieldKeyName1(FieldKeyName1),
      FFieldKeyName2(FieldKeyName2) {}

// The flag takes priority, so iURL is ignored when it is set. With the flag clear and iURL empty,
// rest_ stays null and every call takes its no-connection branch. The table and key names stay
// empty under this constructor.
TRestEntityTrelvano::TRestEntityTrelvano(const std::string& iURL, bool iBDArquivos) {
  if (iBDArquivos)
    rest_ = std::make_unique<TRestConexaoTrelvano>("TDSViewArquivos/Arquivos");
  else if (!iURL.empty())
    rest_ = std::make_unique<TRestConexaoTrelvano>(iURL);
}

TRestEntityTrelvano::TRestEntityTrelvano(TURLPainelPrincipal iTipoURL)
    : rest_(std::make_unique<TRestConexaoTrelvano>(URLPainelPrincipalPath(iTipoURL))) {}

// rest_ is released first; then dsID, the table that getID and getIDs fill, is closed.
TRestEntityTrelvano::~TRestEntityTrelvano() {
  rest_.reset();
  dsID.Close();
}

// Returns the connection's reply as it is. A null connection gives "ERRO. " plus kNoConnection,
// and a thrown error gives "ERRO GET: " plus its text.
std::string TRestEntityTrelvano::get(platform::TMemTable& dataset, const std::string& sql) {
  return Guard("ERRO GET: ", [&] {
    if (!rest_) return std::string("ERRO. ") + kNoConnection;
    return rest_->get(dataset, sql);
  });
}

// Uses the same prefixes as get; progresso is passed through to the connection unchanged.
std::string TRestEntityTrelvano::getLista(platform::TMemTable& dataset, const std::string& sql,
                                          const platform::TAoProgredirLeitura& progresso) {
  return Guard("ERRO GET: ", [&] {
    if (!rest_) return std::string("ERRO. ") + kNoConnection;
    return rest_->getLista(dataset, sql, progresso);
  });
}

// Sends the dataset's current record under FTableName. With no connection, the result is a
// carriage return followed by kNoConnection.
std::string TRestEntityTrelvano::put(platform::TMemTable& dataset) {
  return Guard("", [&] {
    if (!rest_) return std::string("\r") + kNoConnection;
    return rest_->put(dataset, FTableName);
  });
}

// Not wrapped in Guard because it returns one string per record. On a null connection or any
// exception, every slot gets the same message, so three tables give three copies of the error.
std::vector<std::string> TRestEntityTrelvano::putVarios(const std::vector<platform::TMemTable*>& registros) {
  try {
    if (!rest_) return std::vector<std::string>(registros.size(), std::string("\r") + kNoConnection);
    return rest_->putVarios(registros, FTableName);
  } catch (...) {
    return std::vector<std::string>(registros.size(), ErrorText(std::current_exception()));
  }
}

// Passes FTableName, the first key field name and this key value to the connection.
std::string TRestEntityTrelvano::post(platform::TMemTable& dataset, const std::string& key) {
  return Guard("", [&] {
    if (!rest_) return std::string("\r") + kNoConnection;
    return rest_->post(dataset, FTableName, FFieldKeyName1, key);
  });
}

// key1 pairs with FFieldKeyName1 and key2 with FFieldKeyName2; only the two-key constructor sets
// the second name.
std::string TRestEntityTrelvano::post(platform::TMemTable& dataset, const std::string& key1,
                                      const std::string& key2) {
  return Guard("", [&] {
    if (!rest_) return std::string("\r") + kNoConnection;
    return rest_->post(dataset, FTableName, FFieldKeyName1, FFieldKeyName2, key1, key2);
  });
}

// Only a one-key form exists; it uses FFieldKeyName1.
std::string TRestEntityTrelvano::Delete(platform::TMemTable& dataset, const std::string& key) {
  return Guard("", [&] {
    if (!rest_) return std::string("\r") + kNoConnection;
    return rest_->Delete(dataset, FTableName, FFieldKeyName1, key);
  });
}

namespace {

// Upper-cases the name one byte at a time; the unsigned char cast keeps toupper defined for bytes
// above 127. For example, "gera_id_empresa" becomes "SELECT NEXT VALUE FOR GERA_ID_EMPRESA AS ID".
std::string LeituraDaSequencia(const std::string& sequence) {
  std::string name = sequence;
  for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "SELECT NEXT VALUE FOR " + name + " AS ID";
}

// The id a sequence's reply put in `tabela`; -1 when it holds none.
int IdDaTabela(platform::TMemTable& tabela) {
  auto* id = tabela.FindField("ID");
  // A missing ID column, an empty table or a non-integer column type is rejected before any value
  // is read.
  if (!id || tabela.RecordCount() < 1 || !platform::IsIntegerType(id->DataType())) return -1;
  // Only the first record is read.
  tabela.First();
  auto v = id->AsLargeInt();
  // Values below zero or above the 32-bit signed maximum map to -1, so the cast below cannot
  // overflow and -1 remains the only failure value; 2147483648, for example, gives -1.
  if (v < 0 || v > 0x7FFFFFFF) return -1;
  return static_cast<int>(v);
}

}  // namespace

// The private table is emptied first, so a failed request can never hand
// back the id of an earlier call.
int TRestEntityTrelvano::getID(const std::string& sequence) {
  try {
    if (!rest_) return -1;
    dsID.Close();
    dsID.FieldDefs().Clear();
    auto reply = rest_->get(dsID, LeituraDaSequencia(sequence));
    // rfind at position 0 tests only for the prefix. A reply starting with "ERRO" is a failure
    // even if dsID was partly filled.
    if (reply.rfind("ERRO", 0) == 0) return -1;
    return IdDaTabela(dsID);
  } catch (...) {
    // A throw from the request or from IdDaTabela also gives -1.
    return -1;
  }
}

std::vector<int> TRestEntityTrelvano::getIDs(const std::string& sequence, int quantidade) {
  std::vector<int> ids;
  // No connection, or a count of zero or less, gives an empty vector without contacting the
  // server.
  if (!rest_ || quantidade < 1) return ids;
  try {
    // Sends quantidade copies of the same query, each with "/" in front, in a single LeVarios
    // call.
    const auto respostas = rest_->LeVarios(
        std::vector<std::string>(static_cast<std::size_t>(quantidade), "/" + LeituraDaSequencia(sequence)));
    for (const auto& r : respostas) {
      // Failed replies are skipped, so the vector can be shorter than quantidade and does not show
      // which request failed; the ids keep reply order.
      if (!r.ok) continue;
      try {
        // dsID is emptied before each reply so that a reply holding no ID cannot repeat the
        // previous reply's id.
        dsID.Close();
        dsID.FieldDefs().Clear();
        platform::MemTableFromJson(dsID, r.body);
        // An error while parsing or reading one reply drops only that reply. A throw from LeVarios
        // itself ends with the empty vector.
        if (const int id = IdDaTabela(dsID); id >= 0) ids.push_back(id);
      } catch (...) {
      }
    }
  } catch (...) {
  }
  return ids;
}

std::string TRestEntityTrelvano::getUiltmaConsulta(platform::TMemTable& dataset, const std::string& idEmpresa) {
  return Guard("ERRO GETULTIMACONSULTA: ", [&] {
    // Unlike the other reads, a missing connection gives an empty string rather than an error
    // text.
    if (!rest_) return std::string();
    return rest_->getUltimaConsulta(dataset, idEmpresa);
  });
}

std::string TRestEntityTrelvano::getInfoPainelPrincipal(platform::TMemTable& dataset, const std::string& iKey) {
  return Guard("ERRO GET: ", [&] {
    // Throwing here instead of returning means Guard turns it into "ERRO GET: [TRest][get] "
    // followed by kNoConnection.
    if (!rest_) throw EVORuException(std::string("[TRest][get] ") + kNoConnection);
    return rest_->getInfoPainelPrincipal(dataset, iKey);
  });
}

std::string TRestEntityTrelvano::getDownloadPendente(platform::TMemTable& dataset, const std::string& iKey) {
  return Guard("ERRO GET DOWNLOAD PENDENTE: ", [&] {
    if (!rest_) return std::string("ERRO. ") + kNoConnection;
    // Runs the plain connection get, with iKey as the query text.
    return rest_->get(dataset, iKey);
  });
}

std::string TRestEntityTrelvano::getDanfe(const std::string& iKey, const std::string& iNomeArquivo) {
  return Guard("ERRO AO TRAZER DANFE ", [&] {
    // With no connection the result is an empty string, with no error text; thrown errors get the
    // DANFE prefix.
    return rest_ ? rest_->getDanfe(iKey, iNomeArquivo) : std::string();
  });
}

std::string TRestEntityTrelvano::getDacte(const std::string& iKey, const std::string& iNomeArquivo) {
  return Guard("ERRO AO TRAZER DACTE ", [&] {
    // Follows the same pattern as getDanfe, with the DACTE prefix.
    return rest_ ? rest_->getDacte(iKey, iNomeArquivo) : std::string();
  });
}

std::string TRestEntityTrelvano::getDanfse(const std::string& iKey, const std::string& iNomeArquivo) {
  return Guard("ERRO AO TRAZER DANFSE ", [&] {
    // Follows the same pattern as getDanfe, with the DANFSE prefix.
    return rest_ ? rest_->getDanfse(iKey, iNomeArquivo) : std::string();
  });
}

std::string TRestEntityTrelvano::getRelatorioConfirmadas(const std::string& idEmpresa,
                                                         const std::string& iNomeArquivo,
                                                         const std::string& iSelect, const std::string& iDE,
                                                         const std::string& iATE) {
  return Guard("ERRO AO TRAZER RELATÓRIO ", [&] {
    // The select text and the iDE and iATE bounds are passed to the connection unchanged.
    return rest_ ? rest_->getRelatorioConfirmadas(idEmpresa, iNomeArquivo, iSelect, iDE, iATE) : std::string();
  });
}

std::string TRestEntityTrelvano::getFileUpdate() {
  try {
    // An empty result here can mean either no connection or a swallowed exception, since both give
    // "".
    return rest_ ? rest_->getFileUpdate() : std::string();
  } catch (...) {
    return {};
  }
}

std::string TRestEntityTrelvano::deleteCategoria(const std::string& iEmpresa) {
  return Guard("", [&] {
    // Uses the same empty-prefix, carriage-return convention as the other write calls.
    if (!rest_) return std::string("\r") + kNoConnection;
    return rest_->deleteCategoria(iEmpresa);
  });
}
