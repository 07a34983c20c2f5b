#include "nfse/providers/abrasf1/OperacoesDialeto.h"

#include <gtest/gtest.h>

#include "fakes/FakeNFSe.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/AmbienteNFSe.h"
#include "nfse/framework/NFSe.h"
#include "platform/DateTime.h"

namespace testnfse {

std::vector<std::string> LinhasDe(const nfse::TNFSeEventoCollection& erros) {
  std::vector<std::string> r;
  for (int i = 0; i < erros.Count(); ++i) r.push_back(erros.Items(i).Codigo + ": " + erros.Items(i).Descricao);
  return r;
}

void AdicionarRps(nfse::TVORuNFSe& n, const std::string& numero) {
  nfse::TNFSe& nota = n.NotasFiscais().New().NFSe();
  nota.IdentificacaoRps.Numero = numero;
  nota.IdentificacaoRps.Serie = "A";
  nota.Servico.Discriminacao = "Serviço " + numero;
  nota.Servico.Valores.ValorServicos = 100;
}

namespace {

// Every root element of the ABRASF 1.00 and 2.0x requests.
const std::vector<std::string> kRaizes{"EnviarLoteRpsEnvio",
                                       "EnviarLoteRpsSincronoEnvio",
                                       "GerarNfseEnvio",
                                       "ConsultarSituacaoLoteRpsEnvio",
                                       "ConsultarLoteRpsEnvio",
                                       "ConsultarNfseRpsEnvio",
                                       "ConsultarNfsePorRpsEnvio",
                                       "ConsultarNfseEnvio",
                                       "ConsultarNfseFaixaEnvio",
                                       "ConsultarNfseServicoPrestadoEnvio",
                                       "ConsultarNfseServicoTomadoEnvio",
                                       "ConsultarUrlNfseEnvio",
                                       "CancelarNfseEnvio",
                                       "SubstituirNfseEnvio",
                                       "Arg"};

void SchemaAbertoEm(const AmbienteDialeto& a, const std::string& arquivo, const std::string& ns) {
  GravarTexto(a.pastaSchemas / arquivo,
              ns.empty() ? platform::ReplaceAll(SchemaAberto("", kRaizes), " targetNamespace=\"\"", "")
                         : SchemaAberto(ns, kRaizes));
}

const std::string kCompNfse901 =
    "<CompNfse><Nfse><InfNfse Id=\"n901\"><Numero>901</Numero><CodigoVerificacao>CV-901</CodigoVerificacao>"
    "<DataEmissao>2024-03-06T08:00:00</DataEmissao><IdentificacaoRps><Numero>1</Numero><Serie>A</Serie><Tipo>1</Tipo>"
    "</IdentificacaoRps><Servico><Valores><ValorServicos>100.00</ValorServicos></Valores><ItemListaServico>0702"
    "</ItemListaServico><Discriminacao>Serviço 1</Discriminacao></Servico><PrestadorServico><IdentificacaoPrestador>"
    "<Cnpj>11222333000181</Cnpj></IdentificacaoPrestador></PrestadorServico></InfNfse></Nfse></CompNfse>";

}  // namespace

void AbrirSchemaDaLinha(const AmbienteDialeto& a) {
  const TCasoDialeto& c = a.caso;
  SchemaAbertoEm(a, c.Schema.empty() ? c.Provedor + "/" + c.Versao + "/nfse.xsd" : c.Schema, c.SchemaNameSpace);
}

std::function<std::string(const std::string&)> Entre(const std::string& antes, const std::string& depois,
                                                     bool escapada) {
  return [=](const std::string& r) { return antes + (escapada ? nfse::mensagem::Escapar(r) : r) + depois; };
}

std::string RespostaAbrasf1(nfse::TMetodo metodo) {
  using nfse::TMetodo;
  switch (metodo) {
    case TMetodo::tmRecepcionar:
      return "<EnviarLoteRpsResposta><NumeroLote>7</NumeroLote><DataRecebimento>2024-03-05T10:00:00</DataRecebimento>"
             "<Protocolo>PROT-77</Protocolo></EnviarLoteRpsResposta>";
    case TMetodo::tmConsultarSituacao:
      return "<ConsultarSituacaoLoteRpsResposta><NumeroLote>7</NumeroLote><Situacao>4</Situacao>"
             "</ConsultarSituacaoLoteRpsResposta>";
    case TMetodo::tmConsultarLote:
      return "<ConsultarLoteRpsResposta><ListaNfse>" + kCompNfse901 + "</ListaNfse></ConsultarLoteRpsResposta>";
    case TMetodo::tmConsultarNFSePorRps:
      return "<ConsultarNfseRpsResposta>" + kCompNfse901 + "</ConsultarNfseRpsResposta>";
    default:
      return "<CancelarNfseResposta><Cancelamento><Confirmacao><Pedido><InfPedidoCancelamento Id=\"c901\">"
             "<IdentificacaoNfse><Numero>901</Numero><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345"
             "</InscricaoMunicipal><CodigoMunicipio>9999101</CodigoMunicipio></IdentificacaoNfse><CodigoCancelamento>1"
             "</CodigoCancelamento></InfPedidoCancelamento></Pedido><DataHoraCancelamento>2024-03-07T11:00:00"
             "</DataHoraCancelamento></Confirmacao></Cancelamento></CancelarNfseResposta>";
  }
}

namespace {

std::string Comp2(const std::string& numero) {
  return "<CompNfse><Nfse><InfNfse><Numero>" + numero + "</Numero><CodigoVerificacao>CV-" + numero +
         "</CodigoVerificacao><DataEmissao>2024-03-06T08:00:00</DataEmissao><DeclaracaoPrestacaoServico>"
         "<InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>1</Numero><Serie>A</Serie><Tipo>1</Tipo>"
         "</IdentificacaoRps></Rps></InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse>"
         "</CompNfse>";
}

}  // namespace

std::string ConteudoDaRaiz(const std::string& resposta) {
  return resposta.substr(resposta.find('>') + 1, resposta.rfind("</") - resposta.find('>') - 1);
}

std::string RespostaAbrasf2(nfse::TMetodo metodo) {
  using nfse::TMetodo;
  const std::string lista = "<ListaNfse>" + Comp2("901") + "</ListaNfse>";
  const std::string recibo =
      "<NumeroLote>7</NumeroLote><DataRecebimento>2024-03-05T10:00:00</DataRecebimento><Protocolo>PROT-77</Protocolo>";
  switch (metodo) {
    case TMetodo::tmRecepcionar:
      return "<EnviarLoteRpsResposta>" + recibo + "</EnviarLoteRpsResposta>";
    case TMetodo::tmRecepcionarSincrono:
      return "<EnviarLoteRpsSincronoResposta>" + recibo + lista + "</EnviarLoteRpsSincronoResposta>";
    case TMetodo::tmGerar:
      return "<GerarNfseResposta>" + lista + "</GerarNfseResposta>";
    case TMetodo::tmConsultarLote:
      return "<ConsultarLoteRpsResposta><Situacao>4</Situacao>" + lista + "</ConsultarLoteRpsResposta>";
    case TMetodo::tmConsultarNFSePorRps:
      return "<ConsultarNfseRpsResposta>" + Comp2("901") + "</ConsultarNfseRpsResposta>";
    case TMetodo::tmConsultarNFSePorFaixa:
      return "<ConsultarNfseFaixaResposta>" + lista + "</ConsultarNfseFaixaResposta>";
    case TMetodo::tmConsultarNFSeServicoPrestado:
      return "<ConsultarNfseServicoPrestadoResposta>" + lista + "</ConsultarNfseServicoPrestadoResposta>";
    case TMetodo::tmSubstituirNFSe:
      return "<SubstituirNfseResposta><RetSubstituicao><NfseSubstituida>" + Comp2("901") +
             "</NfseSubstituida><NfseSubstituidora>" + Comp2("902") +
             "</NfseSubstituidora></RetSubstituicao></SubstituirNfseResposta>";
    default:
      return "<CancelarNfseResposta><RetCancelamento><NfseCancelamento><Confirmacao><Pedido><InfPedidoCancelamento>"
             "<IdentificacaoNfse><Numero>901</Numero><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"
             "<CodigoMunicipio>9999101</CodigoMunicipio></IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento>"
             "</InfPedidoCancelamento></Pedido><DataHora>2024-03-07T11:00:00</DataHora></Confirmacao>"
             "</NfseCancelamento></RetCancelamento></CancelarNfseResposta>";
  }
}

namespace {

// The operations of the map with the answers of one layout: the fixed
// request of each method and what its answer must give.
std::vector<TOperacaoDialeto> Operacoes(const std::map<nfse::TMetodo, TLigacaoAbrasf1>& ligacoes,
                                        std::string (*resposta)(nfse::TMetodo)) {
  using nfse::TMetodo;
  using nfse::TVORuNFSe;
  auto semErros = [](const nfse::TNFSeWebserviceResponse& r) {
    EXPECT_EQ(r.Erros.Count(), 0) << (r.Erros.Count() ? LinhasDe(r.Erros).front() : "");
  };
  auto umaNota = [semErros](const nfse::TNFSeWebserviceResponse& r, TVORuNFSe& n) {
    semErros(r);
    ASSERT_EQ(n.NotasFiscais().Count(), 1);
    EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "901");
  };
  auto emitir = [](nfse::TmodoEnvio modo) {
    return [modo](TVORuNFSe& n) {
      AdicionarRps(n, "1");
      n.Emitir("7", modo);
    };
  };
  std::vector<TOperacaoDialeto> r;
  for (const auto& [metodo, l] : ligacoes) {
    TOperacaoDialeto op{.Acao = l.Acao,
                        .Resposta = l.Envolver(resposta(metodo)),
                        .Pedido = l.Pedido,
                        .Schema = l.Schema,
                        .SchemaNameSpace = l.SchemaNameSpace};
    switch (metodo) {
      case TMetodo::tmRecepcionar:
        op.Nome = "lote";
        op.Executar = emitir(nfse::TmodoEnvio::meLoteAssincrono);
        op.Conferir = [semErros](TVORuNFSe& n) {
          semErros(n.WebService().Emite);
          EXPECT_EQ(n.WebService().Emite.Protocolo, "PROT-77");
        };
        break;
      case TMetodo::tmRecepcionarSincrono:
      case TMetodo::tmGerar:
        op.Nome = metodo == TMetodo::tmGerar ? "emissão unitária" : "lote síncrono";
        op.Executar =
            emitir(metodo == TMetodo::tmGerar ? nfse::TmodoEnvio::meUnitario : nfse::TmodoEnvio::meLoteSincrono);
        op.Conferir = [umaNota](TVORuNFSe& n) { umaNota(n.WebService().Emite, n); };
        break;
      case TMetodo::tmConsultarSituacao:
        op.Nome = "situação do lote";
        op.Executar = [](TVORuNFSe& n) { n.ConsultarSituacao("PROT-77", "7"); };
        op.Conferir = [semErros](TVORuNFSe& n) {
          semErros(n.WebService().ConsultaSituacao);
          EXPECT_EQ(n.WebService().ConsultaSituacao.Situacao, "4");
        };
        break;
      case TMetodo::tmConsultarLote:
        op.Nome = "notas do lote";
        op.Executar = [](TVORuNFSe& n) { n.ConsultarLoteRps("PROT-77", "7"); };
        op.Conferir = [umaNota](TVORuNFSe& n) { umaNota(n.WebService().ConsultaLoteRps, n); };
        break;
      case TMetodo::tmConsultarNFSePorRps:
        op.Nome = "nota do RPS";
        op.Executar = [](TVORuNFSe& n) { n.ConsultarNFSePorRps("1", "A", "1"); };
        op.Conferir = [semErros](TVORuNFSe& n) {
          semErros(n.WebService().ConsultaNFSeporRps);
          EXPECT_EQ(n.WebService().ConsultaNFSeporRps.NumeroNota, "901");
        };
        break;
      case TMetodo::tmConsultarNFSePorFaixa:
        op.Nome = "faixa";
        op.Executar = [](TVORuNFSe& n) { n.ConsultarNFSePorFaixa("901", "901"); };
        op.Conferir = [umaNota](TVORuNFSe& n) { umaNota(n.WebService().ConsultaNFSe, n); };
        break;
      case TMetodo::tmConsultarNFSeServicoPrestado:
        op.Nome = "serviços prestados";
        op.Executar = [](TVORuNFSe& n) { n.ConsultarNFSeServicoPrestadoPorNumero("901"); };
        op.Conferir = [umaNota](TVORuNFSe& n) { umaNota(n.WebService().ConsultaNFSe, n); };
        break;
      case TMetodo::tmSubstituirNFSe:
        op.Nome = "substituição";
        op.Executar = [](TVORuNFSe& n) {
          AdicionarRps(n, "1");
          n.SubstituirNFSe("901", "", "1", "Erro de digitação");
        };
        op.Conferir = [semErros](TVORuNFSe& n) {
          semErros(n.WebService().SubstituiNFSe);
          EXPECT_EQ(n.WebService().SubstituiNFSe.NumNotaSubstituidora, "902");
        };
        break;
      default:
        op.Nome = "cancelamento";
        op.Executar = [](TVORuNFSe& n) {
          nfse::TInfCancelamento inf;
          inf.NumeroNFSe = "901";
          inf.CodCancelamento = "1";
          inf.MotCancelamento = "Erro de digitação";
          n.CancelarNFSe(inf);
        };
        op.Conferir = [semErros](TVORuNFSe& n) {
          semErros(n.WebService().CancelaNFSe);
          EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", n.WebService().CancelaNFSe.RetCancelamento.DataHora),
                    "2024-03-07 11:00");
        };
        break;
    }
    r.push_back(std::move(op));
  }
  return r;
}

}  // namespace

