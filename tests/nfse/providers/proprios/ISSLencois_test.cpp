/*
 * Checks the ISSLencois provider through the dialect harness, over SOAP 1.2 with no client
 * certificate, for issuing, cancelling, refusals and note reading. Requests carry the municipal
 * registration, the WSSenha value as "validacao", and the note escaped as text in "xml". Replies
 * are built by Resposta and answered per SOAP action. The cancellation helpers chain in a fixed
 * order: Cancelar adds the note to the list and calls CancelarComALista, which sets the login
 * before CancelarNFSe. The cancellation tests check how the returned note is matched to the notes
 * the list already holds.
 */
#include "nfse/providers/proprios/ISSLencois.h"

#include <gtest/gtest.h>

#include "nfse/framework/WebserviceNFSe.h"
#include "nfse/providers/proprios/ProvedoresSoapProprios.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {
namespace proprios_ISSLencois_test {

using testnfse::TConsultaPrograma;
using R = const TNFSeWebserviceResponse&;

// Namespace of the fake service. It is also the prefix of each SOAP action, such as kNs +
// "GerarNotaFiscal".
const std::string kNs = "http://lencois.teste/ws/";

// Unlike the DSF cases, this one turns off the client certificate and uses SOAP 1.2.
const testnfse::TCasoDialeto kLencois{
    .Pasta = "lencois",
    .Provedor = "ISSLencois",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderISSLencois",
    .Acao = "",
    .SecaoExtra = "ProNameSpace=" + kNs + "\nHomNameSpace=" + kNs + "\n",
    .CertificadoCliente = false,
    .Soap12 = true,
};

// Fixture note used by the issue reply and by the field-by-field reader test.
std::string Nota() { return testsupport::ReadFileBytes(testsupport::Fixture("nfse/lencois/nota.xml")); }

// The service's document escaped in the operation's result (SOAP 1.2).
std::string Resposta(const std::string& AOperacao, const std::string& ADocumento) {
  // The reply elements are unprefixed, and their default namespace is kNs.
  return "<" + AOperacao + "Response xmlns=\"" + kNs + "\"><" + AOperacao + "Result>" + EscaparTextoXml(ADocumento) +
         "</" + AOperacao + "Result></" + AOperacao + "Response>";
}

// The password value appears in requests as apl2:validacao. TestarSegredosForaDosArquivos looks
// for it in the saved files.
void Login(TVORuNFSe& n) { n.Configuracoes().Geral().Emitente.WSSenha = "val-1"; }

// The cancellation of note 2024000123 (RPS 77), logged in, with the notes
// the list holds.
void CancelarComALista(TVORuNFSe& n) {
  // The login must be set before CancelarNFSe, because the request carries it as validacao.
  Login(n);
  n.Configuracoes().Geral().ConsultaAposCancelar = false;
  TInfCancelamento c;
  c.NumeroNFSe = "2024000123";
  // NumeroRps and DataEmissaoNFSe become the PASNF group's Numero 77 and Data 2024-03-15.
  // CodCancelamento "2" becomes CodigoCancelamento.
  c.NumeroRps = 77;
  c.DataEmissaoNFSe = platform::EncodeDate(2024, 3, 15);
  c.MotCancelamento = "Erro";
  c.CodCancelamento = "2";
  c.CodVerificacao = "LP-55";
  n.CancelarNFSe(c);
}
// The same with the note in the list.
void Cancelar(TVORuNFSe& n) {
  // A note with the cancelled number, so the reply's note has a match in the list.
  n.NotasFiscais().New().NFSe().Numero = "2024000123";
  CancelarComALista(n);
}
// The service's answer to it: the note cancelled, its issuer not named.
void ResponderCancelada(testnfse::AmbienteDialeto& a) {
  // The answer is bound to the cancel action at the case's path. The note's Prestador is empty,
  // which the cancellation tests rely on to leave the issuer unnamed.
  a.servico.Responder(a.caso.Caminho, kNs + "CancelarNotaFiscal",
                      fakes::FakeNFSe::Soap12(Resposta("CancelarNotaFiscal",
                                                       "<Retorno><url>u</url><Nota><CodigoValidacao>LP-55"
                                                       "</CodigoValidacao><Numero>2024000123</Numero><Prestador/>"
                                                       "<Cancelamento><PAS><DataGeracao>2024-03-20</DataGeracao></PAS>"
                                                       "<DataCancelamento>2024-03-20</DataCancelamento></Cancelamento>"
                                                       "</Nota></Retorno>")));
}

// The same four query kinds as the DSF family are refused without a request.
TEST(DialetoISSLencois, ConsultasRecusadas) {
  testnfse::TestarConsultasRecusadas(kLencois, {TConsultaPrograma::Periodo, TConsultaPrograma::PrestadoPorNumero,
                                                TConsultaPrograma::ServicoTomado, TConsultaPrograma::TomadoPorTomador});
}

TEST(DialetoISSLencois, ClassePorVersao) {
  // Both 1.00 and 2.00 map to the one ISSLencois class.
  testnfse::TestarClassesPorVersao(kLencois,
                                   {{"1.00", "TVORuNFSeProviderISSLencois"}, {"2.00", "TVORuNFSeProviderISSLencois"}});
}

// The password goes in every request but into no saved file.
TEST(DialetoISSLencois, SenhaForaDosArquivosSalvos) {
  // The cancellation is the action whose saved files are searched for "val-1".
  testnfse::TestarSegredosForaDosArquivos(
      kLencois,
      [](testnfse::AmbienteDialeto& a) { Cancelar(a.nfse); },
      {"val-1"});
}

TEST(DialetoISSLencois, Operacoes) {
  // Every case sets Acao, because the fake answers by SOAP action under SOAP 1.2.
  testnfse::TestarOperacoes(
      kLencois,
      {{.Metodo = nfse::TMetodo::tmGerar,
        .Nome = "emissão",
        .Acao = kNs + "GerarNotaFiscal",
        .Trechos = {"<apl2:GerarNotaFiscal><apl2:inscricaoMunicipal>12345</apl2:inscricaoMunicipal><apl2:validacao>"
                    "val-1</apl2:validacao><apl2:xml>&lt;Nota xmlns=\"NotaFiscal-Geracao.xsd\"&gt;"
                    "&lt;InscricaoMunicipal&gt;"},
        .Executar =
            [](TVORuNFSe& n) {
              // Login comes before issuing, so the request's validacao holds "val-1".
              Login(n);
              TNotaFiscal& nota = n.NotasFiscais().New();
              nota.NFSe().IdentificacaoRps.Numero = "77";
              nota.NFSe().DataEmissao = platform::EncodeDate(2024, 3, 14);
              // Unit mode sends one note through GerarNotaFiscal. The "9" is not among the
              // fragments.
              n.Emitir("9", TmodoEnvio::meUnitario);
            },
        .Retorno = Resposta("GerarNotaFiscal",
                            "<Retorno xmlns=\"NotaFiscal-Geracao.xsd\"><url>https://lp.teste/n?a=1"
                            "</url>" +
                                Nota() + "</Retorno>"),
        .Verificar =
            [](TVORuNFSe& n) {
              // The first error's description is printed if the issue fails, so a parsing failure
              // is visible.
              R r = n.WebService().Emite;
              EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
              // The note number and code come from the fixture note in the reply, the RPS 77
              // matches the request, and the link comes from the reply's url element.
              EXPECT_EQ(r.NumeroNota + "|" + n.WebService().Emite.CodigoVerificacao + "|" + r.NumeroRps + "|" + r.Link,
                        "2024000123|LP-55|77|https://lp.teste/n?a=1");
              ASSERT_EQ(n.NotasFiscais().Count(), 1);
              // The link is also copied onto the note in the component's list.
              EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Link, "https://lp.teste/n?a=1");
            }},
       {.Metodo = nfse::TMetodo::tmCancelarNFSe,
        .Nome = "cancelamento",
        .Acao = kNs + "CancelarNotaFiscal",
        .Trechos =
            {"<apl2:CancelarNotaFiscal><apl2:inscricao>12345</apl2:inscricao><apl2:validacao>val-1"
             "</apl2:validacao><apl2:xml>&lt;Nota xmlns=\"NotaFiscal-Cancelamento.xsd\"&gt;&lt;Versao&gt;1.1"
             "&lt;/Versao&gt;&lt;InscricaoMunicipal&gt;12345&lt;/InscricaoMunicipal&gt;&lt;PASNF&gt;&lt;Numero&gt;"
             "77&lt;/Numero&gt;&lt;Data&gt;2024-03-15&lt;/Data&gt;&lt;/PASNF&gt;&lt;NotaNumero&gt;2024000123"
             "&lt;/NotaNumero&gt;&lt;CodigoValidacao&gt;LP-55&lt;/CodigoValidacao&gt;&lt;DescricaoCancelamento&gt;"
             "Erro&lt;/DescricaoCancelamento&gt;&lt;CodigoCancelamento&gt;2&lt;/CodigoCancelamento&gt;"
             "&lt;/Nota&gt;</apl2:xml></apl2:CancelarNotaFiscal>"},
        .Executar = Cancelar,
        .Retorno = Resposta("CancelarNotaFiscal",
                            "<Retorno><url>u</url><Nota><CodigoValidacao>LP-55</CodigoValidacao><Numero>2024000123"
                            "</Numero><Prestador/><Cancelamento><PAS><DataGeracao>2024-03-20</DataGeracao>"
                            "<DataProcessamento>2024-03-20T10:00:00</DataProcessamento></PAS><DataCancelamento>"
                            "2024-03-20</DataCancelamento></Cancelamento></Nota></Retorno>"),
        .Verificar =
            [](TVORuNFSe& n) {
              // The reply's PAS group has a DataProcessamento with a time, unlike the
              // ResponderCancelada answer.
              R r = n.WebService().CancelaNFSe;
              EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
              const auto& c = n.WebService().CancelaNFSe.RetCancelamento;
              // Situacao and Sucesso are expected as fixed texts. Only NumeroNota comes from the
              // reply.
              EXPECT_EQ(c.Situacao + "|" + c.Sucesso + "|" + c.NumeroNota,
                        "Nota Cancelada|NFS-e Cancelada com Sucesso|2024000123");
              // DataHora takes its time from DataProcessamento (10:00). DataCancelamento has no
              // time part.
              EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", c.DataHora), "2024-03-20 10:00");
              // The note's SituacaoNfse stays snNormal even though NfseCancelamento.Sucesso is
              // set.
              EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().SituacaoNfse, TStatusNFSe::snNormal);
              EXPECT_TRUE(n.NotasFiscais().Items(0).NFSe().NfseCancelamento.Sucesso);
            }},
       {.Nome = "emissão recusada",
        .Acao = kNs + "GerarNotaFiscal",
        .Trechos = {"<apl2:GerarNotaFiscal>"},
        .Executar =
            [](TVORuNFSe& n) {
              // No Login, and no emission date, in this case. The reply decides the outcome.
              TNotaFiscal& nota = n.NotasFiscais().New();
              nota.NFSe().IdentificacaoRps.Numero = "78";
              // The error item's Descricao is empty, while the item's own text holds "Senha
              // inválida".
              n.Emitir("9", TmodoEnvio::meUnitario);
            },
        .Retorno = Resposta("GerarNotaFiscal",
                            "<Erros><Erro><Codigo>10</Codigo><Descricao></Descricao>"
                            "<AvisoTecnico>ver</AvisoTecnico>Senha inválida</Erro></Erros>"),
        .Verificar =
            [](TVORuNFSe& n) {
              R r = n.WebService().Emite;
              EXPECT_FALSE(r.Sucesso);
              ASSERT_EQ(r.Erros.Count(), 1);
              // AvisoTecnico is reported as the correction ("ver") next to code 10.
              EXPECT_EQ(r.Erros.Items(0).Codigo + "|" + r.Erros.Items(0).Correcao, "10|ver");
              EXPECT_NE(r.Erros.Items(0).Descricao.find("Senha inválida"), std::string::npos);
              // The refused note keeps an empty number.
              EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "");
            }}});
}

