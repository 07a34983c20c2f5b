#include "nfse/providers/proprios/ISSMapLerXml.h"

#include "nfse/framework/NFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "nfse/providers/proprios/NotaPlana.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using leitura::LerCampos;

// A date ("dd/mm/yyyy") and a time ("hh:nn:ss", or "hh:nn") separated by
// a blank; no date for an empty text or "0"; a text that is neither raises
// the conversion error.
platform::TDateTime DataHoraDoPadrao(const std::string& ATexto) {
  const std::string t = platform::Trim(ATexto);
  if (t.empty() || t == "0") return 0;
  const std::size_t branco = t.find(' ');
  platform::TDateTime data = platform::StrToDateTimeFmt(t.substr(0, branco), "dd/mm/yyyy");
  if (branco == std::string::npos) return data;
  const std::string hora = platform::Trim(t.substr(branco + 1));
  platform::TDateTime h = 0;
  if (!platform::TryStrToDateTimeFmt(hora, "hh:nn:ss", h)) h = platform::StrToDateTimeFmt(hora, "hh:nn");
  return data + h;
}

// The cancellation's date and time, read when both hold a digit.
platform::TDateTime CancelamentoISSMap(const std::string& AData, const std::string& AHora, platform::TDateTime AAtual) {
  return campos::TemDigito(AData) && campos::TemDigito(AHora) ? DataHoraDoPadrao(AData + " " + AHora) : AAtual;
}
// The issue date and time, read unless both are blank.
platform::TDateTime EmissaoISSMap(const std::string& AData, const std::string& AHora, platform::TDateTime AAtual) {
  const std::string texto = AData + " " + AHora;
  return platform::Trim(texto).empty() ? AAtual : DataHoraDoPadrao(texto);
}

}  // namespace

bool TNFSeR_ISSMap::LerXmlNfse(const dfe::TVORuXmlNode* ANode) {
  if (!ANode) return true;
  const dfe::TVORuXmlNode* no = Filho(ANode, "NOTA");
  LerNotaPlana(no ? no : ANode, NFSe(), *this,
               {.DataEmissao = &EmissaoISSMap, .DataCancelamento = &CancelamentoISSMap});
  return true;
}

bool TNFSeR_ISSMap::LerXmlRps(const dfe::TVORuXmlNode* ANode) {
  if (!ANode) return true;
  TNFSe& n = NFSe();
  LerCampos(ANode, n, CamposRpsPlano());
  platform::TDateTime emissao = 0;
  n.DataEmissao = platform::TryStrToDateTime(Texto(ANode, "DATAEMISSAO") + " " + Texto(ANode, "HORAEMISSAO"), emissao)
                      ? emissao
                      : 0;
  n.Servico.Discriminacao = ComQuebras(Texto(ANode, "OBSERVACAO"));
  n.Servico.Valores.IssRetido =
      Texto(ANode, "RETIDO") == "S" ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
  LerServicosPlanos(ANode, false, *this, n.Servico.ItemServico);
  return true;
}

}  // namespace nfse
