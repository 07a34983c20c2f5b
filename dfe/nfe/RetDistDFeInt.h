#pragma once
// TRetDistDFeInt: reader of the "retDistDFeInt" reply of the national NF-e
// and CT-e distribution services. It reads the header (status, NSU range)
// and every "docZip": the document is Base64-decoded and decompressed, and
// the summary of a note, the summary of an event, the full note (or CT-e)
// or the full event it holds is read into the item's objects.
//
// A document whose compressed data are corrupt or truncated, that would
// inflate past the document limit or take the reply's documents past theirs
// (Descompactacao.h), or an empty "docZip" does not stop the reading: its
// item keeps the error in Erro, an empty XML, and the other documents of the
// reply are read.
#include <cstdint>
#include <string>

#include "dfe/core/pcnConversao.h"
#include "dfe/core/pcnLeitor.h"
#include "dfe/nfe/ListaObjetos.h"
#include "platform/DateTime.h"

namespace dfe {

// Summary of a note or CT-e (also filled from a full document).
class TresDFe {
 public:
  std::string chDFe;
  std::string CNPJCPF;
  std::string xNome;
  std::string IE;
  platform::TDateTime dhEmi = 0;
  TpcnTipoNFe tpNF = TpcnTipoNFe::tnEntrada;
  double vNF = 0;
  std::string digVal;
  platform::TDateTime dhRecbto = 0;
  std::string nProt;
  TSituacaoDFe cSitDFe = TSituacaoDFe::snAutorizado;
};

// Summary of an event.
class TresEvento {
 public:
  int32_t cOrgao = 0;
  std::string CNPJCPF;
  std::string chDFe;
  platform::TDateTime dhEvento = 0;
  TpcnTpEvento tpEvento = TpcnTpEvento::teNaoMapeado;
  int8_t nSeqEvento = 0;
  std::string xEvento;
  platform::TDateTime dhRecbto = 0;
  std::string nProt;
};

class TDetEventoCTe {
 public:
  std::string chCTe;
  TpcteModal modal = TpcteModal::mdRodoviario;
  platform::TDateTime dhEmi = 0;
  std::string nProt;
  platform::TDateTime dhRecbto = 0;
};

class TDetEventoEmit {
 public:
  std::string CNPJ;
  std::string IE;
  std::string xNome;
};

class TitensAverbadosCollectionItem {
 public:
  platform::TDateTime dhEmbarque = 0;
  platform::TDateTime dhAverbacao = 0;
  std::string nDue;
  int32_t nItem = 0;
  int32_t nItemDue = 0;
  int32_t qItem = 0;
  int32_t motAlteracao = 0;
};

using TitensAverbadosCollection = TListaObjetos<TitensAverbadosCollectionItem>;

class TprocEvento_DetEvento {
 public:
  std::string versao;
  std::string descEvento;
  std::string nProt;
  std::string xJust;
  std::string xCorrecao;
  int32_t tpAutor = 0;
  std::string verAplic;
  TDetEventoCTe CTe;
  TDetEventoEmit emit;
  TitensAverbadosCollection itensAverbados;
};

class TprocEvento_RetInfEvento {
 public:
  std::string Id;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string verAplic;
  int32_t cOrgao = 0;
  int32_t cStat = 0;
  std::string xMotivo;
  std::string chDFe;
  TpcnTpEvento tpEvento = TpcnTpEvento::teNaoMapeado;
  std::string xEvento;
  int32_t nSeqEvento = 0;
  std::string CNPJDest;
  std::string emailDest;
  int32_t cOrgaoAutor = 0;
  platform::TDateTime dhRegEvento = 0;
  std::string nProt;
};

// A full event with its registration result.
class TprocEvento {
 public:
  std::string Id;
  int32_t cOrgao = 0;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string CNPJ;
  std::string chDFe;
  platform::TDateTime dhEvento = 0;
  TpcnTpEvento tpEvento = TpcnTpEvento::teNaoMapeado;
  int32_t nSeqEvento = 0;
  std::string verEvento;

  TprocEvento_DetEvento& detEvento() { return FDetEvento; }
  const TprocEvento_DetEvento& detEvento() const { return FDetEvento; }
  TprocEvento_RetInfEvento& RetinfEvento() { return FRetInfEvento; }
  const TprocEvento_RetInfEvento& RetinfEvento() const { return FRetInfEvento; }

 private:
  TprocEvento_DetEvento FDetEvento;
  TprocEvento_RetInfEvento FRetInfEvento;
};

// One document of the reply.
class TdocZipCollectionItem {
 public:
  std::string NSU;  // as written (15 digits)
  TSchemaDFe schema = TSchemaDFe::schresNFe;
  std::string InfZip;  // the Base64 text as received
  TresDFe resDFe;
  TresEvento resEvento;
  TprocEvento procEvento;
  // The document (its root element) with the UTF-8 XML declaration in
  // front; empty when it is of none of the kinds read, or unreadable.
  std::string XML;
  // Full name of the file the document was saved as (set by the service).
  std::string NomeArq;
  // Why the document could not be read (corrupt or truncated compressed
  // data); empty when it was read.
  std::string Erro;
};

using TdocZipCollection = TListaObjetos<TdocZipCollectionItem>;

class TRetDistDFeInt {
 public:
  // AtpDFe: the document family, "NFe" or "CTe".
  explicit TRetDistDFeInt(std::string AtpDFe);

  // Reads Leitor.Arquivo. False, with every field as it was, when the text
  // holds no "retDistDFeInt". A failure while reading (a schema outside the
  // known ones, a malformed date) throws EVORuException with its message;
  // the documents read before it stay in docZip.
  bool LerXml();

  TLeitor& Leitor() { return FLeitor; }

  std::string versao;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string verAplic;
  int32_t cStat = 0;
  std::string xMotivo;
  platform::TDateTime dhResp = 0;
  // The same moment in UTC, by the zone written after it (Brasília time when
  // none is written); 0 when the reply gives no time.
  platform::TDateTime dhRespUTC = 0;
  std::string ultNSU;  // as written
  std::string maxNSU;  // as written
  std::string XML;     // copy of the text read
  TdocZipCollection docZip;

  const std::string& tpDFe() const { return FtpDFe; }

  // ultNSU and maxNSU as numbers (see NSU.h); throw EVORuDFeException when
  // the reply's text is not an NSU.
  int64_t ultNSUNumero() const;
  int64_t maxNSUNumero() const;

 private:
  // Reads one document; `decodificados` is the size of the documents of the
  // reply decoded so far, which a document may not take past its limit.
  void LerDocumento(TdocZipCollectionItem& item, std::size_t& decodificados);

  TLeitor FLeitor;
  std::string FtpDFe;
  std::string FBytes;  // the compressed bytes of the document being read
};

}  // namespace dfe