// The cancelled note goes into the list's note of its number; a list
// without it keeps its notes untouched and gets the cancelled note as a new
// one, and the cancellation stays successful.
TEST(DialetoISSLencois, CancelamentoSemANotaNaLista) {
  // Each case lists the note numbers the list holds before cancelling.
  struct Caso {
    const char* nome;
    std::vector<std::string> numeros;
  };
  // An empty list and a list with only another number both lack note 2024000123.
  for (const Caso& caso : {Caso{"lista vazia", {}}, Caso{"outra nota na lista", {"999"}}}) {
    SCOPED_TRACE(caso.nome);
    testnfse::AmbienteDialeto a(kLencois);
    ResponderCancelada(a);
    // Only the number is set on these notes. They are expected unchanged after the cancel.
    for (const std::string& numero : caso.numeros) a.nfse.NotasFiscais().New().NFSe().Numero = numero;
    CancelarComALista(a.nfse);
    R r = a.nfse.WebService().CancelaNFSe;
    EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
    // The existing notes stay and the cancelled note is added, so 0 gives 1 and 1 gives 2.
    ASSERT_EQ(a.nfse.NotasFiscais().Count(), static_cast<int>(caso.numeros.size()) + 1);
    for (std::size_t i = 0; i < caso.numeros.size(); ++i)
      EXPECT_EQ(a.nfse.NotasFiscais().Items(static_cast<int>(i)).NFSe().Numero, caso.numeros[i]);
    // The added note is expected at the end of the list.
    const TNFSe& cancelada = a.nfse.NotasFiscais().Items(a.nfse.NotasFiscais().Count() - 1).NFSe();
    EXPECT_EQ(cancelada.Numero, "2024000123");
    EXPECT_TRUE(cancelada.NfseCancelamento.Sucesso);
  }
}

