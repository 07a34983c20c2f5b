#include "nfse/providers/abrasf2/SigCorp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nfse/bases/TextoMensagem.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// 2.04 with the service namespace of Mogi Mirim, as the municipality table
// gives it: the "ws" declaration and the base of the SOAP actions.
const testnfse::TCasoDialeto kSigCorp{
    .Pasta = "sigcorp",
    .Provedor = "SigCorp",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderSigCorp204",
    .Acao = "http://tempuri.org/#ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:ws=\"http://tempuri.org/\"",
    .SecaoExtra = "ProNameSpace=http://tempuri.org/\nHomNameSpace=http://tempuri.org/\n",
};

NFSE_TESTES_DIALETO(SigCorp, kSigCorp)
TEST(DialetoSigCorp, RespostaEmCDATA) { testnfse::TestarRespostaEmCDATA(kSigCorp); }

// 2.03: fixed "tem:" operations, header and message escaped, no client
// certificate.
const testnfse::TCasoDialeto kSigCorp203{
    .Pasta = "sigcorp203",
    .Provedor = "SigCorp",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderSigCorp203",
    .Acao = "http://tempuri.org/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:tem=\"http://tempuri.org/\"",
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(SigCorp203, kSigCorp203)

}  // namespace
}  // namespace nfse

namespace nfse {
namespace {

// "SubVersao:1" sends the escaped header and message in "ws:<op>Request";
// other values send the CDATA form. The actions take the table's SOAP
// action when it has one, else its namespace, and the "ws" declaration is
// always the namespace.
TEST(SigCorp204, FormasPorSubVersao) {
  struct Caso {
    std::string params, soapAction, acao, inicio;
  };
  for (const Caso& c : {Caso{"SubVersao:1", "", "http://sig.test/ws#ConsultarNfseServicoTomado",
                             "<ws:ConsultarNfseServicoTomadoRequest><nfseCabecMsg>&lt;cabecalho versao=\"2.04\""},
                        Caso{"SubVersao:2", "", "http://sig.test/ws#ConsultarNfseServicoTomado",
                             "<ws:ConsultarNfseServicoTomado><xml><![CDATA[<ConsultarNfseServicoTomadoEnvio"},
                        Caso{"SubVersao:x", "http://acao.test/", "http://acao.test/#ConsultarNfseServicoTomado",
                             "<ws:ConsultarNfseServicoTomado><xml><![CDATA["}}) {
    SCOPED_TRACE(c.params);
    testnfse::AmbienteDialeto a(kSigCorp);
    testnfse::GravarTabelaMunicipios(a.home.path(),
                                     "[9999101]\nNome=A\nUF=SP\nProvedor=SigCorp\nVersao=2.04\nParams=" + c.params +
                                         "\nProRecepcionar=" + a.servico.Url("/ws") +
                                         "\nProNameSpace=http://sig.test/ws\nProSoapAction=" + c.soapAction + "\n");
    TVORuNFSe nfse;
    a.Configurar(nfse);
    nfse.Configuracoes().Geral().SetCodigoMunicipio(9999101);
    a.servico.Responder("/ws", c.acao, fakes::FakeNFSe::Vazia());
    nfse.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    const auto q = a.servico.Requisicoes()[0];
    EXPECT_EQ(q.acao, c.acao);
    EXPECT_NE(q.body.find("xmlns:ws=\"http://sig.test/ws\""), std::string::npos) << q.body;
    EXPECT_NE(q.body.find("<soapenv:Body>" + c.inicio), std::string::npos) << q.body;
  }
}

}  // namespace
}  // namespace nfse

