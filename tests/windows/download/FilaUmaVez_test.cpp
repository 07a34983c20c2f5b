// A note whose row is in the queue already, complete but still without a
// manifest, comes again in the distribution: its acknowledgement goes into
// that row, and nothing else of the note is queued (its summary adds no
// second row when the acknowledgement fails).
#include <gtest/gtest.h>

#include <string>

#include "DownloadFixture.h"
#include "platform/Base64.h"

namespace downloadtest {
namespace {
namespace download_FilaUmaVez_test {

const std::string kFornecedor = "61585865000151";

class FilaUmaVez : public DownloadTest {};

TEST_F(FilaUmaVez, ANoteQueuedWithoutManifestTakesItsAcknowledgementInItsRow) {
  const struct {
    const char* nome;
    TRetornoEvento retorno;
    const char* manifesto;  // of the note's row afterwards
  } casos[] = {
      {"ciência registrada", {135, "Evento registrado e vinculado a NF-e"}, "C"},
      {"ciência já registrada por outra estação", {573, "Rejeição: Duplicidade de evento"}, "D"},
      {"ciência recusada", {999, "Rejeição: erro não catalogado"}, "S"},
  };
  int numero = 610;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    dados = NovaEmpresa();
    const std::string chave = Chave(kFornecedor, ++numero);
    TRestEntityTrelvano seq("", "", false);
    using platform::TFieldType;
    const std::string id = std::to_string(seq.getID("GERA_ID_PROCESSAMENTO"));
    Insere("NFE_PROCESSAMENTO", {{"NFPROC_ID", TFieldType::ftInteger, id},
                                 {"NFPROC_FK_EMPRESA", TFieldType::ftInteger, Id()},
                                 {"NFPROC_CHAVE", TFieldType::ftString, chave},
                                 {"NFPROC_TIPO", TFieldType::ftString, "N"},
                                 {"NFPROC_SITUACAO_NFE", TFieldType::ftInteger, "1"},
                                 {"NFPROC_REGISTRO_PROCESSADO", TFieldType::ftString, "N"},
                                 {"NFPROC_SITUACAO_MANIFESTO", TFieldType::ftString, "S"},
                                 {"NFPROC_XML", TFieldType::ftBlob, "<nfeProc>" + chave + "</nfeProc>"}});
    NovoControle();
    nfeConsulta->distribuicao = {
        Lote(138, "1", "1", {ResumoNFe("1", chave, kFornecedor, "FORNECEDOR", platform::Now() - 1)})};
    nfeCiencia->eventos = {c.retorno};
    TOpcoesConsulta o;
    o.ConsultarCTe = false;
    const std::string log = Executa(o);
    const std::string sql = "SELECT * FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id();
    EXPECT_EQ(ContaLinhas(sql), 1) << log;
    EXPECT_EQ(Valor(sql, "NFPROC_ID"), id);
    EXPECT_EQ(Valor(sql, "NFPROC_SITUACAO_MANIFESTO"), c.manifesto);
    EXPECT_EQ(Valor(sql, "NFPROC_REGISTRO_PROCESSADO"), "N");
    EXPECT_EQ(platform::DecodeBase64(Valor(sql, "NFPROC_XML")), "<nfeProc>" + chave + "</nfeProc>");
    controle.reset();
  }
}

}  // namespace download_FilaUmaVez_test
}  // namespace
}  // namespace downloadtest
