// central-gerar-firma: fills a stand-in's data folder with a made-up firm of
// a given size, written straight in the stand-in's schema: companies with
// their users, profiles, settings, products, suppliers, categories and cost
// centres; for each company and day of the years asked, the NF-e it
// received (XML, items, events, manifest records, references, purchase-order
// and cost-centre relations), the CT-e and taken NFS-e, the NF-e, CT-e and
// NFS-e it issued, the download's queue and the NSU reached. Company sizes
// differ as in a real firm (the busiest has about 15 times the average);
// documents of all companies are interleaved day by day, as they arrive.
//
//   central-gerar-firma --data-dir DIR [--empresas 500] [--anos 5] [--escala 1]
//                       [--nfe-mes 67] [--itens 4.5] [--cte-mes 10] [--nfse-mes 10]
//                       [--saida-mes 10] [--semente 1] [--como-anterior]
//
// The per-month figures are the average company's; --escala multiplies them
// (0.01: a hundredth of the firm, same companies and years). The file is
// written without indexes, which are made at the end as a stand-in's start
// makes them on an older file (the time is printed); --como-anterior leaves
// the file as a stand-in from before those indexes kept it (none but the
// keys, the integration's catch-up not done), to measure that stand-in and
// the first start of the current one. Not part of the test run.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "central/CentralDatabase.h"
#include "central/DemoDocuments.h"
#include "central/DemoSeedDocuments.h"
#include "central/MunicipiosIbge.h"
#include "central/tools/DocumentosFirma.h"
#include "server/CNUtils.h"

