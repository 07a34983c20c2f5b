/*
 * Builds the fixed column lists of the management grids and decides, cell by cell, whether a
 * column shows an image with a tooltip or bold coloured text. Each column list is a function-local
 * static, built once and returned by reference. The position of each entry is the column number
 * that the kColuna constants and the DesenhoCelula functions test, so inserting or removing an
 * entry shifts every rule after it. The visual-order lists only rearrange how the visible columns
 * are shown. A cell that no rule matches gets a default TDesenhoCelula: no image, the grid's
 * colour and regular weight.
 */
#include "windows/manager/GradesGerenciar.h"

namespace gerenciar {

namespace {

// A hidden column has no title and a width of 0, and is never a sign or a document.
TColunaGrade Oculta(const char* campo) { return {campo, "", 0, true, false}; }
TColunaGrade Sinal(const char* campo, const char* titulo, int largura) { return {campo, titulo, largura, false, true}; }
TColunaGrade Documento(const char* campo, const char* titulo, int largura) {
  return {campo, titulo, largura, false, false, true};
}

// Bold, coloured text of a state column.
TDesenhoCelula Texto(std::uint32_t cor, TAlinhamento alinhamento = TAlinhamento::Centro) {
  TDesenhoCelula d;
  d.CorTexto = cor;
  d.Negrito = true;
  d.Alinhamento = alinhamento;
  return d;
}

TDesenhoCelula Imagem(int imagem, const char* legenda) {
  TDesenhoCelula d;
  d.Imagem = imagem;
  d.Legenda = legenda;
  return d;
}

struct TCor {
  const char* texto;
  std::uint32_t cor;
};

// The colour comes from the first entry whose text equals `valor` exactly. An unknown text is
// still bold and aligned but gets colour 0, which keeps the grid's own colour. 0xFF000000 is
// opaque black, not 0, so "Autorizada" is drawn black whatever the grid's text colour is.
TDesenhoCelula TextoColorido(const std::string& valor, std::initializer_list<TCor> cores,
                             TAlinhamento alinhamento = TAlinhamento::Centro) {
  for (const auto& c : cores)
    if (valor == c.texto) return Texto(c.cor, alinhamento);
  TDesenhoCelula d = Texto(0, alinhamento);
  return d;
}

}  // namespace

const std::vector<TColunaGrade>& ColunasNFe() {
  // These thirty entries must keep indices that match the kColuna constants: CENTROCUSTO is entry
  // 2, NFSITUACAO 7, NFATUAL 15, NFE_SIT_NF_PELM 19 and CAT_DESCRICAO 29.
  static const std::vector<TColunaGrade> c = {
      {"selecionar", "", 28},
      Sinal("NFE_REL_PROD", "Rel.", 40),
      Sinal("CENTROCUSTO", "CC", 40),
      Oculta("NFE_ID"),
      Sinal("TIPOITEM", "Util.", 40),
      {"NFE_NUMERO", "Número", 60},
      {"NFE_SERIE", "Série", 42},
      {"NFSITUACAO", "Situação", 88},
      {"NFE_DATA_EMISSAO", "Emissão", 120},
      Documento("NFE_CNPJ_EMIT", "CNPJ Emitente", 146),
      {"NFE_RAZAO_EMIT", "Emitente", 280},
      {"NFE_VALOR", "Valor (R$)", 86},
      {"NFE_CHAVE", "Chave de Acesso", 340},
      {"NFE_DATA_CADASTRO", "Download", 118},
      {"PC", "Pedido de Compra", 170},
      {"NFATUAL", "Manifestação", 180},
      Oculta("NFE_FK_EMPRESA"),
      Oculta("NFE_SIT_MANIFESTO"),
      Oculta("NFE_SITUACAO"),
      Sinal("NFE_SIT_NF_PELM", "Pelm", 40),
      Oculta("NFE_TIPO"),
      Oculta("NFE_FK_USUARIO_ALTEROU"),
      Oculta("NFSITUACAOENVIO"),
      Oculta("NFE_SIT_NF_CLIENTE"),
      Oculta("NFE_INFO_ADICIONAL"),
      Oculta("NFE_TOMADOR_CTE"),
      Oculta("NFE_FK_CONDPGTO"),
      Oculta("Situacao_Temp"),
      Oculta("Situacao_Envio"),
      {"CAT_DESCRICAO", "Classificação - Categoria Informada", 250},
  };
  return c;
}

const std::vector<int>& OrdemVisualNFe() {
  // Lists each of the 17 visible NF-e columns once and none of the 13 hidden ones. Pelm (19)
  // follows Util. (4), and the situation (7) comes after the value (11), followed by the manifest
  // (15) and the category (29).
  static const std::vector<int> o = {0, 1, 2, 4, 19, 5, 6, 8, 10, 11, 7, 15, 29, 14, 9, 12, 13};
  return o;
}

const std::vector<TColunaGrade>& ColunasCTe() {
  // Fifteen entries; the tomador, situation and manifest columns sit at 3, 6 and 14, where
  // kColunaTomadorCTe, kColunaSituacaoCTe and kColunaManifestoCTe expect them.
  static const std::vector<TColunaGrade> c = {
      {"selecionar", "", 28},
      Oculta("NFE_ID"),
      Oculta("NFE_FK_EMPRESA"),
      Sinal("NFE_TOMADOR_CTE", "Tomador", 60),
      {"NFE_NUMERO", "Número", 60},
      {"NFE_SERIE", "Série", 42},
      {"NFSITUACAO", "Situação", 92},
      {"NFE_DATA_EMISSAO", "Emissão", 120},
      Documento("NFE_CNPJ_EMIT", "CNPJ Emitente", 146),
      {"NFE_RAZAO_EMIT", "Emitente", 280},
      {"NFE_VALOR", "Valor (R$)", 86},
      {"NFE_CHAVE", "Chave de Acesso", 340},
      {"CPGTO_DESCRICAO", "Condição de Pagamento", 170},
      {"NFE_DATA_CADASTRO", "Download", 118},
      {"NFATUAL", "Manifestação", 190},
  };
  return c;
}

const std::vector<int>& OrdemVisualCTe() {
  // Lists the 13 visible CT-e columns and leaves out NFE_ID (1) and NFE_FK_EMPRESA (2).
  static const std::vector<int> o = {0, 3, 4, 5, 7, 9, 10, 6, 14, 12, 8, 11, 13};
  return o;
}

const std::vector<TColunaGrade>& ColunasNFSe() {
  static const std::vector<TColunaGrade> c = {
      Oculta("NFSTM_ID"),
      {"NFSTM_NUMERO", "Número", 110},
      Sinal("NFSTM_SITUACAO", "Situação", 70),
      {"NFSTM_DATA_EMISSAO", "Emissão", 120},
      Documento("NFSTM_CNPJ_EMIT", "CNPJ Prestador", 146),
      {"NFSTM_RAZAO_EMIT", "Prestador", 280},
      {"NFSTM_VALOR", "Valor (R$)", 90},
      {"NFSTM__MUNICIPIO", "Município", 170},
      {"NFSTM_COD_VERIFICACAO", "Código de Verificação", 170},
      {"NFSTM_DATA_CADASTRO", "Download", 118},
  };
  return c;
}

const std::vector<TColunaGrade>& ColunasEventos() {
  // None of the drawing rules here covers the events grid.
  static const std::vector<TColunaGrade> c = {
      {"TPE_CODIGO", "Evento", 250},
      {"TPE_DESCRICAO", "Descrição", 500},
      {"DATAEVENTO", "Data do Evento", 250},
      Oculta("NFE_EVENTOS_ID"),
      Oculta("NFE_EVENTOS_FK_NFE"),
      Oculta("NFE_EVENTOS_FK_TP_EVENTO"),
      Oculta("NFE_DATA_CADASTRO"),
      Oculta("NFE_EVENTOS_INTEGRADO"),
  };
  return c;
}

const std::vector<TColunaGrade>& ColunasManifesto() {
  // Column 0, the run state, is the only one DesenhoCelulaManifesto draws.
  static const std::vector<TColunaGrade> c = {
      Sinal("Situacao_Temp", "", 40),
      {"NFE_NUMERO", "Número", 120},
      {"NFE_CHAVE", "Chave", 450},
      {"NFE_RAZAO_EMIT", "Emitente", 450},
  };
  return c;
}

TDesenhoCelula DesenhoCelulaNFe(int coluna, const std::string& valor, bool cliente, bool usaCentroCusto) {
  switch (coluna) {
    // Shows the relation sign only for clients and only for "S" or "N"; any other value, or a user
    // who is not a client, falls to the default drawing.
    case kColunaRelProdNFe:
      if (!cliente) break;
      if (valor == "S") return Imagem(icoLikeUp, "Todos itens relacionados.");
      if (valor == "N") return Imagem(icoLikeDown, "Relacionamento não concluído");
      break;
    case kColunaCentroCustoNFe:
      // Requires both a client and cost centres. Past that check, any value other than "0", even
      // an empty one, shows the OK sign.
      if (!cliente || !usaCentroCusto) break;
      return valor == "0" ? Imagem(icoCentroCustoErro, "CC não Informado") : Imagem(icoCentroCustoOK, "CC Informado");
    // Not limited to clients: "0" means done and every other value means pending.
    case kColunaTipoItemNFe:
      return valor == "0" ? Imagem(icoUtilizacao, "Utilização Concluída")
                          : Imagem(icoUtilizacaoNaoConcluida, "Utilização Pendente");
    case kColunaSituacaoNFe:
      return TextoColorido(valor, {{"Autorizada", 0xFF000000}, {"Cancelada", 0xFFDE250F}, {"Denegada", 0xFFE07D05}});
    case kColunaManifestoNFe:
      return TextoColorido(valor, {{"Não Manifestada", 0xFFB56DF8},
                                   {"Ciência Operação", 0xFF21AC04},
                                   {"Desconhecimento", 0xFFDE250F},
                                   {"Operação não Realizada", 0xFF000000},
                                   {"Confirmada", 0xFF2677EB}});
    // Shows the Pelm sign to clients only, on "P" (pending) or "C" (recorded).
    case kColunaPelmNFe:
      if (!cliente) break;
      if (valor == "P") return Imagem(icoAlerta, "Notas pendentes de validação - Pelm");
      if (valor == "C") return Imagem(icoCheck, "Notas escrituradas Pelm");
      break;
    default: break;
  }
  return {};
}

TDesenhoCelula DesenhoCelulaCTe(int coluna, const std::string& valor) {
  switch (coluna) {
    case kColunaTomadorCTe:
      if (valor == "S") return Imagem(icoCaminhao, "Empresa tomadora do serviço");
      break;
    case kColunaSituacaoCTe:
      return TextoColorido(valor, {{"Autorizado", 0xFF000000}, {"Cancelado", 0xFFDE250F}, {"Denegado", 0xFF616161}});
    case kColunaManifestoCTe:
      // Uses the same fallback as the NF-e texts, but the text is right-aligned.
      return TextoColorido(
          valor, {{"Não Manifestada", 0xFFB56DF8}, {"Desacordo CT-e", 0xFF21AC04}, {"Confirmado CT-e Pelm", 0xFF2677EB}},
          TAlinhamento::Fim);
    default: break;
  }
  return {};
}

TDesenhoCelula DesenhoCelulaNFSe(int coluna, const std::string& valor) {
  // Only the situation column has a rule. "R" and "C" reuse the item-use images, so a regular
  // NFS-e shows the same picture as an NF-e whose use is concluded.
  if (coluna != kColunaSituacaoNFSe) return {};
  if (valor == "R") return Imagem(icoUtilizacao, "NFS-e Regular");
  if (valor == "C") return Imagem(icoUtilizacaoNaoConcluida, "NFS-e Cancelada");
  return {};
}

TDesenhoCelula DesenhoCelulaManifesto(int coluna, const std::string& valor) {
  if (coluna != 0) return {};
  if (valor == "0") return Imagem(icoAguardaManifesto, "Aguardando envio");
  if (valor == "2") return Imagem(icoAlertaManifesto, "Erro no envio: clique 2x para ver a mensagem");
  if (valor == "3") return Imagem(icoCheckManifesto, "Evento registrado");
  return {};
}

}  // namespace gerenciar
