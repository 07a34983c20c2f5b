// The management window's selects, as tables of filter values and the exact
// SQL text each gives.
#include "windows/manager/ConsultasGerenciar.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/Errors.h"

using namespace gerenciar;

namespace {

// Each test sets filter structs and compares the exact SQL text that the builders MontaSQLNFe,
// MontaSQLCTe, MontaSQLNFSe, MontaSQLConfirmadas and the single-note selects return, spaces and
// tabs included. The shared pieces (headers, period, event subselect, item count) are built once
// and joined to each case's tail, so a change to the builder's spacing shows up as a failed
// comparison. MontaSQLNFe also writes back into its filter, so the NFe cases check the date kind
// and manifest choice it leaves behind. The last test checks that unquoted values must be digits
// and that typed text goes in quoted.
const platform::TDateTime kDe = platform::EncodeDate(2025, 5, 1);
const platform::TDateTime kAte = platform::EncodeDate(2025, 5, 15);
// The period as the builders render it: day.month.year, with the start at 00:00:00 and the end day
// pushed to 23:59:59 so the whole last day is included.
const std::string kPeriodo = "'01.05.2025 00:00:00' AND '15.05.2025 23:59:59'";

// Fixed start of every NFe list select, ending with the company id passed as "2"; each case's
// expected text is appended to it.
const std::string kCabecaNFe =
    "SELECT N.*, '0' AS selecionar, CAT_DESCRICAO,      CASE       WHEN N.NFE_SITUACAO = 'A' THEN 'Autorizada'     WHEN "
    "N.NFE_SITUACAO = 'C' THEN 'Cancelada'     WHEN N.NFE_SITUACAO = 'D' THEN 'Denegada'     END AS NFSITUACAO,      "
    "CASE         WHEN N.NFE_SIT_MANIFESTO = 'S'  THEN 'Não Manifestada'     WHEN N.NFE_SIT_MANIFESTO = 'C'  THEN "
    "'Ciência Operação'     WHEN N.NFE_SIT_MANIFESTO = 'D'  THEN 'Desconhecimento'     WHEN N.NFE_SIT_MANIFESTO = 'N'  "
    "THEN 'Operação não Realizada'     WHEN N.NFE_SIT_MANIFESTO = 'F'  THEN 'Confirmada'     END AS NFATUAL,        "
    "(SELECT STRING_AGG(PC_NUMERO,'-')       FROM PED_COMPRA_REL       INNER JOIN PED_COMPRA_PRODUTO PP "
    "ON(PP.PCPROD_ID = PCREL_FK_PCPROD)        INNER JOIN PED_COMPRA ON(PC_ID = PP.PCPROD_FK_PC AND PC_FK_EMPRESA = "
    "NFE_FK_EMPRESA)        INNER JOIN NFE_PROD N ON(N.NFPROD_ID = PCREL_FK_NFEPROD)        WHERE NFPROD_FK_NFE = "
    "NFE_ID) AS PC,      (SELECT TOP (1) COUNT(C.NFPRODCC_ID)       FROM NFE_PROD PR        LEFT OUTER JOIN "
    "NFE_PROD_CENTRO_CUSTO C ON(C.NFPRODCC_FK_NFPROD = PR.NFPROD_ID)        WHERE PR.NFPROD_FK_NFE = N.NFE_ID) AS "
    "CENTROCUSTO,      (select count(PU.NFPROD_ID)       from NFE_PROD PU       where PU.NFPROD_FK_NFE = N.NFE_ID and "
    "PU.NFPROD_FK_TIPO_ITEM IS NULL) as TIPOITEM FROM dbo.NFE N LEFT OUTER JOIN CATEGORIA ON(CAT_ID = "
    "NFE_FK_CATEGORIA) WHERE N.NFE_TIPO = 'N' AND N.NFE_FK_EMPRESA = 2";

// Subselect that keeps notes having an event of the given type inside the period. Its runs of
// spaces and tabs must match the builder exactly.
std::string EventoNoPeriodo(int tipo) {
  return "NFE_ID IN (SELECT E.NFE_EVENTOS_FK_NFE             FROM dbo.NFE_EVENTOS E             WHERE              "
         "E.NFE_EVENTOS_FK_NFE = NFE_ID AND              E.NFE_EVENTOS_FK_TP_EVENTO = " +
         std::to_string(tipo) + " AND              E.NFE_EVENTOS_DATA_HORA BETWEEN " + kPeriodo + "\t\t\t\t\t\t)   ";
}

// Count of a note's items with no item type. The Pendente use compares it with > 0 and the
// Concluida use with = 0.
const std::string kSemTipo =
    "(select count(PU.NFPROD_ID)       from NFE_PROD PU       where PU.NFPROD_FK_NFE = N.NFE_ID and "
    "PU.NFPROD_FK_TIPO_ITEM IS NULL)";

// One NFe case: ajusta changes a filter that has only the period set, and the two final fields
// hold what MontaSQLNFe leaves in the filter, since it may change TipoData and Manifesto.
struct CasoNFe {
  const char* nome;
  std::function<void(TFiltroNFe&)> ajusta;
  std::string depoisDaCabeca;
  TTipoData tipoDataFinal;
  TManifestoNFe manifestoFinal;
};

TEST(ConsultasGerenciar, ListaDeNFe) {
  const CasoNFe casos[] = {
      {"padrões da janela", [](TFiltroNFe&) {},
       " AND NFE_DATA_EMISSAO BETWEEN " + kPeriodo +
           " AND  (N.NFE_SIT_MANIFESTO = 'S' OR N.NFE_SIT_MANIFESTO = 'C') AND  N.NFE_SITUACAO = 'A' ORDER BY "
           "NFE_DATA_EMISSAO",
       TTipoData::Emissao, TManifestoNFe::SemManifestacaoOuCiencia},
      {"número ignora o período",
       [](TFiltroNFe& f) {
         // Spaces are trimmed from the search. With the default search field this becomes a number
         // LIKE, and the period drops out. The default manifest (S or C) and situation 'A' still
         // apply.
         f.Pesquisa = " 45 ";
         f.Ordem = TOrdem::Numero;
       },
       " AND NFE_NUMERO LIKE '%45%'  AND  (N.NFE_SIT_MANIFESTO = 'S' OR N.NFE_SIT_MANIFESTO = 'C') AND  "
       "N.NFE_SITUACAO = 'A' ORDER BY NFE_NUMERO",
       TTipoData::Emissao, TManifestoNFe::SemManifestacaoOuCiencia},
      {"chave ignora o período",
       [](TFiltroNFe& f) {
         // A key search with every manifest and situation leaves only the LIKE. The two spaces
         // before ORDER BY belong to the expected text.
         f.CampoPesquisa = TCampoPesquisa::Chave;
         f.Pesquisa = "4589123400";
         f.Manifesto = TManifestoNFe::Todas;
         f.Situacao = TSituacaoDocumento::Todas;
       },
       " AND NFE_CHAVE LIKE '%4589123400%'  ORDER BY NFE_DATA_EMISSAO", TTipoData::Emissao, TManifestoNFe::Todas},
      {"emitente mantém o período e dobra aspas",
       [](TFiltroNFe& f) {
         // Searching by issuer keeps the period. The apostrophe is doubled and the % is passed on
         // unchanged into the LIKE pattern.
         f.CampoPesquisa = TCampoPesquisa::Emitente;
         f.Pesquisa = "D'AVILA 100%";
         f.Ordem = TOrdem::Emitente;
         f.Manifesto = TManifestoNFe::Todas;
       },
       " AND NFE_DATA_EMISSAO BETWEEN " + kPeriodo +
           " AND NFE_RAZAO_EMIT LIKE '%D''AVILA 100%%'  AND  N.NFE_SITUACAO = 'A' ORDER BY NFE_RAZAO_EMIT",
       TTipoData::Emissao, TManifestoNFe::Todas},
      {"data de confirmação leva a Confirmadas",
       [](TFiltroNFe& f) { f.TipoData = TTipoData::Confirmacao; },
       " AND  " + EventoNoPeriodo(184) + " AND  N.NFE_SIT_MANIFESTO = 'F' AND  N.NFE_SITUACAO = 'A' ORDER BY NFE_DATA_EMISSAO",
       TTipoData::Confirmacao, TManifestoNFe::Confirmadas},
      {"Confirmadas com data de emissão: as duas condições",
       [](TFiltroNFe& f) { f.Manifesto = TManifestoNFe::Confirmadas; },
       " AND NFE_DATA_EMISSAO BETWEEN " + kPeriodo + " AND  N.NFE_SIT_MANIFESTO = 'F' AND " + EventoNoPeriodo(184) +
           " AND  N.NFE_SITUACAO = 'A' ORDER BY NFE_DATA_EMISSAO",
       TTipoData::Confirmacao, TManifestoNFe::Confirmadas},
      {"data da ciência leva a Ciência Operação",
       [](TFiltroNFe& f) { f.TipoData = TTipoData::Ciencia; },
       " AND  " + EventoNoPeriodo(185) + " AND  N.NFE_SIT_MANIFESTO = 'C' AND  N.NFE_SITUACAO = 'A' ORDER BY NFE_DATA_EMISSAO",
       TTipoData::Ciencia, TManifestoNFe::Ciencia},
      {"data de download, todas, por chave",
       [](TFiltroNFe& f) {
         // Download date filters on the record's entry date, NFE_DATA_CADASTRO, instead of the
         // emission date.
         f.TipoData = TTipoData::Download;
         f.Manifesto = TManifestoNFe::Todas;
         f.Situacao = TSituacaoDocumento::Todas;
         f.Ordem = TOrdem::Chave;
       },
       " AND NFE_DATA_CADASTRO BETWEEN " + kPeriodo + " ORDER BY NFE_CHAVE", TTipoData::Download, TManifestoNFe::Todas},
      {"categorias e utilização pendente",
       [](TFiltroNFe& f) {
         // Categories are ORed in the given order and put in without quotes. This is why each one
         // must be numeric, as the last test checks.
         f.Categorias = {"9503", "9502"};
         f.Manifesto = TManifestoNFe::Todas;
         f.Situacao = TSituacaoDocumento::Todas;
         f.Utilizacao = TUtilizacao::Pendente;
       },
       " AND NFE_DATA_EMISSAO BETWEEN " + kPeriodo + " AND (  NFE_FK_CATEGORIA = 9503 or  NFE_FK_CATEGORIA = 9502 )  AND " +
           kSemTipo + " > 0  ORDER BY NFE_DATA_EMISSAO",
       TTipoData::Emissao, TManifestoNFe::Todas},
      {"desconhecidas, canceladas, utilização concluída",
       [](TFiltroNFe& f) {
         // Concluida is the inverse of Pendente: no item may lack a type, so the count must be 0.
         f.Manifesto = TManifestoNFe::Desconhecimento;
         f.Situacao = TSituacaoDocumento::Cancelado;
         f.Utilizacao = TUtilizacao::Concluida;
       },
       " AND NFE_DATA_EMISSAO BETWEEN " + kPeriodo + " AND  N.NFE_SIT_MANIFESTO = 'D' AND  N.NFE_SITUACAO = 'C' AND " +
           kSemTipo + " = 0  ORDER BY NFE_DATA_EMISSAO",
       TTipoData::Emissao, TManifestoNFe::Desconhecimento},
      {"não manifestadas, operação não realizada e denegadas",
       [](TFiltroNFe& f) {
         f.Manifesto = TManifestoNFe::OperacaoNaoRealizada;
         f.Situacao = TSituacaoDocumento::Denegado;
       },
       " AND NFE_DATA_EMISSAO BETWEEN " + kPeriodo +
           " AND  N.NFE_SIT_MANIFESTO = 'N' AND  N.NFE_SITUACAO = 'D' ORDER BY NFE_DATA_EMISSAO",
       TTipoData::Emissao, TManifestoNFe::OperacaoNaoRealizada},
      {"sem manifestação",
       [](TFiltroNFe& f) {
         f.Manifesto = TManifestoNFe::SemManifestacao;
         f.Situacao = TSituacaoDocumento::Todas;
       },
       " AND NFE_DATA_EMISSAO BETWEEN " + kPeriodo + " AND  N.NFE_SIT_MANIFESTO = 'S' ORDER BY NFE_DATA_EMISSAO",
       TTipoData::Emissao, TManifestoNFe::SemManifestacao},
  };
  // Each case starts from a fresh filter with only the period set, so no case's changes reach the
  // next. SCOPED_TRACE names the failing case.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TFiltroNFe f;
    f.De = kDe;
    f.Ate = kAte;
    c.ajusta(f);
    EXPECT_EQ(MontaSQLNFe(f, "2"), kCabecaNFe + c.depoisDaCabeca);
    EXPECT_EQ(f.TipoData, c.tipoDataFinal);
    // Worked case: Manifesto Confirmadas with the default emission date gives both the emission
    // period and the event-in-period condition, and leaves TipoData set to Confirmacao.
    EXPECT_EQ(f.Manifesto, c.manifestoFinal);
  }
}

