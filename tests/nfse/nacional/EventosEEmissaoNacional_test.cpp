// Event registration, the three event consults and the DPS issue of the
// national API: what goes out (signed document, gzip and Base64 in a JSON
// body) and how the reply is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AmbienteNacional.h"
#include "dfe/core/SchemasOficiais.h"
#include "fakes/FakeDistribuicao.h"
#include "platform/Base64.h"
#include "platform/DateTime.h"
#include "support/Xmlsec1.h"

namespace nfse {
namespace {

using fakes::FakeNFSe;
using fakes::FakeNFSeNacional;
using testnfse::AmbienteNacional;
using testnfse::ChaveNacional;
using testnfse::Descricoes;

// The document inside a one-member JSON body.
std::string DocumentoDoCorpo(const std::string& corpo, const std::string& membro, std::string* gzip = nullptr) {
  // The body must be exactly one member whose value is the Base64 text: the prefix is checked at
  // position 0 and the suffix as the last two characters, with no JSON parsing.
  const std::string inicio = "{\"" + membro + "\":\"";
  EXPECT_EQ(corpo.rfind(inicio, 0), 0u) << corpo.substr(0, 80);
  EXPECT_EQ(corpo.substr(corpo.size() - 2), "\"}");
  // Slices out what lies between the prefix and the two closing characters; EXPECT only marks a
  // failure, so a body of another shape still reaches this line.
  const std::string b64 = corpo.substr(inicio.size(), corpo.size() - inicio.size() - 2);
  const std::string bytes = platform::DecodeBase64(b64);
  // The decoded bytes, still compressed, go to callers that check the gzip header.
  if (gzip) *gzip = bytes;
  // DecodificarDocumento takes the Base64 text itself and returns the XML document inside it.
  return nacional::DecodificarDocumento(b64);
}

// A cancellation request with sequence 1 and a reason holding &, < and >, so the tests can see the
// reason escaped in the XML.
TInfEvento Cancelamento(const std::string& chave) {
  TInfEvento e;
  TpedRegEvento& p = e.pedRegEvento;
  p.tpAmb = 2;
  p.verAplic = "Trelvano 1.0";
  p.dhEvento = platform::EncodeDateTime(2026, 3, 11, 8, 30, 0, 0);
  p.chNFSe = chave;
  // Sequence 1 appears padded to three digits, 001, both in the event ID and in nPedRegEvento.
  p.nPedRegEvento = 1;
  p.tpEvento = TtpEvento::teCancelamento;
  p.cMotivo = 1;
  p.xMotivo = "Valor & prazo <errados>";
  return e;
}

TEST(EventosNacionais, CancelamentoRegistrado) {
  // Signatures are checked by running xmlsec1; without it the test fails here rather than being
  // skipped.
  ASSERT_TRUE(testsupport::Xmlsec1Disponivel()) << testsupport::kXmlsec1Ausente;
  AmbienteNacional a;
  const std::string k = ChaveNacional(71);
  // The reply, status 201, returns the registered event of type 101101, sequence 1, as gzip in
  // Base64 under eventoXmlGZipB64.
  a.api.ResponderEmissao("/nfse/" + k + "/eventos",
                         FakeNFSe::Json("{\"tipoAmbiente\":2,\"dataHoraProcessamento\":\"2026-03-11T08:30:16-03:00\","
                                        "\"eventoXmlGZipB64\":\"" +
                                            FakeNFSeNacional::Compactar(testnfse::EventoNacional(k, "101101", 1)) + "\"}",
                                        201));
  a.nfse.EnviarEvento(Cancelamento(k));
  const auto& r = a.nfse.WebService().EnviarEvento;
  ASSERT_TRUE(r.Sucesso) << Descricoes(r.Erros);
  // The event ID is the key, then type 101101, then the sequence as three digits, 001.
  EXPECT_EQ(r.InfEvento.pedRegEvento.ID, k + "101101001");
  // SucessoCanc and the situation text are set for this type; the substitution test shows both
  // left off for 105102.
  EXPECT_TRUE(r.SucessoCanc);
  EXPECT_EQ(r.DescSituacao, "Nota Cancelada");
  EXPECT_EQ(r.idEvento, k + "101101001");
  // idNota is the key of the cancelled NFS-e.
  EXPECT_EQ(r.idNota, k);

  const auto req = a.api.Requisicoes().at(0);
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.path, "/SefinNacional/nfse/" + k + "/eventos");
  // The body is JSON; the XML travels only inside the one member checked below.
  EXPECT_EQ(req.contentType, "application/json");
  std::string gzip;
  // gzip receives the compressed bytes for the header checks that follow.
  const std::string xml = DocumentoDoCorpo(req.body, "pedidoRegistroEventoXmlGZipB64", &gzip);
  // gzip member: header 1F 8B 08, no name, modification time 0, OS 255.
  ASSERT_GE(gzip.size(), 10u);
  EXPECT_EQ(gzip.substr(0, 8), std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00", 8));
  EXPECT_EQ(static_cast<unsigned char>(gzip[9]), 0xFF);
  // The XML declaration is directly followed by the root with its namespace and versao 1.00, and
  // infPedReg's Id is PRE plus the event ID.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><pedRegEvento "
                      "xmlns=\"http://www.sped.fazenda.gov.br/nfse\" versao=\"1.00\"><infPedReg Id=\"PRE" +
                          k + "101101001\"><tpAmb>2</tpAmb><verAplic>Trelvano 1.0</verAplic><dhEvento>2026-03-11T08:30:00",
                      0),
            0u)
      << xml;
  // CNPJAutor is not set in Cancelamento, so the component fills it; nPedRegEvento is padded to
  // 001; the reason's &, < and > come out as entities inside e101101, the group named after the
  // event type.
  for (const std::string& parte : std::vector<std::string>{"<CNPJAutor>11222333000181</CNPJAutor>", "<chNFSe>" + k + "</chNFSe>", "<nPedRegEvento>001</nPedRegEvento>",
        std::string("<e101101><xDesc>Cancelamento de NFS-e</xDesc><cMotivo>1</cMotivo><xMotivo>Valor &amp; prazo &lt;errados&gt;</xMotivo>"
                    "</e101101>")})
    EXPECT_NE(xml.find(parte), std::string::npos) << parte;
  // No line break anywhere in the signed document.
  EXPECT_EQ(xml.find('\n'), std::string::npos);
  // The signature over infPedReg must verify against the shared test CA.
  const auto verificacao = testsupport::VerificarComXmlsec1(xml, fakes::SharedPki().CaPem(), {"infPedReg"});
  EXPECT_EQ(verificacao.veredicto, testsupport::VeredictoXmlsec1::Valida) << verificacao.saida;
}

