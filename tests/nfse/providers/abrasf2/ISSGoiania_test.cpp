/*
 * Tests the ISSGoiania 2.00 dialect: SOAP actions and bodies under its own namespace, replies
 * escaped as text inside "<op>Result", and notes read both in a minimal shape and in the ABRASF 2
 * schema's shape. Further tests check that consults the provider does not offer are refused
 * without sending, where the signature sits in an issue, how "L000" messages are sorted, and how
 * municipality names are filled from "CidadesISSGoiania.txt". Most tests build an AmbienteDialeto,
 * script the fake's reply on "/ws", run one operation and read the result from the component's
 * web-service responses and note list.
 */
#include "nfse/providers/abrasf2/ISSGoiania.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "nfse/support/HarnessDialeto.h"
#include "nfse/support/SchemaPublico.h"
#include "platform/Codepage.h"

namespace nfse {
namespace {
namespace abrasf2_ISSGoiania_test {

// The service namespace is used both to form SOAP actions (kServico + operation name) and as the
// namespace of every reply wrapper.
constexpr const char* kServico = "http://ns.teste/goiania/ws/";

// The extra section gives the same service namespace in production and homologation, plus the XML
// namespace that the consult-by-RPS request is expected to declare on its message.
const testnfse::TCasoDialeto kISSGoiania{
    .Pasta = "issgoiania",
    .Provedor = "ISSGoiania",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderISSGoiania200",
    .SecaoExtra = "ProNameSpace=http://ns.teste/goiania/ws/\nHomNameSpace=http://ns.teste/goiania/ws/\n"
                  "ProXMLNameSpace=http://ns.teste/goiania/xsd/nfse_gyn_v02.xsd\n"
                  "HomXMLNameSpace=http://ns.teste/goiania/xsd/nfse_gyn_v02.xsd\n",
};

// Its reply steps look for the RPS right under "DeclaracaoPrestacaoServico".
std::string CompGoiania(bool cancelada) {
  // A minimal note, number 1001 for RPS 1 series A, with "IdentificacaoRps" directly under the
  // declaration. Passing cancelada adds "NfseCancelamento", which the consult by RPS reports as
  // "Nota Cancelada".
  return "<CompNfse><Nfse><InfNfse><Numero>1001</Numero><CodigoVerificacao>CV-1001</CodigoVerificacao>"
         "<DataEmissao>2024-04-01T10:00:00</DataEmissao><DeclaracaoPrestacaoServico><IdentificacaoRps><Numero>1</Numero>"
         "<Serie>A</Serie></IdentificacaoRps></DeclaracaoPrestacaoServico></InfNfse></Nfse>" +
         std::string(cancelada ? "<NfseCancelamento><Confirmacao><DataHora>2024-04-09T08:00:00</DataHora></Confirmacao>"
                                 "</NfseCancelamento>"
                               : "") +
         "</CompNfse>";
}

// The answer goes escaped as text inside "<op>Result" of "<op>Response", so the reader must
// unescape it before parsing.
std::string Resposta(const std::string& op, const std::string& resposta) {
  return "<" + op + "Response xmlns=\"" + kServico + "\"><" + op + "Result>" + EscaparTextoXml(resposta) + "</" + op +
         "Result></" + op + "Response>";
}

// The issue expects "ws:ArquivoXML" holding the escaped "GerarNfseEnvio" and reads the note number
// and verification code. The consult by RPS expects the message namespace on
// "ConsultarNfseRpsEnvio" and reads the number, situation and emission date of a cancelled note.
std::vector<testnfse::TOperacaoDialeto> Linhas() {
  return {{.Metodo = TMetodo::tmGerar,
           .Acao = std::string(kServico) + "GerarNfse",
           .Trechos = {"<ws:GerarNfse><ws:ArquivoXML>&lt;GerarNfseEnvio"},
           .Modelo = Resposta("GerarNfse", "<GerarNfseResposta><ListaNfse>" + CompGoiania(false) +
                                                 "</ListaNfse></GerarNfseResposta>"),
           .Verificar =
               [](TVORuNFSe& n) {
                 ASSERT_EQ(n.NotasFiscais().Count(), 1);
                 EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "1001");
                 EXPECT_EQ(n.WebService().Emite.CodigoVerificacao, "CV-1001");
               }},
          {.Metodo = TMetodo::tmConsultarNFSePorRps,
           .Acao = std::string(kServico) + "ConsultarNfseRps",
           .Trechos = {"<ws:ConsultarNfseRps><ws:ArquivoXML>&lt;ConsultarNfseRpsEnvio xmlns=\"http://ns.teste/goiania/"
                     "xsd/nfse_gyn_v02.xsd\"&gt;"},
           .Modelo = Resposta("ConsultarNfseRps", "<ConsultarNfseRpsResposta>" + CompGoiania(true) +
                                                        "</ConsultarNfseRpsResposta>"),
           .Verificar =
               [](TVORuNFSe& n) {
                 const auto& r = n.WebService().ConsultaNFSeporRps;
                 EXPECT_EQ(r.NumeroNota, "1001");
                 EXPECT_EQ(r.DescSituacao, "Nota Cancelada");
                 // The note's "2024-04-01T10:00:00" must land in Data, shown to the minute as
                 // "2024-04-01 10:00".
                 EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", r.Data), "2024-04-01 10:00");
                 ASSERT_EQ(n.NotasFiscais().Count(), 1);
               }}};
}

// A returned note as the municipality's schema writes it: the RPS inside
// the declaration's information ("DeclaracaoPrestacaoServico" /
// "InfDeclaracaoPrestacaoServico" / "Rps" / "IdentificacaoRps").
std::string CompDoSchema(const std::string& numero, const std::string& rps) {
  // numero feeds the "InfNfse" Id, the note number and "CV" + numero; rps feeds the declaration Id
  // and the RPS number. For example, ("1002", "9") gives note 1002 for RPS 9. "Serviço &amp; peça"
  // is a real entity inside the inner XML.
  return "<CompNfse><Nfse versao=\"2.00\"><InfNfse Id=\"nfse" + numero + "\"><Numero>" + numero +
         "</Numero><CodigoVerificacao>CV" + numero + "</CodigoVerificacao><DataEmissao>2024-04-01T10:00:00"
         "</DataEmissao><ValoresNfse><BaseCalculo>100.00</BaseCalculo><Aliquota>5.00</Aliquota><ValorIss>5.00"
         "</ValorIss><ValorLiquidoNfse>100.00</ValorLiquidoNfse></ValoresNfse><PrestadorServico>"
         "<IdentificacaoPrestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345"
         "</InscricaoMunicipal></IdentificacaoPrestador><RazaoSocial>Empresa Teste Ltda</RazaoSocial><Endereco>"
         "<Endereco>Rua 1</Endereco><Numero>10</Numero><Bairro>Centro</Bairro><CodigoMunicipio>5208707"
         "</CodigoMunicipio><Uf>GO</Uf><Cep>74000000</Cep></Endereco></PrestadorServico><OrgaoGerador>"
         "<CodigoMunicipio>5208707</CodigoMunicipio><Uf>GO</Uf></OrgaoGerador><DeclaracaoPrestacaoServico>"
         "<InfDeclaracaoPrestacaoServico Id=\"rps" + rps + "\"><Rps><IdentificacaoRps><Numero>" + rps +
         "</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps><DataEmissao>2024-04-01</DataEmissao><Status>1"
         "</Status></Rps><Competencia>2024-04-01</Competencia><Servico><Valores><ValorServicos>100.00</ValorServicos>"
         "</Valores><IssRetido>2</IssRetido><ItemListaServico>07.02</ItemListaServico><Discriminacao>Serviço &amp; "
         "peça</Discriminacao><CodigoMunicipio>5208707</CodigoMunicipio><ExigibilidadeISS>1</ExigibilidadeISS>"
         "</Servico><Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345"
         "</InscricaoMunicipal></Prestador><OptanteSimplesNacional>2</OptanteSimplesNacional><IncentivoFiscal>2"
         "</IncentivoFiscal></InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
}

// The replies of the issue and of the consult by RPS with notes in the
// schema's shape: each note is loaded and saved, into the note of its RPS
// or, when it matches none, as a new note. The municipality's own schema
// file is not among the public ones; the nesting it describes is the
// ABRASF 2 one, so each answer is checked against the ABRASF 2.03 schema
// (in that schema's namespace).
TEST(DialetoISSGoiania, NotasNoFormatoDoSchema) {
  struct Caso {
    std::string nome;
    TMetodo metodo;
    std::string resposta;                // the answer, in the provider's message namespace
    std::vector<std::string> numeros;    // the notes of the list afterwards, "NFS-e/RPS"
  };
  // The leading space lets ReplaceAll swap the whole attribute for the ABRASF one before schema
  // validation.
  const std::string ns = " xmlns=\"http://ns.teste/goiania/xsd/nfse_gyn_v02.xsd\"";
  // In the second case the returned note names RPS 9, which matches no note in the list. The note
  // of RPS 1 stays without an NFS-e number ("/1"), and the returned note is appended as "1002/9".
  const Caso casos[] = {
      {"emissão", TMetodo::tmGerar,
       "<GerarNfseResposta" + ns + "><ListaNfse>" + CompDoSchema("1001", "1") + "</ListaNfse></GerarNfseResposta>",
       {"1001/1"}},
      {"emissão com nota de outro RPS", TMetodo::tmGerar,
       "<GerarNfseResposta" + ns + "><ListaNfse>" + CompDoSchema("1002", "9") + "</ListaNfse></GerarNfseResposta>",
       {"/1", "1002/9"}},
      {"consulta por RPS", TMetodo::tmConsultarNFSePorRps,
       "<ConsultarNfseRpsResposta" + ns + ">" + CompDoSchema("1001", "1") + "</ConsultarNfseRpsResposta>",
       {"1001/1"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Each answer is first validated against the public ABRASF 2.03 schema after the namespace
    // swap; an empty string means no schema errors.
    EXPECT_EQ(testnfse::ErrosNoSchemaPublico(
                  platform::ReplaceAll(c.resposta, ns, " xmlns=\"http://www.abrasf.org.br/nfse.xsd\""),
                  testnfse::kSchemaABRASF203),
              "");
    // A fresh environment per case; the expected "/1" shows that it starts with one note for RPS 1
    // before the call.
    testnfse::AmbienteDialeto a(kISSGoiania);
    const std::string op = c.metodo == TMetodo::tmGerar ? "GerarNfse" : "ConsultarNfseRps";
    a.servico.Responder("/ws", "", fakes::FakeNFSe::Soap11(Resposta(op, c.resposta)));
    testnfse::ExecutarOperacao(a.nfse, c.metodo);
    const auto& r = testnfse::RespostaDaOperacao(a.nfse, c.metodo);
    EXPECT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0).Codigo << " " << r.Erros.Items(0).Descricao;
    EXPECT_TRUE(r.Sucesso);
    std::vector<std::string> numeros;
    for (int i = 0; i < a.nfse.NotasFiscais().Count(); ++i) {
      const TNotaFiscal& nota = a.nfse.NotasFiscais().Items(i);
      numeros.push_back(nota.NFSe().Numero + "/" + nota.NFSe().IdentificacaoRps.Numero);
      // Notes without an NFS-e number, like the unmatched RPS 1 in the second case, are not
      // checked for a file; every numbered note must have been saved at NomeArq.
      if (nota.NFSe().Numero.empty()) continue;
      EXPECT_TRUE(std::filesystem::exists(nota.NomeArq)) << nota.NomeArq;
    }
    EXPECT_EQ(numeros, c.numeros);
  }
}

TEST(DialetoISSGoiania, Operacoes) { testnfse::TestarOperacoes(kISSGoiania, Linhas()); }

// Linhas()[1] is the consult by RPS, which drives the failure suite.
TEST(DialetoISSGoiania, Falhas) { testnfse::TestarFalhas(kISSGoiania, {.Operacao = Linhas()[1], .PaginaX999 = true}); }

// The program's consults are not offered: "X999" with the client's refusal
// in production, with the missing address in homologation (the
// municipality has a production address only); nothing is sent.
TEST(DialetoISSGoiania, ConsultasNaoOferecidas) {
  testnfse::AmbienteDialeto a(kISSGoiania);
  // The written table maps municipality 9999101 to ISSGoiania 2.00 and gives only a production
  // address (ProRecepcionar), with none for homologation.
  testnfse::GravarTabelaMunicipios(a.home.path(), "[9999101]\nNome=Goiania\nUF=GO\nProvedor=ISSGoiania\nVersao=2.00\n"
                                                  "ProRecepcionar=" + a.servico.Url("/ws") + "\n");
  // Production yields the "not implemented" refusal, while homologation fails earlier because the
  // table has no homologation address.
  for (auto ambiente : {dfe::TpcnTipoAmbiente::taProducao, dfe::TpcnTipoAmbiente::taHomologacao}) {
    TVORuNFSe n;
    // A new component configured from the same environment, so it reads the table just written;
    // the provider is chosen from the municipality code set below.
    a.Configurar(n);
    n.Configuracoes().WebServices().SetAmbiente(ambiente);
    n.Configuracoes().Geral().SetCodigoMunicipio(9999101);
    ASSERT_TRUE(n.Provider());
    EXPECT_EQ(n.Provider()->NomeClasse(), "TVORuNFSeProviderISSGoiania200");
    for (TMetodo o : {TMetodo::tmConsultarNFSeServicoTomado, TMetodo::tmConsultarNFSeServicoPrestado, TMetodo::tmConsultarNFSePorFaixa}) {
      testnfse::ExecutarOperacao(n, o);
      // All three consults report their outcome through ConsultaNFSe.
      const auto& r = n.WebService().ConsultaNFSe;
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0).Descricao,
                ambiente == dfe::TpcnTipoAmbiente::taProducao
                    ? "Erro de Conexão: Serviço não implementado para este provedor."
                    : "Erro de Conexão: Não informado a URL de Homologação, favor entrar em contato com a Prefeitura ou "
                      "Provedor.");
    }
  }
  // Across both environments and all three consults, nothing reached the fake service.
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// The signature right after the signed declaration, closing "Rps"
// and the message after it.
TEST(DialetoISSGoiania, AssinaturaDaEmissao) {
  testnfse::AmbienteDialeto a(kISSGoiania);
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  testnfse::ExecutarOperacao(a.nfse, TMetodo::tmGerar);
  const std::string& envio = a.nfse.WebService().Emite.ArquivoEnvio;
  // The search starts at the end of the signed declaration, which must be present in the sent
  // issue.
  const std::size_t declaracao = envio.find("</InfDeclaracaoPrestacaoServico>");
  ASSERT_NE(declaracao, std::string::npos) << envio;
  const std::string depois = envio.substr(declaracao + std::string("</InfDeclaracaoPrestacaoServico>").size());
  // rfind with position 0 tests for a prefix: the signature must start right after the declaration
  // closes.
  EXPECT_EQ(depois.rfind("<Signature", 0), 0u) << envio;
  // After the signature only "Rps" and "GerarNfseEnvio" close.
  EXPECT_EQ(depois.substr(depois.find("</Signature>")), "</Signature></Rps></GerarNfseEnvio>");
  // The first and last "</Signature>" are at the same position, so the message holds a single
  // signature.
  EXPECT_EQ(envio.find("</Signature>"), envio.rfind("</Signature>"));
}

// "L000" is always an alert, also without a text; another code with a text
// is an error.
TEST(DialetoISSGoiania, MensagensL000) {
  testnfse::AmbienteDialeto a(kISSGoiania);
  a.servico.Responder("/ws", "",
                      fakes::FakeNFSe::Soap11(Resposta(
                          "ConsultarNfseRps", "<ConsultarNfseRpsResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>L000"
                                              "</Codigo></MensagemRetorno><MensagemRetorno><Codigo>E10</Codigo><Mensagem>RPS "
                                              "inexistente</Mensagem></MensagemRetorno></ListaMensagemRetorno>"
                                              "</ConsultarNfseRpsResposta>")));
  testnfse::ExecutarOperacao(a.nfse, TMetodo::tmConsultarNFSePorRps);
  const auto& r = a.nfse.WebService().ConsultaNFSeporRps;
  // "L000", sent without a text, becomes the only alert. "E10", which has a text, becomes an
  // error, and the reader appends "X203" after the service's errors.
  ASSERT_EQ(r.Alertas.Count(), 1);
  EXPECT_EQ(r.Alertas.Items(0).Codigo, "L000");
  ASSERT_EQ(r.Erros.Count(), 2);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "E10");
  EXPECT_EQ(r.Erros.Items(1).Codigo, "X203");
}

// Municipality names of addresses from "CidadesISSGoiania.txt": the code
// without its first digit; the state from the file only when the address
// has none; nothing without the file.
TEST(DialetoISSGoiania, MunicipiosDoArquivo) {
  testnfse::AmbienteDialeto a(kISSGoiania);
  std::string uf;
  // Without the file, the lookup returns an empty name.
  EXPECT_EQ(TNFSeR_ISSGoiania200::ObterNomeMunicipioArquivo("5208707", uf), "");
  // The file is written in CP1252 with CRLF lines, as "code;name;state", with spaces around the
  // name that the lookup trims (" Goiânia " gives "Goiânia").
  testnfse::GravarTexto(a.home.path() / "CidadesISSGoiania.txt",
                        platform::Utf8ToCp1252("100200;Outra;XX\r\n208707; Goiânia ; GO\r\n"));
  // "5208707" without its first digit is "208707", which matches the second line and yields both
  // the name and "GO".
  EXPECT_EQ(TNFSeR_ISSGoiania200::ObterNomeMunicipioArquivo("5208707", uf), "Goiânia");
  EXPECT_EQ(uf, "GO");
  // "208707" loses its first digit and becomes "08707", which matches no line.
  EXPECT_EQ(TNFSeR_ISSGoiania200::ObterNomeMunicipioArquivo("208707", uf), "");

  const std::string nota =
      "<ConsultarNfseRpsResposta><CompNfse><Nfse><InfNfse><Numero>7</Numero><PrestadorServico><RazaoSocial>X</RazaoSocial>"
      "<Endereco><Logradouro>Rua L</Logradouro><CodigoMunicipio>5208707</CodigoMunicipio><CodigoPais>1058</CodigoPais>"
      "</Endereco></PrestadorServico><DeclaracaoPrestacaoServico><IdentificacaoRps><Numero>3</Numero></IdentificacaoRps>"
      "<TomadorServico><Endereco><Endereco>Av T</Endereco><CodigoMunicipio>5208707</CodigoMunicipio><Uf>SP</Uf>"
      "<CodigoPais>1058</CodigoPais></Endereco></TomadorServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>"
      "</ConsultarNfseRpsResposta>";
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Soap11(Resposta("ConsultarNfseRps", nota)));
  testnfse::ExecutarOperacao(a.nfse, TMetodo::tmConsultarNFSePorRps);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  // The provider's address uses "Logradouro", which is not read as the street, so Endereco stays
  // empty. Its name and state come from the file because it sends no "Uf".
  EXPECT_EQ(n.Prestador.Endereco.Endereco, "");
  EXPECT_EQ(n.Prestador.Endereco.xMunicipio, "Goiânia");
  EXPECT_EQ(n.Prestador.Endereco.UF, "GO");
  EXPECT_EQ(n.Prestador.Endereco.CodigoPais, 1058);
  EXPECT_EQ(n.Tomador.Endereco.Endereco, "Av T");
  EXPECT_EQ(n.Tomador.Endereco.xMunicipio, "Goiânia");
  // The taker's own "SP" is kept over the file's "GO"; only the municipality name is taken from
  // the file.
  EXPECT_EQ(n.Tomador.Endereco.UF, "SP");
  EXPECT_EQ(n.Tomador.Endereco.CodigoPais, 0);
}

}  // namespace abrasf2_ISSGoiania_test
}  // namespace
}  // namespace nfse
