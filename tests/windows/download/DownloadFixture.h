#pragma once
// Shared pieces of the download-run tests: scripted NF-e and CT-e
// components (the national services are outside the machine), a recording
// screen, a company of its own on the real central stand-in per test, and
// what the NFS-e consults of a company need (the test dialect's schema,
// list replies and municipality table).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dfe/core/ChaveAcesso.h"
#include "dfe/nfe/NSU.h"
#include "fakes/FakeNFSe.h"
#include "platform/Base64.h"
#include "platform/DateTime.h"
#include "platform/MemTable.h"
#include "platform/Text.h"
#include "server/RestEntityTrelvano.h"
#include "support/CentralFixture.h"
#include "support/ServicosNacionaisFalsos.h"
#include "ui/Application.h"
#include "windows/download/ComponentesDFe.h"
#include "windows/download/ConsultaDFeControle.h"
#include "windows/download/ConsultaNFSe.h"
#include "windows/download/PastasXML.h"
#include "windows/download/VisaoConsulta.h"
#include "../../nfse/framework/AmbienteNFSe.h"
#include "../../nfse/framework/ProvedorTeste.h"

namespace downloadtest {

// An NSU as the distribution writes it (15 digits).
inline std::string Nsu(std::int64_t n) { return dfe::FormatarNSU(n); }

// How many times `trecho` appears in `texto`.
inline int Ocorrencias(const std::string& texto, const std::string& trecho) {
  int n = 0;
  for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + trecho.size())) ++n;
  return n;
}

using namespace download;
namespace fs = std::filesystem;

// One scripted answer: a reply (with files the service would have saved in
// the download folder) or a refusal with its status.
struct Resposta {
  TRetornoDistribuicao ret;
  std::vector<std::string> arquivos;  // names written into the download folder
  int erroCStat = -1;                 // >= 0: raise EServicoDFe with this status
  std::string erro = "Rejeição";
  std::string endereco;               // the service's address the refusal names
  std::function<void()> antes;        // runs when the call arrives (e.g. waits on a latch)
};

inline Resposta Lote(int cStat, const std::string& ult, const std::string& max, std::vector<TDocumentoDistribuido> docs,
                     std::vector<std::string> arquivos = {}) {
  Resposta r;
  r.ret.cStat = cStat;
  r.ret.ultNSU = ult;
  r.ret.maxNSU = max;
  r.ret.docZip = std::move(docs);
  r.arquivos = std::move(arquivos);
  return r;
}

inline Resposta Recusa(int cStat, const std::string& motivo = "Rejeição") {
  Resposta r;
  r.erroCStat = cStat;
  r.erro = motivo;
  return r;
}

template <class Base>
class ComponenteRoteirizado : public Base {
 public:
  void Configura(const TConfigComponenteDFe& config) override {
    {
      std::lock_guard<std::mutex> l(m);
      config_ = config;
      ++configuracoes;
    }
    if (aoConfigurar) aoConfigurar();
  }
  const TConfigComponenteDFe& Configuracao() const override { return config_; }
  void Limpa() override {
    std::lock_guard<std::mutex> l(m);
    config_ = {};
    ++limpezas;
  }
  TRetornoDistribuicao DistribuicaoDFePorUltNSU(int, const std::string&, const std::string& ultNSU) override {
    {
      std::lock_guard<std::mutex> l(m);
      pedidosNSU.push_back(ultNSU);
    }
    if (distribuicao.empty()) return Lote(137, ultNSU, ultNSU, {}).ret;
    return Atende(distribuicao);
  }

  std::mutex m;
  std::function<void()> aoConfigurar;  // runs after each set-up
  std::deque<Resposta> distribuicao;
  std::vector<std::string> pedidosNSU;
  int configuracoes = 0;
  int limpezas = 0;

