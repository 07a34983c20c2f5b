#pragma once
// The notes an NFS-e operation returns: TNotaFiscal pairs the document model
// of a note with the XML texts it came from, and TNotasFiscais is the
// component's list of them. Providers add notes while they read a reply and
// look up the note a returned document belongs to (by RPS number, by note
// number, or by issuer, series and RPS number), so that a second document for
// the same note updates it instead of adding a duplicate.
//
// Reading and writing a note's XML go through the selected provider, reached
// through the NFS-e component: the component implements IVORuNFSeDonoNotas,
// its provider IVORuNFSeProviderNotas.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/core/ListaObjetos.h"
#include "dfe/core/VORuDFe.h"
#include "nfse/framework/Conversao.h"
#include "nfse/framework/NFSe.h"

namespace nfse {

// The provider's reading of an XML into a note and writing of a note's RPS
// XML (the provider interface derives from this).
class IVORuNFSeProviderNotas {
 public:
  virtual ~IVORuNFSeProviderNotas() = default;
  // Reads aXML into aNFSe; ATipo receives the kind of document recognised
  // and aXmlTratado the text as the reader left it.
  virtual bool LerXML(const std::string& aXML, TNFSe& aNFSe, TtpXML& ATipo, std::string& aXmlTratado) = 0;
  virtual bool GerarXml(TNFSe& aNFSe, std::string& aXml, std::string& aAlerts) = 0;
};

// What the notes list needs of the NFS-e component (which is also a
// dfe::TVORuDFe, whose file writer Gravar it uses).
class IVORuNFSeDonoNotas {
 public:
  virtual ~IVORuNFSeDonoNotas() = default;
  // The selected provider; nullptr when none is selected.
  virtual IVORuNFSeProviderNotas* ProviderNotas() = 0;
  // The identifier a note's files are named by.
  virtual std::string GetNumID(const TNFSe& ANFSe) = 0;
  // The folder of the RPS files of a date, CNPJ/CPF and state registration.
  virtual std::string GetPathRPS(TDateTime Data, const std::string& CNPJ, const std::string& IE) = 0;
  // Whether RPS folders are by the RPS issue date (else by today).
  virtual bool EmissaoPathNFSe() = 0;
};

// `id` as a file name by the program's one rule (platform::NomeSeguro): a
// note's identifier is built from reply data and becomes a file name, so no
// path separator, control character or device name may reach it. Raises
// EVORuNFSeException naming the value when it cannot be made one.
std::string NomeArquivoSeguro(std::string_view id);

class TNotaFiscal {
 public:
  // Raises EVORuNFSeException "AOwner deve ser do tipo TVORuNFSe" when the
  // owner is not the NFS-e component.
  explicit TNotaFiscal(dfe::TVORuDFe* AOwner);

  TNFSe& NFSe() { return FNFSe; }
  const TNFSe& NFSe() const { return FNFSe; }
  dfe::TVORuDFe* VORuNFSe;  // the component that created the note; not owned

  const std::string& Alertas() const { return FAlertas; }
  std::string NomeArq;
  std::string NomeArqRps;
  bool Confirmada = false;
  std::string XmlRps;
  std::string XmlEspelho;

  // The note's XML, with the UTF-8 declaration in front when it declares
  // none. Writing reads the text into the note first (through the provider)
  // and then keeps it, whatever kind the reader reported; with AComoVeio,
  // the reader reads valor and the note keeps AComoVeio (the same note as
  // the service sent it).
  std::string XmlNfse() const;
  void SetXmlNfse(const std::string& valor);
  void SetXmlNfse(const std::string& valor, const std::string& AComoVeio);

  // Reads an XML into the note through the provider and keeps, by the kind
  // recognised, the document as it was given (AComoVeio when given): a
  // fiscal document is kept as its issuer signed it, its line breaks and
  // blanks included; the reader's clean-up is for its own reading. Only a
  // text that is no well-formed XML as given (a bare "&", an accented
  // letter's HTML entity) is kept as the reader treated it. Raises "Nenhum
  // provedor selecionado" without a provider; the reader's failures pass
  // through.
  bool LerXML(const std::string& AXML);
  bool LerXML(const std::string& AXML, const std::string& AComoVeio);
  // The RPS XML of the note through the provider's writer (into XmlRps and
  // Alertas); returns XmlRps.
  std::string GerarXML();

