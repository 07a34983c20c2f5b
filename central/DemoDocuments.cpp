/*
 * Builds example fiscal documents as XML strings: NF-e and CT-e, both signed and wrapped with an
 * authorization protocol, and an unsigned NFS-e. The XML is written by string concatenation
 * through E, which escapes text, and G, which nests ready XML. Output is written in canonical
 * form: no empty-element tags, and only &, < and > escaped. That way the element that gets signed
 * can be rebuilt byte for byte, with its inherited namespace declared. Access keys come from
 * ChaveAcesso, with a modulo-11 check digit. Money goes through Centavos and Decimal, so amounts
 * are rounded to the cent before they are summed or written.
 */
#include "central/DemoDocuments.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "platform/Base64.h"
#include "platform/Hash.h"
#include "server/CNUtils.h"

namespace central::demo {

// Scales by 10^casas, rounds half away from zero with llround, and splits the result into integer
// and fraction, zero-padding the fraction. So 3.14159 at 2 places gives 314, written "3.14", and
// 0.05 gives 5, padded to "0.05". The sign comes from the rounded integer: -1.5 at 0 places gives
// "-2", while -0.004 at 2 places gives "0.00".
std::string Decimal(double v, int casas) {
  long long escala = 1;
  for (int i = 0; i < casas; ++i) escala *= 10;
  long long n = std::llround(v * static_cast<double>(escala));
  std::string sinal = n < 0 ? "-" : "";
  if (n < 0) n = -n;
  std::string inteiro = std::to_string(n / escala);
  if (casas == 0) return sinal + inteiro;
  std::string frac = std::to_string(n % escala);
  frac.insert(0, static_cast<size_t>(casas) - frac.size(), '0');
  return sinal + inteiro + "." + frac;
}

// Rounds to whole cents: 1.236 gives 123.6, then 124, then 1.24.
double Centavos(double v) { return static_cast<double>(std::llround(v * 100.0)) / 100.0; }

namespace {

const char* const kNsNFe = "http://www.portalfiscal.inf.br/nfe";
const char* const kNsCTe = "http://www.portalfiscal.inf.br/cte";
const char* const kNsDSig = "http://www.w3.org/2000/09/xmldsig#";
const char* const kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";

std::string Dec(double v, int casas) { return Decimal(v, casas); }

// Left-pads with zeros to `largura`, so Zeros(7, 3) is "007"; a longer number is kept whole.
std::string Zeros(long long v, int largura) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < largura) s.insert(0, static_cast<size_t>(largura) - s.size(), '0');
  return s;
}

