#pragma once
// What the tests of the download run's NFS-e steps share: the test dialect
// that tells a cancelled note, real NFS-e components trusting the test
// authority over scripted NF-e and CT-e components, the municipality table
// of the company's own municipality and of the twenty taken-services ones
// on a fake municipal service, and a fake national API.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DownloadFixture.h"
#include "fakes/FakeNFSe.h"
#include "fakes/FakeNFSeNacional.h"
#include "fakes/TestPki.h"
#include "fakes/TlsServer.h"
#include "nfse/framework/ProviderManager.h"
#include "nfse/nacional/RegistroNacional.h"
#include "nfse/providers/RegistroProvedores.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "windows/download/ConsultaNFSe.h"
#include "../../nfse/framework/AmbienteNFSe.h"
#include "../../nfse/framework/ProvedorTeste.h"
#include "../../nfse/nacional/AmbienteNacional.h"

namespace downloadtest {

using fakes::FakeNFSe;
using fakes::FakeNFSeNacional;

// The test dialect, also answering the consult by period, telling a
// cancelled note ("<Cancelada/>" in the note) and reading the note's series.
class TLeitorCancelamento : public testnfse::TLeitorTeste {
 public:
  using testnfse::TLeitorTeste::TLeitorTeste;
  bool LerXml() override {
    const bool cancelada = Arquivo().find("Cancelada") != std::string::npos;
    testnfse::TLeitorTeste::LerXml();
    auto& n = NFSe();
    n.SituacaoNfse = cancelada ? nfse::TStatusNFSe::snCancelado : nfse::TStatusNFSe::snNormal;
    n.Servico.Valores.ValorServicos = 150.5;
    n.Servico.Valores.ValorLiquidoNfse = 140.25;
    n.DataEmissao = platform::EncodeDate(2026, 11, 20);
    n.Prestador.Endereco.CodigoMunicipio = "3550308";
    n.Prestador.Endereco.UF = "SP";
    n.SeriePrestacao = Texto(Achar(FDocument->Root(), "SeriePrestacao"));
    return true;
  }
};

class TProvedorDownload : public testnfse::TProvedorTeste {
 public:
  using testnfse::TProvedorTeste::TProvedorTeste;

