// A returned note that matches no note of the list is kept: the reply
// steps that look a returned note up in the component's list by its RPS
// load one that matches none as a new note (or report it by its number),
// so that no note of a reply is dropped. Every class is named: a class
// whose reply steps look notes up by RPS with the operations whose steps do
// it, the others with the reason they do not.
//
// Each operation runs with the harness's input (the issue sends RPS "1")
// against an answer that returns note 5551 of RPS 999, which no note of the
// list has, and (for the issue and the batch consult, whose answers are
// lists) note 5552 issued without RPS. Both must end in the list, saved,
// or named by an error row.
//
// And an RPS number beyond 32 bits (ABRASF's take 15 digits) finds its note
// as a small one does: each of those operations runs with the list holding
// the RPS (the issue sends it, the consult by RPS asks it) against the same
// answer with note 5551 of that RPS, once with RPS 77 and once with RPS
// 3000000000; the notes of the list with the RPS, and their NFS-e numbers,
// are the same both times (one note, 5551, where the class's steps find the
// RPS of that answer).
//
// And a returned note that names no issuer, where the list holds that RPS of
// two issuers, goes into the note of the request's issuer (the component's):
// the batch consult and the consult by RPS run with the list holding RPS 999
// of the component's issuer and of another; afterwards the first is note
// 5551 and the other is as it was. With a component's issuer that is
// neither, no note changes and the alert "X214" names the note.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "NotasDevolvidas.h"
#include "platform/Text.h"

