#pragma once
// The in-memory model of NF-e events: one event to send or read back
// (TInfEvento with its detail TDetEvento), the result the service returned
// for one event (TRetInfEvento) and the batch (TInfEventoCollection).
//
// The system itself creates only the four recipient-manifest events; the
// model carries the fields of the other kinds because the writer, the reader
// and the event service pass them through.
#include <cstdint>
#include <string>

#include "dfe/core/pcnConversao.h"
#include "dfe/core/pcnSignature.h"
#include "dfe/nfe/ListaObjetos.h"
#include "dfe/nfe/PagamentoNFe.h"
#include "dfe/nfe/pcnConversaoNFe.h"
#include "platform/DateTime.h"

namespace dfe::nfe {

// An owning list with the two creating operations of the message lists.
template <typename T>
class TColecaoEvento : public TListaObjetos<T> {
 public:
  T& Add() { return this->New(); }
  T& GetItem(int Index) { return this->Items(Index); }
  const T& GetItem(int Index) const { return this->Items(Index); }
};

// The fixed conditions-of-use text of a correction letter.
extern const std::string kCondicaoUsoCCe;

struct TDestinatario {
  std::string UF;
  std::string CNPJCPF;
  std::string idEstrangeiro;
  std::string IE;
};

struct TitemPedidoCollectionItem {
  double qtdeItem = 0;
  int32_t numItem = 0;
};
using TitemPedidoCollection = TColecaoEvento<TitemPedidoCollectionItem>;

struct TautXMLCollectionItem {
  std::string CNPJCPF;
};
using TautXMLCollection = TColecaoEvento<TautXMLCollectionItem>;

struct TdetPagCollectionItem {
  TpcnIndicadorPagamento indPag = TpcnIndicadorPagamento::ipVista;
  TpcnFormaPagamento tPag = TpcnFormaPagamento::fpDinheiro;
  std::string xPag;
  double vPag = 0;
  platform::TDateTime dPag = 0;
  std::string CNPJPag;
  std::string UFPag;
  std::string CNPJIF;
  TpcnBandeiraCartao tBand = TpcnBandeiraCartao::bcVisa;
  std::string cAut;
  std::string CNPJReceb;
  std::string UFReceb;
};
using TdetPagCollection = TColecaoEvento<TdetPagCollectionItem>;

struct TRetchNFePendCollectionItem {
  std::string ChavePend;
};
using TRetchNFePendCollection = TColecaoEvento<TRetchNFePendCollectionItem>;

class TDetEvento {
 public:
  std::string versao;
  std::string descEvento;
  std::string xCorrecao;

  const std::string& xCondUso() const { return FCondUso; }
  // An empty text stores the correction letter's conditions of use.
  void SetxCondUso(const std::string& value) { FCondUso = value.empty() ? kCondicaoUsoCCe : value; }

  std::string nProt;
  std::string xJust;
  int32_t cOrgaoAutor = 0;
  TpcnTipoAutor tpAutor = TpcnTipoAutor::taEmpresaEmitente;
  std::string verAplic;
  platform::TDateTime dhEmi = 0;
  TpcnTipoNFe tpNF = TpcnTipoNFe::tnEntrada;
  std::string IE;
  TDestinatario dest;
  double vNF = 0;
  double vICMS = 0;
  double vST = 0;
  TitemPedidoCollection itemPedido;
  std::string idPedidoCancelado;
  std::string chNFeRef;
  platform::TDateTime dhEntrega = 0;
  std::string nDoc;
  std::string xNome;
  double latGPS = 0;
  double longGPS = 0;
  std::string hashComprovante;
  platform::TDateTime dhHashComprovante = 0;
  std::string nProtEvento;
  TautXMLCollection autXML;
  TAutorizacao tpAutorizacao = TAutorizacao::taNaoPermite;
  platform::TDateTime dhTentativaEntrega = 0;
  int32_t nTentativa = 0;
  TtpMotivo tpMotivo = TtpMotivo::tmNaoEncontrado;
  std::string xJustMotivo;
  std::string hashTentativaEntrega;
  platform::TDateTime dhHashTentativaEntrega = 0;
  std::string UF;
  TdetPagCollection detPag;

 private:
  std::string FCondUso;
};

class TInfEvento {
 public:
  std::string id;

  // The stored authority code; when none is stored, the state code of the
  // key's first two digits (0 when they are not a number).
  int32_t cOrgao() const;
  void SetcOrgao(int32_t value) { FcOrgao = value; }

  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string CNPJ;
  std::string chNFe;
  platform::TDateTime dhEvento = 0;
  TpcnTpEvento tpEvento = TpcnTpEvento::teNaoMapeado;
  int32_t nSeqEvento = 0;
  std::string versaoEvento;
  TDetEvento detEvento;

  // The description written as descEvento (empty for kinds without one).
  std::string DescEvento() const;
  // The six-digit code of tpEvento ("-99999" for teNaoMapeado).
  std::string TipoEvento() const;

 private:
  int32_t FcOrgao = 0;
};

// Copies the identification of an event (id, authority, environment,
// author, key, time, type, sequence and version), not its detail.
void CopiarIdentificacao(const TInfEvento& de, TInfEvento& para);

struct TRetInfEvento {
  std::string Id;
  std::string NomeArquivo;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string verAplic;
  int32_t cOrgao = 0;
  int32_t cStat = 0;
  std::string xMotivo;
  std::string chNFe;
  TpcnTpEvento tpEvento = TpcnTpEvento::teNaoMapeado;
  std::string xEvento;
  int32_t nSeqEvento = 0;
  std::string CNPJDest;
  std::string emailDest;
  int32_t cOrgaoAutor = 0;
  platform::TDateTime dhRegEvento = 0;
  std::string nProt;
  TRetchNFePendCollection chNFePend;
  std::string XML;
};

struct TInfEventoCollectionItem {
  TInfEvento InfEvento;
  TSignature signature;
  TRetInfEvento RetInfEvento;
  std::string XML;
};
using TInfEventoCollection = TColecaoEvento<TInfEventoCollectionItem>;

}  // namespace dfe::nfe
