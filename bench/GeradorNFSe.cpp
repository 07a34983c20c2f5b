/*
 * Builds NFS-e query replies in three layouts, ABRASF 2, ABRASF 1 under Ginfes namespaces, and São
 * Paulo's RetornoConsulta, each wrapped in a SOAP 1.1 envelope. TGerador owns one mt19937 and 350
 * issuers and hands out TNota values. Notas runs a fresh TGerador for each reply, passes every
 * note together with that same generator to a writer function, and records the count and first
 * note number in the TRespostaNFSe. The writers compose elements with El and escape free text with
 * Escapar. The assembled reply is then escaped into a single text element or, for ABRASF 2's
 * unescaped form, inserted as child elements.
 */
#include "GeradorNFSe.h"

#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

namespace bench {
namespace {

// The taking company: the consulting company of the benchmarks.
constexpr const char* kCnpjTomador = "11222333000181";
// The taking company's municipal registration, written in the ABRASF tomador block; São Paulo
// notes carry a different registration for the same company.
constexpr const char* kImTomador = "12345";

// Raw text with '&', '/' and accents; Escapar turns the ampersands into entities wherever a name
// is written, and the first 12 issuers take these names as they are.
const char* const kNomes[] = {
    "Construtora Alfa & Beta Ltda",        "Serviços Médicos São José S/A",    "Informática Ação Digital Ltda - ME",
    "Limpeza e Conservação Boa Vista",     "Escritório Contábil Três Irmãos",  "Transportes Irmãos Guimarães Ltda",
    "Clínica Odontológica Sorriso & Cia",  "Consultoria Tributária Ímpar EIRELI", "Manutenção Predial Ágil Ltda",
    "Segurança Patrimonial Águia S/A",     "Publicidade Criação & Mídia Ltda", "Laboratório de Análises Clínicas Vida",
};
const char* const kRuas[] = {"Rua das Flores", "Av. Brasil", "Rua São João", "Av. Paulista", "Rua Açaí",
                             "Travessa Ipê Amarelo", "Rua Dr. Luís Antônio", "Alameda Santos"};
const char* const kBairros[] = {"Centro", "Vila Nova", "Jardim Paulistano", "Bela Vista", "Consolação",
                                "São Cristóvão"};
// Each note's discriminacao text starts with one of these descriptions.
const char* const kServicos[] = {
    "Prestação de serviços de manutenção preventiva e corretiva de equipamentos de ar-condicionado",
    "Honorários advocatícios referentes ao contrato nº 2024/118 - assessoria trabalhista",
    "Serviços de limpeza, conservação e jardinagem das áreas comuns",
    "Licenciamento e suporte técnico de software de gestão (mensalidade)",
    "Consultoria em segurança do trabalho & treinamento de brigada de incêndio",
    "Serviços de vigilância patrimonial 24 h, postos diurno e noturno",
    "Exames laboratoriais de admissão e periódicos dos funcionários",
};

// An issuer with its own running NFS-e and RPS numbers, which each note it issues advances.
struct TEmissor {
  std::string cnpj, im, nome;
  std::string rua, bairro;
  int numero = 0;
  int proximaNfse = 0, proximoRps = 0;
};

std::string Numero(long long v) { return std::to_string(v); }

// Two decimals: 1234.5 gives "1234.50".
std::string Dinheiro(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

// Digits of a CNPJ with its check digits.
std::string Cnpj(unsigned base) {
  // Twelve digits: the base reduced below 10^8 and padded to eight digits, followed by 0001.
  char b[16];
  std::snprintf(b, sizeof b, "%08u0001", base % 100000000u);
  std::string s = b;
  auto dv = [&](int n) {
    // Weights for the second check digit over 13 digits; the first check digit uses the last 12 of
    // them, starting at 5.
    static const int p13[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const int* pesos = n == 12 ? p13 + 1 : p13;
    int soma = 0;
    for (int i = 0; i < n; ++i) soma += (s[static_cast<std::size_t>(i)] - '0') * pesos[i];
    // A remainder below 2 gives digit 0, any other 11 minus the remainder: remainder 7 gives 4.
    const int r = soma % 11;
    return static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
  };
  // The second check digit is computed over the first one, so these two calls must stay in this
  // order.
  s += dv(12);
  s += dv(13);
  return s;
}

// Replaces only the four characters &, <, > and "; every other byte, UTF-8 accents and apostrophes
// included, is copied. The reserve adds one eighth for the longer entities.
std::string Escapar(std::string_view t) {
  std::string r;
  r.reserve(t.size() + t.size() / 8);
  for (char c : t) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      default: r += c;
    }
  }
  return r;
}

// A free text of a note: escaped, or as written in a CDATA section.
std::string Texto(std::string_view t, bool cdata) {
  // CDATA keeps '<', '>' and '&' literal, so once parsed both forms carry the same characters; the
  // texts generated here contain no "]]>" that would end the section early.
  return cdata ? "<![CDATA[" + std::string(t) + "]]>" : Escapar(t);
}

// Content goes in as given, so callers escape text first; the reserve is exact: two names, the
// content, and the five characters of "<", ">", "</" and ">".
std::string El(std::string_view nome, std::string_view conteudo) {
  std::string r;
  r.reserve(nome.size() * 2 + conteudo.size() + 5);
  return r.append("<").append(nome).append(">").append(conteudo).append("</").append(nome).append(">");
}

// Base64-looking text of n characters (a signature value, a certificate).
std::string Base64(std::mt19937& rng, std::size_t n) {
  static constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r(n, 'A');
  // rng() % 64 picks each character; when n is above 2 the last one becomes '=', so a 28-character
  // digest ends in one padding sign.
  for (char& c : r) c = kAlfabeto[rng() % 64];
  if (n > 2) r[n - 1] = '=';
  return r;
}

// What the generators share: the issuers and the notes' values, in order.
struct TNota {
  // Points into TGerador's issuer list, which is filled only in the constructor, so the pointer
  // holds while that TGerador lives; Notas uses each note inside its loop.
  const TEmissor* emissor;
  long long numero, rps;
  int dia, hora;
  double valor, aliquota;
  // Free texts that contain '&', '<' and '>', written escaped or in CDATA by the writers.
  std::string discriminacao, outras;
  // True for about one note in 40.
  bool cancelada;
};

// Turns one seed into issuers and then notes; every draw goes through FRng, and Rng lends the same
// generator to the writers, so their signature draws fall between the draws of successive notes.
class TGerador {
 public:
  explicit TGerador(unsigned semente) : FRng(semente) {
    // A few hundred issuers, some much more frequent than others.
    for (unsigned i = 0; i < 350; ++i) {
      TEmissor e;
      e.cnpj = Cnpj(10000000u + i * 7919u);
      e.im = Numero(100000 + static_cast<long long>(i) * 37);
      e.nome = kNomes[i % std::size(kNomes)];
      if (i >= std::size(kNomes)) e.nome += " - Filial " + Numero(i);
      e.rua = kRuas[FRng() % std::size(kRuas)];
      e.bairro = kBairros[FRng() % std::size(kBairros)];
      e.numero = static_cast<int>(FRng() % 3000) + 1;
      // Starting numbers differ per issuer: NFS-e from 1 to 5000, RPS from 1 to 800.
      e.proximaNfse = static_cast<int>(FRng() % 5000) + 1;
      e.proximoRps = static_cast<int>(FRng() % 800) + 1;
      FEmissores.push_back(std::move(e));
    }
  }

