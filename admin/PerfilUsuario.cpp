/*
 * Loads the permission flags of one user profile from rows of rights, one row per program option.
 * The constructor that takes ids shapes its own in-memory table, fills it from the server and
 * keeps it for its lifetime. The constructor that takes a table reads the caller's rows directly.
 * In both, the flags are set only when the first row has a positive PERF_ID. kOpcoes ties each
 * option number to its member flags, so CarregaPermissoes and SetFuncionarioPelm walk the same
 * mapping, and any option without a matching row keeps its default of false.
 */
#include "admin/PerfilUsuario.h"

#include <array>

#include "platform/MemTable.h"
#include "server/CNUtils.h"
#include "server/RestEntityTrelvano.h"

namespace admin {

namespace {

// Program option -> its access and edit flags (option 12 has no edit flag).
struct TDireitoOpcao {
  // OPP_ID value that selects this entry's row.
  int opcao;
  // Pointer to the member flag that receives PUD_PERMISSAO_ACESSAR.
  bool TPerfilUsuario::*acesso;
  // Pointer to the member flag that receives PUD_PERMISSAO_EDITAR; it is null for option 12, so
  // every write through it must test it first.
  bool TPerfilUsuario::*editar;
};

constexpr std::array<TDireitoOpcao, 12> kOpcoes{{
    {1, &TPerfilUsuario::ConsultaDFeAcesso, &TPerfilUsuario::ConsultaDFeEditar},
    {2, &TPerfilUsuario::GerenciarDFeAcessar, &TPerfilUsuario::GerenciarDFeEditar},
    {3, &TPerfilUsuario::DFeEmitidosAcesso, &TPerfilUsuario::DFeEmitidosEditar},
    {4, &TPerfilUsuario::RelacaoItensAcesso, &TPerfilUsuario::RelacaoItensEditar},
    {5, &TPerfilUsuario::EDocumentosAcesso, &TPerfilUsuario::EDocumentosEditar},
    {6, &TPerfilUsuario::EmpresaAcesso, &TPerfilUsuario::EmpresaEditar},
    {7, &TPerfilUsuario::UsuarioAcesso, &TPerfilUsuario::UsuarioEditar},
    {8, &TPerfilUsuario::ConfigSistemaAcesso, &TPerfilUsuario::ConfigSistemaEditar},
    {9, &TPerfilUsuario::RelacionamentoProdutosAcesso, &TPerfilUsuario::RelacionamentoProdutosEditar},
    {10, &TPerfilUsuario::PerfilAcesso, &TPerfilUsuario::PerfilEditar},
    {11, &TPerfilUsuario::CentroCustoAcesso, &TPerfilUsuario::CentroCustoEditar},
    {12, &TPerfilUsuario::AcessoNFSe, nullptr},
}};

}  // namespace

// The ids are pasted into the WHERE clause as they stand. For example, ("3", "7") ends the text
// with "P.PERF_FK_EMPRESA = 3 AND P.PERF_ID = 7". The selected columns are the six that
// DeclaraTabelaDireitos declares.
std::string TPerfilUsuario::SqlDireitos(const std::string& idEmpresa, const std::string& idPerfil) {
  return "SELECT D.PUD_PERMISSAO_ACESSAR,D.PUD_PERMISSAO_EDITAR,O.OPP_ID,P.PERF_DESCRICAO,P.PERF_ID,"
         "P.PERF_FK_EMPRESA FROM PERFIL_USUARIO_DIREITO D LEFT OUTER JOIN PERFIL_USUARIO P "
         "ON(P.PERF_ID = D.PUD_FK_PERFIL_USUARIO) LEFT OUTER JOIN OPCAO_PROGRAMA O "
         "ON(O.OPP_ID = D.PUD_FK_OPCAO_PROGRAMA) WHERE P.PERF_FK_EMPRESA = " +
         idEmpresa + " AND P.PERF_ID = " + idPerfil;
}

void TPerfilUsuario::DeclaraTabelaDireitos(platform::TMemTable& t) {
  using platform::TFieldType;
  auto& d = t.FieldDefs();
  d.Add("PUD_PERMISSAO_ACESSAR", TFieldType::ftString, 1);
  d.Add("PUD_PERMISSAO_EDITAR", TFieldType::ftString, 1);
  d.Add("OPP_ID", TFieldType::ftInteger);
  d.Add("PERF_DESCRICAO", TFieldType::ftString, 50);
  d.Add("PERF_ID", TFieldType::ftInteger);
  d.Add("PERF_FK_EMPRESA", TFieldType::ftInteger);
}

// iTable is built in the initializer list, before CarregaPerfil runs in the body and uses it.
TPerfilUsuario::TPerfilUsuario(const std::string& idEmpresa, const std::string& idPerfil)
    : FIDPerfil(idPerfil), FEmpresa(idEmpresa), iTable(std::make_unique<platform::TMemTable>()) {
  if (CarregaPerfil()) CarregaPermissoes(*iTable);
}

// The rows stay the caller's; iTable is created only so the destructor finds a table.
TPerfilUsuario::TPerfilUsuario(platform::TMemTable& direitos)
    : iTable(std::make_unique<platform::TMemTable>()) {
  if (TemPerfil(direitos)) CarregaPermissoes(direitos);
}

// Closes only a table that was opened, so an object built from caller rows closes nothing.
TPerfilUsuario::~TPerfilUsuario() {
  if (iTable && iTable->Active()) iTable->Close();
}

bool TPerfilUsuario::CarregaPerfil() {
  // The table is shaped and opened before the read, so a read that fails
  // or finds no rows leaves an open, empty table: every flag stays false.
  DeclaraTabelaDireitos(*iTable);
  iTable->Open();
  try {
    TRestEntityTrelvano rest("", "", false);
    rest.get(*iTable, TCNUtils::adjustParameter(SqlDireitos(FEmpresa, FIDPerfil)));
  } catch (const std::exception&) {
    // A failed read leaves the table as it was; the check below decides.
  }
  return TemPerfil(*iTable);
}

// FieldByName is called before the emptiness test, so a table without PERF_ID raises even when it
// has no rows. It also leaves the cursor on the first row.
bool TPerfilUsuario::TemPerfil(platform::TMemTable& t) {
  // Raises the table's error when there is no such column.
  const platform::TField& campo = t.FieldByName("PERF_ID");
  if (t.IsEmpty()) return false;
  t.First();
  return campo.AsInteger() > 0;
}

// The profile fields come from the first row. Each of the 12 options then scans rows 1 to
// RecordCount through the 1-based SetRecNo. For example, a row with OPP_ID 3, ACESSAR "S" and
// EDITAR "N" sets DFeEmitidosAcesso true and DFeEmitidosEditar false. Any value other than "S"
// counts as false. The cursor ends back on the first row.
void TPerfilUsuario::CarregaPermissoes(platform::TMemTable& t) {
  t.First();
  Descricao = t.FieldByName("PERF_DESCRICAO").AsString();
  ID = t.FieldByName("PERF_ID").AsInteger();
  IDEmpresa = t.FieldByName("PERF_FK_EMPRESA").AsInteger();
  // Each option reads the first row whose OPP_ID matches.
  for (const auto& o : kOpcoes) {
    for (int r = 0; r < t.RecordCount(); ++r) {
      t.SetRecNo(r + 1);
      if (t.FieldByName("OPP_ID").AsInteger() != o.opcao) continue;
      this->*o.acesso = t.FieldByName("PUD_PERMISSAO_ACESSAR").AsString() == "S";
      if (o.editar) this->*o.editar = t.FieldByName("PUD_PERMISSAO_EDITAR").AsString() == "S";
      break;
    }
  }
  t.First();
}

void TPerfilUsuario::SetFuncionarioPelm() {
  for (const auto& o : kOpcoes) {
    // The guard keeps option 12 out, which is also the only entry whose edit pointer is null.
    if (o.opcao > 10) continue;
    this->*o.acesso = true;
    this->*o.editar = true;
  }
}

}  // namespace admin