 protected:
  TRetornoDistribuicao Atende(std::deque<Resposta>& fila) {
    Resposta r = fila.front();
    fila.pop_front();
    if (r.antes) r.antes();
    for (const auto& nome : r.arquivos) {
      fs::create_directories(config_.PathDownload);
      std::ofstream(config_.PathDownload / nome) << "<xml chave=\"" << nome << "\"/>";
    }
    if (r.erroCStat >= 0) throw EServicoDFe(r.erro, r.erroCStat, r.ret.dhRespUTC, r.endereco);
    return r.ret;
  }
  TConfigComponenteDFe config_;
};

class NFeRoteirizada : public ComponenteRoteirizado<IComponenteNFe> {
 public:
  TRetornoDistribuicao DistribuicaoDFePorChaveNFe(int, const std::string&, const std::string& chNFe) override {
    pedidosChave.push_back(chNFe);
    if (porChave.empty()) return Lote(137, "0", "0", {}).ret;
    return Atende(porChave);
  }
  std::vector<TRetornoEvento> EnviarEvento(const TEventoManifesto& evento) override {
    eventosEnviados.push_back(evento);
    // Without a scripted result the service refuses the batch: it answers,
    // and nothing is registered (a test of a service that does not answer
    // scripts that).
    if (eventos.empty()) throw EServicoDFe("Rejeição: lote de evento recusado", 999);
    auto r = eventos.front();
    eventos.pop_front();
    return {r};
  }
  TSituacaoConsultada ConsultaSituacao(const std::string& chNFe) override {
    situacoesPedidas.push_back(chNFe);
    if (aoConsultarSituacao) aoConsultarSituacao(chNFe);
    if (situacoes.empty()) return {100, 0, platform::Now()};
    auto s = situacoes.front();
    situacoes.pop_front();
    return s;
  }

  std::deque<Resposta> porChave;
  std::deque<TRetornoEvento> eventos;
  std::deque<TSituacaoConsultada> situacoes;
  std::function<void(const std::string&)> aoConsultarSituacao;
  std::vector<std::string> pedidosChave;
  std::vector<TEventoManifesto> eventosEnviados;
  std::vector<std::string> situacoesPedidas;
};

class CTeRoteirizada : public ComponenteRoteirizado<IComponenteCTe> {};

// A situation consult's answer: the note authorised at `dhRecbto`, the
// reply given at `receita` (the authority's time, local), both as the
// authority writes them.
inline TSituacaoConsultada Autorizada(platform::TDateTime dhRecbto, platform::TDateTime receita = platform::Now()) {
  return {100, 0, dhRecbto, receita, platform::LocalToUTC(receita)};
}

// The window's components, every one scripted with nothing to answer but
// empty batches.
inline TComponentesDFe ComponentesRoteirizados() {
  TComponentesDFe c;
  c.NFeConsulta = std::make_unique<NFeRoteirizada>();
  c.NFeCiencia = std::make_unique<NFeRoteirizada>();
  c.NFeDownload = std::make_unique<NFeRoteirizada>();
  c.CTeConsulta = std::make_unique<CTeRoteirizada>();
  c.CTeDownload = std::make_unique<CTeRoteirizada>();
  return c;
}

// A screen that records what the run shows.
class VisaoGravada : public IVisaoConsultaDFe {
 public:
  void SetProgresso(int, int maximo) override { maximoProgresso = maximo; }
  void AvancaProgresso() override { ++avancos; }
  void SetBotoes(const TEstadoBotoes& estado) override {
    std::lock_guard<std::mutex> l(m);
    botoes = estado;
  }
  void MostraJanela() override { ++mostrada; }
  void SetConsultaNotas(bool v) override { consultaNotas = v; }
  void FimDaConsulta(const TFimConsulta& f) override {
    std::lock_guard<std::mutex> l(m);
    fim = f;
  }
  TFimConsulta Fim() {
    std::lock_guard<std::mutex> l(m);
    return fim;
  }
  void AvisoRelogio(const std::string& texto) override {
    std::lock_guard<std::mutex> l(m);
    if (!texto.empty()) avisosRelogio.push_back(texto);
    avisoRelogio = texto;
  }