TEST(EventosNacionais, RegistroSemChaveESubstituicaoRespondida) {
  AmbienteNacional a;
  TInfEvento sem = Cancelamento("");
  // With no key the request is refused with X004 before anything is sent.
  a.nfse.EnviarEvento(sem);
  const auto& r = a.nfse.WebService().EnviarEvento;
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X004");
  EXPECT_TRUE(a.api.Requisicoes().empty());

  // A cancellation by substitution: reason and substitute key go in, the
  // reply clears the cancellation flag.
  const std::string k = ChaveNacional(72), s = ChaveNacional(73);
  a.api.ResponderEmissao("/nfse/" + k + "/eventos",
                         FakeNFSe::Json("{\"eventoXmlGZipB64\":\"" +
                                            FakeNFSeNacional::Compactar(testnfse::EventoNacional(k, "105102", 1)) + "\"}",
                                        201));
  // Starting from the cancellation, the type becomes substitution, the reason code 2, and
  // chSubstituta the substitute key.
  TInfEvento sub = Cancelamento(k);
  sub.pedRegEvento.tpEvento = TtpEvento::teCancelamentoSubstituicao;
  sub.pedRegEvento.cMotivo = 2;
  sub.pedRegEvento.chSubstituta = s;
  a.nfse.EnviarEvento(sub);
  ASSERT_TRUE(r.Sucesso) << Descricoes(r.Erros);
  // For the substitution type the cancellation flag and the situation text stay empty.
  EXPECT_FALSE(r.SucessoCanc);
  EXPECT_EQ(r.DescSituacao, "");
  // tpEvento is set from the event read back.
  EXPECT_EQ(r.tpEvento, TtpEvento::teCancelamentoSubstituicao);
  // at(0) is this send's request, since the keyless attempt sent nothing.
  const std::string xml = DocumentoDoCorpo(a.api.Requisicoes().at(0).body, "pedidoRegistroEventoXmlGZipB64");
  // The group is e105102, with its own description, and chSubstituta comes after the reason.
  EXPECT_NE(xml.find("<e105102><xDesc>Cancelamento de NFS-e por Substituicao</xDesc><cMotivo>2</cMotivo><xMotivo>"
                     "Valor &amp; prazo &lt;errados&gt;</xMotivo><chSubstituta>" +
                     s + "</chSubstituta></e105102>"),
            std::string::npos)
      << xml;

  // A reply without an event and without errors leaves the event fields.
  a.api.ResponderEmissao("/nfse/" + s + "/eventos", FakeNFSe::Json("{\"tipoAmbiente\":2}", 201));
  // This reply has neither an event nor errors, and still counts as a success.
  a.nfse.EnviarEvento(Cancelamento(s));
  EXPECT_TRUE(r.Sucesso);
  // idEvento, filled by the substitution reply, is empty again, so each send starts from cleared
  // fields rather than the last reply's.
  EXPECT_EQ(r.idEvento, "");
}