// Text content as Canonical XML writes it, so that the document and its
// canonical form are the same bytes.
std::string Esc(const std::string& s) {
  // Quotes and apostrophes are left alone, so this output suits element text only, not attribute
  // values.
  std::string out;
  for (char c : s) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// E escapes its value; G does not, so only G may carry nested XML.
std::string E(const std::string& tag, const std::string& valor) {
  return "<" + tag + ">" + Esc(valor) + "</" + tag + ">";
}
// An element whose content is already XML.
std::string G(const std::string& tag, const std::string& conteudo) {
  return "<" + tag + ">" + conteudo + "</" + tag + ">";
}

std::tm Local(std::time_t t) {
  std::tm tm{};
  // localtime_r fills the caller's own struct rather than shared static storage.
  localtime_r(&t, &tm);
  return tm;
}

std::string Formata(std::time_t t, const char* formato) {
  std::tm tm = Local(t);
  char buf[40];
  // All formats used here fit well within the 40-byte buffer.
  std::strftime(buf, sizeof buf, formato, &tm);
  return buf;
}

std::string DataXml(std::time_t t) { return Formata(t, "%Y-%m-%d"); }


// The address group of an NF-e party, the phone last when there is one.
std::string EnderecoNFe(const Endereco& e) {
  // The complement is omitted when empty; the country code and name are written as constants.
  std::string x = E("xLgr", e.logradouro) + E("nro", e.numero);
  if (!e.complemento.empty()) x += E("xCpl", e.complemento);
  x += E("xBairro", e.bairro) + E("cMun", e.codigoMunicipio) + E("xMun", e.municipio) + E("UF", e.uf) +
       E("CEP", e.cep) + E("cPais", "1058") + E("xPais", "BRASIL");
  if (!e.fone.empty()) x += E("fone", e.fone);
  return x;
}

// TEndereco of the CT-e (remetente, destinatário): no phone, CEP before UF.
std::string EnderecoCTe(const Endereco& e) {
  std::string x = E("xLgr", e.logradouro) + E("nro", e.numero);
  if (!e.complemento.empty()) x += E("xCpl", e.complemento);
  return x + E("xBairro", e.bairro) + E("cMun", e.codigoMunicipio) + E("xMun", e.municipio) + E("CEP", e.cep) +
         E("UF", e.uf) + E("cPais", "1058") + E("xPais", "BRASIL");
}

// Running sums over all items of a note, read afterwards for the total group.
struct Impostos {
  double vBC = 0, vICMS = 0, vIPI = 0, vPIS = 0, vCOFINS = 0;
};

// The tax group of one item and the item's share of the totals.
std::string ImpostoItem(const ItemNota& item, Impostos& soma) {
  // For vProd 1000.00 with ICMS at 18 and IPI at 0: vICMS is 180.00 and vBC grows by 1000, IPI
  // goes in the IPINT group, PIS is 1000 × 0.0165 = 16.50, COFINS is 1000 × 0.076 = 76.00, and
  // vTotTrib is 272.50. Only items with ICMS add to vBC. The PIS and COFINS rates are fixed and
  // match the pPIS and pCOFINS texts written.
  const double vProd = item.Total();
  std::string icms;
  double vICMS = 0;
  if (item.aliquotaIcms > 0) {
    vICMS = Centavos(vProd * item.aliquotaIcms / 100.0);
    icms = G("ICMS00", E("orig", "0") + E("CST", "00") + E("modBC", "3") + E("vBC", Dec(vProd, 2)) +
                           E("pICMS", Dec(item.aliquotaIcms, 4)) + E("vICMS", Dec(vICMS, 2)));
    soma.vBC += vProd;
  } else {
    icms = G("ICMS40", E("orig", "0") + E("CST", "50"));
  }
  std::string ipi = E("cEnq", "999");
  double vIPI = 0;
  if (item.aliquotaIpi > 0) {
    vIPI = Centavos(vProd * item.aliquotaIpi / 100.0);
    ipi += G("IPITrib",
             E("CST", "50") + E("vBC", Dec(vProd, 2)) + E("pIPI", Dec(item.aliquotaIpi, 4)) + E("vIPI", Dec(vIPI, 2)));
  } else {
    ipi += G("IPINT", E("CST", "53"));
  }
  const double vPIS = Centavos(vProd * 0.0165), vCOFINS = Centavos(vProd * 0.076);
  soma.vICMS += vICMS;
  soma.vIPI += vIPI;
  soma.vPIS += vPIS;
  soma.vCOFINS += vCOFINS;
  return G("imposto", E("vTotTrib", Dec(vICMS + vIPI + vPIS + vCOFINS, 2)) + G("ICMS", icms) + G("IPI", ipi) +
                          G("PIS", G("PISAliq", E("CST", "01") + E("vBC", Dec(vProd, 2)) + E("pPIS", "1.6500") +
                                                    E("vPIS", Dec(vPIS, 2)))) +
                          G("COFINS", G("COFINSAliq", E("CST", "01") + E("vBC", Dec(vProd, 2)) +
                                                          E("pCOFINS", "7.6000") + E("vCOFINS", Dec(vCOFINS, 2)))));
}

std::string Protocolo(const std::string& grupo, const std::string& campoChave, const std::string& chave,
                      std::time_t emissao, const std::string& nProt, const std::string& digest,
                      const std::string& motivo) {
  // The receipt time is the emission time plus 75 seconds; digVal receives the digest handed in,
  // which callers compute over the signed canonical element.
  return "<" + grupo + " versao=\"4.00\"><infProt>" + E("tpAmb", "1") + E("verAplic", "SVRS202401151030") +
         E(campoChave, chave) + E("dhRecbto", DataHoraXml(emissao + 75)) + E("nProt", nProt) + E("digVal", digest) +
         E("cStat", "100") + E("xMotivo", motivo) + "</infProt></" + grupo + ">";
}

}  // namespace

