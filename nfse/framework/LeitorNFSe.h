#pragma once
// TNFSeRClass: the base of every NFS-e reader, the class that turns one RPS,
// NFS-e or mirror document of a municipal dialect into the note model. A
// provider creates its reader for one note (CriarLeitorXml); the provider's
// LerXML gives it the text, the environment, the provider value and the
// municipality table, calls LerXml and takes the kind found and the treated
// text back. The base offers what many dialects share: the decoding of a
// reply's text, rate, municipality-code and service-item normalisation, the
// service-list table ("TabServicos"), the city name, the note's public link
// and the itemised service list some municipalities write inside the
// service description.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/core/XmlReader.h"
#include "dfe/core/pcnConversao.h"
#include "nfse/framework/Conversao.h"
#include "platform/IniFile.h"

namespace nfse {

class IVORuNFSeProvider;
class TNFSe;
struct TTabelaServicos;

class TNFSeRClass : public dfe::TVORuXmlReader {
 public:
  TNFSeRClass(std::shared_ptr<IVORuNFSeProvider> AOwner, TNFSe& ANFSe);
  ~TNFSeRClass() override;

  // Runs Configuracao of the most derived class, once (CriarLeitorNFSe and
  // the provider's LerXML call it).
  void Configurar();

  // Raises EVORuDFeException "<class>.LerXml, não implementado"; every
  // dialect reader overrides it.
  bool LerXml() override;
  virtual bool LerIni();

  TNFSe& NFSe() { return FNFSe; }
  IVORuNFSeProvider& Provider() { return *FpAOwner; }

  TnfseProvedor Provedor = TnfseProvedor::proNenhum;
  TtpXML tpXML = TtpXML::txmlRPS;
  dfe::TpcnTipoAmbiente Ambiente = dfe::TpcnTipoAmbiente::taHomologacao;
  const platform::TMemIniFile* IniParams = nullptr;  // the municipality table; not owned

  const std::vector<std::string>& ParamsTab() const;
  void SetParamsTab(const std::vector<std::string>& linhas);

  // ---- Routines for dialect readers ----
  // Description of a service-list item (digits of the code) from the loaded
  // table, or from "TabServicos.txt" when the provider reads the table
  // from outside; empty when absent.
  std::string ItemListaServicoDescricao(std::string_view ACodigo);
  // A rate below 1 is taken as a fraction (0.05 -> 5).
  static double NormatizarAliquota(double AAliquota);
  // A code of up to 6 characters: its first 2 characters and the number of
  // the rest with 5 digits; a longer one unchanged.
  static std::string NormatizarCodigoMunicipio(std::string_view ACodigo);
  // A code of up to 5 characters as "NN.NN" (7 -> 07.01, 101 -> 01.01); a
  // longer one unchanged.
  static std::string NormatizarItemListaServico(std::string_view ACodigo);
  // Name and state of a municipality from the municipality table.
  std::string ObterNomeMunicipioUF(int ACodigo, std::string& AUF);
  // Loads the service-list table (the provider's IniTabServicos file when it
  // exists, else the embedded "TabServicos"); with ASomenteUmaVez, nothing
  // happens when it is loaded already.
  void LerParamsTabIni(bool ASomenteUmaVez);
  // The note's public address from the provider's link templates.
  std::string MontarLinkNFSe();
  // Fills NFSe.Link when empty: the first web address in OutrasInformacoes,
  // else MontarLinkNFSe.
  void LerCampoLink();
  // Reads an itemised service list written inside the description (a JSON
  // array or a bracket list) into NFSe.Servico.ItemServico.
  void LerItensDiscriminacao(const std::string& ADiscriminacao);
  // Servico.MunicipioPrestacaoServico and xMunicipioIncidencia: the name and
  // state ("Nome/UF") of Servico.MunicipioIncidencia, empty when it is 0.
  void NomearMunicipioIncidencia();
  // A free text of the note with the provider's line-break text turned into
  // CR LF; the text of a CDATA section of the note reads exactly as written
  // (its line-break text stays), as NormatizarXml found the sections.
  std::string ComQuebras(const std::string& ATexto) const;

 protected:
  // Takes the provider's settings; dialects extend it and call it first.
  virtual void Configuracao();
  // The start of an XML reader: the provider's line-break text, "Arquivo xml
  // não carregado." for an empty text, the service-list table, the text
  // normalised (NormatizarXml, kept as Arquivo) and parsed into Document;
  // its root ("Arquivo xml vazio." without one).
  const dfe::TVORuXmlNode* AbrirDocumento();
  // True when the text holds an NFS-e (an "InfNfse" element, any common
  // prefix, any letter case).
  virtual bool VerificarInfNFSe(const std::string& AXml);
  // The note's text as UTF-8 (else taken as Windows-1252), the
  // accented-letter entities as characters and a bare "&" as "&amp;". The
  // entities of XML's own characters are left to the parser, which decodes
  // them once: a note text "a &lt; b" reads "a < b" (EntidadesXml.h). The
  // text of a CDATA section is left as it is, and kept for ComQuebras.
  virtual std::string NormatizarXml(const std::string& aXml);

  std::shared_ptr<IVORuNFSeProvider> FpAOwner;
  std::string FpQuebradeLinha;

 private:
  void LerItensJson(const std::string& ABloco);
  void LerItensColchetes(std::string ABloco);
  // Adds an item with the derived values (total, base, INSS base, ISS).
  void AdicionarItem(const std::string& ADescricao, const std::string& AItem, double AQuantidade,
                     double AValorUnitario, double AValorTotal, double ABaseCalculo, double AAliquota,
                     double AValorISS);

  TNFSe& FNFSe;
  // The texts of the CDATA sections of the note last normalised.
  std::vector<std::string> FTextosCDATA;
  // The service-list table: its lines and the INI they make (shared by the
  // readers while the table's file stays the same).
  std::shared_ptr<const TTabelaServicos> FTabServicos;
  bool FpIniParamsTabCarregado = false;
  bool FConfigurado = false;
};

// Creates a reader of class T and runs its configuration.
template <class T, class... A>
std::unique_ptr<T> CriarLeitorNFSe(A&&... args) {
  auto leitor = std::make_unique<T>(std::forward<A>(args)...);
  leitor->Configurar();
  return leitor;
}

}  // namespace nfse