// The cancelled note names no issuer; with notes of its number of two
// issuers in the list, it goes into the note of the request's issuer (the
// component's); when neither is the request's, or both are, no note
// changes, an alert says why and the cancellation stays successful.
TEST(DialetoISSLencois, CancelamentoDeNumeroDeDoisPrestadores) {
  // Two notes share number 2024000123 but have different issuers. Each case sets the component's
  // CNPJ and what each note should show afterwards.
  struct Caso {
    const char* nome;
    std::string emitente;        // the component's issuer
    std::vector<bool> cancelada;  // per note of the list, in its order
  };
  // Issuers of the two list notes, in list order. Caso::cancelada uses the same order.
  const std::vector<std::string> prestadores{"44555666000172", "11222333000181"};
  // Two cases pick one list note by the component's CNPJ. In the third case the CNPJ matches
  // neither note.
  for (const Caso& caso : {Caso{"o da requisição é o segundo", "11222333000181", {false, true}},
                           Caso{"o da requisição é o primeiro", "44555666000172", {true, false}},
                           Caso{"nenhum é o da requisição", "99888777000166", {false, false}}}) {
    SCOPED_TRACE(caso.nome);
    testnfse::AmbienteDialeto a(kLencois);
    ResponderCancelada(a);
    for (const std::string& cnpj : prestadores) {
      TNFSe& n = a.nfse.NotasFiscais().New().NFSe();
      n.Numero = "2024000123";
      n.Prestador.IdentificacaoPrestador.CpfCnpj = cnpj;
    }
    // Only the CNPJ is set per case, and the municipal registration is cleared on the next line,
    // so the registration cannot match either note.
    a.nfse.Configuracoes().Geral().Emitente.CNPJ = caso.emitente;
    a.nfse.Configuracoes().Geral().Emitente.InscMun.clear();
    CancelarComALista(a.nfse);
    R r = a.nfse.WebService().CancelaNFSe;
    EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
    // No note is added or removed in any case, because both list notes have the returned number.
    ASSERT_EQ(a.nfse.NotasFiscais().Count(), 2);
    for (std::size_t i = 0; i < prestadores.size(); ++i) {
      const TNFSe* n = nullptr;
      // The notes are found by CNPJ, not by position, so a reordered list still checks the right
      // issuer, and a lost note shows up as a null.
      for (int j = 0; j < 2; ++j)
        if (a.nfse.NotasFiscais().Items(j).NFSe().Prestador.IdentificacaoPrestador.CpfCnpj == prestadores[i])
          n = &a.nfse.NotasFiscais().Items(j).NFSe();
      EXPECT_TRUE(n) << "nota do prestador " << prestadores[i] << " perdida";
      if (n) {
        EXPECT_EQ(n->NfseCancelamento.Sucesso, caso.cancelada[i]) << prestadores[i];
      }
    }
    // In the first two cases one note changes. In the third case neither does.
    const bool alterada = caso.cancelada[0] || caso.cancelada[1];
    std::vector<std::string> porque;
    // Only X214 lines are kept, so other alerts do not affect the comparison.
    for (const std::string& l : testnfse::Linhas(r.Alertas))
      if (l.starts_with("X214")) porque.push_back(l);
    const std::string x214 =
        "X214: A nota devolvida não identifica o prestador e corresponde a mais de uma nota da lista, sem que o "
        "emitente da requisição indique qual: nenhuma nota foi alterada: NFS-e 2024000123";
    // X214 is expected exactly once when no note changed, and never when one did.
    EXPECT_EQ(porque, alterada ? std::vector<std::string>{} : std::vector<std::string>{x214});
  }
}

