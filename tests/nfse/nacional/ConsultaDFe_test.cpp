// The national distribution through the component: documents by NSU and the
// events of a key, from the fake national API into the notes list, the
// summary items and the saved files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "AmbienteNacional.h"
#include "nfse/support/CamposDeTexto.h"
#include "nfse/support/TextosLivres.h"
#include "nfse/nacional/ProvedorPadraoNacional.h"
#include "platform/DateTime.h"

namespace nfse {
namespace {

using fakes::FakeNFSeNacional;
using testnfse::AmbienteNacional;
using testnfse::ChaveNacional;
using testnfse::Descricoes;

// The NFS-e fixture with the DPS provider equal to the issuer, as the
// national system writes it.
std::string NotaDistribuida(const std::string& chave, int numero, int dps) {
  return platform::ReplaceAll(testnfse::NFSeNacional(chave, numero, dps), "99888777000155", "33444555000166");
}

// The documents of the last batch the provider could not read, as
// "position NSU summary" texts.
std::vector<std::string> NaoLidos(AmbienteNacional& a) {
  std::vector<std::string> r;
  const auto* p = dynamic_cast<const TVORuNFSeProviderPadraoNacional*>(a.nfse.Provider().get());
  if (!p) return {"sem provedor nacional"};
  for (const auto& d : p->DocumentosNaoLidos()) {
    r.push_back(std::to_string(d.Posicao) + " " + d.NSU + " " + std::to_string(d.Resumo));
    EXPECT_NE(d.Erro.find("documento do NSU " + d.NSU + ": "), std::string::npos) << d.Erro;
  }
  return r;
}

TEST(DistribuicaoNacional, LoteDeNotasEEventoPorNSU) {
  AmbienteNacional a;
  const std::string k1 = ChaveNacional(101), k2 = ChaveNacional(102);
  const auto lote = FakeNFSeNacional::Lote(
      "DOCUMENTOS_LOCALIZADOS",
      {FakeNFSeNacional::NFSe(1, k1, NotaDistribuida(k1, 101, 7)), FakeNFSeNacional::NFSe(2, k2, NotaDistribuida(k2, 102, 8)),
       FakeNFSeNacional::Evento(3, k1, "CANCELAMENTO", testnfse::EventoNacional(k1, "101101", 1))},
      "null", "[" + FakeNFSeNacional::Mensagem("A1", "Alerta de teste") + "]");
  a.api.ResponderDFe(0, lote);
  ASSERT_TRUE(a.nfse.Provider());
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), "TVORuNFSeProviderPadraoNacional");

  a.nfse.ConsultarDFe(int64_t{0});
  const TNFSeConsultarDFeResponse& r = a.nfse.WebService().ConsultarDFe;
  ASSERT_TRUE(r.Sucesso) << Descricoes(r.Erros);
  EXPECT_EQ(r.Situacao, "DOCUMENTOS_LOCALIZADOS");
  ASSERT_EQ(r.Alertas.Count(), 1);
  EXPECT_EQ(r.Alertas.Items(0).Codigo, "A1");