  std::mutex m;
  TEstadoBotoes botoes;
  std::vector<std::string> avisosRelogio;  // each text said
  std::string avisoRelogio;                // what the main window shows now
  TFimConsulta fim;                        // how the last run ended
  std::atomic<int> maximoProgresso{0}, avancos{0}, mostrada{0};
  std::atomic<bool> consultaNotas{false};
};

// A document of a distribution reply.
inline TDocumentoDistribuido ResumoNFe(const std::string& nsu, const std::string& chave, const std::string& cnpjEmit,
                                       const std::string& razao, platform::TDateTime dhEmi,
                                       dfe::TSituacaoDFe sit = dfe::TSituacaoDFe::snAutorizado) {
  TDocumentoDistribuido d;
  d.NSU = nsu;
  d.schema = dfe::TSchemaDFe::schresNFe;
  d.XML = "<resNFe><chNFe>" + chave + "</chNFe></resNFe>";
  d.resDFe.chDFe = chave;
  d.resDFe.CNPJCPF = cnpjEmit;
  d.resDFe.xNome = razao;
  d.resDFe.dhEmi = dhEmi;
  d.resDFe.cSitDFe = sit;
  return d;
}

inline TDocumentoDistribuido ProcCTe(const std::string& nsu, const std::string& chave, const std::string& cnpjEmit,
                                     const std::string& razao, platform::TDateTime dhEmi) {
  TDocumentoDistribuido d = ResumoNFe(nsu, chave, cnpjEmit, razao, dhEmi);
  d.schema = dfe::TSchemaDFe::schprocCTe;
  d.XML = "<cteProc/>";
  return d;
}

// A valid access key of a model, issuer and number, issued yesterday.
inline std::string Chave(const std::string& cnpjEmit, int numero, int modelo = 55) {
  return dfe::util::GerarChaveAcesso(35, platform::Now() - 1, cnpjEmit, 1, numero, 1, 10000000 + numero, modelo);
}

// Reads central rows (through the program's own facade).
inline platform::TMemTable& Le(platform::TMemTable& t, const std::string& sql) {
  t.Close();
  t.FieldDefs().Clear();
  TRestEntityTrelvano rest("", "", false);
  auto reply = rest.get(t, sql);
  EXPECT_EQ(reply.rfind("ERRO", 0), std::string::npos) << reply;
  return t;
}

inline int ContaLinhas(const std::string& sql) {
  platform::TMemTable t;
  Le(t, sql);
  return t.FindField("JSONNull") ? 0 : t.RecordCount();
}

inline std::string Valor(const std::string& sql, const char* campo) {
  platform::TMemTable t;
  Le(t, sql);
  if (t.RecordCount() < 1 || !t.FindField(campo)) return {};
  t.First();
  return t.FieldByName(campo).AsString();
}

// The company's queue rows by access key, kind and event code ("<key>
// <kind> <code>"): each row's processing flag, whether it holds a document's
// XML, and its event: "S" the event itself, "R" only its summary, "N" none
// ("N xml S evento N").
inline std::map<std::string, std::vector<std::string>> FilaDaEmpresa(const std::string& id) {
  platform::TMemTable t;
  Le(t,
     "SELECT N.NFPROC_CHAVE, N.NFPROC_TIPO, N.NFPROC_REGISTRO_PROCESSADO, N.NFPROD_COD_EVENTO, CASE WHEN "
     "ISNULL(LEN(N.NFPROC_XML), 0) = 0 THEN 'N' ELSE 'S' END AS TEM_XML, N.NFPROC_XML_EVENTO FROM "
     "dbo.NFE_PROCESSAMENTO N WHERE N.NFPROC_FK_EMPRESA = " + id);
  std::map<std::string, std::vector<std::string>> fila;
  if (!t.FindField("JSONNull"))
    for (t.First(); !t.Eof(); t.Next()) {
      const std::string evento = platform::DecodeBase64(t.FieldByName("NFPROC_XML_EVENTO").AsString());
      const char* temEvento = evento.empty()                                    ? "N"
                              : evento.find("<resEvento") != std::string::npos ? "R"
                                                                               : "S";
      fila[t.FieldByName("NFPROC_CHAVE").AsString() + " " + t.FieldByName("NFPROC_TIPO").AsString() + " " +
           t.FieldByName("NFPROD_COD_EVENTO").AsString()]
          .push_back(t.FieldByName("NFPROC_REGISTRO_PROCESSADO").AsString() + " xml " +
                     t.FieldByName("TEM_XML").AsString() + " evento " + temEvento);
    }
  return fila;
}

