#include "windows/items/CentroCusto.h"

#include "admin/GravacaoCentral.h"
#include "platform/Text.h"
#include "windows/items/GravacaoItens.h"
#include "server/LeituraLista.h"

namespace itens {
namespace {

using platform::TFieldType;

void PoeDados(platform::TMemTable& t, const admin::TDadosBasico& dados, const TCentroCusto& centro) {
  t.FieldByName("CC_DESCRICAO").SetAsString(platform::Trim(centro.Descricao));
  t.FieldByName("CC_CODIGO").SetAsString(platform::Trim(centro.Codigo));
  t.FieldByName("CC_FK_USUARIO").SetAsString(dados.UsuarioLogadoID);
  t.FieldByName("CC_SITUACAO").SetAsString(centro.Ativo ? "A" : "I");
}

}  // namespace

void DeclaraCentroCusto(platform::TMemTable& t) {
  admin::DeclaraCampos(t, {{"CC_ID", TFieldType::ftInteger},
                           {"CC_FK_EMPRESA", TFieldType::ftInteger},
                           {"CC_CODIGO", TFieldType::ftString, 20},
                           {"CC_DESCRICAO", TFieldType::ftString, 200},
                           {"CC_DATA_CADASTRO", TFieldType::ftDateTime},
                           {"CC_FK_USUARIO", TFieldType::ftInteger},
                           {"CC_SITUACAO", TFieldType::ftString, 1}});
}

bool CarregaCentrosCusto(const admin::TDadosBasico& dados, platform::TMemTable& destino) {
  DeclaraCentroCusto(destino);
  if (!admin::IdValido(dados.EmpresaAtivaID)) return false;
  LeListaCentral(destino, "SELECT C.* FROM dbo.CENTRO_CUSTO C WHERE CC_SITUACAO = " + platform::QuotedStr("A") +
                              " AND C.CC_FK_EMPRESA = " + dados.EmpresaAtivaID + " ORDER BY C.CC_DESCRICAO ");
  return admin::PrimeiroInteiro(destino, "CC_ID") > 0;
}

bool InsereCentroCusto(const admin::TDadosBasico& dados, const TCentroCusto& centro) {
  if (!admin::IdValido(dados.EmpresaAtivaID)) return false;
  platform::TMemTable t;
  DeclaraCentroCusto(t);
  const int id = NovoId("GERA_ID_CENTRO_CUSTO");
  if (id <= 0) return false;
  NovoRegistro(t);
  t.FieldByName("CC_ID").SetAsInteger(id);
  t.FieldByName("CC_FK_EMPRESA").SetAsString(dados.EmpresaAtivaID);
  t.FieldByName("CC_DATA_CADASTRO").SetAsDateTime(platform::Now());
  PoeDados(t, dados, centro);
  t.Post();
  return Insere("CENTRO_CUSTO", "CC_ID", t);
}

bool AtualizaCentroCusto(const admin::TDadosBasico& dados, const TCentroCusto& centro) {
  if (!admin::IdValido(centro.Id) || !admin::IdValido(dados.EmpresaAtivaID)) return false;
  platform::TMemTable t;
  DeclaraCentroCusto(t);
  if (!Le(t, "SELECT * FROM CENTRO_CUSTO WHERE CC_ID = " + centro.Id + " AND CC_FK_EMPRESA = " +
                 dados.EmpresaAtivaID) ||
      admin::PrimeiroInteiro(t, "CC_ID") <= 0)
    return false;
  t.First();
  t.Edit();
  PoeDados(t, dados, centro);
  t.Post();
  return Atualiza("CENTRO_CUSTO", "CC_ID", t, centro.Id);
}

}  // namespace itens
