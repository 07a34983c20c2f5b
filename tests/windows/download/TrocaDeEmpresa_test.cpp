// One window, one set of components, several companies: company A is
// consulted, then a company B whose set-up of one kind (or of every kind)
// cannot be completed, then A again. Over the real components, the fake
// national NF-e and CT-e services, a fake municipal NFS-e service and the
// fake national NFS-e API (loopback mutual TLS) and the real central
// stand-in: B's failed kinds send nothing, no request of B's runs carries
// A's certificate, nothing of B's runs lands in A's folders or rows, the log
// names B and the cause, and A's next run works with A's certificate.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DownloadFixture.h"
#include "fakes/FakeNFSe.h"
#include "fakes/FakeNFSeNacional.h"
#include "fakes/TestPki.h"
#include "fakes/TlsServer.h"
#include "nfse/framework/ProviderManager.h"
#include "nfse/nacional/RegistroNacional.h"
#include "platform/Base64.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "support/ServicosNacionaisFalsos.h"
#include "windows/download/ComponentesVORu.h"
#include "windows/download/ConsultaNFSe.h"
#include "../../nfse/framework/AmbienteNFSe.h"
#include "../../nfse/framework/ProvedorTeste.h"

namespace downloadtest {
namespace {

// The subject of the client certificate of each request, by service.
struct CertificadosDosPedidos {
  std::vector<std::string> nfe, cte, prestados, tomados, nacional;

  // The requests after those of `antes`.
  CertificadosDosPedidos Desde(const CertificadosDosPedidos& antes) const {
    auto resto = [](const std::vector<std::string>& v, const std::vector<std::string>& a) {
      return std::vector<std::string>(v.begin() + static_cast<std::ptrdiff_t>(a.size()), v.end());
    };
    return {resto(nfe, antes.nfe), resto(cte, antes.cte), resto(prestados, antes.prestados),
            resto(tomados, antes.tomados), resto(nacional, antes.nacional)};
  }
};

// The kinds of consult of a run, as the log names them.
enum class TipoTroca { NFe, CTe, Prestados, Tomados };

const char* NomeTroca(TipoTroca t) {
  switch (t) {
    case TipoTroca::NFe: return "nf-e";
    case TipoTroca::CTe: return "ct-e";
    case TipoTroca::Prestados: return "nfs-e de serviços prestados";
    case TipoTroca::Tomados: return "nfs-e de serviços tomados";
  }
  return "";
}

// The requests of a kind (the taken services: the municipal and the national ones).
std::vector<std::string> PedidosDoTipo(const CertificadosDosPedidos& c, TipoTroca t) {
  switch (t) {
    case TipoTroca::NFe: return c.nfe;
    case TipoTroca::CTe: return c.cte;
    case TipoTroca::Prestados: return c.prestados;
    case TipoTroca::Tomados: {
      auto v = c.tomados;
      v.insert(v.end(), c.nacional.begin(), c.nacional.end());
      return v;
    }
  }
  return {};
}

// A certificate of company B's own, issued by the test authority (password "4321").
std::string PfxDaEmpresaB(const admin::TDadosBasico& d) {
  return platform::EncodeBase64(
      fakes::SharedPki().Pfx(fakes::SharedPki().IssueClient("EMPRESA B LTDA:" + DigitosCNPJ(d.EmpresaAtivaCNPJ)),
                             "4321"));
}

// The CNPJ A's certificate names (the test authority's client certificate).
constexpr const char* kCNPJCertificadoA = "11222333000181";

struct FalhaDeB;

class TrocaDeEmpresa : public DownloadTest {
 protected:
  void AlternaComB(const std::vector<FalhaDeB>& casos);

