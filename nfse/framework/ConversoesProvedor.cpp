/*
 * Converts the provider-layout NFS-e enumerations to their code texts and back, and to display
 * labels, for the const methods of TConversoesProvedorNFSe. Each method passes its value or text,
 * together with one constexpr table from the anonymous namespace, to dfe::TextoPorEnumerado or
 * dfe::EnumeradoPorTexto. The methods touch no member state, so they can be called in any order.
 * Several types have separate code and label tables, and only the code tables are ever read back.
 * Sim/Não uses different tables for writing and reading, and SimNaoDescricao is the only method
 * that picks its text in code.
 */
#include "nfse/framework/ConversoesProvedor.h"

#include <cstddef>

#include "dfe/core/pcnConversao.h"

namespace nfse {

using dfe::EnumeradoPorTexto;
using dfe::TextoPorEnumerado;

namespace {

// This is the same row type as the national-standard tables: N is the row count, and a value left
// out of a table has no row there.
template <typename E, std::size_t N>
using TabelaConversoesProvedor = dfe::TTabelaCodigo<E, N>;

using SL = TSituacaoLoteRps;
// The codes "1" to "4" follow the row order, so StrToSituacaoLoteRps(ok, "4") gives
// sLoteProcessadoSucesso. A miss gives sLoteNaoRecibo with ok false.
constexpr TabelaConversoesProvedor<SL, 4> kSituacaoLoteRps{{{SL::sLoteNaoRecibo, "1"},
                                          {SL::sLoteNaoProcessado, "2"},
                                          {SL::sLoteProcessadoErro, "3"},
                                          {SL::sLoteProcessadoSucesso, "4"}}};
// The same four values with readable labels. Only SituacaoLoteRpsToDescr uses this table, so the
// labels are never parsed.
constexpr TabelaConversoesProvedor<SL, 4> kSituacaoLoteRpsDescr{{{SL::sLoteNaoRecibo, "Lote Não Recebido"},
                                               {SL::sLoteNaoProcessado, "Lote Não Processado"},
                                               {SL::sLoteProcessadoErro, "Lote Processado com Erro"},
                                               {SL::sLoteProcessadoSucesso, "Lote Processado com Sucesso"}}};

// Writing and reading differ: an empty text reads as "no".
using SiN = TnfseSimNao;
// The writing table has exactly one row per value, so snSim writes "1" and snNao writes "2".
constexpr TabelaConversoesProvedor<SiN, 2> kSimNaoEscrita{{{SiN::snSim, "1"}, {SiN::snNao, "2"}}};
// The extra last row maps "" to snNao, so a missing text reads as "no" with ok true. Under the
// last-matching-row rule, writing snNao from this table would give "". That is why SimNaoToStr
// uses kSimNaoEscrita instead.
constexpr TabelaConversoesProvedor<SiN, 3> kSimNaoLeitura{{{SiN::snSim, "1"}, {SiN::snNao, "2"}, {SiN::snNao, ""}}};

using SO = TnfseSimNaoOpc;
// snoNenhum writes an empty text and reads back from one. A bad text gives snoSim with ok false,
// because snoSim is the first row.
constexpr TabelaConversoesProvedor<SO, 3> kSimNaoOpc{{{SO::snoSim, "1"}, {SO::snoNao, "2"}, {SO::snoNenhum, ""}}};

using RE = TnfseRegimeEspecialTributacao;
// retNenhum is the empty-text first row, so both "" and an unknown text give retNenhum, and only
// ok tells them apart. The codes "1" to "14" follow the row order.
constexpr TabelaConversoesProvedor<RE, 15> kRegimeEspecial{{{RE::retNenhum, ""},
                                          {RE::retMicroempresaMunicipal, "1"},
                                          {RE::retEstimativa, "2"},
                                          {RE::retSociedadeProfissionais, "3"},
                                          {RE::retCooperativa, "4"},
                                          {RE::retMicroempresarioIndividual, "5"},
                                          {RE::retMicroempresarioEmpresaPP, "6"},
                                          {RE::retLucroReal, "7"},
                                          {RE::retLucroPresumido, "8"},
                                          {RE::retSimplesNacional, "9"},
                                          {RE::retImune, "10"},
                                          {RE::retEmpresaIndividualRELI, "11"},
                                          {RE::retEmpresaPP, "12"},
                                          {RE::retMicroEmpresario, "13"},
                                          {RE::retOutros, "14"}}};
// There is no row for retNenhum. Each label begins with the matching code from kRegimeEspecial, so
// the two tables must be changed together.
constexpr TabelaConversoesProvedor<RE, 14> kRegimeEspecialDescr{{
    {RE::retMicroempresaMunicipal, "1 - Microempresa municipal"},
    {RE::retEstimativa, "2 - Estimativa"},
    {RE::retSociedadeProfissionais, "3 - Sociedade de profissionais"},
    {RE::retCooperativa, "4 - Cooperativa"},
    {RE::retMicroempresarioIndividual, "5 - Microempresário Individual (MEI)"},
    {RE::retMicroempresarioEmpresaPP, "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)"},
    {RE::retLucroReal, "7 - Lucro Real"},
    {RE::retLucroPresumido, "8 - Lucro Presumido"},
    {RE::retSimplesNacional, "9 - Simples Nacional"},
    {RE::retImune, "10 - Imune"},
    {RE::retEmpresaIndividualRELI, "11 - Empresa Individual de Resp. Limitada (EIRELI)"},
    {RE::retEmpresaPP, "12 - Empresa de Pequeno Porte (EPP)"},
    {RE::retMicroEmpresario, "13 - Microempresário"},
    {RE::retOutros, "14 - Outros/Sem Vinculo"},
}};

using ST = TnfseSituacaoTributaria;
// The empty text belongs to stNenhum, the last row. A bad text therefore reads as stRetencao with
// ok false, while "" reads as stNenhum with ok true.
constexpr TabelaConversoesProvedor<ST, 4> kSituacaoTributaria{
    {{ST::stRetencao, "1"}, {ST::stNormal, "2"}, {ST::stSubstituicao, "3"}, {ST::stNenhum, ""}}};
// The labels for codes 1 and 2 read "Sim" and "Nao". stNenhum has no row here.
constexpr TabelaConversoesProvedor<ST, 3> kSituacaoTributariaDescr{
    {{ST::stRetencao, "1 - Sim"}, {ST::stNormal, "2 - Nao"}, {ST::stSubstituicao, "3 - Substituicao"}}};

using RespRet = TnfseResponsavelRetencao;
// rtPrestador and rtNenhum both write "". By the last-matching-row rule, an empty text reads back
// as rtNenhum, never as rtPrestador. rtIntermediario has the code "2", and no row has "3", so
// StrToResponsavelRetencao(ok, "3") misses and gives rtTomador with ok false.
constexpr TabelaConversoesProvedor<RespRet, 4> kResponsavelRetencao{
    {{RespRet::rtTomador, "1"}, {RespRet::rtPrestador, ""}, {RespRet::rtIntermediario, "2"}, {RespRet::rtNenhum, ""}}};
// rtPrestador's label carries a "3" that kResponsavelRetencao never writes or reads. rtNenhum has
// no label.
constexpr TabelaConversoesProvedor<RespRet, 3> kResponsavelRetencaoDescr{
    {{RespRet::rtTomador, "1 - Tomador"}, {RespRet::rtPrestador, "3 - Prestador"}, {RespRet::rtIntermediario, "2 - Intermediário"}}};

using TPes = TTipoPessoa;
// The codes "1" to "5" follow the row order. tpPFNaoIdentificada is first, so it is also the value
// a failed read returns.
constexpr TabelaConversoesProvedor<TPes, 5> kTipoPessoa{{{TPes::tpPFNaoIdentificada, "1"},
                                       {TPes::tpPF, "2"},
                                       {TPes::tpPJdoMunicipio, "3"},
                                       {TPes::tpPJforaMunicipio, "4"},
                                       {TPes::tpPJforaPais, "5"}}};

using EX = TnfseExigibilidadeISS;
// Eight codes in ordinal-plus-one order, shared by reading and writing.
constexpr TabelaConversoesProvedor<EX, 8> kExigibilidadeISS{{{EX::exiExigivel, "1"},
                                           {EX::exiNaoIncidencia, "2"},
                                           {EX::exiIsencao, "3"},
                                           {EX::exiExportacao, "4"},
                                           {EX::exiImunidade, "5"},
                                           {EX::exiSuspensaDecisaoJudicial, "6"},
                                           {EX::exiSuspensaProcessoAdministrativo, "7"},
                                           {EX::exiISSFixo, "8"}}};
// Each label is the code followed by a name, e.g. exiISSFixo gives "8 - ISS Fixo". Only
// ExigibilidadeISSDescricao uses this table.
constexpr TabelaConversoesProvedor<EX, 8> kExigibilidadeISSDescr{
    {{EX::exiExigivel, "1 - Exigível"},
     {EX::exiNaoIncidencia, "2 - Não Incidência"},
     {EX::exiIsencao, "3 - Isenção"},
     {EX::exiExportacao, "4 - Exportação"},
     {EX::exiImunidade, "5 - Imunidade"},
     {EX::exiSuspensaDecisaoJudicial, "6 - Suspensa Decisao Judicial"},
     {EX::exiSuspensaProcessoAdministrativo, "7 - Suspensa Processo Administrativo"},
     {EX::exiISSFixo, "8 - ISS Fixo"}}};

using TRps = TTipoRPS;
// trNone is "0" but is the last row, so a failed read gives trRPS, not trNone. StrToTipoRPS(ok,
// "0") does give trNone with ok true.
constexpr TabelaConversoesProvedor<TRps, 4> kTipoRPS{
    {{TRps::trRPS, "1"}, {TRps::trNFConjugada, "2"}, {TRps::trCupom, "3"}, {TRps::trNone, "0"}}};

using STr = TSituacaoTrib;
// Two-letter lowercase codes. Because letter case is ignored on reading, "TP" also gives
// tsTributadaNoPrestador.
constexpr TabelaConversoesProvedor<STr, 5> kSituacaoTrib{{{STr::tsTributadaNoPrestador, "tp"},
                                        {STr::tsTibutadaNoTomador, "tt"},
                                        {STr::tsIsenta, "is"},
                                        {STr::tsImune, "im"},
                                        {STr::tsNaoTributada, "nt"}}};

using TT = TTributacao;
// Single-letter codes out of alphabetical order, with "G", "H" and "M" coming after "T". Reading
// ignores letter case, so "t" gives ttTributavel, and a miss gives ttIsentaISS with ok false.
constexpr TabelaConversoesProvedor<TT, 9> kTributacao{{{TT::ttIsentaISS, "C"},
                                     {TT::ttNaoIncidencianoMunic, "E"},
                                     {TT::ttImune, "F"},
                                     {TT::ttExigibilidadeSusp, "K"},
                                     {TT::ttNaoTributavel, "N"},
                                     {TT::ttTributavel, "T"},
                                     {TT::ttTributavelFixo, "G"},
                                     {TT::ttTributavelSN, "H"},
                                     {TT::ttMEI, "M"}}};
// Each label begins with its letter from kTributacao, so the two tables must be edited together.
constexpr TabelaConversoesProvedor<TT, 9> kTributacaoDescr{{{TT::ttIsentaISS, "C - Isenta de ISS"},
                                          {TT::ttNaoIncidencianoMunic, "E - Não Incidência no Município"},
                                          {TT::ttImune, "F - Imune"},
                                          {TT::ttExigibilidadeSusp, "K - Exigibilidade Susp.Dec.J/Proc.A"},
                                          {TT::ttNaoTributavel, "N - Não Tributável"},
                                          {TT::ttTributavel, "T - Tributável"},
                                          {TT::ttTributavelFixo, "G - Tributável Fixo"},
                                          {TT::ttTributavelSN, "H - Tributável S.N."},
                                          {TT::ttMEI, "M - Micro Empreendedor Individual(MEI)"}}};

// Not in value order: the order decides the first row and repeated texts.
using TD = TTipoDeducao;
// tdNenhum writes "1" rather than an empty text. As the first row, it is also what a failed read
// returns, with ok false.
constexpr TabelaConversoesProvedor<TD, 7> kTipoDeducao{{{TD::tdNenhum, "1"},
                                      {TD::tdMateriais, "2"},
                                      {TD::tdPercentual, "3"},
                                      {TD::tdValor, "4"},
                                      {TD::tdPercMateriais, "5"},
                                      {TD::tdVeiculacao, "6"},
                                      {TD::tdIntermediacao, "7"}}};

using DP = TDeducaoPor;
// The texts are words, not numbers. Letter case is ignored, so "percentual" reads as dpPercentual.
// Both "" and an unknown text give dpNenhum, and only ok tells them apart.
constexpr TabelaConversoesProvedor<DP, 3> kDeducaoPor{{{DP::dpNenhum, ""}, {DP::dpPercentual, "Percentual"}, {DP::dpValor, "Valor"}}};

using TTR = TTipoTributacaoRPS;
// Nine one-letter codes. A miss returns ttTribnoMun, the first row, with ok false.
constexpr TabelaConversoesProvedor<TTR, 9> kTipoTributacaoRPS{{{TTR::ttTribnoMun, "T"},
                                             {TTR::ttTribforaMun, "F"},
                                             {TTR::ttTribnoMunIsento, "A"},
                                             {TTR::ttTribforaMunIsento, "B"},
                                             {TTR::ttTribnoMunImune, "M"},
                                             {TTR::ttTribforaMunImune, "N"},
                                             {TTR::ttTribnoMunSuspensa, "X"},
                                             {TTR::ttTribforaMunSuspensa, "V"},
                                             {TTR::ttExpServicos, "P"}}};

// Not in value order: debit card is "4", credit card "5".
using CP = TnfseCondicaoPagamento;
// cpAVista is the first row, so it is also the result of a failed read.
constexpr TabelaConversoesProvedor<CP, 5> kCondicaoPagamento{{{CP::cpAVista, "1"},
                                            {CP::cpNaApresentacao, "2"},
                                            {CP::cpAPrazo, "3"},
                                            {CP::cpCartaoDebito, "4"},
                                            {CP::cpCartaoCredito, "5"}}};

using SR = TStatusRPS;
// Only two statuses: any text other than "1" or "2" reads as srNormal with ok false.
constexpr TabelaConversoesProvedor<SR, 2> kStatusRPS{{{SR::srNormal, "1"}, {SR::srCancelado, "2"}}};

// The leading number of a description is the municipal code it stands for,
// which does not always match the value name (no52 is "9", no114 is "104").
using NO = TnfseNaturezaOperacao;
// A label-only table: this file has no code table and no StrTo function for TnfseNaturezaOperacao.
// no59 and no69 also carry labels ("7" and "8") that differ from their names.
constexpr TabelaConversoesProvedor<NO, 62> kNaturezaOperacaoDescr{{
    {NO::no1, "1 - Tributação no município"},
    {NO::no2, "2 - Tributação fora do município"},
    {NO::no3, "3 - Isenção"},
    {NO::no4, "4 - Imune"},
    {NO::no5, "5 - Exigibilidade susp. por decisão judicial"},
    {NO::no6, "6 - Exigibilidade susp. por proced. adm."},
    {NO::no51, "5.1 - Tributacao No Municipio com retenção de ISS"},
    {NO::no52, "9 - Tributacao No Municipio Sem Retenção de ISS"},
    {NO::no58, "5.8 - Não tributável"},
    {NO::no59, "7 - Simples Nacional (Dentro Estado)"},
    {NO::no61, "6.1 - Tributacao No Municipio Com Retenção de ISS"},
    {NO::no62, "6.2 - Tributacao No Municipio Sem Retenção de ISS"},
    {NO::no63, "6.3 - Tributação fora do municipio com retenção de ISS"},
    {NO::no64, "6.4 - Tributacao fora do municipio sem retenção de ISS"},
    {NO::no68, "6.8 - Não tributável"},
    {NO::no69, "8 - Simples Nacional (Fora Estado)"},
    {NO::no78, "7.8 - Não tributável"},
    {NO::no79, "7.9 - Imposto recolhido pelo regime único de arrecadação"},
    {NO::no101, "101 - ISS devido no município"},
    {NO::no103, "103 - ISENTO"},
    {NO::no106, "106 - ISS FIXO"},
    {NO::no107, "107 - ISS devido para o Municipio (Simples Nacional)"},
    {NO::no108, "108 - ISS devido para outro Muinicipio (Simples Nacional)"},
    {NO::no110, "110 - ISS retido pelo tomador devido para outros municipios (Simples Nacional)"},
    {NO::no111, "111 - ISS RECOLHIDO NO PROJETO"},
    {NO::no112, "112 - ISS NÃO TRIBUTÁVEL"},
    {NO::no113, "113 - Nota Eletronica Avulsa"},
    {NO::no114, "104 - ISS devido para origem prestado outro Município"},
    {NO::no115, "115 - ISS devido para municipio, prestado em outro municipio"},
    {NO::no121, "121 - ISS Fixo (Sociedade de Profissionais)"},
    {NO::no201, "201 - ISS retido pelo tomador ou intermediário do serviço"},
    {NO::no301, "301 - Operação imune, isenta ou não tributada"},
    {NO::no501, "501 - ISS devido no município (Simples Nacional)"},
    {NO::no511, "511 - Prestação de serviço no município - iss mensal sem retenção na fonte"},
    {NO::no512, "512 - Prestação de serviço no município - iss mensal com retenção na fonte"},
    {NO::no515, "515 - Prestação de serviço iss distribuido por rateio com retenção na fonte"},
    {NO::no521, "521 - Construção civil - no município - iss mensal sem retenção na fonte"},
    {NO::no522, "522 - Construção civil - no município - iss mensal com retenção na fonte"},
    {NO::no539, "539 - Prestacao de serviço - recolhimento antecipado"},
    {NO::no541, "541 - MEI (Simples Nacional)"},
    {NO::no549, "549 - Prestacao de serviço - isento ou imune - nao tributavel"},
    {NO::no601, "601 - ISS retido pelo tomador ou intermediário do serviço (Simples Nacional)"},
    {NO::no611, "611 - Prestação de serviço em outro município - iss mensal sem retenção na fonte"},
    {NO::no612, "612 - Prestação de serviço em outro município - iss mensal com retenção na fonte"},
    {NO::no613, "613 - Prestação de serviço em outro município - iss mensal devido no local da prestaçâo"},
    {NO::no615, "615 - Prestação de serviço em outro município - devido em outro município - semretenção na fonte"},
    {NO::no621, "621 - Construção civil - outro município - iss mensal sem retenção na fonte"},
    {NO::no622, "622 - Construção civil - em outro município - iss mensal com retenção na fonte"},
    {NO::no701, "701 - Operação imune, isenta ou não tributada (Simples Nacional)"},
    {NO::no711, "711 - Prestação de serviço para o exterior - iss mensal sem retenção na fonte"},
    {NO::no712, "712 - Prestação de serviço para o exterior - iss mensal com retenção na fonte"},
    {NO::no901, "901 - ISS retido ou sujeito à substituição tributária devido no município"},
    {NO::no902, "902 - ISS retido ou sujeito à substituição tributária devido para outro município"},
    {NO::no911, "911 - Prestação de serviço não enquadrada nas situações anteriores - sem retenção"},
    {NO::no912, "912 - Prestação de serviço não enquadrada nas situações anteriores - com retenção"},
    {NO::no921, "921 - ISS a ser recolhido pelo prestador do serviço"},
    {NO::no931, "931 - Serviço imune, isento ou não tributado"},
    {NO::no951,
     "951 - ISS retido ou sujeito à substituição tributária no município (prestador optante pelo Simples "
     "Nacional)"},
    {NO::no952,
     "952 - ISS retido ou sujeito à substituição tributária, devido para outro município (prestador optante "
     "pelo Simples"},
    {NO::no971, "971 - ISS a ser recolhido pelo prestador do serviço (prestador optante pelo Simples Nacional)"},
    {NO::no981, "981 - Serviço imune, isento ou não tributado (prestador optante pelo Simples Nacional)"},
    {NO::no991, "991 - Nota Fiscal de Serviços Avulsa (ISS pago antecipadamente pelo prestador)"},
}};

}  // namespace

using C = TConversoesProvedorNFSe;

// Reading and writing share kSituacaoLoteRps. The label form comes from SituacaoLoteRpsToDescr
// instead.
std::string C::SituacaoLoteRpsToStr(TSituacaoLoteRps t) const { return TextoPorEnumerado(t, kSituacaoLoteRps); }
TSituacaoLoteRps C::StrToSituacaoLoteRps(bool& ok, std::string_view s) const {
  return EnumeradoPorTexto(ok, s, kSituacaoLoteRps);
}
std::string C::SituacaoLoteRpsToDescr(TSituacaoLoteRps t) const { return TextoPorEnumerado(t, kSituacaoLoteRpsDescr); }

std::string C::SimNaoToStr(TnfseSimNao t) const { return TextoPorEnumerado(t, kSimNaoEscrita); }
// Reads from kSimNaoLeitura, so StrToSimNao(ok, "") gives snNao with ok true, while SimNaoToStr
// never produces "".
TnfseSimNao C::StrToSimNao(bool& ok, std::string_view s) const { return EnumeradoPorTexto(ok, s, kSimNaoLeitura); }
// The text is chosen in code and not from a table: every value other than snSim gives "Não".
std::string C::SimNaoDescricao(TnfseSimNao t) const { return t == TnfseSimNao::snSim ? "Sim" : "Não"; }

std::string C::SimNaoOpcToStr(TnfseSimNaoOpc t) const { return TextoPorEnumerado(t, kSimNaoOpc); }
// One table serves both directions, because here the empty text is the real code of snoNenhum.
TnfseSimNaoOpc C::StrToSimNaoOpc(bool& ok, std::string_view s) const { return EnumeradoPorTexto(ok, s, kSimNaoOpc); }

std::string C::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const {
  return TextoPorEnumerado(t, kRegimeEspecial);
}
TnfseRegimeEspecialTributacao C::StrToRegimeEspecialTributacao(bool& ok, std::string_view s) const {
  // "10" to "14" are matched as whole texts, so "1" reads as retMicroempresaMunicipal and never as
  // a prefix of "10".
  return EnumeradoPorTexto(ok, s, kRegimeEspecial);
}
std::string C::RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) const {
  // Gives the "code - name" label. retNenhum has no row in kRegimeEspecialDescr.
  return TextoPorEnumerado(t, kRegimeEspecialDescr);
}

