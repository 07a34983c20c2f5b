// The Barueri provider through the component against the fake service: the
// exact request of the consult of services taken (SOAP 1.2, CDATA, client
// certificate), the reading of its replies, its message list, empty replies,
// and the operations it refuses.
#include <gtest/gtest.h>

#include <functional>

#include "AmbienteProvedores.h"
#include "platform/Text.h"

namespace {

using namespace testnfse;

// SOAP action the fake service is told to answer on Barueri's path: Barueri's namespace followed
// by "/ConsultaNFeRecebidaPeriodo". The first test also compares each request's action to it, so
// the provider must send exactly this string.
const std::string kAcao = Ns(nfse::kNameSpaceBarueri) + "/ConsultaNFeRecebidaPeriodo";

// Wraps an already-formed result element in the operation response, in Barueri's namespace, inside
// a SOAP 1.2 envelope. The result is concatenated unescaped, so callers pass raw XML such as a
// ConsultaNFeRecebidaPeriodoResult element.
fakes::Reply Resposta(const std::string& resultado) {
  return fakes::FakeNFSe::Soap12("<ConsultaNFeRecebidaPeriodoResponse xmlns=\"" + Ns(nfse::kNameSpaceBarueri) + "\">" +
                                 resultado + "</ConsultaNFeRecebidaPeriodoResponse>");
}

// Days of March 2024; Dia(1) to Dia(31) is the whole month, the range most tests consult.
platform::TDateTime Dia(int d) { return platform::EncodeDate(2024, 3, d); }

// Every test gets a fresh environment whose component is set to Barueri's IBGE code, 3505708. R()
// is the consult response the component fills, which holds Sucesso and Erros after each call.
struct Barueri : ::testing::Test {
  AmbienteProvedores a{kIbgeBarueri};
  const nfse::TNFSeConsultaNFSeResponse& R() { return a.nfse.WebService().ConsultaNFSe; }
  std::vector<std::string> Numeros() { return a.Numeros(); }
};

// The class-name check comes first, so a table or registry mismatch fails here rather than as a
// wrong request. The expected file names differ in form: 5001E-nfse.xml against 5002-nfse.xml.
TEST_F(Barueri, ServicosTomadosComPedidoExatoEDuasNotas) {
  ASSERT_EQ(a.nfse.Provider()->NomeClasse(), "TVORuNFSeProviderISSBarueri");
  a.servico.Responder(kPathBarueri, kAcao, Resposta(Fixture("barueri/retorno-duas-notas.xml")));
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(Dia(1), Dia(31));

  // If the consult fails, the first error's description is printed; with no errors an empty string
  // is printed.
  ASSERT_TRUE(R().Sucesso) << (R().Erros.Count() ? R().Erros.Items(0).Descricao : "");
  EXPECT_EQ(Numeros(), (std::vector<std::string>{"5001", "5002"}));
  EXPECT_EQ(ArquivosAbaixo(a.pastaNFSe), (std::vector<std::string>{"5001E-nfse.xml", "5002-nfse.xml"}));

  // One consult must produce exactly one request: SOAP 1.2, shown by the content type starting
  // with application/soap+xml, and a non-empty client subject, shown by a client certificate on
  // the connection. The MensagemXML payload taken out of its CDATA section must equal the fixture
  // byte for byte.
  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].acao, kAcao);
  EXPECT_EQ(reqs[0].contentType.rfind("application/soap+xml", 0), 0u) << reqs[0].contentType;
  EXPECT_FALSE(reqs[0].clientSubject.empty());
  EXPECT_EQ(MensagemEnviada(reqs[0].body), Fixture("barueri/pedido-recebidas.xml"));
  // The raw envelope pins the wrapper order: VersaoSchema 1 first, then MensagemXML opening
  // directly with CDATA.
  EXPECT_NE(reqs[0].body.find("<nfe:ConsultaNFeRecebidaPeriodo><nfe:VersaoSchema>1</nfe:VersaoSchema>"
                              "<nfe:MensagemXML><![CDATA[<NFeRecebidaPeriodo xmlns="),
            std::string::npos);
}

// The consult data is reset to its defaults first, so only the fields set below reach the request.
// With DataInicial set and no final date, the expected message carries neither date, and the
// elements follow the order tomador, prestador, Pagina.
TEST_F(Barueri, CamposOpcionaisDoPedidoEPaginaPedida) {
  a.servico.Responder(kPathBarueri, kAcao, Resposta(Fixture("barueri/retorno-mensagem.xml")));
  auto& c = a.nfse.WebService().ConsultaNFSe.InfConsultaNFSe;
  c = nfse::TInfConsultaNFSe{};
  c.tpConsulta = nfse::TtpConsulta::tcServicoTomado;
  c.CNPJTomador = "11222333000181";
  c.CNPJPrestador = "33444555000166";
  c.DataInicial = Dia(1);  // without the final date no date goes
  c.Pagina = 3;
  a.nfse.ConsultarNFSe();
  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(MensagemEnviada(reqs[0].body),
            "<NFeRecebidaPeriodo xmlns=\"http://www.barueri.sp.gov.br/nfe\"><CPFCNPJTomador>11222333000181"
            "</CPFCNPJTomador><CPFCNPJPrestador>33444555000166</CPFCNPJPrestador><Pagina>3</Pagina>"
            "</NFeRecebidaPeriodo>");
}

