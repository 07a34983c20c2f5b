// The protocol consult of an NF-e. The first byte chooses:
//   even  the rest is the SOAP reply as received, handled as the consult
//         service handles it: only an empty result may raise (the service's
//         "no reply" error), anything else is read;
//   odd   the rest is the "retConsSitNFe" itself: its reader never throws,
//         and the protocol it read, written back in a reply of its own,
//         reads the same.
#include <exception>
#include <string>

#include "Alvo.h"
#include "dfe/core/Exceptions.h"
#include "dfe/nfe/ConsSitNFe.h"
#include "dfe/nfe/NFeConsulta.h"
#include "dfe/nfe/VORuNFe.h"

namespace {

using namespace dfe::nfe;

// The consult service with its reply handling reachable.
class TConsultaFuzz : public TNFeConsulta {
 public:
  using TNFeConsulta::TNFeConsulta;
  bool Tratar(std::string_view resposta) {
    FPRetornoWS = std::string(resposta);
    return TratarResposta();
  }
  std::string Log() { return MontarMsgLog(); }
  const std::string& Resultado() const { return FPRetWS; }
};

bool LerSemLancar(TRetConsSitNFe& ret, std::string texto) {
  ret.XmlRetorno = std::move(texto);
  try {
    return ret.LerXml();
  } catch (const std::exception& e) {
    fuzz::Falha("LerXml", std::string("o leitor da consulta lançou: ") + e.what());
  }
}

}  // namespace

ALVO_FUZZ(ConsultaProtocolo) {
  if (dados.empty()) return;
  const bool direto = (static_cast<unsigned char>(dados[0]) & 1) != 0;
  dados.remove_prefix(1);

  if (!direto) {
    static TVORuNFe componente;  // one for the whole run
    TConsultaFuzz consulta(componente);
    try {
      consulta.Tratar(dados);
      (void)consulta.Log();
    } catch (const dfe::EVORuDFeException&) {
      EXIGIR(consulta.Resultado().empty(), "a consulta lançou com um resultado em mãos");
    }
    return;
  }

  TRetConsSitNFe ret("4.00");
  LerSemLancar(ret, std::string(dados));
  if (ret.XMLprotNFe.empty() || dados.find("<!DOCTYPE") != std::string_view::npos) return;
  TRetConsSitNFe relido("4.00");
  LerSemLancar(relido, "<retConsSitNFe><cStat>" + std::to_string(ret.cStat) + "</cStat>" + ret.XMLprotNFe +
                           "</retConsSitNFe>");
  EXIGIR(relido.XMLprotNFe == ret.XMLprotNFe, "o protocolo escrito de volta não é o mesmo");
  const dfe::TProcDFe& a = ret.protNFe();
  const dfe::TProcDFe& b = relido.protNFe();
  EXIGIR(a.chDFe == b.chDFe && a.nProt == b.nProt && a.cStat == b.cStat && a.digVal == b.digVal &&
             a.dhRecbto == b.dhRecbto && a.xMotivo == b.xMotivo && a.tpAmb == b.tpAmb,
         "o protocolo relido difere");
}
