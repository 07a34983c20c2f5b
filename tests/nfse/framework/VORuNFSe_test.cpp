#include "nfse/framework/VORuNFSe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "AmbienteProvedor.h"
#include "nfse/framework/Exceptions.h"
#include "platform/DateTime.h"

namespace nfse {
namespace {

namespace fs = std::filesystem;
using S = TStatusVORuNFSe;
using fakes::FakeNFSe;
using testnfse::AmbienteProvedor;

// The road of the download window: the municipality code selects the
// provider through the table and the factory; the consult of services taken
// goes to the fake service, and the notes of the reply are read into the
// notes list, their items and links filled and their files saved.
TEST(ComponenteNFSe, ConsultaDeServicosTomadosDePontaAPonta) {
  AmbienteProvedor a;
  a.servico.Responder("/ws", testnfse::kAcaoTomados, testnfse::RespostaFixture("nfse/abrasf/servico-tomado.xml"));
  ASSERT_TRUE(a.nfse.Provider());
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), "TVORuNFSeProviderWebISS202");
  EXPECT_EQ(a.nfse.Configuracoes().Geral().xMunicipio(), "Cidade Teste");
  EXPECT_TRUE(a.nfse.Configuracoes().Geral().ServicosDisponibilizados.ConsultarServicoTomado);

  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  EXPECT_EQ(a.nfse.Status(), S::stNFSeIdle);

  TNotasFiscais& notas = a.nfse.NotasFiscais();
  ASSERT_EQ(notas.Count(), 2);
  const TNFSe& n1 = notas.Items(0).NFSe();
  EXPECT_EQ(n1.Numero, "101");
  EXPECT_EQ(n1.CodigoVerificacao, "AB12CD");
  EXPECT_EQ(n1.IdentificacaoRps.Numero, "7");
  EXPECT_EQ(n1.Prestador.IdentificacaoPrestador.CpfCnpj, "33444555000166");
  EXPECT_EQ(n1.Prestador.RazaoSocial, "Oficina São João & Filhos");
  EXPECT_EQ(n1.Tomador.RazaoSocial, "Empresa Teste Ltda");
  EXPECT_EQ(n1.Link, "HTTPS://NFSE.EXEMPLO.GOV.BR/ver?n=101");
  ASSERT_EQ(n1.Servico.ItemServico.Count(), 1);
  EXPECT_EQ(n1.Servico.ItemServico.Items(0).Descricao, "Troca de óleo");
  EXPECT_DOUBLE_EQ(n1.Servico.ItemServico.Items(0).ValorTotal, 20);
  EXPECT_EQ(n1.tpXML, TtpXML::txmlRPS);  // the model keeps its default; the note's kind is in the list

  const TNFSe& n2 = notas.Items(1).NFSe();
  EXPECT_EQ(n2.Numero, "102");
  EXPECT_EQ(n2.Tomador.RazaoSocial, "Tomador Não Identificado");
  EXPECT_EQ(n2.Link, "https://cidade.teste/nfse?n=102&c=EF34GH");
  ASSERT_EQ(n2.Servico.ItemServico.Count(), 3);
  EXPECT_EQ(n2.Servico.ItemServico.Items(1).ItemListaServico, "14.01");  // the note's own item

  // Notes of another issuer than the component's are named with their
  // issuer's CNPJ in front.
  EXPECT_TRUE(notas.Items(0).Confirmada);
  EXPECT_EQ(notas.Items(0).NomeArq, a.pastaNFSe.string() + "/33444555000166-101-nfse.xml");
  EXPECT_EQ(testnfse::ArquivosAbaixo(a.pastaNFSe),
            (std::vector<std::string>{"33444555000166-101-nfse.xml", "33444555000166-102-nfse.xml"}));
  const std::string salvo = testsupport::ReadFileBytes(a.pastaNFSe / "33444555000166-101-nfse.xml");
  EXPECT_EQ(salvo.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CompNfse", 0), 0u);
  ASSERT_EQ(r.Resumos.Count(), 2);
  EXPECT_EQ(r.Resumos.Items(1).NumeroNota, "102");

  // The wrappers never empty the list; the same notes again are added again
  // by this dialect's reader, which takes each reply note as new.
  a.nfse.NotasFiscais().Clear();
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(1, 2);
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 2);
}