 protected:
  std::unique_ptr<nfse::TNFSeRClass> CriarLeitorXml(nfse::TNFSe& n) override {
    return nfse::CriarLeitorNFSe<TLeitorCancelamento>(shared_from_this(), n);
  }
};

// A national note of the fixture with its key; its DPS number is the note's.
inline std::string NotaNacional(const std::string& chave, int numero) { return testnfse::NFSeNacional(chave, numero, numero); }

using testnfse::ChaveNacional;

class ConsultaNFSeTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    nfse::RegistrarPadraoNacionalNFSe();
    fakes::SharedPki().WriteCaFile((home.path() / "ca.pem").string());
    // The company keeps its certificate on the central server.
    ASSERT_EQ(testsupport::ServicosNacionaisFalsos::CertificadoNoServidor(Id()), "");
    PreparaNFSe(dados);
    EscreveSchemaNFSe(home.path());
  }

  // The municipality table: the company's own municipality, the twenty of
  // the taken-services consult (each its own path, `sem` without address,
  // `semProvedor` without provider) and the national section (this test's
  // fake national API unless given).
  void Tabela(int semEndereco = 0, int semProvedor = 0, const std::string& provedorProprio = "WebISS",
              const std::string& versaoPropria = "2.02", std::string secaoNacional = {}) {
    if (secaoNacional.empty()) secaoNacional = api.SecaoTabela();
    EscreveTabelaNFSe(home.path(),
                      {.secaoNacional = secaoNacional,
                       .enderecoProprio = servico.Url("/proprio"),
                       .provedorProprio = provedorProprio,
                       .versaoPropria = versaoPropria,
                       .provedorTomados = [&](int c) { return c == semProvedor ? std::string() : provedorTomados_; },
                       .enderecoTomados = [&](int c) {
                         return c == semEndereco ? std::string() : servico.Url("/m" + std::to_string(c));
                       }});
  }

  // Scripted NF-e and CT-e components (nothing to download) and the real
  // NFS-e components trusting the test authority.
  TComponentesDFe Componentes(int timeOut = 20000) {
    TComponentesDFe c;
    auto nfe = std::make_unique<NFeRoteirizada>(), ciencia = std::make_unique<NFeRoteirizada>(),
         download = std::make_unique<NFeRoteirizada>();
    auto cte = std::make_unique<CTeRoteirizada>(), cteDownload = std::make_unique<CTeRoteirizada>();
    nfeConsulta = nfe.get();
    nfeCiencia = ciencia.get();
    nfeDownload = download.get();
    cteConsulta = cte.get();
    this->cteDownload = cteDownload.get();
    c.NFeConsulta = std::move(nfe);
    c.NFeCiencia = std::move(ciencia);
    c.NFeDownload = std::move(download);
    c.CTeConsulta = std::move(cte);
    c.CTeDownload = std::move(cteDownload);
    for (auto* p : {&c.NFSeConsultaNew, &c.NFSTomados}) *p = std::make_unique<nfse::TVORuNFSe>();
    c.NFSeConsultaNew->Configuracoes().Arquivos().Salvar = false;
    c.NFSTomados->Configuracoes().Arquivos().Salvar = true;
    ConfiaNaAutoridade(c, timeOut);
    return c;
  }
  // The NFS-e components trust the test authority.
  void ConfiaNaAutoridade(TComponentesDFe& c, int timeOut = 20000) {
    for (auto* p : {c.NFSeConsultaNew.get(), c.NFSTomados.get()}) p->SSL().ArquivoCA = (home.path() / "ca.pem").string();
    c.TimeOutNFSe = timeOut;
  }
  // Every municipality of the taken-services consult answers an empty list,
  // but those given (by path).
  void RespondeTomados(const std::map<std::string, fakes::Reply>& respostas) {
    for (const auto& m : download::MunicipiosTomados()) {
      const std::string path = "/m" + std::to_string(m.CodigoIBGE);
      const auto r = respostas.find(path);
      servico.Responder(path, testnfse::kAcaoTomados,
                        r != respostas.end() ? r->second : Lista("ConsultarNfseServicoTomado", {}));
    }
  }

  void NovoControleNFSe(int timeOut = 20000) {
    controle = std::make_unique<TConsultaDFeControle>(visao, Componentes(timeOut), relogio.Funcao(), [] {}, relogio.Decorrido());
    controle->ChamaForm(dados);
  }

  std::string ExecutaNFSe(bool municipal, bool nacional) {
    TOpcoesConsulta o;
    o.ConsultarNFe = false;
    o.ConsultarCTe = false;
    o.ConsultarNFSe = municipal;
    o.Nacional = nacional;
    return Executa(o);
  }

  fs::path PastaTomados() const { return home.path() / CNPJ() / "NFSe" / "Tomados" / "XML"; }

  // The company's national queue rows, its national NSU records, the NSU it
  // stores for the national consult.
  std::string FilaNacional() { return "SELECT * FROM NFSE_PROCESSAMENTO WHERE NFSEPROC_FK_EMPRESA = " + Id(); }
  std::string NSUsNacionais() { return "SELECT * FROM CONFIGURACAO_NSU_TOMADOS WHERE CFGNSU_SERV_FK_EMP = " + Id(); }
  std::string UltimoNSUNacional() {
    return Valor("SELECT CONFIG_ULT_NSU_SERV_NACIONAL FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(),
                 "CONFIG_ULT_NSU_SERV_NACIONAL");
  }
  // The NSUs the national API was asked from since the previous call.
  std::vector<std::string> PedidosNacionais() {
    std::vector<std::string> r;
    const auto todas = api.Requisicoes();
    for (size_t i = pedidosVistos_; i < todas.size(); ++i)
      if (todas[i].path.rfind("/contribuintes/DFe/", 0) == 0) r.push_back(todas[i].path.substr(19));
    pedidosVistos_ = todas.size();
    return r;
  }
  size_t pedidosVistos_ = 0;
  // The provider of the taken-services municipalities.
  std::string provedorTomados_ = "WebISS";
  // The taken-services municipalities on an ABRASF 2 dialect of the program
  // (GestaoISS 2.02, with a schema of its consult); the company's own keeps
  // the test dialect.
  void TomadosEmGestaoISS() {
    nfse::RegistrarProvedoresNFSe();
    proprio_.emplace("TVORuNFSeProviderWebISS202", &nfse::CriadorDeProvedor<TProvedorDownload>);
    provedorTomados_ = "GestaoISS";
    Tabela();
    fs::create_directories(home.path() / "Schemas" / "NFSe" / "GestaoISS" / "2.02");
    testsupport::WriteFileBytes(home.path() / "Schemas" / "NFSe" / "GestaoISS" / "2.02" / "nfse.xsd",
                                testnfse::SchemaAberto(testnfse::kNsAbrasf, {"ConsultarNfseServicoTomadoEnvio"}));
  }

  testnfse::RegistroTemporario registro{"TVORuNFSeProviderWebISS202", &nfse::CriadorDeProvedor<TProvedorDownload>};
  fakes::TlsServer srv{fakes::SharedPki()};
  FakeNFSe servico{srv};
  fakes::TlsServer srvNacional{fakes::SharedPki()};
  FakeNFSeNacional api{srvNacional};
  // The test dialect again over the program's classes (TomadosEmGestaoISS),
  // given back before `registro` gives back what was there before the test.
  std::optional<testnfse::RegistroTemporario> proprio_;
};

// Lines of the log in the order given (each must follow the previous one).
inline void EsperaEmOrdem(const std::string& log, const std::vector<std::string>& linhas) {
  size_t pos = 0;
  for (const auto& l : linhas) {
    const auto achado = log.find(platform::AnsiUpperCase(l), pos);
    ASSERT_NE(achado, std::string::npos) << "falta, nesta ordem: " << l << "\n" << log;
    pos = achado + l.size();
  }
}

}  // namespace downloadtest
