/*
 * Declares the value types one note is built from and TNFSe, which holds one of each group:
 * parties, building work, carrier, payment, copies, expenses, rooms, free texts, cancellation,
 * service and values, plus the parameters of the note's public address. Every member carries its
 * default in its own initialiser, so a default-constructed part is ready to be filled. Lists are
 * members that own their items. TNFSe's constructor runs Clear, and LinkNFSe reads the note's
 * number, codes, key, net value, provider identification, ID and issue date into a TLinkNFSeParam.
 */
#pragma once
// TNFSe: one NFS-e, RPS or declaration in memory, whatever municipal layout
// it came in. Readers fill it, the notes list keeps one per note, and the
// download window stores its fields on the central server. Parts are plain
// values owned by their holder, lists own their items (NFSePartes.h), and the
// groups of the national standard are in NFSeNacional.h.
#include <string>

#include "nfse/framework/NFSeNacional.h"
#include "nfse/framework/NFSePartes.h"

namespace nfse {

// ---- Parties -------------------------------------------------------------------

struct TDadosPrestador {
  // Its CpfCnpj and InscricaoMunicipal are what LinkNFSe uses for %Cnpj%, %CnpjComMascara% and
  // %InscMunic% when the parameters leave them empty.
  TIdentificacao IdentificacaoPrestador;
  std::string RazaoSocial;
  std::string NomeFantasia;
  TEndereco Endereco;
  TContato Contato;
  int cUF = 0;
  std::string crc;  // accountant's registration
  std::string crc_estado;
  double ValorReceitaBruta = 0;
  std::string Anexo;  // Simples Nacional annex
  TDateTime DataInicioAtividade = 0;
};

struct TDadosTomador {
  TIdentificacao IdentificacaoTomador;
  std::string RazaoSocial;
  std::string NomeFantasia;
  TEndereco Endereco;
  TContato Contato;
  // Starts at snSim, while TomadorExterior beside it starts at snNao.
  TnfseSimNao AtualizaTomador = TnfseSimNao::snSim;
  TnfseSimNao TomadorExterior = TnfseSimNao::snNao;
};

struct TDadosIntermediario {
  TIdentificacao Identificacao;
  std::string RazaoSocial;
  // Defaults to stRetencao, whereas TValores::IssRetido defaults to stNormal, so an intermediary
  // read without this field counts as withholding.
  TnfseSituacaoTributaria IssRetido = TnfseSituacaoTributaria::stRetencao;
  TEndereco Endereco;
  TContato Contato;
  std::string CodigoMunicipio;
};

struct TIdentificacaoOrgaoGerador {
  std::string CodigoMunicipio;
  std::string Uf;
};

struct TDadosConstrucaoCivil {
  std::string CodigoObra;
  std::string Art;  // technical responsibility record
  TEndereco Endereco;
  std::string nCei;
  std::string nProj;
  std::string nMatri;
  std::string nNumeroEncapsulamento;
  std::string inscImobFisc;
};

struct TDadosTransportadora {
  std::string xNomeTrans;
  std::string xCpfCnpjTrans;
  std::string xInscEstTrans;
  std::string xPlacaTrans;
  std::string xEndTrans;
  int cMunTrans = 0;
  std::string xMunTrans;
  std::string xUFTrans;
  int cPaisTrans = 0;
  std::string xPaisTrans;
  // Starts at tfPrestador, not at a "none" value.
  TnfseFrete vTipoFreteTrans = TnfseFrete::tfPrestador;
};

// ---- Payment, copies, expenses, rooms, free texts -------------------------------

struct TParcelasCollectionItem {
  // An instalment has its own Condicao, apart from TCondicaoPagamento::Condicao; both start at
  // cpAVista.
  TnfseCondicaoPagamento Condicao = TnfseCondicaoPagamento::cpAVista;
  std::string Parcela;
  TDateTime DataVencimento = 0;
  double Valor = 0;
};
using TParcelasCollection = TColecaoNFSe<TParcelasCollectionItem>;

struct TCondicaoPagamento {
  TnfseCondicaoPagamento Condicao = TnfseCondicaoPagamento::cpAVista;
  // Kept by hand: nothing here ties it to the number of items in Parcelas.
  int QtdParcela = 0;
  // TNFSe::Clear empties this list but leaves Condicao, QtdParcela, the dates and the instruction
  // of the payment as they were.
  TParcelasCollection Parcelas;
  TDateTime DataCriacao = 0;
  TDateTime DataVencimento = 0;
  std::string InstrucaoPagamento;
  int CodigoVencimento = 0;
};

struct TemailCollectionItem {
  std::string emailCC;
};
using TemailCollection = TColecaoNFSe<TemailCollectionItem>;

struct TDespesaCollectionItem {
  std::string nItemDesp;
  std::string xDesp;
  TDateTime dDesp = 0;
  double vDesp = 0;
};
using TDespesaCollection = TColecaoNFSe<TDespesaCollectionItem>;

struct TQuartoCollectionItem {
  int CodigoInternoQuarto = 0;
  int QtdHospedes = 0;
  TDateTime CheckIn = 0;
  int QtdDiarias = 0;
  double ValorDiaria = 0;
};
// Rooms offer New only.
using TQuartoCollection = dfe::TListaObjetos<TQuartoCollectionItem>;

struct TGenericosCollectionItem {
  std::string Titulo;
  std::string Descricao;
};
using TGenericosCollection = TColecaoNFSe<TGenericosCollectionItem>;

// ---- Cancellation ------------------------------------------------------------------

struct TPedidoCancelamento {
  TInfID InfID;
  TIdentificacaoNfse IdentificacaoNfse;
  std::string CodigoCancelamento;
};

struct TConfirmacaoCancelamento {
  std::string ID;
  TInfID InfID;
  TPedidoCancelamento Pedido;
  bool Sucesso = false;
  TDateTime DataHora = 0;
};

// ---- Service and values ----------------------------------------------------------

struct TValores {
  double ValorServicos = 0;
  double ValorDeducoes = 0;
  double ValorPis = 0;
  double ValorCofins = 0;
  double ValorInss = 0;
  double ValorIr = 0;
  double ValorCsll = 0;
  double ValorCpp = 0;
  TnfseSituacaoTributaria IssRetido = TnfseSituacaoTributaria::stNormal;
  double ValorIss = 0;
  double OutrasRetencoes = 0;
  double BaseCalculo = 0;
  double Aliquota = 0;
  double AliquotaSN = 0;
  double AliquotaPis = 0;
  double AliquotaCofins = 0;
  double AliquotaInss = 0;
  double AliquotaIr = 0;
  double AliquotaCsll = 0;
  double AliquotaCpp = 0;
  double OutrosDescontos = 0;
  // LinkNFSe writes this value, as comma-decimal text, into an empty ValorServico, so it is what
  // %ValorServico% shows.
  double ValorLiquidoNfse = 0;
  double ValorIssRetido = 0;
  double DescontoCondicionado = 0;
  double DescontoIncondicionado = 0;
  std::string JustificativaDeducao;
  std::string dsImpostos;
  // A field apart from OutrasRetencoes above; nothing here keeps the two equal.
  double valorOutrasRetencoes = 0;
  std::string DescricaoOutrasRetencoes;
  double valorRepasse = 0;
  double ValorDespesasNaoTributaveis = 0;
  double ValorTotalRecebido = 0;
  double ValorTotalTributos = 0;
  double IrrfIndenizacao = 0;
  // Every Retido flag starts at snSim.
  TnfseSimNao RetidoPis = TnfseSimNao::snSim;
  TnfseSimNao RetidoCofins = TnfseSimNao::snSim;
  TnfseSimNao RetidoInss = TnfseSimNao::snSim;
  TnfseSimNao RetidoIr = TnfseSimNao::snSim;
  TnfseSimNao RetidoCsll = TnfseSimNao::snSim;
  TnfseSimNao RetidoCpp = TnfseSimNao::snSim;
  double QtdeDiaria = 0;
  double ValorTaxaTurismo = 0;
  double ValorRecebido = 0;
  double AliquotaDeducoes = 0;
  TDocDeducaoCollection DocDeducao;
  TtribMun tribMun;
  TtribFed tribFed;
  TtotTrib totTrib;
  // A TipoDeducao of its own, separate from those of TDadosDeducao and TDeducaoCollectionItem;
  // each starts at tdNenhum.
  TTipoDeducao TipoDeducao = TTipoDeducao::tdNenhum;
  double RetencoesFederais = 0;
  double ValorTotalNotaFiscal = 0;
  double totalAproxTrib = 0;
};

struct TDadosDeducao {
  TTipoDeducao TipoDeducao = TTipoDeducao::tdNenhum;
  std::string CpfCnpj;
  std::string NumeroNotaFiscalReferencia;
  double ValorTotalNotaFiscal = 0;
  double PercentualADeduzir = 0;
  double ValorADeduzir = 0;
};

struct TDadosProfissionalParceiro {
  TIdentificacao IdentificacaoParceiro;
  std::string RazaoSocial;
  double PercentualProfissionalParceiro = 0;
};

struct TItemServicoCollectionItem {
  std::string CodServ;
  std::string CodLCServ;
  std::string ItemListaServico;
  std::string xItemListaServico;
  std::string Descricao;
  // The only text field in this header whose initialiser is not empty.
  std::string Unidade = "UN";
  // Set apart from the Unidade text; a new item has "UN" there and tuHora here.
  TUnidade TipoUnidade = TUnidade::tuHora;
  double Quantidade = 0;
  double ValorUnitario = 0;
  // Not derived from Quantidade and ValorUnitario here; whoever fills the item sets it.
  double ValorTotal = 0;
  double BaseCalculo = 0;
  double ValorDeducoes = 0;
  std::string xJustDeducao;
  double DescontoCondicionado = 0;
  double DescontoIncondicionado = 0;
  double QtdeDiaria = 0;
  double ValorTaxaTurismo = 0;
  double AliqReducao = 0;
  double ValorReducao = 0;
  double Aliquota = 0;
  double ValorISS = 0;
  double ValorISSRetido = 0;
  double ValorPisRetido = 0;
  double ValorCofinsRetido = 0;
  double ValorInssRetido = 0;
  double ValorIrRetido = 0;
  double ValorCsllRetido = 0;
  double ValorCppRetido = 0;
  double AliqISSST = 0;
  double ValorISSST = 0;
  double ValorBCCSLL = 0;
  double AliqRetCSLL = 0;
  double ValorCSLL = 0;
  double ValorBCPIS = 0;
  double AliqRetPIS = 0;
  double ValorPIS = 0;
  double ValorBCCOFINS = 0;
  double AliqRetCOFINS = 0;
  double ValorCOFINS = 0;
  double ValorBCINSS = 0;
  double AliqRetINSS = 0;
  double ValorINSS = 0;
  double ValorBCRetIRRF = 0;
  double AliqRetIRRF = 0;
  double ValorIRRF = 0;
  TnfseSimNao Tributavel = TnfseSimNao::snSim;
  std::string CodigoCnae;
  // One deduction per item, unlike the Deducao list of TDadosServico.
  TDadosDeducao DadosDeducao;
  TnfseSimNao TribMunPrestador = TnfseSimNao::snSim;
  std::string CodMunPrestacao;
  int SituacaoTributaria = 0;
  std::string CodCNO;
  double ValorTributavel = 0;
  TDadosProfissionalParceiro DadosProfissionalParceiro;
  std::string idCnae;
  double totalAproxTribServ = 0;
};
using TItemServicoCollection = TColecaoNFSe<TItemServicoCollectionItem>;

struct TDeducaoCollectionItem {
  TDeducaoPor DeducaoPor = TDeducaoPor::dpNenhum;
  TTipoDeducao TipoDeducao = TTipoDeducao::tdNenhum;
  std::string CpfCnpjReferencia;
  std::string NumeroNFReferencia;
  double ValorTotalReferencia = 0;
  double PercentualDeduzir = 0;
  double ValorDeduzir = 0;
};
using TDeducaoCollection = TColecaoNFSe<TDeducaoCollectionItem>;

struct TImpostoCollectionItem {
  int Codigo = 0;
  std::string Descricao;
  double Aliquota = 0;
  double Valor = 0;
};
using TImpostoCollection = TColecaoNFSe<TImpostoCollectionItem>;

struct TDadosServico {
  TValores Valores;
  std::string ItemListaServico;  // federal service list
  std::string CodigoCnae;
  std::string CodigoTributacaoMunicipio;
  std::string xCodigoTributacaoMunicipio;
  std::string Discriminacao;
  std::string CodigoMunicipio;  // where the service is performed
  std::string MunicipioPrestacaoServico;
  int CodigoPais = 0;
  std::string xPais;
  TnfseExigibilidadeISS ExigibilidadeISS = TnfseExigibilidadeISS::exiExigivel;
  int MunicipioIncidencia = 0;
  std::string NumeroProcesso;
  std::string xItemListaServico;
  // TNFSe::Clear empties ItemServico and Deducao but not Imposto, and it leaves Valores and every
  // other field of the service as they were.
  TItemServicoCollection ItemServico;
  TnfseResponsavelRetencao ResponsavelRetencao = TnfseResponsavelRetencao::rtTomador;
  std::string Descricao;
  TDeducaoCollection Deducao;
  TOperacao Operacao = TOperacao::toSemDeducao;
  TTributacao Tributacao = TTributacao::ttIsentaISS;
  std::string UFPrestacao;
  double ValorCargaTributaria = 0;
  double PercentualCargaTributaria = 0;
  std::string FonteCargaTributaria;
  double ValorTotalRecebido = 0;
  bool PrestadoEmViasPublicas = false;
  TLocalPrestacao LocalPrestacao = TLocalPrestacao::lpMunicipio;
  TTipoLancamento TipoLancamento = TTipoLancamento::tlDevidoNoMunicPrestador;
  std::string CodigoNBS;
  std::string CodigoInterContr;
  TComExterior comExt;
  TLocacao Locacao;
  TEvento Evento;
  TExplRod ExplRod;
  TinfoCompl infoCompl;
  TImpostoCollection Imposto;
  std::string IdentifNaoExigibilidade;
  std::string xMunicipioIncidencia;
  std::string CFPS;
  TEndereco Endereco;  // where the service is performed
  std::string InfAdicional;
  std::string xFormaPagamento;
};

// ---- Public address of a note ------------------------------------------------------

struct TLinkNFSeParam {
  // LinkNFSe takes HomLinkURL for any nonzero value, so 2 also selects homologation.
  int Ambiente = 0;  // 0 production, 1 homologation
  // A template whose placeholders, such as %NumeroNFSe% or %DataEmissao:DD/MM/YYYY%, LinkNFSe
  // replaces.
  std::string ProLinkURL;
  std::string HomLinkURL;
  std::string NumNFSe;
  std::string CodVerificacao;
  std::string ChaveAcesso;
  // Text, not a number; when empty, LinkNFSe fills it with FloatToStr of the net value, so 1234.5
  // gives "1234,5".
  std::string ValorServico;
  std::string CNPJ;
  std::string InscMun;
  // The one text LinkNFSe never fills from the note; for %xMunicipio% it keeps only letters and
  // digits and lowercases them, so "Porto Alegre" gives "portoalegre".
  std::string xMunicipio;
  std::string ID;
};

// ---- The note --------------------------------------------------------------------------

class TNFSe {
 public:
  // Clear sets each field it touches to the value that field's initialiser already gives, so a new
  // note and a cleared one agree; a field added to Clear needs the same value in its initialiser.
  TNFSe() { Clear(); }