namespace {

using central::CentralDatabase;
using central::SqlBytes;
using central::SqlValue;
using central::firma::DataBanco;
using central::firma::Participante;
using Clock = std::chrono::steady_clock;

// Command-line settings, with defaults that match the usage text. main rejects an empty dataDir,
// empresas or anos below 1, escala of zero or less, and itens below 1. The per-month rates are for
// a company of weight 1. Quantos multiplies them by escala and by each company's peso.
struct Opcoes {
  std::filesystem::path dataDir;
  int empresas = 500;
  int anos = 5;
  double escala = 1;
  double nfeMes = 67, itens = 4.5, cteMes = 10, nfseMes = 10, saidaMes = 10;
  unsigned semente = 1;
  bool comoAnterior = false;
};

struct Cidade {
  const char* uf;
  const char* codigo;
  const char* nome;
};
// Each generated party gets one of these entries at random. Cadastros looks the codes up in
// MUNICIPIOS_IBGE; when a code is absent there, the company's city id falls back to 1.
const Cidade kCidades[] = {{"SP", "3550308", "SAO PAULO"},     {"SP", "3509502", "CAMPINAS"},
                           {"RJ", "3304557", "RIO DE JANEIRO"}, {"MG", "3106200", "BELO HORIZONTE"},
                           {"PR", "4106902", "CURITIBA"},       {"SC", "4205407", "FLORIANOPOLIS"},
                           {"RS", "4314902", "PORTO ALEGRE"},   {"ES", "3205309", "VITORIA"},
                           {"ES", "3205200", "VILA VELHA"},     {"BA", "2927408", "SALVADOR"},
                           {"GO", "5208707", "GOIANIA"},        {"PE", "2611606", "RECIFE"}};

// kNcms is indexed by the same position d, so a description always pairs with the NCM at its
// index. Both arrays hold 16 entries and must keep the same length and order.
const char* const kDescricoes[] = {"PARAFUSO SEXTAVADO M8",  "ARRUELA LISA 8MM",     "OLEO LUBRIFICANTE 1L",
                                   "CHAPA ACO 2MM",          "TINTA ESMALTE AZUL",   "CAIXA PAPELAO 40X30",
                                   "FITA ADESIVA 45MM",      "LUVA NITRILICA",       "CABO FLEXIVEL 2,5MM",
                                   "DISJUNTOR 20A",          "ROLAMENTO 6204",       "CORREIA DENTADA",
                                   "PAPEL A4 500 FOLHAS",    "DETERGENTE NEUTRO 5L", "FILTRO DE AR",
                                   "MANGUEIRA PRESSAO 1/2"};
const char* const kNcms[] = {"73181500", "73182200", "27101932", "72085200", "32081010", "48191000",
                             "39191000", "40151900", "85444900", "85362000", "84821010", "40103900",
                             "48025610", "34022000", "84213100", "40092100"};

// Per-company state kept across all months: the id ranges of its catalogue rows, its running NSU
// and numbering counters, and the key of its last stored NF-e. peso scales every Poisson rate and
// the catalogue sizes.
struct Empresa {
  std::int64_t id = 0;
  Participante parte;
  double peso = 1;
  std::vector<Participante> fornecedores;
  // The company's products take the contiguous ids [primeiroProduto, primeiroProduto + produtos),
  // and NFeRecebida links items only inside that range.
  std::int64_t primeiroProduto = 0, produtos = 0;
  // The first ids of the company's 8 categories and 10 cost centres. NFeRecebida picks among them
  // by adding 0–7 and 0–9, so those counts must match Cadastros.
  std::int64_t primeiraCategoria = 0, primeiroCentro = 0;
  // The last NSU written for the NF-e, CT-e and taken NFS-e downloads. Each document
  // pre-increments one of them, and Sequencias copies the final values into CONFIGURACAO.
  std::int64_t nsu = 0, nsuCte = 0, nsuTomados = 0;
  std::vector<std::int64_t> itensDePedido;  // the month's purchase-order items
  // The key of the last NF-e that got an NFE row; a later note may reference it. Queue-only
  // summaries return before updating it.
  std::string ultimaChave;
  // The numbers of issued NF-e, CT-e and services, each counting up from 1 per company.
  int numeroSaida = 0, numeroCte = 0, numeroServico = 0;
};

// The INSERT of a table's listed columns, values bound in order.
std::string Insercao(const char* tabela, std::initializer_list<const char*> colunas) {
  // For example, Insercao("T", {"A", "B"}) gives INSERT INTO T (A, B) VALUES (?1, ?2). Values bind
  // by position, so every vector passed with the statement must follow this column list exactly.
  std::string cols, marcas;
  int n = 0;
  for (const char* c : colunas) {
    cols += (n ? ", " : "") + std::string(c);
    marcas += (n ? ", ?" : "?") + std::to_string(n + 1);
    ++n;
  }
  return std::string("INSERT INTO ") + tabela + " (" + cols + ") VALUES (" + marcas + ")";
}

// These statements are built once, during static initialisation. Each Run call lists its values in
// the column order given here, so adding or moving a column means changing every call that uses
// the statement.
const std::string kNFe = Insercao(
    "NFE", {"NFE_ID", "NFE_FK_EMPRESA", "NFE_NUMERO", "NFE_SERIE", "NFE_CHAVE", "NFE_DATA_EMISSAO", "NFE_SITUACAO",
            "NFE_DATA_CADASTRO", "NFE_VALOR", "NFE_CNPJ_EMIT", "NFE_RAZAO_EMIT", "NFE_SIT_MANIFESTO", "NFE_TIPO",
            "NFE_REL_PROD", "NFE_SIT_NF_PELM", "NFE_SIT_NF_CLIENTE", "NFE_TOMADOR_CTE", "NFE_FK_CATEGORIA",
            "NFE_INTEGRADO"});
const std::string kNFeXml = Insercao("NFE_XML", {"NFEXML_ID", "NFEXML_FK_NFE", "NFEXML_TP_ARQUIVO", "NFEXML_ARQUIVO"});
const std::string kItem = Insercao(
    "NFE_PROD", {"NFPROD_ID", "NFPROD_FK_NFE", "NFPROD_CODPROD_EMIT", "NFPROD_DESCPROD_EMIT", "NFPROD_QTDE",
                 "NFPROD_VALOR_UNITARIO", "NFPROD_VALOR_TOTAL", "NFPROD_CFOP", "NFPROD_NCM", "NFPROD_FK_PRODUTO",
                 "NFPROD_NUM_PED", "NFPROD_NUM_ITEM_PED", "NFPROD_FK_TIPO_ITEM"});
const std::string kEvento =
    Insercao("NFE_EVENTOS", {"NFE_EVENTOS_ID", "NFE_EVENTOS_FK_NFE", "NFE_EVENTOS_FK_TP_EVENTO", "NFE_EVENTOS_DATA_HORA",
                             "NFE_DATA_CADASTRO", "NFE_EVENTOS_INTEGRADO", "NFE_FK_USUARIO"});
// The download queue. NFeRecebida, CTeRecebido and Evento write to it with NFPROC_TIPO N, C and E.
const std::string kFila = Insercao(
    "NFE_PROCESSAMENTO",
    {"NFPROC_ID", "NFPROC_FK_EMPRESA", "NFPROC_CHAVE", "NFPROC_TIPO", "NFPROC_SITUACAO_NFE", "NFPROC_DATA_HORA_GRAVACAO",
     "NFPROC_REGISTRO_PROCESSADO", "NFPROC_CNPJ_EMIT", "NFPROC_RAZAO_EMIT", "NFPROC_DATA_EVENTO",
     "NFPROC_SITUACAO_MANIFESTO", "NFPROD_COD_EVENTO", "NFPROC_XML", "NFPROC_XML_EVENTO", "NFPROC_FK_USUARIO"});
// Marks a queue row as already integrated, keyed by table name and row id, because the tables'
// triggers are dropped before any rows are written.
const std::string kIntegrada =
    Insercao("INTEGRACAO_FILA", {"INTF_TABELA", "INTF_ID", "INTF_SITUACAO", "INTF_DATA_HORA"});
const std::string kNsu = Insercao("CONFIGURACAO_NSU", {"CONFIG_NSU_ID", "CONFIG_NSU_FK_EMP", "CONFIG_NSU_DATA_CONSULTA",
                                                       "CONFIG_NSU_RETORNO", "CONFIG_NSU_NUMERO", "CONFIG_NSU_CHAVE"});
const std::string kNsuCte =
    Insercao("CONFIGURACAO_NSU_CTE", {"CONFIG_NSU_CTE_ID", "CONFIG_NSU_CTE_FK_EMP", "CONFIG_NSU_CTE_NUMERO",
                                      "CONFIG_NSU_CTE_DATA", "CONFIG_NSU_CTE_RETORNO", "CONFIG_NSU_CTE_CHAVE"});
const std::string kNsuTomados =
    Insercao("CONFIGURACAO_NSU_TOMADOS",
             {"CFGNSU_SERV_ID", "CFGNSU_SERV_FK_EMP", "CFGNSU_SERV_NSU", "CFGNSU_SERV_DATA", "CFGNSU_SERV_CHAVE"});
const std::string kManifestou =
    Insercao("NFE_USUARIO_MANIFESTOU", {"NFEUSU_ID", "NFEUSU_FK_USUARIO", "NFEUSU_FK_NFE", "NFEUSU_DATA_HORA",
                                        "NFEUSU_OPERACAO", "NFEUSU_FK_EMPRESA"});
const std::string kReferencia = Insercao("NFE_REF", {"NREF_ID", "NREF_CHAVE_NFE_REF", "NREF_FK_NFE"});
const std::string kRelacaoPedido =
    Insercao("PED_COMPRA_REL", {"PCREL_ID", "PCREL_FK_PCPROD", "PCREL_FK_NFEPROD", "PCREL_QTDE_UTILIZADA"});
const std::string kRateio =
    Insercao("NFE_PROD_CENTRO_CUSTO", {"NFPRODCC_ID", "NFPRODCC_FK_NFPROD", "NFPRODCC_FK_CENTRO_CUSTO", "NFPRODCC_TIPO",
                                       "NFPRODCC_VALOR", "NFPRODCC_FK_USUARIO"});
const std::string kPedido =
    Insercao("PED_COMPRA", {"PC_ID", "PC_FK_EMPRESA", "PC_NUMERO", "PC_CNPJ_FORNECEDOR", "PC_RAZAO_FORNECEDOR",
                            "PC_DATA_EMISSAO", "PC_SITUACAO", "PC_VALOR_TOTAL", "PC_INTEGRADO"});
const std::string kItemPedido =
    Insercao("PED_COMPRA_PRODUTO", {"PCPROD_ID", "PCPROD_FK_PC", "PCPROD_COD_PRODUTO", "PCPROD_DESC_PRODUTO",
                                    "PCPROD_QTDE", "PCPROD_QTDE_BAIXADA", "PCPROD_VALOR_UNITARIO", "PCPROD__VALOR_TOTAL"});
const std::string kTomada = Insercao(
    "NFS_TOMADOS", {"NFSTM_ID", "NFSTM_FK_EMPRESA", "NFSTM_NUMERO", "NFSTM_SERIE", "NFSTM_DATA_EMISSAO", "NFSTM_SITUACAO",
                    "NFSTM_DATA_CADASTRO", "NFSTM_VALOR", "NFSTM_CNPJ_EMIT", "NFSTM_RAZAO_EMIT", "NFSTM_INTEGRADO",
                    "NFSTM_COD_UF", "NFSTM_COD_MUNICIPIO", "NFSTM__MUNICIPIO", "NFSTM_COD_VERIFICACAO"});
const std::string kTomadaXml = Insercao(
    "NFS_TOMADOS_XML", {"NFSTMDS_XML_ID", "NFSTMDS_XML_FK_NFS", "NFSTMDS_XML_ARQUIVO", "NFSTMDS_XML_INTEGRADO"});
const std::string kSaida = Insercao(
    "NF_SAIDA", {"NFSAIDA_ID", "NFSAIDA_FK_EMPRESA", "NFSAIDA_NUMERO", "NFSAIDA_CHAVE", "NFSAIDA_CNPJ_DEST",
                 "NFSAIDA_RAZAO_DEST", "NFSAIDA_SITUACAO", "NFSAIDA_DATA_EMISSAO", "NFSAIDA_DATA_HORA", "NFSAIDA_SERIE",
                 "NFSAIDA_VALOR", "NFSAIDA_INTEGRADO", "NFSAIDA_XML_AUTORIZADO"});
const std::string kItemSaida =
    Insercao("NF_SAIDA_PROD", {"NFSPROD_ID", "NFSPROD_FK_NFSIDA", "NFSPROD_COD_ITEM", "NFSPROD_DESC_ITEM",
                               "NFSPROD_QTDE", "NFSPROD_VR_UNIT", "NFSPROD_VR_TOTAL", "NFSPROD_CFOP", "NFSPROD_NCM",
                               "NFSPROD_SEQ_XML"});
const std::string kCteSaida = Insercao(
    "CT_SAIDA", {"CTESAIDA_ID", "CTESAIDA_FK_EMPRESA", "CTESAIDA_NUMERO", "CTESAIDA_CHAVE", "CTESAIDA_CNPJ_REMTENTE",
                 "CTESAIDA_RAZAO_REMETENTE", "CTESAIDA_CNPJ_DESTINATARIO", "CTESAIDA_RAZAO_DESTINATARIO",
                 "CTESAIDA_SITUACAO", "CTESAIDA_DATA_HORA_EMISSAO", "CTESAIDA_DATA_HORA", "CTESAIDA_SERIE",
                 "CTESAIDA_VALOR_TOTAL"});
const std::string kServico =
    Insercao("SERVICOS", {"SERV_ID", "SERV_FK_EMPRESA", "SERV_TIPO", "SERV_NUMERO", "SERV_CODIGO_VERIFICACAO",
                          "SERV_DATA_DOCUMENTO", "SERV_VALOR", "SERV_NOME_DEST_EMIT", "SERV_CNPJ_DEST_EMIT",
                          "SERV_DESCRICAO", "SERV_SITUACAO", "SERV_INTEGRADO"});

// The firm's staff user. Each company's client user takes id 1 + company id, so those ids start at
// 2 and never collide with this one.
constexpr std::int64_t kUsuarioFirma = 1;

// Every row is written through the single transaction held in tx_. Gera opens, commits and resets
// it around Cadastros, around each month, and around Sequencias, so tx_ must be set before any
// writing method runs. Ids come from per-table counters here, not from the database. All random
// draws come from one mt19937_64 seeded with --semente, so changing the order or number of draws
// changes every later document.
class Gerador {
 public:
  Gerador(CentralDatabase& db, const Opcoes& o) : db_(db), o_(o), rng_(o.semente) {}