std::string C::SituacaoTributariaToStr(TnfseSituacaoTributaria t) const {
  return TextoPorEnumerado(t, kSituacaoTributaria);
}
TnfseSituacaoTributaria C::StrToSituacaoTributaria(bool& ok, std::string_view s) const {
  // "" reads as stNenhum with ok true, because stNenhum owns the empty row.
  return EnumeradoPorTexto(ok, s, kSituacaoTributaria);
}
std::string C::SituacaoTributariaDescricao(TnfseSituacaoTributaria t) const {
  // stNenhum has no label row in kSituacaoTributariaDescr.
  return TextoPorEnumerado(t, kSituacaoTributariaDescr);
}

std::string C::ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) const {
  // Both rtPrestador and rtNenhum write "", so the output cannot tell them apart.
  return TextoPorEnumerado(t, kResponsavelRetencao);
}
TnfseResponsavelRetencao C::StrToResponsavelRetencao(bool& ok, std::string_view s) const {
  // An empty text reads as rtNenhum, the last empty row, even if it was written for rtPrestador.
  return EnumeradoPorTexto(ok, s, kResponsavelRetencao);
}
std::string C::ResponsavelRetencaoDescricao(TnfseResponsavelRetencao t) const {
  return TextoPorEnumerado(t, kResponsavelRetencaoDescr);
}