  // Saves the note: its NFS-e XML (txmlNFSe, named by the note's identifier
  // + "-nfse.xml" when no name is given) or its RPS XML (other kinds).
  bool GravarXML(const std::string& NomeArquivo = {}, const std::string& PathArquivo = {},
                 TtpXML aTipo = TtpXML::txmlRPS);
  // The stream receives the NFS-e XML (the RPS XML when there is none).
  bool GravarStream(std::stringstream& AStream);
  // Folder + name of the RPS file; the name defaults to the note's identifier
  // + "-rps.xml", the folder to the configuration's RPS folder. Raises
  // "ID Inválido. Impossível Salvar XML" when the identifier is empty.
  std::string CalcularNomeArquivoCompleto(std::string NomeArquivo = {}, std::string PathArquivo = {});

 private:
  IVORuNFSeProviderNotas& Provider();
  // LerXML, the text kept also in AGuardado when given.
  bool LerXML(const std::string& AXML, const std::string& AComoVeio, std::string* AGuardado);
  // What the note keeps of a document given as AComoVeio (LerXML).
  static std::string TextoGuardado(const std::string& AComoVeio, const std::string& ATratado);

  IVORuNFSeDonoNotas* FDono;
  TNFSe FNFSe;
  std::string FAlertas;
  std::string FXmlNfse;

  // Where the note stood among the keys of its list's last search by RPS
  // and by NFS-e number (TNotasFiscais::TChaveDaNota): the search finds the
  // key it kept for the note without looking for it.
  friend class TNotasFiscais;
  std::size_t FLugarDaChave[2] = {static_cast<std::size_t>(-1), static_cast<std::size_t>(-1)};
};

class TNotasFiscais {
 public:
  // The same owner check as the note.
  explicit TNotasFiscais(dfe::TVORuDFe* AOwner);

  dfe::TVORuDFe* VORuNFSe() const { return FVORuNFSe; }
  bool Transacao = false;
  std::string NumeroLote;
  std::string XMLLoteOriginal;
  std::string XMLLoteAssinado;
  const std::string& Alertas() const { return FAlertas; }

  // A new note of the component, appended.
  TNotaFiscal& New();
  // Appends a note and returns its index.
  int Add(std::unique_ptr<TNotaFiscal> ANota);
  void Insert(int Index, std::unique_ptr<TNotaFiscal> ANota);
  TNotaFiscal& Items(int Index) { return FNotas.Items(Index); }
  const TNotaFiscal& Items(int Index) const { return FNotas.Items(Index); }
  TNotaFiscal& operator[](int Index) { return FNotas.Items(Index); }
  void SetItems(int Index, std::unique_ptr<TNotaFiscal> ANota) { FNotas.SetItems(Index, std::move(ANota)); }
  int Count() const { return FNotas.Count(); }
  void Delete(int Index) { FNotas.Delete(Index); }
  void Clear() { FNotas.Clear(); }

  // GerarXML of every note, in order.
  void GerarNFSe();

  // The first note (after sorting the list by the key searched) whose key
  // equals the probe's, or nullptr. The searches reorder the list. A probe
  // without a number (empty, or no integer) finds nothing.
  // RPS number, compared as integers, exactly whatever their length (a
  // text that is no integer counts as 0).
  TNotaFiscal* FindByRps(const std::string& ANumRPS);
  // Whether the text is an RPS number the list finds a note by: an integer
  // other than 0, of any length.
  static bool TemNumeroRps(const std::string& ANumRPS);
  // Note number, compared as 64-bit integers.
  TNotaFiscal* FindByNFSe(const std::string& ANumNFSe);
  // Issuer CPF/CNPJ, RPS series and RPS number, padded with "0" to 14, 5 and
  // 15 characters (longer values cut) and compared as one text.
  TNotaFiscal* FindByCnpjCpfSerieRps(const std::string& CnpjCpf, const std::string& Serie, const std::string& ANumRPS);