  // The request: a GET of the NSU below the distribution base, no body,
  // JSON content type, the company's certificate.
  const auto reqs = a.api.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "GET");
  EXPECT_EQ(reqs[0].path, "/contribuintes/DFe/0");
  EXPECT_TRUE(reqs[0].body.empty());
  EXPECT_EQ(reqs[0].contentType, "application/json");
  EXPECT_FALSE(reqs[0].clientSubject.empty());
  EXPECT_EQ(r.ArquivoEnvio, "/DFe/0");

  // Summary items in the order of the batch.
  ASSERT_EQ(r.Resumos.Count(), 3);
  EXPECT_EQ(r.Resumos.Items(0).NSU, 1);
  EXPECT_EQ(r.Resumos.Items(0).ChaveDFe, k1);
  EXPECT_EQ(r.Resumos.Items(0).TipoDoc, "NFSE");
  EXPECT_EQ(r.Resumos.Items(2).NSU, 3);
  EXPECT_EQ(r.Resumos.Items(2).TipoDoc, "EVENTO");
  EXPECT_EQ(r.Resumos.Items(2).TipoEvento, "CANCELAMENTO");

  // The notes, read by the national reader.
  TNotasFiscais& notas = a.nfse.NotasFiscais();
  ASSERT_EQ(notas.Count(), 2);
  const TNFSe& n1 = notas.Items(0).NFSe();
  EXPECT_EQ(n1.Numero, "101");
  EXPECT_EQ(n1.CodigoVerificacao, k1);
  EXPECT_EQ(n1.IdentificacaoRps.Numero, "7");
  EXPECT_EQ(n1.Prestador.IdentificacaoPrestador.CpfCnpj, "33444555000166");
  EXPECT_EQ(n1.Tomador.RazaoSocial, "Empresa Teste Ltda");
  EXPECT_DOUBLE_EQ(n1.Servico.Valores.ValorServicos, 1000);
  EXPECT_EQ(notas.Items(1).NFSe().Numero, "102");

  // The event: the response's event fields and its file.
  const std::string idEvento = k1 + "101101001";
  EXPECT_EQ(r.idEvento, idEvento);
  EXPECT_EQ(r.tpEvento, TtpEvento::teCancelamento);
  EXPECT_EQ(r.nSeqEvento, 1);
  EXPECT_EQ(r.idNota, k1);
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", r.Data), "2026-03-11 08:30:15");

  // Files: each note named by its key, the event by its id.
  EXPECT_EQ(notas.Items(0).NomeArq, a.pastaNFSe.string() + "/" + k1 + "-nfse.xml");
  const auto arquivos = testnfse::ArquivosAbaixo(a.home.path());
  auto tem = [&arquivos](const std::string& fim) {
    for (const auto& f : arquivos)
      if (platform::EndsText(fim, f)) return true;
    return false;
  };
  EXPECT_TRUE(tem("/" + k1 + "-nfse.xml"));
  EXPECT_TRUE(tem("/" + k2 + "-nfse.xml"));
  EXPECT_TRUE(tem("/" + idEvento + "-procEveNFSe.xml"));
  EXPECT_TRUE(platform::EndsText(idEvento + "-procEveNFSe.xml", r.Resumos.Items(2).NomeArq));
  EXPECT_EQ(r.Resumos.Items(0).NomeArq, notas.Items(0).NomeArq);

  // The same notes again (next page repeating them) update the notes of
  // the same issuer, series and DPS number instead of adding new ones.
  a.api.ResponderDFe(3, lote);
  a.nfse.ConsultarDFe(int64_t{3});
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(a.api.Requisicoes().back().path, "/contribuintes/DFe/3");
}

// Replies without documents: none found, the batch word in another letter
// case, and documents found with an empty batch.
TEST(DistribuicaoNacional, RespostasSemDocumentos) {
  struct Caso {
    std::string status;
    bool comDocumento;
  };
  const std::string k = ChaveNacional(5);
  for (const Caso& c : std::vector<Caso>{{"NENHUM_DOCUMENTO_LOCALIZADO", false},
                                         {"documentos_localizados", true},
                                         {"DOCUMENTOS_LOCALIZADOS", false}}) {
    AmbienteNacional a;
    std::vector<fakes::DocumentoNacional> docs;
    if (c.comDocumento) docs.push_back(FakeNFSeNacional::NFSe(9, k, NotaDistribuida(k, 5, 1)));
    a.api.ResponderDFe(8, FakeNFSeNacional::Lote(c.status, docs));
    a.nfse.ConsultarDFe(int64_t{8});
    const auto& r = a.nfse.WebService().ConsultarDFe;
    EXPECT_TRUE(r.Sucesso) << c.status << "\n" << Descricoes(r.Erros);
    EXPECT_EQ(r.Resumos.Count(), 0) << c.status;
    EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0) << c.status;
    EXPECT_EQ(r.Situacao, c.status);
  }
}

