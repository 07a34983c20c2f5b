#pragma once
// Small pieces the ABRASF bases build request messages and read replies
// with: a value escaped for element content, an element as text, and the
// first child of a node by local name with its trimmed text.
#include <string>
#include <string_view>

#include "dfe/core/XmlDocument.h"

namespace nfse::mensagem {

// "&", "<", ">", '"' and "'" as entities: a value typed by the user never
// changes the message's markup.
std::string Escapar(std::string_view valor);
// "<nome>conteudo</nome>" (the content as given).
std::string Elemento(const std::string& ANome, const std::string& AConteudo);
// "<nome>valor</nome>" with the value escaped.
std::string ElementoTexto(const std::string& ANome, std::string_view AValor);
// The first child of that local name (any prefix); nullptr for a null node.
dfe::TVORuXmlNode* Filho(const dfe::TVORuXmlNode* ANo, std::string_view ANome);
// The trimmed text of that child; empty when either is missing.
std::string Texto(const dfe::TVORuXmlNode* ANo, std::string_view ANome);

}  // namespace nfse::mensagem
