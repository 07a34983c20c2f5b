/*
 * Tests the Abaco provider at versions 2.04, 1.00 and 1.01. Each version is described once as a
 * dialect case and run through the shared dialect battery, and the 2.04 and 1.00 cases also get a
 * reply-in-CDATA test. The remaining tests first set up a scoped app home, then register the
 * providers, then build a `TVORuNFSe` and pick a municipality, in that order. They then check the
 * resolved provider class and its configuration, or send one 1.00 batch to a fake service and
 * inspect the request body.
 */
#include "nfse/providers/abrasf1/Abaco.h"

#include <gtest/gtest.h>

#include "nfse/bases/TextoMensagem.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The provider's namespace comes from the municipality table.
const testnfse::TCasoDialeto kAbaco{
    .Pasta = "abaco",
    .Provedor = "Abaco",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderAbaco204",
    .Acao = "http://servico.teste/action/AA24_CONSULTARNFSESERVICOTOMADO.Execute",
    .NameSpace = "xmlns:e=\"http://servico.teste/\"",
    .SecaoExtra = "ProNameSpace=http://servico.teste/\n",
};

// Runs the shared dialect battery for 2.04; `SecaoExtra` writes `ProNameSpace` into the
// municipality entry, and that is where the `e` namespace in `NameSpace` comes from.
NFSE_TESTES_DIALETO(Abaco, kAbaco)
TEST(DialetoAbaco, RespostaEmCDATA) { testnfse::TestarRespostaEmCDATA(kAbaco); }

// 1.00 asks the notes issued in a period in the provider's namespace, under
// the "V2010" header and schema; 1.01 sends the message without a namespace
// while its header keeps it.
const testnfse::TCasoDialeto kAbaco100{
    .Pasta = "abaco100",
    .Provedor = "Abaco",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderAbaco",
    .Acao = "http://servico.teste/action/ACONSULTARNFSE.Execute",
    .NameSpace = "xmlns:e=\"http://servico.teste/\"",
    .SecaoExtra = "ProNameSpace=http://servico.teste/\n",
    .Schema = "Abaco/1.00/nfse_v2010.xsd",
    .SchemaNameSpace = "http://servico.teste/",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};
// 1.01 reuses the `abaco100` fixture folder, but `Envio` names its own expected request file and
// `SchemaNameSpace` is empty, because the 1.01 message carries no namespace.
const testnfse::TCasoDialeto kAbaco101{
    .Pasta = "abaco100",
    .Provedor = "Abaco",
    .Versao = "1.01",
    .Classe = "TVORuNFSeProviderAbaco101",
    .Acao = "http://servico.teste/action/ACONSULTARNFSE.Execute",
    .NameSpace = "xmlns:e=\"http://servico.teste/\"",
    .SecaoExtra = "ProNameSpace=http://servico.teste/\n",
    .Schema = "Abaco/1.01/nfse_v2010.xsd",
    .SchemaNameSpace = "",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Envio = "envio-periodo-101.xml",
    .Recusada = &testnfse::RecusarToken,
};

// Only 1.00 and 2.04 get the CDATA reply test; 1.01 runs the battery alone.
NFSE_TESTES_DIALETO(Abaco100, kAbaco100)
TEST(DialetoAbaco100, RespostaEmCDATA) { testnfse::TestarRespostaEmCDATA(kAbaco100); }
NFSE_TESTES_DIALETO(Abaco101, kAbaco101)

// Nova Lima is a 2.04 city; the layout sends batches only asynchronously
// and always writes the final number of a range.
TEST(Abaco, NovaLimaERecusas) {
  // The home must exist before registering providers and resolving the municipality, so that the
  // lookup happens under it.
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  TVORuNFSe c;
  // No table is written in this test, so this code is resolved from the embedded table and must
  // map to Abaco 2.04.
  c.Configuracoes().Geral().SetCodigoMunicipio(3144805);
  ASSERT_TRUE(c.Provider());
  EXPECT_EQ(c.Provider()->NomeClasse(), "TVORuNFSeProviderAbaco204");
  const TConfigGeral& g = c.Provider()->ConfigGeral();
  // Both synchronous batch and unitary issue are off, which leaves only the asynchronous batch.
  EXPECT_FALSE(g.ServicosDisponibilizados.EnviarLoteSincrono);
  EXPECT_FALSE(g.ServicosDisponibilizados.EnviarUnitario);
  EXPECT_TRUE(g.ServicosDisponibilizados.ConsultarServicoTomado);
  EXPECT_TRUE(g.ConsultaPorFaixaPreencherNumNfseFinal);
  // The 2.04 header uses the ABRASF namespace with `versaoDados` 2.04; compare the 1.00 and 1.01
  // header below, which uses the provider's namespace with `V2010`.
  EXPECT_EQ(c.Provider()->ConfigMsgDados().DadosCabecalho,
            "<cabecalho versao=\"201001\" xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><versaoDados>2.04</versaoDados>"
            "</cabecalho>");
}

