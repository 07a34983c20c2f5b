#pragma once
// The seven request formats of the NFS-e web-service client: SOAP 1.1 and
// SOAP 1.2 envelopes, the message alone (NoSoap, Rest), a JSON object with
// user and password (Rest2), and the message as an uploaded file
// (Multi1, with user and password; Multi2). Each turns the message into the
// request body, takes the component's HTTP client, clears it and sets the
// header or content type its format needs.
#include <memory>
#include <string>
#include <vector>

#include "nfse/framework/WebserviceNFSe.h"

namespace nfse {

// The SOAP envelope namespaces of the published standards.
inline constexpr std::string_view kNameSpaceSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view kNameSpaceSoap12 = "http://www.w3.org/2003/05/soap-envelope";

class TVORuNFSeWebserviceSoap11 : public TVORuNFSeWebservice {
 public:
  TVORuNFSeWebserviceSoap11(TVORuNFSe* AOwner, TMetodo AMetodo, const std::string& AURL,
                            const std::string& AMethod = "POST", const std::string& AMimeType = "text/xml");

 protected:
  // "SOAPAction" header with the action unchanged (also when empty).
  std::string GerarEnvelope(const std::string& AMsg, const std::string& ASoapAction, const std::string& ASoapHeader,
                            const std::vector<std::string>& ANameSpace) override;
};

class TVORuNFSeWebserviceSoap12 : public TVORuNFSeWebservice {
 public:
  TVORuNFSeWebserviceSoap12(TVORuNFSe* AOwner, TMetodo AMetodo, const std::string& AURL,
                            const std::string& AMethod = "POST",
                            const std::string& AMimeType = "application/soap+xml");

 protected:
  // The action goes into the content type (";action=" and the quoted action).
  std::string GerarEnvelope(const std::string& AMsg, const std::string& ASoapAction, const std::string& ASoapHeader,
                            const std::vector<std::string>& ANameSpace) override;
};

class TVORuNFSeWebserviceNoSoap : public TVORuNFSeWebservice {
 public:
  TVORuNFSeWebserviceNoSoap(TVORuNFSe* AOwner, TMetodo AMetodo, const std::string& AURL,
                            const std::string& AMethod = "POST", const std::string& AMimeType = "text/xml");

 protected:
  std::string GerarEnvelope(const std::string& AMsg, const std::string& ASoapAction, const std::string& ASoapHeader,
                            const std::vector<std::string>& ANameSpace) override;
  // The reply has no SOAP body: taken as it is.
  std::string ExtrairBody(const std::string& ARetorno) override;
};

class TVORuNFSeWebserviceRest : public TVORuNFSeWebserviceNoSoap {
 public:
  TVORuNFSeWebserviceRest(TVORuNFSe* AOwner, TMetodo AMetodo, const std::string& AURL,
                          const std::string& AMethod = "POST", const std::string& AMimeType = "application/xml");

 protected:
  // The message in Windows-1252, no header.
  std::string GerarEnvelope(const std::string& AMsg, const std::string& ASoapAction, const std::string& ASoapHeader,
                            const std::vector<std::string>& ANameSpace) override;
};

class TVORuNFSeWebserviceRest2 : public TVORuNFSeWebserviceNoSoap {
 public:
  TVORuNFSeWebserviceRest2(TVORuNFSe* AOwner, TMetodo AMetodo, const std::string& AURL,
                           const std::string& AMethod = "POST", const std::string& AMimeType = "application/json");

 protected:
  // {"xml": message, "usuario": WSUser, "senha": WSSenha} in Windows-1252,
  // the message without line breaks; refuses an empty user or password.
  std::string GerarEnvelope(const std::string& AMsg, const std::string& ASoapAction, const std::string& ASoapHeader,
                            const std::vector<std::string>& ANameSpace) override;
};

class TVORuNFSeWebserviceMulti1 : public TVORuNFSeWebserviceNoSoap {
 public:
  // AMimeType is ignored: the content type is multipart/form-data with the
  // boundary (8 hexadecimal digits of a random number + "_Synapse_boundary").
  TVORuNFSeWebserviceMulti1(TVORuNFSe* AOwner, TMetodo AMetodo, const std::string& AURL,
                            const std::string& AMethod = "POST", const std::string& AMimeType = {});
  const std::string& Boundary() const { return FPBound; }

 protected:
  // Parts "login", "senha" and the file "f1"; refuses an empty user or password.
  std::string GerarEnvelope(const std::string& AMsg, const std::string& ASoapAction, const std::string& ASoapHeader,
                            const std::vector<std::string>& ANameSpace) override;

  std::string FPBound;
};

class TVORuNFSeWebserviceMulti2 : public TVORuNFSeWebserviceNoSoap {
 public:
  // Boundary "----=_Part_3_" + 8 hexadecimal digits of a random number.
  TVORuNFSeWebserviceMulti2(TVORuNFSe* AOwner, TMetodo AMetodo, const std::string& AURL,
                            const std::string& AMethod = "POST", const std::string& AMimeType = {});
  const std::string& Boundary() const { return FPBound; }

 protected:
  // One file part named after the saved request file.
  std::string GerarEnvelope(const std::string& AMsg, const std::string& ASoapAction, const std::string& ASoapHeader,
                            const std::vector<std::string>& ANameSpace) override;

  std::string FPBound;
};

// A client of the transport.
std::unique_ptr<TVORuNFSeWebservice> CriarClienteNFSe(TTransporteNFSe ATransporte, TVORuNFSe* AOwner,
                                                      TMetodo AMetodo, const std::string& AURL,
                                                      const std::string& AMethod, const std::string& AMimeType);

// A JSON string value (without the quotes): backslash, double quote and
// control characters escaped.
std::string EscaparJson(std::string_view texto);

}  // namespace nfse
