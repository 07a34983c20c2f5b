// The demonstration services of the run command, played in-process against
// download runs of the demo companies over the real components and the real
// central stand-in with its demo data: what a person sees after
// `scripts/run` and a click on "Consultar DF-e".
#include "demo/SefazDemo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "dfe/core/AutoridadesDosServicos.h"
#include "nfse/framework/ConfigProvedor.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/nacional/RegistroNacional.h"
#include "nfse/providers/RegistroProvedores.h"
#include "platform/Base64.h"
#include "platform/HttpsClient.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "resources/Resources.h"
#include "server/CNUtils.h"
#include "support/Ambiente.h"
#include "support/CentralFixture.h"
#include "support/CentralRows.h"
#include "support/EmpresaDemonstracao.h"
#include "support/ServicosNacionaisFalsos.h"
#include "windows/download/ComponentesVORu.h"
#include "windows/download/ConsultaDFeControle.h"
#include "tests/windows/download/VisaoMuda.h"
#include "windows/download/ConsultaNFSe.h"
#include "windows/manager/DocumentosGerenciar.h"
#include "tests/central/report/ReportTools.h"
#include "central/report/Formatos.h"

namespace {

using downloadtest::VisaoMuda;

class SefazDemo : public testsupport::CentralFixture {
 protected:
  // The demo company as its activation leaves the login context.
  static admin::TDadosBasico EmpresaDemo() { return testsupport::EmpresaDemonstracao(); }
  // The second demo company, the taker of the demo NFS-e.
  static admin::TDadosBasico TomadoraNFSe() {
    admin::TDadosBasico d = EmpresaDemo();
    d.EmpresaAtivaID = "2";
    d.EmpresaAtivaRazao = "COMERCIO EXEMPLO DE VILA VELHA LTDA";
    d.EmpresaAtivaCNPJ = "11.444.777/0001-61";
    d.EmpresaAtivaUF = "ES";
    d.EmpresaAtivaMunicipio = "VILA VELHA";
    d.EmpresaAtivaCodIBGE = "3205200";
    return d;
  }
  // Both demo companies as their activation leaves the login context.
  static std::vector<admin::TDadosBasico> AsDuasEmpresas() {
    return {EmpresaDemo(), TomadoraNFSe()};
  }
  // The program as it starts (every provider registered) in a folder that
  // the demo's tables point at the demo.
  void PreparaOPrograma(const demo::TSefazDemo& sefaz) {
    nfse::RegistrarProvedoresNFSe();
    nfse::RegistrarPadraoNacionalNFSe();
    sefaz.EscreveTabelas(home.path());
    testsupport::ServicosNacionaisFalsos::EscreveSchemas(home.path());
  }
  // A run of the window's consult with these kinds ticked; its log.
  static std::string Consulta(download::TConsultaDFeControle& controle, const download::TOpcoesConsulta& o) {
    EXPECT_TRUE(controle.ConsultarDFe(o));
    EXPECT_TRUE(controle.AguardaFim(std::chrono::seconds(120)));
    return controle.Log().Texto();
  }
  static int Linhas(const std::string& filtro) {
    platform::TMemTable t;
    TRestEntityTrelvano("", "", false).get(t, "SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = 1" + filtro);
    return t.FindField("NFPROC_ID") ? t.RecordCount() : 0;
  }
};

// On a machine whose zone is not Brasília's, as a server's often is: the
// demo's replies carry Brasília's time, so the run finds the clock right.
TEST_F(SefazDemo, TheDemoCompanysConsultDownloadsTheDemoDocuments) {
  testsupport::FusoHorario fuso("UTC");
  demo::TSefazDemo sefaz;
  sefaz.EscreveTabelas(home.path());
  testsupport::ServicosNacionaisFalsos::EscreveSchemas(home.path());
  EXPECT_NE(platform::TMemIniFile(home.path() / "VORuNFeServicos.ini")
                .ReadString("NFe_AN_H", "NFeDistribuicaoDFe_1.01")
                .find(std::to_string(sefaz.Porta())),
            std::string::npos);

  VisaoMuda visao;
  download::TConsultaDFeControle controle(visao, download::CriaComponentesVORu(), {}, [] {});
  controle.ChamaForm(EmpresaDemo());
  auto consulta = [&] { return Consulta(controle, {}); };
  std::string log = consulta();

  const auto chaves = sefaz.ChavesNFe("11222333000181");
  ASSERT_EQ(chaves.size(), 2u);
  for (const auto& chave : chaves) {
    SCOPED_TRACE(chave);
    const std::string nota = " AND NFPROC_TIPO = 'N' AND NFPROC_CHAVE = '" + chave + "'";
    EXPECT_EQ(Linhas(nota), 1) << log;
    EXPECT_EQ(Linhas(nota + " AND NFPROC_REGISTRO_PROCESSADO = 'N' AND NFPROC_SITUACAO_MANIFESTO = 'C'"), 1) << log;
    EXPECT_FALSE(testsupport::LeValor("SELECT NFPROC_XML FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = 1" + nota,
                                      "NFPROC_XML")
                     .empty());
    EXPECT_EQ(Linhas(" AND NFPROC_TIPO = 'E' AND NFPROD_COD_EVENTO = '110110' AND NFPROC_CHAVE = '" + chave + "'"), 1)
        << log;
  }
  EXPECT_EQ(Linhas(" AND NFPROC_TIPO = 'C' AND NFPROC_CHAVE = '" + sefaz.ChaveCTe("11222333000181") + "'"), 1) << log;
  EXPECT_NE(log.find("PROCESSO CONCLUIDO..."), std::string::npos) << log;
  EXPECT_EQ(log.find("O RELÓGIO DESTE COMPUTADOR"), std::string::npos) << log;
  const std::string config = "SELECT * FROM CONFIGURACAO WHERE CONFIG_FK_EMP = 1";
  EXPECT_EQ(std::stod(testsupport::LeValor(config, "CONFIG_ULT_NSU")), 4);
  EXPECT_EQ(std::stod(testsupport::LeValor(config, "CONFIG_UTL_NSU_CTE")), 1);

  // A second consult finds nothing new and queues nothing twice.
  const int antes = Linhas("");
  log = consulta();
  EXPECT_EQ(Linhas(""), antes) << log;
  EXPECT_EQ(log.find("ERRO"), std::string::npos) << log;
}

// The second company's consult with the national NFS-e ticked, as a person
// runs it: the national pass reaches the demo through the municipality table
// written beside the others, and queues the two notes and the cancellation
// of the second; a second run queues nothing again.
TEST_F(SefazDemo, TheTakersNationalNFSeConsultQueuesTheDemoNFSe) {
  // As the program does at start-up.
  nfse::RegistrarPadraoNacionalNFSe();
  demo::TSefazDemo sefaz;
  sefaz.EscreveTabelas(home.path());
  testsupport::ServicosNacionaisFalsos::EscreveSchemas(home.path());

  VisaoMuda visao;
  download::TConsultaDFeControle controle(visao, download::CriaComponentesVORu(), {}, [] {});
  controle.ChamaForm(TomadoraNFSe());
  download::TOpcoesConsulta opcoes;
  opcoes.Nacional = true;
  std::string log = Consulta(controle, opcoes);

  const std::string fila = "SELECT * FROM NFSE_PROCESSAMENTO WHERE NFSEPROC_FK_EMPRESA = 2";
  const auto& chaves = sefaz.ChavesNFSe();
  ASSERT_EQ(chaves.size(), 2u);
  for (const auto& chave : chaves) {
    SCOPED_TRACE(chave);
    EXPECT_NE(log.find("CHAVE NFS-E: " + chave), std::string::npos) << log;
    const std::string nota = fila + " AND NFSEPROC_CHAVE = '" + chave + "' AND NFSEPROC_SITUACAO = 'R'";
    EXPECT_EQ(testsupport::ContaLinhas(nota), 1) << log;
    // The note as the service gave it: its key and the company as taker.
    const std::string xml = platform::DecodeBase64(testsupport::LeValor(nota, "NFSEPROC_XML"));
    EXPECT_NE(xml.find("NFS" + chave), std::string::npos) << xml;
    EXPECT_NE(xml.find("<CNPJ>11444777000161</CNPJ>"), std::string::npos) << xml;
  }
  EXPECT_EQ(testsupport::ContaLinhas(fila + " AND NFSEPROC_CHAVE = '" + chaves[1] + "' AND NFSEPROC_SITUACAO = 'C'"), 1)
      << log;
  EXPECT_EQ(testsupport::ContaLinhas(fila), 3) << log;
  EXPECT_EQ(std::stod(testsupport::LeValor("SELECT * FROM CONFIGURACAO WHERE CONFIG_FK_EMP = 2",
                                           "CONFIG_ULT_NSU_SERV_NACIONAL")),
            3);
  EXPECT_NE(log.find("NÃO HÁ NOTAS SERVIÇO PADRÃO NACIONAL NA CONSULTA REALIZADA"), std::string::npos) << log;
  EXPECT_EQ(log.find("ERRO"), std::string::npos) << log;

  log = Consulta(controle, opcoes);
  EXPECT_EQ(testsupport::ContaLinhas(fila), 3) << log;
  EXPECT_EQ(log.find("ERRO"), std::string::npos) << log;
}

// The municipalities the download window asks for the second company's
// consult: the twenty of the services-taken consult and the company's own.
std::vector<int> MunicipiosConsultados() {
  std::vector<int> r;
  for (const auto& m : download::MunicipiosTomados()) r.push_back(m.CodigoIBGE);
  for (const auto& e : demo::EmpresasDemo()) r.push_back(e.CodigoMunicipio);
  return r;
}

// The municipality table written for the program is the embedded one with
// only the addresses of the national section and of the municipalities the
// demo companies' consults ask pointing at the demo: every service address
// the component resolves for those municipalities, in both environments.
TEST_F(SefazDemo, TheNFSeTablePointsEveryConsultedServiceAtTheDemo) {
  nfse::RegistrarProvedoresNFSe();
  demo::TSefazDemo sefaz;
  sefaz.EscreveTabelas(home.path());
  const platform::TMemIniFile escrita(home.path() / "VORuNFSeServicos.ini");
  platform::TMemIniFile embutida;
  embutida.SetText(resources::Find("VORuNFSeServicos.ini").value_or(""));
  const auto secoes = embutida.ReadSections();
  ASSERT_GT(secoes.size(), 5000u);
  EXPECT_EQ(escrita.ReadSections(), secoes);
  const auto jogados = sefaz.NFSeMunicipal().Municipios();
  for (int codigo : MunicipiosConsultados())
    EXPECT_NE(std::find(jogados.begin(), jogados.end(), codigo), jogados.end()) << codigo;
  auto endereco = [](const std::string& chave) {
    for (const auto& c : nfse::kChavesEnderecos)
      for (const char* amb : {"Pro", "Hom"})
        if (platform::SameText(chave, amb + std::string(c.Chave))) return true;
    return false;
  };
  for (const auto& secao : secoes) {
    const bool jogado = std::find(jogados.begin(), jogados.end(), std::atoi(secao.c_str())) != jogados.end();
    if (secao == "PadraoNacional") {
      const auto chaves = embutida.ReadSection(secao);
      EXPECT_EQ(escrita.ReadSection(secao), chaves);
      for (const auto& chave : chaves)
        EXPECT_EQ(escrita.ReadString(secao, chave, "").rfind(sefaz.Url(), 0), 0u) << chave;
    } else if (jogado) {
      // The same values but the addresses, which are all the demo's.
      for (const auto& chave : embutida.ReadSection(secao))
        if (!endereco(chave)) {
          EXPECT_EQ(escrita.ReadString(secao, chave, "?"), embutida.ReadString(secao, chave, ""));
        }
      const std::string url = sefaz.NFSeMunicipal().Url(std::stoi(secao));
      for (const auto& chave : escrita.ReadSection(secao))
        if (endereco(chave)) { EXPECT_EQ(escrita.ReadString(secao, chave, ""), url) << secao << " " << chave; }
      EXPECT_EQ(escrita.ReadString(secao, "ProRecepcionar", ""), url) << secao;
      EXPECT_EQ(escrita.ReadString(secao, "HomRecepcionar", ""), url) << secao;
    } else {
      ASSERT_EQ(escrita.ReadSectionValues(secao), embutida.ReadSectionValues(secao)) << secao;
    }
  }
  EXPECT_EQ(escrita.ReadString("PadraoNacional", "ProConsultarDFe", ""), sefaz.Url() + "contribuintes");

  // What the component resolves from the written table.
  for (int codigo : jogados) {
    SCOPED_TRACE(codigo);
    nfse::TVORuNFSe componente;
    componente.Configuracoes().Geral().SetCodigoMunicipio(codigo);
    ASSERT_TRUE(componente.Provider());
    for (const auto ambiente : {dfe::TpcnTipoAmbiente::taProducao, dfe::TpcnTipoAmbiente::taHomologacao}) {
      componente.Configuracoes().WebServices().SetAmbiente(ambiente);
      for (const auto metodo : {nfse::TMetodo::tmConsultarNFSeServicoTomado, nfse::TMetodo::tmConsultarNFSeServicoPrestado,
                                nfse::TMetodo::tmConsultarNFSePorFaixa, nfse::TMetodo::tmConsultarNFSe,
                                nfse::TMetodo::tmRecepcionar, nfse::TMetodo::tmCancelarNFSe})
        EXPECT_EQ(dynamic_cast<nfse::TVORuNFSeProvider&>(*componente.Provider()).GetWebServiceURL(metodo),
                  sefaz.NFSeMunicipal().Url(codigo));
    }
  }
}

// Each demo company's consult with the NFS-e box ticked, as the window ticks
// it: every municipal pass and the company's own issued-services consult
// reach the demo (none is refused for a schema or a connection), and the
// notes the company took in its municipality are recorded with their XML; a
// second run records nothing again.
TEST_F(SefazDemo, TheMunicipalNFSeConsultsReachTheDemoAndRecordTheTakenNotes) {
  demo::TSefazDemo sefaz;
  PreparaOPrograma(sefaz);
  for (const auto& dados : AsDuasEmpresas()) {
    const std::string cnpj = TCNUtils::RemoveCaracter(dados.EmpresaAtivaCNPJ, "./-");
    SCOPED_TRACE(cnpj);
    const std::string id = dados.EmpresaAtivaID;
    const std::string tomadas = "SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = " + id;
    const int antes = testsupport::ContaLinhas(tomadas);
    VisaoMuda visao;
    download::TConsultaDFeControle controle(visao, download::CriaComponentesVORu(), {}, [] {});
    controle.ChamaForm(dados);
    download::TOpcoesConsulta opcoes;
    opcoes.ConsultarNFe = opcoes.ConsultarCTe = false;
    opcoes.ConsultarNFSe = true;
    std::string log = Consulta(controle, opcoes);

    for (int codigo : MunicipiosConsultados())
      EXPECT_GE(sefaz.NFSeMunicipal().Requisicoes(codigo), 1u) << codigo << "\n" << log;
    // The notes it took are not notes it issued.
    for (const char* falha : {"X999", "X800", "X001", "ALERTA:", "NÃO PODE SER RESOLVIDO", "SERVIÇO PRESTADO:"})
      EXPECT_EQ(log.find(falha), std::string::npos) << falha << "\n" << log;
    const auto numeros = sefaz.NFSeMunicipal().NumerosTomados(cnpj);
    ASSERT_EQ(numeros.size(), 2u);
    for (const auto& numero : numeros) {
      SCOPED_TRACE(numero);
      const std::string nota = tomadas + " AND NFSTM_NUMERO = '" + numero + "' AND NFSTM_SITUACAO = 'R'";
      EXPECT_EQ(testsupport::ContaLinhas(nota), 1) << log;
      const std::string xml = platform::DecodeBase64(testsupport::LeValor(
          "SELECT X.NFSTMDS_XML_ARQUIVO FROM NFS_TOMADOS_XML X JOIN NFS_TOMADOS T ON T.NFSTM_ID = "
          "X.NFSTMDS_XML_FK_NFS WHERE T.NFSTM_FK_EMPRESA = " + id + " AND T.NFSTM_NUMERO = '" + numero + "'",
          "NFSTMDS_XML_ARQUIVO"));
      EXPECT_NE(xml.find(cnpj), std::string::npos) << xml;
    }
    EXPECT_EQ(testsupport::ContaLinhas(tomadas), antes + 2) << log;

    log = Consulta(controle, opcoes);
    EXPECT_EQ(testsupport::ContaLinhas(tomadas), antes + 2) << log;
    EXPECT_NE(log.find("JÁ PROCESSADO ANTERIORMENTE"), std::string::npos) << log;
  }
}

// Waits (up to a minute) for the stand-in's integration of what a
// consult queued: true when `condicao` holds.
bool Integrado(const std::function<bool()>& condicao) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condicao()) {
    if (std::chrono::steady_clock::now() > limite) return condicao();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The text of the document the server renders for the management window's
// request (its blanks squeezed); empty when it was refused.
std::string DocumentoRenderizado(const testsupport::CentralServer& servidor, gerenciar::TDocumentoAuxiliar tipo,
                                 const std::string& id, const std::string& empresa, std::string& resposta) {
  const std::string nome = gerenciar::NomeArquivoDocumento(tipo, id);
  resposta = gerenciar::SolicitaDocumento(tipo, id, nome);
  if (resposta.find("Sucess:") == std::string::npos) return {};
  const char* sufixo = tipo == gerenciar::TDocumentoAuxiliar::Danfe   ? "-nfe.pdf"
                       : tipo == gerenciar::TDocumentoAuxiliar::Dacte ? "-cte.pdf"
                                                                      : "-nfse.pdf";
  const auto pdf = servidor.dataDir() / "Documents" / "Temp" / TCNUtils::geraMD5(empresa) / (nome + sufixo);
  if (const char* guarda = std::getenv("TRELVANO_KEEP_REPORTS"); guarda && *guarda) {
    std::error_code ec;
    std::filesystem::create_directories(guarda, ec);
    std::filesystem::copy_file(pdf, std::filesystem::path(guarda) / pdf.filename(),
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
  return reporttest::Squeeze(reporttest::PdfText(pdf));
}

// The road of the README ends in full auxiliary documents: after each demo
// company's consult with every box ticked, the stand-in integrates what was
// queued, and the DANFE of each downloaded NF-e, the DACTE of the CT-e and
// the DANFSE of every demo NFS-e the company took (São Paulo's own layout,
// Vila Velha's ABRASF and the national notes) are rendered as the
// management window asks for them, with the company as recipient or taker,
// the items and the totals.
TEST_F(SefazDemo, TheDownloadedDocumentsOpenAsFullDanfeDacteAndDanfse) {
  REQUIRE_TOOL("pdftotext");
  demo::TSefazDemo sefaz;
  PreparaOPrograma(sefaz);
  for (const auto& dados : AsDuasEmpresas()) {
    const std::string id = dados.EmpresaAtivaID, cnpj = TCNUtils::RemoveCaracter(dados.EmpresaAtivaCNPJ, "./-");
    SCOPED_TRACE(dados.EmpresaAtivaRazao);
    VisaoMuda visao;
    download::TConsultaDFeControle controle(visao, download::CriaComponentesVORu(), {}, [] {});
    controle.ChamaForm(dados);
    download::TOpcoesConsulta opcoes;
    opcoes.ConsultarNFSe = true;
    opcoes.Nacional = id == "2";
    const std::string log = Consulta(controle, opcoes);

    // NF-e and CT-e, once the stand-in made them documents of the company.
    std::vector<std::pair<std::string, gerenciar::TDocumentoAuxiliar>> documentos;
    for (const auto& chave : sefaz.ChavesNFe(cnpj))
      documentos.emplace_back(chave, gerenciar::TDocumentoAuxiliar::Danfe);
    documentos.emplace_back(sefaz.ChaveCTe(cnpj), gerenciar::TDocumentoAuxiliar::Dacte);
    for (const auto& [chave, tipo] : documentos) {
      SCOPED_TRACE(chave);
      const std::string nota = "SELECT * FROM NFE WHERE NFE_FK_EMPRESA = " + id + " AND NFE_CHAVE = '" + chave + "'";
      ASSERT_TRUE(Integrado([&] { return testsupport::ContaLinhas(nota) == 1; })) << log;
      std::string resposta;
      const std::string texto =
          DocumentoRenderizado(Servidor(), tipo, testsupport::LeValor(nota, "NFE_ID"), id, resposta);
      ASSERT_FALSE(texto.empty()) << resposta;
      const bool danfe = tipo == gerenciar::TDocumentoAuxiliar::Danfe;
      std::vector<std::string> esperados{dados.EmpresaAtivaRazao, dados.EmpresaAtivaCNPJ,
                                         central::report::FormatarChave(chave),
                                         central::report::FormatarValor(testsupport::LeValor(nota, "NFE_VALOR")),
                                         testsupport::LeValor(nota, "NFE_RAZAO_EMIT")};
      if (danfe) {
        // Every item of the note.
        platform::TMemTable itens;
        TRestEntityTrelvano("", "", false)
            .get(itens, "SELECT NFPROD_CODPROD_EMIT FROM NFE_PROD WHERE NFPROD_FK_NFE = " +
                            testsupport::LeValor(nota, "NFE_ID"));
        ASSERT_GE(itens.RecordCount(), 2) << log;
        for (itens.First(); !itens.Eof(); itens.Next())
          esperados.push_back(itens.FieldByName("NFPROD_CODPROD_EMIT").AsString());
      } else {
        esperados.push_back("TOMADOR DO SERVIÇO");
      }
      for (const auto& e : esperados)
        EXPECT_NE(texto.find(e), std::string::npos) << "falta \"" << e << "\" em:\n" << texto;
    }

    // Every demo NFS-e the company took: its municipality's notes and, for
    // the second company, the national ones.
    std::vector<std::string> filtros;
    for (const auto& numero : sefaz.NFSeMunicipal().NumerosTomados(cnpj))
      filtros.push_back("NFSTM_NUMERO = '" + numero + "'");
    if (opcoes.Nacional)
      for (const auto& chave : sefaz.ChavesNFSe()) filtros.push_back("NFSTM_COD_VERIFICACAO = '" + chave + "'");
    ASSERT_EQ(filtros.size(), id == "2" ? 4u : 2u);
    for (const auto& filtro : filtros) {
      SCOPED_TRACE(filtro);
      const std::string nota = "SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = " + id + " AND " + filtro;
      ASSERT_TRUE(Integrado([&] { return testsupport::ContaLinhas(nota) == 1; })) << log;
      std::string resposta;
      const std::string texto = DocumentoRenderizado(Servidor(), gerenciar::TDocumentoAuxiliar::Danfse,
                                                     testsupport::LeValor(nota, "NFSTM_ID"), id, resposta);
      ASSERT_FALSE(texto.empty()) << resposta;
      for (const auto& e : {std::string("DANFSe"), testsupport::LeValor(nota, "NFSTM_NUMERO"),
                            testsupport::LeValor(nota, "NFSTM_RAZAO_EMIT"), dados.EmpresaAtivaRazao,
                            dados.EmpresaAtivaCNPJ,
                            central::report::FormatarValor(testsupport::LeValor(nota, "NFSTM_VALOR"))})
        EXPECT_NE(texto.find(e), std::string::npos) << "falta \"" << e << "\" em:\n" << texto;
      for (const char* ausente : {"PRESTADOR NÃO IDENTIFICADO", "TOMADOR DO SERVIÇO NÃO IDENTIFICADO"})
        EXPECT_EQ(texto.find(ausente), std::string::npos) << texto;
    }
  }
}

// The program trusts the demo's servers through the installation's
// authorities the demo writes; the services still demand a client
// certificate.
TEST_F(SefazDemo, TheServicesDemandAClientCertificate) {
  demo::TSefazDemo sefaz;
  sefaz.EscreveTabelas(home.path());
  std::ifstream autoridade(dfe::PastaAutoridadesDaInstalacao(home.path()) / "sefaz-demo.pem");
  ASSERT_TRUE(autoridade);
  platform::HttpsClient cliente;
  platform::HttpsRequest r;
  r.method = "POST";
  r.url = sefaz.Url() + "ws/nfe/distribuicao";
  r.body = "<a/>";
  r.timeoutMs = 5000;
  r.extraRootsPem.assign(std::istreambuf_iterator<char>(autoridade), std::istreambuf_iterator<char>());
  EXPECT_NE(dfe::AutoridadesDosServicos().find(r.extraRootsPem), std::string::npos);
  const auto res = cliente.Execute(r);
  EXPECT_FALSE(res.certificateRefused) << res.errorText;
  EXPECT_FALSE(res.ok && res.status == 200);
}

}  // namespace