  TNota Proxima() {
    // A skewed choice: the first issuers take most notes.
    const unsigned a = FRng() % FEmissores.size(), b = FRng() % FEmissores.size();
    TEmissor& e = FEmissores[std::min(a, b)];
    TNota n{};
    n.emissor = &e;
    // Post-increment: the note takes the current numbers and the issuer moves on, so each issuer's
    // notes are numbered consecutively.
    n.numero = e.proximaNfse++;
    n.rps = e.proximoRps++;
    // Day 1 to 28 and hour 7 to 20, so every timestamp falls within March 2024 business hours as
    // formatted by Data.
    n.dia = static_cast<int>(FRng() % 28) + 1;
    n.hora = static_cast<int>(FRng() % 14) + 7;
    // Value from 50.00 to 20049.99 in whole cents; rate of 2 to 5 percent in whole units.
    n.valor = static_cast<double>(FRng() % 2000000) / 100.0 + 50.0;
    n.aliquota = 2.0 + static_cast<double>(FRng() % 4);
    const char* servico = kServicos[FRng() % std::size(kServicos)];
    // Fields are separated by ';' and the text carries '<', '>' and '&', so the escaped and CDATA
    // forms differ from the raw bytes.
    n.discriminacao = std::string(servico) + ";Competência 03/2024 - ordem de serviço nº " + Numero(FRng() % 90000) +
                      ";Local: " + e.rua + ", " + Numero(e.numero) + " - " + e.bairro +
                      ";Valor aproximado dos tributos: R$ " + Dinheiro(n.valor * 0.1345) +
                      " (13,45%) - fonte IBPT;Pagamento em 30 dias <boleto> após o aceite & conferência.";
    n.outras = "Nota emitida conforme contrato " + Numero(FRng() % 1000) + "/2024 & aditivos. Retenção na fonte: " +
               (FRng() % 2 ? "sim" : "não") + ".";
    n.cancelada = FRng() % 40 == 0;
    return n;
  }