// Refusals come as JSON with HTTP 400 or 404: their messages are the
// errors of the consult, upper- and lower-case lists alike.
TEST(DistribuicaoNacional, RejeicaoE404ComErros) {
  struct Caso {
    int http;
    std::string corpo;
    std::vector<std::string> codigos;
  };
  const std::vector<Caso> casos{
      {400,
       "{\"StatusProcessamento\":\"REJEICAO\",\"LoteDFe\":null,\"Erros\":[" +
           FakeNFSeNacional::Mensagem("E1235", "NSU inválido", "Informe um NSU") +
           "],\"DataHoraProcessamento\":\"2026-03-12T10:00:00\"}",
       {"E1235"}},
      {404,
       "{\"StatusProcessamento\":\"NENHUM_DOCUMENTO_LOCALIZADO\",\"Erros\":{\"Codigo\":\"E2\",\"Descricao\":\"Não "
       "encontrado\"},\"erros\":[{\"codigo\":\"e3\",\"descricao\":\"minúsculo\",\"complemento\":\"c\"}],"
       "\"erro\":{\"descricao\":\"sem código\"}}",
       {"E2", "e3"}},
  };
  for (const Caso& c : casos) {
    AmbienteNacional a;
    a.api.ResponderDFe(77, fakes::FakeNFSe::Json(c.corpo, c.http));
    a.nfse.ConsultarDFe(int64_t{77});
    const auto& r = a.nfse.WebService().ConsultarDFe;
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.Resumos.Count(), 0);
    ASSERT_EQ(r.Erros.Count(), static_cast<int>(c.codigos.size())) << Descricoes(r.Erros);
    for (std::size_t i = 0; i < c.codigos.size(); ++i) EXPECT_EQ(r.Erros.Items(static_cast<int>(i)).Codigo, c.codigos[i]);
    if (c.http == 400) {
      EXPECT_EQ(r.Erros.Items(0).Descricao, "NSU inválido");
      EXPECT_EQ(r.Erros.Items(0).Correcao, "Informe um NSU");
      EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", r.Data), "2026-03-12 10:00");
    } else {
      EXPECT_EQ(r.Erros.Items(1).Correcao, "c");
    }
  }
}

// A document that does not decode is an error of that document: the others
// of the batch are read, and the error names its NSU.
TEST(DistribuicaoNacional, DocumentoCorrompidoNaoDerrubaOsOutros) {
  AmbienteNacional a;
  const std::string k1 = ChaveNacional(1), k4 = ChaveNacional(4);
  std::vector<fakes::DocumentoNacional> docs{FakeNFSeNacional::NFSe(1, k1, NotaDistribuida(k1, 1, 1))};
  docs.push_back({"2", ChaveNacional(2), "NFSE", "", "\"bm8gZ3ppcCBoZXJl\""});  // Base64 of plain text
  docs.push_back({"3", ChaveNacional(3), "NFSE", "", "null"});                  // no document
  std::string truncado = FakeNFSeNacional::Compactar(NotaDistribuida(ChaveNacional(5), 5, 5)).substr(0, 60);
  docs.push_back({"5", ChaveNacional(5), "NFSE", "", "\"" + truncado + "\""});  // cut short
  docs.push_back(FakeNFSeNacional::NFSe(6, k4, NotaDistribuida(k4, 4, 4)));
  docs.push_back({"7", k4, "NFSE", "", "\"" + FakeNFSeNacional::Compactar("<NFSe><infNFSe/></NFSe>") + "\""});
  a.api.ResponderDFe(0, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", docs));

  a.nfse.ConsultarDFe(int64_t{0});
  const auto& r = a.nfse.WebService().ConsultarDFe;
  EXPECT_FALSE(r.Sucesso);
  ASSERT_EQ(r.Resumos.Count(), 6);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "1");
  EXPECT_EQ(a.nfse.NotasFiscais().Items(1).NFSe().Numero, "4");
  ASSERT_EQ(r.Erros.Count(), 4) << Descricoes(r.Erros);
  const std::vector<std::string> nsus{"NSU 2", "NSU 3", "NSU 5", "NSU 7"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.Erros.Items(i).Codigo, "X999");
    EXPECT_NE(r.Erros.Items(i).Descricao.find(nsus[static_cast<std::size_t>(i)]), std::string::npos)
        << r.Erros.Items(i).Descricao;
    EXPECT_EQ(r.Erros.Items(i).Descricao.rfind("Erro de Conexão: ", 0), 0u);
  }
  EXPECT_NE(r.Erros.Items(3).Descricao.find("\"DPS\""), std::string::npos) << r.Erros.Items(3).Descricao;
  // Each failed document named by its place, its NSU and its summary.
  EXPECT_EQ(NaoLidos(a), (std::vector<std::string>{"1 2 1", "2 3 2", "3 5 3", "5 7 5"}));
}

