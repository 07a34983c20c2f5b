// The own-format providers over plain HTTP posts and multipart forms, CTA,
// Giap with Intertec and ISSMap, through the component against the fake
// service: the program's consults refused, every operation once (verb,
// address with its path, content type, body or form part exactly, the
// headers that identify the issuer), the forms of their replies (the
// service's messages, a plain-text reply, a reply that is not XML) and the
// security key of CTA's messages.
#include <gtest/gtest.h>

#include "nfse/providers/proprios/CTA.h"
#include "nfse/providers/proprios/Giap.h"
#include "nfse/providers/proprios/ISSMap.h"
#include "nfse/providers/proprios/Intertec.h"
#include "nfse/support/ProvedoresProprios.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/Hash.h"

namespace {

using namespace testnfse;
using fakes::FakeNFSe;

// Each descriptor uses the helper's default list of refused consults, with no code given.
TEST(DialetoCTA, ConsultasDoProgramaRecusadas) { testnfse::TestarConsultasRecusadas(kCTA); }
TEST(DialetoGiap, ConsultasDoProgramaRecusadas) { testnfse::TestarConsultasRecusadas(kGiap); }
TEST(DialetoIntertec, ConsultasDoProgramaRecusadas) { testnfse::TestarConsultasRecusadas(kIntertec); }
TEST(DialetoISSMap, ConsultasDoProgramaRecusadas) { testnfse::TestarConsultasRecusadas(kISSMap); }

const nfse::TNFSeWebserviceResponse& EmissaoLote(nfse::TVORuNFSe& n) {
  // The consult after sending is turned off so the issue makes one request only.
  n.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
  // Batch "15", sent asynchronously; this number names the request file in the form,
  // "15-env-lot.xml".
  n.Emitir("15", nfse::TmodoEnvio::meLoteAssincrono);
  return n.WebService().Emite;
}
const nfse::TNFSeWebserviceResponse& EmissaoUnitaria(nfse::TVORuNFSe& n) {
  // The unitary issue, used by the ISSMap cases below.
  n.Emitir("15", nfse::TmodoEnvio::meUnitario);
  return n.WebService().Emite;
}
// A cancellation alone (none of these services has a consult to run after it).
std::function<const nfse::TNFSeWebserviceResponse&(nfse::TVORuNFSe&)> Cancela(nfse::TInfCancelamento c) {
  // The cancellation data are captured by value, so the temporary built at the call site lives on
  // in the returned function, and each run passes that same copy.
  return [c](nfse::TVORuNFSe& n) mutable -> const nfse::TNFSeWebserviceResponse& {
    n.Configuracoes().Geral().ConsultaAposCancelar = false;
    n.CancelarNFSe(c);
    return n.WebService().CancelaNFSe;
  };
}
std::function<void(AmbienteDialeto&)> ComRpsDeTexto(std::string rps) {
  return [rps](AmbienteDialeto& a) {
    // Both keys are set: the access key enters CTA's security key and the authorization key Giap's
    // headers; the RPS text is then added as the note.
    a.nfse.Configuracoes().Geral().Emitente.WSChaveAcesso = "CHAVE-ACESSO";
    a.nfse.Configuracoes().Geral().Emitente.WSChaveAutoriz = "AUT-9";
    NovaNota(a.nfse, rps);
  };
}

// ---- CTA -------------------------------------------------------------------------------------------------

// CTA's messages carry the moment they were made and a key computed from
// it: the table compares them as marks, and the key is checked here.
std::string SemDataEChave(const std::string& corpo) {
  // Replaces the contents of both elements with the markers {data} and {chave}, which the expected
  // bodies carry in their place.
  return ComMarca(ComMarca(corpo, "DataEmissao", "{data}"), "ChaveSeguranca", "{chave}");
}
void ChaveConfere(AmbienteDialeto& a, bool emissao) {
  // Reads the last request the fake service received, so it must run right after the operation
  // under test.
  const std::string corpo = CorpoDoPedido(a.servico.Requisicoes().back());
  const std::string data = ConteudoDe(corpo, "DataEmissao");
  // 19 characters with a 'T' at index 10 fits a date and time such as 2024-03-05T10:20:30; the
  // body is printed on failure.
  ASSERT_EQ(data.size(), 19u) << corpo;
  EXPECT_EQ(data[10], 'T');
  // The key is computed over the provider's CNPJ, the access key and that date, joined in this
  // order and turned into Cp1252 before hashing.
  const std::string s = platform::Utf8ToCp1252("11222333000181CHAVE-ACESSO" + data);
  // The issue hashes with SHA-256 written in hex and the cancellation with SHA-1 as raw bytes,
  // each then in Base64: 64 hex characters give 88 Base64 characters, 20 bytes give 28.
  const std::string chave = emissao ? platform::EncodeBase64(platform::Sha256Hex(s))
                                    : platform::EncodeBase64(platform::HashBytes(platform::HashAlgorithm::SHA1, s));
  EXPECT_EQ(ConteudoDe(corpo, "ChaveSeguranca"), chave);
  EXPECT_EQ(chave.size(), emissao ? 88u : 28u);
}

TEST(DialetoCTA, Operacoes) {
  // The expected issue message, with markers where the date and the key go; the homologation case
  // below expects Producao 1 in place of this 2.
  const std::string pedidoEmissao =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RpsNfse versao=\"2.00\" Id=\"15\"><ChaveSeguranca>{chave}"
      "</ChaveSeguranca><Producao>2</Producao><Prestador><DataEmissao>{data}</DataEmissao><Cnpj>11222333000181</Cnpj>"
      "<InscricaoEstadual></InscricaoEstadual><InscricaoMunicipal>12345</InscricaoMunicipal><OptanteSimplesNacional>2"
      "</OptanteSimplesNacional><IncentivoFiscalImunidade>2</IncentivoFiscalImunidade></Prestador><ListaRps><Rps>"
      "<Numero>77</Numero></Rps></ListaRps></RpsNfse>";
  // The reason's ampersand is expected escaped as "&amp;".
  const std::string pedidoCancelamento =
      "<CancelaNfse versao=\"2.00\" Id=\"900\"><ChaveSeguranca>{chave}</ChaveSeguranca><Producao>2</Producao>"
      "<Prestador><DataEmissao>{data}</DataEmissao><Cnpj>11222333000181</Cnpj></Prestador><Nfse><IdentificacaoNfse>"
      "<Numero>900</Numero></IdentificacaoNfse><Justificativa>Erro &amp; valor</Justificativa></Nfse></CancelaNfse>";
  // The form's one part: the message as a file named as the request file
  // (its name and file name, then its type and content).
  const auto semNomeDoArquivo = [](const std::string& corpo) {
    // The captured form part is its name, file name, type and content joined by "|"; dropping
    // everything up to the second "|" leaves "type|content", and the date and key are then masked.
    // From "a|b|text/xml; ...|<RpsNfse ...>" it keeps "text/xml; ...|<RpsNfse ...>".
    const std::size_t a = corpo.find('|'), b = corpo.find('|', a + 1);
    return SemDataEChave(corpo.substr(b + 1));
  };
  // The RPS comes with a namespace prefix, and the expected message holds it as a plain <Rps>,
  // with neither prefix nor namespace.
  const auto rps = ComRpsDeTexto("<ns:Rps xmlns:ns=\"urn:x\"><Numero>77</Numero></ns:Rps>");
  TestarOperacoes(
      ComRps<nfse::TVORuNFSeProviderCTA200>(kCTA),
      {
          {.Nome = "emissão",
           .Caminho = "/ws",
           .RespostaDe = EmissaoLote,
           .Preparar = rps,
           .RespostaHttp = fakes::Reply::Ok("<retorno><Informacoes><Nfse><NumeroNFSe>900</NumeroNFSe><DataEmissaoNFSe>"
                                            "2024-03-05</DataEmissaoNFSe><LinkNFSe>https://nfse.cta/n/900</LinkNFSe>"
                                            "<CodigoVerificacao>CTA-1</CodigoVerificacao><IdentificacaoRps><Numero>77"
                                            "</Numero></IdentificacaoRps></Nfse></Informacoes></retorno>",
                                            "text/xml"),
           .MetodoHttp = "POST",
           .Alvo = "/ws",
           .TipoConteudo = "multipart/form-data",
           .Corpo = "text/xml; charset=Cp1252; name=15-env-lot.xml|" + pedidoEmissao + "\n",
           .AjustarCorpo = semNomeDoArquivo,
           .Conferir =
               [](AmbienteDialeto& a, const nfse::TNFSeWebserviceResponse& r) {
                 // The issue's key is checked as SHA-256.
                 ChaveConfere(a, true);
                 EXPECT_EQ(r.NumeroNota, "900");
                 EXPECT_EQ(r.Link, "https://nfse.cta/n/900");
                 // The reply's issue date, given with no time, is read into the response.
                 EXPECT_EQ(r.Data, platform::EncodeDate(2024, 3, 5));
                 // The reply makes one summary and one note, and the note is saved as one file.
                 ASSERT_EQ(r.Resumos.Count(), 1);
                 ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
                 EXPECT_EQ(ArquivosAbaixo(a.pastaNFSe).size(), 1u);
               }},
          {.Nome = "emissão: mensagem do serviço e o RPS",
           .Caminho = "/ws",
           .RespostaDe = EmissaoLote,
           .Preparar = rps,
           .RespostaHttp = fakes::Reply::Ok("<a><Rps><NumeroRPS>77</NumeroRPS><EstadoDoRPS>Rejeitado</EstadoDoRPS>"
                                            "<mensagem>CNPJ do prestador inválido</mensagem></Rps></a>",
                                            "text/xml"),
           .MetodoHttp = "POST",
           .Alvo = "/ws",
           .TipoConteudo = "multipart/form-data",
           .Corpo = "text/xml; charset=Cp1252; name=15-env-lot.xml|" + pedidoEmissao + "\n",
           .AjustarCorpo = semNomeDoArquivo,
           .Erros = {": CNPJ do prestador inválido"},
           .Conferir =
               [](AmbienteDialeto&, const nfse::TNFSeWebserviceResponse& r) {
                 // A reply with an RPS block gives its number and state, and its message becomes
                 // an error row with an empty code, shown as ": " before the text.
                 EXPECT_EQ(r.NumeroRps, "77");
                 EXPECT_EQ(r.DescSituacao, "Rejeitado");
               }},
          {.Nome = "emissão: página de texto",
           .Caminho = "/ws",
           .RespostaDe = EmissaoLote,
           .Preparar = rps,
           .RespostaHttp = fakes::Reply::Ok("Servico temporariamente indisponivel", "text/plain"),
           .MetodoHttp = "POST",
           .Alvo = "/ws",
           .TipoConteudo = "multipart/form-data",
           .Corpo = "text/xml; charset=Cp1252; name=15-env-lot.xml|" + pedidoEmissao + "\n",
           .AjustarCorpo = semNomeDoArquivo,
           .Erros = {": Servico temporariamente indisponivel"}},
          {.Nome = "cancelamento",
           .Caminho = "/ws",
           .RespostaDe = Cancela(Cancelamento("900", "Erro & valor")),
           .Preparar = ComRpsDeTexto("<Rps/>"),
           .RespostaHttp =
               fakes::Reply::Ok("<retorno><GerarNfseResposta><nfse><rps><nro_recibo_provisorio>77"
                                "</nro_recibo_provisorio></rps><nf><numero_nfse>900</numero_nfse><serie_nfse>1"
                                "</serie_nfse><data_nfse>06/03/2024</data_nfse><hora_nfse>10:20:30</hora_nfse>"
                                "<situacao_codigo_nfse>2</situacao_codigo_nfse><situacao_descricao_nfse>"
                                "Cancelada</situacao_descricao_nfse></nf></nfse></GerarNfseResposta></retorno>",
                                "text/xml"),
           .MetodoHttp = "POST",
           .Alvo = "/ws",
           .TipoConteudo = "multipart/form-data",
           .Corpo = "text/xml; charset=Cp1252; name=900-ped-can.xml|" + pedidoCancelamento + "\n",
           .AjustarCorpo = semNomeDoArquivo,
           .Conferir =
               [](AmbienteDialeto& a, const nfse::TNFSeWebserviceResponse& r) {
                 // The cancellation's key is checked as SHA-1.
                 ChaveConfere(a, false);
                 EXPECT_EQ(r.NumeroNota, "900");
                 EXPECT_EQ(r.SerieNota, "1");
                 EXPECT_EQ(r.Situacao, "2");
                 EXPECT_EQ(r.DescSituacao, "Cancelada");
                 // The reply's date in day/month/year and its separate time are joined into one
                 // moment.
                 EXPECT_EQ(r.Data, platform::EncodeDateTime(2024, 3, 6, 10, 20, 30));
               }},
          {.Nome = "cancelamento em homologação",
           .Caminho = "/ws",
           .RespostaDe = Cancela(Cancelamento("900", "Erro & valor")),
           .Preparar =
               [](AmbienteDialeto& a) {
                 // Homologation turns Producao to 1; only the access key is set here, and the
                 // request still goes out.
                 a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
                 a.nfse.Configuracoes().Geral().Emitente.WSChaveAcesso = "CHAVE-ACESSO";
               },
           .RespostaHttp = fakes::Reply::Ok("<retorno><GerarNfseResposta><numero_nfse>900</numero_nfse>"
                                            "</GerarNfseResposta></retorno>",
                                            "text/xml"),
           .MetodoHttp = "POST",
           .Alvo = "/ws",
           .TipoConteudo = "multipart/form-data",
           .Corpo = "text/xml; charset=Cp1252; name=900-ped-can.xml|" +
                    platform::ReplaceAll(pedidoCancelamento, "<Producao>2<", "<Producao>1<") + "\n",
           .AjustarCorpo = semNomeDoArquivo,
           .Conferir = [](AmbienteDialeto&,
                          const nfse::TNFSeWebserviceResponse& r) { EXPECT_EQ(r.NumeroNota, "900"); }},
          {.Nome = "cancelamento sem motivo",
           .RespostaDe = Cancela(Cancelamento("900", "")),
           .Erros = {"X110: Motivo do Cancelamento não informado."},
           .Pedidos = 0},
      });
}

// ---- Giap and Intertec ------------------------------------------------------------------------------------

std::vector<TOperacaoDialeto> OperacoesGiap() {
  // Only the verification code is passed, the one value this dialect's consult requires.
  const auto porCodigo = [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
    n.ConsultarNFSePorRps("", "", "", "GP-1");
    return n.WebService().ConsultaNFSeporRps;
  };
  // Sets only the authorization key, which the headers below carry.
  const auto chave = [](AmbienteDialeto& a) { a.nfse.Configuracoes().Geral().Emitente.WSChaveAutoriz = "AUT-9"; };
  const auto cabecalhos = [](AmbienteDialeto& a, const nfse::TNFSeWebserviceResponse&) {
    // The authorization header is the municipal registration and the authorization key joined by
    // "-", and the key goes alone in the postman-token header.
    EXPECT_EQ(a.servico.Requisicoes().back().authorization, "12345-AUT-9");
    EXPECT_EQ(a.servico.Requisicoes().back().Cabecalho("postman-token"), "AUT-9");
  };
  // The RPS text is sent wrapped in <nfe>, the document element the table names for both the RPS
  // and the batch.
  const std::string rps = "<notaFiscal><numeroRps>77</numeroRps></notaFiscal>";
  return {
      {.Nome = "emissão",
       .Caminho = "/ws",
       .RespostaDe = EmissaoLote,
       .Preparar = ComRpsDeTexto(rps),
       .RespostaHttp =
           fakes::Reply::Ok("<nfeResposta><notaFiscal><statusEmissao>200</statusEmissao><numeroNota>900"
                            "</numeroNota><codigoVerificacao>GP-1</codigoVerificacao><link>https://giap/n/900"
                            "</link><numeroRps>77</numeroRps></notaFiscal></nfeResposta>",
                            "application/xml"),
       .MetodoHttp = "POST",
       .Alvo = "/ws",
       .TipoConteudo = "application/xml",
       .Corpo = "<nfe>" + rps + "</nfe>",
       .Conferir =
           [cabecalhos](AmbienteDialeto& a, const nfse::TNFSeWebserviceResponse& r) {
             cabecalhos(a, r);
             EXPECT_EQ(r.NumeroNota, "900");
             // The status from the reply, 200 here, becomes the situation.
             EXPECT_EQ(r.Situacao, "200");
             EXPECT_EQ(r.Link, "https://giap/n/900");
             ASSERT_EQ(r.Resumos.Count(), 1);
             ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
             // The note is built from the reply's notaFiscal block, with the number the service
             // gave.
             EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "900");
           }},
      {.Nome = "emissão: mensagens do serviço",
       .Caminho = "/ws",
       .RespostaDe = EmissaoLote,
       .Preparar = ComRpsDeTexto(rps),
       .RespostaHttp =
           fakes::Reply::Ok("<nfeResposta><notaFiscal><statusEmissao>400</statusEmissao><messages code=\"E10\" "
                            "message=\"CNPJ inválido\"/><messages><code>E11</code><message>Sem serviço"
                            "</message></messages></notaFiscal></nfeResposta>",
                            "application/xml"),
       .MetodoHttp = "POST",
       .Alvo = "/ws",
       .TipoConteudo = "application/xml",
       .Corpo = "<nfe>" + rps + "</nfe>",
       .Erros = {"E10: CNPJ inválido", "E11: Sem serviço"}},
      {.Nome = "emissão: resposta em texto",
       .Caminho = "/ws",
       .RespostaDe = EmissaoLote,
       .Preparar = ComRpsDeTexto(rps),
       .RespostaHttp = fakes::Reply::Ok("Acesso negado", "text/plain"),
       .MetodoHttp = "POST",
       .Alvo = "/ws",
       .TipoConteudo = "application/xml",
       .Corpo = "<nfe>" + rps + "</nfe>",
       .Erros = {": Acesso negado"}},
      {.Nome = "nota pelo código de verificação",
       .Caminho = "/ws",
       .RespostaDe = porCodigo,
       .Preparar = chave,
       .RespostaHttp = fakes::Reply::Ok("<consulta><codigoVerificacao>GP-1</codigoVerificacao><notaExiste>Cancelada"
                                        "</notaExiste><dataCancelamento>06/03/2024</dataCancelamento><numeroNota>900"
                                        "</numeroNota><wsLink>https://giap/n/900</wsLink></consulta>",
                                        "application/xml"),
       .MetodoHttp = "POST",
       .Alvo = "/ws",
       .TipoConteudo = "application/xml",
       .Corpo = "<consulta><inscricaoMunicipal>12345</inscricaoMunicipal><codigoVerificacao>GP-1</codigoVerificacao>"
                "</consulta>",
       .Conferir =
           [cabecalhos](AmbienteDialeto& a, const nfse::TNFSeWebserviceResponse& r) {
             cabecalhos(a, r);
             // The consult's own response type carries the cancellation fields.
             const auto& c = static_cast<const nfse::TNFSeConsultaNFSeporRpsResponse&>(r);
             // The service's "Cancelada" comes out as "Nota Cancelada", both as the situation's
             // description and as the cancellation reason.
             EXPECT_EQ(c.DescSituacao, "Nota Cancelada");
             // The day/month/year date becomes a date with no time.
             EXPECT_EQ(c.Cancelamento.DataHora, platform::EncodeDate(2024, 3, 6));
             EXPECT_EQ(c.Cancelamento.Motivo, "Nota Cancelada");
             EXPECT_EQ(c.NumeroNota, "900");
             EXPECT_EQ(c.Link, "https://giap/n/900");
           }},
      {.Nome = "consulta sem código",
       .RespostaDe = [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
         // Without the verification code the consult stops with X117 before any request.
         n.ConsultarNFSePorRps("1", "", "");
         return n.WebService().ConsultaNFSeporRps;
       },
       .Erros = {"X117: Código de Verificação/Validação não informado."},
       .Pedidos = 0},
      {.Nome = "cancelamento",
       .Caminho = "/ws",
       .RespostaDe = Cancela(Cancelamento("900", "Erro", "2")),
       .Preparar = chave,
       .RespostaHttp = fakes::Reply::Ok("<nfeResposta><NumeroLote>5</NumeroLote><notaFiscal><statusEmissao>200"
                                        "</statusEmissao></notaFiscal></nfeResposta>",
                                        "application/xml"),
       .MetodoHttp = "POST",
       .Alvo = "/ws",
       .TipoConteudo = "application/xml",
       .Corpo = "<nfe><cancelaNota><codigoMotivo>2</codigoMotivo><numeroNota>900</numeroNota></cancelaNota></nfe>",
       .Conferir = [](AmbienteDialeto&, const nfse::TNFSeWebserviceResponse& r) { EXPECT_EQ(r.NumeroLote, "5"); }},
      {.Nome = "cancelamento sem código",
       .RespostaDe = Cancela(Cancelamento("900", "Erro")),
       .Erros = {"X109: Código de Cancelamento não informado."},
       .Pedidos = 0},
  };
}

