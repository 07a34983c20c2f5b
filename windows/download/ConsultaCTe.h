#pragma once
// The CT-e consult by last NSU: the CT-e and CT-e events addressed to the
// company are queued on the central server (kind "C") with the CT-e XML the
// distribution saved, copied to the company's CT-e folders, and the last NSU
// is stored after each batch. Each consult starts 30 NSUs before the stored
// one to pick up documents the service published late; a document already
// queued is not queued again.
#include <cstdint>
#include <string>

#include "windows/download/ContextoConsulta.h"
#include "windows/download/LeituraNSU.h"
#include "windows/download/DownloadPorChave.h"
#include "windows/download/ManifestoDestinatario.h"

namespace download {

class TConsultaCTe : public TLeituraNSU {
 public:
  TConsultaCTe(TContextoConsulta& ctx, TDownloadPorChave& download, TManifestoDestinatario& manifesto)
      : TLeituraNSU(ctx, TFamiliaDFe::CTe), download_(download), manifesto_(manifesto) {}

  // False when the last distribution request was refused.
  bool getConsultaCTe();

 private:
  TResultado Documento(const TDocumentoDistribuido& doc);
  TResultado CTe(const TDocumentoDistribuido& doc);
  TResultado EventoCTe(const TDocumentoDistribuido& doc);
  std::string CompactaEvento(const std::string& chave, const std::string& xml);

  TDownloadPorChave& download_;
  TManifestoDestinatario& manifesto_;
};

}  // namespace download
