#pragma once
// Fetching the full XML of one document addressed to the company and filing
// its copies: NF-e by access key (national distribution, within the
// by-key budget), the NF-e or CT-e that a distribution reply left in the
// download folder, and the copies to the supplier tree and to the
// company's NF-e or CT-e copy folders. A key that is not the 44 digits of an
// access key is refused with a log line naming it. A file that is empty or
// no document (DocumentoGravado) counts as not there.
#include <filesystem>
#include <string>

#include "windows/download/ConfiguradorComponentes.h"
#include "windows/download/ContextoConsulta.h"

namespace download {

class TDownloadPorChave {
 public:
  TDownloadPorChave(TContextoConsulta& ctx, TConfiguradorComponentes& configurador)
      : ctx_(ctx), configurador_(configurador) {}

  // Asks the service for the note by key (up to three tries). True when the
  // note arrived: the copies are made and Stream holds the file's bytes. A
  // service that does not answer is recorded as such in the run
  // (TServicoNFe::DownloadPorChave) and not asked again in it.
  bool BaixaXMLPorChave(std::string& Stream, const std::string& Chave, const std::string& RazaoEmitente);
  // Takes the note that the NSU consult's reply saved, else asks by key.
  bool BaixaXMLConsultaNSU(std::string& Stream, const std::string& Chave, const std::string& RazaoEmitente);
  // Takes the CT-e that the distribution saved. Raises when the CT-e
  // component cannot be set up.
  bool BaixaXMLCTePorChave(std::string& Stream, const std::string& Chave, const std::string& RazaoEmitente);

  // Status of the last by-key reply (also of a refused one); 0 when none.
  int UltimoCStatDownload() const { return ultimoCStat_; }

 private:
  // True when the key is an access key; otherwise false, and the log line
  // naming it: nothing of that document is read, copied or asked for.
  bool ChaveAceita(const std::string& Chave, bool nfe);
  // The file a distribution reply leaves for the document in the folder.
  static std::filesystem::path ArquivoBaixado(const std::filesystem::path& pasta, const std::string& Chave, bool nfe);
  // The document read from the file copied and given to the caller.
  bool Carrega(const std::filesystem::path& arquivo, std::string documento, std::string& Stream,
               const std::string& Chave, const std::string& RazaoEmitente, bool nfe);
  // Each copy written whole (a new file synced and renamed over the name),
  // so that neither a failure nor a power cut leaves half a copy.
  void Copias(const std::filesystem::path& arquivo, const std::string& bytes, const std::string& Chave,
              const std::string& RazaoEmitente, bool nfe);

  TContextoConsulta& ctx_;
  TConfiguradorComponentes& configurador_;
  int ultimoCStat_ = 0;
};

}  // namespace download
