#pragma once
// Base of the HTTP strategies of TDFeSSL: request and response bodies and
// headers, one exchange (Enviar) with the facade's uniform failure text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dfe {

class TDFeSSL;

// Header lines "Name: value"; adding a name already present replaces its line.
class THeaderList {
 public:
  void AddHeader(const std::string& name, const std::string& value);
  // Adds a raw line "Name: value" (replacing a line of the same name).
  void AddLine(const std::string& line);
  // The value of the named header, empty when absent (case-insensitive name).
  std::string Value(const std::string& name) const;
  void Insert(int index, const std::string& line) { FLines.insert(FLines.begin() + index, line); }
  void Clear() { FLines.clear(); }
  int Count() const { return static_cast<int>(FLines.size()); }
  const std::vector<std::string>& Lines() const { return FLines; }
  // Every line followed by CR LF.
  std::string Text() const;

 private:
  std::vector<std::string> FLines;
};

class TDFeSSLHttpClass {
 public:
  explicit TDFeSSLHttpClass(TDFeSSL& ADFeSSL);
  virtual ~TDFeSSLHttpClass();
  TDFeSSLHttpClass(const TDFeSSLHttpClass&) = delete;
  TDFeSSLHttpClass& operator=(const TDFeSSLHttpClass&) = delete;

  virtual const char* ClassName() const { return "TDFeSSLHttpClass"; }
  // A new strategy of the same class for the same facade (the send thread's).
  virtual std::unique_ptr<TDFeSSLHttpClass> NovaInstancia() const;

  virtual void PrepararRequisicao();
  virtual std::string LastErrorDesc();
  virtual void Execute();
  // May be called from another thread while an exchange runs.
  virtual void Abortar();

  void Clear();
  void HTTPMethod(const std::string& AMethod, const std::string& AURL);
  // One exchange: POST of ConteudoXML (GET when it is empty), with the
  // optional Authorization header; returns the response body. Any failure
  // raises EVORuDFeException with the "Erro Interno" text (a time-out its
  // subclass EVORuDFeExceptionTimeOut, with the same text).
  std::string Enviar(const std::string& ConteudoXML, const std::string& AURL,
                     const std::string& ASoapAction, const std::string& AMimeType,
                     const std::string& AAuthorizationHeader = {}, bool AValidateReturnCode = true);

  // Whether a code in InternalErrorCode means the exchange timed out.
  static bool CodigoDeTimeOut(int32_t code);

  std::string DataReq;   // request body bytes
  std::string DataResp;  // response body bytes
  THeaderList HeaderReq;
  THeaderList HeaderResp;
  std::string URL;
  std::string Method;
  std::string SoapAction;
  std::string MimeType;
  int32_t HTTPResultCode = 0;
  int32_t InternalErrorCode = 0;

 protected:
  TDFeSSL& FpDFeSSL;
};

}  // namespace dfe
