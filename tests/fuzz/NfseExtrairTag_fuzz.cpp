// ExtrairTagXml, the NFS-e readers' way of taking one element out of a reply.
// Input: an options byte, a tag name (up to a 0xFF byte; the byte's low bits
// may instead pick one of the names the readers use) and the text.
// Invariants: the content found is a piece of the text; the element kept
// with its tags starts with "<" and ends with ">", and a leaf element's own
// content is the content found in the whole text; content put in an element
// of that name comes back as it was.
#include <algorithm>
#include <string>

#include "Alvo.h"
#include "Compressao.h"
#include "nfse/framework/Conversao.h"

namespace {

constexpr std::string_view kNomesTag[] = {"Numero", "NumeroRps", "Serie", "Cnpj", "CompNfse", "Nfse", "ListaMensagemRetorno",
                                       "Mensagem", "Codigo", "outputXML", "return"};

bool NomeSimples(std::string_view nome) {
  if (nome.empty()) return false;
  for (char c : nome)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

}  // namespace

ALVO_FUZZ(NfseExtrairTag) {
  if (dados.empty()) return;
  const unsigned opcoes = static_cast<unsigned char>(dados[0]);
  dados.remove_prefix(1);
  const auto partes = fuzz::Partes(dados);
  std::string_view nome = partes[0];
  std::string_view texto = partes.size() > 1 ? dados.substr(partes[0].size() + 1) : dados;
  if (opcoes & 0x80) {
    nome = kNomesTag[opcoes % std::size(kNomesTag)];
    texto = dados;
  }
  const bool prefixo = (opcoes & 1) != 0;

  const std::string conteudo = nfse::ExtrairTagXml(texto, nome, false, prefixo);
  EXIGIR(conteudo.empty() || texto.find(conteudo) != std::string_view::npos, "conteúdo que não é parte do texto");
  const std::string elemento = nfse::ExtrairTagXml(texto, nome, true, prefixo);
  if (!elemento.empty()) {
    EXIGIR(elemento.front() == '<' && elemento.back() == '>', "elemento sem as marcas: " + elemento);
    EXIGIR(texto.find(elemento) != std::string_view::npos, "elemento que não é parte do texto");
    // A leaf element (its two tags the only ones) read again on its own
    // gives the same content. (In malformed text the first tag of the name
    // may never close, and the search stops there; the element kept would
    // start elsewhere. The prefix is found in the text case-sensitively and
    // then matched without case, so odd letter cases are left out.)
    if (!prefixo && std::count(elemento.begin(), elemento.end(), '<') == 2)
      EXIGIR(nfse::ExtrairTagXml(elemento, nome, false, prefixo) == conteudo,
             "o conteúdo do elemento guardado não é o conteúdo achado");
  }

  if (NomeSimples(nome) && texto.find_first_of("<>") == std::string_view::npos) {
    const std::string posto =
        "<raiz-x><" + std::string(nome) + ">" + std::string(texto) + "</" + std::string(nome) + "></raiz-x>";
    EXIGIR(nfse::ExtrairTagXml(posto, nome, false, prefixo) == texto, "o conteúdo posto não volta");
  }
}
