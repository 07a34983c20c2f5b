// The consults of the national issuing API: the NFS-e by key, its DANFSe,
// the DPS by identifier and the municipal parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AmbienteNacional.h"
#include "platform/DateTime.h"

namespace nfse {
namespace {

using fakes::FakeNFSe;
using fakes::FakeNFSeNacional;
using testnfse::AmbienteNacional;
using testnfse::ChaveNacional;
using testnfse::Descricoes;

TEST(ConsultasNacionais, NFSePorChave) {
  AmbienteNacional a;
  const std::string k = ChaveNacional(61);
  // NFSeNacional takes the key, the NFS-e number (61, read back as Numero below) and the DPS
  // number (12); the reply wraps that document as gzip in Base64 under nfseXmlGZipB64.
  a.api.ResponderEmissao("/nfse/" + k,
                         FakeNFSe::Json("{\"tipoAmbiente\":1,\"versaoAplicativo\":\"1.0\",\"dataHoraProcessamento\":"
                                        "\"2026-03-12T11:00:05-03:00\",\"chaveAcesso\":\"" +
                                        k + "\",\"nfseXmlGZipB64\":\"" +
                                        FakeNFSeNacional::Compactar(testnfse::NFSeNacional(k, 61, 12)) + "\"}"));
  a.nfse.ConsultarNFSePorChave(k);
  // WebService() keeps one result per kind of call; the consult by key fills ConsultaNFSe, and r
  // stays a reference to that same object across later calls.
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  ASSERT_TRUE(r.Sucesso) << Descricoes(r.Erros);
  // Requisicoes lists every request a.api received, in order, so at(0) is this consult's.
  const auto req = a.api.Requisicoes().at(0);
  EXPECT_EQ(req.method, "GET");
  // The path registered without a prefix reappears below /SefinNacional, which the component puts
  // in front of the issuing API paths.
  EXPECT_EQ(req.path, "/SefinNacional/nfse/" + k);
  // A GET with no body: the key travels only in the path.
  EXPECT_TRUE(req.body.empty());
  // r.Data is the reply's dataHoraProcessamento with its clock time kept as written; the -03:00
  // offset does not move it to another zone.
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", r.Data), "2026-03-12 11:00:05");
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "61");
  // NomeArq is the NFS-e folder, a slash, the key and the suffix -nfse.xml; the next check shows
  // the file was written there, not only named.
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NomeArq, a.pastaNFSe.string() + "/" + k + "-nfse.xml");
  EXPECT_TRUE(std::filesystem::exists(a.pastaNFSe / (k + "-nfse.xml")));

  // Again: the note of that DPS number is updated, not added.
  a.nfse.ConsultarNFSePorChave(k);
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 1);
}

TEST(ConsultasNacionais, NFSePorChaveSemDocumentoSemChaveEComErro) {
  AmbienteNacional a;
  const std::string k = ChaveNacional(62);
  // A 404 reply whose body still carries an erro object; its code becomes the first error.
  a.api.ResponderEmissao("/nfse/" + k,
                         FakeNFSe::Json("{\"tipoAmbiente\":1,\"erro\":{\"codigo\":\"E404\",\"descricao\":\"NFS-e não "
                                        "encontrada\"},\"dataHoraProcessamento\":\"2026-03-12T11:00:05\"}",
                                        404));
  a.nfse.ConsultarNFSePorChave(k);
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  // Two errors: the service's own code from the body, then X203, which the component adds after
  // the service's errors, as it also does for a refused DPS.
  ASSERT_EQ(r.Erros.Count(), 2) << Descricoes(r.Erros);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "E404");
  EXPECT_EQ(r.Erros.Items(1).Codigo, "X203");

  // An empty key is refused before any request is built.
  a.nfse.ConsultarNFSePorChave("");
  // The count drops from two to one on the same result object, so each call clears the errors left
  // by the one before.
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X118");
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Chave da NFSe não informada.");
  // Still one request: the empty-key call never reached a.api.
  EXPECT_EQ(a.api.Requisicoes().size(), 1u);
}

// The DANFSe is written byte for byte, even when the service answers a
// JSON error text in place of the PDF.
TEST(ConsultasNacionais, DANFSeGravadaComoVeio) {
  AmbienteNacional a;
  const std::string k = ChaveNacional(63);
  const std::string pdf = std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\n\x00\xFF", 34) + "%%EOF";
  a.api.ResponderEmissao("/danfse/" + k, fakes::Reply::Ok(pdf, "application/pdf"));
  a.nfse.ObterDANFSE(k);
  // The DANFSe consult reports through the same ConsultaNFSe result as the consult of the NFS-e
  // itself.
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  ASSERT_TRUE(r.Sucesso) << Descricoes(r.Erros);
  // The DANFSe path is /danfse/ and the key, below the same prefix.
  EXPECT_EQ(a.api.Requisicoes().at(0).path, "/SefinNacional/danfse/" + k);
  // The file is <key>-nfse.pdf in the NFS-e folder; comparing raw bytes would catch any text or
  // newline conversion of the reply body.
  EXPECT_EQ(testsupport::ReadFileBytes(a.pastaNFSe / (k + "-nfse.pdf")), pdf);

  const std::string k2 = ChaveNacional(64);
  const std::string erro = "{\"erro\":{\"codigo\":\"E1\",\"descricao\":\"DANFSe indisponível\"}}";
  a.api.ResponderEmissao("/danfse/" + k2, FakeNFSe::Json(erro, 400));
  a.nfse.ObterDANFSE(k2);
  EXPECT_EQ(testsupport::ReadFileBytes(a.pastaNFSe / (k2 + "-nfse.pdf")), erro);
}

