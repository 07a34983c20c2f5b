#pragma once
// Fiscal documents of the demonstration data: authorised NF-e (nfeProc 4.00)
// and CT-e (cteProc 4.00) in the public layouts, signed with the demo
// certificate (enveloped XML-DSig, Canonical XML 1.0, RSA-SHA1), and taken
// NFS-e in the ABRASF 2.02 form. The parties, items and values are made up
// for the demonstration; the structure, codes, totals and access keys follow
// the layouts so that a renderer or a reader sees complete documents.
#include <ctime>
#include <string>
#include <vector>

#include "platform/Pkcs12.h"

namespace central::demo {

struct Endereco {
  std::string logradouro, numero, complemento, bairro;
  std::string codigoMunicipio, municipio, uf, cep, fone;
};

struct Parte {
  std::string cnpj;  // digits
  std::string ie;
  std::string razao;
  std::string fantasia;
  Endereco endereco;
};

struct ItemNota {
  std::string codigo, descricao, ncm, cfop, unidade;
  double quantidade = 0;
  double valorUnitario = 0;
  double aliquotaIcms = 0;  // 0: ICMS suspended (CST 50)
  double aliquotaIpi = 0;   // 0: not taxed (CST 53)
  std::string pedido;       // the buyer's order number, empty when none
  int itemPedido = 0;

  double Total() const;  // quantity times unit value, to the cent
};

struct NotaFiscal {
  Parte emitente, destinatario;
  std::string naturezaOperacao;
  int numero = 0;
  int serie = 1;
  int codigoNumerico = 0;  // cNF, eight digits
  int tipoEmissao = 1;     // tpEmis: 1 normal, the others contingency forms
  std::time_t emissao = 0;
  std::vector<ItemNota> itens;
  Parte transportadora;  // empty CNPJ: no carrier
  int modalidadeFrete = 9;
  std::string placa;
  int parcelas = 1;                        // invoices; 0: paid in cash
  std::vector<std::string> referenciadas;  // access keys
  std::string informacoesComplementares;
  std::string protocolo;  // nProt, 15 digits
};

// What the demo data records about a generated note.
struct DocumentoGerado {
  std::string chave;
  std::string xml;
  double valorTotal = 0;
};

struct Conhecimento {
  Parte emitente, remetente, destinatario;
  std::string cfop;
  int numero = 0;
  int serie = 1;
  int codigoNumerico = 0;
  std::time_t emissao = 0;
  double valorFretePeso = 0;
  double valorPedagio = 0;
  double aliquotaIcms = 0;
  double valorCarga = 0;
  double pesoBruto = 0;
  std::string produtoPredominante;
  std::vector<std::string> notas;  // keys of the NF-e carried
  std::string rntrc;
  std::string protocolo;
};

struct NotaServico {
  Parte prestador, tomador;
  std::string inscricaoMunicipalPrestador;
  int numero = 0;
  std::string codigoVerificacao;
  std::time_t emissao = 0;
  std::string itemListaServico;  // "14.01"
  std::string codigoTributacaoMunicipio;
  std::string discriminacao;
  double valorServicos = 0;
  double aliquotaIss = 0;  // percent
  bool cancelada = false;
};

// A number with a fixed count of decimals and a point, whatever the locale.
std::string Decimal(double valor, int casas);
// Rounds to the cent, halves away from zero.
double Centavos(double valor);

// The digits of a CNPJ from its first twelve, with both check digits.
std::string CnpjComDigitos(const std::string& doze);
// "12.345.678/0001-90".
std::string CnpjMascarado(const std::string& cnpj);
// Access key of 44 digits: state, year and month, CNPJ, model, series,
// number, emission kind (1 unless given) and the numeric code, with the
// check digit.
std::string ChaveAcesso(const std::string& uf, std::time_t emissao, const std::string& cnpj, int modelo, int serie,
                        int numero, int codigoNumerico, int tipoEmissao = 1);
// Two-digit IBGE code of a state ("ES" -> 32); throws std::invalid_argument
// for an unknown state.
int CodigoUF(const std::string& uf);
// "yyyy-mm-ddThh:nn:ss-03:00" and "yyyy-mm-dd hh:nn:ss" of a moment.
std::string DataHoraXml(std::time_t t);
std::string DataHoraBanco(std::time_t t);

// Signs documents with the demo certificate.
class Assinante {
 public:
  explicit Assinante(platform::CertificateAndKey certificado);
  // The Signature element of the element whose canonical form is given
  // (its default namespace included), referenced by its Id.
  std::string Assinatura(const std::string& elementoCanonico, const std::string& id) const;
  // The Base64 SHA-1 digest of a text.
  static std::string Digest(const std::string& texto);

 private:
  platform::CertificateAndKey certificado_;
  std::string certificadoBase64_;
};

DocumentoGerado XmlNFe(const NotaFiscal& nota, const Assinante& assinante);
DocumentoGerado XmlCTe(const Conhecimento& cte, const Assinante& assinante);
std::string XmlNFSe(const NotaServico& nota);
double ValorLiquidoNFSe(const NotaServico& nota);

}  // namespace central::demo