// 1.00 and 1.01: identifier "id" (the batch's "L<number>"), references
// naming "ID", the batch signed, every operation validated against
// "nfse_v2010.xsd"; the header in the provider's namespace on both.
TEST(Abaco, Versoes100E101) {
  // `SCOPED_TRACE` tags each failure with the version being checked.
  for (const char* versao : {"1.00", "1.01"}) {
    SCOPED_TRACE(versao);
    // A fresh home on each pass, so each version reads only the table written for it.
    testsupport::ScopedAppHome home;
    RegistrarProvedoresNFSe();
    // Writes a one-city table for code 9999101 with the version spliced in; `HomRecepcionar` and
    // `HomNameSpace` give the homologation URL and namespace.
    testnfse::GravarTabelaMunicipios(home.path(), std::string("[9999101]\nNome=Cidade\nUF=MG\nProvedor=Abaco\nVersao=") +
                                                      versao + "\nHomRecepcionar=https://servico.teste/ws\nHomNameSpace=http://servico.teste/\n");
    TVORuNFSe c;
    c.Configuracoes().Geral().SetCodigoMunicipio(9999101);
    ASSERT_TRUE(c.Provider());
    EXPECT_EQ(c.Provider()->ConfigGeral().Identificador, "id");
    EXPECT_FALSE(c.Provider()->ConfigAssinar().IncluirURI);
    EXPECT_TRUE(c.Provider()->ConfigAssinar().LoteRps);
    EXPECT_EQ(c.Provider()->ConfigSchemas().NomeSchema(TMetodo::tmRecepcionar), "nfse_v2010.xsd");
    EXPECT_EQ(c.Provider()->ConfigMsgDados().DadosCabecalho,
              "<cabecalho versao=\"201001\" xmlns=\"http://servico.teste/\"><versaoDados>V2010</versaoDados></cabecalho>");
    EXPECT_EQ(c.Provider()->ConfigMsgDados().LoteRps.xmlns, std::string(versao) == "1.00" ? "http://servico.teste/" : "");
  }
}

// The 1.00 batch: identified "L<number>", signed, escaped in
// "e:Nfsedadosmsg" of the batch reception; its protocol read from the reply.
TEST(Abaco, LoteDaVersao100) {
  testnfse::AmbienteDialeto a(kAbaco100);
  // Turning off the consult after sending keeps the exchange to the single request asserted below.
  a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
  TNFSe& n = a.nfse.NotasFiscais().New().NFSe();
  n.IdentificacaoRps.Numero = "15";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  // The reply carries the batch answer escaped inside `e:Outputxml`, under the batch-reception
  // action rather than the case's consult action.
  a.servico.Responder(
      "/ws", "http://servico.teste/action/ARECEPCIONARLOTERPS.Execute",
      fakes::FakeNFSe::Soap11("<e:RecepcionarLoteRPS.ExecuteResponse xmlns:e=\"http://servico.teste/\"><e:Outputxml>" +
                              mensagem::Escapar("<EnviarLoteRpsResposta><NumeroLote>7</NumeroLote><Protocolo>P7"
                                                "</Protocolo></EnviarLoteRpsResposta>") +
                              "</e:Outputxml></e:RecepcionarLoteRPS.ExecuteResponse>"));
  // Batch number "7" is what becomes the identifier `L7` in the body checked below.
  a.nfse.Emitir("7", TmodoEnvio::meLoteAssincrono);
  const auto& r = a.nfse.WebService().Emite;
  // On failure, prints the first error's code and description.
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Codigo + " " + r.Erros.Items(0).Descricao : "");
  EXPECT_EQ(r.Protocolo, "P7");
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const std::string corpo = a.servico.Requisicoes()[0].body;
  EXPECT_NE(corpo.find("<e:RecepcionarLoteRPS.Execute><e:Nfsecabecmsg>"), std::string::npos) << corpo;
  // The message is escaped inside the SOAP body, so its tags appear as `&lt;` and `&gt;`; the 1.00
  // batch root carries the provider's namespace.
  EXPECT_NE(corpo.find("&lt;EnviarLoteRpsEnvio xmlns=\"http://servico.teste/\"&gt;&lt;LoteRps id=\"L7\"&gt;"),
            std::string::npos)
      << corpo;
  EXPECT_NE(corpo.find("&lt;Signature"), std::string::npos) << corpo;
}

}  // namespace
}  // namespace nfse