TEST(ConsultasNacionais, DPSPorIdentificador) {
  AmbienteNacional a;
  // The identifier goes into the path exactly as given; the reply links it to an NFS-e key.
  const std::string id = "DPS355030813344455500016600001000000000000012";
  const std::string k = ChaveNacional(65);
  a.api.ResponderEmissao("/dps/" + id, FakeNFSe::Json("{\"tipoAmbiente\":1,\"dataHoraProcessamento\":\"2026-03-12T"
                                                      "09:30:00\",\"idDps\":\"" +
                                                      id + "\",\"chaveAcesso\":\"" + k + "\"}"));
  a.nfse.ConsultarDPSPorChave(id);
  // This consult reports in ConsultaNFSeporRps, a different result from the consult by key.
  const auto& r = a.nfse.WebService().ConsultaNFSeporRps;
  ASSERT_TRUE(r.Sucesso) << Descricoes(r.Erros);
  EXPECT_EQ(a.api.Requisicoes().at(0).path, "/SefinNacional/dps/" + id);
  // idNota takes the reply's chaveAcesso, not the idDps that was asked for.
  EXPECT_EQ(r.idNota, k);

  a.nfse.ConsultarDPSPorChave("");
  // With an empty identifier the code is X126, unlike the X118 of an empty NFS-e key.
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X126");
}

// The paths of the six kinds of municipal parameters, below the issuing
// API's "/parametros_municipais": the service code from its digits with
// dots, the competence month first.
TEST(ConsultasNacionais, CaminhosDosParametrosMunicipais) {
  // One row per call: the parameter kind, the service code as typed and the path expected below
  // /parametros_municipais.
  struct Caso {
    TParamMunic tipo;
    std::string codigo;
    std::string caminho;
  };
  const std::vector<Caso> casos{
      {TParamMunic::pmAliquota, "01.01.01.001", "/3550308/01.01.01.001/07-02-2026/aliquota"},
      {TParamMunic::pmAliquota, "010101001", "/3550308/01.01.01.001/07-02-2026/aliquota"},
      {TParamMunic::pmAliquota, "0101010019", "/3550308/01.01.01.001/07-02-2026/aliquota"},
      {TParamMunic::pmHistoricoAliquota, "0101", "/3550308/01.01../historicoaliquotas"},
      {TParamMunic::pmConvenio, "0101", "/3550308/convenio"},
      {TParamMunic::pmRegimesEspeciais, "14.01", "/3550308/14.01../07-02-2026/regimes_especiais"},
      {TParamMunic::pmRetencoes, "0101", "/3550308/07-02-2026/retencoes"},
      {TParamMunic::pmBeneficios, "0101", "/3550308/B-77/07-02-2026/beneficio"},
  };
  // One environment for every row, so requests accumulate in Requisicoes over the loop.
  AmbienteNacional a;
  for (const Caso& c : casos) {
    // Each reply is registered under the path its row expects.
    a.api.ResponderParametros(c.caminho, FakeNFSe::Json("{\"mensagem\":\"ok\"}"));
    // The competence date and the last argument are passed for every row; the kind decides which
    // of them reach the path.
    a.nfse.ConsultarParametros(c.tipo, c.codigo, platform::EncodeDate(2026, 7, 2), "B-77");
    // An empty list means no row has been sent yet; the failure prints ConsultarParam's errors to
    // show why.
    ASSERT_FALSE(a.api.Requisicoes().empty()) << Descricoes(a.nfse.WebService().ConsultarParam.Erros);
    // back() is this row's request, since earlier rows' requests stay in the list.
    EXPECT_EQ(a.api.Requisicoes().back().path, "/SefinNacional/parametros_municipais" + c.caminho);
  }
}