  void Cadastros();
  void Dia(std::time_t dia, bool ultimoMes);
  void Pedidos(std::time_t inicioDoMes);
  void Sequencias();
  std::int64_t Linhas() const { return linhas_; }
  std::int64_t Notas() const { return nfe_; }

 private:
  // Counts each statement run; the progress lines report this count as rows.
  void Run(const std::string& sql, const std::vector<SqlValue>& valores) {
    tx_->Run(sql, valores);
    ++linhas_;
  }
  void NFeRecebida(Empresa& e, std::time_t quando, bool recente);
  void Evento(Empresa& e, std::int64_t nota, const std::string& chave, const char* codigo, int tipo,
              std::time_t quando, bool manifesto);
  void CTeRecebido(Empresa& e, std::time_t quando);
  void NFSeTomada(Empresa& e, std::time_t quando);
  void Emitidos(Empresa& e, std::time_t quando);
  // Draws a day's count from a Poisson distribution whose mean is the monthly rate spread over
  // 30.4 days. For example, 67 NF-e a month at escala 1 and peso 1 gives a mean of about 2.2 a
  // day. The 1e-9 floor keeps the mean positive when a rate is 0, so such counts come out as 0.
  int Quantos(double porMes, double peso) {
    std::poisson_distribution<int> p(std::max(porMes * o_.escala * peso / 30.4, 1e-9));
    return p(rng_);
  }
  double Uniforme() { return std::uniform_real_distribution<double>(0, 1)(rng_); }
  // Both bounds are inclusive.
  int Entre(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(rng_); }
  std::string Digitos(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + Entre(0, 9));
    return s;
  }
  // Picks a random city and a random 8-digit root with branch 0001. The resulting 12 digits are
  // passed to demo::CnpjComDigitos.
  Participante Parte(const std::string& nome) {
    const Cidade& c = kCidades[Entre(0, std::size(kCidades) - 1)];
    return {central::demo::CnpjComDigitos(Digitos(8) + "0001"), nome, c.uf, c.codigo, c.nome};
  }

 public:
  // Public so that Gera can begin, commit and reset a transaction around each phase while this
  // object's counters and RNG carry on.
  std::unique_ptr<CentralDatabase::Transaction> tx_;
  std::vector<Empresa> empresas_;

 private:
  CentralDatabase& db_;
  // Holds a reference to the caller's options, which must outlive the generator.
  const Opcoes& o_;
  std::mt19937_64 rng_;
  std::int64_t linhas_ = 0;
  // The last id used in each table. ++counter gives the next id. After a Run, the counter still
  // holds the id just written, and later rows use it as a foreign key (item_ in the relation and
  // cost-centre rows, for example).
  std::int64_t nfe_ = 0, nfeXml_ = 0, item_ = 0, evento_ = 0, fila_ = 0, nsu_ = 0, nsuCte_ = 0, nsuTomados_ = 0;
  std::int64_t manifestou_ = 0, ref_ = 0, relPedido_ = 0, rateio_ = 0, pedido_ = 0, itemPedido_ = 0;
  std::int64_t tomada_ = 0, saida_ = 0, itemSaida_ = 0, cteSaida_ = 0, servico_ = 0;
};

