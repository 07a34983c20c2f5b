#pragma once
// TNFeConsulta: the protocol consult of one NF-e by its access key
// ("NfeConsultaProtocolo"), sent to the authorizer of the issuer's state.
// After a run it holds the status and reason, the protocol and time of the
// authorisation or, for a cancelled note, of the cancellation, and the
// note's registered events.
#include <cstdint>
#include <memory>
#include <string>

#include "dfe/nfe/ConsSitNFe.h"
#include "dfe/nfe/NFeWebService.h"

namespace dfe::nfe {

// The authorisation protocol kept by the consult.
struct TProcNFe {
  std::string PathNFe;
  std::string PathRetConsReciNFe;
  std::string PathRetConsSitNFe;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string verAplic;
  std::string chNFe;
  platform::TDateTime dhRecbto = 0;
  std::string nProt;
  std::string digVal;
  int32_t cStat = 0;
  std::string xMotivo;
  std::string Versao;
  int32_t cMsg = 0;
  std::string xMsg;
  std::string XML_NFe;
  std::string XML_prot;
};

class TNFeConsulta : public TNFeWebService {
 public:
  explicit TNFeConsulta(TVORuDFe& AOwner);

  void Clear() override;

  const std::string& NFeChave() const { return FNFeChave; }
  // Keeps the digits of a valid access key; raises EVORuNFeException
  // "Chave \"<as written>\" inválida." otherwise. The same value again is
  // ignored.
  void SetNFeChave(const std::string& value);
  bool ExtrairEventos = false;

  const std::string& Protocolo() const { return FProtocolo; }
  platform::TDateTime DhRecbto() const { return FDhRecbto; }
  const std::string& XMotivo() const { return FXMotivo; }
  const std::string& versao() const { return Fversao; }
  TpcnTipoAmbiente TpAmb() const { return FTpAmb; }
  const std::string& verAplic() const { return FverAplic; }
  int32_t cStat() const { return FcStat; }
  int32_t cUF() const { return FcUF; }
  const std::string& RetNFeDFe() const { return FRetNFeDFe; }
  // When the authorizer answered this consult (the reply's own dhRecbto):
  // as it wrote it, and in UTC; 0 when the reply said nothing.
  platform::TDateTime DhResposta() const { return FDhResposta; }
  platform::TDateTime DhRespostaUTC() const { return FDhRespostaUTC; }
  TProcNFe& protNFe() { return *FprotNFe; }
  TRetCancNFe& retCancNFe() { return *FretCancNFe; }
  TRetEventoNFeCollection& procEventoNFe() { return *FprocEventoNFe; }

 protected:
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string MontarMsgLog() override;
  std::string MontarUFSoap() override;
  std::string ObterPrefixoArquivo() override;

 private:
  std::string FNFeChave;
  std::string FProtocolo;
  platform::TDateTime FDhRecbto = 0;
  platform::TDateTime FDhResposta = 0;
  platform::TDateTime FDhRespostaUTC = 0;
  std::string FXMotivo;
  std::string Fversao;
  TpcnTipoAmbiente FTpAmb = TpcnTipoAmbiente::taHomologacao;
  std::string FverAplic;
  int32_t FcStat = 0;
  int32_t FcUF = 0;
  std::string FRetNFeDFe;
  std::unique_ptr<TProcNFe> FprotNFe;
  std::unique_ptr<TRetCancNFe> FretCancNFe;
  std::unique_ptr<TRetEventoNFeCollection> FprocEventoNFe;
};

}  // namespace dfe::nfe
