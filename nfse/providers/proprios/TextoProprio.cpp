/*
 * Builds pieces of the own-layout messages: elements with escaped values, plain or typed as SOAP
 * strings; amounts with two decimals and no zero before the separator; and an element's content
 * found in a text, which the cleanup helpers look up.
 */
#include "nfse/providers/proprios/TextoProprio.h"

#include <cmath>
#include <cstdio>

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"

namespace nfse::proprio {

std::string Campo(std::string_view ANome, std::string_view AValor) {
  const std::string nome(ANome);
  return "<" + nome + ">" + mensagem::Escapar(AValor) + "</" + nome + ">";
}

std::string CampoTexto(std::string_view ANome, std::string_view AValor) {
  const std::string nome(ANome);
  return "<" + nome + " xsi:type=\"xsd:string\">" + mensagem::Escapar(AValor) + "</" + nome + ">";
}

std::string Valor2Casas(double AValor, char ASeparador) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", std::round(AValor * 100) / 100);
  std::string texto = buf;
  if (texto == "-0.00") texto = "0.00";
  // Drops the zero before the separator: 0.5 becomes "0.50", then ".50", then ",50" with ','. The
  // next line gives -0.5 as "-.50". A rounded -0.00 was already made "0.00", so it ends as ".00".
  if (texto.rfind("0.", 0) == 0) texto.erase(0, 1);
  if (texto.rfind("-0.", 0) == 0) texto.erase(1, 1);
  for (char& c : texto)
    if (c == '.') c = ASeparador;
  return texto;
}

std::string ConteudoDoElemento(std::string_view ATexto, std::string_view ANome) {
  return limpeza::ConteudoElementoOuVazio(ATexto, ANome);
}

}  // namespace nfse::proprio
