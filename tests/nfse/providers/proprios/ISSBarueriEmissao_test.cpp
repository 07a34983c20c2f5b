// Barueri's RPS files through the component against the fake service: the
// exact file (header, the notes' records, trailer with the line count and
// totals) and message of a delivery for fixed notes, the withheld taxes'
// records, the header's registration and identification, the refusals, the
// reply's protocol, the cancelling file and its checks, and the note
// document the download fetches from the municipality (or not).
#include <gtest/gtest.h>

#include "nfse/providers/AmbienteProvedores.h"
#include "nfse/framework/UtilNFSe.h"
#include "platform/Base64.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace proprios_ISSBarueriEmissao_test {

namespace {

using namespace testnfse;
using nfse::TNFSe;

// The Barueri namespace as written in messages. The send action is that namespace plus
// "/NFeLoteEnviarArquivo", which the fake service matches together with the path.
const std::string kNsB = Ns(nfse::kNameSpaceBarueri);
const std::string kAcaoEnvio = kNsB + "/NFeLoteEnviarArquivo";

fakes::Reply RespostaEnvio(const std::string& resultado) {
  // Wraps a result text in the SOAP 1.2 response of the send operation.
  return fakes::FakeNFSe::Soap12("<NFeLoteEnviarArquivoResponse xmlns=\"" + kNsB + "\"><NFeLoteEnviarArquivoResult>" +
                                 resultado + "</NFeLoteEnviarArquivoResult></NFeLoteEnviarArquivoResponse>");
}
// A result with code OK200 and a protocol. The tests expect a success carrying "PR-2024-0001", so
// OK200 is not read as an error.
const std::string kProtocolo =
    "<ListaMensagemRetorno><Codigo>OK200</Codigo></ListaMensagemRetorno><ProtocoloRemessa>PR-2024-0001"
    "</ProtocoloRemessa>";

// A note as a company fills it to send: RPS, service, taker, description.
void PreencherNota(TNFSe& n, const std::string& rps, double valor) {
  // The punctuated CNPJ and CEP, the accent and the CR LF in the description all test how fields
  // are written into the fixed-width file.
  n.IdentificacaoRps.Serie = "A";
  n.IdentificacaoRps.Numero = rps;
  n.SeriePrestacao = "E";
  n.DataEmissao = platform::EncodeDate(2024, 3, 5) + platform::EncodeTime(14, 30, 15, 0);
  n.Servico.CodigoTributacaoMunicipio = "0701";
  n.Servico.Valores.ValorServicos = valor;
  n.Servico.Discriminacao = "Troca de óleo\r\nFiltro";
  n.Tomador.IdentificacaoTomador.CpfCnpj = "11.222.333/0001-81";
  n.Tomador.RazaoSocial = "Empresa Tomadora Ltda";
  n.Tomador.Endereco.Endereco = "Rua das Flores";
  n.Tomador.Endereco.Numero = "100";
  n.Tomador.Endereco.Complemento = "Sala 2";
  n.Tomador.Endereco.Bairro = "Centro";
  n.Tomador.Endereco.xMunicipio = "Barueri";
  n.Tomador.Endereco.UF = "SP";
  n.Tomador.Endereco.CEP = "06401-000";
  n.Tomador.Contato.Email = "fiscal@tomadora.com.br";
}

// The file a message carries (Base64 in ArquivoRPSBase64).
std::string ArquivoEnviado(const std::string& mensagem) {
  const std::string abre = "<ArquivoRPSBase64>";
  // If either tag is missing, an empty string comes back, so the comparisons fail instead of
  // decoding garbage.
  const auto i = mensagem.find(abre), f = mensagem.find("</ArquivoRPSBase64>");
  if (i == std::string::npos || f == std::string::npos) return {};
  return platform::DecodeBase64(mensagem.substr(i + abre.size(), f - i - abre.size()));
}

std::string Mensagem(const std::string& nome, const std::string& arquivo) {
  // The exact message expected: registration 12345, CNPJ digits only, ApenasValidaArq false, and
  // the file in Base64.
  return "<NFeLoteEnviarArquivo xmlns=\"http://www.barueri.sp.gov.br/nfe\"><InscricaoMunicipal>12345"
         "</InscricaoMunicipal><CPFCNPJContrib>11222333000181</CPFCNPJContrib><NomeArquivoRPS>" +
         nome + "</NomeArquivoRPS><ApenasValidaArq>false</ApenasValidaArq><ArquivoRPSBase64>" +
         platform::EncodeBase64(arquivo) + "</ArquivoRPSBase64></NFeLoteEnviarArquivo>";
}

struct BarueriEmissao : ::testing::Test {
  // Each test gets a new environment for Barueri's municipality code.
  AmbienteProvedores a{kIbgeBarueri};
  const nfse::TNFSeEmiteResponse& R() { return a.nfse.WebService().Emite; }
};

TEST_F(BarueriEmissao, ArquivoDeTresNotasComRodapeEPedidoExato) {
  a.servico.Responder(kPathBarueri, kAcaoEnvio, RespostaEnvio(kProtocolo));
  const double valores[] = {100.00, 50.50, 0.10};
  // Three notes, with RPS 42, 43 and 44 and values 100.00, 50.50 and 0.10.
  for (int i = 0; i < 3; ++i) PreencherNota(a.nfse.NotasFiscais().New().NFSe(), std::to_string(42 + i), valores[i]);
  a.nfse.Emitir("7");

  ASSERT_TRUE(R().Sucesso) << (R().Erros.Count() ? R().Erros.Items(0).Descricao : "");
  EXPECT_EQ(R().Protocolo, "PR-2024-0001");
  EXPECT_GT(R().Data, 0);

  // One request: the component does not download the return file by itself.
  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].acao, kAcaoEnvio);
  // Unlike IPM, this send presents a client certificate.
  EXPECT_FALSE(reqs[0].clientSubject.empty());
  const std::string arquivo = Fixture("barueri/remessa-tres-notas.txt");
  // The file name takes the first RPS number padded to three digits: 42 gives "Rps-042.txt".
  EXPECT_EQ(MensagemEnviada(reqs[0].body), Mensagem("Rps-042.txt", arquivo));
  EXPECT_EQ(ArquivoEnviado(MensagemEnviada(reqs[0].body)), arquivo);
  // The trailer: five lines, 150.60 of services, nothing withheld.
  EXPECT_EQ(arquivo.substr(arquivo.size() - 40),
            "9" "5      " "000000000015060" "000000000000000" "\r\n");
  // Converted to CP1252 so each character is one byte, and the sizes below count bytes.
  const auto linhas = platform::SplitString(platform::Utf8ToCp1252(arquivo), "\r\n");
  ASSERT_EQ(linhas.size(), 6u);  // the last one empty, after the final CR LF
  // Header of 25: "1", registration in 7 (padded with blanks), "PMB002", then 11 digits of
  // identification, here RPS 42.
  EXPECT_EQ(linhas[0], "112345  PMB00200000000042");
  // Each note record is a fixed 1970 bytes.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(linhas[i].size(), 1970u) << i;
}

