// Nothing lost, nothing queued twice: the NSU consult against the real
// central stand-in, with faults injected between the program and the
// stand-in (a read that fails, a write whose answer is lost) and, for a
// document that cannot be read, the real components against the fake
// national distribution service.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <map>

#include "DownloadFixture.h"
#include "fakes/FakeDistribuicao.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "support/CentralComFalhas.h"
#include "support/ServicosNacionaisFalsos.h"
#include "windows/download/ComponentesVORu.h"

namespace downloadtest {
namespace {
namespace download_LeituraSemPerdas_test {

using testsupport::TFalhaCentral;

const std::string kFornecedorA = "61585865000151";
const std::string kFornecedorB = "60746948000112";

class LeituraSemPerdas : public DownloadTest {
 protected:
  TOpcoesConsulta SoNFe() {
    TOpcoesConsulta o;
    o.ConsultarCTe = false;
    return o;
  }
  int LinhasFila(const std::string& chave) {
    return ContaLinhas("SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id() +
                       " AND NFPROC_CHAVE = '" + chave + "'");
  }
  int LinhasNSU(int nsu) {
    return ContaLinhas("SELECT CONFIG_NSU_ID FROM CONFIGURACAO_NSU WHERE CONFIG_NSU_FK_EMP = " + Id() +
                       " AND CONFIG_NSU_NUMERO = " + std::to_string(nsu));
  }
  double UltNSU() {
    return std::stod(Valor("SELECT CONFIG_ULT_NSU FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(), "CONFIG_ULT_NSU"));
  }
  // As after a program killed before it stored the NSU of a batch: the next
  // consult reads the range again.
  void VoltaNSU() { Altera("CONFIGURACAO", "CONFIG_FK_EMP", Id(), "CONFIG_ULT_NSU", platform::TFieldType::ftFloat, "0"); }

  // A correction letter (event 110110) of a supplier's note, in its summary
  // or full form, addressed to the company.
  TDocumentoDistribuido ResumoEvento(const std::string& nsu, const std::string& chave) {
    TDocumentoDistribuido d;
    d.NSU = nsu;
    d.schema = dfe::TSchemaDFe::schresEvento;
    d.XML = "<resEvento><chNFe>" + chave + "</chNFe></resEvento>";
    d.resEvento = {chave, kFornecedorA, platform::Now() - 1, dfe::TpcnTpEvento::teCCe};
    return d;
  }
  TDocumentoDistribuido Evento(const std::string& nsu, const std::string& chave) {
    TDocumentoDistribuido d;
    d.NSU = nsu;
    d.schema = dfe::TSchemaDFe::schprocEventoNFe;
    d.XML = "<procEventoNFe><chNFe>" + chave + "</chNFe></procEventoNFe>";
    d.procEvento.chDFe = chave;
    d.procEvento.CNPJ = kFornecedorB;
    d.procEvento.RetinfEvento.chDFe = chave;
    d.procEvento.RetinfEvento.CNPJDest = CNPJ();
    d.procEvento.RetinfEvento.tpEvento = dfe::TpcnTpEvento::teCCe;
    d.procEvento.RetinfEvento.dhRegEvento = platform::Now() - 1;
    return d;
  }
};

// A document whose compressed content is truncated, between two readable
// ones, through the real components, for each consult by NSU (the NF-e one
// with events, the CT-e one with CT-e): the batch stops before it twice,
// with the NSU before it stored; the third consecutive consult passes it
// with a row of the NSU record that holds its NSU and the error.
TEST_F(LeituraSemPerdas, ACorruptDocumentIsNeverPassedSilently) {
  ASSERT_TRUE(ComponentesVORuDisponiveis()) << "the real NF-e and CT-e components are part of every build";
  const std::string agora = platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss\"-03:00\"", platform::Now() - 1);
  auto cartaCorrecao = [&](const std::string& chave) {
    return platform::ReplaceAll(
        platform::ReplaceAll(platform::ReplaceAll(fakes::XmlProcEventoNFe(chave, "110110", 1),
                                                  "<CNPJDest>11222333000181</CNPJDest>", "<CNPJDest>" + CNPJ() + "</CNPJDest>"),
                             "2024-05-04T09:00:03-03:00", agora),
        "2024-05-04T09:00:00-03:00", agora);
  };
  const std::string transportadora = "02012862000160";
  auto cte = [&](const std::string& chave) { return fakes::XmlCTeProc(chave, transportadora, "TRANSPORTADORA"); };
  const struct {
    const char* nome;
    bool nfe;
    const char* schema;
    const char* ultimoNSU;  // column of the configuration row
    const char* registro;   // table and column prefix of the NSU record
    const char* prefixo;
  } familias[] = {
      {"NF-e", true, "procEventoNFe_v1.00.xsd", "CONFIG_ULT_NSU", "CONFIGURACAO_NSU", "CONFIG_NSU_"},
      {"CT-e", false, "procCTe_v4.00.xsd", "CONFIG_UTL_NSU_CTE", "CONFIGURACAO_NSU_CTE", "CONFIG_NSU_CTE_"},
  };
  int n = 0;
  for (const auto& f : familias) {
    SCOPED_TRACE(f.nome);
    Servidor().WriteClientSettings(home.path());
    dados = NovaEmpresa();
    // The fake's CT-e are dated 2024: the consult from NSU 0 takes them.
    Altera("CONFIGURACAO", "CONFIG_FK_EMP", Id(), "CONFIG_DATA_INICIO_CONSULTA", platform::TFieldType::ftDateTime,
           "01/01/2020");
    testsupport::ServicosNacionaisFalsos servicos(home.path());
    ASSERT_EQ(testsupport::ServicosNacionaisFalsos::CertificadoNoServidor(Id()), "");
    const auto documento = [&](const std::string& chave) { return f.nfe ? cartaCorrecao(chave) : cte(chave); };
    const auto chave = [&](int numero) {
      return f.nfe ? Chave(kFornecedorA, numero) : Chave(transportadora, numero, 57);
    };
    const std::string k1 = chave(801 + 3 * n), k3 = chave(803 + 3 * n);
    fakes::DocDistribuido truncado = fakes::DocGzip(Nsu(2), f.schema, documento(chave(802 + 3 * n)));
    truncado.base64 = platform::EncodeBase64(fakes::Gzip(documento(chave(802 + 3 * n))).substr(0, 40));
    ++n;
    const std::vector<fakes::DocDistribuido> docs{fakes::DocGzip(Nsu(1), f.schema, documento(k1)), truncado,
                                                  fakes::DocGzip(Nsu(3), f.schema, documento(k3))};
    // The service answers what comes after the NSU asked for, as the real one does.
    (f.nfe ? servicos.distNFe : servicos.distCTe).ResponderCom([&](const fakes::PedidoDistribuicao& p) {
      fakes::RespostaDistribuicao r;
      r.ultNSU = r.maxNSU = Nsu(3);
      for (const auto& d : docs)
        if (d.nsu > p.ultNSU) r.docs.push_back(d);
      if (!r.docs.empty()) r.cStat = 138;
      return r;
    });
    controle = std::make_unique<TConsultaDFeControle>(visao, CriaComponentesVORu(), relogio.Funcao(), [] {}, relogio.Decorrido());
    controle->ChamaForm(dados);
    TOpcoesConsulta so;
    so.ConsultarNFe = f.nfe;
    so.ConsultarCTe = !f.nfe;
    const auto ultNSU = [&] {
      return std::stod(Valor(std::string("SELECT * FROM CONFIGURACAO WHERE CONFIG_FK_EMP = ") + Id(), f.ultimoNSU));
    };
    const auto registroNSU = [&](int nsu, const std::string& coluna) {
      return std::string("SELECT ") + f.prefixo + coluna + " FROM " + f.registro + " WHERE " + f.prefixo +
             "FK_EMP = " + Id() + " AND " + f.prefixo + "NUMERO = " + std::to_string(nsu);
    };
    const auto linhasNSU = [&](int nsu) { return ContaLinhas(registroNSU(nsu, "ID")); };

    for (int consulta = 1; consulta <= 2; ++consulta) {
      SCOPED_TRACE(consulta);
      const std::string log = Executa(so);
      EXPECT_NE(log.find("ERRO. DOCUMENTO COM NSU " + Nsu(2) + " NÃO PÔDE SER LIDO: DADOS COMPACTADOS"),
                std::string::npos)
          << log;
      EXPECT_NE(log.find(std::string("CONSULTA ") + (f.nfe ? "NF-E" : "CT-E") + " ENCERRADA NO NSU 1. O DOCUMENTO COM NSU " +
                         Nsu(2) + " SERÁ LIDO NOVAMENTE NA PRÓXIMA CONSULTA."),
                std::string::npos)
          << log;
      EXPECT_EQ(ultNSU(), 1) << "the NSU just before the unreadable document";
      EXPECT_EQ(LinhasFila(k1), 1) << log;
      EXPECT_EQ(LinhasFila(k3), 0);
      EXPECT_EQ(linhasNSU(2), 0);
    }
    const std::string log = Executa(so);
    EXPECT_NE(log.find("IGNORADO APÓS 3 CONSULTAS SEGUIDAS SEM LEITURA"), std::string::npos) << log;
    const std::string prefixo = f.prefixo;
    EXPECT_EQ(Valor(registroNSU(2, "RETORNO"), (prefixo + "RETORNO").c_str()), "E");
    const std::string registro = Valor(registroNSU(2, "CHAVE"), (prefixo + "CHAVE").c_str());
    EXPECT_EQ(registro.rfind("Dados compactados", 0), 0u) << registro;
    EXPECT_LE(registro.size(), 44u);
    EXPECT_EQ(ultNSU(), 3);
    EXPECT_EQ(LinhasFila(k1), 1);
    EXPECT_EQ(LinhasFila(k3), 1) << log;
    EXPECT_EQ(linhasNSU(2), 1);
  }
}

// A range read again (after a program killed before it stored the NSU, or
// after a write whose answer was lost) queues its events once.
TEST_F(LeituraSemPerdas, ARangeReadAgainQueuesItsEventsOnce) {
  testsupport::CentralComFalhas falhas(Servidor());
  falhas.WriteClientSettings(home.path());
  NovoControle();
  const std::string k1 = Chave(kFornecedorA, 811), k2 = Chave(kFornecedorB, 812);
  const auto lote = Lote(138, Nsu(2), Nsu(2), {ResumoEvento(Nsu(1), k1), Evento(Nsu(2), k2)});

  // Killed before the store: the same batch comes again from NSU 0.
  nfeConsulta->distribuicao = {lote};
  Executa(SoNFe());
  ASSERT_EQ(LinhasFila(k1), 1);
  ASSERT_EQ(LinhasFila(k2), 1);
  VoltaNSU();
  nfeConsulta->distribuicao = {lote};
  std::string log = Executa(SoNFe());
  EXPECT_NE(log.find("EVENTO JÁ REGISTRADO NO PROCESSAMENTO. " + k1), std::string::npos) << log;
  EXPECT_NE(log.find("EVENTO JÁ REGISTRADO NO PROCESSAMENTO. " + k2), std::string::npos) << log;
  EXPECT_EQ(LinhasFila(k1), 1);
  EXPECT_EQ(LinhasFila(k2), 1);
  EXPECT_EQ(LinhasNSU(1), 1);
  EXPECT_EQ(LinhasNSU(2), 1);
  EXPECT_EQ(UltNSU(), 2);

  // The answer to the second event's insert is lost: the server holds the
  // row, the run holds the document, and the next run finds the row.
  const std::string k3 = Chave(kFornecedorB, 813);
  bool perdida = false;
  falhas.Regra([&](const fakes::Request& r) {
    if (r.method != "PUT" || r.path.find("NFE_PROCESSAMENTO") == std::string::npos || perdida)
      return TFalhaCentral::Nenhuma;
    perdida = true;
    return TFalhaCentral::PerdeResposta;
  });
  nfeConsulta->distribuicao = {Lote(138, Nsu(3), Nsu(3), {Evento(Nsu(3), k3)})};
  log = Executa(SoNFe());
  EXPECT_EQ(falhas.Falhas(), 1);
  EXPECT_EQ(UltNSU(), 2) << log;
  EXPECT_EQ(LinhasFila(k3), 1) << "the server wrote it";
  nfeConsulta->distribuicao = {Lote(138, Nsu(3), Nsu(3), {Evento(Nsu(3), k3)})};
  log = Executa(SoNFe());
  EXPECT_NE(log.find("EVENTO JÁ REGISTRADO NO PROCESSAMENTO. " + k3), std::string::npos) << log;
  EXPECT_EQ(LinhasFila(k3), 1);
  EXPECT_EQ(UltNSU(), 3);
}

// Each "already recorded?" read that fails on a range read again holds its
// document (the NSU before it stored) instead of taking it for "not there";
// nothing is recorded or queued twice, and the next consult goes on.
TEST_F(LeituraSemPerdas, AFailedAlreadyQueuedReadHoldsTheDocument) {
  struct Caso {
    const char* nome;
    int nsuRetido;
    // The reads that fail, each by pieces of its SQL text; %k is the key of
    // the held document. The read of the whole batch fails too, or its answer
    // would stand for the document's own.
    std::vector<std::vector<std::string>> leituras;
    const char* linhaDeErro;
  } casos[] = {
      {"registro de NSU", 2,
       {{"FROM dbo.CONFIGURACAO_NSU WHERE CONFIG_NSU_NUMERO = '" + Nsu(2) + "'"},
        {"FROM dbo.CONFIGURACAO_NSU C WHERE", "CONFIG_NSU_NUMERO >= "}},
       "ERRO AO OBTER NSU COM A CHAVE: "},
      {"nota na fila", 1, {{"NFPROC_SITUACAO_MANIFESTO FROM dbo.NFE_PROCESSAMENTO", "%k"}},
       "ERRO. NÃO FOI POSSIVEL LOCALIZAR NOTA NO PROCESSAMENTO. "},
      {"evento na fila", 2, {{"NFPROC_XML_EVENTO FROM dbo.NFE_PROCESSAMENTO", "NFPROC_TIPO = 'E'", "%k"}},
       "ERRO. NÃO FOI POSSIVEL LOCALIZAR EVENTO NO PROCESSAMENTO. "},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Servidor().WriteClientSettings(home.path());
    dados = NovaEmpresa();
    testsupport::CentralComFalhas falhas(Servidor());
    falhas.WriteClientSettings(home.path());
    NovoControle();
    const std::string nota = Chave(kFornecedorA, 820 + 2 * n), evento = Chave(kFornecedorB, 821 + 2 * n);
    ++n;
    const std::string retida = c.nsuRetido == 1 ? nota : evento;
    auto lote = [&] {
      return Lote(138, Nsu(2), Nsu(2),
                  {ResumoNFe(Nsu(1), nota, kFornecedorA, "FORNECEDOR A", platform::Now() - 1), Evento(Nsu(2), evento)},
                  {nota + "-nfe.xml"});
    };
    nfeConsulta->distribuicao = {lote()};
    nfeCiencia->eventos = {{135, "Evento registrado"}};
    Executa(SoNFe());
    ASSERT_EQ(LinhasFila(nota), 1);
    ASSERT_EQ(LinhasFila(evento), 1);
    ASSERT_EQ(UltNSU(), 2);

    VoltaNSU();
    falhas.Regra([&](const fakes::Request& r) {
      if (r.method != "GET") return TFalhaCentral::Nenhuma;
      for (const auto& trechos : c.leituras)
        if (std::all_of(trechos.begin(), trechos.end(), [&](const std::string& t) {
              return r.path.find(t == "%k" ? retida : t) != std::string::npos;
            }))
          return TFalhaCentral::Recusa;
      return TFalhaCentral::Nenhuma;
    });
    nfeConsulta->distribuicao = {lote()};
    std::string log = Executa(SoNFe());
    EXPECT_GE(falhas.Falhas(), 1);
    EXPECT_NE(log.find(c.linhaDeErro), std::string::npos) << log;
    EXPECT_EQ(UltNSU(), c.nsuRetido - 1) << log;
    EXPECT_EQ(LinhasFila(nota), 1);
    EXPECT_EQ(LinhasFila(evento), 1);
    EXPECT_EQ(LinhasNSU(1), 1);
    EXPECT_EQ(LinhasNSU(2), 1);
    EXPECT_EQ(nfeCiencia->eventosEnviados.size(), 1u) << "no second acknowledgement";

    falhas.Regra({});
    nfeConsulta->distribuicao = {lote()};
    log = Executa(SoNFe());
    EXPECT_EQ(UltNSU(), 2) << log;
    EXPECT_EQ(LinhasFila(nota), 1);
    EXPECT_EQ(LinhasFila(evento), 1);
    EXPECT_EQ(LinhasNSU(1), 1);
    EXPECT_EQ(LinhasNSU(2), 1);
  }
}

// A document whose records keep failing is never skipped; from the third
// consecutive consult held there, every consult names it and says why.
TEST_F(LeituraSemPerdas, AHeldDocumentIsNamedFromTheThirdConsultOn) {
  testsupport::CentralComFalhas falhas(Servidor());
  falhas.WriteClientSettings(home.path());
  falhas.Regra([](const fakes::Request& r) {
    return r.method == "PUT" && r.path.find("NFE_PROCESSAMENTO") != std::string::npos ? TFalhaCentral::Recusa
                                                                                      : TFalhaCentral::Nenhuma;
  });
  NovoControle();
  const std::string chave = Chave(kFornecedorB, 831);
  const std::string aviso = "ATENÇÃO: HÁ ";
  for (int consulta = 1; consulta <= 4; ++consulta) {
    SCOPED_TRACE(consulta);
    nfeConsulta->distribuicao = {Lote(138, Nsu(1), Nsu(1), {Evento(Nsu(1), chave)})};
    const std::string log = Executa(SoNFe());
    EXPECT_EQ(UltNSU(), 0);
    EXPECT_EQ(LinhasFila(chave), 0);
    if (consulta < 3) {
      EXPECT_EQ(log.find(aviso), std::string::npos) << log;
    } else {
      EXPECT_NE(log.find(aviso + std::to_string(consulta) +
                         " CONSULTAS SEGUIDAS A LEITURA PARA NO DOCUMENTO COM NSU " + Nsu(1) + ", CHAVE " + chave +
                         ". MOTIVO: "),
                std::string::npos)
          << log;
    }
  }
  // Once the server takes the row, the consult goes past it and forgets the stop.
  falhas.Regra({});
  nfeConsulta->distribuicao = {Lote(138, Nsu(1), Nsu(1), {Evento(Nsu(1), chave)})};
  Executa(SoNFe());
  EXPECT_EQ(UltNSU(), 1);
  EXPECT_EQ(LinhasFila(chave), 1);
  platform::TMemIniFile registro(PastaEmpresa(dados.EmpresaAtivaCNPJ) / "retencao_nsu.ini");
  EXPECT_FALSE(registro.SectionExists("NFe"));
}

}  // namespace download_LeituraSemPerdas_test
}  // namespace
}  // namespace downloadtest
