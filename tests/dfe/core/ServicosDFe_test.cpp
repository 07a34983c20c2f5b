/*
 * Exercises TServicosDFe, which resolves a web-service URL from an INI-style table. Sections are
 * named model_UF_P or _H by environment, Usar redirects to another section, and Service_Version
 * keys hold URLs. SoapAction and WSDL name sections supplying action and namespace. The lookup
 * writes back the version chosen and raises EVORuDFeException naming section and file on failure.
 * Tables come from hand-set Params, an embedded resource or a file beside the program.
 */
#include "dfe/core/ServicosDFe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dfe/core/Exceptions.h"
#include "support/TempDir.h"

using dfe::TpcnTipoAmbiente;
using dfe::TServicosDFe;

namespace {

// Each section exercises one rule. AC redirects to a section differing in letter case, AN lists a
// version written with a comma, BA and WS point to action and namespace sections, and MA mixes its
// own entry with a redirect. X1 and X2 redirect to each other, GO to a missing section, and PI
// lists only a version above those asked.
const std::vector<std::string> kTabela = {
    "; test table",
    "[NFe_AC_P]",
    "Usar=NFe_SVRS_P",
    "[nfe_svrs_p]",
    "NfeConsultaProtocolo_3.10=https://svrs/consulta310",
    "NFECONSULTAPROTOCOLO_4.00=https://svrs/consulta400",
    "NfeStatusServico_4.00=https://svrs/status",
    "[NFe_AN_P]",
    "NFeDistribuicaoDFe_1.01=https://an/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx",
    "RecepcaoEvento_1.00=https://an/RecepcaoEvento.asmx",
    "RecepcaoEvento_1,50=https://an/RecepcaoEvento150.asmx",
    "[NFe_BA_P]",
    "NfeStatusServico_4.00=https://ba/status",
    "NfeInutilizacao_4.00=https://ba/inut",
    "SoapAction=SOAP_V4_BA",
    "[SOAP_V4_BA]",
    "NFeStatusServico_4.00=http://acao/NFeStatusServico4/nfeStatusServicoNF",
    "[NFe_WS_H]",
    "NfeStatusServico_4.00=https://ws/status",
    "WSDL=WSDL_V4",
    "[WSDL_V4]",
    "NfeStatusServico_4.00=http://ns/NFeStatusServico4",
    "[NFe_MA_P]",
    "NfeConsultaCadastro_2.00=https://ma/cadastro",
    "Usar=NFe_SVAN_P",
    "[NFe_SVAN_P]",
    "NfeStatusServico_4.00=https://svan/status",
    "[NFe_X1_P]",
    "Usar=NFe_X2_P",
    "[NFe_X2_P]",
    "Usar=NFe_X1_P",
    "[NFe_GO_P]",
    "Usar=NFe_NADA_P",
    "[NFe_PI_P]",
    "NfeStatusServico_1.01=https://pi/status",
    "[CTeOS_MG_H]",
    "URL-ConsultaCTe=https://mg/consulta",
    "Usar=CTe_MG_H",
    "[CTe_MG_H]",
    "CTeStatusServico_4.00=https://mg/cte/status",
};

TServicosDFe TabelaDeTeste() {
  // Params holds the lines read, and this name shows as the file in error messages.
  TServicosDFe t("VORuTesteServicos");
  t.Params = kTabela;
  return t;
}

}  // namespace

