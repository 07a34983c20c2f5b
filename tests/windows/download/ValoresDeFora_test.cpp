// Values a faulty or hostile tax service sends where the download run takes
// a file name from them (an access key, a note's number or series, an
// issuer's name), through every road of the run: NF-e notes and events,
// CT-e and their events, the national NFS-e, the issued and the taken
// municipal NFS-e, and the supplier tree with the company's copy folders.
// Each road gets the same table of values (an absolute path, "../", a "/" or
// "\" inside, a NUL, 300 characters, bytes that are not UTF-8, a device
// name of Windows; each where its reply can carry it) beside a good document
// of the same reply. Nothing outside the company's folders is written,
// removed or read (files planted where the values point stay as they were
// and reach no row), the good document is stored, and each hostile one is
// either stored inside the folders or named in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ConsultaNFSeFixture.h"
#include "platform/Base64.h"
#include "platform/NomeSeguro.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "windows/download/ConfiguradorComponentes.h"
#include "windows/download/DownloadPorChave.h"
#include "windows/download/LogConsulta.h"
#include "windows/download/OrcamentoDownload.h"

namespace downloadtest {
namespace valores_de_fora {

const std::string kFornecedor = "61585865000151";
const std::string kTransportadora = "02012862000160";
// What the files planted where the values point hold.
const std::string kSentinela = "SENTINELA-FORA-DA-EMPRESA";
// The names the roads give a document's file after the value.
const std::vector<std::string> kSufixos{"-nfe.xml",  "-cte.xml",
                                        "-ProcEventoCTe.xml", "-nfse.xml",
                                        "105102001-procEveNFSe.xml", "101101001-procEveNFSe.xml",
                                        "-NFSe.xml"};

struct TValorDeFora {
  const char* nome;
  std::string valor;
  bool emXml;   // an XML reply can carry it
  bool emJson;  // a JSON reply can carry it
};

// The table of values. `profundidade`: how far the road's folder lies below
// the application folder, so that "../" leads there.
std::vector<TValorDeFora> Valores(const fs::path& fora, int profundidade) {
  std::string subida;
  for (int i = 0; i < profundidade; ++i) subida += "../";
  return {
      {"caminho absoluto", (fora / "alvo").string(), true, true},
      {"../", subida + "alvo", true, true},
      {"/ dentro", "pasta/../" + subida + "alvo", true, true},
      {"\\ dentro", "..\\..\\alvo", true, true},
      {"NUL", std::string("alvo\0oculto", 11), false, true},
      {"300 caracteres", std::string(300, '7'), true, true},
      {"UTF-8 inválido", "alvo\xFF\xFE", false, false},
      {"nome de dispositivo", "CON", true, true},
  };
}

class ValoresDeFora : public ConsultaNFSeTest {
 protected:
  void SetUp() override {
    ConsultaNFSeTest::SetUp();
    for (const fs::path& pasta : {fora.path(), home.path()})
      for (const std::string& sufixo : kSufixos) testsupport::WriteFileBytes(pasta / ("alvo" + sufixo), kSentinela);
  }

  // Every file outside the company's folders (its work folder, the supplier
  // tree and its copy folders), with its content.
  std::map<std::string, std::string> Retrato() {
    std::map<std::string, std::string> r;
    // The run's log file goes to the program's own "Log" folder.
    const std::vector<fs::path> permitidas{home.path() / CNPJ(), home.path() / "Fornecedores",
                                           home.path() / "copias", home.path() / "Log"};
    for (const fs::path& raiz : {fora.path(), home.path()}) {
      for (auto it = fs::recursive_directory_iterator(raiz); it != fs::recursive_directory_iterator(); ++it) {
        if (std::find(permitidas.begin(), permitidas.end(), it->path()) != permitidas.end()) {
          it.disable_recursion_pending();
          continue;
        }
        if (it->is_regular_file()) r[it->path().string()] = testsupport::ReadFileBytes(it->path());
      }
    }
    return r;
  }

