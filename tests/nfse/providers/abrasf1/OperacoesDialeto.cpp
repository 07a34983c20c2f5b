/*
 * Builds the canned operations the harness's TestarOperacoes runs against ABRASF dialects.
 * RespostaABRASFv1 and RespostaABRASFv2 give one fixed answer per method in each layout. Operacoes
 * walks a dialect's map of methods, wraps each answer with that dialect's Envolver, and pairs it
 * with an Executar that calls the component and a Verificar that checks the resulting response.
 * AdicionarRps supplies the RPS the issuing operations send. Entre and ConteudoDaRaiz let a
 * dialect describe how its service places the answer inside its reply.
 */
#include "nfse/providers/abrasf1/OperacoesDialeto.h"

#include <gtest/gtest.h>

#include "fakes/FakeNFSe.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/AmbienteNFSe.h"
#include "nfse/framework/NFSe.h"
#include "platform/DateTime.h"

namespace testnfse {

// Appends one note each call, so a caller reusing a component must clear the list first. Only the
// RPS number, series "A", description and a services amount of 100 are set; everything else keeps
// its default.
void AdicionarRps(nfse::TVORuNFSe& n, const std::string& numero) {
  nfse::TNFSe& nota = n.NotasFiscais().New().NFSe();
  nota.IdentificacaoRps.Numero = numero;
  nota.IdentificacaoRps.Serie = "A";
  nota.Servico.Discriminacao = "Serviço " + numero;
  nota.Servico.Valores.ValorServicos = 100;
}

namespace {

// The version 1 note in the batch and RPS consult answers; number 901 is what umaNota and the RPS
// check expect.
const std::string kCompNfse901 =
    "<CompNfse><Nfse><InfNfse Id=\"n901\"><Numero>901</Numero><CodigoVerificacao>CV-901</CodigoVerificacao>"
    "<DataEmissao>2024-03-06T08:00:00</DataEmissao><IdentificacaoRps><Numero>1</Numero><Serie>A</Serie><Tipo>1</Tipo>"
    "</IdentificacaoRps><Servico><Valores><ValorServicos>100.00</ValorServicos></Valores><ItemListaServico>0702"
    "</ItemListaServico><Discriminacao>Serviço 1</Discriminacao></Servico><PrestadorServico><IdentificacaoPrestador>"
    "<Cnpj>11222333000181</Cnpj></IdentificacaoPrestador></PrestadorServico></InfNfse></Nfse></CompNfse>";

}  // namespace

// antes and depois are captured by value, so the function outlives this call. With escapada the
// answer becomes element text; otherwise it is inserted as markup.
std::function<std::string(const std::string&)> Entre(const std::string& antes, const std::string& depois,
                                                     bool escapada) {
  return [=](const std::string& r) { return antes + (escapada ? nfse::mensagem::Escapar(r) : r) + depois; };
}

// Every method without its own case, cancellation included, gets the cancellation answer. Its
// DataHoraCancelamento of 11:00 is what the cancellation Verificar checks.
std::string RespostaABRASFv1(nfse::TMetodo metodo) {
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

// The version 2 note: its RPS sits under
// DeclaracaoPrestacaoServico/InfDeclaracaoPrestacaoServico/Rps, and the number is a parameter so a
// substitution can carry both 901 and 902.
std::string Comp2(const std::string& numero) {
  return "<CompNfse><Nfse><InfNfse><Numero>" + numero + "</Numero><CodigoVerificacao>CV-" + numero +
         "</CodigoVerificacao><DataEmissao>2024-03-06T08:00:00</DataEmissao><DeclaracaoPrestacaoServico>"
         "<InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>1</Numero><Serie>A</Serie><Tipo>1</Tipo>"
         "</IdentificacaoRps></Rps></InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse>"
         "</CompNfse>";
}

}  // namespace

// The text between the first ">" and the last "</", so it expects the answer to begin with its
// root's start tag, with no declaration before it. For "<A><B/></A>": find gives 2 and rfind gives
// 7, so substr(3, 4) is "<B/>".
std::string ConteudoDaRaiz(const std::string& resposta) {
  return resposta.substr(resposta.find('>') + 1, resposta.rfind("</") - resposta.find('>') - 1);
}

// lista and recibo are shared: the asynchronous and synchronous batches share the "PROT-77"
// receipt, and the synchronous one also carries the list.
std::string RespostaABRASFv2(nfse::TMetodo metodo) {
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
      // Note 901 is the replaced one and 902 the replacement, which the substitution's Verificar
      // reads back as NumNotaSubstituidora.
      return "<SubstituirNfseResposta><RetSubstituicao><NfseSubstituida>" + Comp2("901") +
             "</NfseSubstituida><NfseSubstituidora>" + Comp2("902") +
             "</NfseSubstituidora></RetSubstituicao></SubstituirNfseResposta>";
    // As in version 1, any method without a case gets the cancellation answer, here with a 11:00
    // DataHora.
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
std::vector<TOperacaoDialeto> Operacoes(const std::map<nfse::TMetodo, TLigacaoOperacao>& ligacoes,
                                        std::string (*resposta)(nfse::TMetodo)) {
  using nfse::TMetodo;
  using nfse::TVORuNFSe;
  // The first error is printed only when there is one, so front() is never called on an empty
  // list.
  auto semErros = [](const nfse::TNFSeWebserviceResponse& r) {
    EXPECT_EQ(r.Erros.Count(), 0) << (r.Erros.Count() ? Linhas(r.Erros).front() : "");
  };
  // The ASSERT returns from this lambda only, yet it keeps Items(0) from being read unless exactly
  // one note exists.
  auto umaNota = [semErros](const nfse::TNFSeWebserviceResponse& r, TVORuNFSe& n) {
    semErros(r);
    ASSERT_EQ(n.NotasFiscais().Count(), 1);
    EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "901");
  };
  // Each issuing operation adds RPS "1" and issues batch "7" in the given mode.
  auto emitir = [](nfse::TmodoEnvio modo) {
    return [modo](TVORuNFSe& n) {
      AdicionarRps(n, "1");
      n.Emitir("7", modo);
    };
  };
  std::vector<TOperacaoDialeto> r;
  // std::map walks its keys in order, so the operations come out in TMetodo order whatever order
  // the dialect built its map in.
  for (const auto& [metodo, l] : ligacoes) {
    // The wrapped answer is fixed here, once per method; the name, call and check depend on the
    // method below.
    TOperacaoDialeto op{.Acao = l.Acao, .Trechos = l.Trechos, .Retorno = l.Envolver(resposta(metodo))};
    switch (metodo) {
      case TMetodo::tmRecepcionar:
        op.Nome = "lote";
        op.Executar = emitir(nfse::TmodoEnvio::meLoteAssincrono);
        op.Verificar = [semErros](TVORuNFSe& n) {
          semErros(n.WebService().Emite);
          EXPECT_EQ(n.WebService().Emite.Protocolo, "PROT-77");
        };
        break;
      // Synchronous and direct issues both return the list, so both expect one note, 901, in
      // Emite.
      case TMetodo::tmRecepcionarSincrono:
      case TMetodo::tmGerar:
        op.Nome = metodo == TMetodo::tmGerar ? "emissão unitária" : "lote síncrono";
        op.Executar =
            emitir(metodo == TMetodo::tmGerar ? nfse::TmodoEnvio::meUnitario : nfse::TmodoEnvio::meLoteSincrono);
        op.Verificar = [umaNota](TVORuNFSe& n) { umaNota(n.WebService().Emite, n); };
        break;
      case TMetodo::tmConsultarSituacao:
        op.Nome = "situação do lote";
        op.Executar = [](TVORuNFSe& n) { n.ConsultarSituacao("PROT-77", "7"); };
        op.Verificar = [semErros](TVORuNFSe& n) {
          semErros(n.WebService().ConsultaSituacao);
          EXPECT_EQ(n.WebService().ConsultaSituacao.Situacao, "4");
        };
        break;
      case TMetodo::tmConsultarLote:
        op.Nome = "notas do lote";
        op.Executar = [](TVORuNFSe& n) { n.ConsultarLoteRps("PROT-77", "7"); };
        op.Verificar = [umaNota](TVORuNFSe& n) { umaNota(n.WebService().ConsultaLoteRps, n); };
        break;
      case TMetodo::tmConsultarNFSePorRps:
        op.Nome = "nota do RPS";
        op.Executar = [](TVORuNFSe& n) { n.ConsultarNFSePorRps("1", "A", "1"); };
        op.Verificar = [semErros](TVORuNFSe& n) {
          semErros(n.WebService().ConsultaNFSeporRps);
          EXPECT_EQ(n.WebService().ConsultaNFSeporRps.NumeroNota, "901");
        };
        break;
      case TMetodo::tmConsultarNFSePorFaixa:
        op.Nome = "faixa";
        op.Executar = [](TVORuNFSe& n) { n.ConsultarNFSePorFaixa("901", "901"); };
        op.Verificar = [umaNota](TVORuNFSe& n) { umaNota(n.WebService().ConsultaNFSe, n); };
        break;
      case TMetodo::tmConsultarNFSeServicoPrestado:
        op.Nome = "serviços prestados";
        op.Executar = [](TVORuNFSe& n) { n.ConsultarNFSeServicoPrestadoPorNumero("901"); };
        op.Verificar = [umaNota](TVORuNFSe& n) { umaNota(n.WebService().ConsultaNFSe, n); };
        break;
      case TMetodo::tmSubstituirNFSe:
        op.Nome = "substituição";
        op.Executar = [](TVORuNFSe& n) {
          AdicionarRps(n, "1");
          n.SubstituirNFSe("901", "", "1", "Erro de digitação");
        };
        op.Verificar = [semErros](TVORuNFSe& n) {
          semErros(n.WebService().SubstituiNFSe);
          EXPECT_EQ(n.WebService().SubstituiNFSe.NumNotaSubstituidora, "902");
        };
        break;
      // Methods not handled above are treated as cancellation, the same method the answer
      // functions default to.
      default:
        op.Nome = "cancelamento";
        op.Executar = [](TVORuNFSe& n) {
          nfse::TInfCancelamento inf;
          inf.NumeroNFSe = "901";
          inf.CodCancelamento = "1";
          inf.MotCancelamento = "Erro de digitação";
          n.CancelarNFSe(inf);
        };
        op.Verificar = [semErros](TVORuNFSe& n) {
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

// The same operations built with the version 1 answers, whose cancellation comes under
// Cancelamento/Confirmacao.
std::vector<TOperacaoDialeto> OperacoesLigadasABRASFv1(const std::map<nfse::TMetodo, TLigacaoOperacao>& ligacoes) {
  return Operacoes(ligacoes, &RespostaABRASFv1);
}

// The same operations built with the version 2 answers, which cover the synchronous, direct,
// range, services-provided and substitution methods.
std::vector<TOperacaoDialeto> OperacoesLigadasABRASFv2(const std::map<nfse::TMetodo, TLigacaoOperacao>& ligacoes) {
  return Operacoes(ligacoes, &RespostaABRASFv2);
}

}  // namespace testnfse
