#pragma once
// The xmlsec1 program: the independent XML-DSig implementation the tests
// check our signatures against (and that signs documents ours must accept).
// A test that calls it needs it: when the program is missing the verdict is
// "Ausente", which no test may take for a pass.
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

enum class VeredictoXmlsec1 { Valida, Invalida, Ausente };

inline void PrintTo(VeredictoXmlsec1 v, std::ostream* os) {
  *os << (v == VeredictoXmlsec1::Valida ? "Valida" : v == VeredictoXmlsec1::Invalida ? "Invalida" : "Ausente");
}

struct ResultadoXmlsec1 {
  VeredictoXmlsec1 veredicto = VeredictoXmlsec1::Ausente;
  std::string saida;  // what xmlsec1 printed (of the first failing run)
};

// Whether the program can be run.
bool Xmlsec1Disponivel();
// The failure text of a test that needs the program and does not find it.
inline constexpr const char* kXmlsec1Ausente =
    "xmlsec1 não está instalado: os testes de assinatura precisam dele (scripts/install-deps)";

// Verifies every XML-DSig Signature of the document (one run per signature,
// each chosen by its position), trusting the authority of caPem and taking
// the "Id" attribute of the elements named in elementosId as identifiers.
// Valida only when every signature checks out.
ResultadoXmlsec1 VerificarComXmlsec1(const std::string& xml, const std::string& caPem,
                                     const std::vector<std::string>& elementosId = {"infEvento"});

// Signs a template (a document that holds an empty Signature) with the key
// and certificate given as PEM. Throws std::runtime_error with xmlsec1's
// output when it fails or is missing.
std::string AssinarComXmlsec1(const std::string& modelo, const std::string& chavePem, const std::string& certPem,
                              const std::vector<std::string>& elementosId = {"infEvento"});

// A document signed as its issuer signs it, its blanks and line breaks kept
// as they are: an enveloped signature (Canonical XML 1.0, RSA-SHA1) of the
// element `elementoId` whose Id is `id`, put as the last child of the last
// element `pai` ("</pai>"). Throws as AssinarComXmlsec1.
std::string AssinarEnvelopadoComXmlsec1(const std::string& xml, const std::string& pai, const std::string& elementoId,
                                        const std::string& id, const std::string& chavePem, const std::string& certPem);

}  // namespace testsupport
