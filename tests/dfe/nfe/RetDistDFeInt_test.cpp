/*
 * Tests the reading of a distribution reply into header fields and a list of docZip items. Each
 * item is decoded from Base64, decompressed, classified by its schema and parsed into a summary,
 * an event or a full document. Replies come from a fake that writes the XML for a family, and Ler
 * loads that text into a TRetDistDFeInt and reads it. The cases cover conversion of the reply time
 * to UTC and 64-bit NSUs. They also cover errors that stay with one document, an unknown schema
 * that stops the reading, self-closed docZip elements and decompression limits checked against
 * peak memory. Further cases test the helpers that accept gzip, zlib, bare deflate, ZIP and Base64
 * with line breaks.
 */
#include <gtest/gtest.h>

#include "dfe/core/Exceptions.h"
#include "dfe/nfe/Descompactacao.h"
#include "dfe/nfe/RetDistDFeInt.h"
#include "fakes/FakeDistribuicao.h"
#include "platform/Base64.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "platform/Zip.h"
#include "support/PicoDeMemoria.h"

namespace nfe_RetDistDFeInt_test {

namespace {

using namespace dfe;
using fakes::FamiliaDist;

const std::string kChave = "35240511222333000181550010000001231123456786";
const std::string kCNPJ = "11222333000181";
constexpr std::string_view kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Any tpDFe other than "NFe" selects the CTe family; EXPECT_TRUE records a failed read without
// aborting, so the caller still gets the object.
std::unique_ptr<TRetDistDFeInt> Ler(const fakes::RespostaDistribuicao& r, const char* tpDFe = "NFe") {
  auto ret = std::make_unique<TRetDistDFeInt>(tpDFe);
  ret->Leitor().Arquivo = r.Xml(std::string(tpDFe) == "NFe" ? FamiliaDist::NFe : FamiliaDist::CTe);
  EXPECT_TRUE(ret->LerXml());
  return ret;
}

// Builds a reply with cStat 138, ultNSU 12 and maxNSU 20 around the given documents; tests that
// need other NSUs overwrite them afterwards.
fakes::RespostaDistribuicao Resposta138(std::vector<fakes::DocDistribuido> docs) {
  fakes::RespostaDistribuicao r;
  r.cStat = 138;
  r.xMotivo = "Documento(s) localizado(s)";
  r.ultNSU = "000000000000012";
  r.maxNSU = "000000000000020";
  r.docs = std::move(docs);
  return r;
}

TEST(RetDistDFeInt, CabecalhoSemDocumentos) {
  fakes::RespostaDistribuicao r;
  r.dhResp = "2024-05-10T14:03:00-03:00";
  auto ret = Ler(r);
  EXPECT_EQ(ret->versao, "1.01");
  EXPECT_EQ(ret->tpAmb, TpcnTipoAmbiente::taHomologacao);
  EXPECT_EQ(ret->verAplic, "1.7.6");
  // With no documents the fake's reply has cStat 137.
  EXPECT_EQ(ret->cStat, 137);
  EXPECT_EQ(ret->xMotivo, "Nenhum documento localizado");
  // dhResp keeps the clock time as written, while dhRespUTC adds the offset: 14:03 at -03:00
  // becomes 17:03.
  EXPECT_EQ(ret->dhResp, platform::EncodeDate(2024, 5, 10) + platform::EncodeTime(14, 3, 0, 0));
  EXPECT_EQ(ret->dhRespUTC, platform::EncodeDateTime(2024, 5, 10, 17, 3, 0));
  EXPECT_EQ(ret->docZip.Count(), 0);
  // XML holds the reply text exactly as it was read.
  EXPECT_EQ(ret->XML, ret->Leitor().Arquivo);
}

// The moment of the reply in UTC, whatever zone the service writes; a time
// without zone is Brasília's.
TEST(RetDistDFeInt, MomentoDaRespostaEmUTC) {
  // Each case pairs a written time with the UTC moment expected from it.
  struct {
    const char* dhResp;
    platform::TDateTime utc;
  } casos[] = {
      {"2024-05-10T14:03:00-03:00", platform::EncodeDateTime(2024, 5, 10, 17, 3, 0)},
      {"2024-05-10T23:30:00-04:00", platform::EncodeDateTime(2024, 5, 11, 3, 30, 0)},
      {"2024-05-10T14:03:00Z", platform::EncodeDateTime(2024, 5, 10, 14, 3, 0)},
      {"2024-05-10T22:00:00", platform::EncodeDateTime(2024, 5, 11, 1, 0, 0)},
      {"", 0},
  };
  for (const auto& c : casos) {
    fakes::RespostaDistribuicao r;
    r.dhResp = c.dhResp;
    // The empty case is sent as a single space, and a blank time must give a zero UTC moment.
    if (!*c.dhResp) r.dhResp = " ";
    auto ret = Ler(r);
    // In the -04:00 case, 23:30 plus four hours crosses midnight to 03:30 on the 11th. In the case
    // without a zone, 22:00 gains three hours and becomes 01:00 on the 11th.
    EXPECT_EQ(ret->dhRespUTC, c.utc) << c.dhResp;
  }
}

TEST(RetDistDFeInt, RespostaSemRetDistDFeInt) {
  TRetDistDFeInt ret("NFe");
  ret.Leitor().Arquivo = "<html><body>Service Unavailable</body></html>";
  // Text without the reply element makes LerXml return false and leaves cStat, xMotivo and docZip
  // in their empty state.
  EXPECT_FALSE(ret.LerXml());
  EXPECT_EQ(ret.cStat, 0);
  EXPECT_EQ(ret.xMotivo, "");
  EXPECT_EQ(ret.docZip.Count(), 0);
}

// NSUs above 2^31 are kept exactly as written and read back as 64-bit numbers.
TEST(RetDistDFeInt, NSUAcimaDe32Bits) {
  auto r = Resposta138({fakes::DocGzip("000003000000001", "resNFe_v1.01.xsd", fakes::XmlResNFe(kChave, kCNPJ, "A"))});
  r.ultNSU = "000003000000001";
  r.maxNSU = "000003000000007";
  auto ret = Ler(r);
  // 3000000001 exceeds 2^31, so the numeric accessors must return 64-bit values, while the NSU
  // string keeps its leading zeros.
  EXPECT_EQ(ret->ultNSUNumero(), 3000000001LL);
  EXPECT_EQ(ret->maxNSUNumero(), 3000000007LL);
  EXPECT_EQ(ret->docZip.Items(0).NSU, "000003000000001");

  // A non-numeric maxNSU still reads without error; only asking for its number throws.
  r.maxNSU = "abc";
  auto ruim = Ler(r);
  EXPECT_THROW(ruim->maxNSUNumero(), EVORuDFeException);
}

TEST(RetDistDFeInt, ResumoDeNotaEEventoCompleto) {
  // One gzip summary of a note and one gzip full event, in NSU order.
  auto ret = Ler(Resposta138({
      fakes::DocGzip("000000000000011", "resNFe_v1.01.xsd", fakes::XmlResNFe(kChave, kCNPJ, "FORNECEDOR &amp; FILHOS")),
      fakes::DocGzip("000000000000012", "procEventoNFe_v1.00.xsd", fakes::XmlProcEventoNFe(kChave, "210210", 1)),
  }));
  ASSERT_EQ(ret->docZip.Count(), 2);

  const auto& res = ret->docZip.Items(0);
  EXPECT_EQ(res.schema, TSchemaDFe::schresNFe);
  EXPECT_EQ(res.NSU, "000000000000011");
  EXPECT_TRUE(res.Erro.empty());
  // Each item's XML is the decompressed text with the UTF-8 declaration placed in front.
  EXPECT_EQ(res.XML, std::string(kDeclaracao) + fakes::XmlResNFe(kChave, kCNPJ, "FORNECEDOR &amp; FILHOS"));
  EXPECT_EQ(res.resDFe.chDFe, kChave);
  EXPECT_EQ(res.resDFe.CNPJCPF, kCNPJ);
  // The entity stays escaped in XML but is decoded in xNome.
  EXPECT_EQ(res.resDFe.xNome, "FORNECEDOR & FILHOS");
  EXPECT_EQ(res.resDFe.IE, "110042490114");
  EXPECT_EQ(res.resDFe.dhEmi, platform::EncodeDate(2024, 5, 2) + platform::EncodeTime(10, 15, 30, 0));
  EXPECT_EQ(res.resDFe.tpNF, TpcnTipoNFe::tnSaida);
  EXPECT_DOUBLE_EQ(res.resDFe.vNF, 1500.50);
  EXPECT_EQ(res.resDFe.nProt, "135240000000001");
  EXPECT_EQ(res.resDFe.cSitDFe, TSituacaoDFe::snAutorizado);

  const auto& ev = ret->docZip.Items(1);
  EXPECT_EQ(ev.schema, TSchemaDFe::schprocEventoNFe);
  EXPECT_TRUE(ev.XML.starts_with(std::string(kDeclaracao) + "<procEventoNFe"));
  const auto& p = ev.procEvento;
  // The Id is "ID", the event type, the key and a two-digit sequence, so sequence 1 gives "01".
  EXPECT_EQ(p.Id, "ID210210" + kChave + "01");
  EXPECT_EQ(p.cOrgao, 91);
  EXPECT_EQ(p.tpEvento, TpcnTpEvento::teManifDestCiencia);
  EXPECT_EQ(p.nSeqEvento, 1);
  EXPECT_EQ(p.chDFe, kChave);
  EXPECT_EQ(p.verEvento, "1.00");
  EXPECT_EQ(p.detEvento().versao, "1.00");
  EXPECT_EQ(p.detEvento().descEvento, "Ciencia da Operacao");
  EXPECT_EQ(p.RetinfEvento().cStat, 135);
  EXPECT_EQ(p.RetinfEvento().nProt, "891240000000004");
  EXPECT_EQ(p.RetinfEvento().CNPJDest, kCNPJ);
  EXPECT_EQ(p.RetinfEvento().tpEvento, TpcnTpEvento::teManifDestCiencia);
  EXPECT_EQ(p.RetinfEvento().dhRegEvento, platform::EncodeDate(2024, 5, 4) + platform::EncodeTime(9, 0, 3, 0));
}

TEST(RetDistDFeInt, NotaCompletaEResumoDeEvento) {
  auto ret = Ler(Resposta138({
      fakes::DocZlib("000000000000013", "procNFe_v4.00.xsd", fakes::XmlNFeProc(kChave, kCNPJ, "EMITENTE SA", 101)),
      fakes::DocGzip("000000000000014", "resEvento_v1.01.xsd", fakes::XmlResEventoNFe(kChave, "210210", 1)),
  }));
  ASSERT_EQ(ret->docZip.Count(), 2);
  const auto& nota = ret->docZip.Items(0);
  EXPECT_EQ(nota.schema, TSchemaDFe::schprocNFe);
  EXPECT_TRUE(nota.XML.starts_with(std::string(kDeclaracao) + "<nfeProc"));
  // The summary fields of a full note are filled from inside nfeProc.
  EXPECT_EQ(nota.resDFe.chDFe, kChave);
  EXPECT_EQ(nota.resDFe.xNome, "EMITENTE SA");
  EXPECT_EQ(nota.resDFe.IE, "110042490114");
  EXPECT_DOUBLE_EQ(nota.resDFe.vNF, 250.0);
  EXPECT_EQ(nota.resDFe.nProt, "135240000000002");
  // The protocol status given to the fake, 101 here, ends as snCancelado.
  EXPECT_EQ(nota.resDFe.cSitDFe, TSituacaoDFe::snCancelado);

  const auto& res = ret->docZip.Items(1).resEvento;
  EXPECT_EQ(ret->docZip.Items(1).schema, TSchemaDFe::schresEvento);
  EXPECT_EQ(res.tpEvento, TpcnTpEvento::teManifDestCiencia);
  EXPECT_EQ(res.nSeqEvento, 1);
  EXPECT_EQ(res.cOrgao, 91);
  // Accented characters survive decompression and parsing.
  EXPECT_EQ(res.xEvento, "Ciência da Operação");
  EXPECT_EQ(res.chDFe, kChave);
}

TEST(RetDistDFeInt, NotaSemDhEmiEProtocoloNaoMapeado) {
  std::string xml = fakes::XmlNFeProc(kChave, kCNPJ, "X", 135);
  const auto de = xml.find("<dhEmi>");
  // Replaces the whole dhEmi element with a date-only dEmi; the 8 is the length of "</dhEmi>".
  xml.replace(de, xml.find("</dhEmi>") + 8 - de, "<dEmi>2019-03-05</dEmi>");
  auto ret = Ler(Resposta138({fakes::DocGzip("1", "procNFe_v4.00.xsd", xml)}));
  // A date-only emission is read with a time of zero, and a status of 135 yields snAutorizado.
  EXPECT_EQ(ret->docZip.Items(0).resDFe.dhEmi, platform::EncodeDate(2019, 3, 5));
  EXPECT_EQ(ret->docZip.Items(0).resDFe.cSitDFe, TSituacaoDFe::snAutorizado);
}

// A corrupt or truncated document is an error of that document alone.
TEST(RetDistDFeInt, DocumentoCorrompidoNaoImpedeOsDemais) {
  const std::string gz = fakes::Gzip(fakes::XmlResNFe(kChave, kCNPJ, "B"));
  std::string adulterado = gz;
  // XOR with 0x55 flips bits in the middle byte of a stream that is otherwise valid.
  adulterado[adulterado.size() / 2] ^= 0x55;
  // Items 2 to 5 carry a stream cut in half, the bit-flipped stream, a fixed Base64 string and
  // empty content.
  auto ret = Ler(Resposta138({
      fakes::DocGzip("000000000000001", "resNFe_v1.01.xsd", fakes::XmlResNFe(kChave, kCNPJ, "A")),
      {"000000000000002", "resNFe_v1.01.xsd", platform::EncodeBase64(gz.substr(0, gz.size() / 2))},
      {"000000000000003", "resNFe_v1.01.xsd", platform::EncodeBase64(adulterado)},
      {"000000000000004", "resNFe_v1.01.xsd", "bm90IGNvbXByZXNzZWQ="},
      {"000000000000005", "resNFe_v1.01.xsd", ""},
      fakes::DocGzip("000000000000006", "resNFe_v1.01.xsd", fakes::XmlResNFe(kChave, kCNPJ, "F")),
  }));
  ASSERT_EQ(ret->docZip.Count(), 6);
  EXPECT_EQ(ret->docZip.Items(0).resDFe.xNome, "A");
  // Each failing item keeps empty XML and an error that names its NSU.
  for (int i = 1; i <= 4; ++i) {
    const auto& item = ret->docZip.Items(i);
    EXPECT_TRUE(item.XML.empty()) << i;
    EXPECT_NE(item.Erro.find("Documento NSU " + item.NSU), std::string::npos) << item.Erro;
  }
  // The last item is read after four failures, so one error does not stop the loop.
  EXPECT_TRUE(ret->docZip.Items(5).Erro.empty());
  EXPECT_EQ(ret->docZip.Items(5).resDFe.xNome, "F");
}

TEST(RetDistDFeInt, EsquemaDesconhecidoInterrompeALeitura) {
  auto r = Resposta138({fakes::DocGzip("1", "resNFe_v1.01.xsd", fakes::XmlResNFe(kChave, kCNPJ, "A")),
                        fakes::DocGzip("2", "resFoo_v1.00.xsd", "<resFoo/>")});
  TRetDistDFeInt ret("NFe");
  ret.Leitor().Arquivo = r.Xml(FamiliaDist::NFe);
  try {
    // The unknown schema name becomes "schresFoo", which is not a TSchemaDFe value, so LerXml
    // throws instead of returning.
    ret.LerXml();
    FAIL() << "sem exceção";
  } catch (const EVORuException& e) {
    EXPECT_STREQ(e.what(), "\"schresFoo\" não é um valor TSchemaDFe válido.");
  }
  // Both items are already in the list when the exception leaves, and the first was read in full.
  EXPECT_EQ(ret.docZip.Count(), 2);
  EXPECT_EQ(ret.docZip.Items(0).resDFe.xNome, "A");
}

TEST(RetDistDFeInt, DocumentoDeOutroTipoFicaSemXml) {
  // An MDF-e schema is recognised but not parsed here, so the item has neither XML nor an error.
  auto ret = Ler(Resposta138({fakes::DocGzip("1", "procMDFe_v3.00.xsd", "<mdfeProc><x/></mdfeProc>")}));
  ASSERT_EQ(ret->docZip.Count(), 1);
  EXPECT_EQ(ret->docZip.Items(0).schema, TSchemaDFe::schprocMDFe);
  EXPECT_TRUE(ret->docZip.Items(0).XML.empty());
  EXPECT_TRUE(ret->docZip.Items(0).Erro.empty());
}

// A self-closed "docZip" holds no document: it is an error of its own and
// the documents beside it are read as usual.
TEST(RetDistDFeInt, DocZipAutoFechadoNaoEngoleOProximo) {
  auto r = Resposta138({
      fakes::DocGzip("000000000000001", "resNFe_v1.01.xsd", fakes::XmlResNFe(kChave, kCNPJ, "A")),
      {"000000000000002", "resNFe_v1.01.xsd", ""},
      fakes::DocGzip("000000000000003", "resNFe_v1.01.xsd", fakes::XmlResNFe(kChave, kCNPJ, "C")),
      {"000000000000004", "resNFe_v1.01.xsd", ""},
  });
  // The fake writes an empty docZip as an open and close pair. Both are turned into self-closed
  // elements, the second with single quotes and a space before "/>".
  std::string xml = r.Xml(FamiliaDist::NFe);
  for (const auto& [vazio, fechado] :
       {std::pair<std::string, std::string>{"\"000000000000002\" schema=\"resNFe_v1.01.xsd\"></docZip>",
                                            "\"000000000000002\" schema=\"resNFe_v1.01.xsd\"/>"},
        {"\"000000000000004\" schema=\"resNFe_v1.01.xsd\"></docZip>", "\"000000000000004\" schema='resNFe_v1.01.xsd' />"}}) {
    const auto p = xml.find(vazio);
    ASSERT_NE(p, std::string::npos);
    xml.replace(p, vazio.size(), fechado);
  }
  TRetDistDFeInt ret("NFe");
  ret.Leitor().Arquivo = xml;
  // Empty documents do not make the read as a whole fail.
  ASSERT_TRUE(ret.LerXml());
  ASSERT_EQ(ret.docZip.Count(), 4);
  EXPECT_EQ(ret.docZip.Items(0).resDFe.xNome, "A");
  EXPECT_EQ(ret.docZip.Items(2).resDFe.xNome, "C");
  EXPECT_EQ(ret.docZip.Items(2).NSU, "000000000000003");
  for (int i : {1, 3}) {
    const auto& vazio = ret.docZip.Items(i);
    EXPECT_EQ(vazio.NSU, i == 1 ? "000000000000002" : "000000000000004");
    EXPECT_EQ(vazio.schema, TSchemaDFe::schresNFe);
    EXPECT_TRUE(vazio.XML.empty());
    // The whole message is checked: the NSU prefix, then the cause.
    EXPECT_EQ(vazio.Erro, "Documento NSU " + vazio.NSU + " não pôde ser lido: Documento compactado vazio.");
  }
  EXPECT_TRUE(ret.docZip.Items(0).Erro.empty());
  EXPECT_TRUE(ret.docZip.Items(2).Erro.empty());
}

// Compression bombs and replies of many large documents: every document
// past a limit is an error of its own with its message, the others are read,
// and memory stays far below what inflating everything would take.
TEST(RetDistDFeInt, LimitesDeDescompactacao) {
  // Memory is measured in KB, so one MB is 1024 of these units.
  constexpr long kMB = 1024;  // in KB
  const std::string resumo = fakes::XmlResNFe(kChave, kCNPJ, "BOA");
  const std::string bom = platform::EncodeBase64(fakes::Gzip(resumo));
  const auto b64 = [](const std::string& bytes) { return platform::EncodeBase64(bytes); };

  std::string gzipBomba, zlibBomba, zipUma, zipDuas, zipMentindo;
  {
    // One repeated character compresses to a small stream that inflates to four times the document
    // limit.
    const std::string repetido(64u << 20, 'x');  // 64 MB: four times the document limit
    gzipBomba = fakes::Gzip(repetido);
    zlibBomba = fakes::Zlib(repetido);
    // One byte more than the document limit.
    const std::string grande = repetido.substr(0, kMaiorDocumentoDescompactado + 1);
    zipUma = platform::ZipToBytes({{"doc.xml", grande}});
    // The first entry is small and only the second is too large, yet the case expects the limit
    // error, so later entries are checked as well.
    zipDuas = platform::ZipToBytes({{"doc.xml", resumo}, {"outro.xml", grande}});
    // An archive whose entry claims 1 KB and inflates past the limit.
    zipMentindo = zipUma;
    // Writes the little-endian value 1024 over the 4-byte field at the given offset.
    const auto tamanho = [&](std::size_t at) {
      const char kb[4] = {0, 4, 0, 0};
      zipMentindo.replace(at, 4, kb, 4);
    };
    // In a ZIP local header the uncompressed size sits at offset 22; in the central directory
    // entry it sits 24 bytes past the "PK\x01\x02" signature.
    tamanho(22);                                                     // local header
    tamanho(zipMentindo.rfind(std::string("PK\x01\x02", 4)) + 24);  // central directory
  }
  std::string enorme = resumo;  // a summary of 15 MB: under the document limit
  // A 15 MB xObs makes the summary large but keeps it under the 16 MB document limit.
  enorme.insert(enorme.find("</resNFe>"), "<xObs>" + std::string(15u << 20, 'x') + "</xObs>");
  const std::string enormeB64 = b64(fakes::Gzip(enorme));
  // Only the compressed Base64 is kept; the 15 MB text is released before the cases run.
  enorme.clear();
  enorme.shrink_to_fit();

  const std::string kDoc = "Documento descompactado maior que o limite de 16 MB.";
  const std::string kResposta = "os documentos descompactados da resposta passam do limite de 64 MB.";
  struct Caso {
    const char* nome;
    std::vector<std::string> docs;       // Base64 of each document after a good one
    std::vector<std::string> esperados;  // the error of each, "" when read
    long limiteKB;                       // bound on the peak memory growth
  };
  // Bounds: a refused document takes at most the document limit; the reply
  // of large documents keeps what fits in the reply limit and, while reading
  // one, holds it a few times over (text, root, group, XML).
  const long kLimiteDoc = static_cast<long>(kMaiorDocumentoDescompactado / 1024);
  const long kLimiteResposta = static_cast<long>(kMaiorRespostaDescompactada / 1024);
  // With ten 15 MB documents, four fit (60 MB) and the fifth would make 75 MB, past the 64 MB
  // reply limit, so it and the five after it fail.
  const Caso casos[] = {
      {"bomba gzip", {b64(gzipBomba)}, {kDoc}, kLimiteDoc + 8 * kMB},
      {"bomba zlib", {b64(zlibBomba)}, {kDoc}, kLimiteDoc + 8 * kMB},
      {"bomba deflate", {b64(zlibBomba.substr(2))}, {kDoc}, kLimiteDoc + 8 * kMB},
      {"ZIP de uma entrada grande", {b64(zipUma)}, {kDoc}, 8 * kMB},
      {"ZIP com a segunda entrada grande", {b64(zipDuas)}, {kDoc}, 8 * kMB},
      {"ZIP que declara menos do que tem", {b64(zipMentindo)}, {kDoc}, kLimiteDoc + 8 * kMB},
      {"dez documentos grandes",
       std::vector<std::string>(10, enormeB64),
       {"", "", "", "", kResposta, kResposta, kResposta, kResposta, kResposta, kResposta},
       kLimiteResposta + 4 * kLimiteDoc + 16 * kMB},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // A good document always comes first, and its line must read "lido BOA" in every case.
    std::vector<fakes::DocDistribuido> docs{{"", "resNFe_v1.01.xsd", bom}};
    for (const auto& d : c.docs) docs.push_back({"", "resNFe_v1.01.xsd", d});
    for (std::size_t i = 0; i < docs.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      // NSUs are padded to 15 digits: the first becomes "000000000000001".
      docs[i].nsu = std::string(15 - n.size(), '0') + n;
    }
    const std::string xml = Resposta138(docs).Xml(FamiliaDist::NFe);

    // Runs the lambda while tracking how far memory grows above its level at the start, and
    // returns both the growth and the lambda's result.
    const auto medida = testsupport::MedirPicoDeMemoria([&] {
      TRetDistDFeInt ret("NFe");
      ret.Leitor().Arquivo = xml;
      ret.LerXml();
      // One line per document: its error, or the name read from it.
      std::string linhas;
      for (int i = 0; i < ret.docZip.Count(); ++i) {
        const auto& item = ret.docZip.Items(i);
        // Three characters of the name are enough to tell a read document from an error line.
        linhas += item.Erro.empty() ? "lido " + item.resDFe.xNome.substr(0, 3) : item.Erro;
        linhas += "\n";
      }
      return linhas;
    });
    const auto linhas = platform::SplitString(medida.resultado, "\n");
    // The final newline leaves an empty last piece, hence one more piece than there are documents.
    ASSERT_EQ(linhas.size(), docs.size() + 1) << medida.resultado;
    EXPECT_EQ(linhas[0], "lido BOA");
    for (std::size_t i = 0; i < c.esperados.size(); ++i) {
      const std::string& linha = linhas[i + 1];
      if (c.esperados[i].empty()) {
        EXPECT_EQ(linha, "lido BOA") << i;
      } else {
        // rfind at position 0 checks that the line starts with the NSU prefix.
        EXPECT_EQ(linha.rfind("Documento NSU " + docs[i + 1].nsu + " não pôde ser lido: ", 0), 0u) << linha;
        EXPECT_NE(linha.find(c.esperados[i]), std::string::npos) << linha;
      }
    }
    // A margin for sanitizer builds is added to each case's bound.
    EXPECT_LT(medida.crescimentoKB, c.limiteKB + testsupport::FolgaDoSanitizadorKB());
  }
}

TEST(RetDistDFeInt, ItemForaDosLimites) {
  TRetDistDFeInt ret("NFe");
  // An index past the end throws instead of reading outside the list.
  EXPECT_THROW(ret.docZip.Items(0), EVORuException);
}

TEST(Descompactacao, FormasAceitas) {
  const std::string xml = "<a>documento çã</a>";
  EXPECT_EQ(DescompactarDocumento(fakes::Gzip(xml)), xml);
  EXPECT_EQ(DescompactarDocumento(fakes::Zlib(xml)), xml);
  // Dropping the 2-byte zlib header leaves bare deflate data.
  EXPECT_EQ(DescompactarDocumento(fakes::Zlib(xml).substr(2)), xml);  // bare deflate
  // With several entries, the first one's content is returned.
  EXPECT_EQ(DescompactarDocumento(platform::ZipToBytes({{"doc.xml", xml}, {"outro.xml", "<b/>"}})), xml);
  // Base64 with line breaks in it.
  std::string b64 = platform::EncodeBase64(fakes::Gzip(xml), true);
  b64.insert(4, "\n");
  // The line break inserted at position 4 must be skipped while decoding.
  EXPECT_EQ(DecodificarDocZip(b64), xml);
}

TEST(Descompactacao, GzipComCamposOpcionaisNoCabecalho) {
  // Header with FEXTRA, FNAME and FCOMMENT, then the deflate data and trailer of a plain member.
  const std::string xml = "<x>cabecalho</x>";
  const std::string simples = fakes::Gzip(xml);
  std::string gz = simples.substr(0, 10);
  // Byte 3 holds the gzip flags: 0x04 FEXTRA, 0x08 FNAME and 0x10 FCOMMENT.
  gz[3] = static_cast<char>(0x04 | 0x08 | 0x10);
  // FEXTRA is a little-endian 2-byte length, here 3, followed by that many bytes.
  gz += std::string("\x03\x00", 2) + "abc";
  // The name and the comment each end in a zero byte.
  gz += std::string("nome.xml") + '\0' + "comentario" + '\0';
  // Everything after the plain 10-byte header is appended unchanged.
  gz += simples.substr(10);
  EXPECT_EQ(DescompactarDocumento(gz), xml);
}

}  // namespace

}  // namespace nfe_RetDistDFeInt_test
