// The namespaces a request takes from the municipality table: a service that
// declares one from a value the table leaves empty is refused before its
// request is built, saved or sent, with a message that names the value and
// the municipality; and no request goes out with an empty prefixed namespace
// declaration (xmlns:p=""), whoever wrote it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AmbienteProvedor.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/framework/WebserviceNFSe.h"

namespace namespaces_da_tabela {

using namespace nfse;
using fakes::FakeNFSe;

constexpr const char* kMunicipio = "Cidade Teste/SP (IBGE 9999001)";

// A client that builds a declaration from a mark itself, as a dialect's
// client may.
class TClienteComMarcas : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
  std::string ComMarcas(const std::string& texto) const { return Marcas(texto); }
};

// The consult of the dialect of one service, on the test municipality.
struct Consulta {
  explicit Consulta(dfe::TpcnTipoAmbiente ambiente = dfe::TpcnTipoAmbiente::taProducao) {
    a.nfse.Configuracoes().WebServices().SetAmbiente(ambiente);
    a.nfse.Configuracoes().WebServices().Salvar = true;
    a.nfse.Configuracoes().Geral().Salvar = true;
    a.servico.Responder("/ws", "", FakeNFSe::Soap11("<R>ok</R>"));
  }
  std::string Executar(const TServicoNFSe& s) {
    dialeto.Servicos[TMetodo::tmConsultarNFSe] = s;
    cliente.SetDialeto(&dialeto, &info);
    return cliente.ConsultarNFSe("", "<m/>");
  }
  testnfse::AmbienteProvedor a;
  TWebserviceInfo info;
  TDialetoWebNFSe dialeto;
  TClienteComMarcas cliente{&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/ws")};
};

TEST(NameSpacesDaTabela, ValorAusenteNaDeclaracaoRecusaAntesDeMontar) {
  struct Caso {
    std::string nome;
    std::vector<std::string> namespaces;
    std::string corpo;
    dfe::TpcnTipoAmbiente ambiente;
    std::string valores;  // as the refusal names them
  };
  using enum dfe::TpcnTipoAmbiente;
  const std::vector<Caso> casos{
      {"prefixo do envelope", {"xmlns:lot=\"{NameSpace}\""}, "<lot:consultar>{dados}</lot:consultar>", taProducao,
       "\"ProNameSpace\""},
      {"namespace padrão no corpo, em homologação", {}, "<op xmlns=\"{XMLNameSpace}\">{dados}</op>", taHomologacao,
       "\"HomXMLNameSpace\""},
      {"prefixo no corpo com caminho", {}, "<ws:op xmlns:ws='{NameSpace}/servicos'>{dados}</ws:op>", taProducao,
       "\"ProNameSpace\""},
      {"ação como namespace", {"xmlns:ws=\"{SoapAction}\""}, "{dados}", taProducao, "\"ProSoapAction\""},
      {"ação ou namespace", {"xmlns:ws=\"{SoapActionOuNameSpace}\""}, "{dados}", taHomologacao,
       "\"HomSoapAction\" nem \"HomNameSpace\""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Consulta q(c.ambiente);
    try {
      q.Executar({.Acao = "urn:consultar", .Corpo = c.corpo, .Namespaces = c.namespaces});
      ADD_FAILURE() << "sem recusa";
    } catch (const dfe::EVORuDFeException& e) {
      EXPECT_EQ(std::string(e.what()), "Não informado " + c.valores + " na tabela de municípios para " + kMunicipio +
                                           ": o pedido precisa desse namespace e não foi enviado.");
    }
    EXPECT_TRUE(q.a.servico.Requisicoes().empty());
    EXPECT_TRUE(q.cliente.Envio().empty());
    EXPECT_TRUE(testnfse::ArquivosAbaixo(q.a.pastaSalvar).empty());
  }
}

// The table's value fills the declaration; a SOAP action left empty is no
// namespace and goes as it is.
TEST(NameSpacesDaTabela, ValorDaTabelaOuAcaoVaziaSeguem) {
  Consulta q;
  q.info.NameSpace = "http://siat.nota.belem.pa.gov.br/WsNFe/LoteRps";
  EXPECT_EQ(q.Executar({.Acao = "{SoapAction}consultar", .Corpo = "<lot:consultar>{dados}</lot:consultar>",
                        .CaminhoResposta = {"R"}, .Namespaces = {"xmlns:lot=\"{NameSpace}\""}}),
            "<R>ok</R>");
  const auto reqs = q.a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].soapActionHeader, "consultar");
  EXPECT_NE(reqs[0].body.find("xmlns:lot=\"http://siat.nota.belem.pa.gov.br/WsNFe/LoteRps\""), std::string::npos)
      << reqs[0].body;
}

