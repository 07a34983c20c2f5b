#pragma once
// TVORuNFe: the NF-e component. The windows reach the national NF-e
// services through it: the distribution by last NSU and by access key, the
// sending of a batch of events (the recipient's manifest) and, through
// WebServices().Consulta(), the protocol consult of one note. Every
// operation returns true or raises EVORuDFeException after offering
// "ERRO: " and the message to the log.
//
//   TVORuNFe nfe;
//   nfe.Configuracoes().WebServices().SetUF("SP"); ...
//   nfe.EventoNFe().Evento.Clear();
//   auto& ev = nfe.EventoNFe().Evento.New().InfEvento; ... fill ...
//   nfe.EnviarEvento(1);
//   nfe.WebServices().EnvEvento().EventoRetorno().retEvento.Items(0).RetInfEvento.cStat
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dfe/core/VORuDFe.h"
#include "dfe/nfe/ConfiguracoesNFe.h"
#include "dfe/nfe/EventoNFe.h"
#include "dfe/nfe/NFeWebService.h"
#include "dfe/nfe/WebServicesNFe.h"

namespace dfe::nfe {

// The schema file of an NF-e layout in the component's schema folder: the
// file of the exact version, else of the highest version not above it;
// empty when there is none or the layout has no schema.
std::string GerarNomeArqSchemaNFe(TVORuDFe& componente, TLayOut ALayOut, double VersaoServico);
// The schema file of an event detail: schema folder, schema name (with the
// model name for the EPEC detail), "_v", the version as "0.00" and ".xsd"
// (not looked for); empty for version 0.
std::string GerarNomeArqSchemaEventoNFe(TVORuDFe& componente, TSchemaNFe ASchemaEventoNFe, double VersaoServico);

class TVORuNFe : public TVORuDFe, public TComponenteNFe {
 public:
  TVORuNFe();
  ~TVORuNFe() override;

  TConfiguracoesNFe& Configuracoes();
  TEventoNFe& EventoNFe() { return *FEventoNFe; }
  TWebServices& WebServices() { return *FWebServices; }
  TStatusVORuNFe Status() const { return FStatus; }

  // Asks the national distribution for the documents after AultNSU.
  bool DistribuicaoDFePorUltNSU(int32_t AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU);
  // Asks the national distribution for one document by its access key.
  bool DistribuicaoDFePorChaveNFe(int32_t AcUFAutor, const std::string& ACNPJCPF, const std::string& AchNFe);
  // Sends the events of EventoNFe().Evento (1 to 20) as one batch; the
  // results stay in the batch's items and in WebServices().EnvEvento().
  bool EnviarEvento(int64_t idLote);

  static bool CstatProcessado(int32_t AValue) { return AValue == 100 || AValue == 150; }
  static bool CstatCancelada(int32_t AValue) {
    return AValue == 101 || AValue == 135 || AValue == 151 || AValue == 155;
  }

  std::string GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico);
  std::string GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico);

  // TComponenteNFe.
  using TVORuDFe::LerVersaoDeParams;
  std::string LerVersaoDeParams(TLayOut LayOutServico) override;
  void SetStatus(TStatusVORuNFe stNewStatus) override;

  // TVORuDFe.
  std::unique_ptr<TConfiguracoes> CriarConfiguracoes() override;
  std::string NomeServicoToSchema(std::string_view NomeServico) override;
  std::string GetNomeModeloDFe() override;
  std::string GetNameSpaceURI() override;

 private:
  bool Distribuicao(int32_t AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU,
                    const std::string& AchNFe);

  std::unique_ptr<TEventoNFe> FEventoNFe;
  std::unique_ptr<TWebServices> FWebServices;
  TStatusVORuNFe FStatus = TStatusVORuNFe::stIdle;
};

}  // namespace dfe::nfe