std::vector<TOperacaoDialeto> OperacoesAbrasf1(const std::map<nfse::TMetodo, TLigacaoAbrasf1>& ligacoes) {
  return Operacoes(ligacoes, &RespostaAbrasf1);
}

std::vector<TOperacaoDialeto> OperacoesAbrasf2(const std::map<nfse::TMetodo, TLigacaoAbrasf1>& ligacoes) {
  return Operacoes(ligacoes, &RespostaAbrasf2);
}

void TestarOperacoes(const TCasoDialeto& c, const std::vector<TOperacaoDialeto>& operacoes,
                     const std::function<void(nfse::TVORuNFSe&)>& APreparar) {
  for (const TOperacaoDialeto& op : operacoes) {
    SCOPED_TRACE(op.Nome);
    AmbienteDialeto a(c);
    a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
    a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
    if (APreparar) APreparar(a.nfse);
    // The row's schema takes every message, and the operation's own.
    AbrirSchemaDaLinha(a);
    if (!op.Schema.empty()) SchemaAbertoEm(a, op.Schema, op.SchemaNameSpace);
    a.servico.Responder("/ws", op.Acao, fakes::FakeNFSe::Soap11(op.Resposta));
    op.Executar(a.nfse);
    const auto reqs = a.servico.Requisicoes();
    const auto& ws = a.nfse.WebService();
    ASSERT_EQ(reqs.size(), 1u) << ::testing::PrintToString(LinhasDe(ws.Emite.Erros))
                               << ::testing::PrintToString(LinhasDe(ws.ConsultaSituacao.Erros))
                               << ::testing::PrintToString(LinhasDe(ws.ConsultaLoteRps.Erros))
                               << ::testing::PrintToString(LinhasDe(ws.ConsultaNFSeporRps.Erros))
                               << ::testing::PrintToString(LinhasDe(ws.ConsultaLinkNFSe.Erros))
                               << ::testing::PrintToString(LinhasDe(ws.CancelaNFSe.Erros));
    EXPECT_EQ(reqs[0].acao, op.Acao);
    std::size_t desde = 0;
    for (const std::string& texto : op.Pedido) {
      const std::size_t p = reqs[0].body.find(texto, desde);
      EXPECT_NE(p, std::string::npos) << texto << "\n" << reqs[0].body;
      if (p != std::string::npos) desde = p + texto.size();
    }
    if (op.Conferir) op.Conferir(a.nfse);
  }
}

void TestarFalhasDoServico(const TCasoDialeto& c) {
  struct Falha {
    const char* nome;
    fakes::Reply resposta;
    std::string primeiraLinha;  // the start of the first row
  };
  const Falha falhas[] = {
      {"falha SOAP", fakes::FakeNFSe::FalhaSoap11("soap:Server", "Serviço fora do ar"),
       "X999: Erro de Conexão: soap:Server - Serviço fora do ar"},
      {"página HTML", fakes::FakeNFSe::PaginaHtml(503, "Manutenção"), "X999: "},
      {"resposta vazia", fakes::FakeNFSe::Vazia(), "X999: Erro de Conexão: "},
  };
  for (const Falha& f : falhas) {
    SCOPED_TRACE(f.nome);
    AmbienteDialeto a(c);
    a.servico.Responder("/ws", c.Acao, f.resposta);
    EXPECT_NO_THROW(a.Consultar());
    const auto linhas = LinhasDe(a.Resposta().Erros);
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas[0].rfind(f.primeiraLinha, 0), 0u) << linhas[0];
    EXPECT_FALSE(a.Resposta().Sucesso);
    EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
  }
}

}  // namespace testnfse