// The company's NSU records of NF-e and CT-e against the NSUs the services
// offered it (1 to `nfe`, 1 to `cte`): each NSU recorded once, none other,
// and the last one stored; empty when all is so.
inline std::vector<std::string> FaltasNoRegistroNSU(const std::string& id, std::size_t nfe, std::size_t cte) {
  std::vector<std::string> faltas;
  const struct {
    const char* tabela;
    const char* prefixo;
    const char* ultimo;
    std::size_t oferecidos;
  } registros[] = {{"CONFIGURACAO_NSU", "CONFIG_NSU", "CONFIG_ULT_NSU", nfe},
                   {"CONFIGURACAO_NSU_CTE", "CONFIG_NSU_CTE", "CONFIG_UTL_NSU_CTE", cte}};
  platform::TMemTable t;
  for (const auto& r : registros) {
    const std::string p = r.prefixo;
    Le(t, "SELECT " + p + "_NUMERO FROM dbo." + r.tabela + " WHERE " + p + "_FK_EMP = " + id);
    std::map<long long, int> vistos;
    if (!t.FindField("JSONNull"))
      for (t.First(); !t.Eof(); t.Next()) ++vistos[static_cast<long long>(t.FieldByName(p + "_NUMERO").AsFloat())];
    for (std::size_t n = 1; n <= r.oferecidos; ++n)
      if (const int vezes = vistos[static_cast<long long>(n)]; vezes != 1)
        faltas.push_back(std::string(r.tabela) + " nsu " + std::to_string(n) + " registrado " + std::to_string(vezes) +
                         " vez(es)");
    if (vistos.size() != r.oferecidos)
      faltas.push_back(std::string(r.tabela) + " com " + std::to_string(vistos.size()) + " nsu(s) para " +
                       std::to_string(r.oferecidos) + " oferecido(s)");
    const std::string ultimo =
        Valor(std::string("SELECT ") + r.ultimo + " FROM dbo.CONFIGURACAO WHERE CONFIG_FK_EMP = " + id, r.ultimo);
    if (ultimo.empty() || std::stod(ultimo) != static_cast<double>(r.oferecidos))
      faltas.push_back(std::string(r.ultimo) + " " + ultimo + " para " + std::to_string(r.oferecidos));
  }
  return faltas;
}

// Inserts one record through the facade; fails the test when refused.
inline void Insere(const std::string& tabela,
                   std::initializer_list<std::tuple<const char*, platform::TFieldType, std::string>> campos) {
  platform::TMemTable t;
  for (const auto& c : campos) t.FieldDefs().Add(std::get<0>(c), std::get<1>(c));
  t.Open();
  t.Append();
  for (const auto& c : campos) t.FieldByName(std::get<0>(c)).SetAsString(std::get<2>(c));
  t.Post();
  TRestEntityTrelvano rest(tabela, "", false);
  auto reply = rest.put(t);
  ASSERT_NE(reply.find("Sucess:"), std::string::npos) << reply;
}

