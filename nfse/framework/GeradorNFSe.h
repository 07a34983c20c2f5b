#pragma once
// TNFSeWClass: the base of the writers a provider creates to turn a note into
// the RPS XML of its layout (CriarGeradorXml). The program only consults
// NFS-e, so the writers serve the notes list and the issue paths of the
// dialects; this base carries what the provider hands every writer.
#include <memory>
#include <string>

#include "dfe/core/XmlWriter.h"
#include "dfe/core/pcnConversao.h"
#include "nfse/framework/Conversao.h"
#include "platform/IniFile.h"

namespace nfse {

class IVORuNFSeProvider;
class TNFSe;

class TNFSeWClass : public dfe::TVORuXmlWriter {
 public:
  TNFSeWClass(std::shared_ptr<IVORuNFSeProvider> AOwner, TNFSe& ANFSe);
  ~TNFSeWClass() override;

  TNFSe& NFSe() { return FNFSe; }
  // The writer of a layout whose RPS this system does not write (own layouts
  // it only consults): no document, so the note's RPS text is empty; false.
  bool GerarXml() override;
  // The text a writer of a non-XML layout produces; empty for XML writers,
  // whose text is that of Document().
  std::string Conteudo;

  dfe::TpcnTipoAmbiente Ambiente = dfe::TpcnTipoAmbiente::taHomologacao;
  int CodMunEmit = 0;
  std::string CNPJPrefeitura;
  std::string Usuario;
  std::string Senha;
  std::string ChaveAcesso;
  std::string ChaveAutoriz;
  std::string FraseSecreta;
  TnfseProvedor Provedor = TnfseProvedor::proNenhum;
  TVersaoNFSe VersaoNFSe = TVersaoNFSe::ve100;
  const platform::TMemIniFile* IniParams = nullptr;  // the municipality table; not owned
  TFormatoDiscriminacao FormatoDiscriminacao = TFormatoDiscriminacao::fdNenhum;

 protected:
  std::unique_ptr<dfe::TVORuXmlWriterOptions> CriarOpcoes() override;

  std::shared_ptr<IVORuNFSeProvider> FpAOwner;

 private:
  TNFSe& FNFSe;
};

}  // namespace nfse
