// The Barueri provider through the component against the fake service: the
// exact request of the consult of services taken (SOAP 1.2, CDATA, client
// certificate), the reading of its replies, its message list, empty replies,
// and the operations it refuses.
#include <gtest/gtest.h>

#include <functional>

#include "nfse/providers/AmbienteProvedores.h"
#include "nfse/providers/proprios/ISSBarueriCodigosErro.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/Text.h"

namespace proprios_ISSBarueri_test {

namespace {

using namespace testnfse;

// The SOAP action is the Barueri namespace followed by the operation name. Replies are registered
// with the fake under this action and the Barueri path, and the recorded request must carry the
// same action.
const std::string kAcao = Ns(nfse::kNameSpaceBarueri) + "/ConsultaNFeRecebidaPeriodo";

// Wraps a fragment in the operation's response element and a SOAP 1.2 envelope. The fragment
// brings its own ConsultaNFeRecebidaPeriodoResult element, so a case can also leave the result
// element out.
fakes::Reply Resposta(const std::string& resultado) {
  return fakes::FakeNFSe::Soap12("<ConsultaNFeRecebidaPeriodoResponse xmlns=\"" + Ns(nfse::kNameSpaceBarueri) + "\">" +
                                 resultado + "</ConsultaNFeRecebidaPeriodoResponse>");
}

// A day of March 2024, so Dia(1) to Dia(31) spans the whole month and every day from 1 to 31 is a
// valid date.
platform::TDateTime Dia(int d) { return platform::EncodeDate(2024, 3, d); }

// Each test gets a fresh environment for the Barueri municipality. R() reads the consult response
// that every consult below fills, and Numeros() gives the numbers of the notes the environment now
// holds.
struct Barueri : ::testing::Test {
  AmbienteProvedores a{kIbgeBarueri};
  const nfse::TNFSeConsultaNFSeResponse& R() { return a.nfse.WebService().ConsultaNFSe; }
  std::vector<std::string> Numeros() { return a.Numeros(); }
};

TEST_F(Barueri, ServicosTomadosComPedidoExatoEDuasNotas) {
  // Checking the class name first makes sure the municipality resolved to the Barueri provider
  // before any request is judged.
  ASSERT_EQ(a.nfse.Provider()->NomeClasse(), "TVORuNFSeProviderISSBarueri");
  a.servico.Responder(kPathBarueri, kAcao, Resposta(Fixture("barueri/retorno-duas-notas.xml")));
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(Dia(1), Dia(31));

  // On failure, the first error's description is printed, or nothing when the list is empty.
  ASSERT_TRUE(R().Sucesso) << (R().Erros.Count() ? R().Erros.Items(0).Descricao : "");
  EXPECT_EQ(Numeros(), (std::vector<std::string>{"5001", "5002"}));
  // A supplier's note is named with its issuer's CNPJ in front; the one that
  // names no issuer keeps number and series.
  EXPECT_EQ(ArquivosAbaixo(a.pastaNFSe), (std::vector<std::string>{"33444555000166-5001E-nfse.xml", "5002-nfse.xml"}));

  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].acao, kAcao);
  // rfind with position 0 can only match at the start, so this is a starts-with test that still
  // accepts parameters such as a charset after the media type.
  EXPECT_EQ(reqs[0].contentType.rfind("application/soap+xml", 0), 0u) << reqs[0].contentType;
  // A non-empty subject means the request arrived with a client certificate.
  EXPECT_FALSE(reqs[0].clientSubject.empty());
  EXPECT_EQ(MensagemEnviada(reqs[0].body), Fixture("barueri/pedido-recebidas.xml"));
  // Besides the message itself, the envelope must carry schema version 1 and then the message
  // unescaped inside a CDATA section.
  EXPECT_NE(reqs[0].body.find("<nfe:ConsultaNFeRecebidaPeriodo><nfe:VersaoSchema>1</nfe:VersaoSchema>"
                              "<nfe:MensagemXML><![CDATA[<NFeRecebidaPeriodo xmlns="),
            std::string::npos);
}

