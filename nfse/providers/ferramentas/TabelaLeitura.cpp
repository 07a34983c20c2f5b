/*
 * Resolves a table row's path under an XML element or a JSON object, reads the text found as the
 * row's kind after its optional adjustment, and computes a note's derived totals.
 */
#include "nfse/providers/ferramentas/TabelaLeitura.h"

#include "dfe/core/XmlReader.h"

namespace nfse::leitura {

namespace {

dfe::TValorCampo Ler(std::string texto, dfe::TVORuTipoCampo ATipo, TAjusteLeitura AAjuste) {
  // The adjustment sees the text before the kind is parsed.
  if (AAjuste) texto = AAjuste(texto);
  return dfe::ObterConteudoDoTexto(texto, ATipo);
}

}  // namespace

dfe::TValorCampo ValorDoCampo(const dfe::TVORuXmlNode& ANo, std::string_view ACaminho, dfe::TVORuTipoCampo ATipo,
                              TAjusteLeitura AAjuste) {
  const dfe::TVORuXmlNode* no = &ANo;
  std::size_t inicio = 0;
  // Each slash-separated step descends one child: "valores/valor_total" finds valores, then
  // valor_total below it. A missing step leaves null, which ends the walk and reads as an empty
  // text.
  while (no && inicio <= ACaminho.size()) {
    std::size_t fim = ACaminho.find('/', inicio);
    if (fim == std::string_view::npos) fim = ACaminho.size();
    no = no->Childrens().FindAnyNs(std::string(ACaminho.substr(inicio, fim - inicio)));
    inicio = fim + 1;
  }
  return Ler(no ? no->Content() : std::string(), ATipo, AAjuste);
}

dfe::TValorCampo ValorDoCampo(const json::TJson& AObjeto, std::string_view ACaminho, dfe::TVORuTipoCampo ATipo,
                              TAjusteLeitura AAjuste) {
  // A JSON number read as a decimal kind keeps its value (its text may be
  // in exponent form).
  const json::TJson* v = json::MembroJson(AObjeto, ACaminho);
  // An adjusted field, or an integer or text kind, goes through the text instead.
  if (v && v->is_number() && !AAjuste && dfe::CasasDecimaisDoTipo(ATipo) > 0) return v->get<double>();
  return Ler(json::TextoJson(AObjeto, ACaminho), ATipo, AAjuste);
}

void CalcularTotais(TValores& v, bool ALiquido) {
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  if (ALiquido)
    v.ValorLiquidoNfse = v.ValorServicos - (v.RetencoesFederais + v.ValorDeducoes + v.DescontoCondicionado +
                                            v.DescontoIncondicionado + v.ValorIssRetido);
  // Example: services 1000, PIS 6.5, COFINS 30, IR 15 and CSLL 10 give withholdings of 61.5; with
  // discounts of 20 and 50 and ISS withheld of 25, the net value is 843.5 and the total is 930.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

}  // namespace nfse::leitura