// Updates one field of the row whose key field has that value.
inline void Altera(const std::string& tabela, const std::string& campoChave, const std::string& chave,
                   const char* campo, platform::TFieldType tipo, const std::string& valor) {
  const auto reply = testsupport::AlteraCampo(tabela, campoChave, chave, campo, tipo, valor);
  ASSERT_NE(reply.find("Sucess:"), std::string::npos) << reply;
}

// ---- NFS-e consults ----------------------------------------------------------

// One note of the NFS-e test dialect's list replies (with the RPS it came
// from, when given).
struct Nota {
  std::string numero;
  std::string cnpjPrestador;
  bool cancelada = false;
  std::string rps = {};
  std::string serieRps = {};
  std::string seriePrestacao = {};  // the note's own series, as the test dialect reads it
};

// A list reply of the NFS-e test dialect (SOAP 1.1, the list escaped in
// "outputXML"), with messages when given, and the page it announces next
// (0: none).
inline fakes::Reply Lista(const std::string& operacao, const std::vector<Nota>& notas,
                          const std::vector<std::string>& mensagens = {}, int proximaPagina = 0) {
  std::string xml = "<" + operacao + "Resposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\">";
  if (!mensagens.empty()) {
    xml += "<ListaMensagemRetorno>";
    for (const auto& m : mensagens)
      xml += "<MensagemRetorno><Codigo>" + m + "</Codigo><Mensagem>Recusada " + m +
             "</Mensagem><Correcao>Corrija</Correcao></MensagemRetorno>";
    xml += "</ListaMensagemRetorno>";
  }
  if (!notas.empty()) {
    xml += "<ListaNfse>";
    for (const auto& n : notas)
      xml += "<CompNfse><Nfse versao=\"2.02\"><InfNfse Id=\"nfse" + n.numero + "\"><Numero>" + n.numero +
             "</Numero>" + (n.seriePrestacao.empty() ? "" : "<SeriePrestacao>" + n.seriePrestacao + "</SeriePrestacao>") +
             "<CodigoVerificacao>CV" + n.numero + "</CodigoVerificacao><OutrasInformacoes>Nota " +
             n.numero + "</OutrasInformacoes><PrestadorServico><IdentificacaoPrestador><CpfCnpj><Cnpj>" +
             n.cnpjPrestador +
             "</Cnpj></CpfCnpj></IdentificacaoPrestador><RazaoSocial>Oficina São João</RazaoSocial>"
             "</PrestadorServico><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico>" +
             (n.rps.empty() ? std::string()
                            : "<Rps><IdentificacaoRps><Numero>" + n.rps + "</Numero><Serie>" + n.serieRps +
                                  "</Serie><Tipo>1</Tipo></IdentificacaoRps></Rps>") +
             "<Prestador><CpfCnpj><Cnpj>" + n.cnpjPrestador + "</Cnpj></CpfCnpj></Prestador><Servico>"
             "<ItemListaServico>14.01</ItemListaServico><Discriminacao>Revisão completa</Discriminacao></Servico>"
             "<TomadorServico><RazaoSocial>Empresa Tomadora</RazaoSocial></TomadorServico>"
             "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico>" +
             std::string(n.cancelada ? "<Cancelada/>" : "") + "</InfNfse></Nfse></CompNfse>";
    if (proximaPagina > 0) xml += "<ProximaPagina>" + std::to_string(proximaPagina) + "</ProximaPagina>";
    xml += "</ListaNfse>";
  }
  xml += "</" + operacao + "Resposta>";
  std::string escapado = platform::ReplaceAll(platform::ReplaceAll(platform::ReplaceAll(xml, "&", "&amp;"), "<", "&lt;"),
                                              ">", "&gt;");
  return fakes::FakeNFSe::Soap11("<" + operacao + "Response xmlns=\"http://nfse.abrasf.org.br\"><outputXML>" +
                                 escapado + "</outputXML></" + operacao + "Response>");
}