TEST_F(BarueriEmissao, RetencoesCabecalhoEIdentificacaoDoArquivo) {
  struct Caso {
    const char* nome;
    void (*ajuste)(nfse::TVORuNFSe&, TNFSe&);
    std::string cabecalho;  // the header, "*" for the digits of the current time
    const char* nomeArquivo;  // "*" likewise
  };
  const std::vector<Caso> casos{
      {"tributos federais retidos",
       [](nfse::TVORuNFSe&, TNFSe& n) {
         n.Servico.Valores.ValorServicos = 215;
         n.Servico.Valores.ValorIr = 1.5;
         n.Servico.Valores.ValorPis = 0.65;
       },
       "112345  PMB00200000000042", "Rps-042.txt"},
      {"inscrição de nove caracteres",
       [](nfse::TVORuNFSe& c, TNFSe&) { c.Configuracoes().Geral().Emitente.InscMun = "123456789"; },
       "11234567PMB00200000000042", "Rps-042.txt"},
      {"identificação da remessa",
       [](nfse::TVORuNFSe&, TNFSe& n) { n.IdentificacaoRemessa = "123456789012345"; },
       "112345  PMB00212345678901", "Rps-0123456789012345.txt"},
      {"primeira nota cancelada",
       [](nfse::TVORuNFSe&, TNFSe& n) { n.StatusRps = nfse::TStatusRPS::srCancelado; },
       "112345  PMB002***********", "Rps-0***********.txt"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    AmbienteProvedores b{kIbgeBarueri};
    b.servico.Responder(kPathBarueri, kAcaoEnvio, RespostaEnvio(kProtocolo));
    TNFSe& n = b.nfse.NotasFiscais().New().NFSe();
    PreencherNota(n, "42", 100);
    c.ajuste(b.nfse, n);
    b.nfse.Emitir("8");
    ASSERT_TRUE(b.nfse.WebService().Emite.Sucesso);
    const auto reqs = b.servico.Requisicoes();
    ASSERT_EQ(reqs.size(), 1u);
    const std::string mensagem = MensagemEnviada(reqs[0].body);
    const std::string arquivo = ArquivoEnviado(mensagem);
    // Today as yyyymmdd, the first 8 of the 11 time digits that comHora checks.
    const std::string hoje = platform::FormatDateTime("yyyymmdd", platform::Now());
    const std::string nome = mensagem.substr(mensagem.find("<NomeArquivoRPS>") + 16);
    // The model with its "*" taken from the text obtained, which must be
    // the current time ("yyyymmddzzz").
    auto comHora = [&](std::string modelo, const std::string& obtido) {
      // Models without "***********" are returned unchanged, and the comparison is exact.
      const auto p = modelo.find("***********");
      if (p == std::string::npos) return modelo;
      const std::string id = obtido.substr(p, 11);
      EXPECT_EQ(id.substr(0, 8), hoje);
      EXPECT_EQ(nfse::util::Digitos(id), id);
      return modelo.replace(p, 11, id);
    };
    EXPECT_EQ(arquivo.substr(0, 25), comHora(c.cabecalho, arquivo));
    EXPECT_EQ(nome.substr(0, nome.find('<')), comHora(c.nomeArquivo, nome));
  }
  // The withheld taxes: one type-3 record each, counted in the trailer.
  AmbienteProvedores b{kIbgeBarueri};
  b.servico.Responder(kPathBarueri, kAcaoEnvio, RespostaEnvio(kProtocolo));
  TNFSe& n = b.nfse.NotasFiscais().New().NFSe();
  PreencherNota(n, "42", 215);
  casos[0].ajuste(b.nfse, n);
  b.nfse.Emitir("8");
  EXPECT_EQ(ArquivoEnviado(MensagemEnviada(b.servico.Requisicoes().at(0).body)),
            Fixture("barueri/remessa-retencoes.txt"));
}

TEST_F(BarueriEmissao, RecusasERetornosDoEnvio) {
  a.nfse.Emitir("");
  // No lot number gives X111, and no notes gives X002. Both are reported together.
  EXPECT_EQ(Codigos(R().Erros), (std::vector<std::string>{"X111", "X002"}));
  // 1001 notes, one over the limit of 1000. The send is refused with X003 alone, and nothing is
  // sent.
  for (int i = 0; i < 1001; ++i) a.nfse.NotasFiscais().New();
  a.nfse.Emitir("9");
  ASSERT_EQ(Codigos(R().Erros), (std::vector<std::string>{"X003"}));
  EXPECT_EQ(R().Erros.Items(0).Descricao, "Conjunto de RPS transmitidos (máximo de 1000 RPS) excedido. Quantidade atual: 1001");
  EXPECT_TRUE(a.servico.Requisicoes().empty());

  AmbienteProvedores b{kIbgeBarueri};
  b.servico.Responder(kPathBarueri, kAcaoEnvio,
                      RespostaEnvio("<ListaMensagemRetorno><Codigo>E004</Codigo><Mensagem>Arquivo inválido</Mensagem>"
                                    "<Correcao>Envie um arquivo de remessa</Correcao></ListaMensagemRetorno>"));
  PreencherNota(b.nfse.NotasFiscais().New().NFSe(), "42", 10);
  b.nfse.Emitir("9");
  const auto& r = b.nfse.WebService().Emite;
  EXPECT_FALSE(r.Sucesso);
  ASSERT_EQ(Codigos(r.Erros), (std::vector<std::string>{"E004"}));
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Arquivo inválido");
  EXPECT_EQ(r.Erros.Items(0).Correcao, "Envie um arquivo de remessa");
  EXPECT_TRUE(r.Protocolo.empty());
}

TEST_F(BarueriEmissao, CancelamentoPorNumeroDaNotaOuDoRps) {
  struct Caso {
    const char* nome;
    int numeroRps;
    const char* numeroNFSe;
    const char* nomeArquivo;
    int notaCancelada;
    int notas = 2;
  };
  // RPS numbers are 42 and 43, and NFS-e numbers are 122 and 123. NFS-e 123 and RPS 43 both find
  // the second note. When the only note does not match, "999" still cancels it. The file name uses
  // the RPS number when given, otherwise the NFS-e number.
  const std::vector<Caso> casos{
      {"pelo número da NFS-e", 0, "123", "Rps-Canc-123.txt", 1},
      {"pelo número do RPS", 43, "123", "Rps-Canc-43.txt", 1},
      {"nota não encontrada: a única da lista", 0, "999", "Rps-Canc-999.txt", 0, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    AmbienteProvedores b{kIbgeBarueri};
    b.servico.Responder(kPathBarueri, kAcaoEnvio, RespostaEnvio(kProtocolo));
    const char* numeros[] = {"122", "123"};
    for (int i = 0; i < c.notas; ++i) {
      TNFSe& n = b.nfse.NotasFiscais().New().NFSe();
      PreencherNota(n, std::to_string(42 + i), i == 0 ? 100 : 50.5);
      n.Numero = numeros[i];
    }
    nfse::TInfCancelamento canc;
    canc.NumeroNFSe = c.numeroNFSe;
    canc.NumeroRps = c.numeroRps;
    canc.CodCancelamento = "2";
    canc.MotCancelamento = "Dados incorretos";
    b.nfse.CancelarNFSe(canc);
    const auto& r = b.nfse.WebService().CancelaNFSe;
    ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
    EXPECT_EQ(r.Protocolo, "PR-2024-0001");
    const TNFSe& cancelada = b.nfse.NotasFiscais().Items(c.notaCancelada).NFSe();
    EXPECT_EQ(cancelada.StatusRps, nfse::TStatusRPS::srCancelado);
    EXPECT_EQ(cancelada.MotivoCancelamento, "Dados incorretos");
    if (c.notas == 2) {
      // Only the note found is marked; the other keeps its normal status.
      EXPECT_EQ(b.nfse.NotasFiscais().Items(1 - c.notaCancelada).NFSe().StatusRps, nfse::TStatusRPS::srNormal);
    }

    const auto reqs = b.servico.Requisicoes();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].acao, kAcaoEnvio);
    const std::string mensagem = MensagemEnviada(reqs[0].body);
    EXPECT_NE(mensagem.find(std::string("<NomeArquivoRPS>") + c.nomeArquivo + "</NomeArquivoRPS>"), std::string::npos);
    // A file of its own: header (identified by the time), the RPS marked
    // cancelled, trailer.
    const std::string arquivo = ArquivoEnviado(mensagem);
    // 27 = a 25-character header plus CR LF; the rest is compared with the fixture.
    ASSERT_GT(arquivo.size(), 27u);
    EXPECT_EQ(arquivo.substr(0, 14), "112345  PMB002");
    // The header's identification starts with today's date, as in a delivery without an RPS to
    // identify it.
    EXPECT_EQ(arquivo.substr(14, 8), platform::FormatDateTime("yyyymmdd", platform::Now()));
    EXPECT_EQ(arquivo.substr(25, 2), "\r\n");
    if (c.notaCancelada == 1) { EXPECT_EQ(arquivo.substr(27), Fixture("barueri/remessa-cancelamento.txt")); }
  }
}

