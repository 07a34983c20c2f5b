#pragma once
// A free text as people type it in a note: markup characters, an ampersand,
// both quotes and accented letters. Written into a document once escaped,
// as a service writes it, it must read back exactly as typed.
#include <string>
#include <vector>

namespace testnfse {

inline const std::string kTextoLivre = "Bloco <B> & \"aspas\" 'simples' ação";
inline const std::string kTextoLivreXml = "Bloco &lt;B&gt; &amp; &quot;aspas&quot; &#39;simples&#39; ação";

// The content of every element of the given names (without prefix or
// attributes: "<nome>...</nome>") replaced by ATexto.
inline std::string ComTexto(std::string xml, const std::vector<std::string>& nomes, const std::string& ATexto) {
  for (const std::string& nome : nomes) {
    const std::string abre = "<" + nome + ">", fecha = "</" + nome + ">";
    for (std::size_t p = xml.find(abre); p != std::string::npos; p = xml.find(abre, p + 1)) {
      const std::size_t inicio = p + abre.size();
      const std::size_t fim = xml.find(fecha, inicio);
      if (fim == std::string::npos) break;
      xml.replace(inicio, fim - inicio, ATexto);
    }
  }
  return xml;
}

}  // namespace testnfse
