/*
 * Tests the response records of the web-service operations: what each Clear resets and what it
 * keeps, the shared storage behind XmlEnvio and ArquivoEnvio, the cancellation check, the
 * error-code table and its messages, and the indexed list of event rows. PreencherBase and
 * ConfereBaseLimpa check the base clear, and the derived responses reuse both helpers. A field
 * added to the base clear therefore belongs in both helpers. TWebServices holds one response per
 * operation; some of them clear at construction and Emite does not.
 */
#include "nfse/framework/Respostas.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace nfse {
namespace {

// Fills every field of the base the clear touches, and the three it keeps.
void PreencherBase(TNFSeWebserviceResponse& r) {
  // Chained assignment sets every one of these strings to "x".
  r.Situacao = r.DescSituacao = r.NumeroLote = r.NumeroNota = r.SerieNota = "x";
  r.idNota = r.idRps = r.Link = r.Protocolo = r.NumeroRps = r.SerieRps = r.idEvento = "x";
  r.HtmlRetorno = r.EnvelopeEnvio = r.EnvelopeRetorno = r.ArquivoEnvio = r.ArquivoRetorno = "x";
  r.Sucesso = r.SucessoCanc = true;
  r.Data = 1;
  // tpEvento is given a value other than its cleared value, teCancelamento, so the reset can be
  // seen.
  r.tpEvento = TtpEvento::teBloqueioPorOficio;
  r.nSeqEvento = 3;
  r.Erros.NovoCodigo("X001");
  r.Alertas.New();
  r.Resumos.New();
  r.DataCanc = 2;
  r.CodigoVerificacao = "cv";
  r.NumNotaSubstituidora = "ns";
}

// tpEvento and NumNotaSubstituidora are left out here because derived clears treat them
// differently; ConsultaNFSeporRps empties NumNotaSubstituidora.
void ConfereBaseLimpa(const TNFSeWebserviceResponse& r) {
  for (const std::string* t : {&r.Situacao, &r.DescSituacao, &r.NumeroLote, &r.NumeroNota, &r.SerieNota, &r.idNota,
                               &r.idRps, &r.Link, &r.Protocolo, &r.NumeroRps, &r.SerieRps, &r.idEvento, &r.HtmlRetorno,
                               &r.EnvelopeEnvio, &r.EnvelopeRetorno, &r.ArquivoEnvio, &r.ArquivoRetorno})
    EXPECT_TRUE(t->empty());
  EXPECT_FALSE(r.Sucesso);
  EXPECT_FALSE(r.SucessoCanc);
  EXPECT_EQ(r.Data, 0);
  EXPECT_EQ(r.nSeqEvento, 0);
  // The clear must empty the collections, not just reset their rows.
  EXPECT_EQ(r.Erros.Count(), 0);
  EXPECT_EQ(r.Alertas.Count(), 0);
  EXPECT_EQ(r.Resumos.Count(), 0);
  // Kept by the clear.
  EXPECT_EQ(r.DataCanc, 2);
  EXPECT_EQ(r.CodigoVerificacao, "cv");
}

TEST(Respostas, ClearDaBase) {
  TNFSeWebserviceResponse r;
  PreencherBase(r);
  r.Clear();
  ConfereBaseLimpa(r);
  // The base clears tpEvento to teCancelamento, while ConsultarEvento clears it to teNenhum.
  EXPECT_EQ(r.tpEvento, TtpEvento::teCancelamento);
  EXPECT_EQ(r.NumNotaSubstituidora, "ns");
}

TEST(Respostas, ClearDeCadaOperacao) {
  TWebServices ws;
  {
    auto& r = ws.ConsultaNFSe;
    // Pagina is already 1 before any test code runs, which shows the constructor has cleared the
    // record.
    EXPECT_EQ(r.InfConsultaNFSe.Pagina, 1);  // the constructor clears
    PreencherBase(r);
    r.Metodo = TMetodo::tmConsultarNFSeServicoTomado;
    r.InfConsultaNFSe.CNPJTomador = "123";
    r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcServicoTomado;
    r.InfConsultaNFSe.tpRetorno = TtpRetorno::trPDF;
    r.InfConsultaNFSe.Pagina = 5;
    r.Clear();
    ConfereBaseLimpa(r);
    // The method goes back to the operation's own default, whatever it held before.
    EXPECT_EQ(r.Metodo, TMetodo::tmConsultarNFSe);
    EXPECT_EQ(r.InfConsultaNFSe.CNPJTomador, "");
    EXPECT_EQ(r.InfConsultaNFSe.tpConsulta, TtpConsulta::tcPorNumero);
    EXPECT_EQ(r.InfConsultaNFSe.tpRetorno, TtpRetorno::trXml);
    EXPECT_EQ(r.InfConsultaNFSe.Pagina, 1);
  }
  {
    auto& r = ws.ConsultaLinkNFSe;
    r.InfConsultaLinkNFSe.Pagina = 4;
    r.Metodo = TMetodo::tmTodos;
    r.Clear();
    // The link query's page clears to 0, unlike the 1 used by ConsultaNFSe.
    EXPECT_EQ(r.InfConsultaLinkNFSe.Pagina, 0);
    EXPECT_EQ(r.Metodo, TMetodo::tmConsultarLinkNFSe);
  }
  {
    auto& r = ws.CancelaNFSe;
    r.InfCancelamento.NumeroNFSe = "10";
    r.InfCancelamento.CodMunicipio = 3550308;
    r.RetCancelamento.Sucesso = "S";
    r.RetCancelamento.NotasCanceladas.New();
    r.CodigoVerificacao = "own";
    r.Clear();
    EXPECT_EQ(r.InfCancelamento.NumeroNFSe, "");
    EXPECT_EQ(r.InfCancelamento.CodMunicipio, 0);
    EXPECT_EQ(r.RetCancelamento.Sucesso, "");
    EXPECT_EQ(r.RetCancelamento.NotasCanceladas.Count(), 0);
    // Like the base, the cancellation clear keeps CodigoVerificacao.
    EXPECT_EQ(r.CodigoVerificacao, "own");
  }
  {
    auto& r = ws.SubstituiNFSe;  // the parent's clear
    r.InfCancelamento.MotCancelamento = "m";
    r.PedCanc = "p";
    r.Clear();
    EXPECT_EQ(r.InfCancelamento.MotCancelamento, "");
    EXPECT_EQ(r.PedCanc, "p");
  }
  {
    auto& r = ws.ConsultaNFSeporRps;
    PreencherBase(r);
    // This response declares its own CodigoVerificacao, which hides the base field of the same
    // name.
    r.NumeroRps = r.SerieRps = r.TipoRps = r.CodigoVerificacao = r.CNPJCPFTomador = "y";
    // A positive date with a non-blank reason makes Cancelada true before the clear.
    r.Cancelamento = {5, "motivo"};
    r.Clear();
    for (const std::string* t :
         {&r.NumeroRps, &r.SerieRps, &r.TipoRps, &r.CodigoVerificacao, &r.CNPJCPFTomador, &r.NumNotaSubstituidora})
      EXPECT_TRUE(t->empty());
    EXPECT_FALSE(r.Cancelamento.Cancelada());
    // The derived clear empties only its own field, so the base's "cv" from PreencherBase
    // survives.
    EXPECT_EQ(r.TNFSeWebserviceResponse::CodigoVerificacao, "cv");  // the base's own field stays
  }
  {
    auto& r = ws.Emite;
    EXPECT_EQ(r.ModoEnvio, TmodoEnvio::meAutomatico);  // no clear at construction
    r.MaxRps = r.MinRps = 3;
    r.NomeArq = "n";
    r.Clear();
    // The clear sets meLoteAssincrono, not the meAutomatico the record is constructed with.
    EXPECT_EQ(r.ModoEnvio, TmodoEnvio::meLoteAssincrono);
    EXPECT_EQ(r.MaxRps, 0);
    EXPECT_EQ(r.NomeArq, "");
  }
  {
    auto& r = ws.ConsultarDFe;
    r.NSU = 99;
    r.ChaveNFSe = "k";
    r.Clear();
    // NSU clears to -1, not 0.
    EXPECT_EQ(r.NSU, -1);
    EXPECT_EQ(r.ChaveNFSe, "");
  }
  {
    auto& r = ws.ConsultarParam;
    EXPECT_EQ(r.tpParamMunic, TParamMunic::pmAliquota);
    r.Parametros.push_back("x");
    r.CodigoMunicipio = 1;
    r.Clear();
    // The record is constructed with pmAliquota but clears to pmConvenio.
    EXPECT_EQ(r.tpParamMunic, TParamMunic::pmConvenio);
    EXPECT_TRUE(r.Parametros.empty());
    EXPECT_EQ(r.CodigoMunicipio, 0);
  }
  {
    auto& r = ws.ConsultarEvento;
    r.ChaveNFSe = "k";
    r.nSeqEvento = 2;
    r.Clear();
    EXPECT_EQ(r.tpEvento, TtpEvento::teNenhum);
    EXPECT_EQ(r.nSeqEvento, 0);
    EXPECT_EQ(r.ChaveNFSe, "");
  }
  {
    auto& r = ws.EnviarEvento;
    r.Token = "t";
    r.DataExpiracao = 3;
    r.InfEvento.SetID("ID1");
    r.InfEvento.pedRegEvento.chNFSe = "ch";
    r.Clear();
    EXPECT_EQ(r.Token, "");
    EXPECT_EQ(r.DataExpiracao, 0);
    EXPECT_EQ(r.InfEvento.ID(), "ID1");  // lives as long as the response
    EXPECT_EQ(r.InfEvento.pedRegEvento.chNFSe, "ch");
    // A fresh TInfEvento starts with teCancelamento as its event type.
    EXPECT_EQ(TInfEvento().pedRegEvento.tpEvento, TtpEvento::teCancelamento);
  }
  {
    auto& r = ws.ConsultarSeqRps;
    r.CodCid = "c";
    r.NroUltimoRps = 7;
    r.Clear();
    EXPECT_EQ(r.CodCid, "");
    EXPECT_EQ(r.NroUltimoRps, 0);
  }
  {
    auto& r = ws.GerarToken;
    r.Token = "t";
    r.Clear();
    EXPECT_EQ(r.Token, "");
  }
  {
    auto& r = ws.ConsultaLoteRps;
    r.CodigoVerificacao = "c";
    r.Clear();
    EXPECT_EQ(r.CodigoVerificacao, "");
  }
}

TEST(Respostas, XmlEnvioEArquivoEnvioSaoOMesmoValor) {
  TNFSeWebserviceResponse r;
  // Both names read and write one stored value, so a write through either name is seen through the
  // other.
  r.SetXmlEnvio("<a/>");
  EXPECT_EQ(r.ArquivoEnvio, "<a/>");
  r.ArquivoEnvio = "<b/>";
  EXPECT_EQ(r.XmlEnvio(), "<b/>");
  r.SetXmlRetorno("<c/>");
  EXPECT_EQ(r.ArquivoRetorno, "<c/>");
}

TEST(Respostas, Cancelada) {
  // Cancelada needs a date above zero and a reason with a non-space character. 45000 with text is
  // true; a blank reason, 0 or -1 is false.
  const auto data = [](double d, const char* m) { return TNFSeCancelamento{d, m}.Cancelada(); };
  EXPECT_TRUE(data(45000, "Erro de digitação"));
  EXPECT_FALSE(data(45000, "   "));
  EXPECT_FALSE(data(0, "motivo"));
  EXPECT_FALSE(data(-1, "motivo"));
}

TEST(Respostas, ParametrosDaMensagem) {
  // All eleven fields are filled so that Clear can be seen emptying them.
  TNFSeParamsResponse p{"<x/>", "Tag", "a:", "b:", " xmlns=\"u\"", "", "Id", "1", "S", "M", "C"};
  p.Clear();
  EXPECT_EQ(p.Xml, "");
  EXPECT_EQ(p.TagEnvio, "");
  EXPECT_EQ(p.CodigoVerificacao, "");
}

TEST(Respostas, CodigosDeErro) {
  const struct {
    const char* codigo;
    const char* texto;
  } linhas[] = {
      {"X001", "Serviço não implementado pelo Provedor."},
      {"X002", "Nenhum RPS adicionado ao componente."},
      {"X004", "Nenhum Evento adicionado ao componente"},
      {"X101", "Número do Protocolo não informado."},
      {"X113", "Valor da NFSe não informado."},
      {"X115", "Data Inicial não informada."},
      {"X117", "Código de Verificação/Validação não informado."},
      {"X135", "Número da NFSe Substituta não informado."},
      {"X201", "WebService retornou um XML vazio."},
      {"X202", "Lista de NFSe não encontrada! (ListaNfse)"},
      {"X213", "Não foi retornado nenhum Token."},
      {"X800", "Erro de Validação: "},
      {"X801", "Erro ao Assinar: "},
      {"X802", "Mensagem enviada sem validação: schema não encontrado: "},
      {"X999", "Erro de Conexão: "},
  };
  for (const auto& l : linhas) EXPECT_EQ(DescricaoCodigoErro(l.codigo), l.texto) << l.codigo;
  EXPECT_EQ(DescricaoCodigoErro("X114"), "");  // there is none
  EXPECT_EQ(DescricaoCodigoErro("X003"), "");  // built with the counts
  // The lookup is case-sensitive, so "x001" finds nothing.
  EXPECT_EQ(DescricaoCodigoErro("x001"), "");

  std::set<std::string_view> codigos;
  // Every row of the code table has a unique code and a non-empty description.
  for (const auto& l : kCodigosErroNFSe) {
    EXPECT_TRUE(codigos.insert(l.Codigo).second) << l.Codigo;  // a code appears once
    EXPECT_FALSE(l.Descricao.empty());
  }

  TNFSeEventoCollection erros;
  // The extra text is appended to the table's description: "Erro de Conexão: " plus "tempo
  // esgotado".
  auto& x999 = erros.NovoCodigo("X999", "tempo esgotado");
  EXPECT_EQ(x999.Codigo, "X999");
  EXPECT_EQ(x999.Descricao, "Erro de Conexão: tempo esgotado");
  // Without extra text the description is the table text alone. Each NovoCodigo call adds a row,
  // which gives the count of 2.
  EXPECT_EQ(erros.NovoCodigo("X203").Descricao, "Não foi retornado nenhuma NFSe.");
  EXPECT_EQ(erros.Count(), 2);

  // The first argument is the limit and the second is the current count.
  EXPECT_EQ(TextoRpsAcimaDoMaximo(50, 51),
            "Conjunto de RPS transmitidos (máximo de 50 RPS) excedido. Quantidade atual: 51");
  EXPECT_EQ(TextoRpsAbaixoDoMinimo(2, 1), "Conjunto de RPS transmitidos (mínimo de 2 RPS). Quantidade atual: 1");
}

TEST(Respostas, ListasDeLinhas) {
  TNFSeEventoCollection lista;
  // New appends a row and returns it for filling.
  lista.New().Codigo = "1";
  auto item = std::make_unique<TNFSeEventoCollectionItem>();
  item->Codigo = "0";
  // Inserting at 0 moves the existing row to index 1.
  lista.Insert(0, std::move(item));
  EXPECT_EQ(lista.Items(0).Codigo, "0");
  EXPECT_EQ(lista.Items(1).Codigo, "1");
  // Add returns the new row's index, here 2.
  EXPECT_EQ(lista.Add(std::make_unique<TNFSeEventoCollectionItem>()), 2);
  // With three rows, inserting at 5 or reading index 3 throws EVORuException.
  EXPECT_THROW(lista.Insert(5, std::make_unique<TNFSeEventoCollectionItem>()), EVORuException);
  EXPECT_THROW(lista.Items(3), EVORuException);
}

}  // namespace
}  // namespace nfse
