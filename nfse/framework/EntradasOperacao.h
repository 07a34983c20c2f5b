#pragma once
// Inputs of the NFS-e operations. Each lives inside the response of its
// operation (Respostas.h): clearing the response renews the input (except the
// event data, which lives as long as its response), so a caller fills the
// input after the clear and before running the operation.
#include <string>

#include "nfse/framework/Conversao.h"
#include "nfse/framework/ConversaoPadraoNacional.h"
#include "platform/DateTime.h"

namespace nfse {

using platform::TDateTime;

// Input of the NFS-e consults.
struct TInfConsultaNFSe {
  // Rewritten by the provider from the response's method before sending.
  TtpConsulta tpConsulta = TtpConsulta::tcPorNumero;
  TtpPeriodo tpPeriodo = TtpPeriodo::tpEmissao;
  TtpRetorno tpRetorno = TtpRetorno::trXml;
  std::string NumeroIniNFSe;
  std::string NumeroFinNFSe;
  std::string SerieNFSe;
  std::string NumeroLote;
  TDateTime DataInicial = 0;
  TDateTime DataFinal = 0;
  std::string CNPJPrestador;
  std::string IMPrestador;
  std::string CNPJTomador;
  std::string IMTomador;
  std::string CNPJInter;
  std::string IMInter;
  std::string RazaoInter;
  std::string CadEconomico;
  std::string CodServ;
  std::string CodVerificacao;
  std::string ChaveNFSe;
  int Pagina = 1;  // the one field that does not start at zero
};

// Input of the cancellation and of the substitution.
struct TInfCancelamento {
  std::string NumeroNFSe;
  std::string SerieNFSe;
  std::string ChaveNFSe;
  TDateTime DataEmissaoNFSe = 0;
  std::string CodCancelamento;
  std::string MotCancelamento;
  std::string NumeroLote;
  int NumeroRps = 0;
  std::string SerieRps;
  double ValorNFSe = 0;
  std::string CodVerificacao;
  std::string email;
  std::string NumeroNFSeSubst;
  std::string SerieNFSeSubst;
  std::string CodServ;
  int CodMunicipio = 0;
  std::string CNPJCPFTomador;
};

// Input of the link consult.
struct TInfConsultaLinkNFSe {
  TDateTime Competencia = 0;
  TDateTime DtEmissao = 0;
  std::string NumeroNFSe;
  std::string SerieNFSe;
  int NumeroRps = 0;
  std::string SerieRps;
  std::string TipoRps;
  int Pagina = 0;
  std::string CnpjCpfToma;
};

// The event request of the national standard.
struct TpedRegEvento {
  std::string ID;
  int tpAmb = 0;
  std::string verAplic;
  TDateTime dhEvento = 0;
  std::string chNFSe;
  int nPedRegEvento = 0;
  TtpEvento tpEvento = TtpEvento::teCancelamento;
  int cMotivo = 0;
  std::string xMotivo;
  std::string chSubstituta;
};

// The event data of the national standard (not the NF-e and CT-e classes of
// the same name).
class TInfEvento {
 public:
  // Identifier of the processed event; written by the provider that reads
  // the reply.
  const std::string& ID() const { return FID; }
  void SetID(std::string valor) { FID = std::move(valor); }

  std::string verAplic;
  int ambGer = 0;
  int nSeqEvento = 0;
  TDateTime dhProc = 0;
  std::string nDFe;
  TpedRegEvento pedRegEvento;

 private:
  std::string FID;
};

}  // namespace nfse