// The company's municipal registration and municipality: the one of the
// test dialect in the municipality table below.
inline void PreparaNFSe(admin::TDadosBasico& d) {
  Altera("EMPRESA", "EMP_ID", d.EmpresaAtivaID, "EMP_INSC_MUNICIPAL", platform::TFieldType::ftString, "12.345-6");
  d.EmpresaAtivaCodIBGE = "9999001";
}

// The test dialect's schema (WebISS 2.02): the taken-services consult and
// the consult by range.
inline void EscreveSchemaNFSe(const fs::path& pastaAplicacao) {
  const fs::path pasta = pastaAplicacao / "Schemas" / "NFSe" / "WebISS" / "2.02";
  fs::create_directories(pasta);
  testsupport::WriteFileBytes(pasta / "nfse.xsd", testnfse::SchemaAberto(testnfse::kNsAbrasf,
                                                                          {"ConsultarNfseServicoTomadoEnvio",
                                                                           "ConsultarNfseFaixaEnvio"}));
}

// The municipality table of the NFS-e consults: the national section, the
// company's own municipality (9999001) with its provider, version and
// address, and the twenty municipalities of the taken-services consult,
// each with the provider and the address (none when empty) given for it.
struct TabelaNFSe {
  std::string secaoNacional;
  std::string enderecoProprio;
  std::string provedorProprio = "WebISS";
  std::string versaoPropria = "2.02";
  std::function<std::string(int codigoIBGE)> provedorTomados = [](int) { return std::string("WebISS"); };
  std::function<std::string(int codigoIBGE)> enderecoTomados = [](int) { return std::string(); };
};

inline void EscreveTabelaNFSe(const fs::path& pastaAplicacao, const TabelaNFSe& tabela) {
  std::string t = tabela.secaoNacional + "\n[9999001]\nNome=Cidade Teste\nUF=SP\nProvedor=" + tabela.provedorProprio +
                  "\nVersao=" + tabela.versaoPropria + "\n" + "ProRecepcionar=" + tabela.enderecoProprio + "\n";
  for (const auto& m : download::MunicipiosTomados()) {
    const std::string c = std::to_string(m.CodigoIBGE);
    t += "\n[" + c + "]\nNome=Municipio " + c + "\nUF=SP\nProvedor=" + tabela.provedorTomados(m.CodigoIBGE) +
         "\nVersao=2.02\n";
    const std::string endereco = tabela.enderecoTomados(m.CodigoIBGE);
    if (!endereco.empty()) t += "ProRecepcionar=" + endereco + "\n";
  }
  testnfse::GravarTabelaMunicipios(pastaAplicacao, t);
}

// Keeps company `id`'s certificate on the central server: the stored text of
// the PFX (its Base64) and the password; fails the test when the server
// refuses it.
inline void GuardaCertificado(const std::string& id, const std::string& pfxBase64, const std::string& senha) {
  ASSERT_EQ(testsupport::ServicosNacionaisFalsos::CertificadoNoServidor(id, pfxBase64, senha), "");
}

// The test's clock: starts at the real time and moves when told. Moving
// `agora` is time passing; Muda changes the computer's clock by hand (a
// clock that never jumps does not see it).
struct Relogio {
  std::atomic<double> agora{platform::Now()};
  std::atomic<double> mudancas{0};
  TRelogio Funcao() {
    return [this] { return agora.load(); };
  }
  TDecorrido Decorrido() {
    return [this] { return (agora.load() - mudancas.load()) * platform::SecsPerDay; };
  }
  void Muda(double dias) {
    mudancas = mudancas + dias;
    agora = agora + dias;
  }
};

// A test with its own company on the suite's central stand-in, the schema
// folders in place and a controller over scripted components.
class DownloadTest : public testsupport::CentralFixture {
 protected:
  void SetUp() override {
    CentralFixture::SetUp();
    fs::create_directories(home.path() / "Schemas" / "NFe");
    fs::create_directories(home.path() / "Schemas" / "CTe");
    dados = NovaEmpresa();
  }