  void SetUp() override {
    DownloadTest::SetUp();
    servicos = std::make_unique<testsupport::ServicosNacionaisFalsos>(home.path());
    for (auto* d : {&servicos->distNFe, &servicos->distCTe})
      d->ResponderCom([](const fakes::PedidoDistribuicao&) { return fakes::RespostaDistribuicao{}; });

    nfse::RegistrarPadraoNacionalNFSe();
    EscreveSchemaNFSe(home.path());
    // The first municipality of the taken services has a service; the others
    // none (each is told and passed over), which keeps the runs short.
    EscreveTabelaNFSe(home.path(), {.secaoNacional = api.SecaoTabela(),
                                    .enderecoProprio = municipal.Url("/proprio"),
                                    .enderecoTomados = [this](int codigoIBGE) {
                                      return codigoIBGE == download::MunicipiosTomados().front().CodigoIBGE
                                                 ? municipal.Url("/tomados")
                                                 : std::string();
                                    }});
    municipal.Responder("/proprio", testnfse::kAcaoFaixa, Lista("ConsultarNfseFaixa", {}));
    municipal.Responder("/tomados", testnfse::kAcaoTomados, Lista("ConsultarNfseServicoTomado", {}));
    api.ResponderDFe(0, fakes::FakeNFSeNacional::Lote("NENHUM_DOCUMENTO_LOCALIZADO", {}, "null", "null", 404));

    // Company A: the test authority's client certificate on the server.
    ASSERT_EQ(testsupport::ServicosNacionaisFalsos::CertificadoNoServidor(Id()), "");
    PreparaNFSe(dados);
    controle = std::make_unique<TConsultaDFeControle>(visao, CriaComponentesVORu(), relogio.Funcao(), [] {}, relogio.Decorrido());
  }

  CertificadosDosPedidos Pedidos() const {
    CertificadosDosPedidos c;
    for (const auto& r : servicos->srv.Requests()) {
      if (r.path == "/ws/distribuicao") c.nfe.push_back(r.clientSubject);
      if (r.path == "/ws/cte/distribuicao") c.cte.push_back(r.clientSubject);
    }
    for (const auto& r : municipal.Requisicoes())
      (r.path == "/proprio" ? c.prestados : c.tomados).push_back(r.clientSubject);
    for (const auto& r : api.Requisicoes()) c.nacional.push_back(r.clientSubject);
    return c;
  }

  // Every file below the company's folder with its bytes.
  std::map<std::string, std::string> ArquivosDe(const admin::TDadosBasico& d) const {
    std::map<std::string, std::string> r;
    const fs::path pasta = home.path() / DigitosCNPJ(d.EmpresaAtivaCNPJ);
    if (!fs::exists(pasta)) return r;
    for (const auto& e : fs::recursive_directory_iterator(pasta))
      if (e.is_regular_file()) r[fs::relative(e.path(), pasta).string()] = testsupport::ReadFileBytes(e.path());
    return r;
  }

  // Every central row of the company that a consult writes, as text.
  std::string LinhasDe(const std::string& id) const {
    static const std::pair<const char*, const char*> tabelas[] = {
        {"NFE_PROCESSAMENTO", "NFPROC_FK_EMPRESA"},    {"CONFIGURACAO", "CONFIG_FK_EMP"},
        {"CONFIGURACAO_NSU", "CONFIG_NSU_FK_EMP"},     {"CONFIGURACAO_NSU_CTE", "CONFIG_NSU_CTE_FK_EMP"},
        {"EMPRESA_CONSULTA_SEFAZ", "CONS_FK_EMPRESA"}, {"SERVICOS", "SERV_FK_EMPRESA"},
        {"NFS_TOMADOS", "NFSTM_FK_EMPRESA"},           {"NFSE_PROCESSAMENTO", "NFSEPROC_FK_EMPRESA"},
        {"CONFIGURACAO_NSU_TOMADOS", "CFGNSU_SERV_FK_EMP"},
    };
    std::string texto;
    for (const auto& [tabela, chave] : tabelas) {
      platform::TMemTable t;
      Le(t, std::string("SELECT * FROM ") + tabela + " WHERE " + chave + " = " + id);
      texto += std::string(tabela) + ":";
      for (t.First(); !t.Eof(); t.Next())
        for (std::size_t i = 0; i < t.FieldCount(); ++i)
          texto += " " + t.Fields(i).FieldName() + "=" + t.Fields(i).AsString();
      texto += "\n";
    }
    return texto;
  }

  // One run of the window for company `d`, with the kinds given.
  std::string Roda(const admin::TDadosBasico& d, bool nfe, bool cte, bool nfse) {
    controle->ChamaForm(d);
    return Executa({.ConsultarNFe = nfe, .ConsultarCTe = cte, .ConsultarNFSe = nfse, .Nacional = nfse});
  }