// versao goes in as the wanted version and comes out as the chosen one; erro holds the exact
// expected message, empty for success.
TEST(ServicosDFe, LookupFollowsRedirectionsVersionsAndActions) {
  struct Caso {
    const char* modelo;
    const char* uf;
    TpcnTipoAmbiente ambiente;
    const char* servico;
    double versao;
    double versaoEsperada;
    const char* url;
    const char* ns;
    const char* acao;
    const char* erro;  // empty: no failure
  };
  const auto P = TpcnTipoAmbiente::taProducao;
  const auto H = TpcnTipoAmbiente::taHomologacao;
  // For NFe, AC, production and NfeConsultaProtocolo at 3.90, NFe_AC_P's Usar leads to nfe_svrs_p.
  // Of its versions 3.10 and 4.00, 3.10 is the highest not above 3.90, so consulta310 comes back.
  // At 3.00 none fits, and the failure names NFe_SVRS_P, the section reached. Own entries come
  // before Usar, so MA finds cadastro locally and status in NFe_SVAN_P.
  const Caso casos[] = {
      // redirection; key names compared without letter case
      {"NFe", "AC", P, "NfeConsultaProtocolo", 4.00, 4.00, "https://svrs/consulta400", "", "", ""},
      // highest listed version not above the wanted one
      {"NFe", "AC", P, "NfeConsultaProtocolo", 3.90, 3.10, "https://svrs/consulta310", "", "", ""},
      {"NFe", "AN", P, "NFeDistribuicaoDFe", 4.00, 1.01,
       "https://an/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx", "", "", ""},
      {"NFe", "AN", P, "RecepcaoEvento", 2.00, 1.50, "https://an/RecepcaoEvento150.asmx", "", "", ""},
      // the state keeps one entry of its own and redirects the rest
      {"NFe", "MA", P, "NfeConsultaCadastro", 2.00, 2.00, "https://ma/cadastro", "", "", ""},
      {"NFe", "MA", P, "NfeStatusServico", 4.00, 4.00, "https://svan/status", "", "", ""},
      // SOAP action section; a service it does not list has no action
      {"NFe", "BA", P, "NfeStatusServico", 4.00, 4.00, "https://ba/status", "",
       "http://acao/NFeStatusServico4/nfeStatusServicoNF", ""},
      {"NFe", "BA", P, "NfeInutilizacao", 4.00, 4.00, "https://ba/inut", "", "", ""},
      // namespace section
      {"NFe", "WS", H, "NfeStatusServico", 4.00, 4.00, "https://ws/status", "http://ns/NFeStatusServico4", "", ""},
      // a section with a consult-page entry only
      {"CTeOS", "MG", H, "CTeStatusServico", 4.00, 4.00, "https://mg/cte/status", "", "", ""},
      // failures
      {"", "SP", P, "NfeStatusServico", 4.00, 0, "", "", "", "ModeloDFe não pode ser vazio"},
      {"NFe", "", P, "NfeStatusServico", 4.00, 0, "", "", "", "UF não pode ser vazia"},
      {"NFe", "X1", P, "NfeStatusServico", 4.00, 0, "", "", "",
       "Redirecionamento circular detectado: Sessão \"NFe_X1_P\" no arquivo \"VORuTesteServicos\""},
      {"NFe", "ZZ", P, "NfeStatusServico", 4.00, 0, "", "", "",
       "Sessão \"NFe_ZZ_P\", não encontrada no arquivo \"VORuTesteServicos\""},
      {"NFe", "GO", P, "NfeStatusServico", 4.00, 0, "", "", "",
       "Sessão \"NFe_NADA_P\", não encontrada no arquivo \"VORuTesteServicos\""},
      {"NFe", "AC", H, "NfeStatusServico", 4.00, 0, "", "", "",
       "Sessão \"NFe_AC_H\", não encontrada no arquivo \"VORuTesteServicos\""},
      {"NFe", "PI", P, "NfeStatusServico", 1.00, 0, "", "", "",
       "URL para o serviço \"NfeStatusServico\" não encontrada na sessão \"NFe_PI_P\" no arquivo "
       "\"VORuTesteServicos\""},
      {"NFe", "AC", P, "NfeConsultaProtocolo", 3.00, 0, "", "", "",
       "URL para o serviço \"NfeConsultaProtocolo\" não encontrada na sessão \"NFe_SVRS_P\" no arquivo "
       "\"VORuTesteServicos\""},
  };

  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.modelo) + "_" + c.uf + " " + c.servico + " " + std::to_string(c.versao));
    TServicosDFe tabela = TabelaDeTeste();
    double versao = c.versao;
    // Preset to "x" to show that any output with no value found is cleared, not left alone.
    std::string url = "x", ns = "x", acao = "x";
    if (*c.erro) {
      try {
        tabela.LerServicoDeParams(c.modelo, c.uf, c.ambiente, c.servico, versao, url, ns, acao);
        ADD_FAILURE() << "no failure";
      } catch (const dfe::EVORuDFeException& e) {
        EXPECT_STREQ(e.what(), c.erro);
      }
      continue;
    }
    tabela.LerServicoDeParams(c.modelo, c.uf, c.ambiente, c.servico, versao, url, ns, acao);
    EXPECT_DOUBLE_EQ(versao, c.versaoEsperada);
    EXPECT_EQ(url, c.url);
    EXPECT_EQ(ns, c.ns);
    EXPECT_EQ(acao, c.acao);
  }
}