void Gerador::Cadastros() {
  // Maps each kCidades code to its MUNICIPIOS_IBGE id, which becomes EMP_FK_CIDADE.
  std::map<std::string, std::int64_t> municipio;
  for (const auto& c : kCidades) {
    auto r = tx_->Query("SELECT MI_ID FROM MUNICIPIOS_IBGE WHERE MI_CODIGO = ?", {std::string(c.codigo)});
    municipio[c.codigo] = r.empty() ? 1 : r[0]["MI_ID"].get<std::int64_t>();
  }
  // The password is encrypted once and the same value is reused for every CT_USUARIO row.
  const std::string senha = TCNUtils::Criptografia("E", "firma123", ChaveCriptografia);
  Run(Insercao("CT_USUARIO", {"CTUSU_ID", "CTUSU_EMAIL", "CTUSU_NOME", "CTUSU_SENHA", "CTUSU_SITUACAO", "CTUSU_ADMIN",
                              "CTUSU_LIBERADO", "CTUSU_FUNCIONARIO_PELM", "CTUSU_CLIENTE_PELM", "CTUSU_MASTER"}),
      {kUsuarioFirma, std::string("funcionario@firma.com.br"), std::string("FUNCIONARIO DA FIRMA"), senha,
       std::string("A"), std::string("S"), std::string("S"), std::string("S"), std::string("N"), std::string("N")});
  // Company sizes fall with their rank (1/(rank+5)); the average is 1.
  double soma = 0;
  // Weights are proportional to 1/(rank + 6) and scaled so they sum to the number of companies,
  // which makes their average 1. For 500 companies the sum is about 4.52, so the first company's
  // weight is 500 / (6 × 4.52) ≈ 18.4 and the last one's ≈ 0.22.
  for (int i = 0; i < o_.empresas; ++i) soma += 1.0 / (i + 6);
  std::int64_t produto = 0, fornecedor = 0, relacao = 0, categoria = 0, centro = 0, perfil = 0, vinculo = 0;
  for (int i = 0; i < o_.empresas; ++i) {
    Empresa e;
    e.id = i + 1;
    e.parte = Parte("EMPRESA " + std::to_string(e.id) + " DA FIRMA LTDA");
    e.peso = (1.0 / (i + 6)) * o_.empresas / soma;
    Run(Insercao("EMPRESA", {"EMP_ID", "EMP_RAZAO", "EMP_CNPJ", "EMP_FK_UF", "EMP_FK_CIDADE", "EMP_SITUACAO",
                             "EMP_CLIENTE_PELM", "EMP_VERSAO", "EMP_VERSAO_SCHEMA", "EMP_VERSAO_SHEMA_CTE",
                             "EMP_INSC_MUNICIPAL", "EMP_ID_GO", "EMP_FK_USUARIO"}),
        {e.id, e.parte.nome, e.parte.cnpj, std::int64_t{central::demo::CodigoUF(e.parte.uf)},
         municipio[e.parte.municipio], std::string("A"), std::string("S"), std::string("7.01 - 20250702"),
         std::string("4.00"), std::string("4.00"), Digitos(8), std::int64_t{1000 + e.id}, kUsuarioFirma});
    // The NSU fields start at 0 here; Sequencias overwrites them once every document has been
    // written.
    Run(Insercao("CONFIGURACAO", {"CONFIG_FK_EMP", "CONFIG_USAR_CAPICOM", "CONFIG_AMBIENTE_WEBSERVICE",
                                  "CONFIG_ULT_NSU", "CONFIG_UTL_NSU_CTE", "CONFIG_USAR_CENTRO_CUSTO",
                                  "CONFIG_TIPO_CENTRO_CUSTO", "CONFIG_FK_USUARIO", "CONFIG_USA_CERTIF_BD",
                                  "CONFIG_DATA_INICIO_CONSULTA", "CONFIG_NAO_EXIBIR_ESTOQUE"}),
        {e.id, std::string("N"), std::string("P"), std::int64_t{0}, std::int64_t{0}, std::string("S"),
         std::string("P"), kUsuarioFirma, std::string("N"), std::string("2020-01-01 00:00:00"), std::string("S")});
    Run(Insercao("INTEGRACAO", {"INTEG_FK_EMPRESA", "INTEG_PRODUTO", "INTEG_FORNECEDOR", "INTEG_RELACAO"}),
        {e.id, std::string("S"), std::string("S"), std::string("S")});
    // The last SEFAZ consultation is set to one hour before the run.
    Run(Insercao("EMPRESA_CONSULTA_SEFAZ", {"CONS_FK_EMPRESA", "CONS_DTHR_CONSULTA_SEFAZ", "CONS_FK_CT_USUARIO"}),
        {e.id, DataBanco(std::time(nullptr) - 3600), kUsuarioFirma});
    Run(Insercao("CONFIGURACAO_DIR_NFE", {"CFDIRNFE_ID", "CFDIRNFE_FK_EMP", "CFDIRNFE_DIR", "CFDIRNFE_FK_USUARIO"}),
        {e.id, e.id, "/dados/xml/" + std::to_string(e.id), kUsuarioFirma});
    // The company's own profile and client user.
    Run(Insercao("PERFIL_USUARIO", {"PERF_ID", "PERF_DESCRICAO", "PERF_FK_EMPRESA"}),
        {++perfil, std::string("ADMINISTRADOR"), e.id});
    // Grants the company's profile access and edit rights on program options 1 to 12.
    for (std::int64_t opcao = 1; opcao <= 12; ++opcao)
      Run(Insercao("PERFIL_USUARIO_DIREITO", {"PUD_FK_PERFIL_USUARIO", "PUD_FK_OPCAO_PROGRAMA",
                                              "PUD_PERMISSAO_ACESSAR", "PUD_PERMISSAO_EDITAR"}),
          {perfil, opcao, std::string("S"), std::string("S")});
    const std::int64_t usuario = 1 + e.id;
    Run(Insercao("CT_USUARIO", {"CTUSU_ID", "CTUSU_EMAIL", "CTUSU_NOME", "CTUSU_SENHA", "CTUSU_SITUACAO",
                                "CTUSU_ADMIN", "CTUSU_LIBERADO", "CTUSU_FUNCIONARIO_PELM", "CTUSU_CLIENTE_PELM",
                                "CTUSU_MASTER"}),
        {usuario, "cliente" + std::to_string(e.id) + "@empresa.com.br", "CLIENTE " + std::to_string(e.id), senha,
         std::string("A"), std::string("N"), std::string("S"), std::string("N"), std::string("N"), std::string("S")});
    Run(Insercao("USUARIO_EMPRESA", {"USUEMP_ID", "USUEMP_FK_USUARIO", "USUEMP_FK_EMPRESA", "USUEMP_FK_PERFIL_USUARIO",
                                     "USUEMP_PERMISSAO_ACESSO", "USUEMP_DOC_DIGITAIS_ACESSO"}),
        {++vinculo, usuario, e.id, perfil, std::string("S"), std::string("S")});
    // Suppliers (the issuers of its notes), products, categories, cost centres.
    const int fornecedores = 20 + static_cast<int>(40 * std::min(e.peso, 5.0));
    // The supplier count is 20 + 40 × min(peso, 5): 60 for weight 1 and at most 220, so the
    // largest companies do not grow without bound.
    for (int f = 0; f < fornecedores; ++f) {
      e.fornecedores.push_back(Parte("FORNECEDOR " + std::to_string(f + 1) + " DA EMPRESA " + std::to_string(e.id)));
      Run(Insercao("FORNECEDOR", {"FORNEC_ID", "FORNEC_FK_EMPRESA", "FORNEC_CNPJ", "FORNEC_RAZAO"}),
          {++fornecedor, e.id, e.fornecedores.back().cnpj, e.fornecedores.back().nome});
    }
    e.primeiroProduto = produto + 1;
    // 100 + 100 × min(peso, 5) products: 200 for weight 1, at most 600.
    e.produtos = 100 + static_cast<int>(100 * std::min(e.peso, 5.0));
    for (std::int64_t p = 0; p < e.produtos; ++p) {
      // d cycles through the 16 descriptions as p mod 16, so each product's NCM is the one at the
      // same index.
      const int d = static_cast<int>(p % std::size(kDescricoes));
      Run(Insercao("PRODUTOS", {"PROD_ID", "PROD_CODIGO", "PROD_DESCRICAO", "PROD_UNIDADE", "PROD_FK_EMPRESA",
                                "PROD_NCM", "PROD_INTEGRADO", "PROD_FK_USUARIO", "PROD_FK_TIPO_ITEM"}),
          {++produto, "P" + std::to_string(10000 + p), std::string(kDescricoes[d]) + " " + std::to_string(p),
           std::string("UN"), e.id, std::string(kNcms[d]), std::string("S"), kUsuarioFirma,
           std::int64_t{p % 3 == 0 ? 5 : 1}});
      // Every even product gets a supplier relation. fornecedor is the last supplier id of this
      // company, so subtracting p mod fornecedores stays among this company's own suppliers. For
      // example, with 60 suppliers ending at id 120, p = 62 maps to id 118.
      if (p % 2 == 0)
        Run(Insercao("RELACAO_PROD_FORNEC", {"RELPF_ID", "RELPF_FK_PRODUTO", "RELPF_FK_FORNECEDOR", "RELPF_FK_EMPRESA",
                                             "RELPF_COD_PRODUTO", "RELPF_DESCRICAO_PRODUTO", "RELPF_UNID",
                                             "RELPF_INTEGRADO"}),
            {++relacao, produto, fornecedor - static_cast<std::int64_t>(p % fornecedores), e.id,
             "F" + std::to_string(p), std::string(kDescricoes[d]), std::string("UN"), std::string("S")});
    }
    e.primeiraCategoria = categoria + 1;
    for (const char* c : {"MERCADORIAS PARA REVENDA", "USO E CONSUMO", "ATIVO IMOBILIZADO", "SERVICOS", "FRETES",
                          "MATERIA-PRIMA", "EMBALAGENS", "MANUTENCAO"})
      Run(Insercao("CATEGORIA", {"CAT_ID", "CAT_FK_EMPRESA", "CAT_DESCRICAO"}), {++categoria, e.id, std::string(c)});
    e.primeiroCentro = centro + 1;
    for (int c = 1; c <= 10; ++c)
      Run(Insercao("CENTRO_CUSTO", {"CC_ID", "CC_FK_EMPRESA", "CC_CODIGO", "CC_DESCRICAO", "CC_DATA_CADASTRO",
                                    "CC_FK_USUARIO", "CC_SITUACAO"}),
          {++centro, e.id, "CC" + std::to_string(c), "CENTRO DE CUSTO " + std::to_string(c),
           std::string("2020-01-01 00:00:00"), kUsuarioFirma, std::string("A")});
    // empresas_ keeps the rank order, which Dia and Pedidos follow, so draw order stays the same
    // for a given seed.
    empresas_.push_back(std::move(e));
  }
}

