#pragma once
// Auxiliary documents, reports and the XML export of the management window.
// The server renders each PDF into its web folder under the name the
// program chose, and the program opens it by address; Excel reports come
// back inside the reply and are saved in "Documents" in the application
// folder; the XML comes from the central database.
#include <atomic>
#include <chrono>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

namespace gerenciar {

enum class TDocumentoAuxiliar { Danfe, Dacte, Danfse };

// A random integer in [0, limite) of the program's generator (seeded at
// its first use; safe from any thread).
int Sorteia(int limite);

// The name the server gives the rendered file: MD5 (upper-case hex) of a
// random number followed by the document's id.
std::string NomeArquivoDocumento(TDocumentoAuxiliar tipo, const std::string& id);
// A report's name: a random number followed by the MD5 of another one.
std::string NomeArquivoRelatorio(bool confirmadas);

// "https://" + host (or, with `formaIP`, the fixed address) + ":" + port +
// "/Documents/Temp/".
std::string EnderecoBase(bool formaIP);
// Base + MD5 of the company id + "/" + file name + "-nfe.pdf", "-cte.pdf" or
// "-nfse.pdf". The DACTE always uses the host form.
std::string EnderecoDocumento(TDocumentoAuxiliar tipo, const std::string& idEmpresa, const std::string& nomeArquivo);
std::string EnderecoRelatorio(const std::string& idEmpresa, const std::string& nomeArquivo);

// Asks the server to render the document of `id` as `nomeArquivo` (the
// SolicitaDanfe/SolicitaDacte/SolicitaDanfse requests); the reply contains
// "Sucess:" when it did.
std::string SolicitaDocumento(TDocumentoAuxiliar tipo, const std::string& id, const std::string& nomeArquivo);

// Texts of the failures of each document kind.
std::string MensagemFalhaDocumento(TDocumentoAuxiliar tipo);

// The server's reason inside a failed reply, without the facade's and the
// server's prefixes ("ERRO AO TRAZER DANFE ", "ERRO: " ...).
std::string MotivoFalha(const std::string& resposta);

// "Documents" in the application folder (TCNUtils::PastaDocumentos).
std::filesystem::path PastaRelatorios();
// The report's Excel file there (file name + ".xlsx").
std::filesystem::path ArquivoExcel(const std::string& nomeArquivo);

// The values of a report request, taken from the window before it starts.
struct TPedidoRelatorio {
  std::string IdEmpresa;
  std::string NomeArquivo;
  std::string Select;  // the list or confirmed-notes select, as built
  bool Confirmadas = false;
  bool Excel = false;
  std::string De;      // dd.mm.yyyy
  std::string Ate;
};

// GeraRelatorio: asks the report path for the request; for Excel the reply
// goes through SalvaRelatorioExcel and the result is that function's. The
// result contains "Sucess:" when the report was made; otherwise it holds the
// reply (the server's reason) or is empty.
struct TResultadoRelatorio {
  std::string Resultado;
  std::string Resposta;  // the server's reply as received
};
TResultadoRelatorio GeraRelatorio(const TPedidoRelatorio& pedido);

// Saves the Base64 value of each member "EXCEL" of the JSON reply (any
// letter case, at any depth; a later one overwrites) as the report's file,
// readable by the program's account alone (TCNUtils::GravaEmDocumentos);
// "Sucess:" when the file then exists, else empty. A reply that is not
// JSON, or a value that is not Base64, stops the reading; a reply nested
// deeper than platform::kMaiorAninhamentoJson is not read at all.
std::string SalvaRelatorioExcel(const std::string& nomeArquivo, const std::string& resposta);

// A ticked note for the XML export, taken from the list on the UI thread.
struct TNotaExportacao {
  std::string Id;
  std::string Numero;
  std::string Chave;
};

struct TResultadoExportacao {
  bool Ok = true;                    // false: a failure stopped the run
  bool Parado = false;               // the user stopped the run between two notes
  int Gravados = 0;                  // files written
  std::vector<std::string> SemXML;   // numbers of the notes without a stored XML
  std::string Erro;                  // why the run stopped
};

// The name an exported document's XML is written under: its access key and
// "-NFe.xml", or "-CTe.xml" for a CT-e (model 57 or 67 in the key), so that
// a CT-e is not saved as an NF-e.
std::string NomeXmlExportado(const std::string& chave);

// Writes the stored XML of each note as folder + NomeXmlExportado(key)
// (replacing an earlier file), pausing `pausa` after each file. A note
// without a stored XML is skipped and listed; a failed read, an XML that is
// not Base64, a key that is not a 44-digit key or a file that cannot be
// written stops the run; what was written before remains. `parada` (when
// given) set by another thread ends the run before the next note, and
// `progresso` hears after each note how many of them were done.
TResultadoExportacao ExportaXMLSelecionadas(const std::vector<TNotaExportacao>& notas,
                                            const std::filesystem::path& pasta,
                                            std::chrono::milliseconds pausa = std::chrono::milliseconds(200),
                                            const std::atomic<bool>* parada = nullptr,
                                            const std::function<void(int feitas, int total)>& progresso = {});

}  // namespace gerenciar
