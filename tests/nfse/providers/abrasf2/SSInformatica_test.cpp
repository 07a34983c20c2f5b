#include "nfse/providers/abrasf2/SSInformatica.h"

#include <gtest/gtest.h>

#include <regex>

#include "dfe/core/TimeZoneConf.h"
#include "platform/Base64.h"
#include "platform/Hash.h"

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The token's nonce, creation time and Id change at every request.
std::string SemValoresDoToken(const std::string& corpo) {
  std::string r = std::regex_replace(corpo, std::regex("UsernameToken-[A-Za-z0-9+/=]+\""), "UsernameToken-DIGEST\"");
  r = std::regex_replace(r, std::regex("Base64Binary\">[A-Za-z0-9+/=]+</wsse:Nonce>"), "Base64Binary\">NONCE</wsse:Nonce>");
  return std::regex_replace(r, std::regex("<wsu:Created>[^<]+</wsu:Created>"), "<wsu:Created>CRIADO</wsu:Created>");
}

// The standard binding with a WS-Security token: the user, the Base64 of
// the CNPJ as password, a nonce, the creation time.
const testnfse::TCasoDialeto kSSInformatica{
    .Pasta = "ssinformatica",
    .Provedor = "SSInformatica",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderSSInformatica203",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
    .Preparar = [](TVORuNFSe& n) { n.Configuracoes().Geral().Emitente.WSUser = "usuario"; },
    .Normalizar = &SemValoresDoToken,
};

NFSE_TESTES_DIALETO(SSInformatica, kSSInformatica)
NFSE_TESTES_FALHAS(SSInformatica, kSSInformatica)


// Two headers drawn at once differ; the Id is the digest of nonce, time and
// password; the time carries the state's offset and no fraction.
TEST(SSInformatica, Token) {
  const TUsernameTokenWSS t =
      UsernameTokenComNonce("u", "11222333000181", platform::EncodeDateTime(2024, 3, 5, 10, 15, 30, 500), "-04:00", 42);
  EXPECT_EQ(t.Nonce, "NDI=");
  EXPECT_EQ(t.Criado, "2024-03-05T10:15:30-04:00");
  EXPECT_EQ(t.Senha, "MTEyMjIzMzMwMDAxODE=");
  EXPECT_EQ(t.Id, "UsernameToken-" + platform::EncodeBase64(platform::HashBytes(
                                         platform::HashAlgorithm::SHA1, "NDI=2024-03-05T10:15:30-04:00MTEyMjIzMzMwMDAxODE=")));
  struct FusoPcn {
    dfe::TTimeZoneConf antes = dfe::TimeZoneConfGlobal();
    FusoPcn() {
      dfe::TTimeZoneConf pcn;
      pcn.SetModoDeteccao(dfe::TTimeZoneModoDeteccao::tzPCN);
      dfe::SetTimeZoneConfGlobal(pcn);
    }
    ~FusoPcn() { dfe::SetTimeZoneConfGlobal(antes); }
  } fuso;
  testnfse::AmbienteDialeto a(kSSInformatica);
  a.nfse.Configuracoes().WebServices().SetUF("AM");
  a.Responder("resposta-vazia.xml");
  a.Consultar();
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 2u);
  std::smatch m1, m2;
  const std::regex nonce("<wsse:Nonce[^>]*>([^<]+)</wsse:Nonce><wsu:Created>([^<]+)</wsu:Created>");
  const std::string c1 = a.servico.Requisicoes()[0].body, c2 = a.servico.Requisicoes()[1].body;
  ASSERT_TRUE(std::regex_search(c1, m1, nonce));
  ASSERT_TRUE(std::regex_search(c2, m2, nonce));
  EXPECT_NE(m1[1].str(), m2[1].str());
  EXPECT_TRUE(std::regex_match(m1[2].str(), std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d-04:00"))) << m1[2];
}

// The answer inside "nfseDadosMsg".
TEST(SSInformatica, OutrasOperacoes) {
  std::vector<testnfse::TOperacaoDialeto> ops{{.Metodo = TMetodo::tmGerar,
                                              .Acao = "http://nfse.abrasf.org.br/GerarNfse",
                                              .Trechos = {"wsse:UsernameToken", "<nfse:GerarNfseRequest>"}}};
  testnfse::TestarOperacoes(kSSInformatica, ops, testnfse::EmbrulhoResposta({"outputXML", "nfseDadosMsg"}, testnfse::TFormaResposta::Xml));
}

}  // namespace
}  // namespace nfse