  // A company with a configuration: store certificate, schema 4.00 / 3.00,
  // consults from 30 days ago, last NSUs as given.
  admin::TDadosBasico NovaEmpresa(double ultNSU = 0, double ultNSUCTe = 0) {
    TRestEntityTrelvano seq("", "", false);
    int id = seq.getID("GERA_ID_EMPRESA");
    EXPECT_GT(id, 0);
    std::string cnpj = CNPJValido(id);
    using platform::TFieldType;
    Insere("EMPRESA", {{"EMP_ID", TFieldType::ftInteger, std::to_string(id)},
                       {"EMP_RAZAO", TFieldType::ftString, "EMPRESA DE TESTE " + std::to_string(id)},
                       {"EMP_CNPJ", TFieldType::ftString, cnpj},
                       {"EMP_CERTIFICADO", TFieldType::ftString, "0A1B2C"},
                       {"EMP_SITUACAO", TFieldType::ftString, "A"},
                       {"EMP_VERSAO_SCHEMA", TFieldType::ftString, "4.00"},
                       {"EMP_VERSAO_SHEMA_CTE", TFieldType::ftString, "3.00"}});
    Insere("CONFIGURACAO",
           {{"CONFIG_FK_EMP", TFieldType::ftInteger, std::to_string(id)},
            {"CONFIG_AMBIENTE_WEBSERVICE", TFieldType::ftString, "H"},
            {"CONFIG_USAR_CAPICOM", TFieldType::ftString, "N"},
            {"CONFIG_USA_CERTIF_BD", TFieldType::ftString, "N"},
            {"CONFIG_ULT_NSU", TFieldType::ftFloat, std::to_string(ultNSU)},
            {"CONFIG_UTL_NSU_CTE", TFieldType::ftFloat, std::to_string(ultNSUCTe)},
            {"CONFIG_DATA_INICIO_CONSULTA", TFieldType::ftDateTime,
             platform::FormatDateTime("dd/mm/yyyy", platform::Now() - 30)}});
    admin::TDadosBasico d;
    d.EmpresaAtivaID = std::to_string(id);
    d.EmpresaAtivaRazao = "EMPRESA DE TESTE " + std::to_string(id);
    d.EmpresaAtivaCNPJ = cnpj.substr(0, 2) + "." + cnpj.substr(2, 3) + "." + cnpj.substr(5, 3) + "/" +
                         cnpj.substr(8, 4) + "-" + cnpj.substr(12, 2);
    d.EmpresaAtivaUF = "SP";
    d.EmpresaAtivaMunicipio = "SÃO PAULO";
    d.UsuarioLogadoID = "1";
    d.UsuarioLogadoNome = "FUNCIONARIO PELM";
    d.UsuarioFuncionarioPelm = "S";
    return d;
  }

  // A CNPJ with right check digits, different per number.
  static std::string CNPJValido(int n) {
    std::string s = std::to_string(n);
    std::string cnpj = "9" + std::string(7 - s.size(), '0') + s + "0001";
    for (int pesoInicial : {5, 6}) {
      int soma = 0, peso = pesoInicial;
      for (char c : cnpj) {
        soma += (c - '0') * peso;
        peso = peso == 2 ? 9 : peso - 1;
      }
      int resto = soma % 11;
      cnpj += static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
    }
    return cnpj;
  }

