#pragma once
// The data of one certificate, as the company register and the XML signer
// read it, and an owning list of them.
#include <memory>
#include <string>
#include <vector>

#include "dfe/core/DFeSSLTypes.h"
#include "platform/DateTime.h"

namespace dfe {

class TDadosCertificado {
 public:
  std::string NumeroSerie;  // upper-case hex, most significant byte first
  std::string ThumbPrint;   // SHA-1 of the certificate, upper-case hex
  std::string RazaoSocial;
  std::string CNPJ;  // CNPJ (14 digits) or CPF (11 digits) of the holder, or empty
  std::string Certificadora;
  platform::TDateTime DataVenc = 0;            // end of validity (local time)
  platform::TDateTime DataInicioValidade = 0;  // start of validity (local time)
  TSSLTipoCertificado Tipo = TSSLTipoCertificado::tpcDesconhecido;
  std::string DERBase64;

  const std::string& SubjectName() const { return FSubjectName; }
  // Also fills RazaoSocial and CNPJ from the common name.
  void SetSubjectName(const std::string& value);
  const std::string& IssuerName() const { return FIssuerName; }
  // Also fills Certificadora from the common name.
  void SetIssuerName(const std::string& value);

  void Clear();

  // Readers of the X.500 name texts.
  static std::string GetRazaoSocialFromSubjectName(const std::string& subjectName);
  static std::string GetCNPJFromSubjectName(const std::string& subjectName);
  static std::string GetCertificadoraFromIssuerName(const std::string& issuerName);

 private:
  std::string FSubjectName;
  std::string FIssuerName;
};

class TListaCertificados {
 public:
  // Appends an empty item and returns it.
  TDadosCertificado& New();
  // Appends the item and returns its index.
  int Add(std::unique_ptr<TDadosCertificado> item);
  // Throws std::out_of_range outside 0..Count()-1.
  TDadosCertificado& GetObject(int index) const;
  void SetObject(int index, std::unique_ptr<TDadosCertificado> item);
  TDadosCertificado& operator[](int index) const { return GetObject(index); }
  int Count() const { return static_cast<int>(FItems.size()); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TDadosCertificado>> FItems;
};

}  // namespace dfe