// A declaration a client writes itself, from the table or not, and one in a
// message carried as text: refused when it is empty, naming the value the
// client took empty (else every namespace the table lacks).
TEST(NameSpacesDaTabela, DeclaracaoVaziaEscritaPeloClienteRecusa) {
  struct Caso {
    std::string nome;
    std::string namespaceDoCliente;  // from a mark when it has one
    std::string mensagem;
    std::string esperado;
  };
  const std::string inicio = std::string("O pedido para ") + kMunicipio + " levaria a declaração de namespace vazia ";
  const std::vector<Caso> casos{
      {"do namespace da tabela", "xmlns:apl2=\"{NameSpace}\"", "<m/>",
       inicio + "xmlns:apl2=\"\" e não foi enviado; a tabela de municípios não informa \"ProNameSpace\"."},
      {"escrita sem marca", "xmlns:p=\"\"", "<m/>",
       inicio + "xmlns:p=\"\" e não foi enviado; a tabela de municípios não informa \"ProNameSpace\" nem "
                "\"ProXMLNameSpace\"."},
      {"na mensagem escapada", "xmlns:ok=\"urn:ok\"", "<dados>&lt;e xmlns:ns2=&quot;&quot;/&gt;</dados>",
       inicio + "xmlns:ns2=\"\" e não foi enviado; a tabela de municípios não informa \"ProNameSpace\" nem "
                "\"ProXMLNameSpace\"."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Consulta q;
    q.cliente.SetDialeto(&q.dialeto, &q.info);
    try {
      q.cliente.Executar("urn:op", c.mensagem, {}, {q.cliente.ComMarcas(c.namespaceDoCliente)});
      ADD_FAILURE() << "sem recusa";
    } catch (const dfe::EVORuDFeException& e) {
      EXPECT_EQ(std::string(e.what()), c.esperado);
    }
    EXPECT_TRUE(q.a.servico.Requisicoes().empty());
    EXPECT_TRUE(q.cliente.Envio().empty());
    EXPECT_TRUE(testnfse::ArquivosAbaixo(q.a.pastaSalvar).empty());
  }
}

// A request with an empty prefixed declaration sent straight to the fake
// service, past the client.
void EnviarComNameSpaceVazio() {
  testnfse::AmbienteProvedor a;
  a.servico.Responder("/ws", "", FakeNFSe::Soap11("<R>ok</R>"));
  dfe::TDFeSSLHttpClass& h = a.nfse.SSL().SSLHttpClass();
  h.Clear();
  h.URL = a.servico.Url("/ws");
  h.Method = "POST";
  h.HeaderReq.AddHeader("Content-Type", "text/xml");
  h.DataReq = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:lot=\"\"><e:Body/></e:Envelope>";
  try {
    h.Execute();
  } catch (const std::exception&) {
  }
  EXPECT_EQ(h.HTTPResultCode, 400);
  EXPECT_NE(h.DataResp.find("declaração de namespace vazia xmlns:lot"), std::string::npos) << h.DataResp;
  EXPECT_EQ(a.servico.NameSpacesVazios(), std::vector<std::string>{"/ws: xmlns:lot"});
}

// The fake service answers it as a service would (a fault, HTTP 400), and the
// test environment fails the test that sent it, even one that expected a
// failure.
TEST(ServicoFalsoNFSe, DeclaracaoVaziaRecebeFalhaEReprovaOTeste) {
  EXPECT_NONFATAL_FAILURE(EnviarComNameSpaceVazio(), "pedido com declaração de namespace vazia");
}

}  // namespace namespaces_da_tabela
