/*
 * Formats fixed-width fields for RPS signature texts. ZerosAEsquerda and BrancosADireita pad and
 * cut values, and Centavos, TipoEDocumento and the two text builders rely on them. The builders
 * join registration, series, number, date, situation and amounts, and AssinaturaRps turns the
 * joined text into its signature.
 */
#include "nfse/providers/ferramentas/CamposFixos.h"

#include <cstdio>

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/framework/UtilNFSe.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse::campos {

std::string ZerosAEsquerda(const std::string& AValor, std::size_t ALargura) {
  // A longer value keeps its leftmost characters: "1234567" at width 5 gives "12345".
  if (AValor.size() >= ALargura) return AValor.substr(0, ALargura);
  return std::string(ALargura - AValor.size(), '0') + AValor;
}

std::string BrancosADireita(const std::string& AValor, std::size_t ALargura) {
  if (AValor.size() >= ALargura) return AValor.substr(0, ALargura);
  return AValor + std::string(ALargura - AValor.size(), ' ');
}

std::string Centavos(double AValor) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", AValor);
  // For example 1234.5 prints as "1234.50", its digits are "123450", and padding gives
  // "000000000123450".
  return ZerosAEsquerda(util::Digitos(buf), 15);
}

std::string SimNaoRetido(TnfseSituacaoTributaria AValor) {
  if (AValor == TnfseSituacaoTributaria::stRetencao) return "S";
  if (AValor == TnfseSituacaoTributaria::stNormal) return "N";
  return {};
}

std::string TipoEDocumento(const std::string& ADigitos) {
  // A CPF is padded to 14 as well: "12345678901" becomes "1" followed by "00012345678901".
  return (ADigitos.size() == 11 ? "1" : ADigitos.size() == 14 ? "2" : "3") + ZerosAEsquerda(ADigitos, 14);
}

std::string InicioAssinaturaRps(const TNFSe& n, std::size_t ALarguraInscricao) {
  return ZerosAEsquerda(platform::Trim(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal), ALarguraInscricao) +
         BrancosADireita(n.IdentificacaoRps.Serie, 5) + ZerosAEsquerda(platform::Trim(n.IdentificacaoRps.Numero), 12) +
         platform::FormatDateTime("yyyymmdd", n.DataEmissao);
}

std::string SituacaoEValoresAssinaturaRps(const TNFSe& n) {
  std::string t;
  // Any other situation adds no letter, so the text has no situation character.
  if (n.SituacaoNfse == TStatusNFSe::snNormal) t += "N";
  if (n.SituacaoNfse == TStatusNFSe::snCancelado) t += "C";
  return t + SimNaoRetido(n.Servico.Valores.IssRetido) + Centavos(n.Servico.Valores.ValorServicos) +
         Centavos(n.Servico.Valores.ValorDeducoes);
}

std::string AssinaturaRps(dfe::TDFeSSL& ASSL, const std::string& ATexto) {
  // The text is converted to Windows-1252 before hashing, so the bytes hashed are the single-byte
  // form of the text.
  return ASSL.CalcHash(platform::Utf8ToCp1252(ATexto), dfe::TSSLDgst::dgstSHA1, dfe::TSSLHashOutput::outBase64, true);
}

std::string ValorCabecalho(double AValor) {
  std::string texto = dfe::FormatarDecimal(AValor, 2);
  // Only the first ".00" goes: 150.00 becomes "150", and 2.05 stays "2.05".
  const auto p = texto.find(".00");
  if (p != std::string::npos) texto.erase(p, 3);
  return texto;
}

}  // namespace nfse::campos