// The three forms of the event consult: by key, by key and type, and one
// event by type and sequence (whose document comes Base64-encoded twice).
TEST(EventosNacionais, ConsultasDeEventos) {
  AmbienteNacional a;
  const std::string k = ChaveNacional(74);
  // A substitution event with sequence 2, compressed and Base64-encoded once.
  const std::string evento = FakeNFSeNacional::Compactar(testnfse::EventoNacional(k, "105102", 2));
  // Each list item carries the key, the type and the document in arquivoXml; the text is left open
  // here and closed after the document below.
  const std::string item = "{\"chaveAcesso\":\"" + k + "\",\"tipoEvento\":\"105102\",\"arquivoXml\":\"";
  a.api.ResponderEmissao("/nfse/" + k + "/eventos", FakeNFSe::Json("{\"eventos\":[" + item + evento + "\"}]}"));
  // The consult by type 101101 gets an empty list.
  a.api.ResponderEmissao("/nfse/" + k + "/eventos/101101", FakeNFSe::Json("{\"eventos\":[]}"));
  // EncodeBase64 wraps the already encoded text, so the reader must decode twice to reach the
  // gzip.
  a.api.ResponderEmissao("/nfse/" + k + "/eventos/101101/002",
                         FakeNFSe::Json("{\"eventos\":[" + item + platform::EncodeBase64(evento) + "\"}]}"));
  const auto& r = a.nfse.WebService().ConsultarEvento;

  a.nfse.ConsultarEvento(k);
  ASSERT_TRUE(r.Sucesso) << Descricoes(r.Erros);
  // The single item becomes one summary with the event's description and key.
  ASSERT_EQ(r.Resumos.Count(), 1);
  EXPECT_EQ(r.Resumos.Items(0).TipoDoc, "Evento de Cancelamento de NFS-e por Substituicao");
  EXPECT_EQ(r.Resumos.Items(0).ChaveDFe, k);
  // idEvento is the key, 105102 and 002, the type and sequence of the event document.
  EXPECT_EQ(r.idEvento, k + "105102002");

  // teCancelamento goes into the path as 101101; the empty list still succeeds, with no summaries.
  a.nfse.ConsultarEvento(k, TtpEvento::teCancelamento);
  EXPECT_TRUE(r.Sucesso);
  EXPECT_EQ(r.Resumos.Count(), 0);

  // A sequence of 2 is written as 002 in the path.
  a.nfse.ConsultarEvento(k, TtpEvento::teCancelamento, 2);
  ASSERT_TRUE(r.Sucesso) << Descricoes(r.Erros);
  // nSeqEvento comes from the doubly encoded event, so that document was decoded.
  EXPECT_EQ(r.nSeqEvento, 2);

  // One request per consult, in call order.
  const auto reqs = a.api.Requisicoes();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].path, "/SefinNacional/nfse/" + k + "/eventos");
  EXPECT_EQ(reqs[1].path, "/SefinNacional/nfse/" + k + "/eventos/101101");
  EXPECT_EQ(reqs[2].path, "/SefinNacional/nfse/" + k + "/eventos/101101/002");
  // All three consults are GET requests.
  for (const auto& q : reqs) EXPECT_EQ(q.method, "GET");

  a.nfse.ConsultarEvento("");
  ASSERT_EQ(r.Erros.Count(), 1);
  // An empty key is refused with X118, the same code as the NFS-e consult by key.
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X118");
}