  // Lent to the writers, which draw signature text from the same sequence as the notes.
  std::mt19937& Rng() { return FRng; }

 private:
  std::mt19937 FRng;
  std::vector<TEmissor> FEmissores;
};

// The minute is dia·7 mod 60: day 10 gives minute 10, day 9 gives minute 03.
std::string Data(const TNota& n) {
  char b[32];
  std::snprintf(b, sizeof b, "2024-03-%02dT%02d:%02d:00", n.dia, n.hora, (n.dia * 7) % 60);
  return b;
}
std::string Dia(const TNota& n) {
  char b[16];
  std::snprintf(b, sizeof b, "2024-03-%02d", n.dia);
  return b;
}

// Digest of 28, signature value of 344 and certificate of 1200 characters, each ending in '='; uri
// is the Id of the signed element, referenced with a leading '#'.
std::string Assinatura(std::mt19937& rng, const std::string& uri) {
  return "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod "
         "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/><SignatureMethod "
         "Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference URI=\"#" +
         uri +
         "\"><Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/><Transform "
         "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms><DigestMethod "
         "Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>" +
         Base64(rng, 28) + "</DigestValue></Reference></SignedInfo><SignatureValue>" + Base64(rng, 344) +
         "</SignatureValue><KeyInfo><X509Data><X509Certificate>" + Base64(rng, 1200) +
         "</X509Certificate></X509Data></KeyInfo></Signature>";
}

// An Endereco nested in Endereco, as this layout writes it; the complement is Sala 1 to 40,
// derived from the street number.
std::string EnderecoAbrasf(const TEmissor& e) {
  return El("Endereco", El("Endereco", Escapar(e.rua)) + El("Numero", Numero(e.numero)) +
                            El("Complemento", "Sala " + Numero(e.numero % 40 + 1)) + El("Bairro", Escapar(e.bairro)) +
                            El("CodigoMunicipio", "3550308") + El("Uf", "SP") + El("Cep", "01310100"));
}

// cpfCnpj chooses whether the CNPJ is wrapped in CpfCnpj or written bare; both writers here pass
// true.
std::string TomadorAbrasf(bool cpfCnpj) {
  const std::string id = cpfCnpj ? El("CpfCnpj", El("Cnpj", kCnpjTomador)) : El("Cnpj", kCnpjTomador);
  return El("IdentificacaoTomador", id + El("InscricaoMunicipal", kImTomador)) +
         El("RazaoSocial", "Empresa Tomadora de Serviços S/A") +
         El("Endereco", El("Endereco", "Av. das Nações Unidas") + El("Numero", "12901") + El("Bairro", "Brooklin") +
                            El("CodigoMunicipio", "3550308") + El("Uf", "SP") + El("Cep", "04578000")) +
         El("Contato", El("Telefone", "1130405060") + El("Email", "fiscal@tomadora.com.br"));
}

// ABRASF 2 note: the NFS-e data with the RPS declaration nested at its end under its own Id, then
// the signature over the InfNfse Id, then a cancellation block for cancelled notes.
std::string CompNfseAbrasf2(const TNota& n, bool cdata, std::mt19937& rng) {
  const TEmissor& e = *n.emissor;
  const std::string idPrestador = El("CpfCnpj", El("Cnpj", e.cnpj)) + El("InscricaoMunicipal", e.im);
  // ISS is the value times the percent rate: 1000.00 at 3 gives 30.00. This layout writes Aliquota
  // as the percent, 3.00, while the other two write the fraction, 0.03.
  const double iss = n.valor * n.aliquota / 100;
  const std::string valores =
      El("ValorServicos", Dinheiro(n.valor)) + El("ValorDeducoes", "0.00") + El("ValorPis", Dinheiro(n.valor * 0.0065)) +
      El("ValorCofins", Dinheiro(n.valor * 0.03)) + El("ValorInss", "0.00") + El("ValorIr", Dinheiro(n.valor * 0.015)) +
      El("ValorCsll", Dinheiro(n.valor * 0.01)) + El("OutrasRetencoes", "0.00") +
      El("ValTotTributos", Dinheiro(n.valor * 0.1345)) + El("ValorIss", Dinheiro(iss)) +
      El("Aliquota", Dinheiro(n.aliquota)) + El("DescontoIncondicionado", "0.00") +
      El("DescontoCondicionado", "0.00");
  // Id of the declaration: rps, the RPS number and the issuer's CNPJ.
  const std::string idRps = "rps" + Numero(n.rps) + e.cnpj;
  const std::string declaracao =
      El("Rps", El("IdentificacaoRps", El("Numero", Numero(n.rps)) + El("Serie", "A") + El("Tipo", "1")) +
                    El("DataEmissao", Dia(n)) + El("Status", "1")) +
      El("Competencia", Dia(n)) +
      El("Servico", El("Valores", valores) + El("IssRetido", "2") + El("ItemListaServico", "07.10") +
                        El("CodigoCnae", "8121400") + El("CodigoTributacaoMunicipio", "071000") +
                        El("Discriminacao", Texto(n.discriminacao, cdata)) + El("CodigoMunicipio", "3550308") +
                        El("ExigibilidadeISS", "1") + El("MunicipioIncidencia", "3550308")) +
      El("Prestador", idPrestador) + El("TomadorServico", TomadorAbrasf(true)) +
      El("RegimeEspecialTributacao", "6") + El("OptanteSimplesNacional", "2") + El("IncentivoFiscal", "2");
  // The net value removes PIS 0.65%, COFINS 3%, IR 1.5% and CSLL 1%, 6.15% in all, hence the
  // factor 0.9385; NomeFantasia is the name up to its first space, or the whole name when it has
  // none.
  std::string inf =
      El("Numero", Numero(n.numero)) + El("CodigoVerificacao", "CV" + Numero(n.numero * 31 + n.rps)) +
      El("DataEmissao", Data(n)) + El("OutrasInformacoes", Texto(n.outras, cdata)) +
      El("ValoresNfse", El("BaseCalculo", Dinheiro(n.valor)) + El("Aliquota", Dinheiro(n.aliquota)) +
                            El("ValorIss", Dinheiro(iss)) + El("ValorLiquidoNfse", Dinheiro(n.valor * 0.9385))) +
      El("PrestadorServico", El("IdentificacaoPrestador", idPrestador) + El("RazaoSocial", Escapar(e.nome)) +
                                 El("NomeFantasia", Escapar(e.nome.substr(0, e.nome.find(' ')))) + EnderecoAbrasf(e) +
                                 El("Contato", El("Telefone", "11" + Numero(30000000 + e.numero)) +
                                                   El("Email", "nfse@emissor" + e.im + ".com.br"))) +
      El("OrgaoGerador", El("CodigoMunicipio", "3550308") + El("Uf", "SP")) +
      "<DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico Id=\"" + idRps + "\">" + declaracao +
      "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico>";
  // The signed Id joins nfse, the NFS-e number and the issuer's CNPJ, so it differs for each note.
  const std::string id = "nfse" + Numero(n.numero) + e.cnpj;
  std::string comp = "<CompNfse><Nfse versao=\"2.03\"><InfNfse Id=\"" + id + "\">" + inf + "</InfNfse>" +
                     Assinatura(rng, id) + "</Nfse>";
  // Only this layout writes the cancellation, after Nfse but inside CompNfse; cancelled notes in
  // ABRASF 1 look like any other.
  if (n.cancelada)
    comp += "<NfseCancelamento><Confirmacao><Pedido><InfPedidoCancelamento Id=\"canc" + Numero(n.numero) +
            "\"><IdentificacaoNfse><Numero>" + Numero(n.numero) + "</Numero>" + El("CpfCnpj", El("Cnpj", e.cnpj)) +
            "<CodigoMunicipio>3550308</CodigoMunicipio></IdentificacaoNfse><CodigoCancelamento>2</CodigoCancelamento>"
            "</InfPedidoCancelamento></Pedido><DataHora>2024-03-29T10:00:00</DataHora></Confirmacao>"
            "</NfseCancelamento>";
  return comp + "</CompNfse>";
}

// ABRASF 1 note: a flat InfNfse without a versao attribute, texts always escaped, Competencia as
// date and time rather than date, and no cancellation block.
std::string CompNfseAbrasf1(const TNota& n, std::mt19937& rng) {
  const TEmissor& e = *n.emissor;
  const double iss = n.valor * n.aliquota / 100;
  const std::string id = "nfse" + Numero(n.numero) + e.cnpj;
  const std::string inf =
      El("Numero", Numero(n.numero)) + El("CodigoVerificacao", "CV" + Numero(n.numero * 31 + n.rps)) +
      El("DataEmissao", Data(n)) +
      El("IdentificacaoRps", El("Numero", Numero(n.rps)) + El("Serie", "A") + El("Tipo", "1")) +
      El("DataEmissaoRps", Dia(n)) + El("NaturezaOperacao", "1") + El("RegimeEspecialTributacao", "6") +
      El("OptanteSimplesNacional", "2") + El("IncentivadorCultural", "2") + El("Competencia", Data(n)) +
      El("OutrasInformacoes", Escapar(n.outras)) +
      El("Servico",
         El("Valores", El("ValorServicos", Dinheiro(n.valor)) + El("ValorDeducoes", "0.00") +
                           El("ValorPis", Dinheiro(n.valor * 0.0065)) + El("ValorCofins", Dinheiro(n.valor * 0.03)) +
                           El("ValorInss", "0.00") + El("ValorIr", Dinheiro(n.valor * 0.015)) +
                           El("ValorCsll", Dinheiro(n.valor * 0.01)) + El("IssRetido", "2") +
                           El("ValorIss", Dinheiro(iss)) + El("OutrasRetencoes", "0.00") +
                           El("BaseCalculo", Dinheiro(n.valor)) + El("Aliquota", Dinheiro(n.aliquota / 100)) +
                           El("ValorLiquidoNfse", Dinheiro(n.valor * 0.9385)) +
                           El("DescontoIncondicionado", "0.00") + El("DescontoCondicionado", "0.00")) +
             El("ItemListaServico", "0710") + El("CodigoCnae", "8121400") +
             El("CodigoTributacaoMunicipio", "071000") + El("Discriminacao", Escapar(n.discriminacao)) +
             El("CodigoMunicipio", "3550308")) +
      El("ValorCredito", "0.00") +
      El("PrestadorServico", El("IdentificacaoPrestador", El("Cnpj", e.cnpj) + El("InscricaoMunicipal", e.im)) +
                                 El("RazaoSocial", Escapar(e.nome)) +
                                 El("NomeFantasia", Escapar(e.nome.substr(0, e.nome.find(' ')))) + EnderecoAbrasf(e) +
                                 El("Contato", El("Telefone", "11" + Numero(30000000 + e.numero)) +
                                                   El("Email", "nfse@emissor" + e.im + ".com.br"))) +
      El("TomadorServico", TomadorAbrasf(true)) + El("OrgaoGerador", El("CodigoMunicipio", "3550308") + El("Uf", "SP"));
  return "<CompNfse><Nfse><InfNfse Id=\"" + id + "\">" + inf + "</InfNfse>" + Assinatura(rng, id) + "</Nfse></CompNfse>";
}

// São Paulo note: xmlns="" takes NFe and its children out of the RetornoConsulta namespace. Status
// C with a cancellation date marks cancelled notes and N all others; Assinatura here is a
// 172-character Base64 text, not an XML signature.
std::string NFeSaoPaulo(const TNota& n, std::mt19937& rng) {
  const TEmissor& e = *n.emissor;
  const double iss = n.valor * n.aliquota / 100;
  return "<NFe xmlns=\"\">" + El("Assinatura", Base64(rng, 172)) +
         El("ChaveNFe", El("InscricaoPrestador", e.im) + El("NumeroNFe", Numero(n.numero)) +
                            El("CodigoVerificacao", "SP" + Numero(n.numero * 31 + n.rps))) +
         El("DataEmissaoNFe", Data(n)) + El("NumeroLote", Numero(n.rps / 10 + 1)) +
         El("ChaveRPS", El("InscricaoPrestador", e.im) + El("SerieRPS", "A") + El("NumeroRPS", Numero(n.rps))) +
         El("TipoRPS", "RPS") + El("DataEmissaoRPS", Dia(n)) + El("DataFatoGeradorNFe", Data(n)) +
         El("CPFCNPJPrestador", El("CNPJ", e.cnpj)) + El("RazaoSocialPrestador", Escapar(e.nome)) +
         El("EnderecoPrestador", El("TipoLogradouro", "R") + El("Logradouro", Escapar(e.rua)) +
                                     El("NumeroEndereco", Numero(e.numero)) +
                                     El("ComplementoEndereco", "SALA " + Numero(e.numero % 40 + 1)) +
                                     El("Bairro", Escapar(e.bairro)) + El("Cidade", "3550308") + El("UF", "SP") +
                                     El("CEP", "1310100")) +
         El("EmailPrestador", "nfse@emissor" + e.im + ".com.br") + El("StatusNFe", n.cancelada ? "C" : "N") +
         (n.cancelada ? El("DataCancelamento", "2024-03-29T10:00:00") : std::string()) + El("TributacaoNFe", "T") +
         El("OpcaoSimples", "0") + El("ValorServicos", Dinheiro(n.valor)) + El("ValorDeducoes", "0") +
         El("ValorPIS", Dinheiro(n.valor * 0.0065)) + El("ValorCOFINS", Dinheiro(n.valor * 0.03)) +
         El("ValorINSS", "0") + El("ValorIR", Dinheiro(n.valor * 0.015)) + El("ValorCSLL", Dinheiro(n.valor * 0.01)) +
         El("CodigoServico", "07498") + El("AliquotaServicos", Dinheiro(n.aliquota / 100)) +
         El("ValorISS", Dinheiro(iss)) + El("ValorCredito", "0") + El("ISSRetido", "false") +
         El("CPFCNPJTomador", El("CNPJ", kCnpjTomador)) + El("InscricaoMunicipalTomador", "12345678") +
         El("RazaoSocialTomador", "EMPRESA TOMADORA DE SERVIÇOS S/A") +
         El("EnderecoTomador", El("TipoLogradouro", "AV") + El("Logradouro", "DAS NAÇÕES UNIDAS") +
                                   El("NumeroEndereco", "12901") + El("Bairro", "BROOKLIN") + El("Cidade", "3550308") +
                                   El("UF", "SP") + El("CEP", "4578000")) +
         El("EmailTomador", "fiscal@tomadora.com.br") + El("Discriminacao", Escapar(n.discriminacao)) +
         El("ValorCargaTributaria", Dinheiro(n.valor * 0.1345)) + El("PercentualCargaTributaria", "13.45") +
         El("FonteCargaTributaria", "IBPT") + "</NFe>";
}

// Put in front of each document that is escaped into a text element, so the reader meets the
// declaration as text inside that element.
constexpr std::string_view kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// SOAP 1.1 namespace with a utf-8 declaration; corpo goes into the Body as it comes.
std::string EnvelopeSoap11(const std::string& corpo) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
         "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:xsi=\"http://www.w3.org/2001/"
         "XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>" +
         corpo + "</soap:Body></soap:Envelope>";
}

// The notes of a reply one after the other, as `escrever` writes each; the
// reply's count and first number in r.
template <class F>
std::string Notas(int notas, unsigned semente, TRespostaNFSe& r, F&& escrever) {
  // A fresh generator per reply, so one seed gives the same issuers and the same first note in
  // every layout; later notes differ, since an ABRASF writer draws 1572 signature characters per
  // note and the São Paulo writer 172.
  TGerador g(semente);
  std::string lista;
  for (int i = 0; i < notas; ++i) {
    const TNota n = g.Proxima();
    // primeiroNumero is the first note's NFS-e number as text; with no notes it is left as it was.
    if (i == 0) r.primeiroNumero = Numero(n.numero);
    lista += escrever(n, g.Rng());
  }
  r.notas = static_cast<std::size_t>(notas);
  return lista;
}

}  // namespace