const std::string kCabecaCTe =
    "SELECT N.*, '0' AS selecionar,      CASE       WHEN N.NFE_SITUACAO = 'A' THEN 'Autorizado'     WHEN N.NFE_SITUACAO "
    "= 'C' THEN 'Cancelado'     WHEN N.NFE_SITUACAO = 'D' THEN 'Denegado'     END AS NFSITUACAO,      CASE         WHEN "
    "N.NFE_SIT_MANIFESTO = 'S'  THEN 'Não Manifestada'     WHEN N.NFE_SIT_MANIFESTO = 'A'  THEN 'Desacordo CT-e'     "
    "WHEN N.NFE_SIT_MANIFESTO = 'M'  THEN 'Confirmado CT-e Pelm'     END AS NFATUAL ,       "
    "P.CPGTO_CODIGO,P.CPGTO_DESCRICAO FROM dbo.NFE N LEFT OUTER JOIN dbo.CON_PAGTO P ON(P.CPGTO_ID = "
    "NFE_FK_CONDPGTO) WHERE N.NFE_TIPO = 'C' AND N.NFE_FK_EMPRESA = 2 AND NFE_DATA_EMISSAO BETWEEN " +
    kPeriodo;

TEST(ConsultasGerenciar, ListaDeCTe) {
  const std::pair<std::function<void(TFiltroCTe&)>, std::string> casos[] = {
      {[](TFiltroCTe&) {}, " ORDER BY NFE_DATA_EMISSAO"},
      {[](TFiltroCTe& f) {
         // For CT-e the period is part of the header, so unlike the NFe number search this one
         // keeps the period. SomenteTomados adds the tomador condition before the search.
         f.SomenteTomados = true;
         f.Pesquisa = "1240";
         f.Ordem = TOrdem::Numero;
       },
       " AND NFE_TOMADOR_CTE = 'S' AND NFE_NUMERO LIKE '%1240%' ORDER BY NFE_NUMERO"},
      // The extra filters count only while their panel is shown.
      {[](TFiltroCTe& f) {
         f.Situacao = TSituacaoDocumento::Cancelado;
         f.Manifesto = TManifestoCTe::Desacordo;
       },
       " ORDER BY NFE_DATA_EMISSAO"},
      {[](TFiltroCTe& f) {
         // With the panel shown, the search condition comes first, then situation, then manifest,
         // all ahead of ORDER BY.
         f.FiltrosExtras = true;
         f.Situacao = TSituacaoDocumento::Autorizado;
         f.Manifesto = TManifestoCTe::ConfirmacaoCTe;
         f.CampoPesquisa = TCampoPesquisa::Emitente;
         f.Pesquisa = "LITORAL";
         f.Ordem = TOrdem::Emitente;
       },
       " AND NFE_RAZAO_EMIT LIKE '%LITORAL%' AND  N.NFE_SITUACAO = 'A' AND  N.NFE_SIT_MANIFESTO = 'M' ORDER BY "
       "NFE_RAZAO_EMIT"},
      {[](TFiltroCTe& f) {
         f.FiltrosExtras = true;
         f.Manifesto = TManifestoCTe::SemManifestacao;
         f.CampoPesquisa = TCampoPesquisa::Chave;
         f.Pesquisa = "3525";
         f.Ordem = TOrdem::Chave;
       },
       " AND NFE_CHAVE LIKE '%3525%' AND  N.NFE_SIT_MANIFESTO = 'S' ORDER BY NFE_CHAVE"},
  };
  for (const auto& [ajusta, fim] : casos) {
    TFiltroCTe f;
    f.De = kDe;
    f.Ate = kAte;
    ajusta(f);
    EXPECT_EQ(MontaSQLCTe(f, "2"), kCabecaCTe + fim);
  }
}