TEST(ConsultasNacionais, LinhasDosParametrosMunicipais) {
  AmbienteNacional a;
  a.api.ResponderParametros(
      "/3550308/01.01.01.001/07-02-2026/aliquota",
      FakeNFSe::Json(
          "{\"mensagem\":\"Consulta ok\",\"dataHoraProcessamento\":\"02-07-2026\","
          "\"aliquotas\":{\"01.01.01.001\":[{\"aliq\":2.5,\"dtIni\":\"2026-01-01\"},{\"aliq\":3,\"dtIni\":\"2025-01-01\"}]},"
          "\"parametrosConvenio\":{\"aderenteAmbienteNacional\":1,\"aderenteEmissorNacional\":0,\"aderenteMAN\":1,"
          "\"origCad\":2,\"permiteAproveitametoDeCreditos\":true},"
          "\"retencoes\":{\"art6\":{\"habilitado\":true,\"hist\":[{\"dtIni\":\"2024-01-01\",\"dtFim\":\"2024-12-31\"}]},"
          "\"retMun\":[{\"desc\":\"Construção\",\"dtIni\":\"2025-01-01\",\"dtFim\":null,\"serv\":[{\"codigo\":\"07.02\","
          "\"hist\":[]}]}],\"respTrib\":[{\"tpInsc\":1,\"insc\":\"11222333000181\",\"hist\":[]}]}}"));
  a.nfse.ConsultarParametros(TParamMunic::pmAliquota, "010101001", platform::EncodeDate(2026, 7, 2));
  const auto& r = a.nfse.WebService().ConsultarParam;
  ASSERT_TRUE(r.Sucesso) << Descricoes(r.Erros);
  // The reply's dataHoraProcessamento is read day first, as the yyyy-mm-dd result shows, whereas
  // the date in the path puts the month first.
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", r.Data), "2026-07-02");
  const std::vector<std::string> esperadas{
      "Mensagem: Consulta ok",
      "Alíquota: 2.5",
      "Data Inicial: " + platform::DateTimeToStr(platform::EncodeDate(2026, 1, 1)),
      "Alíquota: 3",
      "Data Inicial: " + platform::DateTimeToStr(platform::EncodeDate(2025, 1, 1)),
      "Aderente ao Ambiente Nacional: 1",
      "Aderente ao Emissor Nacional: 0",
      "Aderente ao MAN: 1",
      "orig Cad: 2",
      "Permite Aproveitameto de Créditos: true",
      "Habilitado: true",
      "Data Inicial: " + platform::DateTimeToStr(platform::EncodeDate(2024, 1, 1)),
      "Data Final: " + platform::DateTimeToStr(platform::EncodeDate(2024, 12, 31)),
      "Descrição: Construção",
      "Data Inicial: " + platform::DateTimeToStr(platform::EncodeDate(2025, 1, 1)),
      "Data Final: ",
      "Código: 07.02",
      "Tipo Inscrição: 1",
      "Inscrição: 11222333000181",
  };
  EXPECT_EQ(r.Parametros, esperadas);

  a.api.ResponderParametros("/3550308/convenio", FakeNFSe::Json("{\"mensagem\":\"Município não conveniado\"}"));
  // pmConvenio needs neither code nor date, so the kind alone is passed.
  a.nfse.ConsultarParametros(TParamMunic::pmConvenio);
  // The second consult replaces the lines instead of adding to them: only its message is left.
  EXPECT_EQ(r.Parametros, std::vector<std::string>{"Mensagem: Município não conveniado"});
}

// The NFS-e consults of the municipal layouts have no national form: they
// are refused outright, the consult by verification code with X001. The
// special regime has the national codes.
TEST(ConsultasNacionais, ConsultasSemFormaNacionalERegimeEspecial) {
  AmbienteNacional a;
  for (int i = 0; i < 3; ++i) {
    try {
      if (i == 0) a.nfse.ConsultarNFSePorNumero("10");
      if (i == 1) a.nfse.ConsultarNFSePorFaixa("1", "9");
      if (i == 2) a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(1, 2);
      // Reached only when the call returned without throwing.
      ADD_FAILURE() << "sem recusa: " << i;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), "Serviço não implementado para este provedor.");
    }
  }
  // The generic consult by verification code does not throw: it records X001 and sends nothing.
  TInfConsultaNFSe porCodigo;
  porCodigo.tpConsulta = TtpConsulta::tcPorCodigoVerificacao;
  a.nfse.ConsultarNFSeGenerico(porCodigo);
  ASSERT_EQ(a.nfse.WebService().ConsultaNFSe.Erros.Count(), 1);
  EXPECT_EQ(a.nfse.WebService().ConsultaNFSe.Erros.Items(0).Codigo, "X001");
  EXPECT_TRUE(a.api.Requisicoes().empty());

  // Provider() gives the provider whose converters map the special tax regime to and from its
  // national code.
  IVORuNFSeProvider& p = *a.nfse.Provider();
  bool ok = true;
  // The unknown code 7 gives retNenhum and sets ok to false; ok starts true so the test sees the
  // call write it.
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "7"), TnfseRegimeEspecialTributacao::retNenhum);
  EXPECT_FALSE(ok);
  // A known code sets ok back to true, so the flag is written on success as well.
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "5"), TnfseRegimeEspecialTributacao::retISSQNAutonomos);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao::retMicroempresaMunicipal), "3");
  // A regime with no national code converts to the empty text.
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao::retLucroReal), "");
  // The description joins the code and the name with " - ".
  EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao::retNotarioRegistrador),
            "4 - Notário ou Registrador");
}

}  // namespace
}  // namespace nfse
