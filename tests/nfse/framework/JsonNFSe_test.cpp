// The JSON toolkit of the own layouts: parsing a reply, members by path,
// typed reads, message lists by a table of member names, request texts.
#include "nfse/framework/JsonNFSe.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/DateTime.h"

namespace nfse::json {
namespace {

// LerJson accepts any JSON, arrays included, and surrounding spaces are allowed. LerObjetoJson
// also rejects "[1]" because it is not an object.
TEST(JsonNFSe, RespostaQueNaoEJsonLevantaComOInicioDoTexto) {
  EXPECT_EQ(LerJson("[1,2]").size(), 2u);
  EXPECT_EQ(LerObjetoJson(" {\"a\":1} ").at("a"), 1);
  // Empty text, HTML, a cut object and an array all raise one message that ends with the text
  // received.
  for (const std::string ruim : {"", "<html>erro</html>", "{\"a\":", "[1]"}) {
    try {
      LerObjetoJson(ruim);
      ADD_FAILURE() << "sem exceção: " << ruim;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), "O WebService não retornou um JSON válido: " + ruim);
    }
  }
  // For a 300-character reply, the message quotes only its first 200 characters.
  const std::string longo(300, 'x');
  try {
    LerJson(longo);
    ADD_FAILURE() << "sem exceção";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "O WebService não retornou um JSON válido: " + longo.substr(0, 200));
  }
}

TEST(JsonNFSe, MembrosPorCaminhoELeiturasTipadas) {
  const TJson j = TJson::parse(R"({"retorno":{"notas":[{"numero":"12","valor":10.5,"ok":true},
                                  {"numero":13,"valor":"1.234,56","data":"2024-03-05T14:30:00"}],
                                  "vazio":null,"grande":18446744073709551615,"neg":-4,"mini":1e-5}})");
  // Paths split on "/", and a number indexes an array. An index past the end, a name used on an
  // array, a missing member along the way, or an empty path each yield nullptr.
  ASSERT_NE(MembroJson(j, "retorno/notas/1"), nullptr);
  EXPECT_EQ(MembroJson(j, "retorno/notas/2"), nullptr);
  EXPECT_EQ(MembroJson(j, "retorno/notas/x"), nullptr);
  EXPECT_EQ(MembroJson(j, "retorno/ausente/y"), nullptr);
  EXPECT_EQ(MembroJson(j, ""), nullptr);

  // Numbers and booleans come back as their JSON text; 18446744073709551615 keeps every digit.
  // null, arrays and missing members give "".
  EXPECT_EQ(TextoJson(j, "retorno/notas/0/numero"), "12");
  EXPECT_EQ(TextoJson(j, "retorno/notas/1/numero"), "13");
  EXPECT_EQ(TextoJson(j, "retorno/notas/0/ok"), "true");
  EXPECT_EQ(TextoJson(j, "retorno/notas/0/valor"), "10.5");
  EXPECT_EQ(TextoJson(j, "retorno/grande"), "18446744073709551615");
  EXPECT_EQ(TextoJson(j, "retorno/neg"), "-4");
  EXPECT_EQ(TextoJson(j, "retorno/vazio"), "");
  EXPECT_EQ(TextoJson(j, "retorno/notas"), "");  // an array is no text
  EXPECT_EQ(TextoJson(j, "retorno/ausente"), "");

  // A text in the "1.234,56" form reads as 1234.56, and the text "12" reads as 12. A boolean reads
  // as 0.
  EXPECT_DOUBLE_EQ(NumeroJson(j, "retorno/notas/0/valor"), 10.5);
  EXPECT_DOUBLE_EQ(NumeroJson(j, "retorno/notas/1/valor"), 1234.56);
  EXPECT_DOUBLE_EQ(NumeroJson(j, "retorno/mini"), 1e-5);
  EXPECT_DOUBLE_EQ(NumeroJson(j, "retorno/notas/0/numero"), 12);
  EXPECT_DOUBLE_EQ(NumeroJson(j, "retorno/notas/0/ok"), 0);

  // ISO date-time text becomes the date plus the time of day. Text that is not a date, or a
  // missing member, gives 0.
  EXPECT_EQ(DataHoraJson(j, "retorno/notas/1/data"),
            platform::EncodeDate(2024, 3, 5) + platform::EncodeTime(14, 30, 0, 0));
  EXPECT_EQ(DataHoraJson(j, "retorno/notas/0/numero"), 0);
  EXPECT_EQ(DataHoraJson(j, "retorno/ausente"), 0);
}

TEST(JsonNFSe, MensagensPorTabelaDeNomes) {
  // Of the five entries under "erros", only the three objects that have a code or a message become
  // messages; {"outro":"nada"} and the bare string are skipped.
  const TJson j = TJson::parse(R"({"erros":[{"codigo":"E1","mensagem":"um","correcao":"c"},
                                  {"codigo":2},{"mensagem":"sem código"},{"outro":"nada"},"texto"],
                                  "erro":{"cod":"E9","texto":"só um"}})");
  TNFSeEventoCollection erros;
  // With only the list name given, the members read are "codigo", "mensagem" and "correcao".
  LerListaMensagensJson(j, erros, {.Lista = "erros"});
  ASSERT_EQ(erros.Count(), 3);
  EXPECT_EQ(erros.Items(0).Codigo, "E1");
  EXPECT_EQ(erros.Items(0).Descricao, "um");
  EXPECT_EQ(erros.Items(0).Correcao, "c");
  EXPECT_EQ(erros.Items(1).Codigo, "2");
  EXPECT_EQ(erros.Items(2).Descricao, "sem código");
  // A single object, rather than an array, is read as one message, and it is appended after the
  // three already there.
  LerListaMensagensJson(j, erros, {.Lista = "erro", .Codigo = "cod", .Mensagem = "texto"});
  ASSERT_EQ(erros.Count(), 4);
  EXPECT_EQ(erros.Items(3).Codigo, "E9");
  EXPECT_EQ(erros.Items(3).Descricao, "só um");
  LerListaMensagensJson(j, erros, {.Lista = "ausente"});
  EXPECT_EQ(erros.Count(), 4);
}

TEST(JsonNFSe, TextoDoPedidoNaOrdemEscritaSemBytesQueNaoSaoUtf8) {
  // Members come out in the order they were written, not sorted. Quotes and newlines are escaped.
  EXPECT_EQ(EscreverJson({{"texto", "ação \"x\"\n"}, {"numero", 12}}),
            "{\"texto\":\"ação \\\"x\\\"\\n\",\"numero\":12}");
  // Each of the two bytes that are not valid UTF-8 becomes one replacement character, EF BF BD.
  EXPECT_EQ(EscreverJson({{"a", std::string("a\xE7\xE3o")}}), "{\"a\":\"a\xEF\xBF\xBD\xEF\xBF\xBDo\"}");
}

}  // namespace
}  // namespace nfse::json
