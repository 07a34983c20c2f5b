/*
 * Holds the code tables for the payment indicator, payment form and card brand. Each pair of
 * converters declared in the header is built from one of these tables, so a code is written in a
 * single place.
 */
#include "dfe/nfe/PagamentoNFe.h"

#include <array>

#include "dfe/core/pcnConversao.h"

namespace dfe::nfe {

namespace {

using IP = TpcnIndicadorPagamento;
// ipNenhum pairs with the empty text.
constexpr TTabelaCodigo<IP, 3> kIndicador{{{IP::ipVista, "0"}, {IP::ipPrazo, "1"}, {IP::ipNenhum, ""}}};

using FP = TpcnFormaPagamento;
// The codes are not the enum positions. After "05" they jump to "10", and the last three are "90",
// "98" and "99", so fpValeAlimentacao, the sixth value, writes "10". The size 21 is the entry
// count, one entry per enum value. fpCreditoLoja ("05") and fpCreditoEmLoja ("21") are separate
// entries.
constexpr TTabelaCodigo<FP, 21> kForma{{{FP::fpDinheiro, "01"},
                                        {FP::fpCheque, "02"},
                                        {FP::fpCartaoCredito, "03"},
                                        {FP::fpCartaoDebito, "04"},
                                        {FP::fpCreditoLoja, "05"},
                                        {FP::fpValeAlimentacao, "10"},
                                        {FP::fpValeRefeicao, "11"},
                                        {FP::fpValePresente, "12"},
                                        {FP::fpValeCombustivel, "13"},
                                        {FP::fpDuplicataMercantil, "14"},
                                        {FP::fpBoletoBancario, "15"},
                                        {FP::fpDepositoBancario, "16"},
                                        {FP::fpPagamentoInstantaneo, "17"},
                                        {FP::fpTransfBancario, "18"},
                                        {FP::fpProgramaFidelidade, "19"},
                                        {FP::fpPagamentoInstantaneoEstatico, "20"},
                                        {FP::fpCreditoEmLoja, "21"},
                                        {FP::fpPagamentoEletronicoNaoInformado, "22"},
                                        {FP::fpSemPagamento, "90"},
                                        {FP::fpRegimeEspecial, "98"},
                                        {FP::fpOutro, "99"}}};

using BC = TpcnBandeiraCartao;
// Brands run from "01" to "27" in enum order, then bcOutros takes "99". There are 28 entries, one
// per enum value, so a new brand needs both an entry and a larger size.
constexpr TTabelaCodigo<BC, 28> kBandeira{{{BC::bcVisa, "01"},         {BC::bcMasterCard, "02"},
                                           {BC::bcAmericanExpress, "03"}, {BC::bcSorocred, "04"},
                                           {BC::bcDinersClub, "05"},   {BC::bcElo, "06"},
                                           {BC::bcHipercard, "07"},    {BC::bcAura, "08"},
                                           {BC::bcCabal, "09"},        {BC::bcAlelo, "10"},
                                           {BC::bcBanesCard, "11"},    {BC::bcCalCard, "12"},
                                           {BC::bcCredz, "13"},        {BC::bcDiscover, "14"},
                                           {BC::bcGoodCard, "15"},     {BC::bcGreenCard, "16"},
                                           {BC::bcHiper, "17"},        {BC::bcJCB, "18"},
                                           {BC::bcMais, "19"},         {BC::bcMaxVan, "20"},
                                           {BC::bcPolicard, "21"},     {BC::bcRedeCompras, "22"},
                                           {BC::bcSodexo, "23"},       {BC::bcValeCard, "24"},
                                           {BC::bcVerocheque, "25"},   {BC::bcVR, "26"},
                                           {BC::bcTicket, "27"},       {BC::bcOutros, "99"}}};

}  // namespace

DFE_DEFINIR_CONVERSORES(TpcnIndicadorPagamento, IndicadorPagamentoToTexto, TextoToIndicadorPagamento, kIndicador,
                        kIndicador)
DFE_DEFINIR_CONVERSORES(TpcnFormaPagamento, FormaPagamentoToTexto, TextoToFormaPagamento, kForma, kForma)
DFE_DEFINIR_CONVERSORES(TpcnBandeiraCartao, BandeiraCartaoToTexto, TextoToBandeiraCartao, kBandeira, kBandeira)

}  // namespace dfe::nfe