// Runs at the start of each month. It replaces each company's list of order items, so only the
// current month's orders can be related to note items.
void Gerador::Pedidos(std::time_t inicio) {
  for (auto& e : empresas_) {
    e.itensDePedido.clear();
    // For example, weight 1 at escala 1 gives lround(3) = 3 orders and 9 items. At escala 0.01,
    // the 0.1 floor gives lround(0.3) = 0, which max raises to 1.
    const int pedidos = std::max(1, static_cast<int>(std::lround(3 * std::min(e.peso, 5.0) * std::max(o_.escala, 0.1))));
    for (int p = 0; p < pedidos; ++p) {
      const auto& f = e.fornecedores[Entre(0, static_cast<int>(e.fornecedores.size()) - 1)];
      // The order total 1500 equals its three items of 500 each. About 70% of orders get situation
      // B, the rest A.
      Run(kPedido, {++pedido_, e.id, "PC-" + std::to_string(pedido_), f.cnpj, f.nome, DataBanco(inicio).substr(0, 10),
                    std::string(Uniforme() < 0.7 ? "B" : "A"), 1500.0, std::string("S")});
      for (int i = 0; i < 3; ++i) {
        const int d = Entre(0, std::size(kDescricoes) - 1);
        // Each item is fixed: 100 ordered, 40 taken, 5.00 each, 500 in total. Its id is kept so
        // that the month's notes can relate to it.
        Run(kItemPedido, {++itemPedido_, pedido_, "F" + std::to_string(d), std::string(kDescricoes[d]), 100.0, 40.0,
                          5.0, 500.0});
        e.itensDePedido.push_back(itemPedido_);
      }
    }
  }
}

// Writes an event row, its XML in a queue row of type E marked as integrated, and one more NF-e
// NSU. When manifesto is set, it also writes a manifest record by the firm's user.
void Gerador::Evento(Empresa& e, std::int64_t nota, const std::string& chave, const char* codigo, int tipo,
                     std::time_t quando, bool manifesto) {
  Run(kEvento, {++evento_, nota, std::int64_t{tipo}, DataBanco(quando), DataBanco(quando), std::string("S"),
                kUsuarioFirma});
  // The company's own manifest events are authored by its CNPJ. Other events, such as the
  // cancellation, take the 14 digits after position 6 of the access key, which are the issuer's
  // CNPJ.
  const std::string xml = central::firma::XmlEventoNFe(chave, manifesto ? e.parte.cnpj : chave.substr(6, 14), codigo,
                                                       quando, Digitos(15));
  // The event XML goes in NFPROC_XML_EVENTO and the note XML column is null; the issuer's name is
  // left empty.
  Run(kFila, {++fila_, e.id, chave, std::string("E"), std::int64_t{1}, DataBanco(quando), std::string("N"),
              chave.substr(6, 14), nullptr, DataBanco(quando), std::string("C"), std::string(codigo), nullptr,
              SqlBytes{xml}, kUsuarioFirma});
  Run(kIntegrada, {std::string("NFE_PROCESSAMENTO"), fila_, std::string("I"), DataBanco(quando)});
  Run(kNsu, {++nsu_, e.id, DataBanco(quando), std::string("1"), static_cast<double>(++e.nsu), chave});
  if (manifesto)
    Run(kManifestou, {++manifestou_, kUsuarioFirma, nota, DataBanco(quando),
                      std::string(tipo == 184 ? "CONFIRMACAO DA OPERACAO" : "CIENCIA DA OPERACAO"), e.id});
}

