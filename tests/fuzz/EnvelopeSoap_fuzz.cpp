// Cutting the result out of a SOAP reply. The first byte chooses:
//   even  the rest is a whole reply, searched for the result names of the
//         services: the result is trimmed and is a piece of the reply;
//   odd   the rest is the content of a result element that we wrap in an
//         envelope (with or without a prefix, attributes and letter case
//         chosen by the byte): the content comes back trimmed, unless it
//         closes the element itself or is blank.
#include <initializer_list>
#include <string>

#include "Alvo.h"
#include "dfe/nfe/DistribuicaoComum.h"
#include "platform/Text.h"

namespace {

const std::initializer_list<std::string_view> kNomesEnvelope = {
    "nfeDistDFeInteresseResult", "cteDistDFeInteresseResult", "nfeRecepcaoEventoResult", "nfeRecepcaoEventoNFResult",
    "cteRecepcaoEventoResult",   "NfeConsultaNF2Result",      "NfeConsultaNFResult",     "nfeResultMsg"};

}  // namespace

ALVO_FUZZ(EnvelopeSoap) {
  if (dados.empty()) return;
  const unsigned escolha = static_cast<unsigned char>(dados[0]);
  dados.remove_prefix(1);

  if ((escolha & 1) == 0) {
    const std::string r = dfe::ExtrairResultadoSoap(dados, kNomesEnvelope);
    EXIGIR(r == platform::Trim(r), "resultado com brancos nas pontas");
    EXIGIR(r.empty() || dados.find(r) != std::string_view::npos, "resultado que não é parte da resposta");
    return;
  }

  const std::string nome(kNomesEnvelope.begin()[(escolha >> 1) % kNomesEnvelope.size()]);
  std::string marca = nome;
  if (escolha & 0x10) marca = platform::UpperCase(marca);
  if (escolha & 0x20) marca = "ns2:" + marca;
  const std::string atributos = (escolha & 0x40) ? " xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl\"" : "";
  const std::string resposta =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
      "<soap:Body><resposta><" + marca + atributos + ">" + std::string(dados) + "</" + marca +
      "></resposta></soap:Body></soap:Envelope>";
  const std::string r = dfe::ExtrairResultadoSoap(resposta, {nome});
  const std::string minusculo = platform::LowerCase(dados);
  if (minusculo.find("</" + platform::LowerCase(marca)) != std::string::npos) return;
  EXIGIR(r == platform::Trim(dados), "o conteúdo do resultado não volta como foi posto");
}