TEST(ComponenteNFSe, WrapperRefazAEntradaDaConsulta) {
  AmbienteProvedor a;
  a.servico.Responder("/ws", testnfse::kAcaoTomados, testnfse::RespostaFixture("nfse/abrasf/mensagens.xml"));
  a.nfse.WebService().ConsultaNFSe.InfConsultaNFSe.CNPJTomador = "99888777000166";
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(1, 2, 3);
  const auto& c = a.nfse.WebService().ConsultaNFSe.InfConsultaNFSe;
  EXPECT_EQ(c.CNPJTomador, "");
  EXPECT_EQ(c.Pagina, 3);
  EXPECT_EQ(c.tpRetorno, TtpRetorno::trXml);
  EXPECT_EQ(a.servico.Requisicoes()[0].body.find("99888777000166"), std::string::npos);
}

TEST(ComponenteNFSe, SemProvedorAEntradaJaFoiPreenchida) {
  testsupport::ScopedAppHome home;
  TVORuNFSe nfse;
  nfse.WebService().ConsultaNFSe.Alertas.New();
  try {
    nfse.ConsultarNFSePorFaixa("1", "9", 2);
    FAIL() << "sem exceção";
  } catch (const EVORuNFSeException& e) {
    EXPECT_STREQ(e.what(), "Nenhum provedor selecionado");
  }
  const auto& r = nfse.WebService().ConsultaNFSe;
  EXPECT_EQ(r.Alertas.Count(), 0);
  EXPECT_EQ(r.InfConsultaNFSe.tpConsulta, TtpConsulta::tcPorFaixa);
  EXPECT_EQ(r.InfConsultaNFSe.NumeroFinNFSe, "9");
  EXPECT_EQ(r.InfConsultaNFSe.Pagina, 2);
  EXPECT_THROW(nfse.LinkNFSe("1", "2"), EVORuNFSeException);
  EXPECT_THROW(nfse.ConsultarSituacao("1"), EVORuNFSeException);
}

TEST(ComponenteNFSe, IdentificadorDosArquivosDaNota) {
  testsupport::ScopedAppHome home;
  TVORuNFSe nfse;
  TNFSe n;
  n.IdentificacaoRps.Numero = "12";
  n.IdentificacaoRps.Serie = "A";
  EXPECT_EQ(nfse.GetNumID(n), "12A");
  n.Numero = "123";
  n.SeriePrestacao = "9";
  EXPECT_EQ(nfse.GetNumID(n), "1239");
  // Suppliers number their notes on their own: a note of another issuer than
  // the component's carries its issuer's CPF/CNPJ; the component's own does
  // not.
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11.222.333/0001-81";
  EXPECT_EQ(nfse.GetNumID(n), "11222333000181-1239");
  nfse.Configuracoes().Geral().Emitente.CNPJ = "44555666000177";
  EXPECT_EQ(nfse.GetNumID(n), "11222333000181-1239");
  nfse.Configuracoes().Geral().Emitente.CNPJ = "11222333000181";
  EXPECT_EQ(nfse.GetNumID(n), "1239");
  n.DataEmissao = platform::EncodeDate(2025, 7, 15);
  nfse.Configuracoes().Arquivos().NomeLongoNFSe = true;
  const std::string longo = nfse.GetNumID(n);
  EXPECT_EQ(longo, "352507112223330001815600000000000012" "3");
  EXPECT_EQ(longo.size(), 37u);
  nfse.Configuracoes().Geral().Provedor = TnfseProvedor::proPadraoNacional;
  n.infNFSe.ID = "NFS35503082211222333000181000000000000123250700001234";
  EXPECT_EQ(nfse.GetNumID(n), "35503082211222333000181000000000000123250700001234");
  // Only the 50 digits of a national key name a file.
  for (const char* id : {"", "NFS3550308221122233300018100000000000012325070000123", "NFS/../../3550308"}) {
    n.infNFSe.ID = id;
    EXPECT_EQ(nfse.GetNumID(n), longo) << id;  // falls back to the long name
  }
  try {
    nfse.GetNumID(static_cast<const TNFSe*>(nullptr));
    FAIL() << "sem exceção";
  } catch (const EVORuNFSeException& e) {
    EXPECT_STREQ(e.what(), "Não foi informado o objeto TNFSe para gerar a chave!");
  }
}

