// The namespace of a message (or of its header) that a provider takes from
// the municipality table: while the table leaves the value empty every
// operation is refused before anything is sent, with the row that names the
// value and the municipality; and the exchange refuses a message or header
// whose root is put in no namespace by xmlns="", whoever built it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AmbienteNFSe.h"
#include "AmbienteProvedor.h"
#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/framework/WebserviceNFSe.h"

namespace namespaces_da_mensagem {

using namespace nfse;
using fakes::FakeNFSe;

// ---- The provider's message namespace from the table ------------------------------------

// Which value the test provider's messages take their namespace from.
struct TNameSpaceDoTeste {
  // Chave names the table value without its environment prefix; the expected refusals show the
  // prefix added, so "XMLNameSpace" in production is reported as "ProXMLNameSpace" and
  // "SoapAction" as "ProSoapAction".
  std::string Chave = "XMLNameSpace";
  // When true, the production value is read even in homologation: the case "o de produção em
  // homologação" sets HomXMLNameSpace only and still expects a refusal naming "ProXMLNameSpace".
  bool Producao = false;
};
// The provider is created through the registry, so the environment's constructor writes the case
// here before Configurar, and Configuracao reads it from here.
TNameSpaceDoTeste gNameSpaceDoTeste;

// The batch consult wraps the message in ws:Lote, with ws declared from the {NameSpace} mark, so
// the envelope's value (ProNameSpace/HomNameSpace) is needed too; with both values missing, one
// refusal names both.
const TDialetoWebNFSe& WebNameSpaceMensagem() {
  static const TDialetoWebNFSe d{
      .Servicos = {{TMetodo::tmConsultarLote,
                    {.Acao = "urn:lote", .Corpo = "<ws:Lote>{dados}</ws:Lote>", .CaminhoResposta = {"R"},
                     .Namespaces = {"xmlns:ws=\"{NameSpace}\""}}}},
  };
  return d;
}

// A batch consult written in the namespace the table gives.
class TProvedorNameSpaceMensagem : public TVORuNFSeProviderProprio {
 public:
  using TVORuNFSeProviderProprio::TVORuNFSeProviderProprio;

 protected:
  void Configuracao() override {
    TVORuNFSeProviderProprio::Configuracao();
    ConfigSchemas().Validar = false;
    // The value is read once, at configuration; when the table leaves it empty, the consult is
    // expected to end in an X999 error with nothing sent.
    FNameSpace = NameSpaceDaTabela(gNameSpaceDoTeste.Chave, gNameSpaceDoTeste.Producao);
  }
  const TDialetoWebNFSe* DialetoWeb() const override { return &WebNameSpaceMensagem(); }
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override {
    // The root takes FNameSpace as its default namespace, so an empty value would give xmlns="",
    // the kind of root the last test expects the exchange to refuse.
    Response.ArquivoEnvio = "<ConsultarLote xmlns=\"" + FNameSpace + "\">" + Response.Protocolo + "</ConsultarLote>";
  }

