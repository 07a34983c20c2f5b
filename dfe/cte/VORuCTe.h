#pragma once
// TVORuCTe: the CT-e component. The windows reach the national CT-e
// services through it: the distribution by last NSU and the sending of an
// event (the service taker's disagreement, 610110). Every operation returns
// true or raises EVORuDFeException after offering "ERRO: " and the message
// to the log.
//
//   TVORuCTe cte;
//   cte.Configuracoes().WebServices().SetUF("SP"); ...
//   cte.EventoCTe().Evento.Clear();
//   auto& ev = cte.EventoCTe().Evento.Add().InfEvento; ... fill ...
//   cte.EnviarEvento(1);
//   cte.WebServices().EnvEvento().EventoRetorno().cStat
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dfe/core/VORuDFe.h"
#include "dfe/cte/ConfiguracoesCTe.h"
#include "dfe/cte/CTeWebService.h"
#include "dfe/cte/EventoCTe.h"
#include "dfe/cte/WebServicesCTe.h"

namespace dfe::cte {

// The schema file of a CT-e layout in the component's schema folder: the
// file of the exact version, else of the highest version not above it;
// empty when there is none or the layout has no schema.
std::string GerarNomeArqSchemaCTe(TVORuDFe& componente, TLayOutCTe ALayOut, double VersaoServico);
// The schema file of an event detail: schema folder, schema name, "_v", the
// version as "0.00" and ".xsd" (not looked for); empty for version 0.
std::string GerarNomeArqSchemaEventoCTe(TVORuDFe& componente, TSchemaCTe ASchemaEventoCTe, double VersaoServico);

class TVORuCTe : public TVORuDFe, public TComponenteCTe {
 public:
  TVORuCTe();
  ~TVORuCTe() override;

  TConfiguracoesCTe& Configuracoes();
  TEventoCTe& EventoCTe() { return *FEventoCTe; }
  TWebServices& WebServices() { return *FWebServices; }
  TStatusVORuCTe Status() const { return FStatus; }

  // Asks the national distribution for the documents after AultNSU.
  bool DistribuicaoDFePorUltNSU(int32_t AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU);
  // Sends the event of EventoCTe().Evento with batch number idLote. The
  // batch must hold exactly one event; the batch is not cleared.
  bool EnviarEvento(int64_t idLote);

  std::string GerarNomeArqSchema(TLayOutCTe ALayOut, double VersaoServico);
  std::string GerarNomeArqSchemaEvento(TSchemaCTe ASchemaEventoCTe, double VersaoServico);

  // TComponenteCTe.
  using TVORuDFe::LerVersaoDeParams;
  std::string LerVersaoDeParams(TLayOutCTe LayOutServico) override;
  void SetStatus(TStatusVORuCTe stNewStatus) override;

  // TVORuDFe.
  std::unique_ptr<TConfiguracoes> CriarConfiguracoes() override;
  std::string NomeServicoToSchema(std::string_view NomeServico) override;
  std::string GetNomeModeloDFe() override;
  std::string GetNameSpaceURI() override;

 private:
  std::unique_ptr<TEventoCTe> FEventoCTe;
  std::unique_ptr<TWebServices> FWebServices;
  TStatusVORuCTe FStatus = TStatusVORuCTe::stCTeIdle;
};

}  // namespace dfe::cte