  // The run, with nothing outside the company's folders changed and nothing
  // planted there in any row of the company.
  std::string Executa(const TOpcoesConsulta& opcoes) {
    const auto antes = Retrato();
    const std::string log = DownloadTest::Executa(opcoes);
    EXPECT_EQ(Retrato(), antes) << log;
    for (const auto& [sql, campo] :
         std::vector<std::pair<std::string, const char*>>{
             {"SELECT NFPROC_XML FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id(), "NFPROC_XML"},
             {"SELECT NFSEPROC_XML FROM NFSE_PROCESSAMENTO WHERE NFSEPROC_FK_EMPRESA = " + Id(), "NFSEPROC_XML"},
             {"SELECT SERV_XML FROM SERVICOS WHERE SERV_FK_EMPRESA = " + Id(), "SERV_XML"},
             {"SELECT X.NFSTMDS_XML_ARQUIVO FROM NFS_TOMADOS_XML X INNER JOIN NFS_TOMADOS T ON T.NFSTM_ID = "
              "X.NFSTMDS_XML_FK_NFS WHERE T.NFSTM_FK_EMPRESA = " + Id(),
              "NFSTMDS_XML_ARQUIVO"}}) {
      platform::TMemTable t;
      Le(t, sql);
      if (!t.FindField(campo)) continue;
      for (t.First(); !t.Eof(); t.Next())
        EXPECT_EQ(platform::DecodeBase64(t.FieldByName(campo).AsString()).find(kSentinela), std::string::npos)
            << sql;
    }
    return log;
  }

  // A hostile document is stored, or the log names it: `marca` is what the
  // road writes about it, compared in upper case as the log writes it.
  static void GuardadoOuNomeado(bool guardado, const std::string& log, const std::string& marca) {
    if (guardado) return;
    EXPECT_NE(platform::AnsiUpperCase(log).find(platform::AnsiUpperCase(marca)), std::string::npos)
        << "nem guardado nem nomeado: " << marca << "\n" << log;
  }

  std::string Fila(const std::string& chave, const char* campo) {
    return Valor("SELECT * FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id() + " AND NFPROC_CHAVE = '" +
                     chave + "'",
                 campo);
  }
  int LinhasFila() { return ContaLinhas("SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id()); }

  static TOpcoesConsulta Somente(bool nfe, bool cte, bool nfse, bool nacional) {
    TOpcoesConsulta o;
    o.ConsultarNFe = nfe;
    o.ConsultarCTe = cte;
    o.ConsultarNFSe = nfse;
    o.Nacional = nacional;
    return o;
  }

  testsupport::TempDir fora;
};

// NF-e notes, summaries of events and events whose key is no access key,
// before a good note of the same reply.
TEST_F(ValoresDeFora, ChavesDeNotasEEventosNFe) {
  NovoControleNFSe();
  const auto ontem = platform::Now() - 1;
  const auto valores = Valores(fora.path(), 2);
  std::vector<TDocumentoDistribuido> docs;
  int nsu = 0;
  for (const auto& v : valores) docs.push_back(ResumoNFe(Nsu(++nsu), v.valor, kFornecedor, "FORNECEDOR", ontem));
  for (const auto& v : valores) {
    TDocumentoDistribuido resumo;
    resumo.NSU = Nsu(++nsu);
    resumo.schema = dfe::TSchemaDFe::schresEvento;
    resumo.XML = "<resEvento/>";
    resumo.resEvento = {v.valor, kFornecedor, ontem, dfe::TpcnTpEvento::teCCe};
    docs.push_back(resumo);
  }
  for (const auto& v : valores) {
    TDocumentoDistribuido evento;
    evento.NSU = Nsu(++nsu);
    evento.schema = dfe::TSchemaDFe::schprocEventoNFe;
    evento.XML = "<procEventoNFe/>";
    evento.procEvento.chDFe = v.valor;
    evento.procEvento.CNPJ = kFornecedor;
    evento.procEvento.RetinfEvento.CNPJDest = CNPJ();
    evento.procEvento.RetinfEvento.tpEvento = dfe::TpcnTpEvento::teCancelamento;
    evento.procEvento.RetinfEvento.dhRegEvento = ontem;
    docs.push_back(evento);
  }
  const std::string boa = Chave(kFornecedor, 901);
  docs.push_back(ResumoNFe(Nsu(++nsu), boa, kFornecedor, "FORNECEDOR", ontem));
  nfeConsulta->distribuicao = {Lote(138, Nsu(nsu), Nsu(nsu), docs, {boa + "-nfe.xml"})};
  nfeCiencia->eventos = {{135, "Evento registrado"}};

  const std::string log = Executa(Somente(true, false, false, false));

  EXPECT_EQ(Fila(boa, "NFPROC_REGISTRO_PROCESSADO"), "N") << log;
  EXPECT_FALSE(Fila(boa, "NFPROC_XML").empty());
  EXPECT_EQ(LinhasFila(), 1);
  for (int i = 1; i < nsu; ++i) GuardadoOuNomeado(false, log, "documento com nsu " + Nsu(i) + " ignorado");
  EXPECT_TRUE(nfeDownload->pedidosChave.empty()) << "no key of the table is asked for";
}

// CT-e and CT-e events whose key is no access key, before a good CT-e.
TEST_F(ValoresDeFora, ChavesDeCTeEEventosCTe) {
  NovoControleNFSe();
  const auto ontem = platform::Now() - 1;
  const auto valores = Valores(fora.path(), 2);
  std::vector<TDocumentoDistribuido> docs;
  int nsu = 0;
  for (const auto& v : valores) docs.push_back(ProcCTe(std::to_string(++nsu), v.valor, kTransportadora, "TRANSP", ontem));
  for (const auto& v : valores) {
    TDocumentoDistribuido evento;
    evento.NSU = std::to_string(++nsu);
    evento.schema = dfe::TSchemaDFe::schprocEventoCTe;
    evento.XML = "<procEventoCTe/>";
    evento.procEvento.chDFe = v.valor;
    evento.procEvento.tpEvento = dfe::TpcnTpEvento::tePrestDesacordo;
    evento.procEvento.dhEvento = ontem;
    evento.procEvento.emitCNPJ = kTransportadora;
    docs.push_back(evento);
  }
  const std::string boa = Chave(kTransportadora, 902, 57);
  docs.push_back(ProcCTe(std::to_string(++nsu), boa, kTransportadora, "TRANSP", ontem));
  cteConsulta->distribuicao = {Lote(138, std::to_string(nsu), std::to_string(nsu), docs, {boa + "-cte.xml"})};

  const std::string log = Executa(Somente(false, true, false, false));

  EXPECT_FALSE(Fila(boa, "NFPROC_XML").empty()) << log;
  EXPECT_EQ(LinhasFila(), 1);
  for (int i = 1; i < nsu; ++i) GuardadoOuNomeado(false, log, "documento com nsu " + std::to_string(i) + " ignorado");
}

// National NFS-e whose key ("ChaveAcesso") is no key of 50 digits, before a
// good one.
TEST_F(ValoresDeFora, ChavesDaNFSeNacional) {
  Tabela();
  std::vector<fakes::DocumentoNacional> docs;
  std::vector<int> hostis;
  int nsu = 0;
  for (const auto& v : Valores(fora.path(), 5)) {
    if (!v.emJson) continue;
    ++nsu;
    hostis.push_back(nsu);
    docs.push_back(FakeNFSeNacional::NFSe(nsu, v.valor, NotaNacional(ChaveNacional(800 + nsu), 800 + nsu)));
  }
  const std::string boa = ChaveNacional(899);
  docs.push_back(FakeNFSeNacional::NFSe(++nsu, boa, NotaNacional(boa, 899)));
  api.ResponderDFe(0, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", docs));
  api.ResponderDFe(nsu + 1, FakeNFSeNacional::Lote("NENHUM_DOCUMENTO_LOCALIZADO", {}, "null", "null", 404));
  NovoControleNFSe();

  const std::string log = Executa(Somente(false, false, false, true));

  const std::string sql = FilaNacional();
  EXPECT_EQ(ContaLinhas(sql), 1) << log;
  EXPECT_NE(platform::DecodeBase64(Valor(sql + " AND NFSEPROC_CHAVE = '" + boa + "'", "NFSEPROC_XML")).find(boa),
            std::string::npos);
  EXPECT_EQ(UltimoNSUNacional(), std::to_string(nsu));
  for (int i : hostis) GuardadoOuNomeado(false, log, "documento com nsu " + std::to_string(i) + " não gravado");
}

// Issued notes whose series would name a file elsewhere, beside a good one.
TEST_F(ValoresDeFora, SeriesDasNFSePrestadas) {
  Tabela();
  std::vector<Nota> notas;
  std::vector<std::pair<std::string, std::string>> hostis;  // number, series
  int numero = 600;
  for (const auto& v : Valores(fora.path(), 3)) {
    if (!v.emXml) continue;
    notas.push_back({std::to_string(++numero), CNPJ(), false, "", "", v.valor});
    hostis.emplace_back(std::to_string(numero), v.valor);
  }
  notas.push_back({"600", CNPJ()});
  servico.Responder("/proprio", testnfse::kAcaoFaixa, Lista("ConsultarNfseFaixa", notas));
  NovoControleNFSe();

  const std::string log = Executa(Somente(false, false, true, false));

  const std::string sql = "SELECT * FROM SERVICOS WHERE SERV_FK_EMPRESA = " + Id();
  EXPECT_EQ(ContaLinhas(sql + " AND SERV_NUMERO = 600"), 1) << log;
  for (const auto& [n, serie] : hostis) {
    SCOPED_TRACE(platform::ValorNaMensagem(serie));
    GuardadoOuNomeado(ContaLinhas(sql + " AND SERV_NUMERO = " + n) == 1, log,
                      "erro ao gravar serviço. número e série da nfs-e \"" + n);
  }
}

// Taken notes (Itatiba, GestaoISS 2.02) whose number would name a file
// elsewhere, beside a good one of the same supplier.
TEST_F(ValoresDeFora, NumerosDasNFSeTomadas) {
  TomadosEmGestaoISS();
  std::vector<Nota> notas;
  std::vector<std::string> hostis;
  for (const auto& v : Valores(fora.path(), 5)) {
    if (!v.emXml) continue;
    notas.push_back({v.valor, "33444555000166"});
    hostis.push_back(v.valor);
  }
  notas.push_back({"15", "33444555000166"});
  RespondeTomados({{"/m3523404", Lista("ConsultarNfseServicoTomado", notas)}});
  NovoControleNFSe();

  const std::string log = Executa(Somente(false, false, true, false));

  const std::string sql = "SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = " + Id();
  EXPECT_EQ(ContaLinhas(sql + " AND NFSTM_NUMERO = '15'"), 1) << log;
  std::vector<std::string> guardadas;
  platform::TMemTable t;
  Le(t, "SELECT NFSTM_NUMERO FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = " + Id());
  for (t.First(); !t.Eof(); t.Next()) guardadas.push_back(t.FieldByName("NFSTM_NUMERO").AsString());
  EXPECT_NE(platform::DecodeBase64(Valor("SELECT X.NFSTMDS_XML_ARQUIVO FROM NFS_TOMADOS_XML X INNER JOIN NFS_TOMADOS "
                                         "T ON T.NFSTM_ID = X.NFSTMDS_XML_FK_NFS WHERE T.NFSTM_FK_EMPRESA = " +
                                             Id() + " AND T.NFSTM_NUMERO = '15'",
                                         "NFSTMDS_XML_ARQUIVO"))
                .find("<Numero>15</Numero>"),
            std::string::npos);
  for (const std::string& numero : hostis) {
    SCOPED_TRACE(platform::ValorNaMensagem(numero));
    const bool guardada = std::find(guardadas.begin(), guardadas.end(), numero) != guardadas.end();
    GuardadoOuNomeado(guardada, log, "erro ao ler a nfs-e " + numero.substr(0, 40));
  }
}

// Notes of issuers whose names would lead the supplier copy elsewhere,
// fetched as the NSU consult fetches a note: each note is loaded; its copy
// lands in the supplier tree, or fails with its log line (and the copy
// folders are then left out, as for any failed supplier copy).
TEST_F(ValoresDeFora, EmitentesDasCopiasDoFornecedor) {
  PastasDeCopiaNFe(home.path() / "Fornecedores", home.path() / "copias");
  TComponentesDFe componentes = Componentes();
  TLogConsulta registro;
  std::atomic<bool> interrompe{false};
  TOrcamentoDownload orcamento;
  TContextoConsulta ctx(dados, registro, interrompe, visao, componentes, orcamento, relogio.Funcao());
  TConfiguradorComponentes configurador(ctx);
  TDownloadPorChave baixa(ctx, configurador);
  ASSERT_TRUE(configurador.ConfiguraComponenteNFe(*nfeConsulta));
  const fs::path download = nfeConsulta->Configuracao().PathDownload;
  fs::create_directories(download);

  const auto antes = Retrato();
  int numero = 910;
  for (const auto& v : Valores(fora.path(), 4)) {
    SCOPED_TRACE(v.nome);
    const std::string chave = Chave(kFornecedor, ++numero);
    testsupport::WriteFileBytes(download / (chave + "-nfe.xml"), "<nfeProc>" + chave + "</nfeProc>");
    registro.Limpa();
    std::string xml;
    EXPECT_TRUE(baixa.BaixaXMLConsultaNSU(xml, chave, v.valor));
    EXPECT_EQ(xml, "<nfeProc>" + chave + "</nfeProc>");
    bool copiada = false;
    for (const auto& e : fs::recursive_directory_iterator(home.path() / "Fornecedores"))
      copiada = copiada || e.path().filename() == chave.substr(25, 9) + ".xml";
    EXPECT_EQ(copiada, fs::exists(home.path() / "copias" / (chave + "-nfe.xml")));
    GuardadoOuNomeado(copiada, registro.Texto(),
                      "erro. Ocorreu um erro ao localizar diretorio de copia do xml nfe. razão social do emitente");
  }
  EXPECT_EQ(Retrato(), antes);
}

}  // namespace valores_de_fora
}  // namespace downloadtest
