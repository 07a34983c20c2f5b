// The dialects whose service namespace, SOAP action base or message
// namespaces come from the municipality table: a section that gives the
// value sends it, one that leaves it empty refuses the request with the
// error row that names the missing value, and nothing reaches the service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nfse/support/VarreduraClasses.h"

namespace nfse_namespaces_da_tabela {

using nfse::TMetodo;

struct TLinha {
  std::string Classe, Provedor, Versao;
  TMetodo Metodo;
  std::string Chave;      // the table value the request needs ("NameSpace")
  std::string Outras;     // other lines of the section, given in both runs
  bool Certificado = true;  // the dialect presents the client certificate
};

// One row per dialect that takes the value from the table.
const std::vector<TLinha> kLinhas = {
    {"TVORuNFSeProviderGinfes", "Ginfes", "1.00", TMetodo::tmConsultarNFSePorRps, "NameSpace", ""},
    {"TVORuNFSeProviderISSNatal", "ISSNatal", "1.00", TMetodo::tmConsultarNFSePorRps, "NameSpace", ""},
    {"TVORuNFSeProviderBHISS", "BHISS", "1.00", TMetodo::tmConsultarNFSePorRps, "NameSpace", ""},
    {"TVORuNFSeProviderKalana", "Kalana", "1.00", TMetodo::tmConsultarNFSePorRps, "NameSpace", "", false},
    {"TVORuNFSeProviderLink3200", "Link3", "2.00", TMetodo::tmConsultarNFSePorRps, "NameSpace", ""},
    {"TVORuNFSeProviderISSDigital200", "ISSDigital", "2.00", TMetodo::tmConsultarNFSePorRps, "NameSpace", "", false},
    {"TVORuNFSeProviderDataSmart202", "DataSmart", "2.02", TMetodo::tmConsultarNFSePorRps, "NameSpace", "", false},
    {"TVORuNFSeProviderEtherium203", "Etherium", "2.03", TMetodo::tmConsultarNFSePorRps, "NameSpace", ""},
    {"TVORuNFSeProviderFisco203", "Fisco", "2.03", TMetodo::tmConsultarNFSePorRps, "NameSpace", ""},
    // Messages in the table's "XMLNameSpace", the service in its "NameSpace":
    // each refused without the one, the other given.
    {"TVORuNFSeProviderABase201", "ABase", "2.01", TMetodo::tmConsultarNFSePorRps, "XMLNameSpace",
     "ProNameSpace=http://ns.teste/abase/NFSeWS\n", false},
    {"TVORuNFSeProviderABase201", "ABase", "2.01", TMetodo::tmConsultarNFSePorRps, "NameSpace",
     "ProXMLNameSpace=http://ns.teste/abase/nfse.xsd\n", false},
    {"TVORuNFSeProviderAdm201", "Adm", "2.01", TMetodo::tmConsultarNFSePorRps, "XMLNameSpace",
     "ProNameSpace=http://ns.teste/adm\n"},
    {"TVORuNFSeProviderMitra200", "Mitra", "2.00", TMetodo::tmConsultarNFSePorRps, "XMLNameSpace", "", false},
    {"TVORuNFSeProviderISSGoiania200", "ISSGoiania", "2.00", TMetodo::tmConsultarNFSePorRps, "XMLNameSpace",
     "ProNameSpace=http://ns.teste/goiania/ws/\n"},
    {"TVORuNFSeProviderISSGoiania200", "ISSGoiania", "2.00", TMetodo::tmConsultarNFSePorRps, "NameSpace",
     "ProXMLNameSpace=http://ns.teste/goiania/xsd/nfse_gyn_v02.xsd\n"},
    {"TVORuNFSeProviderISSJoinville204", "ISSJoinville", "2.04", TMetodo::tmConsultarNFSePorRps, "XMLNameSpace",
     "ProNameSpace=http://ns.teste/joinville/\n"},
    {"TVORuNFSeProviderISSJoinville204", "ISSJoinville", "2.04", TMetodo::tmConsultarNFSePorRps, "NameSpace",
     "ProXMLNameSpace=http://ns.teste/joinville\n"},
    // The service namespace (Fortaleza's row gives the production one).
    {"TVORuNFSeProviderISSFortaleza", "ISSFortaleza", "1.00", TMetodo::tmConsultarNFSePorRps, "NameSpace", ""},
};

constexpr const char* kValor = "http://ns.teste/tabela";

// The component on the test municipality with the row's section plus
// AValor (lines of the section), the fake service answering everything.
struct TExecucao {
  std::vector<std::string> Erros;
  std::vector<fakes::RequisicaoNFSe> Enviadas;
};

TExecucao Executar(const TLinha& l, const std::string& AValor) {
  testnfse::TCasoDialeto c =
      testnfse::CasoDaVarreduraSemNameSpaces({.Classe = l.Classe, .Provedor = l.Provedor, .Versao = l.Versao});
  c.SecaoExtra += l.Outras + AValor;
  c.CertificadoCliente = l.Certificado;
  testnfse::AmbienteDialeto a(c);
  a.servico.ResponderPadrao(fakes::FakeNFSe::Soap11("<Resposta/>"));
  TExecucao r;
  if (!a.nfse.Provider()) {
    ADD_FAILURE() << "sem provedor para " << l.Classe;
    return r;
  }
  testnfse::ExecutarOperacao(a.nfse, l.Metodo);
  const auto& resposta = testnfse::RespostaDaOperacao(a.nfse, l.Metodo);
  for (int i = 0; i < resposta.Erros.Count(); ++i) r.Erros.push_back(resposta.Erros.Items(i).Descricao);
  r.Enviadas = a.servico.Requisicoes();
  return r;
}

TEST(NameSpacesDaTabela, SemOValorRecusaComOValorEnvia) {
  for (const TLinha& l : kLinhas) {
    SCOPED_TRACE(l.Classe);
    const TExecucao sem = Executar(l, "");
    EXPECT_TRUE(sem.Enviadas.empty());
    const std::string esperado = "Não informado \"Pro" + l.Chave +
                                 "\" na tabela de municípios para Cidade Teste/SP (IBGE 9999101)";
    bool achou = false;
    for (const std::string& e : sem.Erros) achou = achou || e.find(esperado) != std::string::npos;
    EXPECT_TRUE(achou) << (sem.Erros.empty() ? std::string("nenhum erro") : sem.Erros.front());

    const TExecucao com = Executar(l, "Pro" + l.Chave + "=" + kValor + "\n");
    ASSERT_EQ(com.Enviadas.size(), 1u) << (com.Erros.empty() ? std::string() : com.Erros.front());
    const std::string pedido = com.Enviadas[0].acao + " " + com.Enviadas[0].body;
    EXPECT_NE(pedido.find(kValor), std::string::npos) << pedido;
  }
}

}  // namespace nfse_namespaces_da_tabela