TEST(ComponenteNFSe, IntegridadeELinkEStatus) {
  AmbienteProvedor a;
  a.nfse.Configuracoes().Geral().Emitente.WSChaveAcesso = "CHAVE";
  EXPECT_EQ(a.nfse.GerarIntegridade("<a> b\né</a>"),
            "b464344b0abae8afe73ea85e3fdea82c133ff5d8c6cc23f78aa5f3a7646bd2326e53c5d16beddd02834300124e9fcbeda2b11f2f"
            "8690ef296c356e6829d35452");
  EXPECT_EQ(a.nfse.LinkNFSe("77", "XY"), "https://cidade.teste/nfse?n=77&c=XY");
  a.status.clear();
  a.nfse.SetStatus(S::stNFSeIdle);  // no change: no call
  a.nfse.SetStatus(S::stNFSeConsulta);
  a.nfse.SetStatus(S::stNFSeConsulta);
  EXPECT_EQ(a.status, (std::vector<S>{S::stNFSeConsulta}));
}

TEST(ComponenteNFSe, CamposDasOutrasOperacoes) {
  AmbienteProvedor a;
  // The own-layout base refuses events and the distribution; the response
  // is filled before the refusal.
  EXPECT_THROW(a.nfse.ConsultarEvento("CH", TtpEvento::teCancelamento, 0), dfe::EVORuDFeException);
  EXPECT_EQ(a.nfse.WebService().ConsultarEvento.nSeqEvento, 1);
  EXPECT_EQ(a.nfse.WebService().ConsultarEvento.ChaveNFSe, "CH");
  EXPECT_THROW(a.nfse.ConsultarDFe(std::string("CHAVE1")), dfe::EVORuDFeException);
  EXPECT_EQ(a.nfse.WebService().ConsultarDFe.NSU, -1);
  EXPECT_EQ(a.nfse.WebService().ConsultarDFe.ChaveNFSe, "CHAVE1");
  EXPECT_THROW(a.nfse.ConsultarDFe(int64_t{5000000000}), dfe::EVORuDFeException);
  EXPECT_EQ(a.nfse.WebService().ConsultarDFe.NSU, 5000000000);

  // Cancelling: the argument gets the configured municipality, the number
  // comes from the key, the reason loses its line breaks and accents.
  a.servico.Responder("/ws", testnfse::kAcaoCancelar,
                      FakeNFSe::Soap11("<CancelarNfseResponse xmlns=\"http://nfse.abrasf.org.br\"><outputXML>&lt;R/&gt;"
                                       "</outputXML></CancelarNfseResponse>"));
  a.Provedor().ConfigGeral().ConsultaNFSe = false;
  TInfCancelamento c;
  c.ChaveNFSe = "355030811222333000181550010000001231000001234";
  c.CodCancelamento = "2";
  c.MotCancelamento = "Erro de digitação\r\nno valor";
  a.nfse.CancelarNFSe(c);
  EXPECT_EQ(c.CodMunicipio, 9999001);
  const auto& r = a.nfse.WebService().CancelaNFSe;
  EXPECT_EQ(r.InfCancelamento.NumeroNFSe, "550010000");
  EXPECT_EQ(r.InfCancelamento.MotCancelamento, "Erro de digitacao;no valor");
  EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  EXPECT_TRUE(fs::exists(a.pastaSalvar / "550010000-ped-can.xml"));
}