// Builds a random received NF-e, then writes either only a queue summary, or the note with its
// XML, items, order and cost-centre relations, references, integrated queue row, NSU and events.
void Gerador::NFeRecebida(Empresa& e, std::time_t emissao, bool recente) {
  central::firma::Nota n;
  // Squaring a uniform draw skews the choice toward the first suppliers. With 60 suppliers, half
  // the notes come from indexes 0–14, since u² < 0.25 exactly when u < 0.5. The min clamps the
  // index when u is 1.
  n.emitente = e.fornecedores[static_cast<std::size_t>(
      std::min<double>(e.fornecedores.size() - 1, std::floor(std::pow(Uniforme(), 2) * e.fornecedores.size())))];
  n.destinatario = e.parte;
  n.numero = Entre(1, 999999);
  n.codigoNumerico = Entre(10000000, 99999999);
  n.emissao = emissao;
  n.protocolo = Digitos(15);
  // Item counts are spread from 1 to about 2 × itens − 1, with itens as the mean. For 4.5 this is
  // 1 + lround(u × 7), so 1 to 8 items.
  const int itens = 1 + static_cast<int>(std::lround(Uniforme() * 2 * (o_.itens - 1)));
  for (int i = 0; i < itens; ++i) {
    const int d = Entre(0, std::size(kDescricoes) - 1);
    central::firma::ItemNota it{"F" + std::to_string(Entre(0, 199)), kDescricoes[d], kNcms[d], "5102",
                                static_cast<double>(Entre(1, 50)), Entre(100, 50000) / 100.0};
    // About 10% of items carry an order reference, but only in months when the company has order
    // items. The reference text is drawn on its own, apart from the order item chosen for the
    // relation row below.
    if (!e.itensDePedido.empty() && Uniforme() < 0.1) {
      it.pedido = "PC-" + std::to_string(Entre(1, 999));
      it.itemPedido = Entre(1, 3);
    }
    n.itens.push_back(it);
  }
  // About 3% of notes reference the company's previous stored NF-e.
  if (!e.ultimaChave.empty() && Uniforme() < 0.03) n.referenciadas.push_back(e.ultimaChave);
  const std::string chave = n.Chave();
  const std::string xml = central::firma::XmlNFe(n);
  // Registration happens between 10 minutes and 3 days after emission.
  const std::time_t cadastro = emissao + Entre(600, 3 * 86400);
  const double sorteio = Uniforme();
  // About 2% of notes are C (cancelled) and 1% D; the rest are A.
  const char situacao = sorteio < 0.02 ? 'C' : sorteio < 0.03 ? 'D' : 'A';
  // Recent notes are often still to be manifested; older ones were acknowledged or confirmed.
  const double m = Uniforme();
  // Recent notes: 40% S, 40% C, 20% F. Older notes: 60% F, 38% C, 2% N.
  const char* manifesto = recente ? (m < 0.4 ? "S" : m < 0.8 ? "C" : "F") : (m < 0.6 ? "F" : m < 0.98 ? "C" : "N");
  // A few of the latest summaries still wait for their XML: queued only.
  if (recente && *manifesto == 'S' && Uniforme() < 0.1) {
    // This path returns before any NFE row is written, so nfe_ and ultimaChave stay unchanged. The
    // queue row has processing state P and no XML, and the NF-e NSU still advances.
    Run(kFila, {++fila_, e.id, chave, std::string("N"), std::int64_t{1}, DataBanco(cadastro), std::string("P"),
                n.emitente.cnpj, n.emitente.nome, DataBanco(emissao), std::string("S"), nullptr, nullptr, nullptr,
                kUsuarioFirma});
    Run(kNsu, {++nsu_, e.id, DataBanco(cadastro), std::string("1"), static_cast<double>(++e.nsu), chave});
    return;
  }
  const std::int64_t nota = ++nfe_;
  // Half the notes get NFE_REL_PROD S, and 30% get one of the company's 8 categories; the rest
  // have a null category.
  Run(kNFe, {nota, e.id, std::to_string(n.numero), std::string("1"), chave, DataBanco(emissao),
             std::string(1, situacao), DataBanco(cadastro), n.Valor(), n.emitente.cnpj, n.emitente.nome,
             std::string(manifesto), std::string("N"), std::string(Uniforme() < 0.5 ? "S" : "N"), std::string("N"),
             std::string("N"), nullptr,
             Uniforme() < 0.3 ? SqlValue(e.primeiraCategoria + Entre(0, 7)) : SqlValue(nullptr), std::string("S")});
  Run(kNFeXml, {++nfeXml_, nota, std::string("1"), SqlBytes{xml}});
  int seq = 0;
  for (const auto& it : n.itens) {
    const bool ligado = Uniforme() < 0.5;
    // Half the items link to a random product of this company; about 70% get item type 1, the rest
    // null.
    Run(kItem, {++item_, nota, it.codigo, it.descricao, it.quantidade, it.valorUnitario, it.Total(), it.cfop, it.ncm,
                ligado ? SqlValue(e.primeiroProduto + Entre(0, static_cast<int>(e.produtos) - 1)) : SqlValue(nullptr),
                it.pedido.empty() ? SqlValue(nullptr) : SqlValue(it.pedido),
                it.pedido.empty() ? SqlValue(nullptr) : SqlValue(std::to_string(it.itemPedido)),
                Uniforme() < 0.7 ? SqlValue(std::int64_t{1}) : SqlValue(nullptr)});
    ++seq;
    // The relation uses item_, which still holds the id of the item row just written, and a random
    // order item of the current month.
    if (!it.pedido.empty())
      Run(kRelacaoPedido, {++relPedido_, e.itensDePedido[Entre(0, static_cast<int>(e.itensDePedido.size()) - 1)],
                           item_, it.quantidade});
    // About 10% of items are split across two random cost centres, with 50 each.
    if (Uniforme() < 0.1)
      for (int c = 0; c < 2; ++c)
        Run(kRateio, {++rateio_, item_, e.primeiroCentro + Entre(0, 9), std::string("P"), 50.0, kUsuarioFirma});
  }
  for (const auto& r : n.referenciadas) Run(kReferencia, {++ref_, r, nota});
  // The note's queue row, as the download window wrote it, integrated.
  Run(kFila, {++fila_, e.id, chave, std::string("N"), std::int64_t{situacao == 'C' ? 3 : situacao == 'D' ? 2 : 1},
              DataBanco(cadastro), std::string("N"), n.emitente.cnpj, n.emitente.nome, DataBanco(emissao),
              std::string(*manifesto == 'S' ? "S" : "C"), nullptr, SqlBytes{xml}, nullptr, kUsuarioFirma});
  // The queue situation follows the note: 3 for C, 2 for D, 1 for A. A note still to be manifested
  // keeps S on its queue row; every other note gets C.
  Run(kIntegrada, {std::string("NFE_PROCESSAMENTO"), fila_, std::string("I"), DataBanco(cadastro)});
  Run(kNsu, {++nsu_, e.id, DataBanco(cadastro), std::string("1"), static_cast<double>(++e.nsu), chave});
  // Event times are capped at the moment of the run, so recent notes get no events dated in the
  // future.
  const std::time_t agora = std::time(nullptr);
  // Every note already manifested gets the acknowledgment event one hour after registration.
  if (*manifesto != 'S') Evento(e, nota, chave, "210210", 185, std::min(agora, cadastro + 3600), true);
  // Confirmed notes also get the confirmation event, 1 to 20 days after registration.
  if (*manifesto == 'F') Evento(e, nota, chave, "210200", 184, std::min(agora, cadastro + Entre(1, 20) * 86400), true);
  // Cancelled notes get a cancellation 1 to 20 hours after emission, authored by the issuer, with
  // no manifest record.
  if (situacao == 'C') Evento(e, nota, chave, "110111", 181, std::min(agora, emissao + Entre(1, 20) * 3600), false);
  e.ultimaChave = chave;
}

// A received CT-e is stored in the same NFE table as NF-e and shares the nfe_ id counter, so NFE
// ids interleave both kinds.
void Gerador::CTeRecebido(Empresa& e, std::time_t emissao) {
  central::firma::Nota c;
  c.modelo = 57;
  c.emitente = e.fornecedores[Entre(0, static_cast<int>(e.fornecedores.size()) - 1)];
  c.destinatario = e.parte;
  c.numero = Entre(1, 999999);
  c.codigoNumerico = Entre(10000000, 99999999);
  c.emissao = emissao;
  c.valorPrestacao = Entre(5000, 500000) / 100.0;
  c.protocolo = Digitos(15);
  const std::string chave = c.Chave();
  const std::string xml = central::firma::XmlCTe(c);
  const std::time_t cadastro = emissao + Entre(600, 86400);
  const std::int64_t nota = ++nfe_;
  // NFE_TIPO is C and the taker flag is S; the situation is always A and the manifest state N.
  Run(kNFe, {nota, e.id, std::to_string(c.numero), std::string("1"), chave, DataBanco(emissao), std::string("A"),
             DataBanco(cadastro), c.Valor(), c.emitente.cnpj, c.emitente.nome, std::string("N"), std::string("C"),
             std::string("N"), std::string("N"), std::string("N"), std::string("S"), nullptr, std::string("S")});
  Run(kNFeXml, {++nfeXml_, nota, std::string("1"), SqlBytes{xml}});
  Run(kFila, {++fila_, e.id, chave, std::string("C"), std::int64_t{1}, DataBanco(cadastro), std::string("N"),
              c.emitente.cnpj, c.emitente.nome, DataBanco(emissao), std::string("N"), nullptr, SqlBytes{xml}, nullptr,
              kUsuarioFirma});
  Run(kIntegrada, {std::string("NFE_PROCESSAMENTO"), fila_, std::string("I"), DataBanco(cadastro)});
  // Advances the company's CT-e NSU, separate from the NF-e one.
  Run(kNsuCte, {++nsuCte_, e.id, static_cast<double>(++e.nsuCte), DataBanco(cadastro), std::string("1"), chave});
}