  // A's run with every kind: each kind asks its service, always with A's
  // certificate, and no consult is cancelled.
  void AFunciona() {
    const auto antes = Pedidos();
    const std::string log = Roda(dados, true, true, true);
    const auto pedidos = Pedidos().Desde(antes);
    for (TipoTroca t : {TipoTroca::NFe, TipoTroca::CTe, TipoTroca::Prestados, TipoTroca::Tomados}) {
      SCOPED_TRACE(NomeTroca(t));
      EXPECT_FALSE(PedidosDoTipo(pedidos, t).empty()) << log;
      for (const auto& s : PedidosDoTipo(pedidos, t)) EXPECT_NE(s.find(kCNPJCertificadoA), std::string::npos) << s;
    }
    for (const char* linha : {"AMBIENTE NF-E CONFIGURADO: HOMOLOGAÇÃO", "AMBIENTE CT-E CONFIGURADO: HOMOLOGAÇÃO",
                              "AMBIENTE NFS-E CONFIGURADO: PRODUÇÃO", "FIM CONSULTA NFS-E TOMADOS",
                              "PROCESSO CONCLUIDO"})
      EXPECT_NE(log.find(linha), std::string::npos) << linha << "\n" << log;
    EXPECT_EQ(log.find("CANCELADA PARA A EMPRESA"), std::string::npos) << log;
  }

  std::unique_ptr<testsupport::ServicosNacionaisFalsos> servicos;
  testnfse::RegistroTemporario registro{"TVORuNFSeProviderWebISS202", &nfse::CriadorDeProvedor<testnfse::TProvedorTeste>};
  fakes::TlsServer srvMunicipal{fakes::SharedPki()};
  fakes::FakeNFSe municipal{srvMunicipal};
  fakes::TlsServer srvNacional{fakes::SharedPki()};
  fakes::FakeNFSeNacional api{srvNacional};
};

// How company B's set-up fails, which kinds it stops and the cause the log gives.
struct FalhaDeB {
  const char* oQue;
  std::vector<TipoTroca> tipos;
  std::string causa;
  // Breaks B's set-up (B has a certificate of its own on the server before).
  std::function<void(admin::TDadosBasico&)> quebra;
  // Puts back what the break changed outside B's rows.
  std::function<void()> restaura = {};
};

const std::vector<TipoTroca> kTodosOsTipos{TipoTroca::NFe, TipoTroca::CTe, TipoTroca::Prestados, TipoTroca::Tomados};

// A, then for each case a new company B whose set-up fails as the case says,
// then A again.
void TrocaDeEmpresa::AlternaComB(const std::vector<FalhaDeB>& casos) {
  AFunciona();
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.oQue);
    admin::TDadosBasico b = NovaEmpresa();
    b.EmpresaAtivaRazao = "TRANSPORTES B " + b.EmpresaAtivaID;
    PreparaNFSe(b);
    GuardaCertificado(b.EmpresaAtivaID, PfxDaEmpresaB(b), "4321");
    const std::string cnpjB = DigitosCNPJ(b.EmpresaAtivaCNPJ);
    caso.quebra(b);

    const auto arquivosA = ArquivosDe(dados);
    const auto linhasA = LinhasDe(Id());
    const auto antes = Pedidos();
    // A CT-e set-up that fails ends the run there: the NFS-e steps then run
    // on their own.
    const bool cteFalha = std::find(caso.tipos.begin(), caso.tipos.end(), TipoTroca::CTe) != caso.tipos.end();
    const std::string log =
        cteFalha ? Roda(b, true, true, false) + Roda(b, false, false, true) : Roda(b, true, true, true);
    if (caso.restaura) caso.restaura();
    const auto pedidos = Pedidos().Desde(antes);

