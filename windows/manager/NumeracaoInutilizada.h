#pragma once
// The company's voided NF-e number ranges (NFE_NUMERACAO_INUTILIZADA): the
// checks of a typed range, the read of the list, the insert of a new range
// and the removal of one the firm has not integrated yet.
//
// Threads: Valida and the operations on tblNumInut run on the UI thread;
// Grava, Carrega and Exclui run on a worker and touch no table of the window.
#include <string>

#include "platform/Errors.h"
#include "platform/MemTable.h"

namespace manager {

// A range as typed in the entry popup.
struct TFaixaInutilizada {
  std::string De;
  std::string Ate;
  std::string Serie;
};

enum class TGravacaoFaixa { Gravada, JaCadastrada };
enum class TExclusaoFaixa { Pode, SemRegistro, Integrada };

inline constexpr const char* kMsgFaixaJaCadastrada = "Faixa de Numeração Inutilizada já cadastrada.";
inline constexpr const char* kMsgFaixaCadastrada = "Faixa de Numeração Inutilizada cadastrada com Sucesso!";
inline constexpr const char* kMsgSemRegistro = "Não há registro para ser excluído!";
inline constexpr const char* kMsgFaixaIntegrada =
    "Não é possível excluir este registro, pois a \nFaixa de Numeração Inutilizada já está Integrada na PELM!";
inline constexpr const char* kMsgConfirmaExclusao = "Deseja realmente excluir o registro selecionado?";

class TNumeracaoInutilizada {
 public:
  TNumeracaoInutilizada();

  // The company and the user the ranges are read and written for.
  void SetContexto(const std::string& empresaID, const std::string& usuarioID);

  // The checks of a typed range, in order; raises EVORuException with the
  // message of the first that fails. The numbers hold 1 to 9 digits and the
  // series 1 to 3 (the widths of the columns); the range is compared as
  // 64-bit numbers and holds at most 50 numbers. Returns the range trimmed.
  static TFaixaInutilizada Valida(const TFaixaInutilizada& digitada);

  // The list read, and the read of one range of the list.
  std::string SqlLista() const;
  std::string SqlFaixa(const TFaixaInutilizada& faixa) const;
  static void DefineCampos(platform::TMemTable& tabela);

  // Worker: writes a checked range unless the same range exists. A refused
  // write (no new id, or no "Sucess:" in the reply) raises EVORuException
  // "Erro ao salvar a Faixa de Numeração Inutilizada. " + the reason.
  TGravacaoFaixa Grava(const TFaixaInutilizada& faixa) const;
  // Worker: reads the company's ranges; false, with nothing read, without a
  // valid company id. A failed read raises EFalhaLeitura.
  bool Carrega(platform::TMemTable& destino) const;
  // Worker: deletes range `nfeniID`; a refused delete raises EVORuException
  // "Ocorreu um erro ao excluir o registro. " + the reason.
  void Exclui(const std::string& nfeniID) const;

  // UI thread: the ranges read by Carrega become the list (closed when empty).
  void Aplica(platform::TMemTable& lida);
  // UI thread: whether the current range may be removed, and its id.
  TExclusaoFaixa PreparaExclusao(std::string& nfeniID) const;

  platform::TMemTable tblNumInut;

 private:
  std::string empresaID_;
  std::string usuarioID_;
};

}  // namespace manager