TEST(ConsultasGerenciar, ListaDeNFSe) {
  TFiltroNFSe f;
  f.De = kDe;
  f.Ate = kAte;
  // Ordering by the number's length and then the number sorts numeric text as numbers: "99" comes
  // before "100".
  EXPECT_EQ(MontaSQLNFSe(f, "2"), "SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = 2 AND NFSTM_DATA_EMISSAO BETWEEN " +
                                      kPeriodo + " ORDER BY  LEN(NFSTM_NUMERO), NFSTM_NUMERO");
  // A search ignores the period.
  f.CampoPesquisa = TCampoPesquisaNFSe::CNPJPrestador;
  // Any NFSe search drops the period, leaving only the company and the LIKE.
  f.Pesquisa = "27135790";
  f.Ordem = TOrdemNFSe::RazaoPrestador;
  EXPECT_EQ(MontaSQLNFSe(f, "2"),
            "SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = 2 AND NFSTM_CNPJ_EMIT LIKE '%27135790%' ORDER BY  "
            "NFSTM_RAZAO_EMIT");
  f.CampoPesquisa = TCampoPesquisaNFSe::RazaoPrestador;
  f.Pesquisa = "MANUTENCAO";
  EXPECT_EQ(MontaSQLNFSe(f, "2"),
            "SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = 2 AND NFSTM_RAZAO_EMIT LIKE '%MANUTENCAO%' ORDER BY  "
            "NFSTM_RAZAO_EMIT");
  f.CampoPesquisa = TCampoPesquisaNFSe::Numero;
  f.Pesquisa = "4587";
  f.Ordem = TOrdemNFSe::Numero;
  EXPECT_EQ(MontaSQLNFSe(f, "2"),
            "SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = 2 AND NFSTM_NUMERO LIKE '%4587%' ORDER BY  LEN(NFSTM_NUMERO), NFSTM_NUMERO");
}