// Writes a taken NFS-e, its ABRASF XML and one more NSU of the taken-services download.
void Gerador::NFSeTomada(Empresa& e, std::time_t emissao) {
  const auto& prestador = e.fornecedores[Entre(0, static_cast<int>(e.fornecedores.size()) - 1)];
  const int numero = Entre(1, 99999);
  const std::string verificacao = Digitos(9);
  const double valor = Entre(10000, 2000000) / 100.0;
  const std::int64_t id = ++tomada_;
  // About 2% of these are cancelled (C). Registration is one day after emission.
  Run(kTomada, {id, e.id, std::to_string(numero), std::string("1"), DataBanco(emissao),
                std::string(Uniforme() < 0.02 ? "C" : "N"), DataBanco(emissao + 86400), valor, prestador.cnpj,
                prestador.nome, std::string("S"), prestador.uf, prestador.municipio, prestador.cidade, verificacao});
  // The XML row takes the same id as its NFS_TOMADOS row and points to it.
  Run(kTomadaXml, {id, id, SqlBytes{central::firma::XmlNFSe(prestador, e.parte, numero, verificacao, emissao, valor)},
                   std::string("S")});
  // The NSU row's date is the registration day, the first 10 characters of DataBanco. Its key is
  // 50 random digits.
  Run(kNsuTomados, {++nsuTomados_, e.id, static_cast<double>(++e.nsuTomados), DataBanco(emissao + 86400).substr(0, 10),
                    Digitos(50)});
}

// Writes an NF-e the company issued to one of its suppliers, with two items. About 20% of calls
// also write an issued CT-e row and 20% a service row.
void Gerador::Emitidos(Empresa& e, std::time_t emissao) {
  central::firma::Nota n;
  n.emitente = e.parte;
  n.destinatario = e.fornecedores[Entre(0, static_cast<int>(e.fornecedores.size()) - 1)];
  // Issued numbers count 1, 2, 3 per company with no gaps.
  n.numero = ++e.numeroSaida;
  n.codigoNumerico = Entre(10000000, 99999999);
  n.emissao = emissao;
  n.protocolo = Digitos(15);
  for (int i = 0; i < 2; ++i) {
    const int d = Entre(0, std::size(kDescricoes) - 1);
    n.itens.push_back({"P" + std::to_string(10000 + d), kDescricoes[d], kNcms[d], "5102",
                       static_cast<double>(Entre(1, 20)), Entre(500, 90000) / 100.0});
  }
  const std::int64_t id = ++saida_;
  // The key and the XML come from the same Nota, so they match. About 2% of issued notes get
  // situation 2.
  Run(kSaida, {id, e.id, std::to_string(n.numero), n.Chave(), n.destinatario.cnpj, n.destinatario.nome,
               std::string(Uniforme() < 0.02 ? "2" : "1"), DataBanco(emissao), DataBanco(emissao + 120),
               std::string("1"), n.Valor(), std::string("S"), SqlBytes{central::firma::XmlNFe(n)}});
  int seq = 0;
  for (const auto& it : n.itens)
    Run(kItemSaida, {++itemSaida_, id, it.codigo, it.descricao, it.quantidade, it.valorUnitario, it.Total(), it.cfop,
                     it.ncm, std::int64_t{++seq}});
  if (Uniforme() < 0.2) {
    const auto& d = n.destinatario;
    // The issued CT-e key is 44 random digits, not built by Chave, and no XML is stored for it.
    Run(kCteSaida, {++cteSaida_, e.id, std::int64_t{++e.numeroCte}, Digitos(44), e.parte.cnpj, e.parte.nome, d.cnpj,
                    d.nome, std::string("1"), DataBanco(emissao), DataBanco(emissao + 60), std::string("1"), 250.0});
  }
  if (Uniforme() < 0.2)
    Run(kServico, {++servico_, e.id, std::string("S"), std::int64_t{++e.numeroServico}, Digitos(9),
                   DataBanco(emissao), 900.0, n.destinatario.nome, n.destinatario.cnpj,
                   std::string("SERVICOS DE MANUTENCAO"), std::string("N"), std::string("S")});
}

// For each company in rank order, draws the day's counts of each kind and generates them in a
// fixed order: NF-e, CT-e, NFS-e, issued. So documents of all companies are interleaved within
// each day.
void Gerador::Dia(std::time_t dia, bool recente) {
  for (auto& e : empresas_) {
    // Each document falls at a random second between 06:00 and 20:00 of the day.
    const auto instante = [&] { return dia + Entre(6 * 3600, 20 * 3600); };
    for (int i = Quantos(o_.nfeMes, e.peso); i > 0; --i) NFeRecebida(e, instante(), recente);
    for (int i = Quantos(o_.cteMes, e.peso); i > 0; --i) CTeRecebido(e, instante());
    for (int i = Quantos(o_.nfseMes, e.peso); i > 0; --i) NFSeTomada(e, instante());
    for (int i = Quantos(o_.saidaMes, e.peso); i > 0; --i) Emitidos(e, instante());
  }
}

void Gerador::Sequencias() {
  // Sets each sequence's next value to its column's maximum plus 1, so a maximum of 1234 gives
  // 1235 and an empty table gives 1.
  for (const auto& s : central::DemoSequences())
    Run(std::string("UPDATE SEQUENCIA_ID SET SEQ_PROXIMO = (SELECT IFNULL(MAX(") + s.column + "), 0) + 1 FROM " +
            s.table + ") WHERE SEQ_NOME = ?",
        {std::string(s.sequence)});
  // Stores each company's final NSU counters, which stay at 0 from Cadastros until this runs.
  for (auto& e : empresas_)
    Run("UPDATE CONFIGURACAO SET CONFIG_ULT_NSU = ?, CONFIG_UTL_NSU_CTE = ?, CONFIG_ULT_NSU_SERV_NACIONAL = ? "
        "WHERE CONFIG_FK_EMP = ?",
        {static_cast<double>(e.nsu), static_cast<double>(e.nsuCte), static_cast<double>(e.nsuTomados), e.id});
}

double Segundos(Clock::time_point desde) { return std::chrono::duration<double>(Clock::now() - desde).count(); }

// Uses the error_code overload, so a missing file does not throw.
std::string Tamanho(const std::filesystem::path& arquivo) {
  std::error_code ec;
  const double gb = static_cast<double>(std::filesystem::file_size(arquivo, ec)) / (1024.0 * 1024 * 1024);
  char texto[32];
  std::snprintf(texto, sizeof texto, "%.2f GB", gb);
  return texto;
}

void Uso() {
  std::cerr << "uso: central-gerar-firma --data-dir PASTA [--empresas 500] [--anos 5] [--escala 1] [--nfe-mes 67] "
               "[--itens 4.5] [--cte-mes 10] [--nfse-mes 10] [--saida-mes 10] [--semente 1] [--como-anterior]\n";
}

