#pragma once
// TNFSeR_ISSBarueri: reads one Barueri note into the note model: the
// "CompNfe" of the consult of services taken, the note document the
// municipality publishes ("ConsultarNfeServPrestadoResposta"), or the
// positional return file of an RPS file (records 1 to 4, one note).
#include <string>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/LeitorNFSe.h"

namespace nfse {

class TNFSeR_ISSBarueri : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // Raises "Arquivo XML não carregado." for an empty text.
  bool LerXml() override;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode);

 protected:
  // Every text this reader reads is a note.
  bool VerificarInfNFSe(const std::string& AXml) override;

 private:
  void LerPrestadorServico(const dfe::TVORuXmlNode* ANode);
  void LerDeclaracaoServicoPrestado(const dfe::TVORuXmlNode* ANode);
  void LerServicoPrestado(const dfe::TVORuXmlNode* ANode);
  void LerTomadorServico(const dfe::TVORuXmlNode* ANode);
  void LerValoresNfe(const dfe::TVORuXmlNode* ANode);
  void LerCancelamentoNFe(const dfe::TVORuXmlNode* ANode);
  void LerArquivoPosicional(const std::string& ATexto);
  void LerRegistroTipo1(const std::string& ALinha);
  void LerRegistroTipo2(const std::string& ALinha);
  void LerRegistroTipo3(const std::string& ALinha);
  void LerRegistroTipo4(const std::string& ALinha);
};

}  // namespace nfse
