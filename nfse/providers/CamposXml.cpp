/*
 * Filho finds a child by local name and Caminho chains those lookups. Each typed read converts the
 * child it finds with ObterConteudoDoNo and its field kind.
 */
#include "nfse/providers/CamposXml.h"

#include "dfe/core/XmlReader.h"

namespace nfse::campos {

dfe::TVORuXmlNode* Filho(const dfe::TVORuXmlNode* ANo, std::string_view ANome) {
  return ANo ? ANo->Childrens().FindAnyNs(std::string(ANome)) : nullptr;
}

dfe::TVORuXmlNode* Caminho(const dfe::TVORuXmlNode* ANo, std::initializer_list<std::string_view> ANomes) {
  dfe::TVORuXmlNode* no = const_cast<dfe::TVORuXmlNode*>(ANo);
  // After a missing step Filho keeps returning nullptr for every later name, so no step
  // dereferences a missing node.
  for (std::string_view nome : ANomes) no = Filho(no, nome);
  return no;
}

std::string Texto(const dfe::TVORuXmlNode* ANo, std::string_view ANome) {
  return dfe::ObterConteudoDoNo(Filho(ANo, ANome), dfe::TVORuTipoCampo::tcStr).AsString();
}

double Decimal(const dfe::TVORuXmlNode* ANo, std::string_view ANome) {
  return dfe::ObterConteudoDoNo(Filho(ANo, ANome), dfe::TVORuTipoCampo::tcDe2).AsFloat();
}

int Inteiro(const dfe::TVORuXmlNode* ANo, std::string_view ANome) {
  return static_cast<int>(dfe::ObterConteudoDoNo(Filho(ANo, ANome), dfe::TVORuTipoCampo::tcInt).AsInteger());
}

platform::TDateTime Data(const dfe::TVORuXmlNode* ANo, std::string_view ANome) {
  return dfe::ObterConteudoDoNo(Filho(ANo, ANome), dfe::TVORuTipoCampo::tcDatHor).AsDateTime();
}

}  // namespace nfse::campos
