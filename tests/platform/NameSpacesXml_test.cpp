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

}  // namespace
}  // namespace platform
