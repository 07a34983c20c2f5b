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
#include <gtest/gtest.h>

#include "NotasDevolvidas.h"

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
  testnfse::TCasoDialeto caso = testnfse::CasoDaVarredura(c);
  caso.CertificadoCliente = false;
  caso.Criador = linha->Criador;
  testnfse::AmbienteDialeto a(caso);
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

}  // namespace varredura_notas_sem_par