TEST(ConsultasGerenciar, NotasConfirmadas) {
  const std::string cabeca =
      "SELECT N.*,      CASE       WHEN N.NFE_SITUACAO = 'A' THEN 'Autorizada'     WHEN N.NFE_SITUACAO = 'C' THEN "
      "'Cancelada'     WHEN N.NFE_SITUACAO = 'D' THEN 'Denegada'     END AS NFSITUACAO,      CASE         WHEN "
      "N.NFE_SIT_MANIFESTO = 'S'  THEN 'Não Manifestada'     WHEN N.NFE_SIT_MANIFESTO = 'C'  THEN 'Ciência Operação'   "
      "  WHEN N.NFE_SIT_MANIFESTO = 'D'  THEN 'Desconhecimento'     WHEN N.NFE_SIT_MANIFESTO = 'N'  THEN 'Operação não "
      "Realizada'     WHEN N.NFE_SIT_MANIFESTO = 'F'  THEN 'Confirmada'     END AS NFATUAL,        "
      "NFE_EVENTOS_DATA_HORA,      CAT_DESCRICAO FROM dbo.NFE N LEFT OUTER JOIN dbo.NFE_EVENTOS EV "
      "ON(EV.NFE_EVENTOS_FK_NFE = N.NFE_ID  AND EV.NFE_EVENTOS_FK_TP_EVENTO = 184) LEFT OUTER JOIN CATEGORIA  "
      "ON(CAT_ID = NFE_FK_CATEGORIA AND CAT_FK_EMPRESA = N.NFE_FK_EMPRESA) WHERE N.NFE_TIPO = 'N' AND "
      "N.NFE_FK_EMPRESA = 2 AND\tEV.NFE_EVENTOS_DATA_HORA BETWEEN " +
      kPeriodo + " AND EV.NFE_EVENTOS_FK_TP_EVENTO = 184  AND  N.NFE_SIT_MANIFESTO = 'F' ";
  TFiltroNFe f;
  f.De = kDe;
  f.Ate = kAte;
  // The confirmed-notes select always joins the event rows and holds the period and the F manifest
  // in its head. Only the situation, search and categories vary after it.
  EXPECT_EQ(MontaSQLConfirmadas(f, "2"), cabeca + " AND  N.NFE_SITUACAO = 'A' ORDER BY NFE_DATA_EMISSAO");
  f.CampoPesquisa = TCampoPesquisa::Emitente;
  f.Pesquisa = "METALURGICA";
  f.Categorias = {"9502"};
  f.Ordem = TOrdem::Numero;
  // Here the categories come after the situation, while in the NFe list they come before it.
  EXPECT_EQ(MontaSQLConfirmadas(f, "2"), cabeca +
                                             " AND NFE_RAZAO_EMIT LIKE '%METALURGICA%' AND  N.NFE_SITUACAO = 'A' AND "
                                             "(  NFE_FK_CATEGORIA = 9502 )  ORDER BY NFE_NUMERO");
  // The report is the confirmed-notes one by date kind or by manifest choice.
  EXPECT_FALSE(RelatorioConfirmadas(TFiltroNFe{}));
  TFiltroNFe porData;
  porData.TipoData = TTipoData::Confirmacao;
  EXPECT_TRUE(RelatorioConfirmadas(porData));
  TFiltroNFe porManifesto;
  porManifesto.Manifesto = TManifestoNFe::Confirmadas;
  EXPECT_TRUE(RelatorioConfirmadas(porManifesto));
}