// Three notes, the middle one's processing date written day first, which
// the reader refuses: the other two are read and saved, and the error row
// names the middle document and the value. Two notes of two issuers from
// the same DPS number and series, and two of one issuer from one DPS number
// in two series, are four notes.
TEST(DistribuicaoNacional, NotaIlegivelEDpsRepetidos) {
  AmbienteNacional a;
  std::vector<fakes::DocumentoNacional> docs;
  for (int n : {1, 2, 3}) {
    std::string xml = NotaDistribuida(ChaveNacional(n), n, n);
    if (n == 2) xml = platform::ReplaceAll(xml, "<dhProc>2026-03-10T10:15:00-03:00</dhProc>", "<dhProc>10/03/2026</dhProc>");
    docs.push_back(FakeNFSeNacional::NFSe(n, ChaveNacional(n), xml));
  }
  a.api.ResponderDFe(0, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", docs));
  a.nfse.ConsultarDFe(int64_t{0});
  const auto& r = a.nfse.WebService().ConsultarDFe;
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 2) << Descricoes(r.Erros);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "1");
  EXPECT_EQ(a.nfse.NotasFiscais().Items(1).NFSe().Numero, "3");
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_NE(r.Erros.Items(0).Descricao.find("NSU 2"), std::string::npos) << r.Erros.Items(0).Descricao;
  EXPECT_NE(r.Erros.Items(0).Descricao.find("10/03/2026"), std::string::npos) << r.Erros.Items(0).Descricao;

  // The DPS of the fixture: number n, series "1", issuer 33444555000166.
  auto comPrestador = [](std::string xml, const std::string& cnpj, const std::string& serie) {
    xml = platform::ReplaceAll(xml, "33444555000166", cnpj);
    return platform::ReplaceAll(xml, "<serie>1</serie>", "<serie>" + serie + "</serie>");
  };
  docs.clear();
  const std::vector<std::tuple<int, std::string, std::string>> notas{
      {11, "33444555000166", "1"}, {12, "77888999000100", "1"}, {13, "33444555000166", "2"}, {14, "77888999000100", "2"}};
  int nsu = 10;
  for (const auto& [numero, cnpj, serie] : notas) {
    const std::string chave = ChaveNacional(numero);
    docs.push_back(FakeNFSeNacional::NFSe(++nsu, chave, comPrestador(NotaDistribuida(chave, numero, 7), cnpj, serie)));
  }
  a.nfse.NotasFiscais().Clear();
  a.api.ResponderDFe(10, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", docs));
  a.nfse.ConsultarDFe(int64_t{10});
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 4) << Descricoes(a.nfse.WebService().ConsultarDFe.Erros);
  // The searches of the list reorder it: each note by its number.
  for (const auto& [numero, cnpj, serie] : notas) {
    const TNotaFiscal* nota = a.nfse.NotasFiscais().FindByNFSe(std::to_string(numero));
    ASSERT_TRUE(nota) << numero;
    EXPECT_NE(nota->XmlNfse().find("<nNFSe>" + std::to_string(numero) + "</nNFSe>"), std::string::npos);
    EXPECT_NE(nota->XmlNfse().find("<serie>" + serie + "</serie>"), std::string::npos);
  }
}

// NSUs are 64-bit on both ways; a NSU that is no number is an error of its
// document, never taken as 0.
TEST(DistribuicaoNacional, NSUDe64BitsENaoNumerico) {
  AmbienteNacional a;
  const int64_t grande = 5000000000;  // above 2^32
  const std::string k = ChaveNacional(9);
  std::vector<fakes::DocumentoNacional> docs{FakeNFSeNacional::NFSe(grande + 1, k, NotaDistribuida(k, 9, 9))};
  docs.push_back({"\"12a\"", ChaveNacional(10), "NFSE", "", "null"});
  docs.push_back({"-4", ChaveNacional(11), "NFSE", "", "null"});
  docs.push_back({"\"9223372036854775808\"", ChaveNacional(12), "NFSE", "", "null"});
  docs.push_back({"\"" + std::to_string(grande + 2) + "\"", ChaveNacional(13), "EVENTO", "CANCELAMENTO",
                  "\"" + FakeNFSeNacional::Compactar(testnfse::EventoNacional(k, "101101", 1)) + "\""});
  a.api.ResponderDFe(grande, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", docs));

  a.nfse.ConsultarDFe(grande);
  const auto& r = a.nfse.WebService().ConsultarDFe;
  EXPECT_EQ(a.api.Requisicoes().at(0).path, "/contribuintes/DFe/5000000000");
  ASSERT_EQ(r.Resumos.Count(), 2);
  EXPECT_EQ(r.Resumos.Items(0).NSU, grande + 1);
  EXPECT_EQ(r.Resumos.Items(1).NSU, grande + 2);
  ASSERT_EQ(r.Erros.Count(), 3) << Descricoes(r.Erros);
  EXPECT_NE(r.Erros.Items(0).Descricao.find("12a"), std::string::npos) << r.Erros.Items(0).Descricao;
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 1);
  // No summary is made for a NSU that is no number.
  EXPECT_EQ(NaoLidos(a), (std::vector<std::string>{"1 12a -1", "2 -4 -1", "3 9223372036854775808 -1"}));
  // The next request forgets them.
  a.api.ResponderDFe(grande + 3, FakeNFSeNacional::Lote("NENHUM_DOCUMENTO_LOCALIZADO", {}, "null", "null", 404));
  a.nfse.ConsultarDFe(grande + 3);
  EXPECT_TRUE(NaoLidos(a).empty());
}