TEST_F(Barueri, CamposOpcionaisDoPedidoEPaginaPedida) {
  a.servico.Responder(kPathBarueri, kAcao, Resposta(Fixture("barueri/retorno-mensagem.xml")));
  auto& c = a.nfse.WebService().ConsultaNFSe.InfConsultaNFSe;
  // Resetting the whole consult record keeps fields left by the environment out of the request, so
  // only the fields set below can appear.
  c = nfse::TInfConsultaNFSe{};
  c.tpConsulta = nfse::TtpConsulta::tcServicoTomado;
  c.CNPJTomador = "11222333000181";
  c.CNPJPrestador = "33444555000166";
  c.DataInicial = Dia(1);  // without the final date no date goes
  // The page goes as given. The expected message holds the two CNPJs and the page, and no date.
  c.Pagina = 3;
  a.nfse.ConsultarNFSe();
  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(MensagemEnviada(reqs[0].body),
            "<NFeRecebidaPeriodo xmlns=\"http://www.barueri.sp.gov.br/nfe\"><CPFCNPJTomador>11222333000181"
            "</CPFCNPJTomador><CPFCNPJPrestador>33444555000166</CPFCNPJPrestador><Pagina>3</Pagina>"
            "</NFeRecebidaPeriodo>");
}

TEST_F(Barueri, MensagensERetornosSemNotas) {
  struct Caso {
    const char* nome;
    fakes::Reply resposta;
    std::vector<std::string> codigos;
  };
  // Each case pairs a reply with the exact ordered list of error codes expected. OK200 never shows
  // up as an error, and a message list without a code still gives one entry with an empty code.
  // Every reply that yields no notes adds X203, except the empty body and the note without a
  // number, which give X999 alone.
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
    // A new environment per case keeps the replies and notes of one case out of the next.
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
    // For the empty body the count of notes is not checked; only the other cases must leave the
    // list empty.
    if (c.codigos.size() == 1 && c.codigos[0] == "X999" && std::string(c.nome) == "corpo vazio") continue;
    EXPECT_EQ(b.nfse.NotasFiscais().Count(), 0);
  }
  // The first message's description and correction are checked once, outside the loop, on the
  // fixture with the error message.
  AmbienteProvedores b{kIbgeBarueri};
  b.servico.Responder(kPathBarueri, kAcao, Resposta(Fixture("barueri/retorno-mensagem.xml")));
  b.nfse.ConsultarNFSeServicoTomadoPorPeriodo(Dia(1), Dia(31));
  const auto& e = b.nfse.WebService().ConsultaNFSe.Erros.Items(0);
  EXPECT_EQ(e.Descricao, "Período de consulta superior a 31 dias.");
  EXPECT_EQ(e.Correcao, "Informe um período de até 31 dias.");
}

TEST_F(Barueri, MesmoNumeroDuasVezesFicaUmaNota) {
  // %s is a placeholder filled by ReplaceAll. This gives two notes with number 77 that differ only
  // in their verification code.
  const std::string comp =
      "<CompNfe><Nfe><InfNFe><NumeroNfe>77</NumeroNfe><CodigoVerificacao>%s</CodigoVerificacao></InfNFe></Nfe></CompNfe>";
  const std::string r = "<ConsultaNFeRecebidaPeriodoResult><ListaNfe>" + platform::ReplaceAll(comp, "%s", "A1") +
                        platform::ReplaceAll(comp, "%s", "B2") + "</ListaNfe></ConsultaNFeRecebidaPeriodoResult>";
  a.servico.Responder(kPathBarueri, kAcao, Resposta(r));
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(Dia(1), Dia(31));
  EXPECT_TRUE(R().Sucesso);
  // The second note with the same number replaces the first instead of being added, so one note
  // remains and it carries B2, the code of the later one.
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().CodigoVerificacao, "B2");
}

TEST_F(Barueri, ConsultasQueOServicoNaoOferece) {
  // Runs one consult and expects it to throw. Reaching the line after the call means no exception
  // was thrown and fails the test; a thrown exception must carry exactly the provider's refusal
  // message.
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
  // The refused consults must fail before anything is sent.
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

TEST_F(Barueri, SemEnderecoDizOMotivoEmPortugues) {
  // The municipality table written here names the provider and version but no URL, which is what
  // leads to the connection error below.
  GravarTabelaMunicipios(a.home.path(), "[3505708]\nNome=Barueri\nUF=SP\nProvedor=ISSBarueri\nVersao=1.00\n");
  // A separate component is configured from the environment and then pointed at Barueri, so the
  // consult runs with the table written above.
  nfse::TVORuNFSe c;
  a.Configurar(c);
  c.Configuracoes().Geral().SetCodigoMunicipio(kIbgeBarueri);
  c.ConsultarNFSeServicoTomadoPorPeriodo(Dia(1), Dia(31));
  const auto& r = c.WebService().ConsultaNFSe;
  // The missing URL gives exactly one X999 error, whose description names the missing production
  // URL.
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X999");
  EXPECT_EQ(r.Erros.Items(0).Descricao,
            "Erro de Conexão: Não informado a URL de Produção, favor entrar em contato com a Prefeitura ou Provedor.");
}

}  // namespace

