#pragma once
// The save of a register row that users of several workstations may edit at
// the same time: only the fields the user changed in the window are written,
// and a field that another workstation (or the download run) changed on the
// server since the window read the row is not overwritten without the
// user's word. The registers compare the row in the form their save writes
// it: one text per column, as the save would send it.
//
//   auto a = Alteracoes(lidos, digitados, noServidor, decisao);
//   if (!a.Conflitos.empty()) -> ask the user (nothing written), save again
//                                with the answer and the conflicts shown
//   else write the columns of a.Gravar with the typed values
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace admin {

// A row's values by column, each as the save writes it. A column absent from
// what was typed is one the save does not write.
using TValoresLinha = std::map<std::string, std::string>;

// A field the user changed that was changed on the server too, to another value.
struct TCampoEmConflito {
  std::string Campo;
  std::string Lido;        // when the window read the row
  std::string Digitado;    // what the user left in the window
  std::string NoServidor;  // on the server now
  bool operator==(const TCampoEmConflito&) const = default;
};

// The user's answer to the conflicts of a save.
struct TDecisaoConflitos {
  enum class TEscolha { Perguntar, GravarOsMeus, ManterOsDoServidor };
  TEscolha Escolha = TEscolha::Perguntar;
  // The conflicts the answer is about: one found again with another value
  // on the server, or a new one, is asked about again.
  std::vector<TCampoEmConflito> Vistos;
};

struct TAlteracoes {
  std::vector<std::string> Gravar;          // the columns to write, with the typed values
  std::vector<TCampoEmConflito> Conflitos;  // not empty: nothing may be written before the user answers
};

// The columns the user changed (typed value other than the one read) and,
// among them, those the server changed to yet another value since. A
// column the window did not read counts as read with the server's value.
TAlteracoes Alteracoes(const TValoresLinha& lidos, const TValoresLinha& digitados, const TValoresLinha& noServidor,
                       const TDecisaoConflitos& decisao);

// The outcome of a register's save.
struct TResultadoGravacao {
  bool Ok = false;
  // Ok, and the user had changed nothing: nothing was written.
  bool SemAlteracoes = false;
  std::string Erro;                          // why it failed
  std::vector<TCampoEmConflito> Conflitos;   // nothing written: the user chooses first
  std::vector<std::string> Gravados;         // the columns written, with the typed values
};

// A register row as the save reads it from the server: its values, as the
// save writes them, and the revision the server gave the row (raised at
// every change of it).
struct TLinhaServidor {
  TValoresLinha Valores;
  std::string Revisao;
};

// The save of the user's changes to a row, written only over the row as it
// compared it: reads the row (`le`, which raises when it cannot), finds the
// changes and conflicts (Alteracoes) and writes the columns to change with
// `grava`, an update the server applies only while the row keeps the
// revision read (keyed by the row's key and that revision; true when the
// server confirmed). A change that lands between the read and the write
// makes the write find nothing: the save reads and compares again, so that
// a conflict it brings is asked about before anything is written.
TResultadoGravacao GravaAlteracoes(
    const TValoresLinha& lidos, const TValoresLinha& digitados, const std::function<TLinhaServidor()>& le,
    const std::function<bool(const std::vector<std::string>& gravar, const std::string& revisao)>& grava,
    const TDecisaoConflitos& decisao);

// How a register names its fields and shows their values to the user.
struct TApresentacaoCampos {
  std::function<std::string(const std::string& campo)> Rotulo;
  std::function<std::string(const std::string& campo, const std::string& valor)> Valor;
};

// The question put to the user about the conflicts of a save (answered by
// "Sim": write the user's values; "Não": keep the server's in those fields
// and write the other changes; "Cancelar": write nothing, the window keeps
// what was typed).
std::string PerguntaConflitos(const std::vector<TCampoEmConflito>& conflitos, const TApresentacaoCampos& apresentacao);

}  // namespace admin