// After a cancellation, whatever its result, the component consults the
// cancelled note (by range or by number, as the provider consults, page 1,
// the cancellation's batch) when both the configuration and the provider
// want it.
TEST(ComponenteNFSe, CancelamentoConsultaANotaCancelada) {
  const std::string acaoNumero = "http://nfse.abrasf.org.br/ConsultarNfse";
  const struct {
    const char* nome;
    bool aposCancelar, provedorConsulta, porFaixa, aceito;
    std::string acaoConsulta;  // empty: no consult
  } casos[] = {
      {"por faixa", true, true, true, true, testnfse::kAcaoFaixa},
      {"por numero", true, true, false, true, acaoNumero},
      {"cancelamento com falha", true, true, true, false, testnfse::kAcaoFaixa},
      {"configuracao sem consulta", false, true, true, true, ""},
      {"provedor sem consulta", true, false, false, true, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    AmbienteProvedor a;
    a.servico.Responder("/ws", testnfse::kAcaoCancelar,
                        c.aceito ? FakeNFSe::Soap11("<CancelarNfseResponse xmlns=\"http://nfse.abrasf.org.br\">"
                                                    "<outputXML>&lt;R/&gt;</outputXML></CancelarNfseResponse>")
                                 : FakeNFSe::FalhaSoap11("soap:Server", "Nota inexistente"));
    for (const std::string& acao : {std::string(testnfse::kAcaoFaixa), acaoNumero})
      a.servico.Responder("/ws", acao, testnfse::RespostaFixture("nfse/abrasf/mensagens.xml"));
    a.nfse.Configuracoes().Geral().ConsultaAposCancelar = c.aposCancelar;
    a.Provedor().ConfigGeral().ConsultaNFSe = c.provedorConsulta;
    a.Provedor().ConfigGeral().ConsultaPorFaixa = c.porFaixa;
    // What an earlier consult left does not reach this one.
    a.nfse.WebService().ConsultaNFSe.InfConsultaNFSe.CNPJTomador = "99888777000166";
    a.nfse.WebService().ConsultaNFSe.InfConsultaNFSe.Pagina = 4;
    TInfCancelamento cancelamento;
    cancelamento.NumeroNFSe = "123";
    cancelamento.NumeroLote = "L7";
    cancelamento.CodCancelamento = "2";
    a.nfse.CancelarNFSe(cancelamento);
    EXPECT_EQ(a.nfse.WebService().CancelaNFSe.Sucesso, c.aceito);

    const auto pedidos = a.servico.Requisicoes();
    ASSERT_EQ(pedidos.size(), c.acaoConsulta.empty() ? 1u : 2u);
    EXPECT_EQ(pedidos[0].acao, testnfse::kAcaoCancelar);
    if (c.acaoConsulta.empty()) continue;
    EXPECT_EQ(pedidos[1].acao, c.acaoConsulta);
    EXPECT_NE(pedidos[1].body.find("123"), std::string::npos) << pedidos[1].body;
    const auto& consulta = a.nfse.WebService().ConsultaNFSe.InfConsultaNFSe;
    EXPECT_EQ(consulta.tpConsulta, c.porFaixa ? TtpConsulta::tcPorFaixa : TtpConsulta::tcPorNumero);
    EXPECT_EQ(consulta.NumeroIniNFSe, "123");
    EXPECT_EQ(consulta.NumeroFinNFSe, "123");
    EXPECT_EQ(consulta.NumeroLote, "L7");
    EXPECT_EQ(consulta.Pagina, 1);
    EXPECT_EQ(consulta.CNPJTomador, "");
    EXPECT_EQ(a.nfse.Status(), S::stNFSeIdle);
  }
}

// The substitution's own checks come before the provider check, in this
// order: the number, the cancellation code, the substituting RPS. A log
// handler that takes a message lets the operation go on to the next check.
TEST(ComponenteNFSe, SubstituicaoVerificaAntesDoProvedor) {
  const std::string numero = "ERRO: Numero da NFS-e não informada";
  const std::string codigo = "ERRO: Código de Cancelamento não informado";
  const std::string rps = "ERRO: Nenhum RPS adicionado ao Lote";
  const std::string provedor = "Nenhum provedor selecionado";
  const struct {
    const char* nome;
    std::string numero, codigo;
    bool comRps;
    std::string erro;
  } casos[] = {
      {"nada informado", "", "", false, numero},
      {"sem codigo nem RPS", "55", "", false, codigo},
      {"sem RPS", "55", "1", false, rps},
      {"sem numero, com o resto", "", "1", true, numero},
      {"tudo informado", "55", "1", true, provedor},
  };
  for (const bool porCampos : {true, false}) {
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string(c.nome) + (porCampos ? " (campos)" : " (registro)"));
      testsupport::ScopedAppHome home;
      TVORuNFSe nfse;  // no provider selected
      if (c.comRps) nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = "9";
      TInfCancelamento a;
      a.NumeroNFSe = c.numero;
      a.CodCancelamento = c.codigo;
      try {
        if (porCampos)
          nfse.SubstituirNFSe(c.numero, "", c.codigo, "motivo");
        else
          nfse.SubstituirNFSe(a);
        ADD_FAILURE() << "sem exceção";
      } catch (const std::exception& e) {
        EXPECT_EQ(e.what(), c.erro);
      }
    }
  }
  // Each message handled by the log: all three in order, then the provider check.
  testsupport::ScopedAppHome home;
  TVORuNFSe nfse;
  std::vector<std::string> registradas;
  nfse.OnGerarLog = [&](const std::string& linha, bool& tratado) {
    registradas.push_back(linha);
    tratado = true;
  };
  EXPECT_THROW(nfse.SubstituirNFSe(TInfCancelamento{}), EVORuNFSeException);
  EXPECT_EQ(registradas, (std::vector<std::string>{"ERRO: " + numero, "ERRO: " + codigo, "ERRO: " + rps}));
}