// A DPS built from the note goes signed, as gzip and Base64, to "/nfse";
// the generated NFS-e comes back into the same note.
TEST(EmissaoNacional, DPSEnviadaERetornoLido) {
  ASSERT_TRUE(testsupport::Xmlsec1Disponivel()) << testsupport::kXmlsec1Ausente;
  AmbienteNacional a;
  // New() adds a note to the list and returns it; the DPS is built from the fields set below.
  TNFSe& n = a.nfse.NotasFiscais().New().NFSe();
  n.IdentificacaoRps.Numero = "31";
  n.IdentificacaoRps.Serie = "1";
  n.DataEmissao = platform::EncodeDateTime(2026, 3, 12, 9, 0, 0, 0);
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "33444555000166";
  n.Tomador.IdentificacaoTomador.CpfCnpj = "11222333000181";
  // The & here and the angle brackets in Discriminacao test the escaping in the DPS.
  n.Tomador.RazaoSocial = "Empresa Teste & Cia";
  n.Servico.ItemListaServico = "01.01.01";
  n.Servico.Discriminacao = "Desenvolvimento <sob medida>";
  n.Servico.Valores.ValorServicos = 1500;
  const std::string k = ChaveNacional(500);
  // The DPS ID the component builds for this note; it ends in the RPS number 31 padded with zeros.
  const std::string id = "DPS355030813344455500016600001000000000000031";
  // The returned NFS-e carries number 500 and DPS number 31, matching the note, and alertas holds
  // one warning.
  a.api.ResponderEmissao("/nfse", FakeNFSe::Json("{\"tipoAmbiente\":2,\"dataHoraProcessamento\":\"2026-03-12T09:00:"
                                                 "02-03:00\",\"idDps\":\"" +
                                                     id + "\",\"chaveAcesso\":\"" + k + "\",\"nfseXmlGZipB64\":\"" +
                                                     FakeNFSeNacional::Compactar(testnfse::NFSeNacional(k, 500, 31)) +
                                                     "\",\"alertas\":[{\"codigo\":\"A9\",\"descricao\":\"aviso\"}]}",
                                                 201));
  a.nfse.Emitir("1");
  const auto& r = a.nfse.WebService().Emite;
  ASSERT_TRUE(r.Sucesso) << Descricoes(r.Erros);
  // idNota is the reply's idDps, Link the access key, NumeroNota the number of the returned NFS-e.
  EXPECT_EQ(r.idNota, id);
  EXPECT_EQ(r.Link, k);
  EXPECT_EQ(r.NumeroNota, "500");
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", r.Data), "2026-03-10 10:15");  // the NFS-e's dhProc
  // The warning is kept in Alertas, apart from Erros, and does not undo the success.
  ASSERT_EQ(r.Alertas.Count(), 1);

  const auto req = a.api.Requisicoes().at(0);
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.path, "/SefinNacional/nfse");
  // dpsXmlGZipB64 holds the signed DPS.
  const std::string dps = DocumentoDoCorpo(req.body, "dpsXmlGZipB64");
  EXPECT_NE(dps.find("<infDPS Id=\"" + id + "\">"), std::string::npos) << dps;
  EXPECT_NE(dps.find("<xNome>Empresa Teste &amp; Cia</xNome>"), std::string::npos);
  // ItemListaServico 01.01.01 goes out without dots as cTribNac 010101.
  EXPECT_NE(dps.find("<cTribNac>010101</cTribNac>"), std::string::npos);
  // ValorServicos is written with two decimals.
  EXPECT_NE(dps.find("<vServ>1500.00</vServ>"), std::string::npos);
  const auto verificacao = testsupport::VerificarComXmlsec1(dps, fakes::SharedPki().CaPem(), {"infDPS"});
  // The signature over infDPS must verify against the shared test CA.
  EXPECT_EQ(verificacao.veredicto, testsupport::VeredictoXmlsec1::Valida) << verificacao.saida;

  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const TNotaFiscal& nota = a.nfse.NotasFiscais().Items(0);
  EXPECT_EQ(nota.NFSe().Numero, "500");
  EXPECT_TRUE(nota.Confirmada);
  // XmlRps keeps the DPS exactly as sent, signature included.
  EXPECT_EQ(nota.XmlRps, dps);
}