// Quantity times unit price, rounded to cents: 3 × 1.333 = 3.999 becomes 4.00.
double ItemNota::Total() const { return Centavos(quantidade * valorUnitario); }

std::string CnpjComDigitos(const std::string& doze) {
  // The first check digit is taken over the twelve digits, the second over those twelve plus the
  // first, both by TCNUtils::Modulo11.
  std::string d1 = TCNUtils::Modulo11(doze);
  return doze + d1 + TCNUtils::Modulo11(doze + d1);
}

std::string CnpjMascarado(const std::string& c) {
  // "12345678901234" becomes "12.345.678/9012-34"; a text of any length other than 14 is returned
  // unchanged.
  if (c.size() != 14) return c;
  return c.substr(0, 2) + "." + c.substr(2, 3) + "." + c.substr(5, 3) + "/" + c.substr(8, 4) + "-" + c.substr(12);
}

int CodigoUF(const std::string& uf) {
  static const std::pair<const char*, int> kUFs[] = {
      {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17}, {"MA", 21}, {"PI", 22},
      {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27}, {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32},
      {"RJ", 33}, {"SP", 35}, {"PR", 41}, {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53}};
  // A case-sensitive linear search; any abbreviation not in the table throws
  // std::invalid_argument.
  for (const auto& [sigla, codigo] : kUFs)
    if (uf == sigla) return codigo;
  throw std::invalid_argument("UF desconhecida: " + uf);
}

std::string ChaveAcesso(const std::string& uf, std::time_t emissao, const std::string& cnpj, int modelo, int serie,
                        int numero, int codigoNumerico, int tipoEmissao) {
  // Fields in order: the UF code (2 digits), emission year and month as YYMM (4), the CNPJ, the
  // model (2), the series (3), the number (9), the emission type, and the numeric code (8). With a
  // 14-digit CNPJ and a one-digit type this is 43 digits; the check digit makes 44, so
  // chave.substr(43) is that digit.
  std::string k = std::to_string(CodigoUF(uf)) + Formata(emissao, "%y%m") + cnpj + Zeros(modelo, 2) + Zeros(serie, 3) +
                  Zeros(numero, 9) + std::to_string(tipoEmissao) + Zeros(codigoNumerico, 8);
  return k + TCNUtils::Modulo11(k);
}

// Local time, with the offset text appended as written rather than computed from the zone.
std::string DataHoraXml(std::time_t t) { return Formata(t, "%Y-%m-%dT%H:%M:%S") + "-03:00"; }
// The same local time with a space separator and no offset.
std::string DataHoraBanco(std::time_t t) { return Formata(t, "%Y-%m-%d %H:%M:%S"); }

Assinante::Assinante(platform::CertificateAndKey certificado)
    : certificado_(std::move(certificado)),
      certificadoBase64_(platform::EncodeBase64(certificado_.certificate.Der())) {}

std::string Assinante::Digest(const std::string& texto) {
  // The Base64 of the SHA-1 of the text's bytes, as written in DigestValue.
  return platform::EncodeBase64(platform::HashBytes(platform::HashAlgorithm::SHA1, texto));
}

std::string Assinante::Assinatura(const std::string& elementoCanonico, const std::string& id) const {
  // The SignedInfo body is built once. The bytes signed are that body inside a SignedInfo that
  // declares the signature namespace, which is its canonical form. The copy emitted declares
  // nothing because it inherits the namespace from Signature. Both must hold the same body for a
  // verifier to get the same bytes. Empty elements are written as start and end tag pairs, as
  // canonical XML writes them.
  const std::string corpo =
      std::string("<CanonicalizationMethod Algorithm=\"") + kC14N + "\"></CanonicalizationMethod>" +
      "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"></SignatureMethod>" +
      "<Reference URI=\"#" + id + "\"><Transforms>" +
      "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform>" +
      "<Transform Algorithm=\"" + kC14N + "\"></Transform></Transforms>" +
      "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"></DigestMethod>" +
      E("DigestValue", Digest(elementoCanonico)) + "</Reference>";
  // The canonical SignedInfo carries the signature's namespace, inherited
  // from the Signature element.
  std::istringstream canonico(std::string("<SignedInfo xmlns=\"") + kNsDSig + "\">" + corpo + "</SignedInfo>");
  // RSA over SHA-1 with the certificate's key, read from the canonical SignedInfo stream.
  const std::string valor =
      platform::EncodeBase64(platform::Sign(certificado_.key, platform::DigestKind::SHA1, canonico));
  return std::string("<Signature xmlns=\"") + kNsDSig + "\"><SignedInfo>" + corpo + "</SignedInfo>" +
         E("SignatureValue", valor) + "<KeyInfo><X509Data>" + E("X509Certificate", certificadoBase64_) +
         "</X509Data></KeyInfo></Signature>";
}

