#include "platform/NameSpacesXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(NameSpacesPrefixadosVazios, DeclaracoesVaziasEntreAsOutras) {
  struct Caso {
    std::string texto;
    std::vector<std::string> vazios;
  };
  const std::vector<Caso> casos{
      {"<a xmlns:lot=\"\"/>", {"xmlns:lot"}},
      {"<a xmlns:p = '' xmlns:q=\"urn:q\"/>", {"xmlns:p"}},
      // Declared, or the default namespace undeclared (allowed): nothing.
      {"<a xmlns:p=\"urn:p\" xmlns=\"\"><b xmlns=''/></a>", {}},
      // In order of appearance, each prefix once.
      {"<e:Envelope xmlns:e=\"urn:e\" xmlns:x=\"\" xmlns:y=\"\"><x:b xmlns:x=\"\"/></e:Envelope>", {"xmlns:x", "xmlns:y"}},
      // A message carried escaped inside element text.
      {"<dados>&lt;m xmlns:ns2=&quot;&quot;&gt;&lt;/m&gt;</dados>", {"xmlns:ns2"}},
      {"<dados>&lt;m xmlns:ns2=\"\"&gt;</dados>", {"xmlns:ns2"}},
      // Not an attribute of its own, or no value.
      {"<a axmlns:p=\"\"/>", {}},
      {"<a>xmlns:p=\"\"</a>", {}},
      {"<a xmlns:=\"\"/>", {}},
      {"<a xmlns:p", {}},
      {"", {}},
  };
  for (const Caso& c : casos) EXPECT_EQ(NameSpacesPrefixadosVazios(c.texto), c.vazios) << c.texto;
}

TEST(RaizSemNameSpacePorDeclaracaoVazia, SoAraizEDeclaracaoPadraoVazia) {
  struct Caso {
    std::string texto;
    bool vazia;
  };
  const std::vector<Caso> casos{
      {"<ConsultarNfseEnvio xmlns=\"\"><Prestador/></ConsultarNfseEnvio>", true},
      {"<cabecalho versao=\"2.01\" xmlns=''><versaoDados>2.01</versaoDados></cabecalho>", true},
      {"<p:Envio xmlns:p=\"urn:p\" xmlns = \"\"/>", true},
      // After the declaration, a comment, a doctype and a BOM.
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- x --><!DOCTYPE a><a xmlns=\"\"/>", true},
      // A root in a namespace, or none declared at all.
      {"<a xmlns=\"urn:a\"><b xmlns=\"\"/></a>", false},
      {"<a versao=\"1\"><b/></a>", false},
      // Another attribute's empty value, a ">" or the name inside a value.
      {"<a versao=\"\" xmlns=\"urn:a\"/>", false},
      {"<a x=\"> xmlns=''\" xmlns=\"urn:a\"/>", false},
      {"<a xmlns:p=\"\"/>", false},
      // Not XML, or cut short.
      {"{\"xml\": \"<a xmlns=''/>\"}", false},
      {"", false},
      {"<a xmlns=\"", false},
  };
  for (const Caso& c : casos) EXPECT_EQ(RaizSemNameSpacePorDeclaracaoVazia(c.texto), c.vazia) << c.texto;
}

}  // namespace
}  // namespace platform
