#pragma once
// Namespace declarations in XML text, found without parsing (the text may be
// a SOAP envelope, a message escaped inside one, or a form part).
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The prefixed namespace declarations of the text whose value is empty
// (xmlns:p="" or xmlns:p='', also with the quotes escaped as entities, as a
// message carried as element text has them), as "xmlns:p", in the order they appear, each
// once. Namespaces in XML forbids them: a prefix can only be bound to a
// namespace name, never undeclared. (The default declaration xmlns="" is
// allowed and is not listed.)
std::vector<std::string> NameSpacesPrefixadosVazios(std::string_view texto);

// The root element of an XML document (the first start tag after the XML
// declaration, processing instructions, comments and a doctype) carries the
// default declaration with an empty value (xmlns="" or xmlns=''): the
// document put its root in no namespace on purpose or because the value it
// should have held was empty. False for a text that is not XML.
bool RaizSemNameSpacePorDeclaracaoVazia(std::string_view texto);

}  // namespace platform