// Reads one named section without raising. With no fitting version the version becomes 0 and the
// URL empty, and with no section the URL empties but the version stays.
TEST(ServicosDFe, SectionEntryLookup) {
  TServicosDFe tabela = TabelaDeTeste();
  double versao = 5;
  std::string url;
  tabela.LerServicoChaveDeParams("NFe_SVRS_P", "NfeConsultaProtocolo", versao, url);
  EXPECT_DOUBLE_EQ(versao, 4.00);
  EXPECT_EQ(url, "https://svrs/consulta400");

  versao = 1.00;
  tabela.LerServicoChaveDeParams("NFe_SVRS_P", "NfeConsultaProtocolo", versao, url);
  EXPECT_DOUBLE_EQ(versao, 0);
  EXPECT_EQ(url, "");

  versao = 4.00;
  url = "x";
  tabela.LerServicoChaveDeParams("NFe_NAO_EXISTE", "NfeConsultaProtocolo", versao, url);
  EXPECT_DOUBLE_EQ(versao, 4.00);  // a missing section leaves the version alone
  EXPECT_EQ(url, "");
}

TEST(ServicosDFe, SchemaVersionWins) {
  TServicosDFe tabela = TabelaDeTeste();
  // A nonzero result replaces the version reported, but the URL is still chosen for the version
  // asked: 4 gives consulta400, where 3.99 would give consulta310.
  tabela.VersaoDoSchema = [](std::string_view servico, double versao) {
    return servico == "NfeConsultaProtocolo" && versao >= 4 ? 3.99 : 0;
  };
  EXPECT_DOUBLE_EQ(tabela.LerVersaoDeParams("NFe", "AC", TpcnTipoAmbiente::taProducao, "NfeConsultaProtocolo", 4),
                   3.99);
  EXPECT_EQ(tabela.LerURLDeParams("NFe", "AC", TpcnTipoAmbiente::taProducao, "NfeConsultaProtocolo", 4),
            "https://svrs/consulta400");
}

// Real entries of the embedded NFe table. The shorter overload fills only version and URL, and
// service names match regardless of letter case.
TEST(ServicosDFe, EmbeddedNFeTable) {
  TServicosDFe tabela("VORuNFeServicos");
  const auto P = TpcnTipoAmbiente::taProducao;
  const auto H = TpcnTipoAmbiente::taHomologacao;

  double versao = 4.00;
  std::string url, ns, acao;
  tabela.LerServicoDeParams("NFe", "AC", P, "NfeConsultaProtocolo", versao, url, ns, acao);
  EXPECT_DOUBLE_EQ(versao, 4.00);
  EXPECT_EQ(url, "https://nfe.svrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx");

  versao = 4.00;
  tabela.LerServicoDeParams("NFe", "AN", P, "NFeDistribuicaoDFe", versao, url);
  EXPECT_DOUBLE_EQ(versao, 1.01);
  EXPECT_EQ(url, "https://www1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx");

  versao = 4.00;
  tabela.LerServicoDeParams("NFe", "AN", H, "RecepcaoEvento", versao, url);
  EXPECT_EQ(url, "https://hom1.nfe.fazenda.gov.br/NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx");

  versao = 4.00;
  tabela.LerServicoDeParams("NFe", "BA", P, "NFeConsultaProtocolo", versao, url, ns, acao);
  EXPECT_EQ(acao, "http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsulta4/nfeConsultaNF");
  EXPECT_EQ(ns, "");

  versao = 4.00;
  tabela.LerServicoDeParams("NFCe", "BA", H, "NfeStatusServico", versao, url);
  EXPECT_EQ(url.rfind("https://nfce-homologacao.svrs.rs.gov.br/", 0), 0u) << url;

  // Every state has both environments of both models.
  for (const char* uf : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                         "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"})
    for (auto amb : {P, H})
      for (const char* modelo : {"NFe", "NFCe"}) {
        SCOPED_TRACE(std::string(modelo) + " " + uf);
        // 27 states, two environments and two models make 108 status lookups, and each must give a
        // URL.
        EXPECT_FALSE(tabela.LerURLDeParams(modelo, uf, amb, "NfeStatusServico", 4.00).empty());
      }

  // An unknown UF has no section, so the lookup raises rather than returning empty.
  EXPECT_THROW(tabela.LerURLDeParams("NFe", "XX", P, "NfeStatusServico", 4.00), dfe::EVORuDFeException);
}