// Giap's configuration is its table's (line breaks CR LF, the authorization
// key and no certificate, no consult after an issue or a cancellation, the
// RPS and batch elements, nothing validated), none set in code.
class GiapComTabela : public nfse::TVORuNFSeProviderGiap {
 public:
  using nfse::TVORuNFSeProviderGiap::TVORuNFSeProviderGiap;
  using nfse::TVORuNFSeProviderGiap::ConfiguracaoDialeto;
};
// Checks that the dialect's settings come from its table and that the component's effective
// configuration agrees with them.
TEST(DialetoGiap, ConfiguracaoNaTabela) {
  TCasoDialeto c = kGiap;
  // The creator is swapped so the component builds the subclass that exposes the protected table.
  c.Criador = &nfse::CriadorDeProvedor<GiapComTabela>;
  AmbienteDialeto a(c);
  // dynamic_cast yields null if the component built another class, and the ASSERT then stops the
  // test.
  const auto* provedor = dynamic_cast<GiapComTabela*>(a.nfse.Provider().get());
  ASSERT_TRUE(provedor);
  const nfse::TConfiguracaoDialetoNFSe& tabela = *provedor->ConfiguracaoDialeto();
  ASSERT_TRUE(tabela.Autenticacao);
  EXPECT_FALSE(tabela.Autenticacao->RequerCertificado);
  EXPECT_TRUE(tabela.Autenticacao->RequerChaveAutorizacao);
  EXPECT_EQ(tabela.QuebradeLinha, std::optional<std::string>("\r\n"));
  EXPECT_EQ(tabela.ConsultaLote, std::optional<bool>(false));
  EXPECT_EQ(tabela.ConsultaNFSe, std::optional<bool>(false));
  // The table names two elements, seen below as the same pair for the RPS and the batch.
  EXPECT_EQ(tabela.NomesElementos.size(), 2u);
  EXPECT_EQ(tabela.ValidarSchemas, std::optional<bool>(false));
  // The effective settings are checked too, so a table value the component did not apply would
  // fail here.
  const nfse::TConfigGeral& g = a.nfse.Provider()->ConfigGeral();
  EXPECT_EQ(g.QuebradeLinha, "\r\n");
  EXPECT_FALSE(g.ConsultaLote);
  EXPECT_FALSE(g.ConsultaNFSe);
  EXPECT_FALSE(g.Autenticacao.RequerCertificado);
  EXPECT_TRUE(g.Autenticacao.RequerChaveAutorizacao);
  const nfse::TConfigMsgDados& m = a.nfse.Provider()->ConfigMsgDados();
  EXPECT_EQ(m.XmlRps.InfElemento + "|" + m.XmlRps.DocElemento, "notaFiscal|nfe");
  EXPECT_EQ(m.LoteRps.InfElemento + "|" + m.LoteRps.DocElemento, "notaFiscal|nfe");
  EXPECT_FALSE(a.nfse.Provider()->ConfigSchemas().Validar);
}

