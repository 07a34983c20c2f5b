#pragma once
// The user register without any widget: the users linked to one company
// (accounts in CT_USUARIO, links with the profile in USUARIO_EMPRESA), a
// new user by e-mail (an address already linked is refused, an existing
// account is linked, a new address becomes an account waiting for
// activation with a random activation hash and an activation e-mail), the
// edit of a listed user and the save of account and link.
//
// The window (TfrmCadUsuario) runs the server steps on a worker thread and
// everything that a control shows on the UI thread; each operation here
// says which tables it touches.
#include <string>
#include <vector>

#include "admin/DadosBasico.h"
#include "admin/EstadoCadastro.h"
#include "admin/PerfilUsuario.h"
#include "platform/DateTime.h"
#include "platform/MemTable.h"

namespace admin {

// The data page as the window shows it.
struct TDadosUsuario {
  std::string ID;              // edtID (empty for a new account)
  std::string Nome;            // edtNome
  std::string Email;           // edtEmail
  bool EmailHabilitado = true; // edtEmail enabled
  std::string Senha;           // edtSenha
  std::string ConfirmaSenha;   // edtConfirmaSenha
  bool Ativo = true;           // edtSituacao: "Ativo" / "Inativo"
  std::string Perfil;          // edtPerfil: selected profile name; empty: none selected
  platform::TDateTime DataAcesso = 0;  // edtDataAcesso (hidden); 0: empty
  bool ArquivosDigitais = false;       // cbkArquivosDigitais (hidden)
};

// What "Novo" found for an address.
enum class TEmailNovo {
  Vinculado,  // already linked to the company: refused
  Existente,  // an account of another company: it is linked
  Novo,       // no account: a new one is created
};

enum class TCampoPesquisaUsuario { Nome, Email };

// Outcome of a save.
struct TGravacaoUsuario {
  bool Gravado = false;
  // A new account was written in this save (or in the failed save before
  // it, whose link is written now): it gets the activation e-mail.
  bool ContaNova = false;
  std::string IDConta;  // the account's id, also after a failed link
  std::string Hash;     // activation hash of the new account
};

class TCadUsuarioControle {
 public:
  TCadUsuarioControle();

  // The login context the window was opened with (ChamaForm).
  void SetDadosBasicos(const TDadosBasico& d) { FDados = d; }
  const TDadosBasico& DadosBasicos() const { return FDados; }
  // Called by ChamaForm: true when the company differs from the one the list
  // was last prepared for (the window then closes its list); remembers it.
  bool TrocaEmpresa();
  // lblEmpresaAtiva: legal name, line break, "CNPJ - municipality - state".
  std::string Cabecalho() const;

  // Whether "Novo" and "Editar" are enabled when the window is shown: from
  // the profile's edit flag when the active company has one, else for staff
  // of the firm only.
  static bool PodeEditar(const TDadosBasico& d, const TPerfilUsuario* perfil);

  // --- List ---
  std::string SqlLista(TCampoPesquisaUsuario campo, const std::string& texto, int ordem) const;
  // Reads the list into `destino` (worker thread); false, with nothing read,
  // without a valid company id. A failed read raises EFalhaLeitura.
  bool getDados(platform::TMemTable& destino, TCampoPesquisaUsuario campo, const std::string& texto,
                int ordem) const;
  // Declares the list's columns on a table.
  static void DeclaraLista(platform::TMemTable& t);
  // The grid's table (UI thread only).
  platform::TMemTable tbListaUsuario;

  // --- New ---
  // The typed address, trimmed and in lower case; raises "Erro. E-Mail
  // inválido." (blank) or "Erro. E-Mail inválido. Verifique!" (no "@").
  static std::string ValidaEmailNovo(const std::string& digitado);
  // Worker step of "Novo": link check, the company's profiles and, when not
  // linked, the account check. Failed reads of the checks count as nothing
  // found; a failed read of the profiles raises EFalhaLeitura.
  TEmailNovo VerificaEmail(const std::string& email);
  bool EmailVinculadoEmpresa(const std::string& email);
  bool UsuarioCadastrado(const std::string& email);
  // The data page for the account found by UsuarioCadastrado.
  TDadosUsuario CarregaUsuarioExistente() const;
  // The data page for a new address (as typed; the e-mail edit disabled).
  static TDadosUsuario NovoEndereco(const std::string& digitado);

  // --- Profiles ---
  // The company's profiles into tablePerfil (the choices of edtPerfil); a
  // failed read raises EFalhaLeitura and leaves the table as it was.
  bool CarregaPerfis();
  // The profile names for edtPerfil, first to last.
  std::vector<std::string> CarregaComboPerfil() const;

  // --- Edit ---
  // The data page for the list's current row (UI thread); raises "Não há
  // dados para serem editados!" when the list is empty.
  TDadosUsuario CarregaCampos();

  // Password edits shown: for the logged user's own account, for a new
  // address, or when the logged user is the maintainer account.
  bool SenhaVisivel(const std::string& emailEditado, bool enderecoNovo) const;
  // The maintainer account ("cadastro.ini", [USUARIOS] MANTENEDOR); empty
  // when none is configured.
  static std::string EmailMantenedor();

  // --- Save ---
  // The checks of "Gravar", in order, each raising its message.
  static void ValidaGravacao(const TDadosUsuario& d);
  // 128 random bits from the system's cryptographic generator as 32
  // upper-case hexadecimal digits.
  static std::string GeraHashAtivacao();
  // Writes account and link (worker thread). In state TInsert a new account
  // gets `hash`; when a new account was written but its link failed, the
  // result carries its id so the next save links that same account.
  TGravacaoUsuario GravaUsuario(const TDadosUsuario& d, const std::string& hash);
  // Sends the activation e-mail; false (with the reason in `erro`) when it
  // could not be sent.
  bool EnviaEmailAtivacao(const TDadosUsuario& d, const std::string& hash, std::string& erro) const;
  // Forgets a new account whose link is still to be written ("Voltar").
  void LimpaContaPendente();

  TState iState = TState::TInsert;

  // Tables of the server steps (worker thread while a step runs).
  platform::TMemTable tbEdicaoUsuario;
  platform::TMemTable tbEdicaoUsuarioEmpresa;
  platform::TMemTable tbChecaUsuarioEmpresa;
  platform::TMemTable tbChecaUsuario;
  platform::TMemTable tablePerfil;

 private:
  bool GravaConta(const TDadosUsuario& d, const std::string& hash, TGravacaoUsuario& r);
  bool GravaVinculo(const TDadosUsuario& d, const std::string& idConta);
  int IdPerfil(const std::string& nome) const;

  TDadosBasico FDados;
  std::string UltimaEmpresaAtiva;
  // A new account written by a save whose link failed.
  struct {
    std::string ID, Email, Hash;
  } FContaPendente;
};

}  // namespace admin
