// The rows of the embedded municipality table that the generator writes for
// Campinas and Mogi Mirim, two municipalities of the download window's
// services-taken loop: the consult of each, in production, goes to the
// address of the public data with the SOAP action and the namespace
// declaration of its service. The exchange is taken by the component's
// transmit hook, so nothing leaves the machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nfse/framework/AmbienteNFSe.h"
#include "nfse/providers/RegistroProvedores.h"
#include "platform/DateTime.h"

namespace {

using namespace testnfse;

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
    AmbienteNFSe a;  // no table in the application folder: the embedded one
    nfse::RegistrarProvedoresNFSe();
    GravarTexto(a.pastaSchemas / c.schema, SchemaAberto(c.schemaNameSpace, {"ConsultarNfseServicoTomadoEnvio"}));
    nfse::TVORuNFSe componente;
    a.Configurar(componente);
    componente.Configuracoes().Geral().SetCodigoMunicipio(c.ibge);
    std::vector<std::string> enviados;
    componente.OnTransmit = [&](const std::string& dados, const std::string& url, const std::string& acao,
                                const std::string&, std::string& resposta, int32_t& http, int32_t& interno) {
      enviados = {url, acao, dados};
      resposta = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body/></soap:Envelope>";
      http = 200;
      interno = 0;
    };
    componente.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1),
                                                    platform::EncodeDate(2024, 3, 31));
    const auto& r = componente.WebService().ConsultaNFSe;
    if (enviados.empty()) {
      ADD_FAILURE() << "nada enviado: " << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
      continue;
    }
    EXPECT_EQ(enviados[0], c.url);
    EXPECT_EQ(enviados[1], c.acao);
    EXPECT_NE(enviados[2].find(c.declaracao), std::string::npos) << enviados[2];
  }
}

}  // namespace