TEST(DialetoGiap, Operacoes) { TestarOperacoes(ComRps<nfse::TVORuNFSeProviderGiap>(kGiap), OperacoesGiap()); }

// The issue against a failing service: a SOAP fault (HTTP 500), an error
// page (HTTP 503), an empty body and a text that is not XML each end in
// error rows, never in a success.
TEST(DialetoGiap, ServicoComFalha) {
  TCasoDialeto c = ComRps<nfse::TVORuNFSeProviderGiap>(kGiap);
  // Set on a copy of the descriptor, so the other tests keep the default.
  c.FalhaSoapComoResposta = true;
  testnfse::TestarFalhas(
      c, {.Operacao = {.RespostaDe = EmissaoLote,
                       .Preparar = ComRpsDeTexto("<notaFiscal><numeroRps>77</numeroRps></notaFiscal>")}});
}
TEST(DialetoIntertec, Operacoes) {
  // The same list as Giap's, so both classes are held to the same requests, headers and readings.
  TestarOperacoes(ComRps<nfse::TVORuNFSeProviderIntertec>(kIntertec), OperacoesGiap());
}

// ---- ISSMap ------------------------------------------------------------------------------------------------

fakes::Reply CodigoISSMap(const std::string& codigo) {
  // The reply carries only a code; the message in each expected error row comes from the
  // provider's table, as for 205 and 206 below, and a code outside it gives the "não catalogado"
  // text.
  return fakes::Reply::Ok("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<retorno>\n<codigo>" + codigo +
                              "</codigo>\n</retorno>",
                          "application/xml");
}