 private:
  std::string FNameSpace;
};

// Builds municipality 9999101 with Provedor=Aspec and both URLs on the fake /ws, then appends the
// case's lines. The constructor body runs after registro and nfse are initialized, so Configurar
// already finds the test provider under the Aspec name.
struct AmbienteNameSpaceMensagem : testnfse::AmbienteNFSe {
  AmbienteNameSpaceMensagem(const std::string& ASecao, const TNameSpaceDoTeste& ANameSpace,
                            dfe::TpcnTipoAmbiente AAmbiente) {
    gNameSpaceDoTeste = ANameSpace;
    testnfse::GravarTabelaMunicipios(home.path(), "[9999101]\nNome=Cidade Teste\nUF=SP\nProvedor=Aspec\n"
                                                  "ProRecepcionar=" + servico.Url("/ws") + "\nHomRecepcionar=" +
                                                      servico.Url("/ws") + "\n" + ASecao);
    Configurar(nfse);
    nfse.Configuracoes().WebServices().SetAmbiente(AAmbiente);
    nfse.Configuracoes().WebServices().Salvar = true;
    nfse.Configuracoes().Geral().Salvar = true;
    nfse.Configuracoes().Geral().SetCodigoMunicipio(9999101);
    servico.Responder("/ws", "", FakeNFSe::Soap11("<R>ok</R>"));
  }
  testnfse::RegistroTemporario registro{"TVORuNFSeProviderAspec", &CriadorDeProvedor<TProvedorNameSpaceMensagem>};
  TVORuNFSe nfse;
};

// A missing value must surface as a failed response rather than an exception: exactly one X999
// error naming the row and the municipality, no request, no envelope, and the component left idle.
TEST(NameSpaceDaMensagem, ValorAusenteNaTabelaRecusaAntesDeEnviar) {
  struct Caso {
    std::string nome;
    std::string secao;
    TNameSpaceDoTeste valor;
    dfe::TpcnTipoAmbiente ambiente;
    std::string valores;  // as the refusal names them
  };
  using enum dfe::TpcnTipoAmbiente;
  const std::string ns = "ProNameSpace=urn:ws\nHomNameSpace=urn:ws\n";
  const std::vector<Caso> casos{
      {"sem XMLNameSpace", ns, {}, taProducao, "\"ProXMLNameSpace\""},
      {"homologação sem o seu", ns + "ProXMLNameSpace=urn:pro\n", {}, taHomologacao, "\"HomXMLNameSpace\""},
      {"o de produção em homologação", ns + "HomXMLNameSpace=urn:hom\n", {.Producao = true}, taHomologacao,
       "\"ProXMLNameSpace\""},
      {"a ação como namespace", ns, {.Chave = "SoapAction"}, taProducao, "\"ProSoapAction\""},
      // The envelope's value is named with it, in one refusal.
      {"nem o do envelope", "", {}, taProducao, "\"ProNameSpace\" nem \"ProXMLNameSpace\""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    AmbienteNameSpaceMensagem a(c.secao, c.valor, c.ambiente);
    a.nfse.ConsultarLoteRps("P1");
    const TNFSeConsultaLoteRpsResponse& r = a.nfse.WebService().ConsultaLoteRps;
    EXPECT_FALSE(r.Sucesso);
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0).Codigo, "X999");
    EXPECT_EQ(r.Erros.Items(0).Descricao, "Erro de Conexão: Não informado " + c.valores +
                                              " na tabela de municípios para Cidade Teste/SP (IBGE 9999101): o "
                                              "pedido precisa desse namespace e não foi enviado.");
    EXPECT_TRUE(a.servico.Requisicoes().empty());
    EXPECT_TRUE(r.EnvelopeEnvio.empty());
    EXPECT_EQ(a.nfse.Status(), TStatusVORuNFSe::stNFSeIdle);
  }
}

// With both values in the table, the body carries the message, in urn:lote, inside the ws:Lote
// wrapper.
TEST(NameSpaceDaMensagem, ValorDaTabelaNaMensagem) {
  AmbienteNameSpaceMensagem a("ProNameSpace=urn:ws\nProXMLNameSpace=urn:lote\n", {}, dfe::TpcnTipoAmbiente::taProducao);
  a.nfse.ConsultarLoteRps("P1");
  const TNFSeConsultaLoteRpsResponse& r = a.nfse.WebService().ConsultaLoteRps;
  ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0).Descricao;
  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_NE(reqs[0].body.find("<ws:Lote><ConsultarLote xmlns=\"urn:lote\">P1</ConsultarLote></ws:Lote>"),
            std::string::npos)
      << reqs[0].body;
}

// ---- A root in no namespace, refused by the exchange ------------------------------------

