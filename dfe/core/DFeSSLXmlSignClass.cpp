#include "dfe/core/DFeSSLXmlSignClass.h"

#include "dfe/core/DFeSSL.h"
#include "dfe/core/Exceptions.h"
#include "platform/Text.h"

namespace dfe {

TDFeSSLXmlSignClass::TDFeSSLXmlSignClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}

TDFeSSLXmlSignClass::~TDFeSSLXmlSignClass() = default;

std::string TDFeSSLXmlSignClass::Assinar(const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&) {
  throw EVORuDFeException(std::string(ClassName()) + ".Assinar, não implementado");
}

bool TDFeSSLXmlSignClass::Validar(const std::string&, const std::string&, std::string& MsgErro) {
  MsgErro.clear();
  throw EVORuDFeException(std::string("\"Validar\" não suportado em: ") + ClassName());
}

bool TDFeSSLXmlSignClass::VerificarAssinatura(const std::string&, std::string& MsgErro,
                                              const std::string&, const std::string&,
                                              const std::string&, const std::string&,
                                              const std::string&) {
  MsgErro.clear();
  throw EVORuDFeException(std::string("\"ValidarAssinatura\" não suportado em: ") + ClassName());
}

TSSLDgst TDFeSSLXmlSignClass::ObterAlgoritmoAssinatura(const std::string& ConteudoXML) const {
  auto find = [&](const std::string& ns) -> std::string {
    const std::string key = "SignatureMethod Algorithm=\"" + ns;
    auto p = ConteudoXML.find(key);
    if (p == std::string::npos) return {};
    p += key.size();
    auto end = ConteudoXML.find('"', p);
    return platform::LowerCase(ConteudoXML.substr(p, end == std::string::npos ? std::string::npos : end - p));
  };
  std::string nome = find("http://www.w3.org/2000/09/xmldsig#");
  if (nome.empty()) nome = find("http://www.w3.org/2001/04/xmldsig-more#");
  if (nome.empty()) throw EVORuDFeException("Não foi possivel recuperar o \"Digest Algorithm\" do XML");
  if (nome == "rsa-sha1") return TSSLDgst::dgstSHA1;
  if (nome == "rsa-sha256") return TSSLDgst::dgstSHA256;
  if (nome == "rsa-sha512") return TSSLDgst::dgstSHA512;
  throw EVORuDFeException("Digest Algorithm, \"" + nome + "\" não suportado");
}

}  // namespace dfe
