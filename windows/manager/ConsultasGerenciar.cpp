/*
 * Builds the SQL text of the management window's selects from the plain filter records by string
 * concatenation. The pieces are fixed fragments, CASE columns that turn stored state letters into
 * words, and conditions added only for the filters that are set. Ids that go unquoted into the
 * text pass through ExigeId, which raises on anything but digits, while typed search text and
 * fixed letters go through QuotedStr. MontaSQLNFe is the only builder that also changes its
 * filter, to keep the date kind and the manifest choice consistent; the other builders only read
 * theirs.
 */
#include "windows/manager/ConsultasGerenciar.h"

#include "platform/Errors.h"
#include "platform/Text.h"
#include "server/CNUtils.h"

namespace gerenciar {

using platform::QuotedStr;

namespace {

// State letters of the NFE rows and the words the lists show for them.
struct TLetra {
  const char* letra;
  const char* texto;
};
// The array order is the order of the WHEN branches. MontaSQLConfirmadas reads rows 1 and 2 of the
// NF-e table by position.
constexpr TLetra kSituacaoNFe[] = {{"A", "Autorizada"}, {"C", "Cancelada"}, {"D", "Denegada"}};
constexpr TLetra kSituacaoCTe[] = {{"A", "Autorizado"}, {"C", "Cancelado"}, {"D", "Denegado"}};
constexpr TLetra kManifestoNFe[] = {{"S", "Não Manifestada"},
                                    {"C", "Ciência Operação"},
                                    {"D", "Desconhecimento"},
                                    {"N", "Operação não Realizada"},
                                    {"F", "Confirmada"}};
constexpr TLetra kManifestoCTe[] = {{"S", "Não Manifestada"}, {"A", "Desacordo CT-e"}, {"M", "Confirmado CT-e Pelm"}};

template <size_t N>
std::string CasosSituacao(const TLetra (&letras)[N]) {
  // Closes with END AS NFSITUACAO, so the situation CASE is complete on return.
  std::string s = "     CASE  ";
  for (const auto& l : letras) s += "     WHEN N.NFE_SITUACAO = " + QuotedStr(l.letra) + " THEN " + QuotedStr(l.texto);
  return s + "     END AS NFSITUACAO, ";
}

template <size_t N>
std::string CasosManifesto(const TLetra (&letras)[N]) {
  // Leaves the CASE open: each caller appends its own "END AS NFATUAL" after it.
  std::string s = "     CASE    ";
  for (const auto& l : letras)
    s += "     WHEN N.NFE_SIT_MANIFESTO = " + QuotedStr(l.letra) + "  THEN " + QuotedStr(l.texto);
  return s;
}

// Trimmed and wrapped in % on both sides, so LIKE finds the text anywhere in the field: "  123 "
// becomes '%123%'.
std::string Padrao(const std::string& texto) { return QuotedStr("%" + platform::Trim(texto) + "%"); }

// Text made of blanks alone counts as no search.
bool TemPesquisa(const std::string& texto) { return !platform::Trim(texto).empty(); }

const char* CondicaoPesquisa(TCampoPesquisa campo) {
  switch (campo) {
    // Each condition ends in LIKE and waits for the pattern the caller appends. A value outside
    // the enum gives an empty text.
    case TCampoPesquisa::Numero: return " AND NFE_NUMERO LIKE ";
    case TCampoPesquisa::Chave: return " AND NFE_CHAVE LIKE ";
    case TCampoPesquisa::Emitente: return " AND NFE_RAZAO_EMIT LIKE ";
  }
  return "";
}

const char* Ordem(TOrdem ordem) {
  // A value outside the enum adds no ORDER BY.
  switch (ordem) {
    case TOrdem::Numero: return " ORDER BY NFE_NUMERO";
    case TOrdem::Chave: return " ORDER BY NFE_CHAVE";
    case TOrdem::Emitente: return " ORDER BY NFE_RAZAO_EMIT";
    case TOrdem::DataEmissao: return " ORDER BY NFE_DATA_EMISSAO";
  }
  return "";
}

const char* LetraSituacao(TSituacaoDocumento s) {
  switch (s) {
    case TSituacaoDocumento::Autorizado: return "A";
    case TSituacaoDocumento::Cancelado: return "C";
    case TSituacaoDocumento::Denegado: return "D";
    // Todas has no letter; nullptr makes Situacao add no condition at all.
    case TSituacaoDocumento::Todas: break;
  }
  return nullptr;
}

std::string Situacao(TSituacaoDocumento s) {
  const char* letra = LetraSituacao(s);
  return letra ? " AND  N.NFE_SITUACAO = " + QuotedStr(letra) : std::string();
}

// Notes with an event of the type in the period (confirmation 184,
// acknowledgement 185).
std::string ComEvento(int tipoEvento, const TFiltroNFe& f) {
  // The subquery ties each event to the outer NFE row through NFE_ID and keeps events whose time
  // lies between the first second of De and the last second of Ate.
  return "NFE_ID IN (SELECT E.NFE_EVENTOS_FK_NFE  "
         "           FROM dbo.NFE_EVENTOS E  "
         "           WHERE   "
         "           E.NFE_EVENTOS_FK_NFE = NFE_ID AND   "
         "           E.NFE_EVENTOS_FK_TP_EVENTO = " +
         std::to_string(tipoEvento) +
         " AND   "
         "           E.NFE_EVENTOS_DATA_HORA BETWEEN " +
         DataSQL(f.De, false) + " AND " + DataSQL(f.Ate, true) + "\t\t\t\t\t\t)   ";
}

// Each id is checked before it is joined. An empty list adds nothing, and ids 7 and 9 give " AND (
// NFE_FK_CATEGORIA = 7 or  NFE_FK_CATEGORIA = 9 ) ".
std::string Categorias(const std::vector<std::string>& ids) {
  std::string condicoes;
  for (const auto& id : ids) {
    ExigeId(id, "categoria");
    if (!condicoes.empty()) condicoes += " or ";
    condicoes += " NFE_FK_CATEGORIA = " + id;
  }
  return condicoes.empty() ? std::string() : " AND ( " + condicoes + " ) ";
}

// Joins with '-' the numbers of the same company's purchase orders linked to any item of the note,
// as column PC.
const char* const kPedidosDeCompra =
    "     (SELECT STRING_AGG(PC_NUMERO,'-') "
    "      FROM PED_COMPRA_REL "
    "      INNER JOIN PED_COMPRA_PRODUTO PP ON(PP.PCPROD_ID = PCREL_FK_PCPROD)  "
    "      INNER JOIN PED_COMPRA ON(PC_ID = PP.PCPROD_FK_PC AND PC_FK_EMPRESA = NFE_FK_EMPRESA)  "
    "      INNER JOIN NFE_PROD N ON(N.NFPROD_ID = PCREL_FK_NFEPROD)  "
    "      WHERE NFPROD_FK_NFE = NFE_ID) AS PC, ";

// Counts cost-centre rows over the note's items. COUNT skips the NULL ids the left join yields, so
// items without a centre add nothing.
const char* const kCentrosDeCusto =
    "     (SELECT TOP (1) COUNT(C.NFPRODCC_ID) "
    "      FROM NFE_PROD PR  "
    "      LEFT OUTER JOIN NFE_PROD_CENTRO_CUSTO C ON(C.NFPRODCC_FK_NFPROD = PR.NFPROD_ID)  "
    "      WHERE PR.NFPROD_FK_NFE = N.NFE_ID) AS CENTROCUSTO, ";

// Counts the note's items with no item type. It is used as the TIPOITEM column and again in the
// Utilizacao conditions.
const char* const kItensSemTipo =
    "(select count(PU.NFPROD_ID) "
    "      from NFE_PROD PU "
    "      where PU.NFPROD_FK_NFE = N.NFE_ID and PU.NFPROD_FK_TIPO_ITEM IS NULL)";

}  // namespace

std::string DataSQL(platform::TDateTime data, bool fimDoDia) {
  // As a start and end pair, the two bounds make BETWEEN cover every moment of both end days.
  return QuotedStr(platform::FormatDateTime("dd.mm.yyyy", data) + (fimDoDia ? " 23:59:59" : " 00:00:00"));
}

void ExigeId(const std::string& id, const char* oque) {
  // TCNUtils::isNumeric decides what counts as digits. The message names the kind of id and quotes
  // the value as received.
  if (!TCNUtils::isNumeric(id)) throw EVORuException(std::string("Erro. Identificador de ") + oque + " inválido: \"" + id + "\".");
}

std::string MontaSQLNFe(TFiltroNFe& f, const std::string& idEmpresa) {
  ExigeId(idEmpresa, "empresa");
  std::string sql = "SELECT N.*, " + QuotedStr("0") + " AS selecionar, CAT_DESCRICAO, " + CasosSituacao(kSituacaoNFe) +
                    CasosManifesto(kManifestoNFe) + "     END AS NFATUAL,   " + kPedidosDeCompra + kCentrosDeCusto +
                    "     " + kItensSemTipo + " as TIPOITEM " +
                    "FROM dbo.NFE N "
                    "LEFT OUTER JOIN CATEGORIA ON(CAT_ID = NFE_FK_CATEGORIA) "
                    "WHERE N.NFE_TIPO = " +
                    QuotedStr("N") + " AND N.NFE_FK_EMPRESA = " + idEmpresa;

  // A search by number or key looks in every period; by issuer it keeps the period.
  const bool semPeriodo = TemPesquisa(f.Pesquisa) && f.CampoPesquisa != TCampoPesquisa::Emitente;
  // Without a period, a search by number or key finds the note whatever its date.
  if (!semPeriodo) {
    switch (f.TipoData) {
      case TTipoData::Emissao:
        sql += " AND NFE_DATA_EMISSAO BETWEEN " + DataSQL(f.De, false) + " AND " + DataSQL(f.Ate, true);
        break;
      case TTipoData::Confirmacao:
        // Listing by confirmation date implies the manifest choice Confirmadas; the filter is
        // changed so the window can show it.
        sql += " AND  " + ComEvento(184, f);
        f.Manifesto = TManifestoNFe::Confirmadas;
        break;
      case TTipoData::Ciencia:
        // Likewise, listing by acknowledgement date turns the manifest choice to Ciencia.
        sql += " AND  " + ComEvento(185, f);
        f.Manifesto = TManifestoNFe::Ciencia;
        break;
      case TTipoData::Download:
        sql += " AND NFE_DATA_CADASTRO BETWEEN " + DataSQL(f.De, false) + " AND " + DataSQL(f.Ate, true);
        break;
    }
  }
  sql += Categorias(f.Categorias);
  // The search applies whether or not the period was kept.
  if (TemPesquisa(f.Pesquisa)) sql += std::string(CondicaoPesquisa(f.CampoPesquisa)) + Padrao(f.Pesquisa) + " ";

  // Indexed by the enum value: SemManifestacao (1) gives "S" up to Confirmadas (5) giving "F".
  // Todas (0) and SemManifestacaoOuCiencia have their own cases, so nullptr is never read.
  static const char* const letrasManifesto[] = {nullptr, "S", "C", "D", "N", "F"};
  switch (f.Manifesto) {
    case TManifestoNFe::Todas: break;
    case TManifestoNFe::SemManifestacaoOuCiencia:
      sql += " AND  (N.NFE_SIT_MANIFESTO = " + QuotedStr("S") + " OR N.NFE_SIT_MANIFESTO = " + QuotedStr("C") + ")";
      break;
    default:
      sql += " AND  N.NFE_SIT_MANIFESTO = " + QuotedStr(letrasManifesto[static_cast<int>(f.Manifesto)]);
      // Confirmadas with another date kind also requires a confirmation event in the period, and
      // switches the date kind for the window. With Confirmacao already chosen, the event
      // condition came from the period step above, unless a number or key search dropped it.
      if (f.Manifesto == TManifestoNFe::Confirmadas && f.TipoData != TTipoData::Confirmacao) {
        f.TipoData = TTipoData::Confirmacao;
        sql += " AND " + ComEvento(184, f);
      }
      break;
  }
  sql += Situacao(f.Situacao);
  // Pendente keeps notes with at least one untyped item; Concluida keeps those with none.
  if (f.Utilizacao == TUtilizacao::Pendente) sql += std::string(" AND ") + kItensSemTipo + " > 0 ";
  if (f.Utilizacao == TUtilizacao::Concluida) sql += std::string(" AND ") + kItensSemTipo + " = 0 ";
  return sql + Ordem(f.Ordem);
}

std::string MontaSQLCTe(const TFiltroCTe& f, const std::string& idEmpresa) {
  ExigeId(idEmpresa, "empresa");
  std::string sql = "SELECT N.*, " + QuotedStr("0") + " AS selecionar, " + CasosSituacao(kSituacaoCTe) +
                    CasosManifesto(kManifestoCTe) +
                    "     END AS NFATUAL ,  "
                    "     P.CPGTO_CODIGO,P.CPGTO_DESCRICAO "
                    "FROM dbo.NFE N "
                    "LEFT OUTER JOIN dbo.CON_PAGTO P ON(P.CPGTO_ID = NFE_FK_CONDPGTO) "
                    "WHERE N.NFE_TIPO = " +
                    QuotedStr("C") + " AND N.NFE_FK_EMPRESA = " + idEmpresa;
  // The CT-e list always keeps its emission period, even during a search.
  sql += " AND NFE_DATA_EMISSAO BETWEEN " + DataSQL(f.De, false) + " AND " + DataSQL(f.Ate, true);
  if (f.SomenteTomados) sql += " AND NFE_TOMADOR_CTE = " + QuotedStr("S");
  // The trimmed text is searched with LIKE on the chosen field.
  if (TemPesquisa(f.Pesquisa)) sql += CondicaoPesquisa(f.CampoPesquisa) + Padrao(f.Pesquisa);
  // The situation and manifest filters count only while their panel is shown.
  if (f.FiltrosExtras) {
    sql += Situacao(f.Situacao);
    // Indexed by TManifestoCTe: SemManifestacao gives "S", Desacordo "A", ConfirmacaoCTe "M".
    // Todas adds no condition, so nullptr is never read.
    static const char* const letras[] = {nullptr, "S", "A", "M"};
    if (f.Manifesto != TManifestoCTe::Todas)
      sql += " AND  N.NFE_SIT_MANIFESTO = " + QuotedStr(letras[static_cast<int>(f.Manifesto)]);
  }
  return sql + Ordem(f.Ordem);
}

std::string MontaSQLNFSe(const TFiltroNFSe& f, const std::string& idEmpresa) {
  ExigeId(idEmpresa, "empresa");
  std::string sql = "SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = " + idEmpresa;
  // With search text the period is dropped; without it, the emission period applies.
  if (TemPesquisa(f.Pesquisa)) {
    switch (f.CampoPesquisa) {
      case TCampoPesquisaNFSe::Numero: sql += " AND NFSTM_NUMERO LIKE "; break;
      case TCampoPesquisaNFSe::CNPJPrestador: sql += " AND NFSTM_CNPJ_EMIT LIKE "; break;
      case TCampoPesquisaNFSe::RazaoPrestador: sql += " AND NFSTM_RAZAO_EMIT LIKE "; break;
    }
    sql += Padrao(f.Pesquisa);
  } else {
    sql += " AND NFSTM_DATA_EMISSAO BETWEEN " + DataSQL(f.De, false) + " AND " + DataSQL(f.Ate, true);
  }
  // The number is a text column: ordered by its length first, "501" comes
  // before "4587" as numbers do.
  return sql + (f.Ordem == TOrdemNFSe::Numero ? " ORDER BY  LEN(NFSTM_NUMERO), NFSTM_NUMERO"
                                              : " ORDER BY  NFSTM_RAZAO_EMIT");
}

std::string MontaSQLConfirmadas(const TFiltroNFe& f, const std::string& idEmpresa) {
  ExigeId(idEmpresa, "empresa");
  // The situation CASE is written out here: "A" first, then the other two rows of kSituacaoNFe.
  std::string sql =
      "SELECT N.*,      CASE       WHEN N.NFE_SITUACAO = " + QuotedStr("A") + " THEN " + QuotedStr("Autorizada");
  for (const auto& l : {kSituacaoNFe[1], kSituacaoNFe[2]})
    sql += "     WHEN N.NFE_SITUACAO = " + QuotedStr(l.letra) + " THEN " + QuotedStr(l.texto);
  // The left join keeps each note's confirmation events (184). The WHERE on the event's date then
  // keeps only notes with such an event in the period, one row per matching event.
  sql += "     END AS NFSITUACAO, " + CasosManifesto(kManifestoNFe) +
         "     END AS NFATUAL,   "
         "     NFE_EVENTOS_DATA_HORA, "
         "     CAT_DESCRICAO "
         "FROM dbo.NFE N "
         "LEFT OUTER JOIN dbo.NFE_EVENTOS EV ON(EV.NFE_EVENTOS_FK_NFE = N.NFE_ID  AND EV.NFE_EVENTOS_FK_TP_EVENTO = 184) "
         "LEFT OUTER JOIN CATEGORIA  ON(CAT_ID = NFE_FK_CATEGORIA AND CAT_FK_EMPRESA = N.NFE_FK_EMPRESA) "
         "WHERE N.NFE_TIPO = " +
         QuotedStr("N") + " AND N.NFE_FK_EMPRESA = " + idEmpresa + " AND\tEV.NFE_EVENTOS_DATA_HORA BETWEEN " +
         DataSQL(f.De, false) + " AND " + DataSQL(f.Ate, true) +
         " AND EV.NFE_EVENTOS_FK_TP_EVENTO = 184  AND  N.NFE_SIT_MANIFESTO = " + QuotedStr("F") + " ";
  // The search, situation and category filters come on top of the fixed period and the manifest
  // letter "F".
  if (TemPesquisa(f.Pesquisa)) sql += CondicaoPesquisa(f.CampoPesquisa) + Padrao(f.Pesquisa);
  sql += Situacao(f.Situacao);
  sql += Categorias(f.Categorias);
  return sql + Ordem(f.Ordem);
}

bool RelatorioConfirmadas(const TFiltroNFe& f) {
  // Either the date kind or the manifest choice selects the confirmed-notes report.
  return f.TipoData == TTipoData::Confirmacao || f.Manifesto == TManifestoNFe::Confirmadas;
}

std::string SQLEventosNota(const std::string& idNota) {
  // An empty id is sent as "0", which passes ExigeId.
  const std::string id = idNota.empty() ? "0" : idNota;
  ExigeId(id, "nota");
  return "SELECT   E.NFE_DATA_CADASTRO , E.NFE_FK_USUARIO , E.NFE_EVENTOS_JUSTIFICATIVA ,   E.NFE_EVENTOS_INTEGRADO , "
         "E.NFE_EVENTOS_ID , E.NFE_EVENTOS_FK_TP_EVENTO , E.NFE_EVENTOS_FK_NFE ,   E.NFE_EVENTOS_DATA_HORA AS "
         "DATAEVENTO,   T.TPE_CODIGO, T.TPE_DESCRICAO FROM dbo.NFE_EVENTOS E INNER JOIN dbo.TIPO_EVENTOS T "
         "ON(T.TPE_ID = E.NFE_EVENTOS_FK_TP_EVENTO) WHERE E.NFE_EVENTOS_FK_NFE = " +
         id + " ORDER BY E.NFE_EVENTOS_DATA_HORA DESC ";
}

std::string SQLXMLNota(const std::string& idNota) {
  ExigeId(idNota, "nota");
  return "SELECT IXML.NFEXML_ID,IXML.NFEXML_ARQUIVO FROM dbo.NFE_XML IXML WHERE IXML.NFEXML_TP_ARQUIVO = " +
         QuotedStr("1") + " AND IXML.NFEXML_FK_NFE = " + idNota;
}

std::string SQLConfiguracaoEmpresa(const std::string& idEmpresa) {
  // Only the company id is checked. The select joins CONFIGURACAO to EMPRESA on the company id,
  // one row for each configuration of the company.
  ExigeId(idEmpresa, "empresa");
  return "SELECT    C.CONFIG_AMBIENTE_WEBSERVICE,C.CONFIG_ULT_NSU,C.CONFIG_USAR_CAPICOM,C.CONFIG_UTL_NSU_CTE,     "
         "S.EMP_ARQ_CERTIFICADO, S.EMP_CERTIFICADO,S.EMP_INSC_MUNICIPAL,S.EMP_SENHA_CERTIFICADO,"
         "C.CONFIG_USA_CERTIF_BD,     S.EMP_VERSAO_SCHEMA,S.EMP_VERSAO_SHEMA_CTE,CONFIG_USAR_CENTRO_CUSTO  "
         "FROM dbo.CONFIGURACAO C  INNER JOIN dbo.EMPRESA S ON(S.EMP_ID  = C.CONFIG_FK_EMP)  "
         "WHERE C.CONFIG_FK_EMP =  " +
         idEmpresa;
}

}  // namespace gerenciar