DocumentoGerado XmlNFe(const NotaFiscal& n, const Assinante& assinante) {
  const Parte& em = n.emitente;
  const Parte& de = n.destinatario;
  // Model 55. The check digit at the key's end also fills cDV below.
  const std::string chave =
      ChaveAcesso(em.endereco.uf, n.emissao, em.cnpj, 55, n.serie, n.numero, n.codigoNumerico, n.tipoEmissao);
  const std::string id = "NFe" + chave;
  // Sender and receiver in the same UF make idDest 1; otherwise it is 2.
  const bool interna = em.endereco.uf == de.endereco.uf;

  std::string ide = E("cUF", std::to_string(CodigoUF(em.endereco.uf))) + E("cNF", Zeros(n.codigoNumerico, 8)) +
                    E("natOp", n.naturezaOperacao) + E("mod", "55") + E("serie", std::to_string(n.serie)) +
                    E("nNF", std::to_string(n.numero)) + E("dhEmi", DataHoraXml(n.emissao)) +
                    E("dhSaiEnt", DataHoraXml(n.emissao + 1800)) + E("tpNF", "1") + E("idDest", interna ? "1" : "2") +
                    E("cMunFG", em.endereco.codigoMunicipio) + E("tpImp", "1") +
                    E("tpEmis", std::to_string(n.tipoEmissao)) + E("cDV", chave.substr(43)) + E("tpAmb", "1") +
                    E("finNFe", "1") + E("indFinal", "0") + E("indPres", "9") + E("indIntermed", "0") +
                    E("procEmi", "0") + E("verProc", "GESTAO 5.4.2");
  // Each referenced key adds one NFref group, after all the other ide fields.
  for (const auto& ref : n.referenciadas) ide += G("NFref", E("refNFe", ref));

  std::string emit = E("CNPJ", em.cnpj) + E("xNome", em.razao);
  // xFant is written only when the issuer has a trade name.
  if (!em.fantasia.empty()) emit += E("xFant", em.fantasia);
  emit += G("enderEmit", EnderecoNFe(em.endereco)) + E("IE", em.ie) + E("CRT", "3");
  std::string dest = E("CNPJ", de.cnpj) + E("xNome", de.razao) + G("enderDest", EnderecoNFe(de.endereco)) +
                     E("indIEDest", "1") + E("IE", de.ie);

  std::string det;
  Impostos soma;
  double vProd = 0;
  int nItem = 0;
  // Items are numbered from 1; each adds its rounded total to vProd and its taxes to soma through
  // ImpostoItem.
  for (const auto& it : n.itens) {
    ++nItem;
    const double total = it.Total();
    vProd += total;
    std::string prod = E("cProd", it.codigo) + E("cEAN", "SEM GTIN") + E("xProd", it.descricao) + E("NCM", it.ncm) +
                       E("CFOP", it.cfop) + E("uCom", it.unidade) + E("qCom", Dec(it.quantidade, 4)) +
                       E("vUnCom", Dec(it.valorUnitario, 10)) + E("vProd", Dec(total, 2)) + E("cEANTrib", "SEM GTIN") +
                       E("uTrib", it.unidade) + E("qTrib", Dec(it.quantidade, 4)) +
                       E("vUnTrib", Dec(it.valorUnitario, 10)) + E("indTot", "1");
    if (!it.pedido.empty()) prod += E("xPed", it.pedido) + E("nItemPed", std::to_string(it.itemPedido));
    det += "<det nItem=\"" + std::to_string(nItem) + "\">" + G("prod", prod) + ImpostoItem(it, soma) + "</det>";
  }
  // The product sum is rounded again after adding to drop floating drift. The note's value is
  // products plus IPI only: ICMS, PIS and COFINS are not added to vNF.
  vProd = Centavos(vProd);
  const double vNF = Centavos(vProd + soma.vIPI);
  const double vTrib = Centavos(soma.vICMS + soma.vIPI + soma.vPIS + soma.vCOFINS);
  std::string total =
      G("total",
        G("ICMSTot", E("vBC", Dec(soma.vBC, 2)) + E("vICMS", Dec(soma.vICMS, 2)) + E("vICMSDeson", "0.00") +
                         E("vFCP", "0.00") + E("vBCST", "0.00") + E("vST", "0.00") + E("vFCPST", "0.00") +
                         E("vFCPSTRet", "0.00") + E("vProd", Dec(vProd, 2)) + E("vFrete", "0.00") + E("vSeg", "0.00") +
                         E("vDesc", "0.00") + E("vII", "0.00") + E("vIPI", Dec(soma.vIPI, 2)) + E("vIPIDevol", "0.00") +
                         E("vPIS", Dec(soma.vPIS, 2)) + E("vCOFINS", Dec(soma.vCOFINS, 2)) + E("vOutro", "0.00") +
                         E("vNF", Dec(vNF, 2)) + E("vTotTrib", Dec(vTrib, 2))));

  std::string transp = E("modFrete", std::to_string(n.modalidadeFrete));
  // The carrier group is written only when the carrier has a CNPJ; the vehicle group only when a
  // plate is also given, taking the carrier's UF.
  if (!n.transportadora.cnpj.empty()) {
    const auto& t = n.transportadora;
    transp += G("transporta", E("CNPJ", t.cnpj) + E("xNome", t.razao) + E("IE", t.ie) +
                                  E("xEnder", t.endereco.logradouro + ", " + t.endereco.numero) +
                                  E("xMun", t.endereco.municipio) + E("UF", t.endereco.uf));
    if (!n.placa.empty()) transp += G("veicTransp", E("placa", n.placa) + E("UF", t.endereco.uf));
  }
  // Volumes are the summed quantities rounded up, and weights are multiples of them. Quantities
  // 2.5 and 1 give qVol "4", pesoL 5.250 and pesoB 5.600.
  double quantidade = 0;
  for (const auto& it : n.itens) quantidade += it.quantidade;
  transp += G("vol", E("qVol", Dec(std::ceil(quantidade), 0)) + E("esp", "VOLUMES") +
                         E("marca", em.fantasia.empty() ? "DIVERSAS" : em.fantasia) +
                         E("pesoL", Dec(quantidade * 1.5, 3)) + E("pesoB", Dec(quantidade * 1.6, 3)));

  std::string cobr, pag;
  // Every installment but the last is vNF divided evenly and rounded; the last takes what remains,
  // so they add up to vNF exactly. For 100.00 in 3 installments: 33.33, 33.33, 33.34, due 30, 60
  // and 90 days after emission. Zero or negative installments give a payment group of value zero
  // and no cobr group.
  if (n.parcelas > 0) {
    std::string dups;
    double restante = vNF;
    for (int p = 1; p <= n.parcelas; ++p) {
      const double valor = p == n.parcelas ? Centavos(restante) : Centavos(vNF / n.parcelas);
      restante -= valor;
      dups += G("dup",
                E("nDup", Zeros(p, 3)) + E("dVenc", DataXml(n.emissao + 86400L * 30 * p)) + E("vDup", Dec(valor, 2)));
    }
    cobr = G("cobr", G("fat", E("nFat", std::to_string(n.numero)) + E("vOrig", Dec(vNF, 2)) + E("vDesc", "0.00") +
                                  E("vLiq", Dec(vNF, 2))) +
                         dups);
    pag = G("pag", G("detPag", E("indPag", "1") + E("tPag", "15") + E("vPag", Dec(vNF, 2))));
  } else {
    pag = G("pag", G("detPag", E("indPag", "0") + E("tPag", "90") + E("vPag", "0.00")));
  }
  std::string infAdic;
  // The additional-info group appears only when there is complementary text; the approximate tax
  // total is appended to it.
  if (!n.informacoesComplementares.empty())
    infAdic = G("infAdic",
                E("infCpl", n.informacoesComplementares + " Valor aproximado dos tributos: R$ " + Dec(vTrib, 2) + "."));
  const std::string conteudo =
      G("ide", ide) + G("emit", emit) + G("dest", dest) + det + total + G("transp", transp) + cobr + pag + infAdic +
      G("infRespTec", E("CNPJ", CnpjComDigitos("274019880001")) + E("xContato", "SUPORTE GESTAO") +
                          E("email", "suporte@gestao.com.br") + E("fone", "2730201000"));
  // In the document, infNFe inherits its namespace from NFe. Its canonical form, which is what
  // gets signed and digested, declares that namespace itself. That is why canonico adds xmlns
  // while the emitted copy does not.
  const std::string atributos = "Id=\"" + id + "\" versao=\"4.00\"";
  const std::string canonico =
      std::string("<infNFe xmlns=\"") + kNsNFe + "\" " + atributos + ">" + conteudo + "</infNFe>";
  const std::string assinatura = assinante.Assinatura(canonico, id);
  DocumentoGerado r;
  r.chave = chave;
  r.valorTotal = vNF;
  // The protocol's digVal is the digest of the same canonical infNFe that the signature covers.
  r.xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"") + kNsNFe +
          "\" versao=\"4.00\"><NFe xmlns=\"" + kNsNFe + "\"><infNFe " + atributos + ">" + conteudo + "</infNFe>" +
          assinatura + "</NFe>" +
          Protocolo("protNFe", "chNFe", chave, n.emissao, n.protocolo, Assinante::Digest(canonico),
                    "Autorizado o uso da NF-e") +
          "</nfeProc>";
  return r;
}