    for (TipoTroca t : kTodosOsTipos) {
      SCOPED_TRACE(NomeTroca(t));
      const auto deB = PedidosDoTipo(pedidos, t);
      for (const auto& s : deB) EXPECT_EQ(s.find(kCNPJCertificadoA), std::string::npos) << "A's certificate: " << s;
      const std::string linha = platform::AnsiUpperCase(std::string("consulta ") + NomeTroca(t) +
                                                        " cancelada para a empresa " + b.EmpresaAtivaRazao +
                                                        " (cnpj " + cnpjB + "): " + caso.causa);
      if (std::find(caso.tipos.begin(), caso.tipos.end(), t) != caso.tipos.end()) {
        EXPECT_TRUE(deB.empty()) << "the kind whose set-up failed asks nothing";
        EXPECT_NE(log.find(linha), std::string::npos) << linha << "\n" << log;
      } else {
        EXPECT_FALSE(deB.empty()) << log;
        for (const auto& s : deB) EXPECT_NE(s.find(cnpjB), std::string::npos) << "B's own certificate: " << s;
        EXPECT_EQ(log.find(platform::AnsiUpperCase(std::string("consulta ") + NomeTroca(t) + " cancelada")),
                  std::string::npos)
            << log;
      }
    }
    // B's last NF-e consult is on record only when B's NF-e consult was made
    // and the run came to its end.
    const bool nfeFeita =
        !cteFalha && std::find(caso.tipos.begin(), caso.tipos.end(), TipoTroca::NFe) == caso.tipos.end();
    EXPECT_EQ(ContaLinhas("SELECT * FROM EMPRESA_CONSULTA_SEFAZ WHERE CONS_FK_EMPRESA = " + b.EmpresaAtivaID),
              nfeFeita ? 1 : 0)
        << log;
    EXPECT_EQ(ArquivosDe(dados), arquivosA) << "nothing of B's runs lands in A's folders";
    EXPECT_EQ(LinhasDe(Id()), linhasA) << "nor in A's rows";

    AFunciona();
  }
}

// The failures of the certificate or of the configuration row stop every kind.
class TrocaDeEmpresaTodosOsTipos : public TrocaDeEmpresa {};

TEST_F(TrocaDeEmpresaTodosOsTipos, NoKindOfTheNextCompanyUsesWhatThePreviousOneLeft) {
  using platform::TFieldType;
  const std::string semConfiguracao =
      "Antes de iniciar a consulta, é necessário informar algumas informações sobre a empresa.";
  AlternaComB({
      {"a senha do certificado não foi informada", kTodosOsTipos,
       "Erro. Não foi definida a senha do certificado no cadastro da empresa.",
       [](admin::TDadosBasico& b) { GuardaCertificado(b.EmpresaAtivaID, PfxDaEmpresaB(b), ""); }},
      // With A's password: nothing of the description of B's certificate
      // differs from A's but the PFX that is not there.
      {"o certificado não foi gravado", kTodosOsTipos,
       "Erro. Não foi gravado o certificado digital no cadastro da empresa.",
       [](admin::TDadosBasico& b) { GuardaCertificado(b.EmpresaAtivaID, "", "1234"); }},
      {"o certificado gravado não se lê", kTodosOsTipos,
       "Ocorreu um erro ao dados da empresa, usando certificado pelo BD. Texto Base64 inválido",
       [](admin::TDadosBasico& b) {
         GuardaCertificado(b.EmpresaAtivaID, "%%% não é um certificado %%%", "4321");
       }},
      {"o certificado do repositório não tem número de série", kTodosOsTipos, semConfiguracao,
       [](admin::TDadosBasico& b) {
         Altera("CONFIGURACAO", "CONFIG_FK_EMP", b.EmpresaAtivaID, "CONFIG_USA_CERTIF_BD", TFieldType::ftString, "N");
         Altera("EMPRESA", "EMP_ID", b.EmpresaAtivaID, "EMP_CERTIFICADO", TFieldType::ftString, "");
       }},
      {"a empresa não tem configuração", kTodosOsTipos, semConfiguracao,
       [](admin::TDadosBasico& b) {
         TRestEntityTrelvano seq("", "", false);
         b.EmpresaAtivaID = std::to_string(seq.getID("GERA_ID_EMPRESA"));
       }},
      {"as bibliotecas CAPICOM", kTodosOsTipos,
       "Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}",
       [](admin::TDadosBasico& b) {
         Altera("CONFIGURACAO", "CONFIG_FK_EMP", b.EmpresaAtivaID, "CONFIG_USA_CERTIF_BD", TFieldType::ftString, "N");
         Altera("CONFIGURACAO", "CONFIG_FK_EMP", b.EmpresaAtivaID, "CONFIG_USAR_CAPICOM", TFieldType::ftString, "S");
       }},
  });
}