namespace {

// Unlike Resposta, this builds both the Response and the Result element from the operation name,
// so callers pass only the content of the result.
fakes::Reply RespostaArquivo(const std::string& operacao, const std::string& resultado) {
  return fakes::FakeNFSe::Soap12("<" + operacao + "Response xmlns=\"" + Ns(nfse::kNameSpaceBarueri) + "\"><" +
                                 operacao + "Result>" + resultado + "</" + operacao + "Result></" + operacao +
                                 "Response>");
}

TEST_F(Barueri, SituacaoDoArquivoEnviado) {
  const std::string acao = Ns(nfse::kNameSpaceBarueri) + "/NFeLoteStatusArquivo";
  // The three replies answer three successive calls in order. The first is a file entry with
  // status 1. The second has only the status, 7. The third is a message list with OK200 and no
  // file entry.
  a.servico.ResponderSequencia(
      kPathBarueri, acao,
      {RespostaArquivo("NFeLoteStatusArquivo",
                       "<ListaNfeArquivosRPS><DataEnvioArq>2024-03-05T10:00:01</DataEnvioArq><CodigoRemessa>42"
                       "</CodigoRemessa><NomeArqRetorno>RET_42.txt</NomeArqRetorno><SituacaoArq>1</SituacaoArq>"
                       "</ListaNfeArquivosRPS>"),
       RespostaArquivo("NFeLoteStatusArquivo", "<ListaNfeArquivosRPS><SituacaoArq>7</SituacaoArq></ListaNfeArquivosRPS>"),
       RespostaArquivo("NFeLoteStatusArquivo", "<ListaMensagemRetorno><Codigo>OK200</Codigo></ListaMensagemRetorno>")});
  const auto& r = a.nfse.WebService().ConsultaSituacao;
  // An empty protocol is refused with X101 before any request goes out.
  a.nfse.ConsultarSituacao("");
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X101");
  EXPECT_TRUE(a.servico.Requisicoes().empty());

  a.nfse.ConsultarSituacao("PROT-9");
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  // From the first reply, DataEnvioArq becomes the date, CodigoRemessa the RPS number,
  // NomeArqRetorno the protocol and SituacaoArq the status, whose description is looked up from
  // the number.
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", r.Data), "2024-03-05 10:00:01");
  EXPECT_EQ(r.NumeroRps, "42");
  EXPECT_EQ(r.Protocolo, "RET_42.txt");
  EXPECT_EQ(r.Situacao, "1");
  EXPECT_EQ(r.DescSituacao, "Arquivo Importado");
  EXPECT_EQ(MensagemEnviada(a.servico.Requisicoes()[0].body),
            "<NFeLoteStatusArquivo xmlns=\"http://www.barueri.sp.gov.br/nfe\"><InscricaoMunicipal>12345"
            "</InscricaoMunicipal><CPFCNPJContrib>11222333000181</CPFCNPJContrib><ProtocoloRemessa>PROT-9"
            "</ProtocoloRemessa></NFeLoteStatusArquivo>");

  // Status 7 maps to its own description, so the lookup follows the reply rather than staying
  // fixed.
  a.nfse.ConsultarSituacao("PROT-9");
  EXPECT_EQ(r.Situacao, "7");
  EXPECT_EQ(r.DescSituacao, "Aguardando Processamento");

  // An OK200 reply without a file entry ends with one X201 error.
  a.nfse.ConsultarSituacao("PROT-9");
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X201");
}

TEST_F(Barueri, ArquivoDeRetornoImportadoOuComErros) {
  const std::string acao = Ns(nfse::kNameSpaceBarueri) + "/NFeLoteBaixarArquivo";
  // The return file is converted to CP1252 before encoding. The provider has to decode it back so
  // that the accented name compares equal to the UTF-8 literal below.
  const std::string arquivo = platform::Utf8ToCp1252(Fixture("barueri/arquivo-retorno-duas-notas.txt"));
  // Records are separated by CRLF; the first, the second and the last record are used.
  const auto linhas = platform::SplitString(arquivo, "\r\n");
  // The first note's record with the codes of its errors after position 1971.
  const std::string comErros = linhas[0] + "\r\n" + linhas[1] + std::string(1970 - linhas[1].size(), ' ') +
                               "205;212 \"999\"\r\n" + linhas.back() + "\r\n";
  // The first reply is the plain file, the second the file with error codes, and the third a
  // message E9 with an empty file.
  a.servico.ResponderSequencia(
      kPathBarueri, acao,
      {RespostaArquivo("NFeLoteBaixarArquivo", "<ArquivoRPSBase64>" + platform::EncodeBase64(arquivo) +
                                                   "</ArquivoRPSBase64>"),
       RespostaArquivo("NFeLoteBaixarArquivo", "<ArquivoRPSBase64>" + platform::EncodeBase64(comErros) +
                                                   "</ArquivoRPSBase64>"),
       RespostaArquivo("NFeLoteBaixarArquivo",
                       "<ListaMensagemRetorno><Codigo>E9</Codigo><Mensagem>Arquivo inexistente</Mensagem>"
                       "</ListaMensagemRetorno><ArquivoRPSBase64/>")});
  const auto& r = a.nfse.WebService().ConsultaLoteRps;
  a.nfse.ConsultarLoteRps("RET_42.txt");
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  EXPECT_EQ(r.Situacao, "1");
  EXPECT_EQ(r.DescSituacao, "Arquivo Importado");
  // The fields keep the zero padding of the file, as in 00000000042 and 000123.
  EXPECT_EQ(r.NumeroRps, "00000000042");
  EXPECT_EQ(r.Protocolo, "ABCD1234EFGH");
  EXPECT_EQ(r.NumeroNota, "000123");
  EXPECT_EQ(r.SerieRps, "A");
  EXPECT_EQ(r.SerieNota, "E");
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", r.Data), "2024-03-05 14:30:15");
  // Only one note is added from the file, and its taker's name reads back in UTF-8.
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Tomador.RazaoSocial, "João Tomador");
  EXPECT_EQ(MensagemEnviada(a.servico.Requisicoes()[0].body),
            "<NFeLoteBaixarArquivo xmlns=\"http://www.barueri.sp.gov.br/nfe\"><InscricaoMunicipal>12345"
            "</InscricaoMunicipal><CPFCNPJContrib>11222333000181</CPFCNPJContrib><NomeArqRetorno>RET_42.txt"
            "</NomeArqRetorno></NFeLoteBaixarArquivo>");

