#pragma once
// Typed reads of the direct children of an element, by local name (any
// namespace prefix), as the NF-e event and consult readers use them: an
// absent child reads as empty text, 0 or a zero date.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlReader.h"

namespace dfe::nfe::leitura {

inline const TVORuXmlNode* Filho(const TVORuXmlNode& pai, std::string_view nome) {
  return pai.Childrens().FindAnyNs(nome);
}
// The trimmed text of the element itself.
inline std::string Texto(const TVORuXmlNode& no) { return ObterConteudoDoNo(&no, TVORuTipoCampo::tcStr).AsString(); }
inline std::string Texto(const TVORuXmlNode& pai, std::string_view nome) {
  return ObterConteudoDoNo(Filho(pai, nome), TVORuTipoCampo::tcStr).AsString();
}
inline int32_t Inteiro(const TVORuXmlNode& pai, std::string_view nome) {
  return static_cast<int32_t>(ObterConteudoDoNo(Filho(pai, nome), TVORuTipoCampo::tcInt).AsInteger());
}
inline int64_t Inteiro64(const TVORuXmlNode& pai, std::string_view nome) {
  return ObterConteudoDoNo(Filho(pai, nome), TVORuTipoCampo::tcInt64).AsInteger();
}
inline double DataHora(const TVORuXmlNode& pai, std::string_view nome) {
  return ObterConteudoDoNo(Filho(pai, nome), TVORuTipoCampo::tcDatHor).AsDateTime();
}
inline double Decimal(const TVORuXmlNode& pai, std::string_view nome, TVORuTipoCampo tipo) {
  return ObterConteudoDoNo(Filho(pai, nome), tipo).AsFloat();
}
inline std::string Atributo(const TVORuXmlNode& no, std::string_view nome) {
  return ObterConteudoDoAtributo(no.Attributes().GetItem(nome));
}

// Parses the text and hands its root element to `ler`: false for an empty
// text, a text that is no XML or has no root, and when `ler` throws (what it
// read before stays read); true otherwise. Never throws.
template <typename F>
bool LerDocumento(const std::string& texto, F&& ler) {
  if (texto.empty()) return false;
  try {
    TVORuXmlDocument doc;
    doc.LoadFromXml(texto);
    if (doc.Root() == nullptr) return false;
    ler(*doc.Root());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace dfe::nfe::leitura