// Creates a new database file, writes the whole firm with indexes and triggers removed, then
// reopens the file to build the indexes and time them. An existing file is never overwritten.
int Gera(const Opcoes& o) {
  const auto arquivo = o.dataDir / "central.db";
  if (std::filesystem::exists(arquivo)) {
    std::cerr << "central-gerar-firma: " << arquivo << " já existe\n";
    return 1;
  }
  std::filesystem::create_directories(o.dataDir);
  const auto inicio = Clock::now();
  {
    // This scope closes the database before it is reopened for the indexes.
    CentralDatabase db(arquivo);
    // Filled before the drop loop and before Cadastros, which looks city codes up in this table.
    // The loop below drops only indexes and triggers whose sql is not null, which leaves the ones
    // SQLite makes itself for key constraints.
    central::CompletaMunicipiosIbge(db);
    // Rows go in without indexes or triggers (the integration's bookkeeping
    // is written here), and without a journal: a file left half written is
    // made again.
    for (const auto& r : db.Query("SELECT type, name FROM sqlite_master WHERE type IN ('index', 'trigger') AND "
                                  "sql IS NOT NULL"))
      db.Execute("DROP " + r["type"].get<std::string>() + " " + r["name"].get<std::string>());
    // A negative cache_size is in KiB, so -524288 asks for 512 MiB of page cache.
    db.Execute("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-524288;");
    Gerador g(db, o);
    g.tx_ = std::make_unique<CentralDatabase::Transaction>(db);
    g.Cadastros();
    g.tx_->Commit();
    g.tx_.reset();  // a transaction ends (its write turn given back) before the next begins
    std::tm hoje{};
    // Read once, so every month shares the same cutoff and the same notion of recent.
    const std::time_t agora = std::time(nullptr);
    localtime_r(&agora, &hoje);
    // Goes from the oldest month to the current one. tm_mon may go negative: with today in March
    // (tm_mon 2) and m = 5, it is -3, which mktime turns into October of the previous year.
    for (int m = o.anos * 12 - 1; m >= 0; --m) {
      std::tm mes{};
      mes.tm_year = hoje.tm_year;
      mes.tm_mon = hoje.tm_mon - m;
      mes.tm_mday = 1;
      mes.tm_hour = 0;
      mes.tm_isdst = -1;
      const std::time_t primeiro = std::mktime(&mes);  // normalises the month and year
      g.tx_ = std::make_unique<CentralDatabase::Transaction>(db);
      g.Pedidos(primeiro);
      // Tries days 1 to 31 of the normalised month.
      for (int d = 0; d < 31; ++d) {
        std::tm dia = mes;
        dia.tm_mday = 1 + d;
        dia.tm_isdst = -1;
        const std::time_t t = std::mktime(&dia);
        std::tm confere{};
        localtime_r(&t, &confere);
        // Stops when mktime rolls into the next month, for example 30 February becoming 2 March,
        // and stops at days later than the run.
        if (confere.tm_mon != mes.tm_mon || t > agora) break;
        // Days less than 10 days before the run count as recent for manifest states and queue-only
        // summaries.
        g.Dia(t, agora - t < 10 * 86400);
      }
      g.tx_->Commit();
      g.tx_.reset();
      // Prints a progress line after the first month and after each month that is a whole number
      // of years from the current one.
      if (m % 12 == 0 || m == o.anos * 12 - 1)
        std::cout << "mês " << DataBanco(primeiro).substr(0, 7) << ": " << g.Notas() << " documentos recebidos, "
                  << g.Linhas() << " linhas, " << Tamanho(arquivo) << ", " << static_cast<int>(Segundos(inicio))
                  << " s" << std::endl;
    }
    g.tx_ = std::make_unique<CentralDatabase::Transaction>(db);
    g.Sequencias();
    // Unless --como-anterior is given, records the highest ROWID of each queue (0 if empty) as the
    // integration's starting point.
    if (!o.comoAnterior)
      for (const char* fila : {"NFE_PROCESSAMENTO", "NFSE_PROCESSAMENTO"})
        g.tx_->Run(std::string("INSERT INTO INTEGRACAO_ESTADO (INTE_TABELA, INTE_ULTIMO_ID) SELECT '") + fila +
                   "', IFNULL(MAX(ROWID), 0) FROM " + fila);
    g.tx_->Commit();
    g.tx_.reset();
    // Switches back to the WAL journal. With --como-anterior it also sets user_version 0.
    db.Execute(std::string("PRAGMA journal_mode=WAL;") + (o.comoAnterior ? "PRAGMA user_version = 0;" : ""));
  }
  std::cout << "linhas escritas em " << static_cast<int>(Segundos(inicio)) << " s; arquivo " << Tamanho(arquivo)
            << std::endl;
  if (o.comoAnterior) return 0;
  // The indexes, as a stand-in's start makes them on a file without them.
  const auto indices = Clock::now();
  // Opening the file again lets Upgrade build the missing indexes; each one is printed with its
  // time, truncated to tenths of a second.
  CentralDatabase db(arquivo);
  for (const auto& [indice, s] : db.Upgrade().createdIndexes)
    std::cout << "  índice " << indice << ": " << static_cast<int>(s * 10) / 10.0 << " s" << std::endl;
  std::cout << db.Upgrade().createdIndexes.size() << " índices criados em " << static_cast<int>(Segundos(indices))
            << " s; arquivo " << Tamanho(arquivo) << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Opcoes o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // A flag given as the last argument with no value prints the usage and exits with status 2.
    auto valor = [&]() -> std::string {
      if (i + 1 >= argc) {
        Uso();
        std::exit(2);
      }
      return argv[++i];
    };
    // atoi and atof give 0 for non-numeric text; the check after the loop rejects that for
    // empresas, anos, escala and itens.
    if (a == "--data-dir") o.dataDir = valor();
    else if (a == "--empresas") o.empresas = std::atoi(valor().c_str());
    else if (a == "--anos") o.anos = std::atoi(valor().c_str());
    else if (a == "--escala") o.escala = std::atof(valor().c_str());
    else if (a == "--nfe-mes") o.nfeMes = std::atof(valor().c_str());
    else if (a == "--itens") o.itens = std::atof(valor().c_str());
    else if (a == "--cte-mes") o.cteMes = std::atof(valor().c_str());
    else if (a == "--nfse-mes") o.nfseMes = std::atof(valor().c_str());
    else if (a == "--saida-mes") o.saidaMes = std::atof(valor().c_str());
    else if (a == "--semente") o.semente = static_cast<unsigned>(std::atoi(valor().c_str()));
    else if (a == "--como-anterior") o.comoAnterior = true;
    else {
      Uso();
      return 2;
    }
  }
  // itens must be at least 1, because NFeRecebida's item-count formula uses itens − 1.
  if (o.dataDir.empty() || o.empresas < 1 || o.anos < 1 || o.escala <= 0 || o.itens < 1) {
    Uso();
    return 2;
  }
  // Any std::exception from the generation becomes a message on stderr and exit status 1.
  try {
    return Gera(o);
  } catch (const std::exception& e) {
    std::cerr << "central-gerar-firma: " << e.what() << std::endl;
    return 1;
  }
}
