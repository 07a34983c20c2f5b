#pragma once
// The company register without any widget: the companies linked to the
// logged user, a new company made from the data of its certificate (with
// its ADMINISTRADOR profile holding every right, the creator's link and,
// for a client of the firm, the integration row), the edit of a listed
// company, and the login context with which the user register is opened
// for a listed company.
//
// The window (TfrmCadEmpresa) runs the server steps on a worker thread and
// everything that a control shows on the UI thread.
#include <memory>
#include <string>
#include <vector>

#include "admin/CertificadoEmpresa.h"
#include "admin/DadosBasico.h"
#include "admin/DadosEmpresa.h"
#include "admin/EstadoCadastro.h"
#include "admin/PerfilUsuario.h"
#include "platform/MemTable.h"

namespace admin {

enum class TCampoPesquisaEmpresa { Razao, CNPJ };

// Outcome of a save.
enum class TGravacaoEmpresa {
  Gravada,       // "Dados gravado com sucesso!"
  JaCadastrada,  // another company has that CNPJ: nothing written
  Erro,          // a write failed
};

class TCadEmpresaControle {
 public:
  TCadEmpresaControle();
  ~TCadEmpresaControle();

  void SetDadosBasicos(const TDadosBasico& d) { FDados = d; }
  const TDadosBasico& DadosBasicos() const { return FDados; }

  // Whether "Novo", "Editar" and "Vincular usuário a empresa" are enabled
  // when the window is shown: the profile's company edit flag together with
  // the master flag when the active company has a profile; otherwise staff
  // of the firm, or master users.
  static bool PodeEditar(const TDadosBasico& d, const TPerfilUsuario* perfil);
  // Why "Novo", "Editar" and the user link are disabled for this user (for
  // the window to say so beside them); empty when PodeEditar.
  static std::string MotivoSemEdicao(const TDadosBasico& d, const TPerfilUsuario* perfil);

  // --- List ---
  std::string SqlLista(TCampoPesquisaEmpresa campo, const std::string& texto, int ordem) const;
  // Reads the list into `destino` (worker thread); false, with nothing read,
  // without a valid user id. A failed read raises EFalhaLeitura.
  bool getDados(platform::TMemTable& destino, TCampoPesquisaEmpresa campo, const std::string& texto,
                int ordem) const;
  static void DeclaraLista(platform::TMemTable& t);
  platform::TMemTable tableViewEmpresa;  // the grid's table (UI thread only)

  // --- States and municipalities (worker thread; the window fills its
  // combo boxes from the tables afterwards; a failed read raises
  // EFalhaLeitura and leaves the table as it was) ---
  bool CarregaUF();
  bool CarregaCidades(const std::string& uf);
  bool CarregaOpcoesPrograma();
  platform::TMemTable tableUF;
  platform::TMemTable tableCidade;
  platform::TMemTable tableOpcaoSistema;
  // Items of the combo boxes (field values in table order).
  std::vector<std::string> SiglasUF() const;
  std::vector<std::string> NomesCidades() const;
  // The id of the item at `indice` (0 when out of range).
  int IdUF(int indice) const;
  int IdCidade(int indice) const;
  // The position of a state or municipality in its table; -1 when absent.
  int IndiceUF(const std::string& sigla) const;
  int IndiceCidade(int miId) const;

  // --- Data page ---
  // Empties what "Novo" and a new certificate replace (and CaminhoCertificado).
  void LimpaCampos(TDadosEmpresa& d) { Certificado.LimpaCampos(d); }
  // The list's current row as the data page; raises "Nenhum registro
  // encontrado para alteração." when the list is empty (UI thread).
  TDadosEmpresa CarregaCampos();
  // The current row's state and municipality id, read for the edit worker.
  std::string UFDaLinha();
  int CidadeDaLinha();

  // --- Save ---
  // The checks of "Gravar" that need no server, in order, each raising its
  // message; `focoRazao` is set when the legal-name field should get the focus.
  void ValidaGravacao(const TDadosEmpresa& d, bool& focoRazao);
  // Worker step: existence check, then the writes.
  TGravacaoEmpresa Grava(const TDadosEmpresa& d);
  // True when another company holds the CNPJ (in an edit, the company's own
  // row does not count). A failed read counts as false.
  bool EmpresaJaCadastrada(const TDadosEmpresa& d);
  bool GravaEmpresa(const TDadosEmpresa& d);
  // The ADMINISTRADOR profile of a new company with all rights; its id, or
  // 0 when the profile could not be written.
  int CriaPerfilAdministrador(const std::string& idEmpresa);

  // --- Linking users ---
  // The login context for the user register opened for the current row;
  // raises "Erro. Nenhuma empresa selecionada! ..." when the list is empty.
  std::unique_ptr<TDadosBasico> ContextoVinculo();

  TState iState = TState::TInsert;
  TCertificadoEmpresa Certificado;

  platform::TMemTable tableEdicaoEmpresa;
  platform::TMemTable tableEdicaoUsuarioEmpresa;
  platform::TMemTable tableIntegracao;
  platform::TMemTable tableSearch;
  platform::TMemTable tablePerfil;
  platform::TMemTable tablePerfilDireito;

 private:
  bool InsereEmpresa(const TDadosEmpresa& d, int& idEmpresa);
  bool VinculaCriador(int idEmpresa, int idPerfil);
  bool CriaIntegracao(int idEmpresa);
  void ColunasEmpresa(const TDadosEmpresa& d);

  TDadosBasico FDados;
};

}  // namespace admin