// The failures of one kind's own settings stop that kind alone: the others
// ask with B's own certificate.
class TrocaDeEmpresaUmTipo : public TrocaDeEmpresa {};

TEST_F(TrocaDeEmpresaUmTipo, OnlyTheKindThatFailedIsLeftOut) {
  using platform::TFieldType;
  const fs::path schemasNFe = home.path() / "Schemas" / "NFe";
  const fs::path schemasGuardados = home.path() / "Schemas" / "NFe-guardados";
  AlternaComB({
      {"a versão do schema NF-e é desconhecida", {TipoTroca::NFe},
       "Versão do schema NF-e \"9.99\" não reconhecida. Informe a versão no cadastro da empresa.",
       [](admin::TDadosBasico& b) {
         Altera("EMPRESA", "EMP_ID", b.EmpresaAtivaID, "EMP_VERSAO_SCHEMA", TFieldType::ftString, "9.99");
       }},
      {"a versão do schema CT-e é desconhecida", {TipoTroca::CTe},
       "Versão do schema CT-e \"9.99\" não reconhecida. Informe a versão no cadastro da empresa.",
       [](admin::TDadosBasico& b) {
         Altera("EMPRESA", "EMP_ID", b.EmpresaAtivaID, "EMP_VERSAO_SHEMA_CTE", TFieldType::ftString, "9.99");
       }},
      {"a pasta de schemas NF-e não existe", {TipoTroca::NFe}, "Pasta schema não localizada.",
       [&](admin::TDadosBasico&) { fs::rename(schemasNFe, schemasGuardados); },
       [&] { fs::rename(schemasGuardados, schemasNFe); }},
      {"o município não está na tabela", {TipoTroca::Prestados}, "Código do Município [9999999] não Encontrado.",
       [](admin::TDadosBasico& b) { b.EmpresaAtivaCodIBGE = "9999999"; }},
      {"o código do município não é um número", {TipoTroca::Prestados},
       "Código IBGE do município da empresa inválido: \"SP\". Corrija o cadastro da empresa.",
       [](admin::TDadosBasico& b) { b.EmpresaAtivaCodIBGE = "SP"; }},
      {"a inscrição municipal não foi informada", {TipoTroca::Prestados},
       "inscrição municipal não informada. opção de consulta nfs-e cancelada.",
       [](admin::TDadosBasico& b) {
         Altera("EMPRESA", "EMP_ID", b.EmpresaAtivaID, "EMP_INSC_MUNICIPAL", TFieldType::ftString, "");
       }},
  });
}

// A set-up that fails in the middle of a run (the NF-e schema folder was
// taken away; the company's row is read once per run) ends the company's
// consults of that kind there: nothing more is asked, and a row being worked
// on waits as it was instead of being closed as if the service had refused
// it.
class FalhaDuranteAConsulta : public DownloadTest {
 protected:
  void RemovePastaSchemaNFe() {
    std::error_code jaRemovida;
    fs::rename(home.path() / "Schemas" / "NFe", home.path() / "Schemas" / "NFe-removida", jaRemovida);
  }
  std::string LinhaCancelada() const {
    return platform::AnsiUpperCase("consulta nf-e cancelada para a empresa " + dados.EmpresaAtivaRazao + " (cnpj " +
                                   CNPJ() + "): Pasta schema não localizada.");
  }
  // Pending rows of the company (key and kind), waiting for their XML with
  // the acknowledgement to send, the first one the oldest.
  void Pendentes(const std::vector<std::pair<std::string, std::string>>& linhas) {
    using platform::TFieldType;
    TRestEntityTrelvano seq("", "", false);
    double idade = static_cast<double>(linhas.size());
    for (const auto& [chave, tipo] : linhas) {
      Insere("NFE_PROCESSAMENTO",
             {{"NFPROC_ID", TFieldType::ftInteger, std::to_string(seq.getID("GERA_ID_PROCESSAMENTO"))},
              {"NFPROC_FK_EMPRESA", TFieldType::ftInteger, Id()},
              {"NFPROC_CHAVE", TFieldType::ftString, chave},
              {"NFPROC_TIPO", TFieldType::ftString, tipo},
              {"NFPROC_SITUACAO_NFE", TFieldType::ftInteger, "1"},
              {"NFPROC_REGISTRO_PROCESSADO", TFieldType::ftString, "P"},
              {"NFPROC_SITUACAO_MANIFESTO", TFieldType::ftString, "S"},
              {"NFPROC_DATA_HORA_GRAVACAO", TFieldType::ftDateTime,
               platform::FormatDateTime("dd/mm/yyyy hh:nn:ss", platform::Now() - idade)}});
      idade -= 1;
    }
  }
  std::string Fila(const std::string& chave, const char* campo) {
    return Valor("SELECT * FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id() + " AND NFPROC_CHAVE = '" +
                     chave + "'",
                 campo);
  }
};