std::string C::NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) const {
  // The label begins with the municipal code, e.g. no114 gives "104 - …". A caller that needs the
  // number should take it from the label, not from the enumerator name.
  return TextoPorEnumerado(t, kNaturezaOperacaoDescr);
}

std::string C::TipoPessoaToStr(TTipoPessoa t) const { return TextoPorEnumerado(t, kTipoPessoa); }
// A bad text gives tpPFNaoIdentificada with ok false.
TTipoPessoa C::StrToTipoPessoa(bool& ok, std::string_view s) const { return EnumeradoPorTexto(ok, s, kTipoPessoa); }

std::string C::ExigibilidadeISSToStr(TnfseExigibilidadeISS t) const { return TextoPorEnumerado(t, kExigibilidadeISS); }
TnfseExigibilidadeISS C::StrToExigibilidadeISS(bool& ok, std::string_view s) const {
  return EnumeradoPorTexto(ok, s, kExigibilidadeISS);
}
std::string C::ExigibilidadeISSDescricao(TnfseExigibilidadeISS t) const {
  // Gives the "code - name" label from kExigibilidadeISSDescr. These labels are never parsed.
  return TextoPorEnumerado(t, kExigibilidadeISSDescr);
}

std::string C::TipoRPSToStr(TTipoRPS t) const { return TextoPorEnumerado(t, kTipoRPS); }
// "0" reads as trNone with ok true. Any text outside "0" to "3" gives trRPS with ok false.
TTipoRPS C::StrToTipoRPS(bool& ok, std::string_view s) const { return EnumeradoPorTexto(ok, s, kTipoRPS); }

