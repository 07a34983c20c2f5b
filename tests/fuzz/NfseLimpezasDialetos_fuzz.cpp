// The reply clean-up of each NFS-e dialect, in its order: the steps of the
// web table (TDialetoWebNFSe::Limpezas) of every provider class the program
// registers, gathered once from the providers themselves (so their own
// steps, kept inside their files, run too), and CIGA's client, which turns
// an HTML error page into a message list. The input is a class name, a 0xFF
// byte and the reply's body; a name no class has picks a chain by its bytes.
// Invariants:
// - no step raises;
// - a step given UTF-8 gives UTF-8, and after a recoding to UTF-8 the text
//   is UTF-8 whatever came in;
// - a reply that reads as XML still reads as XML once its entities are
//   decoded, wherever the chain does it;
// - CIGA: an HTML page (in UTF-8) becomes a message list that reads as XML.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Alvo.h"
#include "LeituraXml.h"
#include "Compressao.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/ProviderManager.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/framework/WebserviceNFSe.h"
#include "nfse/nacional/RegistroNacional.h"
#include "nfse/providers/abrasf1/CIGA.h"
#include "nfse/providers/RegistroProvedores.h"
#include "platform/Codepage.h"

namespace {

using fuzz::LeComoXml;
using namespace nfse;

// The dialect's web table, a protected member of every provider.
struct AcessoDialeto : TVORuNFSeProvider {
  static const TDialetoWebNFSe* De(const TVORuNFSeProvider& p) { return (p.*(&AcessoDialeto::DialetoWeb))(); }
};

struct Cadeia {
  std::string classe;  // the first class found with it
  std::vector<TLimpezaRetorno> passos;
  bool cIGA = false;
};

struct Cadeias {
  std::vector<Cadeia> lista;
  std::map<std::string, std::size_t, std::less<>> porClasse;

  Cadeias() {
    RegistrarProvedoresNFSe();
    RegistrarPadraoNacionalNFSe();
    TVORuNFSe componente;
    for (const TClasseProvedorNFSe& c : TVORuNFSeProviderManager::Classes()) {
      const TCriadorProvedorNFSe criador = TVORuNFSeProviderManager::CriadorDe(c);
      if (!criador) continue;
      const auto provedor = std::dynamic_pointer_cast<TVORuNFSeProvider>(criador(&componente, c.Classe));
      const TDialetoWebNFSe* web = provedor ? AcessoDialeto::De(*provedor) : nullptr;
      if (!web) continue;
      std::size_t i = 0;
      while (i < lista.size() && (lista[i].cIGA || lista[i].passos != web->Limpezas)) ++i;
      if (i == lista.size()) lista.push_back({c.Classe, web->Limpezas, false});
      porClasse.emplace(c.Classe, i);
    }
    porClasse["TVORuNFSeWebserviceCIGA"] = lista.size();
    lista.push_back({"TVORuNFSeWebserviceCIGA", {}, true});
  }

  const Cadeia& Escolhida(std::string_view nome) const {
    if (const auto it = porClasse.find(nome); it != porClasse.end()) return lista[it->second];
    std::size_t soma = 0;
    for (char c : nome) soma += static_cast<unsigned char>(c);
    return lista[soma % lista.size()];
  }
};

const Cadeias& Todas() {
  static const Cadeias c;
  return c;
}

}  // namespace

ALVO_FUZZ(NfseLimpezasDialetos) {
  const auto partes = fuzz::Partes(dados);
  if (partes.size() < 2) return;
  const Cadeia& cadeia = Todas().Escolhida(partes[0]);
  const std::string_view corpo = dados.substr(partes[0].size() + 1);
  std::string texto(corpo);
  try {
    if (cadeia.cIGA) {
      const std::string r = TVORuNFSeWebserviceCIGA::LimparRetornoCIGA(texto, texto);
      if (texto.find("<!DOCTYPE html>") != std::string::npos && platform::IsValidUtf8(texto))
        EXIGIR(LeComoXml(r), "página de erro que não virou uma lista de mensagens legível: " + r);
      return;
    }
    for (TLimpezaRetorno passo : cadeia.passos) {
      const bool utf8 = platform::IsValidUtf8(texto);
      const bool xml = passo == &limpeza::DecodificarEntidadesXml && LeComoXml(texto);
      texto = passo(texto);
      if (utf8) EXIGIR(platform::IsValidUtf8(texto), cadeia.classe + ": um passo deixou o texto fora de UTF-8");
      if (passo == &limpeza::RecodificarUtf8ComDeclaracao)
        EXIGIR(platform::IsValidUtf8(texto), cadeia.classe + ": texto recodificado que não é UTF-8");
      if (xml) EXIGIR(LeComoXml(texto), cadeia.classe + ": resposta legível que deixou de ser XML ao decodificar");
    }
  } catch (const fuzz::InvarianteViolada&) {
    throw;
  } catch (const std::exception& e) {
    EXIGIR(false, cadeia.classe + ": um passo de limpeza levantou: " + e.what());
  }
}
