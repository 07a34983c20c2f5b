#pragma once
// Payment codes of the NF-e layout used by the financial-conciliation event:
// payment indicator (indPag), payment form (tPag) and card brand (tBand).
#include <string>
#include <string_view>

namespace dfe::nfe {

enum class TpcnIndicadorPagamento { ipVista, ipPrazo, ipNenhum };

enum class TpcnFormaPagamento {
  fpDinheiro, fpCheque, fpCartaoCredito, fpCartaoDebito, fpCreditoLoja, fpValeAlimentacao,
  fpValeRefeicao, fpValePresente, fpValeCombustivel, fpDuplicataMercantil, fpBoletoBancario,
  fpDepositoBancario, fpPagamentoInstantaneo, fpTransfBancario, fpProgramaFidelidade,
  fpPagamentoInstantaneoEstatico, fpCreditoEmLoja, fpPagamentoEletronicoNaoInformado,
  fpSemPagamento, fpRegimeEspecial, fpOutro
};

enum class TpcnBandeiraCartao {
  bcVisa, bcMasterCard, bcAmericanExpress, bcSorocred, bcDinersClub, bcElo, bcHipercard, bcAura,
  bcCabal, bcAlelo, bcBanesCard, bcCalCard, bcCredz, bcDiscover, bcGoodCard, bcGreenCard, bcHiper,
  bcJCB, bcMais, bcMaxVan, bcPolicard, bcRedeCompras, bcSodexo, bcValeCard, bcVerocheque, bcVR,
  bcTicket, bcOutros
};

// indPag: "0" in cash, "1" in instalments; empty for ipNenhum.
std::string IndicadorPagamentoToTexto(TpcnIndicadorPagamento valor);
TpcnIndicadorPagamento TextoToIndicadorPagamento(bool& ok, std::string_view s);
// tPag: two digits ("01" cash ... "99" other).
std::string FormaPagamentoToTexto(TpcnFormaPagamento valor);
TpcnFormaPagamento TextoToFormaPagamento(bool& ok, std::string_view s);
// tBand: two digits ("01" Visa ... "99" other).
std::string BandeiraCartaoToTexto(TpcnBandeiraCartao valor);
TpcnBandeiraCartao TextoToBandeiraCartao(bool& ok, std::string_view s);

}  // namespace dfe::nfe