// The CTe resource also serves CTeOS, GTVe and CTeSimp; for example GTVe in PE must resolve to the
// same URL as CTe in SP.
TEST(ServicosDFe, EmbeddedCTeTable) {
  TServicosDFe tabela("voructeservicos");  // resource names ignore letter case
  const auto H = TpcnTipoAmbiente::taHomologacao;
  EXPECT_EQ(tabela.LerURLDeParams("CTe", "AN", TpcnTipoAmbiente::taProducao, "CTeDistribuicaoDFe", 1.00),
            "https://www1.cte.fazenda.gov.br/CTeDistribuicaoDFe/CTeDistribuicaoDFe.asmx");
  EXPECT_EQ(tabela.LerURLDeParams("CTeOS", "MG", H, "CTeRecepcaoOS", 4.00),
            tabela.LerURLDeParams("CTe", "MG", H, "CTeRecepcaoOS", 4.00));
  EXPECT_EQ(tabela.LerURLDeParams("GTVe", "PE", H, "CTeStatusServico", 4.00),
            tabela.LerURLDeParams("CTe", "SP", H, "CTeStatusServico", 4.00));
  EXPECT_EQ(tabela.LerURLDeParams("CTeSimp", "RS", H, "CTeStatusServico", 4.00),
            tabela.LerURLDeParams("CTe", "SVRS", H, "CTeStatusServico", 4.00));
}

TEST(ServicosDFe, FileBesideTheProgramReplacesTheEmbeddedTable) {
  testsupport::ScopedAppHome dir;
  // The default file is name.ini in the folder ScopedAppHome provides.
  const std::string arquivo = TServicosDFe::IniServicosPadrao("VORuNFeServicos");
  EXPECT_EQ(arquivo, (dir.path() / "VORuNFeServicos.ini").string());
  {
    std::ofstream out(arquivo, std::ios::binary);
    out << "[NFe_SP_P]\r\nNfeStatusServico_4.00=https://local/status\r\n";
  }
  // The file is written with CRLF line ends, and the spaces around the path passed are trimmed
  // before it is read.
  TServicosDFe tabela("VORuNFeServicos", "  " + arquivo + "  ");
  EXPECT_EQ(tabela.LerURLDeParams("NFe", "SP", TpcnTipoAmbiente::taProducao, "NfeStatusServico", 4.00),
            "https://local/status");
  // Loaded once: a later change of the file has no effect.
  {
    std::ofstream out(arquivo, std::ios::binary);
    out << "[NFe_SP_P]\nNfeStatusServico_4.00=https://outro/status\n";
  }
  EXPECT_EQ(tabela.LerURLDeParams("NFe", "SP", TpcnTipoAmbiente::taProducao, "NfeStatusServico", 4.00),
            "https://local/status");

  // A name that does not exist falls back to the embedded table.
  TServicosDFe semArquivo("VORuNFeServicos", (dir.path() / "nao-existe.ini").string());
  EXPECT_EQ(semArquivo.LerURLDeParams("NFe", "SP", TpcnTipoAmbiente::taProducao, "NfeStatusServico", 4.00)
                .rfind("https://nfe.fazenda.sp.gov.br/", 0),
            0u);

  // An unknown resource name fails at the first lookup, not at construction.
  TServicosDFe semRecurso("NaoExisteServicos");
  EXPECT_THROW(semRecurso.LerURLDeParams("NFe", "SP", TpcnTipoAmbiente::taProducao, "NfeStatusServico", 4.00),
               dfe::EVORuDFeException);
}

TEST(ServicosDFe, EmbeddedTablesRedirectOnlyToExistingSections) {
  for (const char* recurso : {"VORuNFeServicos", "VORuCTeServicos"}) {
    TServicosDFe tabela(recurso);
    // Loads each embedded table whole and pins its section count. Every Usar, SoapAction and WSDL
    // target must exist, and every key with an underscore, service and action entries alike, must
    // hold an https URL or a portalfiscal address.
    tabela.CarregarParamsIni(true);
    const auto& ini = tabela.IniParams();
    const auto sessoes = ini.ReadSections();
    EXPECT_EQ(sessoes.size(), std::string(recurso) == "VORuNFeServicos" ? 127u : 242u);
    for (const auto& sessao : sessoes) {
      for (const char* chave : {"Usar", "SoapAction", "WSDL"}) {
        const std::string alvo = ini.ReadString(sessao, chave);
        EXPECT_TRUE(alvo.empty() || ini.SectionExists(alvo)) << recurso << " [" << sessao << "] " << chave;
      }
      for (const auto& chave : ini.ReadSection(sessao))
        if (chave.find('_') != std::string::npos) {
          const std::string valor = ini.ReadString(sessao, chave);
          EXPECT_TRUE(valor.rfind("https://", 0) == 0 || valor.rfind("http://www.portalfiscal.inf.br/", 0) == 0)
              << recurso << " [" << sessao << "] " << chave << "=" << valor;
        }
    }
  }
}