// forma chooses between the reply escaped into outputXML with its own XML declaration and the
// reply inserted as child elements; the inserted form leaves the declaration out, since one cannot
// stand inside another document.
TRespostaNFSe GerarRespostaAbrasf2(int notas, TFormaResposta forma, bool textosEmCDATA, unsigned semente) {
  TRespostaNFSe r;
  const std::string lista = Notas(notas, semente, r, [&](const TNota& n, std::mt19937& rng) {
    return CompNfseAbrasf2(n, textosEmCDATA, rng);
  });
  const std::string resposta = "<ConsultarNfseServicoTomadoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\">"
                               "<ListaNfse>" + lista + "<ProximaPagina>false</ProximaPagina></ListaNfse>"
                               "</ConsultarNfseServicoTomadoResposta>";
  const std::string output = forma == TFormaResposta::Escapada ? Escapar(std::string(kDeclaracao) + resposta) : resposta;
  r.corpo = EnvelopeSoap11("<ns2:ConsultarNfseServicoTomadoResponse xmlns:ns2=\"http://nfse.abrasf.org.br\">"
                           "<outputXML>" + output + "</outputXML></ns2:ConsultarNfseServicoTomadoResponse>");
  return r;
}

// The ABRASF 1 reply is always escaped, declaration included, into the return element.
TRespostaNFSe GerarRespostaAbrasf1(int notas, unsigned semente) {
  TRespostaNFSe r;
  const std::string lista = Notas(notas, semente, r, &CompNfseAbrasf1);
  const std::string resposta = std::string(kDeclaracao) +
                               "<ns3:ConsultarNfseResposta xmlns:ns3=\"http://www.ginfes.com.br/servico_consultar_nfse_"
                               "resposta_v03.xsd\" xmlns:ns4=\"http://www.ginfes.com.br/tipos_v03.xsd\"><ListaNfse>" +
                               lista + "</ListaNfse></ns3:ConsultarNfseResposta>";
  r.corpo = EnvelopeSoap11("<ns1:ConsultarNfseV3Response xmlns:ns1=\"http://producao.ginfes.com.br\"><return>" +
                           Escapar(resposta) + "</return></ns1:ConsultarNfseV3Response>");
  return r;
}