DocumentoGerado XmlCTe(const Conhecimento& c, const Assinante& assinante) {
  const Parte& em = c.emitente;
  // Model 57; the start and end of the route are taken from the sender's and the receiver's
  // addresses.
  const std::string chave = ChaveAcesso(em.endereco.uf, c.emissao, em.cnpj, 57, c.serie, c.numero, c.codigoNumerico);
  const std::string id = "CTe" + chave;
  const auto& ini = c.remetente.endereco;
  const auto& fim = c.destinatario.endereco;
  const std::string ide =
      E("cUF", std::to_string(CodigoUF(em.endereco.uf))) + E("cCT", Zeros(c.codigoNumerico, 8)) + E("CFOP", c.cfop) +
      E("natOp", "PRESTACAO DE SERVICO DE TRANSPORTE") + E("mod", "57") + E("serie", std::to_string(c.serie)) +
      E("nCT", std::to_string(c.numero)) + E("dhEmi", DataHoraXml(c.emissao)) + E("tpImp", "1") + E("tpEmis", "1") +
      E("cDV", chave.substr(43)) + E("tpAmb", "1") + E("tpCTe", "0") + E("procEmi", "0") + E("verProc", "TMS 2.8") +
      E("cMunEnv", em.endereco.codigoMunicipio) + E("xMunEnv", em.endereco.municipio) + E("UFEnv", em.endereco.uf) +
      E("modal", "01") + E("tpServ", "0") + E("cMunIni", ini.codigoMunicipio) + E("xMunIni", ini.municipio) +
      E("UFIni", ini.uf) + E("cMunFim", fim.codigoMunicipio) + E("xMunFim", fim.municipio) + E("UFFim", fim.uf) +
      E("retira", "1") + E("indIEToma", "1") + G("toma3", E("toma", "3"));
  const std::string emit =
      E("CNPJ", em.cnpj) + E("IE", em.ie) + E("xNome", em.razao) +
      G("enderEmit", E("xLgr", em.endereco.logradouro) + E("nro", em.endereco.numero) +
                         E("xBairro", em.endereco.bairro) + E("cMun", em.endereco.codigoMunicipio) +
                         E("xMun", em.endereco.municipio) + E("CEP", em.endereco.cep) + E("UF", em.endereco.uf) +
                         E("fone", em.endereco.fone)) +
      E("CRT", "3");
  // Builds the sender or receiver group, with the name of its address group passed in.
  const auto parte = [](const Parte& p, const char* grupoEndereco) {
    return E("CNPJ", p.cnpj) + E("IE", p.ie) + E("xNome", p.razao) + G(grupoEndereco, EnderecoCTe(p.endereco));
  };
  // The service value is freight by weight plus toll, with ICMS computed on it: 1000.00 + 50.00 =
  // 1050.00, and at 12 the ICMS is 126.00.
  const double vTPrest = Centavos(c.valorFretePeso + c.valorPedagio);
  const double vICMS = Centavos(vTPrest * c.aliquotaIcms / 100.0);
  std::string docs;
  // Each transported NF-e key becomes one infNFe entry inside infDoc.
  for (const auto& k : c.notas) docs += G("infNFe", E("chave", k));
  const std::string conteudo =
      G("ide", ide) + G("compl", E("xObs", "Carga conferida no embarque. Entrega em horario comercial.")) +
      G("emit", emit) + G("rem", parte(c.remetente, "enderReme")) + G("dest", parte(c.destinatario, "enderDest")) +
      G("vPrest", E("vTPrest", Dec(vTPrest, 2)) + E("vRec", Dec(vTPrest, 2)) +
                      G("Comp", E("xNome", "FRETE PESO") + E("vComp", Dec(c.valorFretePeso, 2))) +
                      G("Comp", E("xNome", "PEDAGIO") + E("vComp", Dec(c.valorPedagio, 2)))) +
      G("imp", G("ICMS", G("ICMS00", E("CST", "00") + E("vBC", Dec(vTPrest, 2)) + E("pICMS", Dec(c.aliquotaIcms, 2)) +
                                         E("vICMS", Dec(vICMS, 2))))) +
      G("infCTeNorm",
        G("infCarga", E("vCarga", Dec(c.valorCarga, 2)) + E("proPred", c.produtoPredominante) +
                          G("infQ", E("cUnid", "01") + E("tpMed", "PESO BRUTO") + E("qCarga", Dec(c.pesoBruto, 4)))) +
            G("infDoc", docs) + "<infModal versaoModal=\"4.00\">" + G("rodo", E("RNTRC", c.rntrc)) + "</infModal>");
  const std::string atributos = "Id=\"" + id + "\" versao=\"4.00\"";
  const std::string canonico =
      std::string("<infCte xmlns=\"") + kNsCTe + "\" " + atributos + ">" + conteudo + "</infCte>";
  DocumentoGerado r;
  r.chave = chave;
  r.valorTotal = vTPrest;
  // infCTeSupl sits between infCte and Signature, outside the signed element, so it does not
  // change the digest.
  r.xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><cteProc xmlns=\"") + kNsCTe +
          "\" versao=\"4.00\"><CTe xmlns=\"" + kNsCTe + "\"><infCte " + atributos + ">" + conteudo + "</infCte>" +
          G("infCTeSupl", E("qrCodCTe", "https://dfe-portal.svrs.rs.gov.br/cte/qrCode?chCTe=" + chave + "&tpAmb=1")) +
          assinante.Assinatura(canonico, id) + "</CTe>" +
          Protocolo("protCTe", "chCTe", chave, c.emissao, c.protocolo, Assinante::Digest(canonico),
                    "Autorizado o uso do CT-e") +
          "</cteProc>";
  return r;
}