// After an asynchronous send the component consults the batch's situation,
// waiting at least a second between attempts, and stops once it is 3 or more.
TEST(ComponenteNFSe, EmitirConsultaASituacaoDoLote) {
  AmbienteProvedor a;
  a.nfse.Configuracoes().WebServices().SetIntervaloTentativas(0);  // below a second
  a.Provedor().ConfigGeral().ConsultaSitLote = true;
  a.Provedor().ConfigGeral().ConsultaLote = false;
  TNotaFiscal& n = a.nfse.NotasFiscais().New();
  n.NFSe().IdentificacaoRps.Numero = "1";
  n.Confirmada = true;
  a.servico.Responder("/ws", testnfse::kAcaoRecepcionar,
                      FakeNFSe::Soap11("<RecepcionarLoteRpsResponse xmlns=\"http://nfse.abrasf.org.br\"><outputXML>"
                                       "&lt;R&gt;&lt;Protocolo&gt;P9&lt;/Protocolo&gt;&lt;/R&gt;</outputXML>"
                                       "</RecepcionarLoteRpsResponse>"));
  auto situacao = [](const std::string& s) {
    return FakeNFSe::Soap11("<ConsultarSituacaoLoteRpsResponse xmlns=\"http://nfse.abrasf.org.br\"><outputXML>"
                            "&lt;R&gt;&lt;Situacao&gt;" + s + "&lt;/Situacao&gt;&lt;/R&gt;</outputXML>"
                            "</ConsultarSituacaoLoteRpsResponse>");
  };
  a.servico.ResponderSequencia("/ws", testnfse::kAcaoSituacao, {situacao("2"), situacao("4"), situacao("1")});
  struct Impressora : TVORuNFSeDANFSEClass {
    void ImprimirDANFSE(TNFSe& n) override { impressas.push_back(n.IdentificacaoRps.Numero); }
    std::vector<std::string> impressas;
  } impressora;
  a.nfse.SetDANFSE(&impressora);
  const auto inicio = std::chrono::steady_clock::now();
  a.nfse.Emitir("21", TmodoEnvio::meLoteAssincrono, true);
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(1000));
  EXPECT_EQ(a.nfse.WebService().ConsultaSituacao.Situacao, "4");
  EXPECT_EQ(a.servico.Requisicoes().size(), 3u);  // send, then two situation consults
  EXPECT_EQ(impressora.impressas, (std::vector<std::string>{"1"}));
  EXPECT_EQ(impressora.VORuNFSe, &a.nfse);
  a.nfse.Notification(&impressora, true);
  EXPECT_EQ(a.nfse.DANFSE(), nullptr);
}

}  // namespace
}  // namespace nfse