TEST(ConsultasGerenciar, EventosXMLEConfiguracao) {
  const std::string eventos =
      "SELECT   E.NFE_DATA_CADASTRO , E.NFE_FK_USUARIO , E.NFE_EVENTOS_JUSTIFICATIVA ,   E.NFE_EVENTOS_INTEGRADO , "
      "E.NFE_EVENTOS_ID , E.NFE_EVENTOS_FK_TP_EVENTO , E.NFE_EVENTOS_FK_NFE ,   E.NFE_EVENTOS_DATA_HORA AS DATAEVENTO,   "
      "T.TPE_CODIGO, T.TPE_DESCRICAO FROM dbo.NFE_EVENTOS E INNER JOIN dbo.TIPO_EVENTOS T ON(T.TPE_ID = "
      "E.NFE_EVENTOS_FK_TP_EVENTO) WHERE E.NFE_EVENTOS_FK_NFE = ";
  EXPECT_EQ(SQLEventosNota("9002"), eventos + "9002 ORDER BY E.NFE_EVENTOS_DATA_HORA DESC ");
  // An empty note id turns into 0 here, while SQLXMLNota refuses an empty id below.
  EXPECT_EQ(SQLEventosNota(""), eventos + "0 ORDER BY E.NFE_EVENTOS_DATA_HORA DESC ");
  EXPECT_EQ(SQLXMLNota("9002"),
            "SELECT IXML.NFEXML_ID,IXML.NFEXML_ARQUIVO FROM dbo.NFE_XML IXML WHERE IXML.NFEXML_TP_ARQUIVO = '1' AND "
            "IXML.NFEXML_FK_NFE = 9002");
  // The company id follows two spaces after the equals sign, as the builder writes it.
  EXPECT_EQ(SQLConfiguracaoEmpresa("2"),
            "SELECT    C.CONFIG_AMBIENTE_WEBSERVICE,C.CONFIG_ULT_NSU,C.CONFIG_USAR_CAPICOM,C.CONFIG_UTL_NSU_CTE,     "
            "S.EMP_ARQ_CERTIFICADO, S.EMP_CERTIFICADO,S.EMP_INSC_MUNICIPAL,S.EMP_SENHA_CERTIFICADO,C.CONFIG_USA_CERTIF_BD,"
            "     S.EMP_VERSAO_SCHEMA,S.EMP_VERSAO_SHEMA_CTE,CONFIG_USAR_CENTRO_CUSTO  FROM dbo.CONFIGURACAO C  INNER "
            "JOIN dbo.EMPRESA S ON(S.EMP_ID  = C.CONFIG_FK_EMP)  WHERE C.CONFIG_FK_EMP =  2");
}