TEST_F(FalhaDuranteAConsulta, TheNSUConsultAsksNoFurtherBatch) {
  NovoControle();
  const std::string fornecedor = "61585865000151", chave = Chave(fornecedor, 701);
  Resposta lote = Lote(138, "1", "5", {ResumoNFe("1", chave, fornecedor, "FORNECEDOR", platform::Now() - 1)});
  lote.antes = [this] { RemovePastaSchemaNFe(); };
  nfeConsulta->distribuicao = {lote};
  TOpcoesConsulta o;
  o.ConsultarCTe = false;
  const std::string log = Executa(o);
  EXPECT_EQ(nfeConsulta->pedidosNSU, std::vector<std::string>{"0"}) << log;
  EXPECT_TRUE(nfeCiencia->eventosEnviados.empty());
  EXPECT_TRUE(nfeDownload->pedidosChave.empty());
  EXPECT_EQ(Fila(chave, "NFPROC_REGISTRO_PROCESSADO"), "P") << "the note waits for its XML";
  const auto linha = log.find(LinhaCancelada());
  EXPECT_NE(linha, std::string::npos) << log;
  EXPECT_EQ(log.find(LinhaCancelada(), linha + 1), std::string::npos) << "said once\n" << log;
  EXPECT_NE(log.find("PROCESSO CONCLUIDO"), std::string::npos);
  EXPECT_EQ(ContaLinhas("SELECT * FROM EMPRESA_CONSULTA_SEFAZ WHERE CONS_FK_EMPRESA = " + Id()), 1)
      << "the NF-e consult was made: it is the last one on record";
}

TEST_F(FalhaDuranteAConsulta, APendingRowWaitsAsItWas) {
  const std::string fornecedor = "61585865000151", evento = Chave(fornecedor, 801), outra = Chave(fornecedor, 802);
  Pendentes({{evento, "E"}, {outra, "N"}});
  NovoControle();
  nfeConsulta->aoConsultarSituacao = [this](const std::string&) { RemovePastaSchemaNFe(); };
  TOpcoesConsulta o;
  o.ConsultarCTe = false;
  const std::string log = Executa(o);
  EXPECT_EQ(nfeConsulta->situacoesPedidas, std::vector<std::string>{evento}) << log;
  EXPECT_TRUE(nfeCiencia->eventosEnviados.empty());
  EXPECT_TRUE(nfeDownload->pedidosChave.empty());
  EXPECT_TRUE(nfeConsulta->pedidosNSU.empty()) << "nor the consult by NSU";
  for (const auto& chave : {evento, outra}) {
    EXPECT_EQ(Fila(chave, "NFPROC_REGISTRO_PROCESSADO"), "P") << chave;
    EXPECT_EQ(Fila(chave, "NFPROC_SITUACAO_MANIFESTO"), "S") << chave;
  }
  EXPECT_NE(log.find(LinhaCancelada()), std::string::npos) << log;
}

