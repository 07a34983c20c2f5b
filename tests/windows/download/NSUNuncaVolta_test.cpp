// A stored NSU never goes below the one stored, for every consult by NSU
// (NF-e, CT-e, the national NFS-e), one rule and one sweep: a consult that
// asks again from before the stored NSU (the CT-e's rewind of 30, a reply
// of nothing new, a refusal after a first batch) and a workstation that
// stores a higher NSU while this run reads its batch, or between this
// store's read and its write, leave the higher one. The other workstation
// is the test, through the fault injector between the program and the real
// stand-in.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "ConsultaNFSeFixture.h"
#include "DownloadFixture.h"
#include "support/CentralComFalhas.h"

namespace downloadtest {
namespace {
namespace download_NSUNuncaVolta_test {

using testsupport::TFalhaCentral;

enum class Consulta { NFe, CTe, Nacional };

const char* Coluna(Consulta c) {
  return c == Consulta::NFe ? "CONFIG_ULT_NSU" : c == Consulta::CTe ? "CONFIG_UTL_NSU_CTE" : "CONFIG_ULT_NSU_SERV_NACIONAL";
}

class NSUNuncaVolta : public ConsultaNFSeTest {
 protected:
  std::string Guardado(Consulta c) {
    return Valor("SELECT " + std::string(Coluna(c)) + " FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(), Coluna(c));
  }
};

TEST_F(NSUNuncaVolta, NoConsultStoresAnNSUBelowTheStoredOne) {
  struct Caso {
    const char* nome;
    Consulta consulta;
    int guardado;  // stored before the run
    // The request of this run at which another workstation stores `outro`
    // (a method and a part of the path; none when empty).
    const char* metodo;
    const char* trecho;
    int outro;
    int esperado;  // stored after the run
  };
  const Caso casos[] = {
      {"nf-e: outra estação grava durante o lote", Consulta::NFe, 9, "GET", "SELECT CONFIG_FK_EMP,CONFIG_ULT_NSU", 57,
       57},
      {"nf-e: outra estação grava entre a leitura e a gravação", Consulta::NFe, 9, "POST", "Trelvano2/CONFIGURACAO",
       57, 57},
      {"ct-e: a volta de 30 nsus com resposta sem documentos", Consulta::CTe, 12, "", "", 0, 12},
      {"ct-e: recusa depois do primeiro lote", Consulta::CTe, 24, "", "", 0, 24},
      {"ct-e: outra estação grava entre a leitura e a gravação", Consulta::CTe, 40, "POST", "Trelvano2/CONFIGURACAO",
       75, 75},
      {"nacional: outra estação grava durante o lote", Consulta::Nacional, 50, "PUT", "NFSE_PROCESSAMENTO", 60, 60},
      {"nacional: outra estação grava entre a leitura e a gravação", Consulta::Nacional, 50, "POST",
       "Trelvano2/CONFIGURACAO", 60, 60},
      {"nacional: sem outra estação", Consulta::Nacional, 50, "", "", 0, 52},
  };
  testsupport::CentralComFalhas falhas(Servidor());
  Tabela();
  int numero = 900;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    dados = NovaEmpresa();
    PreparaNFSe(dados);
    ASSERT_EQ(testsupport::ServicosNacionaisFalsos::CertificadoNoServidor(Id()), "");
    falhas.WriteClientSettings(home.path());
    Altera("CONFIGURACAO", "CONFIG_FK_EMP", Id(), Coluna(c.consulta), platform::TFieldType::ftFloat,
           std::to_string(c.guardado));
    std::atomic<bool> gravou{false};
    const std::string coluna = Coluna(c.consulta), id = Id();
    falhas.Regra([&](const fakes::Request& r) {
      if (*c.metodo && r.method == c.metodo && r.path.find(c.trecho) != std::string::npos && !gravou.exchange(true)) {
        // The other workstation's store reaches the server first (through
        // this same injector, as an update of its own).
        const std::string resposta = testsupport::AlteraCampo("CONFIGURACAO", "CONFIG_FK_EMP", id, coluna.c_str(),
                                                              platform::TFieldType::ftFloat, std::to_string(c.outro));
        EXPECT_NE(resposta.find("Sucess:"), std::string::npos) << resposta;
      }
      return TFalhaCentral::Nenhuma;
    });
    NovoControleNFSe();
    TOpcoesConsulta o;
    o.ConsultarNFe = c.consulta == Consulta::NFe;
    o.ConsultarCTe = c.consulta == Consulta::CTe;
    o.Nacional = c.consulta == Consulta::Nacional;
    if (c.consulta == Consulta::NFe) {
      nfeConsulta->distribuicao.push_back(Lote(138, "12", "12", {}));
    } else if (c.consulta == Consulta::CTe) {
      // Asked from 30 below the stored NSU (or from 0).
      if (c.guardado == 12) cteConsulta->distribuicao.push_back(Lote(137, "0", "12", {}));
      if (c.guardado == 24) {
        cteConsulta->distribuicao.push_back(Lote(138, "20", "24", {}));
        cteConsulta->distribuicao.push_back(Recusa(109, "Rejeição: Serviço paralisado sem previsão"));
      }
      if (c.guardado == 40) cteConsulta->distribuicao.push_back(Lote(138, "45", "45", {}));
    } else {
      const std::string k1 = ChaveNacional(++numero), k2 = ChaveNacional(++numero);
      api.ResponderDFe(c.guardado, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS",
                                                          {FakeNFSeNacional::NFSe(c.guardado + 1, k1, NotaNacional(k1, numero - 1)),
                                                           FakeNFSeNacional::NFSe(c.guardado + 2, k2, NotaNacional(k2, numero))}));
      api.ResponderDFe(c.guardado + 3, FakeNFSeNacional::Lote("NENHUM_DOCUMENTO_LOCALIZADO", {}, "null", "null", 404));
    }
    const std::string log = Executa(o);
    EXPECT_NE(log.find("END-PROC"), std::string::npos) << log;
    if (*c.metodo) {
      EXPECT_TRUE(gravou) << "the other workstation's store did not happen";
    }
    EXPECT_EQ(Guardado(c.consulta), std::to_string(c.esperado)) << log;
    falhas.Regra({});
    controle.reset();
  }
}

}  // namespace download_NSUNuncaVolta_test
}  // namespace
}  // namespace downloadtest
