#pragma once
// A reply of an NFS-e service with its answer in a CDATA section instead of
// escaped: the ABRASF 2.04 description allows both forms, and services send
// both. Built from a fixture reply that carries the answer escaped.
#include <string>
#include <string_view>
#include <utility>

namespace testnfse {

// The same reply with the answer that it carries escaped, as the text of an
// element ("outputXML", an operation's "...Result", "return"), in a CDATA
// section instead: the first element content that starts with escaped
// markup, its entities decoded one level.
inline std::string RespostaEmCDATA(const std::string& respostaEscapada) {
  const std::size_t marca = respostaEscapada.find("&lt;");
  const std::size_t inicio = marca == std::string::npos ? marca : respostaEscapada.rfind('>', marca);
  const std::size_t fim = marca == std::string::npos ? marca : respostaEscapada.find("</", marca);
  if (inicio == std::string::npos || fim == std::string::npos) return respostaEscapada;
  std::string resposta;
  const std::string_view escapada = std::string_view(respostaEscapada).substr(inicio + 1, fim - inicio - 1);
  for (std::size_t i = 0; i < escapada.size();) {
    bool trocou = false;
    for (const auto& [entidade, caractere] : {std::pair<std::string_view, char>{"&lt;", '<'}, {"&gt;", '>'},
                                              {"&quot;", '"'}, {"&apos;", '\''}, {"&#39;", '\''}, {"&amp;", '&'}})
      if (escapada.substr(i, entidade.size()) == entidade) {
        resposta += caractere;
        i += entidade.size();
        trocou = true;
        break;
      }
    if (!trocou) resposta += escapada[i++];
  }
  return respostaEscapada.substr(0, inicio + 1) + "<![CDATA[" + resposta + "]]>" + respostaEscapada.substr(fim);
}

}  // namespace testnfse
