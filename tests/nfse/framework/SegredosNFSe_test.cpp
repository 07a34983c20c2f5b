// The mask of the component's secrets: every form a carrier gives a secret,
// short values only where they stand as a value, and the component passing
// its files, log lines, rows and exceptions through it while the request on
// the wire keeps the credentials.
#include "nfse/framework/SegredosNFSe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AmbienteProvedor.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/Hash.h"
#include "platform/Text.h"

namespace segredos_nfse {

using nfse::TSegredosNFSe;
using nfse::TVORuNFSe;

std::string Ocultar(const std::vector<std::string>& valores, const std::string& texto) {
  TSegredosNFSe s;
  s.Definir(valores);
  return s.Ocultar(texto);
}

struct TCasoForma {
  const char* nome;
  std::string valor;
  std::string texto;
  std::string esperado;
};

TEST(MascaraDeSegredos, CadaFormaDoValor) {
  const std::string senha = "p&ss<w\"rd/ção 1";
  const std::string ansi = platform::Utf8ToCp1252(senha);
  const std::vector<TCasoForma> casos{
      {"elemento", senha, "<senha>" + senha + "</senha>", "<senha>***</senha>"},
      {"texto escapado", senha, "<s>p&amp;ss&lt;w\"rd/ção 1</s>", "<s>***</s>"},
      {"atributo", senha, "<s v=\"p&amp;ss&lt;w&quot;rd/ção 1\"/>", "<s v=\"***\"/>"},
      {"escapado duas vezes", senha, "&lt;s&gt;p&amp;amp;ss&amp;lt;w\"rd/ção 1&lt;/s&gt;", "&lt;s&gt;***&lt;/s&gt;"},
      {"CDATA", senha, "<![CDATA[" + senha + "]]>", "<![CDATA[***]]>"},
      {"membro JSON", senha, "{\"senha\":\"p&ss<w\\\"rd/ção 1\"}", "{\"senha\":\"***\"}"},
      {"JSON em ASCII", senha, "{\"senha\":\"p&ss<w\\\"rd/\\u00e7\\u00e3o 1\"}", "{\"senha\":\"***\"}"},
      {"JSON com barra escapada", senha, "{\"s\":\"p&ss<w\\\"rd\\/ção 1\"}", "{\"s\":\"***\"}"},
      {"consulta de URL", senha, "?u=x&password=" + platform::PercentEncode(senha) + "&c=1", "?u=x&password=***&c=1"},
      {"formulário", senha, "senha=p%26ss%3cw%22rd%2f%c3%a7%c3%a3o+1\r\n", "senha=***\r\n"},
      {"campo de formulário multipart", senha,
       "Content-Disposition: form-data; name=\"senha\"\r\n\r\n" + ansi + "\r\n--b--",
       "Content-Disposition: form-data; name=\"senha\"\r\n\r\n***\r\n--b--"},
      {"Base64", senha, "<Password>" + platform::EncodeBase64(senha) + "</Password>", "<Password>***</Password>"},
      {"Base64 sem preenchimento", "token-de-acesso-1", "t=" + platform::EncodeBase64Url("token-de-acesso-1") + ";",
       "t=***;"},
      {"MD5", senha, "<Senha>" + platform::Md5Hex(ansi, true) + "</Senha>", "<Senha>***</Senha>"},
      {"SHA-1 em Base64", senha,
       "<d>" + platform::EncodeBase64(platform::HashBytes(platform::HashAlgorithm::SHA1, ansi)) + "</d>",
       "<d>***</d>"},
      {"SHA-256", senha, "<d>" + platform::Sha256Hex(senha) + "</d>", "<d>***</d>"},
      {"em minúsculas", "ChaveDeAcessoXYZ", "<hashValidador>chavedeacessoxyz</hashValidador>",
       "<hashValidador>***</hashValidador>"},
      {"valor longo colado a outro texto", "ChaveDeAcessoXYZ", "11222333000181ChaveDeAcessoXYZ2024",
       "11222333000181***2024"},
  };
  for (const auto& c : casos) EXPECT_EQ(Ocultar({c.valor}, c.texto), c.esperado) << c.nome;
}

// A value of fewer than 12 characters is replaced only where it stands as a
// value; one of fewer than 4 is not looked for.
TEST(MascaraDeSegredos, ValoresCurtosSoQuandoIsolados) {
  const std::vector<TCasoForma> casos{
      {"conteúdo de elemento", "acesso", "<Chave>acesso</Chave>", "<Chave>***</Chave>"},
      {"palavra de uma mensagem", "acesso", "Chave de acesso inválida", "Chave de acesso inválida"},
      {"nome de elemento", "senha", "<senha>senha</senha><ns:senha>x</ns:senha>&lt;senha&gt;",
       "<senha>***</senha><ns:senha>x</ns:senha>&lt;senha&gt;"},
      {"parte de um número", "1234", "<Numero>12345</Numero><Valor>1234.00</Valor>",
       "<Numero>12345</Numero><Valor>1234.00</Valor>"},
      {"parte de uma data", "2024", "<Data>2024-03-05</Data>", "<Data>2024-03-05</Data>"},
      {"valor de consulta", "1234", "?senha=1234&x=1", "?senha=***&x=1"},
      {"curto demais", "abc", "<s>abc</s>", "<s>abc</s>"},
  };
  for (const auto& c : casos) EXPECT_EQ(Ocultar({c.valor}, c.texto), c.esperado) << c.nome;
}

// ---- The component -------------------------------------------------------------------------------

struct AmbienteSegredos : testnfse::AmbienteProvedor {
  AmbienteSegredos() {
    auto& g = nfse.Configuracoes().Geral();
    g.Emitente.WSUser = "usuario1";
    g.Emitente.WSSenha = "Senha&Secreta#1";
    g.Emitente.WSChaveAcesso = "ChaveDeAcessoXYZ";
    g.Salvar = true;
    nfse.Configuracoes().WebServices().Salvar = true;
    nfse.OnGerarLog = [this](const std::string& ALinha, bool&) { log.push_back(ALinha); };
  }
  std::vector<std::string> log;
};

// The request goes with the password as the dialect put it; the saved
// request and reply files (the reply quoting it back) hold "***".
TEST(SegredosDoComponente, ArquivosMascaradosEPedidoIntacto) {
  AmbienteSegredos a;
  a.servico.Responder("/j", "", fakes::FakeNFSe::Json("{\"erro\":\"senha Senha&Secreta#1 recusada\"}"));
  nfse::TVORuNFSeWebserviceRest c(&a.nfse, nfse::TMetodo::tmConsultarNFSe, a.servico.Url("/j"), "POST",
                                  "application/json");
  c.Executar("", "{\"senha\":\"Senha&Secreta#1\",\"chave\":\"" + platform::EncodeBase64("ChaveDeAcessoXYZ") + "\"}",
             {}, {});
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_EQ(a.servico.Requisicoes()[0].body,
            "{\"senha\":\"Senha&Secreta#1\",\"chave\":\"" + platform::EncodeBase64("ChaveDeAcessoXYZ") + "\"}");
  int mascarados = 0;
  for (const auto& [caminho, conteudo] : a.ArquivosSalvos()) {
    EXPECT_EQ(conteudo.find("Secreta"), std::string::npos) << caminho;
    EXPECT_EQ(conteudo.find(platform::EncodeBase64("ChaveDeAcessoXYZ")), std::string::npos) << caminho;
    if (conteudo.find("***") != std::string::npos) ++mascarados;
  }
  EXPECT_EQ(mascarados, 3);  // the envelope, the raw reply and the extracted reply
}

// A fault that quotes the password becomes a row without it; a failure
// raised through the component reaches the log and the caller masked.
TEST(SegredosDoComponente, LinhasLogEExcecoesMascarados) {
  AmbienteSegredos a;
  a.servico.Responder("/ws", "", fakes::FakeNFSe::FalhaSoap11("soap:Server", "Senha Senha&amp;Secreta#1 inválida"));
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X999");
  EXPECT_NE(r.Erros.Items(0).Descricao.find("Senha *** inválida"), std::string::npos) << r.Erros.Items(0).Descricao;

  try {
    a.nfse.GerarException("Falha com a chave ChaveDeAcessoXYZ");
    FAIL() << "não levantou";
  } catch (const dfe::EVORuDFeException& e) {
    EXPECT_STREQ(e.what(), "Falha com a chave ***");
  }
  ASSERT_FALSE(a.log.empty());
  EXPECT_EQ(a.log.back(), "ERRO: Falha com a chave ***");
}

// A setting that repeats the company's CNPJ, registration or user is no
// secret: the documents' own data stay in the files. A PDF is written as it
// came.
TEST(SegredosDoComponente, DadosDaEmpresaEPdfIntactos) {
  AmbienteSegredos a;
  auto& e = a.nfse.Configuracoes().Geral().Emitente;
  e.WSChaveAcesso = e.CNPJ;
  e.WSFraseSecr = " " + e.WSUser + " ";
  EXPECT_EQ(a.nfse.SemSegredos("<Cnpj>11222333000181</Cnpj><u>usuario1</u><s>Senha&amp;Secreta#1</s>"),
            "<Cnpj>11222333000181</Cnpj><u>usuario1</u><s>***</s>");
  const std::string pdf = "%PDF-1.4 Senha&Secreta#1";
  std::filesystem::create_directories(a.pastaNFSe);
  a.nfse.GravarArquivo((a.pastaNFSe / "1-nfse.pdf").string(), pdf, nfse::TGravacaoNFSe::Binaria);
  EXPECT_EQ(testsupport::ReadFileBytes(a.pastaNFSe / "1-nfse.pdf"), pdf);
}

// A value handed out at run time stays a secret of the component.
TEST(SegredosDoComponente, SegredoGuardadoEmTempoDeExecucao) {
  AmbienteSegredos a;
  EXPECT_EQ(a.nfse.SemSegredos("<hash>HashDaSessao42</hash>"), "<hash>HashDaSessao42</hash>");
  a.nfse.GuardarSegredo("HashDaSessao42");
  a.nfse.WebService().GerarToken.Token = "TokenDoServico-9";
  EXPECT_EQ(a.nfse.SemSegredos("<hash>HashDaSessao42</hash><t>Bearer TokenDoServico-9</t>"),
            "<hash>***</hash><t>Bearer ***</t>");
  a.nfse.WebService().GerarToken.Token.clear();
  EXPECT_EQ(a.nfse.SemSegredos("TokenDoServico-9"), "***");
}

}  // namespace segredos_nfse