namespace nfse {
namespace {

// The synchronous batch of 2.04 (CDATA form) is answered under its own
// element, "EnviarLoteRpsSincronoResposta"; 2.03 answers it as the
// asynchronous batch. The protocol and the messages of the answer are read.
TEST(SigCorp, RespostaDoLoteSincrono) {
  struct Caso {
    testnfse::TCasoDialeto caso;
    std::string acao, resultado, resposta;
  };
  for (const Caso& c : {Caso{kSigCorp, "http://tempuri.org/#RecepcionarLoteRpsSincrono",
                             "RecepcionarLoteRpsSincronoResult", "EnviarLoteRpsSincronoResposta"},
                        Caso{kSigCorp203, "http://tempuri.org/RecepcionarLoteRpsSincrono",
                             "RecepcionarLoteRpsSincronoResult", "EnviarLoteRpsResposta"}}) {
    SCOPED_TRACE(c.caso.Versao);
    testnfse::AmbienteDialeto a(c.caso);
    const std::string resposta =
        "<" + c.resposta + " xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><NumeroLote>12</NumeroLote>"
        "<Protocolo>P-77</Protocolo><ListaMensagemRetorno><MensagemRetorno><Codigo>E160</Codigo>"
        "<Mensagem>Lote recebido com erro</Mensagem></MensagemRetorno></ListaMensagemRetorno></" + c.resposta + ">";
    a.servico.Responder("/ws", c.acao,
                        fakes::FakeNFSe::Soap11("<RecepcionarLoteRpsSincronoResponse xmlns=\"http://tempuri.org/\"><" +
                                                c.resultado + ">" + mensagem::Escapar(resposta) + "</" + c.resultado +
                                                "></RecepcionarLoteRpsSincronoResponse>"));
    TNFSe& n = a.nfse.NotasFiscais().New().NFSe();
    n.IdentificacaoRps.Numero = "1";
    n.IdentificacaoRps.Serie = "A";
    auto& r = a.nfse.WebService().Emite;
    r.NumeroLote = "12";
    r.ModoEnvio = TmodoEnvio::meLoteSincrono;
    a.nfse.Provider()->Emite();
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    EXPECT_EQ(r.Protocolo, "P-77");
    // The service's message, then the missing list of notes.
    std::vector<std::string> codigos;
    for (int i = 0; i < r.Erros.Count(); ++i) codigos.push_back(r.Erros.Items(i).Codigo);
    EXPECT_EQ(codigos, (std::vector<std::string>{"E160", "X202"}));
  }
}

std::string Dia(platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd", d); }

// 2.03 reads the dates of the issue, of the RPS and of the cancellation in
// the layout the municipality's "FormatoData" names; of two layouts named
// for one date, month first wins.
TEST(SigCorp203, DatasPeloFormatoDoMunicipio) {
  struct Caso {
    std::string formato, emissao, rps, cancelamento;
  };
  for (const Caso& c : {Caso{"NFSeDDMMAAAA,RpsDDMMAAAA,CancDDMMAAAA", "2024-05-10", "2024-05-04", "2024-06-11"},
                        Caso{"NFSeDDMMAAAA,NFSeMMDDAAAA,RpsMMDDAAAA,cancmmddaaaa", "2024-10-05", "2024-04-05",
                             "2024-11-06"}}) {
    SCOPED_TRACE(c.formato);
    testnfse::TCasoDialeto caso = kSigCorp203;
    caso.SecaoExtra = "Params=FormatoData:" + c.formato + "\n";
    testnfse::AmbienteDialeto a(caso);
    a.Responder("resposta-datas.xml");
    a.Consultar();
    ASSERT_TRUE(a.Resposta().Sucesso);
    ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
    const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
    EXPECT_EQ(Dia(n.DataEmissao), c.emissao);
    EXPECT_EQ(Dia(n.DataEmissaoRps), c.rps);
    EXPECT_EQ(Dia(n.NfseCancelamento.DataHora), c.cancelamento);
    EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  }
}

// The cancellation reply of 2.03: "RetCancelamento" / "NfseCancelamento" /
// "Cancelamento" / "Confirmacao", each missing level its own error; a
// complete reply fills the date and the request, and neither the situation
// nor the success.
TEST(SigCorp203, RetornoDoCancelamento) {
  const std::string pedido =
      "<Pedido><InfPedidoCancelamento Id=\"Canc1002\"><IdentificacaoNfse><Numero>1002</Numero>"
      "<Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345</InscricaoMunicipal>"
      "<CodigoMunicipio>3554102</CodigoMunicipio></IdentificacaoNfse><CodigoCancelamento>2</CodigoCancelamento>"
      "</InfPedidoCancelamento></Pedido>";
  const std::string confirmacao = "<Confirmacao>" + pedido + "<DataHoraCancelamento>2024-03-10T08:00:00</DataHoraCancelamento></Confirmacao>";
  struct Caso {
    std::string nome, resposta, erro;
  };
  for (const Caso& c :
       {Caso{"completa", "<RetCancelamento><NfseCancelamento><Cancelamento>" + confirmacao + "</Cancelamento></NfseCancelamento></RetCancelamento>", ""},
        Caso{"sem RetCancelamento", "<RetornoCancelamento><NfseCancelamento><Cancelamento>" + confirmacao +
                                        "</Cancelamento></NfseCancelamento></RetornoCancelamento>", "X209"},
        Caso{"sem NfseCancelamento", "<RetCancelamento><Cancelamento>" + confirmacao + "</Cancelamento></RetCancelamento>", "X210"},
        Caso{"sem Cancelamento", "<RetCancelamento><NfseCancelamento>" + confirmacao + "</NfseCancelamento></RetCancelamento>", "X204"}}) {
    SCOPED_TRACE(c.nome);
    testnfse::AmbienteDialeto a(kSigCorp203);
    a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
    const std::string resposta = "<CancelarNfseResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\">" + c.resposta + "</CancelarNfseResposta>";
    a.servico.Responder("/ws", "http://tempuri.org/CancelaNota",
                        fakes::FakeNFSe::Soap11("<CancelaNotaResponse xmlns=\"http://tempuri.org/\"><CancelaNotaResult>" +
                                                mensagem::Escapar(resposta) + "</CancelaNotaResult></CancelaNotaResponse>"));
    TInfCancelamento pedidoCancelamento;
    pedidoCancelamento.NumeroNFSe = "1002";
    pedidoCancelamento.CodCancelamento = "2";
    a.nfse.CancelarNFSe(pedidoCancelamento);
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    EXPECT_NE(a.servico.Requisicoes()[0].body.find("<tem:CancelaNota><tem:nfseCabecMsg>&lt;cabecalho versao=\"2.03\""),
              std::string::npos)
        << a.servico.Requisicoes()[0].body;
    const TNFSeCancelaNFSeResponse& r = a.nfse.WebService().CancelaNFSe;
    const TRetCancelamento& ret = r.RetCancelamento;
    if (!c.erro.empty()) {
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0).Codigo, c.erro);
      EXPECT_EQ(ret.DataHora, 0);
      continue;
    }
    EXPECT_EQ(r.Erros.Count(), 0) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
    EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", ret.DataHora), "2024-03-10 08:00");
    EXPECT_EQ(ret.Pedido.InfID.ID, "Canc1002");
    EXPECT_EQ(ret.Pedido.CodigoCancelamento, "2");
    EXPECT_EQ(ret.Pedido.IdentificacaoNfse.Numero, "1002");
    EXPECT_EQ(ret.Pedido.IdentificacaoNfse.Cnpj, "11222333000181");
    EXPECT_EQ(ret.Pedido.IdentificacaoNfse.InscricaoMunicipal, "12345");
    EXPECT_EQ(ret.Pedido.IdentificacaoNfse.CodigoMunicipio, "3554102");
    EXPECT_EQ(ret.Situacao, "");
    EXPECT_EQ(ret.Sucesso, "");
  }
}

// Nova Serrana and Taubaté are 2.03 cities: no client certificate, "|" for a
// line break, the issue, the cancellation and the RPS of a direct issue signed.
TEST(SigCorp203, MunicipiosDaTabela) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  for (int ibge : {3145208, 3554102}) {
    TVORuNFSe c;
    c.Configuracoes().Geral().SetCodigoMunicipio(ibge);
    ASSERT_TRUE(c.Provider()) << ibge;
    EXPECT_EQ(c.Provider()->NomeClasse(), "TVORuNFSeProviderSigCorp203");
    EXPECT_FALSE(c.Provider()->ConfigGeral().UseCertificateHTTP);
    EXPECT_EQ(c.Provider()->ConfigGeral().QuebradeLinha, "|");
    const TConfigAssinar& s = c.Provider()->ConfigAssinar();
    EXPECT_TRUE(s.Rps && s.CancelarNFSe && s.RpsGerarNFSe);
    EXPECT_FALSE(s.LoteRps || s.SubstituirNFSe || s.ConsultarNFSeServicoTomado);
  }
}

}  // namespace
}  // namespace nfse
