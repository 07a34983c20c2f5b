#pragma once
// Permission flags of the logged user's profile in the active company: one
// access flag and one edit flag for program options 1 to 11 and an access
// flag for option 12, loaded from the central server when created.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class TMemTable;
}

namespace admin {

class TPerfilUsuario {
 public:
  // Loads the rights of profile `idPerfil` of company `idEmpresa`. A read
  // that fails or finds no rows leaves every flag false.
  TPerfilUsuario(const std::string& idEmpresa, const std::string& idPerfil);
  // Takes the rights from rows already read (same columns as the server
  // read); rows without the column "PERF_ID" raise the table's error.
  explicit TPerfilUsuario(platform::TMemTable& direitos);
  ~TPerfilUsuario();
  TPerfilUsuario(const TPerfilUsuario&) = delete;
  TPerfilUsuario& operator=(const TPerfilUsuario&) = delete;

  // Staff of the firm who belong to a client company: options 1 to 10 open
  // and editable; 11 and 12 stay as loaded.
  void SetFuncionarioPelm();

  // Declares the columns of the rights read on a table.
  static void DeclaraTabelaDireitos(platform::TMemTable& t);

  // The SQL text of the rights read (before path escaping).
  static std::string SqlDireitos(const std::string& idEmpresa, const std::string& idPerfil);

  std::int32_t ID = 0;         // PERF_ID
  std::int32_t IDEmpresa = 0;  // PERF_FK_EMPRESA
  std::string Descricao;       // PERF_DESCRICAO

  bool ConsultaDFeAcesso = false, ConsultaDFeEditar = false;                        // 1
  bool GerenciarDFeAcessar = false, GerenciarDFeEditar = false;                     // 2
  bool DFeEmitidosAcesso = false, DFeEmitidosEditar = false;                        // 3
  bool RelacaoItensAcesso = false, RelacaoItensEditar = false;                      // 4
  bool EDocumentosAcesso = false, EDocumentosEditar = false;                        // 5
  bool EmpresaAcesso = false, EmpresaEditar = false;                                // 6
  bool UsuarioAcesso = false, UsuarioEditar = false;                                // 7
  bool ConfigSistemaAcesso = false, ConfigSistemaEditar = false;                    // 8
  bool RelacionamentoProdutosAcesso = false, RelacionamentoProdutosEditar = false;  // 9
  bool PerfilAcesso = false, PerfilEditar = false;                                  // 10
  bool CentroCustoAcesso = false, CentroCustoEditar = false;                        // 11
  bool AcessoNFSe = false;                                                          // 12

  const std::string& IDPerfil() const { return FIDPerfil; }
  const std::string& Empresa() const { return FEmpresa; }

 private:
  bool CarregaPerfil();
  static bool TemPerfil(platform::TMemTable& t);
  void CarregaPermissoes(platform::TMemTable& t);

  std::string FIDPerfil;
  std::string FEmpresa;
  std::unique_ptr<platform::TMemTable> iTable;
};

}  // namespace admin