TEST(DialetoISSMap, Operacoes) {
  // This RPS already begins with an XML declaration and is expected back unchanged, while the
  // production case's RPS has none and gets one added in front.
  const std::string rps = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rps><numero>77</numero></rps>";
  const auto porRps = [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
    // The RPS number and the tomador's CNPJ make up the GET path, which ends with the provider's
    // CNPJ, the tomador's CNPJ and the RPS number.
    n.ConsultarNFSePorRps("77", "", "", "", "33444555000166");
    return n.WebService().ConsultaNFSeporRps;
  };
  // The cancellation names the RPS and the tomador instead of the note, whose number stays empty.
  nfse::TInfCancelamento cancelamento = Cancelamento("", "Erro no valor");
  cancelamento.NumeroRps = 77;
  cancelamento.CNPJCPFTomador = "33444555000166";
  const auto credenciais = [](AmbienteDialeto& a) {
    // A 16-character access key, the key the letter's values are encrypted under, and the password
    // that goes encrypted into the letter.
    a.nfse.Configuracoes().Geral().Emitente.WSChaveAcesso = "0123456789abcdef";
    a.nfse.Configuracoes().Geral().Emitente.WSSenha = "senha";
  };
  // The environment picks the path's segment: "novo" in production, "teste" in homologation.
  TestarOperacoes(ComRps<nfse::TVORuNFSeProviderISSMap>(kISSMap),
                  {
                      {.Nome = "emissão em produção",
                       .Caminho = "/ws/novo/enviar/49",
                       .RespostaDe = EmissaoUnitaria,
                       .Preparar = ComRpsDeTexto("<lote><RPS><numero>77</numero></RPS></lote>"),
                       .RespostaHttp = CodigoISSMap("100"),
                       .MetodoHttp = "POST",
                       .Alvo = "/ws/novo/enviar/49",
                       .TipoConteudo = "application/xml",
                       .Corpo = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><lote><RPS><numero>77</numero></RPS></lote>",
                       .Conferir =
                           [](AmbienteDialeto&, const nfse::TNFSeWebserviceResponse& r) {
                             // The service's success is no error.
                             ASSERT_EQ(r.Alertas.Count(), 1);
                             // Code 100 is kept as an alert with the table's success text, not as
                             // an error row.
                             EXPECT_EQ(r.Alertas.Items(0).Codigo + "|" + r.Alertas.Items(0).Descricao,
                                       "100|Processo concluído com sucesso");
                           }},
                      {.Nome = "emissão em homologação",
                       .Caminho = "/ws/teste/enviar/49",
                       .RespostaDe = EmissaoUnitaria,
                       .Preparar =
                           [rps](AmbienteDialeto& a) {
                             a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
                             NovaNota(a.nfse, rps);
                           },
                       .RespostaHttp = CodigoISSMap("205"),
                       .MetodoHttp = "POST",
                       .Alvo = "/ws/teste/enviar/49",
                       .TipoConteudo = "application/xml",
                       .Corpo = rps,
                       .Erros = {"205: Senha Incorreta ou Inválida"}},
                      {.Nome = "consulta por RPS",
                       .Caminho = "/ws/consulta/49/11222333000181/33444555000166/77",
                       .RespostaDe = porRps,
                       .RespostaHttp = CodigoISSMap("206"),
                       .MetodoHttp = "GET",
                       .Alvo = "/ws/consulta/49/11222333000181/33444555000166/77",
                       .TipoConteudo = "application/xml",
                       .Erros = {"206: RPS Inválida (Não encontrou a RPS)"}},
                      {.Nome = "consulta: código fora da tabela",
                       .Caminho = "/ws/consulta/49/11222333000181/33444555000166/77",
                       .RespostaDe = porRps,
                       .RespostaHttp = CodigoISSMap("ABC"),
                       .MetodoHttp = "GET",
                       .Alvo = "/ws/consulta/49/11222333000181/33444555000166/77",
                       .TipoConteudo = "application/xml",
                       .Erros = {"ABC: Código de erro não catalogado"}},
                      {.Nome = "consulta: resposta que não é XML",
                       .Caminho = "/ws/consulta/49/11222333000181/33444555000166/77",
                       .RespostaDe = porRps,
                       .RespostaHttp = fakes::Reply::Ok("<html><body>erro", "text/html"),
                       .MetodoHttp = "GET",
                       .Alvo = "/ws/consulta/49/11222333000181/33444555000166/77",
                       .TipoConteudo = "application/xml",
                       .Erros = {"X999: Erro de Conexão: *"}},
                      {.Nome = "consulta sem tomador",
                       .RespostaDe = [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
                         // Without the tomador's CNPJ the consult stops with X127 before any
                         // request.
                         n.ConsultarNFSePorRps("77", "", "");
                         return n.WebService().ConsultaNFSeporRps;
                       },
                       .Erros = {"X127: CNPJ do Tomador não informado."},
                       .Pedidos = 0},
                      {.Nome = "cancelamento",
                       .Caminho = "/ws/cancela/49",
                       .RespostaDe = Cancela(cancelamento),
                       .Preparar =
                           [credenciais](AmbienteDialeto& a) {
                             credenciais(a);
                             // Both saves are on so the letter's request is written out for the
                             // check below.
                             a.nfse.Configuracoes().Geral().Salvar = true;
                             a.nfse.Configuracoes().WebServices().Salvar = true;
                           },
                       .RespostaHttp = CodigoISSMap("100"),
                       .MetodoHttp = "POST",
                       .Alvo = "/ws/cancela/49",
                       .TipoConteudo = "application/xml",
                       // Each value AES-128-ECB (PKCS#7) under "0123456789abcdef", in Base64,
                       // as `openssl enc -aes-128-ecb` gives it.
                       .Corpo = "<cartaCancelamento><cpf_cnpj_pre>8/HsV+mJa1LxVDKBQVOj2g==</cpf_cnpj_pre>"
                                "<cpf_cnpj_tom>q9JkLd2tYEQeKlIdGb3now==</cpf_cnpj_tom><Key>0123456789abcdef</Key>"
                                "<motivoCancelamento>OW31dQYeMMC48QM+J5//xQ==</motivoCancelamento>"
                                "<num_RPS>1GA7IK2RRn/ZOgzR5P7p8A==</num_RPS><pass>cozIPFac+id2ZC4aiJCFag==</pass>"
                                "</cartaCancelamento>",
                       // The letter's key and password are in no saved file.
                       .Conferir =
                           [](AmbienteDialeto& a, const nfse::TNFSeWebserviceResponse&) {
                             const std::string salvo = TextoDosArquivos(a);
                             // The saved letter keeps its Key element, with the value masked as
                             // "***".
                             EXPECT_NE(salvo.find("<Key>***</Key>"), std::string::npos);
                             // The key in clear is left in no saved file.
                             EXPECT_EQ(salvo.find("0123456789abcdef"), std::string::npos);
                           }},
                      {.Nome = "link: o cliente não o oferece",
                       .RespostaDe = [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
                         // The link consult is refused with X999 and sends no request.
                         nfse::TInfConsultaLinkNFSe l;
                         l.NumeroRps = 77;
                         n.ConsultarLinkNFSe(l);
                         return n.WebService().ConsultaLinkNFSe;
                       },
                       .Erros = {"X999: Erro de Conexão: Serviço não implementado para este provedor."},
                       .Pedidos = 0},
                  });
}

}  // namespace