  a.nfse.ConsultarLoteRps("RET_42.txt");
  EXPECT_FALSE(r.Sucesso);
  // The codes 205 and 212 separated by a semicolon, plus 999 in quotes after a space, give three
  // errors, each described from the Barueri table. 999 gets Desconhecido for both texts, as
  // unknown codes do in the table test below.
  ASSERT_EQ(r.Erros.Count(), 3);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "205");
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Número de RPS já enviado");
  EXPECT_EQ(r.Erros.Items(0).Correcao, "Informar um Número de RPS Válido");
  EXPECT_EQ(r.Erros.Items(1).Codigo, "212");
  EXPECT_EQ(r.Erros.Items(1).Descricao, "Situação do RPS Inválida");
  EXPECT_EQ(r.Erros.Items(2).Codigo, "999");
  EXPECT_EQ(r.Erros.Items(2).Descricao, "Desconhecido");
  EXPECT_EQ(r.Erros.Items(2).Correcao, "Desconhecido");
  // When the file carries errors, the status stays empty.
  EXPECT_TRUE(r.Situacao.empty());

  // The message from the reply comes first, then X201 for the empty file.
  a.nfse.ConsultarLoteRps("RET_42.txt");
  std::vector<std::string> codigos;
  for (int i = 0; i < r.Erros.Count(); ++i) codigos.push_back(r.Erros.Items(i).Codigo);
  EXPECT_EQ(codigos, (std::vector<std::string>{"E9", "X201"}));
}

TEST(CodigosErroBarueri, TabelaDeMensagens) {
  struct Caso {
    const char* codigo;
    const char* descricao;
  };
  // Codes with a text are mixed with codes without one; 123 and the empty code both fall back to
  // Desconhecido.
  for (const Caso& c : {Caso{"100", "Tipo de Registro Inválido"}, Caso{"000", "Lay-Out do arquivo fora dos padrões"},
                        Caso{"901", "Arquivo com ausência de um dos Registros: 1, 2 ou 9"},
                        Caso{"123", "Desconhecido"}, Caso{"", "Desconhecido"}})
    EXPECT_EQ(nfse::CodigoErroBarueri(c.codigo).Descricao, c.descricao) << c.codigo;
  // The correction text is checked separately for 255, including its quotes.
  EXPECT_EQ(nfse::CodigoErroBarueri("255").Correcao,
            "O valor da nota fiscal é calculado: (quantidade do serviço x preço unitário) + valor \"VN\" informado no "
            "registro 3. Esse resultado pode ser zero desde que o valor do serviço ou VN seja diferente de zero.");
}

}  // namespace

}  // namespace proprios_ISSBarueri_test