namespace {
// The São Paulo document always travels escaped inside RetornoXML.
std::string RespostaSaoPaulo(const std::string& documento) {
  return EnvelopeSoap11("<ConsultaNFeRecebidasResponse xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><RetornoXML>" +
                        Escapar(documento) + "</RetornoXML></ConsultaNFeRecebidasResponse>");
}
}  // namespace

// A header with Sucesso true, followed by the notes, each NFe resetting the default namespace.
TRespostaNFSe GerarRespostaSaoPaulo(int notas, unsigned semente) {
  TRespostaNFSe r;
  const std::string lista = Notas(notas, semente, r, &NFeSaoPaulo);
  r.corpo = RespostaSaoPaulo(std::string(kDeclaracao) +
                             "<RetornoConsulta xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho xmlns=\"\" "
                             "Versao=\"1\"><Sucesso>true</Sucesso></Cabecalho>" +
                             lista + "</RetornoConsulta>");
  return r;
}

// The same successful reply with only the header and no NFe elements; the stored counts and
// numbers of a TRespostaNFSe are not involved.
std::string RespostaSaoPauloSemNotas() {
  return RespostaSaoPaulo(std::string(kDeclaracao) +
                          "<RetornoConsulta xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho xmlns=\"\" "
                          "Versao=\"1\"><Sucesso>true</Sucesso></Cabecalho></RetornoConsulta>");
}

}  // namespace bench
