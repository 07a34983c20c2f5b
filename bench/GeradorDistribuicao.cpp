/*
 * Builds the distribution replies declared in the header from one seeded Mersenne Twister. Gerador
 * wraps the generator, and the free functions draw from it to compose access keys, addresses,
 * items, summaries and full notes as plain strings. GerarRespostasDistribuicao drives the loop:
 * for each reply it decides which documents are full notes, builds each document, gzip-compresses
 * and Base64-encodes it into a docZip element, and wraps the batch in a SOAP envelope while adding
 * sizes into TConjuntoRespostas. Every value comes from the one Gerador in call order, so moving,
 * adding or removing a draw anywhere changes every byte generated after it.
 */
#include "GeradorDistribuicao.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string_view>

#include "fakes/FakeDistribuicao.h"
#include "platform/Base64.h"

namespace bench {

namespace {

// Default namespace of every summary and full note, and also of retDistDFeInt in the envelope.
constexpr const char* kNsNFe = "http://www.portalfiscal.inf.br/nfe";

// Inserted into the XML without escaping, so each entry must already be valid element text; that
// is why the ampersand in one name is written as an entity.
const char* const kEmpresas[] = {"COMERCIAL ALVORADA LTDA",        "DISTRIBUIDORA PAULISTA DE ALIMENTOS SA",
                                 "METALURGICA SAO JORGE LTDA",     "FARMACIA &amp; DROGARIA BOA SAUDE LTDA",
                                 "ATACADO CENTRO-OESTE EIRELI",    "INDUSTRIA DE PLASTICOS NOVA ERA LTDA",
                                 "AUTO PECAS RODOVIA LTDA - EPP",  "PAPELARIA E INFORMATICA CENTRAL LTDA"};
const char* const kProdutos[] = {"PARAFUSO SEXTAVADO ACO INOX M8X40",   "CABO FLEXIVEL 2,5MM AZUL ROLO 100M",
                                 "ARROZ TIPO 1 PACOTE 5KG",             "OLEO LUBRIFICANTE 15W40 1L",
                                 "PAPEL SULFITE A4 75G CX 10 RESMAS",   "TONER COMPATIVEL 12A PRETO",
                                 "LUVA NITRILICA DESCARTAVEL CX 100UN", "ROLAMENTO RIGIDO DE ESFERAS 6204 2RS"};
const char* const kMunicipios[] = {"SAO PAULO", "CAMPINAS", "RIBEIRAO PRETO", "SOROCABA", "SANTOS"};
const char* const kRuas[] = {"RUA DAS INDUSTRIAS", "AVENIDA BRASIL", "RUA XV DE NOVEMBRO", "RODOVIA ANHANGUERA KM 104",
                             "AVENIDA PAULISTA"};

// The only source of randomness for the set; each draw advances the single mt19937, so results
// depend on the order of calls.
class Gerador {
 public:
  explicit Gerador(unsigned semente) : FRnd(semente) {}

  // Inclusive at both ends: Int(0, 9) can return 0 or 9. A new distribution is built for each
  // call; only FRnd carries state from one call to the next.
  int Int(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(FRnd); }

  // Each digit is drawn on its own, so leading zeros are possible; no check digit is added to the
  // CNPJs, IE numbers or phone digits made here.
  std::string Digitos(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + Int(0, 9));
    return s;
  }

  // Base64-looking text of n characters (signature values, certificates).
  std::string Base64(std::size_t n) {
    // Only the 64 Base64 characters; callers append '=' or '==' themselves, as in 27 characters
    // plus '=' for a 28-character digest.
    static constexpr std::string_view kAlfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s(n, 'A');
    for (char& c : s) c = kAlfabeto[static_cast<std::size_t>(Int(0, 63))];
    return s;
  }

  template <std::size_t N>
  const char* Um(const char* const (&lista)[N]) {
    // N is deduced from the array reference, so the index stays in 0..N-1 for any list passed.
    return lista[static_cast<std::size_t>(Int(0, static_cast<int>(N) - 1))];
  }

