#pragma once
// The suite's central stand-in with the demo data, plus rows the management
// tests need: documents of company 1 that must never show in company 2's
// lists (same numbers and issuer names as company 2's notes), and a note of
// company 2 without a stored XML.
#include <gtest/gtest.h>

#include <string>

#include "platform/DateTime.h"
#include "support/CentralFixture.h"
#include "support/CentralRows.h"

namespace gerenciarteste {

inline std::string Agora(double diasAtras = 0) {
  return platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", platform::Now() - diasAtras);
}

inline void Insere(const std::string& tabela, const std::string& chave, const testsupport::TCampos& campos) {
  const std::string r = testsupport::InsereLinha(tabela, chave, campos);
  ASSERT_NE(r.find("Sucess:"), std::string::npos) << tabela << ": " << r;
}

// A 44-digit key ending in the id.
inline std::string ChaveDe(std::int64_t id) {
  const std::string fim = std::to_string(id);
  return "3525" + std::string(40 - fim.size(), '1') + fim;
}

inline testsupport::TCampos Nota(std::int64_t id, std::int64_t empresa, const char* tipo, const char* numero,
                                 const char* manifesto) {
  return {{"NFE_ID", id},
          {"NFE_FK_EMPRESA", empresa},
          {"NFE_NUMERO", numero},
          {"NFE_SERIE", "1"},
          {"NFE_CHAVE", ChaveDe(id)},
          {"NFE_DATA_EMISSAO", Agora(0.01)},
          {"NFE_DATA_CADASTRO", Agora(0.01)},
          {"NFE_SITUACAO", "A"},
          {"NFE_SIT_MANIFESTO", manifesto},
          {"NFE_TIPO", tipo},
          {"NFE_TOMADOR_CTE", "S"},
          {"NFE_RAZAO_EMIT", "PAULISTA FIXADORES DA OUTRA EMPRESA"},
          {"NFE_VALOR", "10.5"}};
}

// Id and number of company 2's note without XML.
inline constexpr std::int64_t kNotaSemXML = 7201;

class ServidorGerenciar : public testsupport::CentralFixture {
 protected:
  static void SetUpTestSuite() {
    CentralFixture::SetUpTestSuite();
    auto home = ClienteDaSuite();
    using C = testsupport::TCampos;
    Insere("NFE", "NFE_ID", Nota(7101, 1, "N", "4521", "S"));
    Insere("NFE", "NFE_ID", Nota(7102, 1, "N", "18230", "F"));
    Insere("NFE", "NFE_ID", Nota(7103, 1, "C", "1240", "S"));
    Insere("NFE_EVENTOS", "NFE_EVENTOS_ID",
           C{{"NFE_EVENTOS_ID", std::int64_t{7111}},
             {"NFE_EVENTOS_FK_NFE", std::int64_t{7102}},
             {"NFE_EVENTOS_FK_TP_EVENTO", std::int64_t{184}},
             {"NFE_EVENTOS_DATA_HORA", Agora(0.01)},
             {"NFE_DATA_CADASTRO", Agora(0.01)}});
    Insere("NFS_TOMADOS", "NFSTM_ID",
           C{{"NFSTM_ID", std::int64_t{7121}},
             {"NFSTM_FK_EMPRESA", std::int64_t{1}},
             {"NFSTM_NUMERO", "4587"},
             {"NFSTM_DATA_EMISSAO", Agora(0.01)},
             {"NFSTM_SITUACAO", "R"},
             {"NFSTM_CNPJ_EMIT", "27135790000199"},
             {"NFSTM_RAZAO_EMIT", "MANUTENCAO DA OUTRA EMPRESA"}});
    // Issued two days ago: outside "today" and with a number of its own.
    auto semXml = Nota(kNotaSemXML, 2, "N", "7201", "S");
    semXml[5].second = Agora(2);
    semXml[11].second = "FORNECEDOR SEM XML LTDA";
    Insere("NFE", "NFE_ID", semXml);
  }
};

}  // namespace gerenciarteste