// Values put into a select without quotes must be ids; typed text goes in
// quoted, whatever it holds.
TEST(ConsultasGerenciar, ValoresDigitadosSaoConferidos) {
  TFiltroNFe nfe;
  // The company id goes in unquoted, so anything but digits, or nothing at all, throws before a
  // select is built.
  EXPECT_THROW(MontaSQLNFe(nfe, "2 OR 1=1"), EVORuException);
  EXPECT_THROW(MontaSQLNFe(nfe, ""), EVORuException);
  nfe.Categorias = {"9501", "1) OR (1=1"};
  // Each category is checked the same way. One bad entry among good ones is enough to refuse the
  // NFe list and the confirmed-notes select alike.
  EXPECT_THROW(MontaSQLNFe(nfe, "2"), EVORuException);
  EXPECT_THROW(MontaSQLConfirmadas(nfe, "2"), EVORuException);
  EXPECT_THROW(MontaSQLCTe(TFiltroCTe{}, "2;"), EVORuException);
  EXPECT_THROW(MontaSQLNFSe(TFiltroNFSe{}, "x"), EVORuException);
  EXPECT_THROW(SQLEventosNota("1 OR 1=1"), EVORuException);
  EXPECT_THROW(SQLXMLNota(""), EVORuException);

  // Typed search text is any text, put into the select as a quoted value.
  TFiltroNFe numero;
  // Typed text is never checked as a number. Every apostrophe is doubled, so the whole text stays
  // inside one quoted LIKE value.
  numero.Pesquisa = "45%1' OR '1'='1";
  EXPECT_NE(MontaSQLNFe(numero, "2").find(" AND NFE_NUMERO LIKE '%45%1'' OR ''1''=''1%' "), std::string::npos);
  TFiltroNFSe cnpj;
  cnpj.CampoPesquisa = TCampoPesquisaNFSe::CNPJPrestador;
  // CNPJ punctuation is kept as typed, so only a search written the same way as the stored value
  // matches.
  cnpj.Pesquisa = "27.135.790/0001-99";
  EXPECT_NE(MontaSQLNFSe(cnpj, "2").find(" AND NFSTM_CNPJ_EMIT LIKE '%27.135.790/0001-99%'"), std::string::npos);
}

}  // namespace