TEST(NameSpaceDaMensagem, RaizDaMensagemOuDoCabecalhoSemNameSpaceRecusada) {
  // recusa says whether the client must throw for this case.
  struct Caso {
    std::string nome;
    std::string corpo;
    std::string cabecalho;
    std::string mensagem;
    bool recusa;
  };
  // Only a root in no namespace is refused, whether it is the message's root or the header's root
  // placed by {cabecalho}; an escaped message (emTexto) is checked too. A header the body never
  // places, an xmlns="" below the root, and a root with no declaration all go out.
  const std::vector<Caso> casos{
      {"mensagem", "{dados}", "", "<ConsultarNfseEnvio xmlns=\"\"><Numero>1</Numero></ConsultarNfseEnvio>", true},
      {"mensagem escapada", "<op><xml>{dados}</xml></op>", "", "<?xml version=\"1.0\"?><Envio xmlns=''/>", true},
      {"cabeçalho no corpo", "<op>{cabecalho}{dados}</op>", "<cabecalho versao=\"2.02\" xmlns=\"\"/>",
       "<Envio xmlns=\"urn:e\"/>", true},
      // The header not sent, an element below the root leaving the
      // namespace (as a layout's unqualified elements do), or a root in one.
      {"cabeçalho fora do pedido", "{dados}", "<cabecalho versao=\"2.02\" xmlns=\"\"/>", "<Envio xmlns=\"urn:e\"/>",
       false},
      {"elemento abaixo da raiz", "{dados}", "", "<Pedido xmlns=\"urn:p\"><Cabecalho xmlns=\"\" Versao=\"1\"/></Pedido>",
       false},
      {"raiz sem declaração", "{dados}", "", "<Pedido><Numero>1</Numero></Pedido>", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    testnfse::AmbienteProvedor a;
    a.nfse.Configuracoes().WebServices().Salvar = true;
    a.nfse.Configuracoes().Geral().Salvar = true;
    a.servico.Responder("/ws", "", FakeNFSe::Soap11("<R>ok</R>"));
    TWebserviceInfo info;
    info.NameSpace = "urn:ws";
    TDialetoWebNFSe dialeto;
    dialeto.Servicos[TMetodo::tmConsultarNFSe] = {
        .Acao = "urn:op",
        .Corpo = c.corpo,
        .Embutir = c.nome == "mensagem escapada" ? TEmbutirMensagem::emTexto : TEmbutirMensagem::emXml,
        .CaminhoResposta = {"R"}};
    // The SOAP client is driven directly, without a provider, so a refusal arrives as an exception
    // rather than as an X999 error. This environment's municipality is 9999001, as the expected
    // text shows.
    TVORuNFSeWebserviceSoap11 cliente(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/ws"));
    cliente.SetDialeto(&dialeto, &info);
    try {
      // If no exception is thrown, the case must be one that is allowed through, and exactly one
      // request must reach the fake service.
      EXPECT_EQ(cliente.ConsultarNFSe(c.cabecalho, c.mensagem), "<R>ok</R>");
      EXPECT_FALSE(c.recusa) << "enviado";
      EXPECT_EQ(a.servico.Requisicoes().size(), 1u);
    } catch (const dfe::EVORuDFeException& e) {
      EXPECT_TRUE(c.recusa) << e.what();
      EXPECT_EQ(std::string(e.what()),
                "O pedido para Cidade Teste/SP (IBGE 9999001) levaria a declaração de namespace vazia xmlns=\"\" e "
                "não foi enviado; a tabela de municípios não informa \"ProXMLNameSpace\".");
      // Saving is switched on above, so an empty folder here shows that the refusal happens before
      // anything is written, as well as before anything is sent.
      EXPECT_TRUE(a.servico.Requisicoes().empty());
      EXPECT_TRUE(cliente.Envio().empty());
      EXPECT_TRUE(testnfse::ArquivosAbaixo(a.pastaSalvar).empty());
    }
  }
}

}  // namespace namespaces_da_mensagem