namespace varredura_notas_sem_par {

using namespace notas_devolvidas;

TEST(VarreduraNotasSemPar, TabelaNomeiaCadaClasse) {
  std::vector<std::string> nomes;
  for (const TLinha& l : Tabela()) {
    nomes.push_back(l.Classe);
    EXPECT_NE(l.Operacoes.empty() && l.Proprias.empty(), l.NaoSeAplica.empty())
        << l.Classe << ": operações ou o motivo, um dos dois";
  }
  testnfse::ConferirTabelaDaVarredura(nomes);
}

NFSE_VARREDURA(NotasSemPar, [](const testnfse::TClasseVarrida& c) {
  const TLinha* linha = LinhaDe(c.Classe);
  ASSERT_TRUE(linha) << "classe sem linha na tabela";
  if (!linha->NaoSeAplica.empty()) return;
  testnfse::AmbienteDialeto a(CasoDaLinha(c));
  ASSERT_TRUE(a.nfse.Provider());
  for (char letra : linha->Operacoes) {
    SCOPED_TRACE(std::string("operação ") + letra);
    const TMetodo metodo = Operacao(letra);
    ConferirOperacao(a, metodo, linha->Resposta(metodo), linha->Envelope, {});
  }
  for (const TOperacaoPropria& o : linha->Proprias) {
    SCOPED_TRACE("operação " + std::to_string(static_cast<int>(o.Metodo)));
    ConferirOperacao(a, o.Metodo, o.Resposta, o.Envelope, o.Executar, o.Notas);
  }
});

// An RPS of the list: its number, series A, of the issuer given.
void NotaRps(nfse::TVORuNFSe& n, const std::string& ARps, const std::string& APrestador = {}) {
  nfse::TNFSe& rps = n.NotasFiscais().New().NFSe();
  rps.IdentificacaoRps.Numero = ARps;
  rps.IdentificacaoRps.Serie = "A";
  rps.Prestador.IdentificacaoPrestador.CpfCnpj = APrestador;
  rps.Servico.Discriminacao = "Serviço";
  rps.Servico.Valores.ValorServicos = 100;
}

// The operation on the list's RPS: the issue sends them, the consult by RPS
// asks the one given, the batch consult finds them in the list.
void ExecutarComRps(nfse::TVORuNFSe& n, TMetodo AMetodo, const std::string& ARps) {
  auto& ws = n.WebService();
  switch (AMetodo) {
    case TMetodo::tmGerar:
    case TMetodo::tmRecepcionarSincrono:
      ws.Emite.Clear();
      ws.Emite.NumeroLote = "1";
      ws.Emite.ModoEnvio =
          AMetodo == TMetodo::tmGerar ? nfse::TmodoEnvio::meUnitario : nfse::TmodoEnvio::meLoteSincrono;
      n.Provider()->Emite();
      return;
    case TMetodo::tmConsultarNFSePorRps:
      ws.ConsultaNFSeporRps.Clear();
      ws.ConsultaNFSeporRps.NumeroRps = ARps;
      ws.ConsultaNFSeporRps.SerieRps = "A";
      ws.ConsultaNFSeporRps.TipoRps = "1";
      n.Provider()->ConsultaNFSeporRps();
      return;
    default: testnfse::ExecutarOperacao(n, AMetodo);
  }
}

// The NFS-e numbers of the notes of the list with the RPS, after the
// operation ran with it against the row's answer returning note 5551 of
// that RPS; nothing when the answer returns no note of an RPS.
std::vector<std::string> NotasDoRps(testnfse::AmbienteDialeto& a, const TLinha& ALinha, TMetodo AMetodo,
                                    const std::string& ARps) {
  const std::string resposta = platform::ReplaceAll(ALinha.Resposta(AMetodo), ">999<", ">" + ARps + "<");
  if (resposta == ALinha.Resposta(AMetodo)) return {};
  const std::string falha =
      respostas_da_varredura::Executar(a, resposta, ALinha.Envelope, AMetodo, [AMetodo, &ARps](nfse::TVORuNFSe& n) {
        NotaRps(n, ARps);
        ExecutarComRps(n, AMetodo, ARps);
      });
  EXPECT_TRUE(falha.empty()) << falha;
  std::vector<std::string> numeros;
  for (int i = 0; i < a.nfse.NotasFiscais().Count(); ++i) {
    const nfse::TNFSe& n = a.nfse.NotasFiscais().Items(i).NFSe();
    if (n.IdentificacaoRps.Numero == ARps) numeros.push_back(n.Numero);
  }
  return numeros;
}

NFSE_VARREDURA(NotaDoRpsGrande, [](const testnfse::TClasseVarrida& c) {
  const TLinha* linha = LinhaDe(c.Classe);
  ASSERT_TRUE(linha) << "classe sem linha na tabela";
  if (linha->Operacoes.empty()) return;
  testnfse::AmbienteDialeto a(CasoDaLinha(c));
  ASSERT_TRUE(a.nfse.Provider());
  for (char letra : linha->Operacoes) {
    SCOPED_TRACE(std::string("operação ") + letra);
    const TMetodo metodo = Operacao(letra);
    const std::vector<std::string> pequeno = NotasDoRps(a, *linha, metodo, "77");
    EXPECT_EQ(NotasDoRps(a, *linha, metodo, "3000000000"), pequeno)
        << "erros: " << ::testing::PrintToString(testnfse::Linhas(testnfse::RespostaDaOperacao(a.nfse, metodo).Erros));
  }
});

// The NFS-e numbers the list's notes of RPS 999 hold, issuer by issuer,
// after the operation ran against the row's answer (which names no issuer)
// with the list holding RPS 999 of both, the component's issuer being
// AEmitente; and the alerts of the operation.
std::pair<std::vector<std::string>, std::vector<std::string>> NotasDosPrestadores(
    testnfse::AmbienteDialeto& a, const TLinha& ALinha, TMetodo AMetodo, const std::vector<std::string>& APrestadores,
    const std::string& AEmitente) {
  a.nfse.Configuracoes().Geral().Emitente.CNPJ = AEmitente;
  const std::string falha =
      respostas_da_varredura::Executar(a, ALinha.Resposta(AMetodo), ALinha.Envelope, AMetodo, [&](nfse::TVORuNFSe& n) {
        for (const std::string& cnpj : APrestadores) NotaRps(n, "999", cnpj);
        ExecutarComRps(n, AMetodo, "999");
      });
  EXPECT_TRUE(falha.empty()) << falha;
  std::vector<std::string> numeros;
  for (const std::string& cnpj : APrestadores) {
    std::string numero = "nota perdida";
    for (int i = 0; i < a.nfse.NotasFiscais().Count(); ++i) {
      const nfse::TNFSe& n = a.nfse.NotasFiscais().Items(i).NFSe();
      if (n.Prestador.IdentificacaoPrestador.CpfCnpj == cnpj) numero = n.Numero;
    }
    numeros.push_back(numero);
  }
  return {numeros, testnfse::Linhas(testnfse::RespostaDaOperacao(a.nfse, AMetodo).Alertas)};
}

NFSE_VARREDURA(NotaSemPrestador, [](const testnfse::TClasseVarrida& c) {
  const TLinha* linha = LinhaDe(c.Classe);
  ASSERT_TRUE(linha) << "classe sem linha na tabela";
  testnfse::AmbienteDialeto a(CasoDaLinha(c));
  ASSERT_TRUE(a.nfse.Provider());
  const std::vector<std::string> prestadores{"11222333000181", "44555666000172"};
  for (char letra : linha->Operacoes) {
    if (letra != 'L' && letra != 'R') continue;
    SCOPED_TRACE(std::string("operação ") + letra);
    const TMetodo metodo = Operacao(letra);
    // Where the class's steps find the RPS of this answer at all (one note
    // of the list of RPS 999 becomes note 5551, of a list that holds one).
    if (NotasDosPrestadores(a, *linha, metodo, {prestadores[0]}, prestadores[0]).first !=
        std::vector<std::string>{"5551"})
      continue;
    const auto [doEmitente, alertasDoEmitente] = NotasDosPrestadores(a, *linha, metodo, prestadores, prestadores[0]);
    EXPECT_EQ(doEmitente, (std::vector<std::string>{"5551", ""}));
    const auto [deNenhum, alertas] = NotasDosPrestadores(a, *linha, metodo, prestadores, "99888777000166");
    EXPECT_EQ(deNenhum, (std::vector<std::string>{"", ""}));
    const bool nomeada = std::any_of(alertas.begin(), alertas.end(), [](const std::string& l) {
      return l.starts_with("X214:") && l.find("NFS-e 5551") != std::string::npos;
    });
    EXPECT_TRUE(nomeada) << ::testing::PrintToString(alertas);
  }
});

}  // namespace varredura_notas_sem_par