// The set-up that fails is the one of the situation consult of a pending
// row: nothing further is done for the row, which waits as it was; the
// components of the acknowledgement and of the download are not touched.
TEST_F(FalhaDuranteAConsulta, NothingFollowsASituationConsultThatCouldNotBeSetUp) {
  const std::string fornecedor = "61585865000151", chave = Chave(fornecedor, 901), outra = Chave(fornecedor, 902);
  Pendentes({{chave, "N"}, {outra, "N"}});
  NovoControle();
  // The run's first set-up is made; the next one finds no schema folder (and
  // fails before it configures the component).
  nfeConsulta->aoConfigurar = [this] { RemovePastaSchemaNFe(); };
  TOpcoesConsulta o;
  o.ConsultarCTe = false;
  const std::string log = Executa(o);
  EXPECT_NE(log.find("AMBIENTE NF-E CONFIGURADO"), std::string::npos) << log;
  EXPECT_NE(log.find("INICIANDO TENTATIVA DE DOWNLOAD DA NF-E: " + chave), std::string::npos) << log;
  EXPECT_EQ(log.find("INICIANDO TENTATIVA DE DOWNLOAD DA NF-E: " + outra), std::string::npos) << log;
  EXPECT_NE(log.find(LinhaCancelada()), std::string::npos) << log;
  EXPECT_TRUE(nfeConsulta->situacoesPedidas.empty());
  EXPECT_TRUE(nfeConsulta->pedidosNSU.empty());
  for (NFeRoteirizada* c : {nfeCiencia, nfeDownload}) {
    EXPECT_EQ(c->configuracoes, 0);
    EXPECT_EQ(c->limpezas, 0) << "no component is set up or emptied for the row";
  }
  EXPECT_TRUE(nfeCiencia->eventosEnviados.empty());
  EXPECT_TRUE(nfeDownload->pedidosChave.empty());
  for (const auto& k : {chave, outra}) {
    EXPECT_EQ(Fila(k, "NFPROC_REGISTRO_PROCESSADO"), "P") << k;
    EXPECT_EQ(Fila(k, "NFPROC_SITUACAO_MANIFESTO"), "S") << k;
  }
  // The NF-e consult was not made: the run's end says so.
  EXPECT_EQ(log.find("PROCESSO CONCLUIDO"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nCONSULTA NF-E: NÃO REALIZADA: "), std::string::npos) << log;
}

// The last NF-e consult on record is one that was made: a run that leaves
// the company's NF-e consult out for a set-up that fails records none, and
// the one on record stays as it was.
class UltimaConsultaRegistrada : public DownloadTest {
 protected:
  std::string SQL() const { return "SELECT * FROM EMPRESA_CONSULTA_SEFAZ WHERE CONS_FK_EMPRESA = " + Id(); }
  void VersaoNFe(const char* versao) {
    Altera("EMPRESA", "EMP_ID", Id(), "EMP_VERSAO_SCHEMA", platform::TFieldType::ftString, versao);
  }
};

TEST_F(UltimaConsultaRegistrada, NotForAnNFeConsultLeftOutForAFailedSetUp) {
  VersaoNFe("9.99");
  std::string log = Executa();
  EXPECT_TRUE(nfeConsulta->pedidosNSU.empty()) << log;
  EXPECT_FALSE(cteConsulta->pedidosNSU.empty()) << "the CT-e consult is made: " << log;
  const std::string semNFe = "\r\nCONSULTA NF-E: NÃO REALIZADA: VERSÃO DO SCHEMA NF-E \"9.99\" NÃO RECONHECIDA.";
  EXPECT_EQ(log.find("PROCESSO CONCLUIDO"), std::string::npos) << log;
  EXPECT_NE(log.find(semNFe), std::string::npos) << log;
  EXPECT_EQ(ContaLinhas(SQL()), 0) << log;

  VersaoNFe("4.00");
  log = Executa();
  ASSERT_EQ(ContaLinhas(SQL()), 1) << log;
  const std::string registrada = Valor(SQL(), "CONS_DTHR_CONSULTA_SEFAZ");
  ASSERT_FALSE(registrada.empty());

  // A day later the company's NF-e set-up fails again.
  relogio.agora = relogio.agora + 1.0;
  VersaoNFe("9.99");
  const auto pedidos = nfeConsulta->pedidosNSU.size();
  log = Executa();
  EXPECT_EQ(nfeConsulta->pedidosNSU.size(), pedidos) << log;
  EXPECT_NE(log.find(semNFe), std::string::npos) << log;
  EXPECT_EQ(ContaLinhas(SQL()), 1);
  EXPECT_EQ(Valor(SQL(), "CONS_DTHR_CONSULTA_SEFAZ"), registrada) << log;
}

}  // namespace
}  // namespace downloadtest