// The net value is the service value rounded to cents; ISS is not subtracted.
double ValorLiquidoNFSe(const NotaServico& n) { return Centavos(n.valorServicos); }

std::string XmlNFSe(const NotaServico& n) {
  // ISS is the service value times the rate: 2000.00 at 5 gives 100.00. This document carries no
  // signature.
  const double vIss = Centavos(n.valorServicos * n.aliquotaIss / 100.0);
  const auto endereco = [](const Endereco& e) {
    return G("Endereco", E("Endereco", e.logradouro) + E("Numero", e.numero) + E("Bairro", e.bairro) +
                             E("CodigoMunicipio", e.codigoMunicipio) + E("Uf", e.uf) + E("Cep", e.cep));
  };
  // The CpfCnpj group is built once and reused for the provider's identification, for Prestador
  // and for the cancellation.
  const std::string cnpj = [](const std::string& c) { return G("CpfCnpj", E("Cnpj", c)); }(n.prestador.cnpj);
  std::string inf =
      E("Numero", std::to_string(n.numero)) + E("CodigoVerificacao", n.codigoVerificacao) +
      E("DataEmissao", Formata(n.emissao, "%Y-%m-%dT%H:%M:%S")) +
      G("ValoresNfse", E("BaseCalculo", Dec(n.valorServicos, 2)) + E("Aliquota", Dec(n.aliquotaIss, 2)) +
                           E("ValorIss", Dec(vIss, 2)) + E("ValorLiquidoNfse", Dec(ValorLiquidoNFSe(n), 2))) +
      G("PrestadorServico", G("IdentificacaoPrestador", cnpj + E("InscricaoMunicipal", n.inscricaoMunicipalPrestador)) +
                                E("RazaoSocial", n.prestador.razao) + E("NomeFantasia", n.prestador.fantasia) +
                                endereco(n.prestador.endereco) +
                                G("Contato", E("Telefone", n.prestador.endereco.fone))) +
      G("OrgaoGerador", E("CodigoMunicipio", n.prestador.endereco.codigoMunicipio) + E("Uf", n.prestador.endereco.uf)) +
      G("DeclaracaoPrestacaoServico",
        "<InfDeclaracaoPrestacaoServico>" +
            G("Rps", G("IdentificacaoRps", E("Numero", std::to_string(n.numero)) + E("Serie", "1") + E("Tipo", "1")) +
                         E("DataEmissao", DataXml(n.emissao)) + E("Status", "1")) +
            E("Competencia", Formata(n.emissao, "%Y-%m-01")) +
            G("Servico", G("Valores", E("ValorServicos", Dec(n.valorServicos, 2)) + E("ValorIss", Dec(vIss, 2)) +
                                          E("Aliquota", Dec(n.aliquotaIss, 2))) +
                             E("IssRetido", "2") + E("ItemListaServico", n.itemListaServico) +
                             E("CodigoTributacaoMunicipio", n.codigoTributacaoMunicipio) +
                             E("Discriminacao", n.discriminacao) +
                             E("CodigoMunicipio", n.prestador.endereco.codigoMunicipio) + E("ExigibilidadeISS", "1") +
                             E("MunicipioIncidencia", n.prestador.endereco.codigoMunicipio)) +
            G("Prestador", cnpj + E("InscricaoMunicipal", n.inscricaoMunicipalPrestador)) +
            G("TomadorServico", G("IdentificacaoTomador", G("CpfCnpj", E("Cnpj", n.tomador.cnpj))) +
                                    E("RazaoSocial", n.tomador.razao) + endereco(n.tomador.endereco)) +
            E("OptanteSimplesNacional", "2") + E("IncentivoFiscal", "2") + "</InfDeclaracaoPrestacaoServico>");
  // The element Id is "nfse" followed by the number.
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CompNfse xmlns=\"http://www.abrasf.org.br/nfse.xsd\">"
      "<Nfse versao=\"2.02\"><InfNfse Id=\"nfse" +
      std::to_string(n.numero) + "\">" + inf + "</InfNfse></Nfse>";
  // A cancelled note gets a cancellation block dated one day after emission, placed after Nfse and
  // inside CompNfse.
  if (n.cancelada)
    xml += "<NfseCancelamento><Confirmacao><Pedido><InfPedidoCancelamento><IdentificacaoNfse>" +
           E("Numero", std::to_string(n.numero)) + cnpj + E("InscricaoMunicipal", n.inscricaoMunicipalPrestador) +
           E("CodigoMunicipio", n.prestador.endereco.codigoMunicipio) +
           "</IdentificacaoNfse><CodigoCancelamento>2</CodigoCancelamento></InfPedidoCancelamento></Pedido>" +
           E("DataHora", Formata(n.emissao + 86400, "%Y-%m-%dT%H:%M:%S")) + "</Confirmacao></NfseCancelamento>";
  return xml + "</CompNfse>";
}

}  // namespace central::demo
