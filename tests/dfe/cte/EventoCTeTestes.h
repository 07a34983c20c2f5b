#pragma once
// What the CT-e event tests share: access keys, a filled disagreement event
// and the time-zone setting of the messages, put back when the test ends.
#include <string>

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/TimeZoneConf.h"
#include "dfe/cte/InfEventoCTe.h"
#include "platform/DateTime.h"

namespace testcte {

inline const std::string kCNPJTomador = "11222333000181";
inline const std::string kCNPJEmitente = "11444777000161";
inline const std::string kObservacao = "Serviço não contratado pelo tomador";

// A valid CT-e key (model 57) of an issuer in that state.
inline std::string ChaveCTe(int codigoUF, int numero = 1234) {
  return dfe::util::GerarChaveAcesso(codigoUF, platform::EncodeDate(2024, 5, 2), kCNPJEmitente, 1, numero, 1,
                                     12345678, 57);
}

// The disagreement event as the management window fills it.
inline void PreencherDesacordo(dfe::cte::TInfEvento& e, const std::string& chave) {
  e.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  e.chCTe = chave;
  e.CNPJ = kCNPJTomador;
  e.dhEvento = platform::EncodeDateTime(2024, 5, 10, 14, 3, 0);
  e.tpEvento = dfe::TpcnTpEvento::tePrestDesacordo;
  e.nSeqEvento = 1;
  e.detEvento.xOBS = kObservacao;
  e.SetcOrgao(std::stoi(chave.substr(0, 2)));
}

// Sets the process-wide time-zone mode for one test.
class FusoDoTeste {
 public:
  explicit FusoDoTeste(dfe::TTimeZoneModoDeteccao modo, const std::string& manual = {})
      : FAnterior(dfe::TimeZoneConfGlobal()) {
    dfe::TTimeZoneConf conf;
    conf.SetModoDeteccao(modo);
    conf.SetTimeZone(manual);
    dfe::SetTimeZoneConfGlobal(conf);
  }
  ~FusoDoTeste() { dfe::SetTimeZoneConfGlobal(FAnterior); }
  FusoDoTeste(const FusoDoTeste&) = delete;
  FusoDoTeste& operator=(const FusoDoTeste&) = delete;

 private:
  dfe::TTimeZoneConf FAnterior;
};

}  // namespace testcte
