#pragma once
// What a service unwraps from a request: the body (or each part of a
// multipart form), and inside it every document carried as text (escaped,
// in a CDATA section, as a JSON string, in Base64, gzip-compressed) down to
// the innermost ones. Each document found must be well formed (XML: one
// element, or several one after the other, as a layout joins its RPS) or
// valid (JSON); the first that is not is the request's fault.
#include <string>
#include <vector>

#include "fakes/FakeNFSe.h"

namespace testnfse {

struct TElementoAssinado {
  std::string Elemento;  // local name of the element that holds a ds:Signature
};

struct TMensagemDoServico {
  // Empty when every document found is well formed; else what is wrong.
  std::string Falha;
  // The XML documents found, outermost first (the body itself when it is
  // XML).
  std::vector<std::string> Documentos;
  // The local names of the root elements of those documents.
  std::vector<std::string> Raizes;
  // Every text value of the documents, as the service reads it (entities
  // decoded): element texts, attribute values and JSON strings.
  std::vector<std::string> Textos;
  // The local names of the elements that hold a signature as a child.
  std::vector<std::string> Assinados;

  bool TemTexto(const std::string& ATexto) const;
  bool TemAssinado(const std::string& AElemento) const;
  bool TemRaiz(const std::string& ARaiz) const;
};

// A text as the service takes it from a request: the body, or the parts of
// a form one after the other.
TMensagemDoServico MensagemDoServico(const fakes::RequisicaoNFSe& ARequisicao);
// The same for a text alone (a message the component built).
TMensagemDoServico MensagemDoTexto(const std::string& ATexto);

}  // namespace testnfse