 private:
  std::mt19937 FRnd;
};

// Fixed decimals through %.*f: Valor(1.5) gives "1.50", Valor(3, 4) gives "3.0000".
std::string Valor(double v, int casas = 2) {
  char b[48];
  std::snprintf(b, sizeof b, "%.*f", casas, v);
  return b;
}

// An access key with its modulo-11 check digit.
std::string Chave(Gerador& g, const std::string& cnpj, int nNF) {
  char b[64];
  // The 43 digits before the check digit: six fixed digits, the 14-digit CNPJ, five fixed digits,
  // the note number padded to nine, one fixed digit and eight random digits. NFeProc later cuts
  // the random eight out at offset 35 and the check digit at 43.
  std::snprintf(b, sizeof b, "352405%s55001%09d1%08d", cnpj.c_str(), nNF, g.Int(10000000, 99999999));
  std::string chave = b;
  int soma = 0;
  int peso = 2;
  // Weights run 2, 3, ..., 9 from the rightmost digit and restart at 2 after 9.
  for (auto it = chave.rbegin(); it != chave.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  // A remainder of 0 or 1 gives check digit 0, any other 11 minus the remainder: a sum of 100
  // leaves 1 and gives 0, a sum of 105 leaves 6 and gives 5.
  const int resto = soma % 11;
  return chave + static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

// grupo names the wrapping element, so one layout serves both enderEmit and enderDest; the
// municipality code is constant while the municipality name is drawn.
std::string Endereco(Gerador& g, const char* grupo) {
  return std::string("<") + grupo + "><xLgr>" + g.Um(kRuas) + "</xLgr><nro>" + std::to_string(g.Int(1, 3999)) +
         "</nro><xBairro>DISTRITO INDUSTRIAL</xBairro><cMun>3550308</cMun><xMun>" + g.Um(kMunicipios) +
         "</xMun><UF>SP</UF><CEP>" + g.Digitos(8) + "</CEP><cPais>1058</cPais><xPais>BRASIL</xPais><fone>11" +
         g.Digitos(8) + "</fone></" + grupo + ">";
}

// Running sums over a note's items, filled by Item and read once for the total, billing and
// payment blocks.
struct Totais {
  double vProd = 0, vICMS = 0, vIPI = 0, vPIS = 0, vCOFINS = 0, vTrib = 0;
};

// Each item's taxes are fixed fractions of its product value, 18%, 5%, 1.65% and 7.6%: 2 units at
// 10.00 give vProd 20.00, vICMS 3.60, vIPI 1.00, vPIS 0.33, vCOFINS 1.52 and vTrib 6.45. The
// unrounded values go into t, so the note totals are rounded once when printed, not summed from
// the printed item figures.
std::string Item(Gerador& g, int n, Totais& t) {
  const double q = g.Int(1, 500);
  // A unit price from 1.50 to 2500.00 in whole cents.
  const double unit = g.Int(150, 250000) / 100.0;
  const double vProd = q * unit;
  const double vICMS = vProd * 0.18, vIPI = vProd * 0.05, vPIS = vProd * 0.0165, vCOFINS = vProd * 0.076;
  const double vTrib = vICMS + vIPI + vPIS + vCOFINS;
  t.vProd += vProd;
  t.vICMS += vICMS;
  t.vIPI += vIPI;
  t.vPIS += vPIS;
  t.vCOFINS += vCOFINS;
  t.vTrib += vTrib;
  // The same 13-digit code fills both cEAN and cEANTrib.
  const std::string ean = "789" + g.Digitos(10);
  return "<det nItem=\"" + std::to_string(n) + "\"><prod><cProd>" + g.Digitos(6) + "</cProd><cEAN>" + ean +
         "</cEAN><xProd>" + g.Um(kProdutos) + "</xProd><NCM>" + g.Digitos(8) + "</NCM><CFOP>5102</CFOP><uCom>UN</uCom>"
         "<qCom>" + Valor(q, 4) + "</qCom><vUnCom>" + Valor(unit, 10) + "</vUnCom><vProd>" + Valor(vProd) +
         "</vProd><cEANTrib>" + ean + "</cEANTrib><uTrib>UN</uTrib><qTrib>" + Valor(q, 4) + "</qTrib><vUnTrib>" +
         Valor(unit, 10) + "</vUnTrib><indTot>1</indTot><xPed>PC" + g.Digitos(6) + "</xPed></prod><imposto><vTotTrib>" +
         Valor(vTrib) + "</vTotTrib><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>" + Valor(vProd) +
         "</vBC><pICMS>18.0000</pICMS><vICMS>" + Valor(vICMS) + "</vICMS></ICMS00></ICMS><IPI><cEnq>999</cEnq>"
         "<IPITrib><CST>50</CST><vBC>" + Valor(vProd) + "</vBC><pIPI>5.0000</pIPI><vIPI>" + Valor(vIPI) +
         "</vIPI></IPITrib></IPI><PIS><PISAliq><CST>01</CST><vBC>" + Valor(vProd) + "</vBC><pPIS>1.6500</pPIS><vPIS>" +
         Valor(vPIS) + "</vPIS></PISAliq></PIS><COFINS><COFINSAliq><CST>01</CST><vBC>" + Valor(vProd) +
         "</vBC><pCOFINS>7.6000</pCOFINS><vCOFINS>" + Valor(vCOFINS) +
         "</vCOFINS></COFINSAliq></COFINS></imposto><infAdProd>LOTE " + g.Digitos(5) + " VALIDADE 12/2026</infAdProd>"
         "</det>";
}

std::string ResNFe(Gerador& g, const std::string& chave, const std::string& cnpj) {
  return std::string("<resNFe xmlns=\"") + kNsNFe + "\" versao=\"1.01\"><chNFe>" + chave + "</chNFe><CNPJ>" + cnpj +
         "</CNPJ><xNome>" + g.Um(kEmpresas) + "</xNome><IE>" + g.Digitos(12) +
         "</IE><dhEmi>2024-05-02T10:15:30-03:00</dhEmi><tpNF>1</tpNF><vNF>" + Valor(g.Int(1000, 9999999) / 100.0) +
         "</vNF><digVal>" + g.Base64(27) + "=</digVal><dhRecbto>2024-05-02T10:15:35-03:00</dhRecbto><nProt>1352" +
         g.Digitos(11) + "</nProt><cSitNFe>1</cSitNFe></resNFe>";
}

// Full note built as header, items, footer, signature and protocol, concatenated in that order;
// the header, signature reference and protocol all embed the same key, and nNF is the number
// already placed inside that key.
std::string NFeProc(Gerador& g, const std::string& chave, const std::string& cnpj, int nNF) {
  // Target size between 6 KB and 15 KB, drawn per note and reached only approximately.
  const std::size_t alvo = static_cast<std::size_t>(g.Int(6 * 1024, 15 * 1024));
  const std::string dhEmi = "2024-05-03T08:" + std::to_string(g.Int(10, 59)) + ":00-03:00";
  const std::string cabecalho =
      std::string("<nfeProc xmlns=\"") + kNsNFe + "\" versao=\"4.00\"><NFe xmlns=\"" + kNsNFe +
      "\"><infNFe Id=\"NFe" + chave + "\" versao=\"4.00\"><ide><cUF>35</cUF><cNF>" + chave.substr(35, 8) +
      "</cNF><natOp>VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS</natOp><mod>55</mod><serie>1</serie><nNF>" +
      std::to_string(nNF) + "</nNF><dhEmi>" + dhEmi + "</dhEmi><dhSaiEnt>" + dhEmi +
      "</dhSaiEnt><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>" +
      chave.substr(43) + "</cDV><tpAmb>1</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal><indPres>9</indPres>"
      "<procEmi>0</procEmi><verProc>ERP 5.2.14</verProc></ide><emit><CNPJ>" + cnpj + "</CNPJ><xNome>" +
      g.Um(kEmpresas) + "</xNome><xFant>FILIAL " + std::to_string(g.Int(1, 40)) + "</xFant>" +
      Endereco(g, "enderEmit") + "<IE>" + g.Digitos(12) + "</IE><CRT>3</CRT></emit><dest><CNPJ>" + g.Digitos(14) +
      "</CNPJ><xNome>" + g.Um(kEmpresas) + "</xNome>" + Endereco(g, "enderDest") +
      "<indIEDest>1</indIEDest><IE>" + g.Digitos(12) + "</IE><email>fiscal@cliente" + std::to_string(g.Int(1, 999)) +
      ".com.br</email></dest>";

  // Certificate length rounded down to a multiple of four characters, e.g. a draw of 1603 gives
  // 1600.
  const std::string certificado = g.Base64(static_cast<std::size_t>(g.Int(1600, 2400)) / 4 * 4);
  const std::string assinatura =
      "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod "
      "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/><SignatureMethod "
      "Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference URI=\"#NFe" + chave +
      "\"><Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/><Transform "
      "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms><DigestMethod "
      "Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>" + g.Base64(27) +
      "=</DigestValue></Reference></SignedInfo><SignatureValue>" + g.Base64(342) +
      "==</SignatureValue><KeyInfo><X509Data><X509Certificate>" + certificado +
      "</X509Certificate></X509Data></KeyInfo></Signature></NFe>";
  const std::string protocolo = "<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                                "<chNFe>" + chave + "</chNFe><dhRecbto>2024-05-03T08:20:11-03:00</dhRecbto><nProt>1352" +
                                g.Digitos(11) + "</nProt><digVal>" + g.Base64(27) +
                                "=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt>"
                                "</protNFe></nfeProc>";
  // The footer is built after the items, so fixo holds the sizes known at this point plus a fixed
  // margin of 1500 bytes in place of the footer.
  const std::size_t fixo = cabecalho.size() + assinatura.size() + protocolo.size() + 1500;

  // Items until the note reaches its size (at least one).
  std::string itens;
  Totais t;
  // Adds items while the running size plus 950 bytes stays within the target; the n == 1 clause
  // keeps one item even when the fixed parts alone already pass the target.
  for (int n = 1; n == 1 || fixo + itens.size() + 950 <= alvo; ++n) itens += Item(g, n, t);

  // The note value is products plus IPI, and the same figure is repeated in the invoice, the
  // instalment and the payment.
  const double vNF = t.vProd + t.vIPI;
  const std::string rodape =
      "<total><ICMSTot><vBC>" + Valor(t.vProd) + "</vBC><vICMS>" + Valor(t.vICMS) +
      "</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST>"
      "<vFCPSTRet>0.00</vFCPSTRet><vProd>" + Valor(t.vProd) + "</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg>"
      "<vDesc>0.00</vDesc><vII>0.00</vII><vIPI>" + Valor(t.vIPI) + "</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>" +
      Valor(t.vPIS) + "</vPIS><vCOFINS>" + Valor(t.vCOFINS) + "</vCOFINS><vOutro>0.00</vOutro><vNF>" + Valor(vNF) +
      "</vNF><vTotTrib>" + Valor(t.vTrib) + "</vTotTrib></ICMSTot></total><transp><modFrete>0</modFrete><transporta>"
      "<CNPJ>" + g.Digitos(14) + "</CNPJ><xNome>TRANSPORTADORA RAPIDA LTDA</xNome><IE>" + g.Digitos(12) +
      "</IE><xEnder>RODOVIA DOS BANDEIRANTES KM 22</xEnder><xMun>CAJAMAR</xMun><UF>SP</UF></transporta><vol><qVol>" +
      std::to_string(g.Int(1, 80)) + "</qVol><esp>CAIXA</esp><pesoL>" + Valor(g.Int(100, 90000) / 10.0, 3) +
      "</pesoL><pesoB>" + Valor(g.Int(100, 90000) / 10.0, 3) + "</pesoB></vol></transp><cobr><fat><nFat>" +
      std::to_string(nNF) + "</nFat><vOrig>" + Valor(vNF) + "</vOrig><vDesc>0.00</vDesc><vLiq>" + Valor(vNF) +
      "</vLiq></fat><dup><nDup>001</nDup><dVenc>2024-06-03</dVenc><vDup>" + Valor(vNF) +
      "</vDup></dup></cobr><pag><detPag><indPag>1</indPag><tPag>15</tPag><vPag>" + Valor(vNF) +
      "</vPag></detPag></pag><infAdic><infCpl>PEDIDO " + g.Digitos(7) +
      ". DOCUMENTO EMITIDO POR EMPRESA OPTANTE PELO REGIME DE LUCRO REAL. VALOR APROXIMADO DOS TRIBUTOS CONFORME LEI "
      "12.741/2012. MERCADORIA ENTREGUE NO ENDERECO DO DESTINATARIO; CONFERIR NO ATO DO RECEBIMENTO.</infCpl>"
      "</infAdic><infRespTec><CNPJ>" + g.Digitos(14) + "</CNPJ><xContato>SUPORTE ERP</xContato><email>suporte@erp"
      ".com.br</email><fone>1140041234</fone></infRespTec></infNFe>";
  return cabecalho + itens + rodape + assinatura + protocolo;
}

// NSUs are 15 digits with leading zeros: 4100001 becomes 000000004100001.
std::string Nsu(long long n) {
  char b[24];
  std::snprintf(b, sizeof b, "%015lld", n);
  return b;
}

}  // namespace

// NSUs and note numbers keep counting across replies: with the default 50 documents per reply the
// first reply holds NSUs 4100001 to 4100050 and note numbers 1001 to 1050, and the next reply
// starts at 4100051 and 1051.
TConjuntoRespostas GerarRespostasDistribuicao(int respostas, int documentosPorResposta, unsigned semente) {
  Gerador g(semente);
  TConjuntoRespostas c;
  // Starts at the largest size so the first full note sets it; with fewer than two documents per
  // reply no note is full and it stays at SIZE_MAX.
  c.menorNota = SIZE_MAX;
  long long nsu = 4100000;
  int nNF = 1000;
  for (int r = 0; r < respostas; ++r) {
    // Half summaries, half full notes, in a random order.
    std::vector<char> completa(static_cast<std::size_t>(documentosPorResposta), 0);
    // documentosPorResposta / 2 documents, rounded down, are full notes: 50 gives 25 of each kind,
    // 5 gives 2 full notes and 3 summaries.
    std::fill(completa.begin(), completa.begin() + documentosPorResposta / 2, 1);
    // Fisher–Yates shuffle drawing from g, so the order of kinds is fixed by the seed.
    for (std::size_t i = completa.size(); i > 1; --i)
      std::swap(completa[i - 1], completa[static_cast<std::size_t>(g.Int(0, static_cast<int>(i) - 1))]);

    // The reply's first NSU, used for maxNSU; ultNSU takes this reply's last NSU once the loop
    // ends.
    const long long primeiro = nsu + 1;
    std::string lote;
    for (const char nota : completa) {
      const std::string cnpj = g.Digitos(14);
      const std::string chave = Chave(g, cnpj, ++nNF);
      const std::string xml = nota ? NFeProc(g, chave, cnpj, nNF) : ResNFe(g, chave, cnpj);
      // Only full notes count towards menorNota and maiorNota; both kinds count towards
      // bytesDocumentos, which sums sizes before compression.
      if (nota) {
        c.menorNota = std::min(c.menorNota, xml.size());
        c.maiorNota = std::max(c.maiorNota, xml.size());
      }
      c.bytesDocumentos += xml.size();
      ++c.documentos;
      // The schema attribute follows the kind of document; the content is the output of
      // fakes::Gzip in Base64, which the benchmark's readers Base64-decode and then inflate.
      lote += "<docZip NSU=\"" + Nsu(++nsu) + "\" schema=\"" + (nota ? "procNFe_v4.00.xsd" : "resNFe_v1.01.xsd") +
              "\">" + platform::EncodeBase64(fakes::Gzip(xml)) + "</docZip>";
    }
    // The result element is nfeDistDFeInteresseResult, the first name DecodificarComOPrograma
    // looks for, with the batch last inside retDistDFeInt; the status, timestamp and version
    // fields are constants.
    c.envelopes.push_back(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""
        " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
        "<soap:Body><nfeDistDFeInteresseResponse xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe\">"
        "<nfeDistDFeInteresseResult><retDistDFeInt xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" versao=\"1.01\" xmlns=\"" + std::string(kNsNFe) +
        "\"><tpAmb>1</tpAmb><verAplic>1.7.6</verAplic><cStat>138</cStat><xMotivo>Documento(s) localizado(s)</xMotivo>"
        "<dhResp>2024-05-10T14:03:00-03:00</dhResp><ultNSU>" + Nsu(nsu) + "</ultNSU><maxNSU>" +
        Nsu(primeiro + 100000) + "</maxNSU><loteDistDFeInt>" + lote +
        "</loteDistDFeInt></retDistDFeInt></nfeDistDFeInteresseResult></nfeDistDFeInteresseResponse></soap:Body>"
        "</soap:Envelope>");
  }
  return c;
}

}  // namespace bench
