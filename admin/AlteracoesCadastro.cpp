/*
 * Works out which typed columns of a register row to write and which clash with a newer server
 * value, runs the save as a loop of reading, comparing and writing, and builds the question shown
 * to the user about the clashes. Alteracoes compares three values per typed column.
 * GravaAlteracoes calls it on every fresh read and hands its Gravar list to `grava`. When
 * conflicts come back, the caller shows PerguntaConflitos and saves again, passing the answer and
 * the conflicts shown.
 */
#include "admin/AlteracoesCadastro.h"

#include <algorithm>

namespace admin {

TAlteracoes Alteracoes(const TValoresLinha& lidos, const TValoresLinha& digitados, const TValoresLinha& noServidor,
                       const TDecisaoConflitos& decisao) {
  TAlteracoes a;
  for (const auto& [campo, digitado] : digitados) {
    const auto s = noServidor.find(campo);
    // A column the server row lacks counts as an empty text.
    const std::string servidor = s == noServidor.end() ? std::string() : s->second;
    const auto l = lidos.find(campo);
    const std::string lido = l == lidos.end() ? servidor : l->second;
    // Worked cases, with lido "A": typed "A" is skipped; typed "B" is written when the server
    // holds "A" or "B"; with the server at "C" it is a conflict.
    if (digitado == lido) continue;
    if (servidor == lido || servidor == digitado) {
      a.Gravar.push_back(campo);
      continue;
    }
    const TCampoEmConflito conflito{campo, lido, digitado, servidor};
    // An answer covers only a conflict equal in all four values to one in Vistos, so a server
    // value that changed again is asked about anew. ManterOsDoServidor drops the column from
    // Gravar.
    const bool respondido = decisao.Escolha != TDecisaoConflitos::TEscolha::Perguntar &&
                            std::find(decisao.Vistos.begin(), decisao.Vistos.end(), conflito) != decisao.Vistos.end();
    if (!respondido)
      a.Conflitos.push_back(conflito);
    else if (decisao.Escolha == TDecisaoConflitos::TEscolha::GravarOsMeus)
      a.Gravar.push_back(campo);
  }
  return a;
}

TResultadoGravacao GravaAlteracoes(
    const TValoresLinha& lidos, const TValoresLinha& digitados, const std::function<TLinhaServidor()>& le,
    const std::function<bool(const std::vector<std::string>& gravar, const std::string& revisao)>& grava,
    const TDecisaoConflitos& decisao) {
  // Turns a save takes when every write finds the row changed again.
  constexpr int kVoltas = 4;
  TResultadoGravacao r;
  try {
    // A false from `grava` means the row's revision moved. The next turn reads again, so new
    // conflicts are asked about before any write. After four failed turns the save ends with Erro
    // and nothing written.
    for (int volta = 0; volta < kVoltas; ++volta) {
      const TLinhaServidor servidor = le();
      TAlteracoes a = Alteracoes(lidos, digitados, servidor.Valores, decisao);
      if (!a.Conflitos.empty()) {
        r.Conflitos = std::move(a.Conflitos);
        return r;
      }
      if (a.Gravar.empty()) {
        // Nothing of the user's to write: no write, and the user is told so.
        r.Ok = r.SemAlteracoes = true;
        return r;
      }
      if (grava(a.Gravar, servidor.Revisao)) {
        r.Ok = true;
        r.Gravados = std::move(a.Gravar);
        return r;
      }
    }
    r.Erro = "O servidor não confirmou a gravação.";
  } catch (const std::exception& e) {
    r.Erro = e.what();
  }
  return r;
}

std::string PerguntaConflitos(const std::vector<TCampoEmConflito>& conflitos, const TApresentacaoCampos& apresentacao) {
  const auto valor = [&](const TCampoEmConflito& c, const std::string& v) {
    const std::string texto = apresentacao.Valor ? apresentacao.Valor(c.Campo, v) : v;
    // A value that shows as empty is displayed as "(vazio)", so the quotes never appear empty.
    return texto.empty() ? std::string("(vazio)") : texto;
  };
  std::string s = "Outra estação alterou este cadastro no servidor depois que ele foi aberto aqui:\n";
  for (const auto& c : conflitos)
    s += "\n- " + (apresentacao.Rotulo ? apresentacao.Rotulo(c.Campo) : c.Campo) + ": no servidor agora \"" +
         valor(c, c.NoServidor) + "\" (era \"" + valor(c, c.Lido) + "\" ao abrir); o seu valor: \"" +
         valor(c, c.Digitado) + "\"";
  s += "\n\nGravar os seus valores nesses campos?\n"
       "Sim: grava os seus valores.\n"
       "Não: mantém os valores do servidor nesses campos e grava as suas outras alterações.\n"
       "Cancelar: não grava nada e volta à tela, com o que foi digitado.";
  return s;
}

}  // namespace admin