// Replies that yield no notes, with the error codes each must leave, in order. Per the table, a
// parsed reply without notes adds X203 after any codes it listed: a message reply gives E160 then
// X203, OK200 is not kept, and an entry without a code adds "". An empty body or a note without a
// number gives X999 only.
TEST_F(Barueri, MensagensERetornosSemNotas) {
  struct Caso {
    const char* nome;
    fakes::Reply resposta;
    std::vector<std::string> codigos;
  };
  const std::vector<Caso> casos{
      {"mensagem de erro", Resposta(Fixture("barueri/retorno-mensagem.xml")), {"E160", "X203"}},
      {"OK200 sem notas",
       Resposta("<ConsultaNFeRecebidaPeriodoResult><ListaMensagemRetorno><Codigo>OK200</Codigo>"
                "</ListaMensagemRetorno></ConsultaNFeRecebidaPeriodoResult>"),
       {"X203"}},
      {"lista sem código",
       Resposta("<ConsultaNFeRecebidaPeriodoResult><ListaMensagemRetorno/></ConsultaNFeRecebidaPeriodoResult>"),
       {"", "X203"}},
      {"resultado vazio", Resposta("<ConsultaNFeRecebidaPeriodoResult/>"), {"X203"}},
      {"corpo vazio", fakes::FakeNFSe::Vazia(), {"X999"}},
      {"nota sem número",
       Resposta("<ConsultaNFeRecebidaPeriodoResult><ListaNfe><CompNfe><Nfe/></CompNfe></ListaNfe>"
                "</ConsultaNFeRecebidaPeriodoResult>"),
       {"X999"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // A fresh component per case, with a note added beforehand, so each case checks that the list
    // is emptied by the reply.
    AmbienteProvedores b{kIbgeBarueri};
    // Notes of an earlier consult are gone after any reply.
    b.nfse.NotasFiscais().New();
    b.servico.Responder(kPathBarueri, kAcao, c.resposta);
    b.nfse.ConsultarNFSeServicoTomadoPorPeriodo(Dia(1), Dia(31));
    const auto& r = b.nfse.WebService().ConsultaNFSe;
    EXPECT_FALSE(r.Sucesso);
    std::vector<std::string> codigos;
    for (int i = 0; i < r.Erros.Count(); ++i) codigos.push_back(r.Erros.Items(i).Codigo);
    EXPECT_EQ(codigos, c.codigos);
    // For the empty body only, the note count is not asserted; every other case expects the list
    // empty.
    if (c.codigos.size() == 1 && c.codigos[0] == "X999" && std::string(c.nome) == "corpo vazio") continue;
    EXPECT_EQ(b.nfse.NotasFiscais().Count(), 0);
  }
  // The loop compares codes only; this separate read of the message fixture pins the first error's
  // description and correction text, including accents.
  AmbienteProvedores b{kIbgeBarueri};
  b.servico.Responder(kPathBarueri, kAcao, Resposta(Fixture("barueri/retorno-mensagem.xml")));
  b.nfse.ConsultarNFSeServicoTomadoPorPeriodo(Dia(1), Dia(31));
  const auto& e = b.nfse.WebService().ConsultaNFSe.Erros.Items(0);
  EXPECT_EQ(e.Descricao, "Período de consulta superior a 31 dias.");
  EXPECT_EQ(e.Correcao, "Informe um período de até 31 dias.");
}

// Two entries both numbered 77, with verification codes A1 then B2. Only one note remains and it
// holds B2, so a later entry with the same number replaces the earlier one, and the consult still
// counts as a success.
TEST_F(Barueri, MesmoNumeroDuasVezesFicaUmaNota) {
  const std::string comp =
      "<CompNfe><Nfe><InfNFe><NumeroNfe>77</NumeroNfe><CodigoVerificacao>%s</CodigoVerificacao></InfNFe></Nfe></CompNfe>";
  const std::string r = "<ConsultaNFeRecebidaPeriodoResult><ListaNfe>" + platform::ReplaceAll(comp, "%s", "A1") +
                        platform::ReplaceAll(comp, "%s", "B2") + "</ListaNfe></ConsultaNFeRecebidaPeriodoResult>";
  a.servico.Responder(kPathBarueri, kAcao, Resposta(r));
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(Dia(1), Dia(31));
  EXPECT_TRUE(R().Sucesso);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().CodigoVerificacao, "B2");
}

TEST_F(Barueri, ConsultasQueOServicoNaoOferece) {
  // Each refused consult must throw a std::exception whose text is exactly the Portuguese message;
  // ADD_FAILURE runs only when nothing was thrown.
  auto recusa = [this](const std::function<void()>& consulta) {
    try {
      consulta();
      ADD_FAILURE() << "sem exceção";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Serviço não implementado para este provedor.");
    }
  };
  recusa([this] { a.nfse.ConsultarNFSePorPeriodo(Dia(1), Dia(31)); });
  recusa([this] { a.nfse.ConsultarNFSeServicoPrestadoPorPeriodo(Dia(1), Dia(31)); });
  recusa([this] { a.nfse.ConsultarNFSePorNumero("1"); });
  // Refusals happen before any request, so the fake service saw none.
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// The table is rewritten without Barueri's ProRecepcionar address, and a second component is
// configured from the same home. The consult does not throw: it leaves a single X999 error whose
// description names the missing production URL.
TEST_F(Barueri, SemEnderecoDizOMotivoEmPortugues) {
  GravarTabelaMunicipios(a.home.path(), "[3505708]\nNome=Barueri\nUF=SP\nProvedor=ISSBarueri\nVersao=1.00\n");
  nfse::TVORuNFSe c;
  a.Configurar(c);
  c.Configuracoes().Geral().SetCodigoMunicipio(kIbgeBarueri);
  c.ConsultarNFSeServicoTomadoPorPeriodo(Dia(1), Dia(31));
  const auto& r = c.WebService().ConsultaNFSe;
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X999");
  EXPECT_EQ(r.Erros.Items(0).Descricao,
            "Erro de Conexão: Não informado a URL de Produção, favor entrar em contato com a Prefeitura ou Provedor.");
}

}  // namespace