// The cancellation's checks, first failure only.
TEST(DialetoISSLencois, CancelamentoIncompleto) {
  // The query after cancelling is turned off, so the checks alone decide the result.
  testnfse::AmbienteDialeto a(kLencois);
  a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  TInfCancelamento c;
  // Only the note number is set, without the RPS number, date or code, so the expected single
  // error names the missing RPS number.
  c.NumeroNFSe = "1";
  a.nfse.CancelarNFSe(c);
  const auto& r = a.nfse.WebService().CancelaNFSe;
  ASSERT_EQ(r.Erros.Count(), 1);
  // The description ends in " - PAS", naming the group the missing value belongs to.
  EXPECT_EQ(r.Erros.Items(0).Codigo + "|" + r.Erros.Items(0).Descricao, "X102|Número do RPS não informado. - PAS");
  // A failed check stops the cancellation before any request is sent.
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

TEST(LeitorISSLencois, NotaCampoACampo) {
  // Only the reader runs: the fixture is loaded straight into the list.
  testnfse::AmbienteDialeto a(kLencois);
  a.nfse.NotasFiscais().LoadFromString(Nota(), false);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  const auto& v = n.Servico.Valores;
  using testnfse::Dinheiro;
  auto data = [](TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd hh:nn", d); };
  // RetencoesFederais 59.00 is the sum 6.50 + 30.00 + 12.50 + 0.00 + 10.00. ValorLiquidoNfse
  // 941.00 is 1000.00 less those 59.00, and ValorIss 30.00 is 3% of the 1000.00 base.
  const std::vector<std::pair<std::string, std::string>> campos{
      {std::to_string(n.SituacaoNfse == TStatusNFSe::snNormal) + std::to_string(n.StatusRps == TStatusRPS::srNormal),
       "11"},
      {n.Numero + "|" + n.CodigoVerificacao, "2024000123|LP-55"},
      {data(n.DataEmissao) + "|" + data(n.Competencia), "2024-03-15 00:00|2024-03-15 00:00"},
      {n.Prestador.IdentificacaoPrestador.CpfCnpj + "|" + n.Prestador.IdentificacaoPrestador.InscricaoMunicipal + "|" +
           n.Prestador.RazaoSocial + "|" + n.Prestador.NomeFantasia,
       "11222333000181|12345|Empresa Teste Ltda|Teste"},
      {std::to_string(n.OptanteSimplesNacional == TnfseSimNao::snNao), "1"},
      {n.Prestador.Endereco.Endereco + "|" + n.Prestador.Endereco.Numero + "|" + n.Prestador.Endereco.Complemento +
           "|" + n.Prestador.Endereco.Bairro + "|" + n.Prestador.Endereco.CodigoMunicipio + "|" +
           n.Prestador.Endereco.xMunicipio + "|" + n.Prestador.Endereco.UF + "|" + n.Prestador.Endereco.CEP + "|" +
           std::to_string(n.Prestador.Endereco.CodigoPais) + "|" + n.Prestador.Endereco.xPais,
       "Rua XV|10|sala|Centro|3526803|Lençóis Paulista|SP|18680000|1058|BRASIL"},
      {n.OrgaoGerador.CodigoMunicipio + "|" + n.OrgaoGerador.Uf + "|" + std::to_string(n.Servico.MunicipioIncidencia),
       "3526803|SP|3526803"},
      {n.Servico.ItemListaServico + "|" + n.Servico.xItemListaServico + "|" + n.Servico.CodigoMunicipio,
       "17.01|Assessoria|3526803"},
      {n.IdentificacaoRps.Numero + "|" + data(n.DataEmissaoRps) + "|" + data(n.dhRecebimento),
       "77|2024-03-14 00:00|2024-03-15 08:20"},
      {n.Servico.Discriminacao, "Assessoria\r\nmensal"},
      {n.Tomador.IdentificacaoTomador.CpfCnpj + "|" + n.Tomador.IdentificacaoTomador.InscricaoMunicipal + "|" +
           n.Tomador.RazaoSocial + "|" + n.Tomador.Contato.Email,
       "33444555000166|7788|Cliente Lençóis|cliente@exemplo.com"},
      {n.Tomador.Endereco.CodigoMunicipio + "|" + n.Tomador.Endereco.Endereco + "|" + n.Tomador.Endereco.Numero + "|" +
           n.Tomador.Endereco.Complemento + "|" + n.Tomador.Endereco.Bairro + "|" + n.Tomador.Endereco.xMunicipio +
           "|" + n.Tomador.Endereco.UF + "|" + n.Tomador.Endereco.CEP,
       "3550308|Av. Paulista|1000|cj 5|Bela Vista|São Paulo|SP|01310000"},
      // A legal person of another municipality.
      {std::to_string(n.Tomador.IdentificacaoTomador.Tipo == TTipoPessoa::tpPJforaMunicipio), "1"},
      {Dinheiro(v.BaseCalculo) + "|" + Dinheiro(v.ValorIss) + "|" + Dinheiro(v.ValorServicos) + "|" +
           Dinheiro(v.ValorDeducoes) + "|" + Dinheiro(v.Aliquota),
       "1000.00|30.00|1000.00|0.00|3.00"},
      // The retained PIS and COFINS replace the plain ones.
      {Dinheiro(v.ValorPis) + "|" + Dinheiro(v.ValorCofins) + "|" + Dinheiro(v.ValorIr) + "|" + Dinheiro(v.ValorInss) +
           "|" + Dinheiro(v.ValorCsll) + "|" + Dinheiro(v.RetencoesFederais),
       "6.50|30.00|12.50|0.00|10.00|59.00"},
      {Dinheiro(v.ValorLiquidoNfse) + "|" + Dinheiro(v.ValorTotalNotaFiscal), "941.00|1000.00"},
      {std::to_string(n.NfseCancelamento.Sucesso), "0"},
      {n.InformacoesComplementares, "Contrato 12\r\nParcela\r\n1"},
      {n.NomeArq, "2024000123-nfse.xml"},
  };
  // The index in the message identifies which pair of campos failed.
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
}

// A note without its issuer or its cancellation group cannot be read; a
// text with "PASNF" is an RPS.
TEST(LeitorISSLencois, GruposObrigatoriosERps) {
  // The first load must fail, and the second shows which texts are read as an RPS.
  testnfse::AmbienteDialeto a(kLencois);
  // This note has Numero and an empty Cancelamento but no Prestador, so reading it must throw.
  EXPECT_ANY_THROW(a.nfse.NotasFiscais().LoadFromString("<Nota><Numero>1</Numero><Cancelamento/></Nota>", false));
  // The list is cleared after the throw, so Items(0) below is the RPS and not anything left over.
  a.nfse.NotasFiscais().Clear();
  // The PASNF group marks this text as an RPS, and its Numero 5 becomes the note number.
  a.nfse.NotasFiscais().LoadFromString(
      "<Nota><InscricaoMunicipal>12345</InscricaoMunicipal><PASNF><Numero>5</Numero><Data>2024-03-01</Data></PASNF>"
      "<Tomador><CPF_CNPJ>12345678909</CPF_CNPJ><Nome>Ana</Nome></Tomador><Email>ana@x.com</Email>"
      "<ValorTotal>10.00</ValorTotal><RecolhimentoFora><Obrigacao>1</Obrigacao><Aliquota>2.5</Aliquota>"
      "</RecolhimentoFora></Nota>",
      false);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  // tpXML is set by the reader from the text's content, not by the caller.
  EXPECT_EQ(n.tpXML, TtpXML::txmlRPS);
  EXPECT_EQ(n.Numero + "|" + n.Tomador.RazaoSocial + "|" + n.Tomador.Contato.Email, "5|Ana|ana@x.com");
  // RecolhimentoFora with Obrigacao 1 makes the taker responsible for withholding, and its
  // Aliquota 2.5 becomes the note's rate.
  EXPECT_EQ(n.Servico.ResponsavelRetencao, TnfseResponsavelRetencao::rtTomador);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.Aliquota, 2.5);
}

}  // namespace proprios_ISSLencois_test
}  // namespace
}  // namespace nfse