  // Whether a returned note (ADevolvida, as the provider's reader read it)
  // is the note ANota of the list: no key that both give differs, the keys
  // being the NFS-e number, the RPS number and series and the issuer's
  // CPF/CNPJ and municipal registration (compared by their letters and
  // digits, upper case, without leading zeros: "0010" is "10"). A reply
  // lists the notes of many issuers, each numbering its RPS on its own, so
  // an RPS number alone does not tell a note; and a note that holds an NFS-e
  // number is never another number's.
  static bool MesmaNota(const TNFSe& ANota, const TNFSe& ADevolvida);
  // The note of the list a returned note just read (ADevolvida, a note of
  // this list) is: ACandidata, the note the reply step found by the returned
  // note's RPS or NFS-e number, when it is the same note; else another note
  // of the list that shares its NFS-e or RPS number and is the same note;
  // nullptr (ADevolvida is a new note) when there is none, or when the step
  // found no candidate. A returned note that names no issuer may be several
  // notes of the list (one number of two issuers): it is the one whose
  // issuer is the request's (AEmitente, the issuer of the request that was
  // sent); when that tells none apart (no such note, or several), it is
  // none, and AIndistinta says so (nullptr, and no note of the list is it).
  // The list's order is kept.
  TNotaFiscal* NotaDaDevolvida(TNotaFiscal* ACandidata, const TNotaFiscal& ADevolvida,
                               const TIdentificacao* AEmitente = nullptr, bool* AIndistinta = nullptr);

  // A new note read from the text (and its RPS XML built when asked); true
  // when the list is not empty afterwards. A text the provider cannot read
  // leaves no note behind.
  bool LoadFromString(const std::string& AXMLString, bool AGerarNFSe = false);
  // The same, the note keeping AComoVeio (LerXML).
  bool LoadFromString(const std::string& AXMLString, bool AGerarNFSe, const std::string& AComoVeio);
  bool LoadFromStream(std::istream& AStream, bool AGerarNFSe = false);
  bool LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFSe = false);
  // Splits a file (or, when no such file exists, the text given) holding
  // several notes and loads each; the result of the last load, false when no
  // note was found.
  bool LoadFromLoteNfse(const std::string& CaminhoArquivo);

  // Saves every note's NFS-e XML to the file name and folder of the argument
  // while the previous one succeeded; the last result.
  bool GravarXML(const std::string& PathNomeArquivo = {});

 private:
  IVORuNFSeDonoNotas* FDono;
  dfe::TVORuDFe* FVORuNFSe;
  dfe::TListaObjetos<TNotaFiscal> FNotas;
  std::string FAlertas;

  // A note's key at the last search of one kind, with the note and the
  // text the key was taken from (a text of more than 22 characters is not
  // kept, and its key is taken again). The keys of a kind stay at their
  // places while their notes' texts stay, each note knowing its key's place
  // (TNotaFiscal), and `ordem` holds the places in the order that search
  // left the list in: a search (one per note of a reply) takes the keys
  // only of the notes new or changed since the last one and sorts only
  // those, wherever a search of the other kind moved the notes meanwhile.
  template <typename Chave>
  struct TChaveDaNota {
    TNotaFiscal* nota = nullptr;  // nullptr: a free place
    Chave chave{};
    std::size_t lugarNaLista = 0;  // during a search: the note's place in the list
    unsigned char tamanho = 0;     // of texto; above its room when not kept
    char texto[23] = {};
  };
  template <typename Chave>
  struct TChavesDaBusca {
    std::vector<TChaveDaNota<Chave>> chaves;
    std::vector<std::uint32_t> ordem, livres;
    bool empates = false;  // two keys of the order are equal
  };
  TChavesDaBusca<std::string> FChavesRps;
  TChavesDaBusca<int64_t> FChavesNFSe;
};

}  // namespace nfse
