#pragma once
// The data of CT-e events: one event (TInfEvento with its detail TDetEvento
// and the detail's groups and lists), the authority's answer for one event
// (TRetInfEvento) and the batch (TInfEventoCollection). The event writer
// (TEventoCTe), the reply reader (TRetEventoCTe) and the event web service
// fill and read them. A new object has every number 0, every text empty,
// every date 0 and every enumeration at its first value.
#include <cstdint>
#include <string>

#include "dfe/core/pcnConversao.h"
#include "dfe/core/pcnSignature.h"
#include "dfe/cte/pcnConversaoCTe.h"
#include "dfe/nfe/InfEvento.h"
#include "platform/DateTime.h"

namespace dfe::cte {

using nfe::TColecaoEvento;

enum class TpcteTipoCTe { tcNormal, tcComplemento, tcAnulacao, tcSubstituto, tcGTVe, tcCTeSimp, tcSubstCTeSimpl };

// The text every correction letter carries as its conditions of use.
inline constexpr std::string_view kCondicaoUsoCCeCTe =
    "A Carta de Correcao e disciplinada pelo Art. 58-B do CONVENIO/SINIEF 06/89: Fica permitida a "
    "utilizacao de carta de correcao, para regularizacao de erro ocorrido na emissao de documentos fiscais "
    "relativos a prestacao de servico de transporte, desde que o erro nao esteja relacionado com: I - as "
    "variaveis que determinam o valor do imposto tais como: base de calculo, aliquota, diferenca de preco, "
    "quantidade, valor da prestacao;II - a correcao de dados cadastrais que implique mudanca do emitente, "
    "tomador, remetente ou do destinatario;III - a data de emissao ou de saida.";

struct TInfCorrecaoCollectionItem {
  std::string grupoAlterado;
  std::string campoAlterado;
  std::string valorAlterado;
  int32_t nroItemAlterado = 0;
};
using TInfCorrecaoCollection = TColecaoEvento<TInfCorrecaoCollectionItem>;

struct TInfEspecieCollectionItem {
  TEspecie tpEspecie = TEspecie::teNumerario;
  double vEspecie = 0;
};
using TInfEspecieCollection = TColecaoEvento<TInfEspecieCollectionItem>;

// A party of a cash-transport document (sender or recipient) or the issuer
// of an event detail.
struct TInfRemDest {
  std::string CNPJCPF;
  std::string IE;
  std::string UF;
  std::string xNome;
};

struct TInfGTVCollectionItem {
  std::string nDoc;
  std::string id;
  std::string serie;
  std::string subserie;
  platform::TDateTime dEmi = 0;
  int32_t nDV = 0;
  double qCarga = 0;
  TInfEspecieCollection infEspecie;
  TInfRemDest rem;
  TInfRemDest dest;
  std::string placa;
  std::string UF;
  std::string RNTRC;
};
using TInfGTVCollection = TColecaoEvento<TInfGTVCollectionItem>;

struct TInfEntregaCollectionItem {
  std::string chNFe;
};
using TInfEntregaCollection = TColecaoEvento<TInfEntregaCollectionItem>;

struct TMDFe {
  std::string chMDFe;
  TpcteModal modal = TpcteModal::mdRodoviario;
  platform::TDateTime dhEmi = 0;
  std::string nProt;
  platform::TDateTime dhRecbto = 0;
};

// The details of every CT-e event type; each type uses some of them.
class TDetEvento {
 public:
  std::string descEvento;
  std::string nProt;
  std::string xJust;
  std::string xOBS;
  double vICMS = 0;
  double vICMSST = 0;
  double vTPrest = 0;
  double vCarga = 0;
  TpcteTomador toma = TpcteTomador::tmRemetente;
  std::string UF;
  std::string CNPJCPF;
  std::string IE;
  TpcteModal modal = TpcteModal::mdRodoviario;
  std::string UFIni;
  std::string UFFim;
  TpcteTipoCTe tpCTe = TpcteTipoCTe::tcNormal;
  platform::TDateTime dhEmi = 0;
  std::string xRegistro;
  std::string nDoc;
  TInfCorrecaoCollection infCorrecao;

  // Conditions of use of a correction letter: assigning anything stores
  // the fixed text kCondicaoUsoCCeCTe.
  const std::string& xCondUso() const { return FxCondUso; }
  void SetxCondUso(std::string_view) { FxCondUso = std::string(kCondicaoUsoCCeCTe); }

  platform::TDateTime dhEntrega = 0;
  std::string xNome;
  double latitude = 0;
  double longitude = 0;
  std::string hashEntrega;
  platform::TDateTime dhHashEntrega = 0;
  TInfGTVCollection infGTV;
  TInfEntregaCollection infEntrega;
  std::string nProtCE;
  platform::TDateTime dhTentativaEntrega = 0;
  int32_t nTentativa = 0;
  TtpMotivo tpMotivo = TtpMotivo::tmNaoEncontrado;
  std::string xJustMotivo;
  std::string hashTentativaEntrega;
  platform::TDateTime dhHashTentativaEntrega = 0;
  std::string nProtIE;
  TMDFe MDFe;
  TInfRemDest emit;
  int32_t cUFTransito = 0;
  int32_t cUnidFiscal = 0;
  std::string xUnidFiscal;
  platform::TDateTime dhPass = 0;
  std::string CPFFunc;
  std::string xFunc;
  std::string tpTransm;
  std::string tpSentido;
  std::string placa;
  std::string chMDFe;
  std::string SegCodBarras;

 private:
  std::string FxCondUso;
};

// One CT-e event.
class TInfEvento {
 public:
  std::string Id;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string CNPJ;  // the author's CNPJ or CPF
  std::string chCTe;
  platform::TDateTime dhEvento = 0;
  TpcnTpEvento tpEvento = TpcnTpEvento::teNaoMapeado;
  int32_t nSeqEvento = 0;
  std::string versaoEvento;
  TDetEvento detEvento;

  // The stored authority code, or while it is 0 the state code of the key
  // (its first two characters; 0 when they are not a number).
  int32_t cOrgao() const;
  void SetcOrgao(int32_t value) { FcOrgao = value; }
  // The description of tpEvento (empty for the types without one).
  std::string DescEvento() const;
  // The six-digit code of tpEvento; empty when it has none.
  std::string TipoEvento() const;

 private:
  int32_t FcOrgao = 0;
};

// The authority's answer for one event.
struct TRetInfEvento {
  std::string Id;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string verAplic;
  int32_t cOrgao = 0;
  int32_t cStat = 0;
  std::string xMotivo;
  std::string chCTe;
  TpcnTpEvento tpEvento = TpcnTpEvento::teNaoMapeado;
  std::string xEvento;
  int32_t nSeqEvento = 0;
  std::string CNPJDest;
  std::string emailDest;
  platform::TDateTime dhRegEvento = 0;
  std::string nProt;
  std::string XML;
  std::string NomeArquivo;
};

// One event of a batch with its signature and result.
struct TInfEventoCollectionItem {
  TInfEvento InfEvento;
  TSignature signature;
  TRetInfEvento RetInfEvento;
  std::string XML;
};

using TInfEventoCollection = TColecaoEvento<TInfEventoCollectionItem>;

}  // namespace dfe::cte
