#pragma once
// The profile editor without its widgets: the list of the active company's
// profiles, the program options a profile's rights are offered for, one
// profile with its rights, and the save of a new or edited profile with one
// rights row per offered option (rows keyed by profile and option).
#include <string>
#include <vector>

#include "admin/DadosBasico.h"
#include "admin/EstadoCadastro.h"
#include "admin/PerfilUsuario.h"
#include "platform/MemTable.h"

namespace admin {

// The search field of the list.
enum class TCampoPesquisaPerfil { ID, Descricao };

// One row of the option list: the option and its two boxes.
struct TOpcaoPerfil {
  int OPP_ID = 0;
  std::string OPP_DESCRICAO;
  bool Acessa = false;
  bool Editar = false;
};

// What a save did: false when the profile or one of its rights was not
// written, with the reasons one per line.
struct TResultadoGravacaoPerfil {
  bool Sucesso = true;
  bool PerfilGravado = false;  // the profile row itself was written
  std::string Erros;
};

class TPerfilControle {
 public:
  explicit TPerfilControle(const TDadosBasico& dados);

  // "Novo" and "Editar" are offered only with a permission object whose
  // profile may edit profiles.
  static bool PodeEditar(const TPerfilUsuario* perfil);

  // The SQL text of the list for a search (before path escaping). An "ID"
  // search with a text that is not a whole number finds nothing (empty
  // text: no SQL).
  std::string SqlPerfis(TCampoPesquisaPerfil campo, const std::string& texto) const;
  // The list into `t`. Here and below a failed read raises EFalhaLeitura:
  // a profile shown without its rights would be saved without them.
  void BuscaPerfis(TCampoPesquisaPerfil campo, const std::string& texto, platform::TMemTable& t) const;
  // The options offered: never 4 and 5; 8, 9 and 11 to client users only.
  void BuscaOpcoes(platform::TMemTable& t) const;
  // Profile `id` of the active company joined with its rights and option names.
  void BuscaDireitosPerfil(const std::string& id, platform::TMemTable& t) const;

  // The option rows: every offered option in order; with TAlterando its
  // boxes from the profile's rights (unticked without a rights row).
  static std::vector<TOpcaoPerfil> MontaListaOpcoes(TState estado, platform::TMemTable& opcoes,
                                                    platform::TMemTable& dadoPerfil);

  // Saves the profile: with TInsert a new one (new id from S_PERFIL_USUARIO),
  // with TAlterando profile `idPerfil`; the description trimmed, then one
  // rights row per option row. Without the profile written no right is.
  TResultadoGravacaoPerfil GravaPerfil(TState estado, const std::string& idPerfil, const std::string& descricao,
                                       const std::vector<TOpcaoPerfil>& opcoes);

  static void DeclaraListaPerfil(platform::TMemTable& t);
  static void DeclaraOpcoes(platform::TMemTable& t);
  static void DeclaraDadoPerfil(platform::TMemTable& t);
  static void DeclaraDireitos(platform::TMemTable& t);

  // The records of the last save (worker thread).
  platform::TMemTable tableListaPerfil;
  platform::TMemTable tableUpdatePerfil;
  platform::TMemTable tableUpdateDadosPerfil;

 private:
  const TDadosBasico& dados_;
};

}  // namespace admin