std::string C::SituacaoTribToStr(TSituacaoTrib t) const { return TextoPorEnumerado(t, kSituacaoTrib); }
TSituacaoTrib C::StrToSituacaoTrib(bool& ok, std::string_view s) const {
  return EnumeradoPorTexto(ok, s, kSituacaoTrib);
}

std::string C::TributacaoToStr(TTributacao t) const { return TextoPorEnumerado(t, kTributacao); }
TTributacao C::StrToTributacao(bool& ok, std::string_view s) const { return EnumeradoPorTexto(ok, s, kTributacao); }
// Gives the letter-prefixed label, e.g. ttMEI gives "M - Micro Empreendedor Individual(MEI)".
std::string C::TributacaoDescricao(TTributacao t) const { return TextoPorEnumerado(t, kTributacaoDescr); }

std::string C::TipoDeducaoToStr(TTipoDeducao t) const { return TextoPorEnumerado(t, kTipoDeducao); }
// The row order in kTipoDeducao decides both the failed-read value and which row wins for a
// repeated text.
TTipoDeducao C::StrToTipoDeducao(bool& ok, std::string_view s) const { return EnumeradoPorTexto(ok, s, kTipoDeducao); }

std::string C::DeducaoPorToStr(TDeducaoPor t) const { return TextoPorEnumerado(t, kDeducaoPor); }
// Matching ignores letter case, so "VALOR" gives dpValor.
TDeducaoPor C::StrToDeducaoPor(bool& ok, std::string_view s) const { return EnumeradoPorTexto(ok, s, kDeducaoPor); }

std::string C::TipoTributacaoRPSToStr(TTipoTributacaoRPS t) const { return TextoPorEnumerado(t, kTipoTributacaoRPS); }
TTipoTributacaoRPS C::StrToTipoTributacaoRPS(bool& ok, std::string_view s) const {
  return EnumeradoPorTexto(ok, s, kTipoTributacaoRPS);
}

std::string C::CondicaoPagToStr(TnfseCondicaoPagamento t) const { return TextoPorEnumerado(t, kCondicaoPagamento); }
// "4" is the debit card and "5" the credit card, as laid out in kCondicaoPagamento.
TnfseCondicaoPagamento C::StrToCondicaoPag(bool& ok, std::string_view s) const {
  return EnumeradoPorTexto(ok, s, kCondicaoPagamento);
}

std::string C::StatusRPSToStr(TStatusRPS t) const { return TextoPorEnumerado(t, kStatusRPS); }
// Only "1" and "2" read with ok true.
TStatusRPS C::StrToStatusRPS(bool& ok, std::string_view s) const { return EnumeradoPorTexto(ok, s, kStatusRPS); }

}  // namespace nfse