// The events of one key go by key, whatever the NSU; the event type comes
// from the code after the key in the event id.
TEST(DistribuicaoNacional, EventosPorChave) {
  AmbienteNacional a;
  const std::string k = ChaveNacional(33);
  a.api.ResponderDistribuicao(
      "/NFSe/" + k + "/Eventos",
      FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS",
                             {FakeNFSeNacional::Evento(40, k, "CANCELAMENTO_POR_SUBSTITUICAO",
                                                       testnfse::EventoNacional(k, "105102", 2))}));
  a.nfse.ConsultarDFe(k);
  const auto& r = a.nfse.WebService().ConsultarDFe;
  ASSERT_TRUE(r.Sucesso) << Descricoes(r.Erros);
  EXPECT_EQ(a.api.Requisicoes().at(0).path, "/contribuintes/NFSe/" + k + "/Eventos");
  EXPECT_EQ(r.tpEvento, TtpEvento::teCancelamentoSubstituicao);
  EXPECT_EQ(r.nSeqEvento, 2);
  EXPECT_EQ(r.idEvento, k + "105102002");
  ASSERT_EQ(r.Resumos.Count(), 1);
  EXPECT_EQ(r.Resumos.Items(0).TipoEvento, "CANCELAMENTO_POR_SUBSTITUICAO");
  const auto arquivos = testnfse::ArquivosAbaixo(a.home.path());
  bool achou = false;
  for (const auto& f : arquivos) achou = achou || platform::EndsText(k + "105102002-procEveNFSe.xml", f);
  EXPECT_TRUE(achou);
}

// A reply that is no JSON (an HTML error page of a proxy) is an error row
// of the consult, never an exception out of the component; an address
// missing from the table is the template's error row.
TEST(DistribuicaoNacional, RespostaQueNaoEJsonESemEndereco) {
  AmbienteNacional a;
  a.api.ResponderDFe(1, fakes::FakeNFSe::PaginaHtml(502, "Bad Gateway"));
  EXPECT_NO_THROW(a.nfse.ConsultarDFe(int64_t{1}));
  const auto& r = a.nfse.WebService().ConsultarDFe;
  EXPECT_FALSE(r.Sucesso);
  ASSERT_GE(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X999");

  a.nfse.Provider()->ConfigWebServices().Producao.ConsultarDFe.clear();
  a.nfse.ConsultarDFe(int64_t{1});
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Descricao,
            "Erro de Conexão: Não informado a URL de Produção, favor entrar em contato com a Prefeitura ou Provedor.");
}

