#pragma once
// Groups of the NFS-e model that the national standard and the tax reform
// add: the note as generated in the national environment, the substitution
// data, the IBS/CBS groups of the note and of the declaration (DPS), the
// detailed municipal and federal taxation and deduction documents of the
// values, and the foreign-trade, lease, event, toll and complementary groups
// of the service. Every group exists from construction on and starts empty;
// clearing a note does not reset them.
#include <string>

#include "dfe/core/ReformaTributaria.h"
#include "nfse/framework/NFSePartes.h"

namespace nfse {

using dfe::TcClassTrib;
using dfe::TcCredPres;
using dfe::TCSTIBSCBS;
using dfe::TtpEnteGov;

// ---- Deduction documents of the values ---------------------------------------

// A municipal NFS-e used as deduction document.
struct TNFSeMun {
  std::string cMunNFSeMun;
  std::string nNFSeMun;
  std::string cVerifNFSeMun;
};

// A paper note used as deduction document.
struct TNFNFS {
  std::string nNFS;
  std::string modNFS;
  std::string serieNFS;
};

struct TInfoPessoa {
  TIdentificacao Identificacao;
  std::string RazaoSocial;
  TEndereco Endereco;
  TContato Contato;
};

struct TDocDeducaoCollectionItem {
  std::string chNFSe;
  std::string chNFe;
  TNFSeMun NFSeMun;
  TNFNFS NFNFS;
  std::string nDocFisc;
  std::string nDoc;
  TtpDedRed tpDedRed = TtpDedRed::drAlimentacao;
  std::string xDescOutDed;
  TDateTime dtEmiDoc = 0;
  double vDedutivelRedutivel = 0;
  double vDeducaoReducao = 0;
  TInfoPessoa fornec;  // supplier of the document
};
using TDocDeducaoCollection = TColecaoNFSe<TDocDeducaoCollectionItem>;

// ---- Detailed taxation of the values -----------------------------------------

struct TtribMun {
  TtribISSQN tribISSQN = TtribISSQN::tiOperacaoTributavel;
  int cPaisResult = 0;
  TtpBM tpBM = TtpBM::tbAliquota;
  std::string nBM;
  double vRedBCBM = 0;
  double pRedBCBM = 0;
  TtpSusp tpSusp = TtpSusp::tsNenhum;
  std::string nProcesso;
  TtpImunidade tpImunidade = TtpImunidade::timNenhum;
  double pAliq = 0;
  TtpRetISSQN tpRetISSQN = TtpRetISSQN::trNaoRetido;
};

struct TtribFed {
  TCST CST = TCST::cst00;
  double vBCPisCofins = 0;
  double pAliqPis = 0;
  double pAliqCofins = 0;
  double vPis = 0;
  double vCofins = 0;
  TtpRetPisCofins tpRetPisCofins = TtpRetPisCofins::trpcRetido;
  double vRetCP = 0;
  double vRetIRRF = 0;
  double vRetCSLL = 0;
};

// Approximate tax totals.
struct TtotTrib {
  double vTotTribFed = 0;
  double vTotTribEst = 0;
  double vTotTribMun = 0;
  double pTotTribFed = 0;
  double pTotTribEst = 0;
  double pTotTribMun = 0;
  TindTotTrib indTotTrib = TindTotTrib::indNao;
  double pTotTribSN = 0;
};

// ---- Groups of the service ------------------------------------------------------

struct TComExterior {
  TmdPrestacao mdPrestacao = TmdPrestacao::mpDesconhecido;
  TvincPrest vincPrest = TvincPrest::vpSemVinculo;
  int tpMoeda = 0;
  double vServMoeda = 0;
  TmecAFComexP mecAFComexP = TmecAFComexP::mapsDesconhecido;
  TmecAFComexT mecAFComexT = TmecAFComexT::matsDesconhecido;
  TMovTempBens movTempBens = TMovTempBens::mtDesconhecido;
  std::string nDI;
  std::string nRE;
  int mdic = 0;
};

// Lease of public ways.
struct TLocacao {
  Tcateg categ = Tcateg::cLocacao;
  Tobjeto objeto = Tobjeto::oFerrovia;
  std::string extensao;
  int nPostes = 0;
};

struct TEvento {
  std::string xNome;
  TDateTime dtIni = 0;
  TDateTime dtFim = 0;
  std::string idAtvEvt;
  TEndereco Endereco;
};

// Toll road.
struct TExplRod {
  TcategVeic categVeic = TcategVeic::cvDesconhecido;
  int nEixos = 0;
  Trodagem rodagem = Trodagem::trSimples;
  std::string sentido;
  std::string placa;
  std::string codAcessoPed;
  std::string codContrato;
};

struct TinfoCompl {
  std::string idDocTec;
  std::string docRef;
  std::string xInfComp;
};

// ---- The note in the national environment ------------------------------------

struct TSubstituicao {
  std::string chSubstda;  // access key of the substituted note
  TcMotivo cMotivo = TcMotivo::cmDesenquadramento;
  std::string xMotivo;
};

// Government purchase.
struct TCompGov {
  TindCompGov indCompGov = TindCompGov::icgNenhum;
  TtpEnteGov tpCompraGov = TtpEnteGov::tcgUniao;
  double pRedutor = 0;
};

struct TvaloresIBSCBS {
  double vBC = 0;
  double pIBSUF = 0;
  double pRedAliqUF = 0;
  double pAliqEfetUF = 0;
  double vTribOpUF = 0;
  double pIBSMun = 0;
  double pRedAliqMun = 0;
  double pAliqEfetMun = 0;
  double vTribOpMun = 0;
  double pCBS = 0;
  double pRedAliqCBS = 0;
  double pAliqEfetCBS = 0;
  double vTribOpCBS = 0;
};

struct TgIBS {
  double vCredPresIBS = 0;
  double vIBSTot = 0;
  double vDifUF = 0;
  double vDesonUF = 0;
  double vIBSUF = 0;
  double vDifMun = 0;
  double vDesonMun = 0;
  double vIBSMun = 0;
};

struct TgCBS {
  double vCredPresCBS = 0;
  double vDifCBS = 0;
  double vDesonCBS = 0;
  double vCBS = 0;
};

struct TtotCIBS {
  double vTotNF = 0;
  TgIBS gIBS;
  TgCBS gCBS;
};

struct TIBSCBSNfse {
  std::string xLocalidadeIncid;
  std::string xCSTIBSCBS;
  std::string xClassTribIBSCBS;
  TCompGov CompGov;
  TvaloresIBSCBS valores;
  TtotCIBS totCIBS;
};

struct TinfNFSe {
  std::string ID;  // carries the access key
  std::string xLocEmi;
  std::string xLocPrestacao;
  std::string nNFSe;
  int cLocIncid = 0;
  std::string xLocIncid;
  std::string xTribNac;
  std::string xTribMun;
  std::string xNBS;
  std::string verAplic;
  TambGer ambGer = TambGer::agPrefeitura;
  TtpEmis tpEmis = TtpEmis::tePadraoNacional;
  TprocEmi procEmi = TprocEmi::peWebService;
  int cStat = 0;
  TDateTime dhProc = 0;
  std::string nDFSe;
  TDadosPessoa emit;
  TValoresNfse valores;
  TIBSCBSNfse IBSCBS;
};

// ---- IBS/CBS of the declaration (DPS) -------------------------------------------

struct TendNac {
  int cMun = 0;
  std::string CEP;
};

struct TendExt {
  int cPais = 0;
  std::string cEndPost;
  std::string xCidade;
  std::string xEstProvReg;
};

struct Tender {
  TendNac endNac;
  TendExt endExt;
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
};

struct TDadosdaPessoa {
  std::string CNPJCPF;
  std::string NIF;
  TNaoNIF cNaoNIF = TNaoNIF::tnnNaoInformado;
  std::string CAEPF;
  std::string xNome;
  Tender ender;
  std::string fone;
  std::string email;
};

struct TgCompraGov {
  TindCompGov indCompGov = TindCompGov::icgNenhum;
};

struct Tserv {
  TmodoPrestServ modoPrestServ = TmodoPrestServ::mpsPresencial;
  int clocalPrestServ = 0;
  int cPaisPrestServ = 0;
  std::string cCIB;
  TgCompraGov gCompraGov;
};

struct TgIBSCredPres {
  TcCredPres cCredPresIBS = TcCredPres::cpNenhum;
  double pCredPresIBS = 0;
};

struct TgIBSUFValores {
  double pDifUF = 0;
  double vDevTribUF = 0;
  TCSTIBSCBS cstUFDeson = TCSTIBSCBS::cstNenhum;
  TcClassTrib cClassTribUFDeson = TcClassTrib::ctNenhum;
  double pAliqUFDeson = 0;
};

struct TgIBSMunValores {
  double pDifMun = 0;
  double vDevTribMun = 0;
  TCSTIBSCBS cstMunDeson = TCSTIBSCBS::cstNenhum;
  TcClassTrib cClassTribMunDeson = TcClassTrib::ctNenhum;
  double pAliqMunDeson = 0;
};

struct TgCBSValores {
  TcCredPres cCredPresCBS = TcCredPres::cpNenhum;
  double pCredPresCBS = 0;
  double pDifCBS = 0;
  double vDevTribCBS = 0;
  TCSTIBSCBS cstCBSDeson = TCSTIBSCBS::cstNenhum;
  TcClassTrib cClassTribCBSDeson = TcClassTrib::ctNenhum;
  double pAliqCBSDeson = 0;
};

struct TgIBSCBS {
  TCSTIBSCBS cstIBSCBS = TCSTIBSCBS::cstNenhum;
  TcClassTrib cClassTribIBSCBS = TcClassTrib::ctNenhum;
  TgIBSCredPres gIBSCredPres;
  TgIBSUFValores gIBSUF;
  TgIBSMunValores gIBSMun;
  TgCBSValores gCBS;
};

struct Ttrib {
  TgIBSCBS gIBSCBS;
};

struct Tvalorestrib {
  Ttrib trib;
};

struct TIBSCBSDPS {
  TDadosdaPessoa dest;  // recipient of the operation
  TDadosdaPessoa adq;   // acquirer
  Tserv serv;
  Tvalorestrib valores;
};

}  // namespace nfse
