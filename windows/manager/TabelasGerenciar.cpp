/*
 * Sets the fixed field layouts of the management window's in-memory tables. Each public function
 * passes a list of name, type and size entries to Declara, which closes the table, replaces its
 * field definitions and reopens it with exactly those fields.
 */
#include "windows/manager/TabelasGerenciar.h"

#include <initializer_list>

namespace gerenciar {

using platform::TFieldType;
using platform::TMemTable;

namespace {

// One field definition: tamanho is the length of an ftString field and 0 for types that take no
// size.
struct TCampo {
  const char* nome;
  TFieldType tipo;
  int tamanho;
};

// The table is closed before its definitions change and opened after, so it is always left open
// with these fields in list order.
void Declara(TMemTable& t, std::initializer_list<TCampo> campos) {
  t.Close();
  t.FieldDefs().Clear();
  for (const auto& c : campos) t.FieldDefs().Add(c.nome, c.tipo, c.tamanho);
  t.Open();
}

// One-letter aliases keep the long lists readable; types that appear only once are spelled out in
// full.
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType D = TFieldType::ftDateTime;
constexpr TFieldType B = TFieldType::ftBoolean;

}  // namespace

// NFE_VALOR uses ftFMTBcd, which keeps the amount as an exact decimal, while NFSTM_VALOR below is
// an ftFloat.
void DeclaraNotaFiscal(TMemTable& t) {
  Declara(t, {{"NFE_ID", I, 0},
              {"NFE_FK_EMPRESA", I, 0},
              {"NFE_NUMERO", S, 10},
              {"NFE_SERIE", S, 3},
              {"NFE_CHAVE", S, 44},
              {"NFE_DATA_EMISSAO", D, 0},
              {"NFE_SITUACAO", S, 2},
              {"NFE_DATA_CADASTRO", D, 0},
              {"NFE_VALOR", TFieldType::ftFMTBcd, 0},
              {"NFE_CNPJ_EMIT", S, 18},
              {"NFE_RAZAO_EMIT", S, 60},
              {"NFE_SIT_MANIFESTO", S, 2},
              {"NFE_TIPO", S, 2},
              {"NFE_FK_USUARIO_ALTEROU", I, 0},
              {"NFE_SELECIONOU", B, 0},
              {"NFSITUACAO", S, 20},
              {"NFATUAL", S, 30},
              {"NFSITUACAOENVIO", S, 1},
              {"NFE_REL_PROD", S, 2},
              {"NFE_SIT_NF_PELM", S, 1},
              {"NFE_SIT_NF_CLIENTE", S, 1},
              {"NFE_INFO_ADICIONAL", S, 1000},
              {"NFE_TOMADOR_CTE", S, 1},
              {"NFE_FK_CONDPGTO", I, 0},
              {"selecionar", B, 0},
              {"Situacao_Temp", S, 100},
              {"Situacao_Envio", S, 100},
              {"CENTROCUSTO", I, 0},
              {"TIPOITEM", I, 0},
              {"PC", S, 200},
              {"NFE_FK_CATEGORIA", I, 0},
              {"CAT_DESCRICAO", S, 50},
              // The payment condition the CT-e list reads with each CT-e.
              {"CPGTO_CODIGO", S, 10},
              {"CPGTO_DESCRICAO", S, 60}});
}

// Double underscores such as NFSTM__INFO_COMPL must stay as written, since a reply column only
// fills the field with the same name.
void DeclaraNFSe(TMemTable& t) {
  Declara(t, {{"NFSTM_ID", I, 0},
              {"NFSTM_FK_EMPRESA", I, 0},
              {"NFSTM_NUMERO", S, 20},
              {"NFSTM_DATA_EMISSAO", D, 0},
              {"NFSTM_SITUACAO", S, 1},
              {"NFSTM_DATA_CADASTRO", D, 0},
              {"NFSTM_VALOR", TFieldType::ftFloat, 0},
              {"NFSTM_CNPJ_EMIT", S, 18},
              {"NFSTM_RAZAO_EMIT", S, 50},
              {"NFSTM_INTEGRADO", S, 1},
              {"NFSTM_COD_UF", S, 5},
              {"NFSTM_COD_MUNICIPIO", S, 10},
              {"NFSTM_COD_VERIFICACAO", S, 50},
              {"NFSTM_OUTRAS_INFO", S, 2000},
              {"NFSTM__INFO_COMPL", S, 2000},
              {"NFSTM_SERIE", S, 5},
              {"NFSTM__MUNICIPIO", S, 60}});
}

// CarregaEventosNota judges whether a note has events by NFE_EVENTOS_ID in the first row of this
// layout.
void DeclaraEventos(TMemTable& t) {
  Declara(t, {{"NFE_EVENTOS_ID", I, 0},
              {"NFE_EVENTOS_FK_NFE", I, 0},
              {"NFE_EVENTOS_FK_TP_EVENTO", I, 0},
              {"NFE_DATA_CADASTRO", D, 0},
              {"TPE_CODIGO", S, 10},
              {"TPE_DESCRICAO", S, 100},
              {"NFE_EVENTOS_INTEGRADO", S, 1},
              {"DATAEVENTO", D, 0}});
}

// An ftMemo field holds the Base64 text with no declared length.
void DeclaraXML(TMemTable& t) {
  Declara(t, {{"NFEXML_ID", I, 0}, {"NFEXML_ARQUIVO", TFieldType::ftMemo, 0}});
}

}  // namespace gerenciar