// A note whose every free text holds markup characters, an ampersand, both
// quotes and accents (one of them also an "&lt;" typed as text) reads each
// text as written, and the note after it is read too; its IBS/CBS groups of
// layout 1.01 come whole.
TEST(DistribuicaoNacional, TextosLivresComMarcacaoEscapada) {
  using testnfse::kTextoLivre;
  AmbienteNacional a;
  const std::string k1 = ChaveNacional(301), k2 = ChaveNacional(302);
  std::string nota = testnfse::ComTexto(
      NotaDistribuida(k1, 301, 31),
      {"xLocEmi", "xLocPrestacao", "xLocIncid", "xTribNac", "xTribMun", "xNBS", "xNome", "xLgr", "xCpl", "xBairro",
       "email", "xOutInf", "xDescServ", "xInfComp", "xDescOutDed", "xCidade", "xEstProvReg", "xLocalidadeIncid"},
      testnfse::kTextoLivreXml);
  nota = testnfse::ComTexto(nota, {"xFant"}, testnfse::kTextoLivreXml + " &amp;lt;html&amp;gt;");
  a.api.ResponderDFe(0, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS",
                                               {FakeNFSeNacional::NFSe(1, k1, nota),
                                                FakeNFSeNacional::NFSe(2, k2, NotaDistribuida(k2, 302, 32))}));
  a.nfse.ConsultarDFe(int64_t{0});
  const TNFSeConsultarDFeResponse& r = a.nfse.WebService().ConsultarDFe;
  ASSERT_TRUE(r.Sucesso) << Descricoes(r.Erros);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(1).NFSe().Numero, "302");
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  EXPECT_EQ(n.Numero, "301");
  const auto textos = testnfse::Com(testnfse::CamposDasPartes(), {
      {"infNFSe.xLocEmi", [](const TNFSe& n) { return n.infNFSe.xLocEmi; }},
      {"infNFSe.xLocPrestacao", [](const TNFSe& n) { return n.infNFSe.xLocPrestacao; }},
      {"infNFSe.xLocIncid", [](const TNFSe& n) { return n.infNFSe.xLocIncid; }},
      {"infNFSe.xTribNac", [](const TNFSe& n) { return n.infNFSe.xTribNac; }},
      {"infNFSe.xTribMun", [](const TNFSe& n) { return n.infNFSe.xTribMun; }},
      {"infNFSe.xNBS", [](const TNFSe& n) { return n.infNFSe.xNBS; }},
      {"Intermediario.RazaoSocial", [](const TNFSe& n) { return n.Intermediario.RazaoSocial; }},
      {"Intermediario.Endereco.Endereco", [](const TNFSe& n) { return n.Intermediario.Endereco.Endereco; }},
      {"Intermediario.Endereco.xMunicipio", [](const TNFSe& n) { return n.Intermediario.Endereco.xMunicipio; }},
      {"Intermediario.Endereco.UF", [](const TNFSe& n) { return n.Intermediario.Endereco.UF; }},
      {"OutrasInformacoes", [](const TNFSe& n) { return n.OutrasInformacoes; }},
      {"Servico.Discriminacao", [](const TNFSe& n) { return n.Servico.Discriminacao; }},
      {"Servico.infoCompl.xInfComp", [](const TNFSe& n) { return n.Servico.infoCompl.xInfComp; }},
      {"ConstrucaoCivil.Endereco.Endereco", [](const TNFSe& n) { return n.ConstrucaoCivil.Endereco.Endereco; }},
      {"DocDeducao[1].fornec.RazaoSocial",
       [](const TNFSe& n) { return n.Servico.Valores.DocDeducao.Items(1).fornec.RazaoSocial; }},
      {"DocDeducao[2].xDescOutDed", [](const TNFSe& n) { return n.Servico.Valores.DocDeducao.Items(2).xDescOutDed; }},
      {"IBSCBS.dest.xNome", [](const TNFSe& n) { return n.IBSCBS.dest.xNome; }},
      {"IBSCBS.dest.ender.xLgr", [](const TNFSe& n) { return n.IBSCBS.dest.ender.xLgr; }},
      {"IBSCBS.dest.email", [](const TNFSe& n) { return n.IBSCBS.dest.email; }},
      {"infNFSe.IBSCBS.xLocalidadeIncid", [](const TNFSe& n) { return n.infNFSe.IBSCBS.xLocalidadeIncid; }},
  });
  for (const auto& [campo, valor] : textos) EXPECT_EQ(valor(n), kTextoLivre) << campo;
  EXPECT_EQ(n.Prestador.NomeFantasia, kTextoLivre + " &lt;html&gt;");
  // The totals of IBS and CBS of layout 1.01.
  const TtotCIBS& t = n.infNFSe.IBSCBS.totCIBS;
  EXPECT_DOUBLE_EQ(t.vTotNF, 950.00);
  EXPECT_DOUBLE_EQ(t.gIBS.vIBSTot, 0.90);
  EXPECT_DOUBLE_EQ(t.gIBS.vCredPresIBS, 0.10);
  EXPECT_DOUBLE_EQ(t.gIBS.vIBSUF, 0.40);
  EXPECT_DOUBLE_EQ(t.gIBS.vIBSMun, 0.50);
  EXPECT_DOUBLE_EQ(t.gCBS.vCredPresCBS, 0.05);
  EXPECT_DOUBLE_EQ(t.gCBS.vCBS, 3.56);
}

}  // namespace
}  // namespace nfse
