#pragma once
// Reading helpers of the fake tax services: the SOAP action of a request
// small reads of a libxml2 tree (element children, names, texts and
// attributes) and the check of a digit field, so every fake reads requests the same way.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <libxml/tree.h>

namespace fakes::soapxml {

// The action of a SOAP 1.2 request: the "action" parameter of the content
// type, else the SOAPAction header without its quotes.
std::string AcaoSoap(const std::string& contentType, const std::string& soapActionHeader);

// The element children of a node (none for a null node).
std::vector<xmlNodePtr> Filhos(xmlNodePtr no);
// The first element child with that local name; null when none.
xmlNodePtr Filho(xmlNodePtr no, const std::string& nome);
// Local name, namespace URI and prefix of a node; empty for a null node.
std::string Nome(xmlNodePtr no);
std::string Ns(xmlNodePtr no);
std::string Prefixo(xmlNodePtr no);
// The text content of a node; empty for a null node.
std::string Conteudo(xmlNodePtr no);
// An attribute's value; empty when absent.
std::string Atributo(xmlNodePtr no, const char* nome);

// True when the text holds only decimal digits, from `min` to `max` of them.
bool Digitos(const std::string& s, std::size_t min, std::size_t max);

// Reads the author of a request: a CNPJ (14 digits) or a CPF (11 digits) as
// the next field that `proximo` gives (null when the next field is not the
// one named); what is wrong or missing is offered to `erro`.
void LerCNPJouCPF(const std::function<xmlNodePtr(const std::string&)>& proximo, std::string& CNPJ, std::string& CPF,
                  const std::function<void(std::string)>& erro);

}  // namespace fakes::soapxml