  // Builds the controller over fresh scripted components.
  void NovoControle() {
    TComponentesDFe c;
    auto a = std::make_unique<NFeRoteirizada>();
    auto b = std::make_unique<NFeRoteirizada>();
    auto d = std::make_unique<NFeRoteirizada>();
    auto e = std::make_unique<CTeRoteirizada>();
    auto f = std::make_unique<CTeRoteirizada>();
    nfeConsulta = a.get();
    nfeCiencia = b.get();
    nfeDownload = d.get();
    cteConsulta = e.get();
    cteDownload = f.get();
    c.NFeConsulta = std::move(a);
    c.NFeCiencia = std::move(b);
    c.NFeDownload = std::move(d);
    c.CTeConsulta = std::move(e);
    c.CTeDownload = std::move(f);
    controle = std::make_unique<TConsultaDFeControle>(visao, std::move(c), relogio.Funcao(), [] {},
                                                      relogio.Decorrido());
    controle->ChamaForm(dados);
  }

  // Runs one consult to its end and returns the log.
  std::string Executa(TOpcoesConsulta opcoes = {}) {
    if (!controle) NovoControle();
    EXPECT_TRUE(controle->ConsultarDFe(opcoes));
    EXPECT_TRUE(controle->AguardaFim(std::chrono::seconds(60)));
    return controle->Log().Texto();
  }

  // The company's supplier XML tree (its root in the login context) and one
  // NF-e copy folder (a row of CONFIGURACAO_DIR_NFE).
  void PastasDeCopiaNFe(const fs::path& fornecedores, const fs::path& copias) {
    dados.COnfigPathXMLFornecedor = fornecedores.string();
    TRestEntityTrelvano seq("", "", false);
    Insere("CONFIGURACAO_DIR_NFE", {{"CFDIRNFE_ID", platform::TFieldType::ftInteger,
                                     std::to_string(seq.getID("GERA_ID_CONFIG_DIR_NFE"))},
                                    {"CFDIRNFE_FK_EMP", platform::TFieldType::ftInteger, Id()},
                                    {"CFDIRNFE_DIR", platform::TFieldType::ftString, copias.string()}});
  }

  std::string Id() const { return dados.EmpresaAtivaID; }
  // The company's consult reservation runs out (as the server's clock would
  // move it past its time).
  void ExpiraReserva() const {
    Altera("EMPRESA_CONSULTA_RESERVA", "CRES_FK_EMPRESA", Id(), "CRES_VALIDADE", platform::TFieldType::ftDateTime,
           "01/01/2020 08:00:00");
  }
  std::string CNPJ() const { return download::DigitosCNPJ(dados.EmpresaAtivaCNPJ); }
  fs::path PastaDownload() const { return home.path() / CNPJ() / "Download"; }

  admin::TDadosBasico dados;
  VisaoGravada visao;
  Relogio relogio;
  NFeRoteirizada* nfeConsulta = nullptr;
  NFeRoteirizada* nfeCiencia = nullptr;
  NFeRoteirizada* nfeDownload = nullptr;
  CTeRoteirizada* cteConsulta = nullptr;
  CTeRoteirizada* cteDownload = nullptr;
  std::unique_ptr<TConsultaDFeControle> controle;
};

// The tests that show the download window: the application object for the
// suite, made when none exists and freed with the suite.
class JanelaDownloadTest : public DownloadTest {
 protected:
  static void SetUpTestSuite() {
    DownloadTest::SetUpTestSuite();
    static int argc = 1;
    static char nome[] = "win_download_tests";
    static char* argv[] = {nome, nullptr};
    if (!qApp) app_ = std::make_unique<ui::TApplication>(argc, argv);
  }
  static void TearDownTestSuite() {
    app_.reset();
    DownloadTest::TearDownTestSuite();
  }
  static inline std::unique_ptr<ui::TApplication> app_;
};

// A test over the real NF-e and CT-e components: the fake national
// services, and the company's certificate on the server set to the test
// authority's.
class ComponentesReaisTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    servicos = std::make_unique<testsupport::ServicosNacionaisFalsos>(home.path());
    ASSERT_EQ(testsupport::ServicosNacionaisFalsos::CertificadoNoServidor(Id()), "");
  }

  std::unique_ptr<testsupport::ServicosNacionaisFalsos> servicos;
};

}  // namespace downloadtest