  // Resets the note's own fields (the numbers, dates and codes of the note,
  // the RPS kind and the substituted RPS, and the lists of items, deductions,
  // instalments, rooms, e-mails, expenses and free texts). The RPS number and
  // series, the parties, the values and the national groups keep their
  // content: a reader that reuses a note overwrites what it reads.
  void Clear();

  // The public address of the note from the templates of `param`: its empty
  // fields are first filled, in `param` itself, from the note (the net value
  // stands for the service value); then the placeholders of the template of
  // the environment are replaced. Empty without a parameters object.
  std::string LinkNFSe(TLinkNFSeParam* param) const;

  // A number apart from SituacaoNfse; Clear resets SituacaoNfse but leaves this one.
  int Situacao = 0;
  TStatusNFSe SituacaoNfse = TStatusNFSe::snNormal;
  std::string NomeArq;
  TInfID InfID;
  TIdentificacaoRps IdentificacaoRps;
  TDateTime DataEmissao = 0;
  TnfseNaturezaOperacao NaturezaOperacao = TnfseNaturezaOperacao::no1;
  TnfseRegimeEspecialTributacao RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retNenhum;
  TnfseSimNao OptanteSimplesNacional = TnfseSimNao::snNao;
  TnfseSimNao OptanteMEISimei = TnfseSimNao::snNao;
  TDateTime DataEmissaoRps = 0;
  TDateTime DataOptanteSimplesNacional = 0;
  TLogradouroLocalPrestacaoServico LogradouroLocalPrestacaoServico = TLogradouroLocalPrestacaoServico::llpTomador;
  TnfseSimNao IncentivadorCultural = TnfseSimNao::snNao;
  TnfseSimNao Producao = TnfseSimNao::snSim;
  TStatusRPS StatusRps = TStatusRPS::srNormal;
  TIdentificacaoRps RpsSubstituido;
  std::string SeriePrestacao;
  TDadosServico Servico;
  TQuartoCollection Quartos;
  TDadosPrestador Prestador;
  TDadosTomador Tomador;
  TDadosIntermediario Intermediario;
  TDadosConstrucaoCivil ConstrucaoCivil;
  TnfseSimNao DeducaoMateriais = TnfseSimNao::snSim;
  TCondicaoPagamento CondicaoPagamento;
  TDateTime DataPagamento = 0;
  // Fills an empty NumNFSe for %NumeroNFSe%.
  std::string Numero;
  // Fills an empty CodVerificacao, used both as it is and filtered to letters and digits.
  std::string CodigoVerificacao;
  TDateTime Competencia = 0;
  std::string NfseSubstituida;
  std::string OutrasInformacoes;
  double ValorCredito = 0;
  TIdentificacaoOrgaoGerador OrgaoGerador;
  // LinkNFSe takes the net value from Servico.Valores, not from this group.
  TValoresNfse ValoresNfse;
  // Clear leaves it as it was; LinkNFSe copies it into an empty ChaveAcesso for %ChaveAcesso%.
  std::string ChaveAcesso;
  // LinkNFSe is const and only returns the address; it never writes here.
  std::string Link;
  TDespesaCollection Despesa;
  std::string NumeroLote;
  TDateTime dhRecebimento = 0;
  // Clear resets only DataHora of this group; ID, Sucesso and the request keep their content.
  TConfirmacaoCancelamento NfseCancelamento;
  std::string NfseSubstituidora;
  std::string MotivoCancelamento;
  std::string JustificativaCancelamento;
  std::string CodigoCancelamento;
  std::string IdentificacaoRemessa;
  int cNFSe = 0;
  TTipoEmissao TipoEmissao = TTipoEmissao::teNormalNFSe;
  TEmpreitadaGlobal EmpreitadaGlobal = TEmpreitadaGlobal::EgOutros;
  std::string ModeloNFSe;
  TDadosTransportadora Transportadora;
  TnfseCanhoto Canhoto = TnfseCanhoto::tcNenhum;
  TnfseSimNao infAdicAT = TnfseSimNao::snSim;
  TemailCollection email;
  std::string TipoRecolhimento;
  TRegRec RegRec = TRegRec::regNenhum;
  TFrmRec FrmRec = TFrmRec::frmNenhum;
  TTipoTributacaoRPS TipoTributacaoRPS = TTipoTributacaoRPS::ttTribnoMun;
  std::string Assinatura;
  std::string InformacoesComplementares;
  double PercentualCargaTributaria = 0;
  double ValorCargaTributaria = 0;
  double PercentualCargaTributariaMunicipal = 0;
  double ValorCargaTributariaMunicipal = 0;
  double PercentualCargaTributariaEstadual = 0;
  double ValorCargaTributariaEstadual = 0;
  int TipoNota = 0;
  std::string SiglaUF;
  int EspecieDocumento = 0;
  int SerieTalonario = 0;
  int FormaPagamento = 0;
  int NumeroParcelas = 0;
  int id_sis_legado = 0;
  TSituacaoTrib SituacaoTrib = TSituacaoTrib::tsTributadaNoPrestador;
  std::string refNF;
  TGenericosCollection Genericos;
  std::string verAplic;
  TtpEmit tpEmit = TtpEmit::tePrestador;
  TOptanteSN OptanteSN = TOptanteSN::osnNaoOptante;
  TRegimeApuracaoSN RegimeApuracaoSN = TRegimeApuracaoSN::raFederaisMunicipalpeloSN;
  TSubstituicao subst;
  TIBSCBSDPS IBSCBS;
  // Its ID fills an empty ID of the link parameters for %ID%.
  TinfNFSe infNFSe;
  std::string DescricaoCodigoTributacaoMunicipio;
  std::string EqptoRecibo;
  TDateTime Vencimento = 0;
  // Starts at txmlRPS, and Clear does not touch it.
  TtpXML tpXML = TtpXML::txmlRPS;
};

}  // namespace nfse