// An RPS number typed with leading zeros goes into "nDPS" without them, as
// the national schema's pattern asks: the DPS passes the shipped national
// schema, is sent, and the NFS-e returned for that DPS number comes back
// into the same note.
TEST(EmissaoNacional, NumeroDaDPSSemZerosAEsquerda) {
  struct Caso {
    std::string digitado, nDPS;
  };
  // For 007 the sent nDPS is 7, for the sixteen-digit 0000000000000042 it is 42, and 31, with no
  // zeros, stays as typed.
  for (const Caso& c : {Caso{"007", "7"}, Caso{"0000000000000042", "42"}, Caso{"31", "31"}}) {
    SCOPED_TRACE(c.digitado);
    AmbienteNacional a;
    // Installs the official schemas under the test home; an empty result means nothing failed, and
    // the next line points the schema path there, with its trailing slash.
    ASSERT_TRUE(dfe::InstalarSchemasOficiais(a.home.path()).empty());
    a.nfse.Configuracoes().Arquivos().SetPathSchemas((a.home.path() / "Schemas" / "NFSe").string() + "/");
    TNFSe& n = a.nfse.NotasFiscais().New().NFSe();
    n.IdentificacaoRps.Numero = c.digitado;
    n.IdentificacaoRps.Serie = "1";
    n.DataEmissao = platform::EncodeDateTime(2026, 3, 12, 9, 0, 0, 0);
    n.Prestador.IdentificacaoPrestador.CpfCnpj = "33444555000166";
    n.Servico.ItemListaServico = "01.01.01";
    n.Servico.Discriminacao = "Desenvolvimento";
    n.Servico.Valores.ValorServicos = 1500;
    const std::string k = ChaveNacional(500);
    // std::stoi turns the expected nDPS into the DPS number of the returned NFS-e.
    a.api.ResponderEmissao("/nfse", FakeNFSe::Json("{\"chaveAcesso\":\"" + k + "\",\"nfseXmlGZipB64\":\"" +
                                                       FakeNFSeNacional::Compactar(testnfse::NFSeNacional(
                                                           k, 500, std::stoi(c.nDPS))) +
                                                       "\"}",
                                                   201));
    a.nfse.Emitir("1");
    const auto& r = a.nfse.WebService().Emite;
    ASSERT_TRUE(r.Sucesso) << Descricoes(r.Erros);
    // Exactly one request: the DPS passed the schema and was sent once.
    ASSERT_EQ(a.api.Requisicoes().size(), 1u);
    const std::string dps = DocumentoDoCorpo(a.api.Requisicoes()[0].body, "dpsXmlGZipB64");
    EXPECT_NE(dps.find("<nDPS>" + c.nDPS + "</nDPS>"), std::string::npos) << dps;
    ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
    EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "500");
  }
}

TEST(EmissaoNacional, LimiteDeUmaDPSERecusa) {
  AmbienteNacional a;
  // Two notes in the list, one more than a DPS send accepts.
  a.nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = "1";
  a.nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = "2";
  a.nfse.Emitir("1");
  const auto& r = a.nfse.WebService().Emite;
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X003");
  // The text names the limit of 1 and the count found, 2.
  EXPECT_EQ(r.Erros.Items(0).Descricao,
            "Conjunto de DPS transmitidos (máximo de 1 DPS) excedido. Quantidade atual: 2");
  EXPECT_TRUE(a.api.Requisicoes().empty());

  // A refusal: the service's errors, then X203; the note is untouched.
  a.nfse.NotasFiscais().Clear();
  TNFSe& n = a.nfse.NotasFiscais().New().NFSe();
  n.IdentificacaoRps.Numero = "3";
  n.IdentificacaoRps.Serie = "1";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "33444555000166";
  // Status 400 with an erros array and the identifier in idDPS.
  a.api.ResponderEmissao("/nfse", FakeNFSe::Json("{\"idDPS\":\"DPS1\",\"erros\":[{\"codigo\":\"E0001\",\"descricao\":"
                                                 "\"DPS recusada\"}]}",
                                                 400));
  a.nfse.Emitir("2");
  ASSERT_EQ(r.Erros.Count(), 2) << Descricoes(r.Erros);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "E0001");
  // The service's error comes first, then X203 added after it.
  EXPECT_EQ(r.Erros.Items(1).Codigo, "X203");
  // idNota is taken from the reply even on a refusal.
  EXPECT_EQ(r.idNota, "DPS1");
  EXPECT_FALSE(a.nfse.NotasFiscais().Items(0).Confirmada);

  // A batch mode is not offered: the DPS goes unsigned and nothing is sent.
  const std::size_t enviadas = a.api.Requisicoes().size();
  a.nfse.Emitir("3", TmodoEnvio::meLoteAssincrono);
  ASSERT_EQ(r.Erros.Count(), 1) << Descricoes(r.Erros);
  // One error only: the provider's not-implemented text behind the connection-error prefix; the
  // two errors of the previous send are gone.
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Erro de Conexão: Serviço não implementado para este provedor.");
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).XmlRps.find("Signature"), std::string::npos);
  EXPECT_EQ(a.api.Requisicoes().size(), enviadas);
}

}  // namespace
}  // namespace nfse