TEST_F(BarueriEmissao, CancelamentoSemOsDadosNadaEnvia) {
  struct Caso {
    const char* nome;
    nfse::TInfCancelamento canc;
    int notas;
    std::vector<std::string> erros;
  };
  const std::vector<Caso> casos{
      {"nada informado", {}, 0, {"X108", "X109", "X110", "X002"}},
      {"sem código", {.NumeroNFSe = "123", .MotCancelamento = "Dados incorretos"}, 1, {"X109"}},
      {"sem notas", {.NumeroNFSe = "123", .CodCancelamento = "1", .MotCancelamento = "Extravio"}, 0, {"X002"}},
      // Among several notes, one the number does not find is not guessed.
      {"nota não encontrada entre várias",
       {.NumeroNFSe = "999", .CodCancelamento = "2", .MotCancelamento = "Extravio"}, 2, {"X803"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    AmbienteProvedores b{kIbgeBarueri};
    for (int i = 0; i < c.notas; ++i) PreencherNota(b.nfse.NotasFiscais().New().NFSe(), "42", 10);
    // A copy, because CancelarNFSe takes a modifiable cancel.
    nfse::TInfCancelamento canc = c.canc;
    b.nfse.CancelarNFSe(canc);
    const auto& r = b.nfse.WebService().CancelaNFSe;
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(Codigos(r.Erros), c.erros);
    // Every refusal happens before any request is sent.
    EXPECT_TRUE(b.servico.Requisicoes().empty());
  }
}

// ---- The note's document after the download of an imported file ---------------------------------

fakes::Reply RespostaArquivoRetorno() {
  // The return file is converted to CP1252 before Base64, like the files the service produces.
  const std::string arquivo = platform::Utf8ToCp1252(Fixture("barueri/arquivo-retorno-duas-notas.txt"));
  return fakes::FakeNFSe::Soap12("<NFeLoteBaixarArquivoResponse xmlns=\"" + kNsB +
                                 "\"><NFeLoteBaixarArquivoResult><ArquivoRPSBase64>" +
                                 platform::EncodeBase64(arquivo) +
                                 "</ArquivoRPSBase64></NFeLoteBaixarArquivoResult></NFeLoteBaixarArquivoResponse>");
}

TEST(BarueriDocumentoDaNota, BuscadoNaPrefeituraOuLidoDoArquivoDeRetorno) {
  struct Caso {
    const char* nome;
    bool comEndereco;
    std::vector<fakes::Reply> documento;  // the replies of the document's address
    const char* tomador;                  // the note's taker: the document's or the file's
    const char* prestador;
  };
  fakes::Reply documento;
  documento.body = Fixture("barueri/documento-nfe.xml");
  documento.contentType = "text/xml; charset=iso-8859-1";
  // A valid document replaces the note's taker and provider with its own. An error page or an HTML
  // body leaves the return file's data and an empty provider. Without the documents' address,
  // nothing is fetched and no link is set.
  const std::vector<Caso> casos{
      {"documento da prefeitura", true, {documento}, "Empresa Teste", "Oficina Barueri Ltda"},
      {"página de erro", true, {fakes::FakeNFSe::PaginaHtml(404, "Não encontrado")}, "João Tomador", ""},
      {"resposta sem o documento", true, {fakes::Reply::Ok("<html><body>Nota não encontrada</body></html>", "text/html")},
       "João Tomador", ""},
      {"sem o endereço dos documentos", false, {}, "João Tomador", ""},
  };
  const std::string kCaminho = "/nfe/xmlNFe.ashx";
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // The address of the documents is that of the fake service itself.
    AmbienteProvedores b{kIbgeBarueri, c.comEndereco ? "ProDocumentoNFe={servico}/\n" : ""};
    // The document's replies are registered before the consult, since the consult fetches the
    // document after reading the file.
    for (const auto& r : c.documento) b.servico.Responder(kCaminho, "", r);
    b.servico.Responder(kPathBarueri, kNsB + "/NFeLoteBaixarArquivo", RespostaArquivoRetorno());
    // A consult by file name downloads the return file; its single note fills the list.
    b.nfse.ConsultarLoteRps("RET_42.txt");

    const auto& r = b.nfse.WebService().ConsultaLoteRps;
    ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
    ASSERT_EQ(b.nfse.NotasFiscais().Count(), 1);
    const TNFSe& n = b.nfse.NotasFiscais().Items(0).NFSe();
    EXPECT_EQ(n.Tomador.RazaoSocial, c.tomador);
    EXPECT_EQ(n.Prestador.RazaoSocial, c.prestador);
    const auto reqs = b.servico.Requisicoes();
    if (!c.comEndereco) {
      EXPECT_TRUE(r.Link.empty());
      EXPECT_EQ(reqs.size(), 1u);
      continue;
    }
    // The link is the documents' address plus the authentication code and the provider's CNPJ. It
    // is set even when the document itself cannot be used.
    const std::string link = b.servico.Url(kCaminho) + "?codigoautenticidade=ABCD1234EFGH&numdoc=11222333000181";
    EXPECT_EQ(r.Link, link);
    EXPECT_EQ(n.Link, link);
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[1].method, "GET");
    EXPECT_EQ(reqs[1].path, kCaminho);
    EXPECT_EQ(reqs[1].query, "codigoautenticidade=ABCD1234EFGH&numdoc=11222333000181");
    // Cases whose document was not used stop here, with link and request already checked.
    if (std::string(c.prestador).empty()) continue;
    // The document's text, declared ISO-8859-1, is read as the note.
    EXPECT_EQ(n.Numero, "000123");
    EXPECT_EQ(n.Servico.Discriminacao, "Troca de óleo\r\nFiltro");
  }
}

}  // namespace

}  // namespace proprios_ISSBarueriEmissao_test
