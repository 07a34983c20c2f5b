// Rows of the embedded municipality table that the generator writes: the
// consult of each goes to the address of the public data with the SOAP
// action and the namespace declaration of its service. The exchange is taken
// by the component's transmit hook, so nothing leaves the machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nfse/framework/AmbienteNFSe.h"
#include "nfse/providers/RegistroProvedores.h"
#include "nfse/support/HarnessDialeto.h"
#include "platform/DateTime.h"

namespace tabela_municipios_test {

using namespace testnfse;
using enum dfe::TpcnTipoAmbiente;

// A component of a municipality of the embedded table (no table in the
// application folder) in an environment, whose exchange the transmit hook
// takes: the request's address, action and body, answered with an empty
// SOAP body.
struct ComponenteDaTabela {
  ComponenteDaTabela(AmbienteNFSe& a, int ibge, dfe::TpcnTipoAmbiente ambiente) {
    nfse::RegistrarProvedoresNFSe();
    a.Configurar(componente);
    componente.Configuracoes().WebServices().SetAmbiente(ambiente);
    componente.Configuracoes().Geral().SetCodigoMunicipio(ibge);
    componente.OnTransmit = [this](const std::string& dados, const std::string& url, const std::string& acao,
                                   const std::string&, std::string& resposta, int32_t& http, int32_t& interno) {
      enviados = {url, acao, dados};
      resposta = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body/></soap:Envelope>";
      http = 200;
      interno = 0;
    };
  }
  void ConsultarTomados() {
    componente.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
  }
  // The request went to the address with the action and carries the declaration.
  void Conferir(const nfse::TNFSeWebserviceResponse& r, const std::string& url, const std::string& acao,
                const std::string& declaracao) const {
    if (enviados.empty()) {
      ADD_FAILURE() << "nada enviado: " << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
      return;
    }
    EXPECT_EQ(enviados[0], url);
    EXPECT_EQ(enviados[1], acao);
    EXPECT_NE(enviados[2].find(declaracao), std::string::npos) << enviados[2];
  }

  nfse::TVORuNFSe componente;
  std::vector<std::string> enviados;
};

TEST(TabelaMunicipios, CampinasEMogiMirimNaConsultaDeTomados) {
  struct Caso {
    int ibge;
    std::string schema, schemaNameSpace;
    std::string url, acao, declaracao;
  };
  const std::vector<Caso> casos{
      {3509502, "ISSCampinas/2.03/nfse.xsd", "",
       "https://novanfse.campinas.sp.gov.br/notafiscal-abrasfv203-ws/NotaFiscalSoap?wsdl", "",
       "xmlns:nfse=\"http://nfse.abrasf.org.br\""},
      {3530805, "SigCorp/2.04/nfse.xsd", "http://www.abrasf.org.br/nfse.xsd",
       "http://abrasfmogimirim.sigbancos.com.br/servico.asmx", "http://tempuri.org/#ConsultarNfseServicoTomado",
       "xmlns:ws=\"http://tempuri.org/\""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ibge);
    AmbienteNFSe a;
    GravarTexto(a.pastaSchemas / c.schema, SchemaAberto(c.schemaNameSpace, {"ConsultarNfseServicoTomadoEnvio"}));
    ComponenteDaTabela t(a, c.ibge, taProducao);
    t.ConsultarTomados();
    t.Conferir(t.componente.WebService().ConsultaNFSe, c.url, c.acao, c.declaracao);
  }
}

// Rows and values the generator takes from the municipalities' published
// WSDLs: each consult goes to the WSDL's address of its environment with
// the WSDL's service namespace (and SOAP action base) in its declaration; a
// row whose provider declares a namespace the table does not give is refused
// before anything is sent, naming the value and the municipality.
TEST(TabelaMunicipios, ValoresDosWSDLsPublicados) {
  struct Caso {
    int ibge;
    dfe::TpcnTipoAmbiente ambiente;
    bool lote;  // the consult of a batch (the DSF layout), else of the services taken
    std::string url, acao, declaracao;
    std::string recusa;  // the error row, when the consult is refused
  };
  constexpr bool lote = true, tomados = false;
  const std::vector<Caso> casos{
      // Belém: the row's production address, the WSDL's namespace and homologation address.
      {1501402, taProducao, lote, "http://siat.belem.pa.gov.br:8180/WsNFe/LoteRps?wsdl", "",
       "xmlns:lot=\"http://siat.nota.belem.pa.gov.br/WsNFe/LoteRps\""},
      {1501402, taHomologacao, lote, "http://siat.notahomologa.belem.pa.gov.br:8180/WsNFe/LoteRps", "",
       "xmlns:lot=\"http://siat.nota.belem.pa.gov.br/WsNFe/LoteRps\""},
      // São Luís and Imperatriz: rows of the WSDLs alone. Imperatriz's
      // (Actcon 2.02) gives no namespace of the messages, which the WSDL
      // does not publish: its requests are refused, none is made up.
      {2111300, taProducao, lote, "https://stm.semfaz.saoluis.ma.gov.br:443/WsNFe2/LoteRps", "",
       "xmlns:lot=\"http://sistemas.semfaz.saoluis.ma.gov.br/WsNFe2/LoteRps.jws\""},
      {2105302, taProducao, tomados, "", "", "",
       "X999: Erro de Conexão: Não informado \"ProXMLNameSpace\" na tabela de municípios para Imperatriz/MA (IBGE "
       "2105302): o pedido precisa desse namespace e não foi enviado."},
      // Campo Grande: DSF, and no namespace in any source.
      {5002704, taProducao, lote, "", "", "",
       "X999: Erro de Conexão: Não informado \"ProNameSpace\" na tabela de municípios para Campo Grande/MS (IBGE "
       "5002704): o pedido precisa desse namespace e não foi enviado."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.ibge) + (c.ambiente == taProducao ? " produção" : " homologação"));
    AmbienteNFSe a;
    ComponenteDaTabela t(a, c.ibge, c.ambiente);
    if (c.lote)
      t.componente.ConsultarLoteRps("998", "7");
    else
      t.ConsultarTomados();
    const nfse::TNFSeWebserviceResponse& r =
        c.lote ? static_cast<const nfse::TNFSeWebserviceResponse&>(t.componente.WebService().ConsultaLoteRps)
               : t.componente.WebService().ConsultaNFSe;
    if (c.recusa.empty()) {
      t.Conferir(r, c.url, c.acao, c.declaracao);
      continue;
    }
    EXPECT_TRUE(t.enviados.empty());
    EXPECT_EQ(Linhas(r.Erros), std::vector<std::string>{c.recusa});
  }
}

// Each operation goes to the address the municipality's published WSDLs
// give it, in both environments: Salvador serves each operation at a
// service of its own, Terra de Areia at a port of its own. An Infisc
// address is its service (the version 1.01 signs its request), never the
// file of its description; EloTech's one address serves homologation too
// (the request says which environment).
TEST(TabelaMunicipios, CadaOperacaoNoSeuEndereco) {
  using enum nfse::TMetodo;
  struct Caso {
    int ibge;
    dfe::TpcnTipoAmbiente ambiente;
    // The batch, situation, RPS, period or services-taken consult.
    nfse::TMetodo operacao;
    std::string url, acao, trecho;
  };
  const std::string tem = "http://tempuri.org/";
  std::vector<Caso> casos;
  // Salvador: each operation's service (its path, interface and method) on
  // the host of each environment.
  struct ServicoSalvador {
    nfse::TMetodo operacao;
    std::string caminho, interface, metodo;
  };
  const ServicoSalvador servicos[] = {
      {tmConsultarLote, "CONSULTALOTERPS/ConsultaLoteRPS.svc", "IConsultaLoteRPS", "ConsultarLoteRPS"},
      {tmConsultarSituacao, "CONSULTASITUACAOLOTERPS/ConsultaSituacaoLoteRPS.svc", "IConsultaSituacaoLoteRPS",
       "ConsultarSituacaoLoteRPS"},
      {tmConsultarNFSePorRps, "CONSULTANFSERPS/ConsultaNfseRPS.svc", "IConsultaNfseRPS", "ConsultarNfseRPS"},
      {tmConsultarNFSe, "CONSULTANFSE/ConsultaNfse.svc", "IConsultaNfse", "ConsultarNfse"}};
  for (const auto& [ambiente, host] : {std::pair{taProducao, "https://nfse.salvador.ba.gov.br/rps/"},
                                       std::pair{taHomologacao, "https://notahml.salvador.ba.gov.br/rps/"}})
    for (const ServicoSalvador& s : servicos)
      casos.push_back({2927408, ambiente, s.operacao, host + s.caminho, tem + s.interface + "/" + s.metodo,
                       "<tem:" + s.metodo + ">"});
  casos.insert(casos.end(), {
      {4321436, taProducao, tmConsultarNFSePorRps,
       "http://terradeareia.nfse-tecnos.com.br:9095/ConsultaNFSePorRPS.asmx", tem + "mConsultaNFSePorRPS",
       "<mConsultaNFSePorRPS"},
      {4321436, taHomologacao, tmConsultarLote,
       "http://homologaterraareia.nfse-tecnos.com.br:9097/ConsultaLoteRPS.asmx", tem + "mConsultaLoteRPS",
       "<mConsultaLoteRPS"},
      {4303905, taProducao, tmConsultarNFSe, "https://nfse.campobom.rs.gov.br/services/nfse/ws/Servicos", "",
       "<Signature"},
      {4304804, taHomologacao, tmConsultarNFSe,
       "https://carlosbarbosa-homol.infisc.com.br/services/nfse/ws/Servicos", "", "<Signature"},
      {4308607, taProducao, tmConsultarNFSe, "https://nfse.garibaldi.rs.gov.br/services/nfse/ws/Servicos", "",
       "<Signature"},
      {4304606, taHomologacao, tmConsultarNFSeServicoTomado,
       "https://canoas-homol.infisc.com.br/services/nfse/ws/Servicos", "", "ConsultarNfseServicoTomadoEnvio"},
      {4102109, taHomologacao, tmConsultarNFSeServicoTomado,
       "https://astorga.oxy.elotech.com.br/iss-ws/nfse203.wsdl", "", "<Homologa>true</Homologa>"},
  });
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.ibge) + (c.ambiente == taProducao ? " produção " : " homologação ") + c.url);
    AmbienteNFSe a;
    ComponenteDaTabela t(a, c.ibge, c.ambiente);
    nfse::TVORuNFSe& n = t.componente;
    if (c.operacao == tmConsultarLote) {
      n.ConsultarLoteRps("998", "7");
    } else if (c.operacao == tmConsultarSituacao) {
      n.ConsultarSituacao("998", "7");
    } else if (c.operacao == tmConsultarNFSePorRps) {
      n.ConsultarNFSePorRps("7", "A", "1");
    } else if (c.operacao == tmConsultarNFSe) {
      n.ConsultarNFSePorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
    } else {
      t.ConsultarTomados();
    }
    t.Conferir(RespostaDaOperacao(n, c.operacao), c.url, c.acao, c.trecho);
  }
}

}  // namespace tabela_municipios_test
