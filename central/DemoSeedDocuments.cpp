/*
 * Appends to an SQL script the demonstration rows of the company ids::kEmpresa, one INSERT per
 * row, and lists the sequences that the caller moves past the ids used. The V helpers turn values
 * into SQL literals and Insere joins them into statements. AppendDemoDocuments builds its
 * documents with XmlNFe, XmlCTe and XmlNFSe, signed by an Assinante made from the given PFX, and
 * stores the XML as hex blob literals. The order of its blocks matters: the issued notes give the
 * key that the return note references, and the received notes give the keys carried by the
 * received CT-e and recorded for duplicity. The issued sales give the keys carried by the issued
 * CT-e.
 */
#include "central/DemoSeedDocuments.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <utility>

#include "central/DemoDocuments.h"
#include "central/SqlTranslator.h"
#include "platform/Pkcs12.h"

namespace central {

// Each entry names a sequence, its table and its id column. DemoSeed raises SEQ_PROXIMO to one
// past that column's maximum. A table without an entry keeps its sequence where it was, even if
// rows with fixed ids were inserted into it.
const std::vector<DemoSequence>& DemoSequences() {
  // A function-local static, so the vector is built once, on the first call, and the same
  // reference is returned afterwards.
  static const std::vector<DemoSequence> kSequences = {
      {"GERA_ID_USUARIO", "CT_USUARIO", "CTUSU_ID"},
      {"GERA_ID_EMPRESA", "EMPRESA", "EMP_ID"},
      {"GERA_ID_USUARIO_EMPRESA", "USUARIO_EMPRESA", "USUEMP_ID"},
      {"S_PERFIL_USUARIO", "PERFIL_USUARIO", "PERF_ID"},
      {"GERA_ID_CONFIG_DIR_NFE", "CONFIGURACAO_DIR_NFE", "CFDIRNFE_ID"},
      {"GERA_ID_CONFIG_DIR_CTE", "CONFIGURACAO_DIR_CTE", "CFDIRCTE_ID"},
      {"GERA_ID_CONFIG_DIR_SAIDA", "CONFIGURACAO_NFE_SAIDA_DIR", "CFGDIRNFESAIDA_ID"},
      {"GERA_ID_CONFIG_DIR_CTE_SAIDA", "CONFIGURACAO_DIR_CTE_SAIDA", "CFGDIRCTESAIDA_ID"},
      {"GERA_ID_CONFIG_DIR_SAIDA_SERV", "CONFIGURACAO_DIR_SERVICOS", "CFGDIRSERV_ID"},
      {"GERA_ID_CONFIG_GERA_COD_PROD", "CONFIG_GERA_COD_PRODUTO", "CDA_ID"},
      {"GERA_ID_PROCESSAMENTO", "NFE_PROCESSAMENTO", "NFPROC_ID"},
      {"GERA_ID_CONFIG_NSU", "CONFIGURACAO_NSU", "CONFIG_NSU_ID"},
      {"GERA_ID_CONFIG_NSU_CTE", "CONFIGURACAO_NSU_CTE", "CONFIG_NSU_CTE_ID"},
      {"GERA_ID_SERVICOS", "SERVICOS", "SERV_ID"},
      {"GERA_ID_NFS_TOMADOS", "NFS_TOMADOS", "NFSTM_ID"},
      {"GERA_ID_NFS_TOMADOS_XML", "NFS_TOMADOS_XML", "NFSTMDS_XML_ID"},
      {"GERA_ID_NFSE_PROC", "NFSE_PROCESSAMENTO", "NFSEPROC_ID"},
      {"GERA_ID_CONFIG_NSU_TOMADOS", "CONFIGURACAO_NSU_TOMADOS", "CFGNSU_SERV_ID"},
      {"GERA_ID_CATEGORIA", "CATEGORIA", "CAT_ID"},
      {"GERA_ID_CENTRO_CUSTO", "CENTRO_CUSTO", "CC_ID"},
      {"GERA_ID_FORNECEDOR", "FORNECEDOR", "FORNEC_ID"},
      {"GERA_ID_NFE_DUPLICIDADE", "NFE_DUPLICIDADE_EVENTO", "NFEDUP_ID"},
      {"GERA_ID_NFE_EVENTO", "NFE_EVENTOS", "NFE_EVENTOS_ID"},
      {"GERA_ID_NFE_INUTILIZADA", "NFE_NUMERACAO_INUTILIZADA", "NFENI_ID"},
      {"GERA_ID_NFE_USUARIO", "NFE_USUARIO_MANIFESTOU", "NFEUSU_ID"},
      {"GERA_ID_NFPROD_CENTRO_CUSTO", "NFE_PROD_CENTRO_CUSTO", "NFPRODCC_ID"},
      {"GERA_ID_PED_COMPRA_REL", "PED_COMPRA_REL", "PCREL_ID"},
      {"GERA_ID_PRODUTO", "PRODUTOS", "PROD_ID"},
      {"GERA_ID_REL_PF", "RELACAO_PROD_FORNEC", "RELPF_ID"},
      {"GERA_ID_REPOSITORIO", "REPOSITORIO_ARQUIVOS", "REP_ID"},
      {"S_IMPORTACAO_PLANILHA_ITEM", "IMPORTACAO_PLANILHA_ITEM", "IMPI_ID"},
  };
  return kSequences;
}

namespace {

using namespace demo;
namespace ids = demo_ids;

// An SQL literal.
struct V {
  // The literal exactly as it goes into a VALUES list: already quoted, formatted or bare.
  std::string sql;
};
// Text goes through QuoteSqlText, so quotes inside names and descriptions do not end the literal.
V T(const std::string& texto) { return {QuoteSqlText(texto)}; }
// Plain decimal digits with no quotes, so the column receives a number rather than text.
V N(long long n) { return {std::to_string(n)}; }
// Uses Decimal rather than stream formatting, so the decimal separator is always a point whatever
// the locale; F(142.5) gives 142.50 with the default two places.
V F(double v, int casas = 2) { return {Decimal(v, casas)}; }
// Bare NULL with no quotes; T("") would store an empty string instead.
const V kNulo{"NULL"};
// A moment in the database form "yyyy-mm-dd hh:nn:ss", quoted as text.
V Quando(std::time_t t) { return T(DataHoraBanco(t)); }
// A blob literal X'...' with two upper-case hex digits per byte, high nibble first: a byte "<"
// (0x3C) becomes 3C. An empty input gives X''.
V Bytes(const std::string& b) {
  static const char* hex = "0123456789ABCDEF";
  std::string s = "X'";
  for (unsigned char c : b) {
    s += hex[c >> 4];
    s += hex[c & 15];
  }
  return {s + "'"};
}
// Optional foreign keys are written as 0 in the tables below; zero or a negative id becomes NULL
// instead of a reference to a missing row.
V IdOuNulo(int id) { return id > 0 ? N(id) : kNulo; }

// Column names are pasted as given, without quoting, and values in the same order. The separator
// is skipped only before the first pair. The statement ends with ";\n", so successive calls build
// up one script.
void Insere(std::string& sql, const char* tabela, std::initializer_list<std::pair<const char*, V>> campos) {
  std::string cols, vals;
  for (const auto& [nome, valor] : campos) {
    cols += (cols.empty() ? "" : ", ") + std::string(nome);
    vals += (vals.empty() ? "" : ", ") + valor.sql;
  }
  sql += std::string("INSERT INTO ") + tabela + " (" + cols + ") VALUES (" + vals + ");\n";
}

// A moment `dias` days before today at the given time of day (local time).
std::time_t Dia(int dias, int hora, int minuto) {
  std::time_t agora = std::time(nullptr);
  std::tm tm{};
  localtime_r(&agora, &tm);
  tm.tm_mday -= dias;
  tm.tm_hour = hora;
  tm.tm_min = minuto;
  tm.tm_sec = 0;
  // With -1, mktime decides whether daylight saving applies on the target day instead of carrying
  // today's flag over.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// CnpjComDigitos appends both check digits to the twelve given, so each party below carries a
// valid fourteen-digit CNPJ.
Parte Empresa(const char* doze, const char* ie, const char* razao, const char* fantasia, Endereco e) {
  return {CnpjComDigitos(doze), ie, razao, fantasia, std::move(e)};
}

// The second demo company and the parties of its documents.
struct Partes {
  // Given with its check digits directly. It is the CNPJ of the second company in DemoSeed, so the
  // documents issued and received here match that company row.
  Parte empresa{"11444777000161",
                "082560213",
                "COMERCIO EXEMPLO DE VILA VELHA LTDA",
                "EXEMPLO VILA VELHA",
                {"AVENIDA CHAMPAGNAT", "740", "", "CENTRO", "3205200", "Vila Velha", "ES", "29100011", "2733291100"}};
  Parte atacadista = Empresa("273456780001", "082345671", "ATACADISTA SERRANA DE ALIMENTOS LTDA", "SERRANA ATACADO",
                             {"RODOVIA GOVERNADOR MARIO COVAS", "1500", "GALPAO 3", "CIVIT II", "3205002", "Serra",
                              "ES", "29168000", "2732001500"});
  Parte metalurgica =
      Empresa("458912340001", "336120458110", "METALURGICA PAULISTA DE FIXADORES LTDA", "FIXAPAULO",
              {"AVENIDA SANTOS DUMONT", "2100", "", "CUMBICA", "3518800", "Guarulhos", "SP", "07180000", "1124651200"});
  Parte usinagem =
      Empresa("279876540001", "082987652", "INDUSTRIA CAPIXABA DE USINAGEM LTDA", "USICAP",
              {"RODOVIA BR 262", "KM 5", "", "CAMPO GRANDE", "3201308", "Cariacica", "ES", "29146000", "2733360900"});
  Parte papelaria = Empresa(
      "271234560001", "082123457", "PAPELARIA E INFORMATICA CENTRAL LTDA", "CENTRAL PAPELARIA",
      {"AVENIDA JERONIMO MONTEIRO", "410", "LOJA 2", "CENTRO", "3205309", "Vitória", "ES", "29010002", "2732231010"});
  Parte transportadora =
      Empresa("271112220001", "082111224", "TRANSPORTES RODOVIARIOS LITORAL LTDA", "LITORAL",
              {"RUA DO PORTO", "55", "", "ARIBIRI", "3205200", "Vila Velha", "ES", "29120000", "2732224400"});
  Parte supermercado = Empresa(
      "276543210001", "082654329", "SUPERMERCADO PRAIA DA COSTA LTDA", "PRAIA DA COSTA",
      {"AVENIDA HUGO MUSSO", "1200", "", "PRAIA DA COSTA", "3205200", "Vila Velha", "ES", "29101280", "2733294400"});
  // The two service providers have an empty state registration; they appear only in the NFS-e,
  // which take the municipal registration instead.
  Parte manutencao =
      Empresa("270246810001", "", "MANUTENCAO INDUSTRIAL VILA VELHA LTDA", "MANUTEC",
              {"RUA SETE DE SETEMBRO", "88", "", "CENTRO", "3205200", "Vila Velha", "ES", "29100300", "2733401122"});
  Parte suporte = Empresa("271357900001", "", "TECNOLOGIA E SUPORTE CAPIXABA LTDA", "TECSUP",
                          {"RUA CHAPOT PRESVOT", "389", "SALA 504", "PRAIA DO CANTO", "3205309", "Vitória", "ES",
                           "29055410", "2730257788"});
};

// A received item with what the company recorded about it.
struct ItemRecebido {
  // Passed unchanged to XmlNFe. The fields below go only into the company's own rows.
  ItemNota item;
  // Feeds NFPROD_FK_PRODUTO and decides whether the note counts as fully related (NFE_REL_PROD).
  int produto = 0;  // PROD_ID, 0: not related
  int tipo = 0;     // TP_ID, 0: none
  // Text, as stored in NFE_PROD. The numeric item number inside ItemNota is parsed from itemPedido
  // in Item.
  std::string numeroPedido, itemPedido;
};

// One received NF-e as seeded. The pointer refers to a member of the local Partes, so a Recebida
// must not outlive the Partes it was built from.
struct Recebida {
  int id;
  const Parte* emitente;
  int numero;
  std::time_t emissao;
  const char* natureza;
  std::vector<ItemRecebido> itens;
  const char* situacao;   // A, C, D
  const char* manifesto;  // S, C, D, N, F
  const char* pelm;       // P, C
  // Written through IdOuNulo, so 0 becomes a NULL category.
  int categoria;          // CAT_ID, 0: none
  std::string infCpl;
};

// The optional arguments default to an item with no IPI, no product, no item type and no order.
ItemRecebido Item(const char* codigo, const char* descricao, const char* ncm, const char* cfop, const char* unidade,
                  double quantidade, double valor, double icms, double ipi = 0, int produto = 0, int tipo = 0,
                  const char* pedido = "", const char* itemPedido = "") {
  ItemRecebido r;
  r.item.codigo = codigo;
  r.item.descricao = descricao;
  r.item.ncm = ncm;
  r.item.cfop = cfop;
  r.item.unidade = unidade;
  r.item.quantidade = quantidade;
  r.item.valorUnitario = valor;
  r.item.aliquotaIcms = icms;
  r.item.aliquotaIpi = ipi;
  r.produto = produto;
  r.tipo = tipo;
  r.numeroPedido = pedido;
  r.itemPedido = itemPedido;
  // Only an item with an order number gets it copied into the XML item, with the item number
  // parsed by atoi: "2" becomes 2. Other items keep pedido empty and itemPedido 0.
  if (*pedido) {
    r.item.pedido = pedido;
    r.item.itemPedido = std::atoi(itemPedido);
  }
  return r;
}

// Gives a fifteen-digit nProt: seven fixed digits, then 10000000 plus (semente*7919 mod 9000000),
// which always has eight digits. For semente 4521: 4521*7919 = 35801799, mod 9000000 = 8801799,
// plus 10000000 = 18801799. Products stay within int for the seeds used here (the largest is
// 70311).
std::string Protocolo(int semente) { return "3322500" + std::to_string(10000000 + semente * 7919 % 9000000); }

// Events and manifest records of the received documents.
struct Evento {
  // tipo is the event type id written to NFE_EVENTOS_FK_TP_EVENTO. usuario 0 is stored as NULL.
  int id, nota, tipo;
  std::time_t quando;
  const char* justificativa;
  int usuario;
};

}  // namespace

// Fills every table of the second company from one pass. agora is read once, so all "today" rows
// share one moment. Registration times derived as emission plus a delay are capped at agora by
// std::min, so no record is stamped in the future.
void AppendDemoDocuments(std::string& sql, const std::string& pfx, const std::string& password) {
  // Reads the certificate and key from the PFX with the same password DemoSeed used to make it.
  // Every signed NF-e and CT-e below is signed with this one Assinante.
  const Assinante assinante(platform::ReadPkcs12(pfx, password));
  const Partes p;
  const int emp = ids::kEmpresa;
  const std::time_t agora = std::time(nullptr);

  // The company's folders of issued documents (kept, never read by the
  // program) and its product-code rules, one per item type that takes a rule,
  // two of them generating codes.
  Insere(sql, "CONFIGURACAO_NFE_SAIDA_DIR",
         {{"CFGDIRNFESAIDA_ID", N(9001)},
          {"CFGDIRNFESAIDA_FK_EMPRESA", N(emp)},
          {"CFGDIRNFESAIDA_DIR", T("/srv/trelvano/xml/nfe-saida")}});
  Insere(sql, "CONFIGURACAO_DIR_CTE_SAIDA",
         {{"CFGDIRCTESAIDA_ID", N(9001)},
          {"CFGDIRCTESAIDA_FK_EMPRESA", N(emp)},
          {"CFGDIRCTESAIDA_DIRETORIO", T("/srv/trelvano/xml/cte-saida")}});
  Insere(sql, "CONFIGURACAO_DIR_SERVICOS",
         {{"CFGDIRSERV_ID", N(9001)},
          {"CFGDIRSERV_FK_EMPRESA", N(emp)},
          {"CFGDIRSERV_DIRETORIO", T("/srv/trelvano/xml/servicos")}});
  // Item types that get a product-code rule; each takes the next rule id from 9901 upward.
  const int tiposComRegra[] = {1, 5, 7, 8, 13, 16, 17, 18, 32, 33, 34, 35, 36, 37, 38, 40, 41};
  int regra = 9901;
  for (int tipo : tiposComRegra) {
    // Goods for resale and maintenance material get codes of their own.
    const bool gera = tipo == 1 || tipo == 33;
    // The last sequential used matches the highest product code of that type below: 1005 for type
    // 1 (coffee) and 2003 for type 33 (washers). The other types start from 1 and generate
    // nothing.
    const int ultimo = tipo == 1 ? 1005 : tipo == 33 ? 2003 : 1;
    Insere(sql, "CONFIG_GERA_COD_PRODUTO",
           {{"CDA_ID", N(regra++)},
            {"CDA_FK_EMPRESA", N(emp)},
            {"CDA_FK_TIPO_ITEM", N(tipo)},
            {"CDA_GERA_CODIGO", N(gera ? 1 : 0)},
            {"CDA_TXT_INICIAL", gera ? T(tipo == 1 ? "REV" : "MAN") : T("")},
            {"CDA_ULT_SEQUENCIAL", N(ultimo)}});
  }

  // Products of the company (one of them also exists, by code, in company 1).
  struct Produto {
    int id;
    const char* codigo;
    const char* descricao;
    const char* unidade;
    const char* ncm;
    int tipo;
  } produtos[] = {{9401, "1001", "ARROZ BRANCO TIPO 1 5 KG", "FD", "10063021", 1},
                  {9402, "1002", "FEIJAO CARIOCA TIPO 1 1 KG", "FD", "07133319", 1},
                  {9403, "1003", "OLEO DE SOJA REFINADO 900 ML", "CX", "15079011", 1},
                  {9404, "2001", "PARAFUSO SEXTAVADO ACO M8 X 30", "CT", "73181500", 33},
                  {9405, "2002", "PORCA SEXTAVADA ACO M8", "CT", "73181600", 33},
                  {9406, "2003", "ARRUELA LISA ACO M8", "CT", "73182200", 33},
                  {9407, "BR-1045-25", "BARRA REDONDA ACO SAE 1045 D 1 POL", "PC", "72155000", 8},
                  {9408, "EIX-25", "EIXO USINADO ACO SAE 1045 D25 X 300 MM", "PC", "84834010", 38},
                  {9409, "3001", "PAPEL SULFITE A4 75 G RESMA", "RS", "48025610", 35},
                  {9410, "1005", "CAFE TORRADO E MOIDO 500 G", "FD", "09012100", 1},
                  {9411, "1004", "ACUCAR CRISTAL 1 KG", "FD", "17019900", 0}};
  // Product 9411 has type 0, which IdOuNulo stores as a NULL item type.
  for (const auto& x : produtos)
    Insere(sql, "PRODUTOS",
           {{"PROD_ID", N(x.id)},
            {"PROD_CODIGO", T(x.codigo)},
            {"PROD_DESCRICAO", T(x.descricao)},
            {"PROD_UNIDADE", T(x.unidade)},
            {"PROD_FK_EMPRESA", N(emp)},
            {"PROD_NCM", T(x.ncm)},
            {"PROD_INTEGRADO", T("S")},
            {"PROD_FK_USUARIO", N(3)},
            {"PROD_FK_TIPO_ITEM", IdOuNulo(x.tipo)}});
  // Company 1 gets a product with the same code 1001 but another description and NCM, so a lookup
  // by code must also filter by company.
  Insere(sql, "PRODUTOS",
         {{"PROD_ID", N(9420)},
          {"PROD_CODIGO", T("1001")},
          {"PROD_DESCRICAO", T("ARROZ PARBOILIZADO 5 KG")},
          {"PROD_UNIDADE", T("FD")},
          {"PROD_FK_EMPRESA", N(1)},
          {"PROD_NCM", T("10063011")},
          {"PROD_INTEGRADO", T("S")},
          {"PROD_FK_USUARIO", N(1)},
          {"PROD_FK_TIPO_ITEM", N(1)}});

  // Suppliers known to the company and the suppliers' codes of its products.
  const std::pair<int, const Parte*> fornecedores[] = {
      {9451, &p.atacadista}, {9452, &p.metalurgica}, {9453, &p.usinagem}, {9454, &p.papelaria}};
  // The CNPJs come from the Partes, so they match the emitters of the received notes byte for
  // byte.
  for (const auto& [id, f] : fornecedores)
    Insere(sql, "FORNECEDOR",
           {{"FORNEC_ID", N(id)},
            {"FORNEC_FK_EMPRESA", N(emp)},
            {"FORNEC_CNPJ", T(f->cnpj)},
            {"FORNEC_RAZAO", T(f->razao)}});
  // Supplier codes of the company's products; they are the codes that appear on the received
  // items, such as AR-5KG, which maps to product 9401.
  struct Relacao {
    int id, produto, fornecedor;
    const char* codigo;
    const char* descricao;
    const char* unidade;
  } relacoes[] = {{9471, 9401, 9451, "AR-5KG", "ARROZ BRANCO TIPO 1 PACOTE 5 KG", "FD"},
                  {9472, 9402, 9451, "FJ-1KG", "FEIJAO CARIOCA TIPO 1 PACOTE 1 KG", "FD"},
                  {9473, 9404, 9452, "PF-M8X30", "PARAFUSO SEXTAVADO ACO M8 X 30 MM", "CT"},
                  {9474, 9405, 9452, "PC-M8", "PORCA SEXTAVADA ACO M8", "CT"},
                  {9475, 9406, 9452, "AR-M8", "ARRUELA LISA ACO M8", "CT"},
                  {9476, 9409, 9454, "PA4-75", "PAPEL SULFITE A4 75G RESMA 500 FOLHAS", "RS"}};
  for (const auto& r : relacoes)
    Insere(sql, "RELACAO_PROD_FORNEC",
           {{"RELPF_ID", N(r.id)},
            {"RELPF_FK_PRODUTO", N(r.produto)},
            {"RELPF_FK_FORNECEDOR", N(r.fornecedor)},
            {"RELPF_FK_EMPRESA", N(emp)},
            {"RELPF_COD_PRODUTO", T(r.codigo)},
            {"RELPF_DESCRICAO_PRODUTO", T(r.descricao)},
            {"RELPF_UNID", T(r.unidade)},
            {"RELPF_INTEGRADO", T("S")}});

  // Categories of received notes.
  const std::pair<int, const char*> categorias[] = {
      {9501, "MERCADORIAS PARA REVENDA"}, {9502, "MANUTENÇÃO E REPAROS"}, {9503, "MATERIAL DE ESCRITÓRIO"}};
  // Ids 9501 to 9503 are the CAT_IDs referenced by the Recebida entries below.
  for (const auto& [id, nome] : categorias)
    Insere(sql, "CATEGORIA", {{"CAT_ID", N(id)}, {"CAT_FK_EMPRESA", N(emp)}, {"CAT_DESCRICAO", T(nome)}});

  // Cost centres (the last one inactive).
  struct Centro {
    int id;
    const char* codigo;
    const char* descricao;
    const char* situacao;
  } centros[] = {{9551, "ADM", "ADMINISTRATIVO", "A"},
                 {9552, "COM", "COMERCIAL", "A"},
                 {9553, "LOG", "LOGÍSTICA E EXPEDIÇÃO", "A"},
                 {9554, "MAN", "MANUTENÇÃO", "A"},
                 {9555, "PRJ", "PROJETOS ESPECIAIS", "I"}};
  // Every cost centre is dated 90 days ago at 09:00 and created by user 3.
  for (const auto& c : centros)
    Insere(sql, "CENTRO_CUSTO",
           {{"CC_ID", N(c.id)},
            {"CC_FK_EMPRESA", N(emp)},
            {"CC_CODIGO", T(c.codigo)},
            {"CC_DESCRICAO", T(c.descricao)},
            {"CC_DATA_CADASTRO", Quando(Dia(90, 9, 0))},
            {"CC_FK_USUARIO", N(3)},
            {"CC_SITUACAO", T(c.situacao)}});

  // Issued NF-e: a shipment for industrial processing to the machining
  // supplier (returned by a received note below), sales to a supermarket,
  // a cancelled and a denied note.
  struct Emitida {
    // situacao and pelm are copied as given into NF_SAIDA_SITUACAO and NFSAIDA_SIT_NF_PELM.
    int id;
    const Parte* destinatario;
    int numero;
    std::time_t emissao;
    const char* natureza;
    std::vector<ItemNota> itens;
    const char* situacao;
    const char* pelm;
  };
  // Issued items have no IPI and no order, so those fields keep the ItemNota defaults.
  auto itemSaida = [](const char* codigo, const char* descricao, const char* ncm, const char* cfop, const char* unidade,
                      double q, double v, double icms) {
    ItemNota i;
    i.codigo = codigo;
    i.descricao = descricao;
    i.ncm = ncm;
    i.cfop = cfop;
    i.unidade = unidade;
    i.quantidade = q;
    i.valorUnitario = v;
    i.aliquotaIcms = icms;
    return i;
  };
  // The order of this vector matters: index 1 (note 1547) is rebuilt for the repository, and
  // indexes 1 and 2 are carried by the issued CT-e. The first note has CFOP 5901 and ICMS 0, which
  // the header ties to CST 50 (suspended).
  const std::vector<Emitida> emitidas = {
      {9001, &p.usinagem, 1546, Dia(12, 14, 20), "REMESSA PARA INDUSTRIALIZACAO",
       {itemSaida("BR-1045-25", "BARRA REDONDA ACO SAE 1045 D 1 POL", "72155000", "5901", "PC", 40, 85.0, 0)},
       "1", "C"},
      {9002, &p.supermercado, 1547, Dia(3, 10, 5), "VENDA DE MERCADORIA",
       {itemSaida("1001", "ARROZ BRANCO TIPO 1 5 KG", "10063021", "5102", "FD", 8, 171.0, 17),
        itemSaida("1002", "FEIJAO CARIOCA TIPO 1 1 KG", "07133319", "5102", "FD", 6, 118.0, 17)},
       "1", "C"},
      {9003, &p.supermercado, 1548, agora, "VENDA DE MERCADORIA",
       {itemSaida("1003", "OLEO DE SOJA REFINADO 900 ML", "15079011", "5102", "CX", 5, 168.0, 17),
        itemSaida("1004", "ACUCAR CRISTAL 1 KG", "17019900", "5102", "FD", 10, 74.5, 17),
        itemSaida("1005", "CAFE TORRADO E MOIDO 500 G", "09012100", "5102", "FD", 4, 206.0, 17)},
       "1", "P"},
      {9004, &p.supermercado, 1544, Dia(40, 16, 45), "VENDA DE MERCADORIA",
       {itemSaida("1001", "ARROZ BRANCO TIPO 1 5 KG", "10063021", "5102", "FD", 2, 168.0, 17)}, "2", "C"},
      {9005, &p.supermercado, 1549, Dia(1, 11, 30), "VENDA DE MERCADORIA",
       {itemSaida("1002", "FEIJAO CARIOCA TIPO 1 1 KG", "07133319", "5102", "FD", 3, 118.0, 17)}, "3", "P"},
  };
  // Set by note 9001 and read by the received return note and by NFE_REF, so this loop must run
  // before the received notes.
  std::string chaveRemessa;
  std::vector<std::string> chavesEmitidas;
  int itemSaidaId = 9701;
  for (const auto& e : emitidas) {
    NotaFiscal n;
    n.emitente = p.empresa;
    n.destinatario = *e.destinatario;
    n.naturezaOperacao = e.natureza;
    n.numero = e.numero;
    // An eight-digit cNF from the number: 1546 gives 31001546.
    n.codigoNumerico = 31000000 + e.numero;
    n.emissao = e.emissao;
    n.itens = e.itens;
    n.transportadora = p.transportadora;
    n.modalidadeFrete = 0;
    n.placa = "PPX2E41";
    // 0 means the shipment for processing is paid in cash, with no invoices; each sale gets one
    // invoice.
    n.parcelas = e.id == 9001 ? 0 : 1;
    n.protocolo = Protocolo(e.numero);
    n.informacoesComplementares = e.id == 9001 ? "Material remetido para usinagem de eixos, com retorno previsto em "
                                                 "30 dias. ICMS suspenso conforme a legislacao estadual."
                                               : "Pedido do cliente 7781.";
    // The key is built inside XmlNFe from the note's fields, so any field that takes part in it
    // (state, month, CNPJ, series, number, cNF) changes the stored key.
    auto doc = XmlNFe(n, assinante);
    if (e.id == 9001) chaveRemessa = doc.chave;
    chavesEmitidas.push_back(doc.chave);
    // NFSAIDA_DATA_HORA is ten minutes after emission, capped at agora so that today's note is not
    // stamped later than now.
    Insere(sql, "NF_SAIDA",
           {{"NFSAIDA_ID", N(e.id)},
            {"NFSAIDA_FK_EMPRESA", N(emp)},
            {"NFSAIDA_NUMERO", T(std::to_string(e.numero))},
            {"NFSAIDA_CHAVE", T(doc.chave)},
            {"NFSAIDA_CNPJ_DEST", T(e.destinatario->cnpj)},
            {"NFSAIDA_RAZAO_DEST", T(e.destinatario->razao)},
            {"NFSAIDA_SITUACAO", T(e.situacao)},
            {"NFSAIDA_DATA_EMISSAO", Quando(e.emissao)},
            {"NFSAIDA_DATA_HORA", Quando(std::min(e.emissao + 600, agora))},
            {"NFSAIDA_SERIE", T("1")},
            {"NFSAIDA_VALOR", F(doc.valorTotal)},
            {"NFSAIDA_INTEGRADO", T("S")},
            {"NFSAIDA_XML_AUTORIZADO", Bytes(doc.xml)},
            {"NFSAIDA_SIT_NF_PELM", T(e.pelm)}});
    // One-based position of the item in the XML, restarting for each note.
    int seq = 0;
    // Item ids run on from 9701 across all issued notes rather than per note.
    for (const auto& i : e.itens)
      Insere(sql, "NF_SAIDA_PROD",
             {{"NFSPROD_ID", N(itemSaidaId++)},
              {"NFSPROD_FK_NFSIDA", N(e.id)},
              {"NFSPROD_COD_ITEM", T(i.codigo)},
              {"NFSPROD_DESC_ITEM", T(i.descricao)},
              {"NFSPROD_QTDE", F(i.quantidade, 4)},
              {"NFSPROD_VR_UNIT", F(i.valorUnitario, 4)},
              {"NFSPROD_VR_TOTAL", F(i.Total())},
              {"NFSPROD_CFOP", T(i.cfop)},
              {"NFSPROD_NCM", T(i.ncm)},
              {"NFSPROD_SEQ_XML", N(++seq)}});
  }

  // Received NF-e.
  const std::vector<Recebida> recebidas = {
      {ids::kNFeHoje, &p.atacadista, 4521, agora, "VENDA DE MERCADORIA",
       {Item("AR-5KG", "ARROZ BRANCO TIPO 1 PACOTE 5 KG", "10063021", "5102", "FD", 20, 142.5, 17, 0, 9401, 1,
             "PC-2025-014", "1"),
        Item("FJ-1KG", "FEIJAO CARIOCA TIPO 1 PACOTE 1 KG", "07133319", "5102", "FD", 15, 98.4, 17, 0, 9402, 1,
             "PC-2025-014", "2"),
        Item("OL-900", "OLEO DE SOJA REFINADO 900 ML CAIXA 20 UN", "15079011", "5102", "CX", 10, 139.9, 17),
        Item("AC-1KG", "ACUCAR CRISTAL PACOTE 1 KG FARDO 10 UN", "17019900", "5102", "FD", 12, 61.8, 17)},
       "A", "S", "P", 9501, "Pedido PC-2025-014. Entrega no deposito da Avenida Champagnat."},
      {ids::kNFeConfirmada, &p.metalurgica, 18230, Dia(5, 9, 40), "VENDA DE PRODUCAO DO ESTABELECIMENTO",
       {Item("PF-M8X30", "PARAFUSO SEXTAVADO ACO M8 X 30 MM", "73181500", "6101", "CT", 50, 18.9, 12, 5, 9404, 33,
             "PC-2025-011", "1"),
        Item("PC-M8", "PORCA SEXTAVADA ACO M8", "73181600", "6101", "CT", 50, 7.4, 12, 5, 9405, 33),
        Item("AR-M8", "ARRUELA LISA ACO M8", "73182200", "6101", "CT", 40, 3.95, 12, 5, 9406, 33)},
       "A", "F", "C", 9502, "Pedido do cliente PC-2025-011."},
      {ids::kNFeCiencia, &p.atacadista, 4398, Dia(20, 15, 10), "VENDA DE MERCADORIA",
       {Item("CF-500", "CAFE TORRADO E MOIDO 500 G FARDO 10 UN", "09012100", "5102", "FD", 10, 172.0, 17),
        Item("MC-500", "MACARRAO ESPAGUETE 500 G FARDO 20 UN", "19021900", "5102", "FD", 20, 54.6, 17)},
       "A", "C", "P", 9501, "Mercadoria conferida na entrega."},
      {ids::kNFeRetorno, &p.usinagem, 1187, Dia(8, 13, 25), "RETORNO DE INDUSTRIALIZACAO",
       {Item("BR-1045-25", "BARRA REDONDA ACO SAE 1045 D 1 POL", "72155000", "5902", "PC", 40, 85.0, 0),
        Item("US-EIX25", "SERVICO DE USINAGEM DE EIXO D25 X 300 MM", "84834010", "5124", "PC", 40, 42.5, 17)},
       "A", "S", "P", 0, "Retorno de material recebido para industrializacao."},
      {ids::kNFeCancelada, &p.papelaria, 7702, Dia(12, 8, 50), "VENDA DE MERCADORIA",
       {Item("PA4-75", "PAPEL SULFITE A4 75G RESMA 500 FOLHAS", "48025610", "5102", "RS", 10, 27.9, 17),
        Item("TN-85A", "TONER COMPATIVEL 85A PRETO", "84439933", "5102", "UN", 2, 289.0, 17)},
       "C", "D", "P", 9503, "Venda balcao."},
      {ids::kNFeNaoRealizada, &p.papelaria, 7688, Dia(25, 11, 0), "VENDA DE MERCADORIA",
       {Item("CN-AZ50", "CANETA ESFEROGRAFICA AZUL CAIXA 50 UN", "96081000", "5102", "CX", 4, 62.0, 17)},
       "A", "N", "P", 9503, "Entrega agendada."},
      {ids::kNFeAntiga, &p.atacadista, 4102, Dia(70, 9, 15), "VENDA DE MERCADORIA",
       {Item("AR-5KG", "ARROZ BRANCO TIPO 1 PACOTE 5 KG", "10063021", "5102", "FD", 10, 139.0, 17, 0, 9401, 1,
             "PC-2025-002", "1")},
       "A", "F", "C", 9501, "Pedido PC-2025-002."},
  };
  // Kept aligned with recebidas by index: the received CT-e pick their note's key through c.nota,
  // and the duplicity row takes chaves[1] for kNFeConfirmada.
  std::vector<std::string> chaves;
  for (size_t k = 0; k < recebidas.size(); ++k) {
    const auto& r = recebidas[k];
    NotaFiscal n;
    n.emitente = *r.emitente;
    n.destinatario = p.empresa;
    n.naturezaOperacao = r.natureza;
    n.numero = r.numero;
    // 18230 gives cNF 52018230.
    n.codigoNumerico = 52000000 + r.numero;
    n.emissao = r.emissao;
    for (const auto& i : r.itens) n.itens.push_back(i.item);
    n.transportadora = p.transportadora;
    // The freight mode is 1 only for the metal-works notes and 0 for the rest.
    n.modalidadeFrete = r.emitente == &p.metalurgica ? 1 : 0;
    n.placa = "MTB1D23";
    // The return note is paid in cash. Notes with more than two items get two invoices and the
    // others one: four items on today's note give 2, two items give 1.
    n.parcelas = r.id == ids::kNFeRetorno ? 0 : (r.itens.size() > 2 ? 2 : 1);
    // The only received note that references another; its key comes from the issued shipment.
    if (r.id == ids::kNFeRetorno) n.referenciadas = {chaveRemessa};
    n.informacoesComplementares = r.infCpl;
    n.protocolo = Protocolo(r.numero);
    auto doc = XmlNFe(n, assinante);
    chaves.push_back(doc.chave);
    // NFE_REL_PROD is "S" only when every item has a product. Today's note has two items without a
    // product, so it gets "N". A note with no items would count as related.
    bool todosRelacionados = true;
    for (const auto& i : r.itens) todosRelacionados = todosRelacionados && i.produto > 0;
    Insere(sql, "NFE",
           {{"NFE_ID", N(r.id)},
            {"NFE_FK_EMPRESA", N(emp)},
            {"NFE_NUMERO", T(std::to_string(r.numero))},
            {"NFE_SERIE", T("1")},
            {"NFE_CHAVE", T(doc.chave)},
            {"NFE_DATA_EMISSAO", Quando(r.emissao)},
            {"NFE_SITUACAO", T(r.situacao)},
            {"NFE_DATA_CADASTRO", Quando(std::min(r.emissao + 5400, agora))},
            {"NFE_VALOR", F(doc.valorTotal)},
            {"NFE_CNPJ_EMIT", T(CnpjMascarado(r.emitente->cnpj))},
            {"NFE_RAZAO_EMIT", T(r.emitente->razao)},
            {"NFE_SIT_MANIFESTO", T(r.manifesto)},
            {"NFE_TIPO", T("N")},
            {"NFE_FK_USUARIO_ALTEROU", N(3)},
            {"NFE_REL_PROD", T(todosRelacionados ? "S" : "N")},
            {"NFE_SIT_NF_PELM", T(r.pelm)},
            {"NFE_SIT_NF_CLIENTE", T("N")},
            {"NFE_INFO_ADICIONAL", T(r.infCpl)},
            {"NFE_TOMADOR_CTE", T("N")},
            {"NFE_FK_CONDPGTO", kNulo},
            {"NFE_FK_CATEGORIA", IdOuNulo(r.categoria)},
            {"NFE_INTEGRADO", T("S")}});
    // The XML row id is the note id plus 200: a note 9003 would get 9203. Received NF-e and CT-e
    // share the NFE table, so distinct note ids keep these ids distinct too.
    Insere(sql, "NFE_XML",
           {{"NFEXML_ID", N(9200 + r.id - 9000)},
            {"NFEXML_FK_NFE", N(r.id)},
            {"NFEXML_TP_ARQUIVO", T("1")},
            {"NFEXML_ARQUIVO", Bytes(doc.xml)}});
    // Each received note takes a block of ten item ids from kPrimeiroItem + k*10. At most ten
    // items per note keeps the blocks apart, and the ids used by the cost-centre shares and the
    // order links below must match this layout.
    int itemId = ids::kPrimeiroItem + static_cast<int>(k) * 10;
    for (const auto& i : r.itens)
      Insere(sql, "NFE_PROD",
             {{"NFPROD_ID", N(itemId++)},
              {"NFPROD_FK_NFE", N(r.id)},
              {"NFPROD_CODPROD_EMIT", T(i.item.codigo)},
              {"NFPROD_DESCPROD_EMIT", T(i.item.descricao)},
              {"NFPROD_QTDE", F(i.item.quantidade, 5)},
              {"NFPROD_VALOR_UNITARIO", F(i.item.valorUnitario, 10)},
              {"NFPROD_VALOR_TOTAL", F(i.item.Total())},
              {"NFPROD_CFOP", T(i.item.cfop)},
              {"NFPROD_NCM", T(i.item.ncm)},
              {"NFPROD_FK_PRODUTO", IdOuNulo(i.produto)},
              {"NFPROD_FK_USUARIO", i.produto > 0 ? N(3) : kNulo},
              {"NFPROD_NUM_PED", i.numeroPedido.empty() ? kNulo : T(i.numeroPedido)},
              {"NFPROD_NUM_ITEM_PED", i.itemPedido.empty() ? kNulo : T(i.itemPedido)},
              {"NFPROD_CONTROLE_ESTOQUE", T("N")},
              {"NFPROD_FK_TIPO_ITEM", IdOuNulo(i.tipo)},
              {"NFPROD_SALDO_PEDIDO", kNulo}});
  }
  // Links the return note to the key of the shipment for processing.
  Insere(sql, "NFE_REF",
         {{"NREF_ID", N(9751)}, {"NREF_CHAVE_NFE_REF", T(chaveRemessa)}, {"NREF_FK_NFE", N(ids::kNFeRetorno)}});

  // Received CT-e of the carrier, each carrying a received note; the one not
  // manifested yet arrives today, as today's NF-e, so that the month's
  // counters of the dashboard show both kinds on any day.
  struct CTeRecebido {
    // nota is an index into recebidas (2, 1 and 5 below); condicao is written to NFE_FK_CONDPGTO.
    int id, numero;
    std::time_t emissao;
    size_t nota;  // index in `recebidas`
    const char* cfop;
    double frete, pedagio, icms;
    const char* manifesto;
    int condicao;
  } ctes[] = {{ids::kCTeAberto, 1234, agora, 2, "5353", 300.0, 50.0, 17, "S", 3},
              {ids::kCTeConfirmado, 1240, Dia(6, 16, 30), 1, "6353", 780.0, 96.4, 12, "M", 1},
              {ids::kCTeDesacordo, 1198, Dia(22, 9, 5), 5, "5353", 180.0, 0.0, 17, "A", 4}};
  for (const auto& c : ctes) {
    const auto& nota = recebidas[c.nota];
    Conhecimento k;
    k.emitente = p.transportadora;
    // The sender is the emitter of the carried note, so each CT-e matches its NF-e.
    k.remetente = *nota.emitente;
    k.destinatario = p.empresa;
    k.cfop = c.cfop;
    k.numero = c.numero;
    // 1234 gives cNF 61001234.
    k.codigoNumerico = 61000000 + c.numero;
    k.emissao = c.emissao;
    k.valorFretePeso = c.frete;
    k.valorPedagio = c.pedagio;
    k.aliquotaIcms = c.icms;
    // Cargo value is the sum of item totals and gross weight is 1.6 per unit. For index 1, 50*18.9
    // + 50*7.4 + 40*3.95 = 945 + 370 + 158 = 1473.00, and 140 units give 224.0.
    double carga = 0, peso = 0;
    for (const auto& i : nota.itens) {
      carga += i.item.Total();
      peso += i.item.quantidade * 1.6;
    }
    k.valorCarga = carga;
    k.pesoBruto = peso;
    k.produtoPredominante = nota.emitente == &p.metalurgica ? "FIXADORES DE ACO" : "MERCADORIAS EM GERAL";
    k.notas = {chaves[c.nota]};
    k.rntrc = "45871236";
    // The offset keeps CT-e seeds apart from the NF-e numbers used as seeds: number 1234 seeds
    // 51234.
    k.protocolo = Protocolo(c.numero + 50000);
    auto doc = XmlCTe(k, assinante);
    // Stored in the NFE table with NFE_TIPO "C" and NFE_TOMADOR_CTE "S", registered an hour after
    // emission and capped at agora.
    Insere(sql, "NFE",
           {{"NFE_ID", N(c.id)},
            {"NFE_FK_EMPRESA", N(emp)},
            {"NFE_NUMERO", T(std::to_string(c.numero))},
            {"NFE_SERIE", T("1")},
            {"NFE_CHAVE", T(doc.chave)},
            {"NFE_DATA_EMISSAO", Quando(c.emissao)},
            {"NFE_SITUACAO", T("A")},
            {"NFE_DATA_CADASTRO", Quando(std::min(c.emissao + 3600, agora))},
            {"NFE_VALOR", F(doc.valorTotal)},
            {"NFE_CNPJ_EMIT", T(CnpjMascarado(p.transportadora.cnpj))},
            {"NFE_RAZAO_EMIT", T(p.transportadora.razao)},
            {"NFE_SIT_MANIFESTO", T(c.manifesto)},
            {"NFE_TIPO", T("C")},
            {"NFE_FK_USUARIO_ALTEROU", N(3)},
            {"NFE_REL_PROD", kNulo},
            {"NFE_SIT_NF_PELM", T("P")},
            {"NFE_SIT_NF_CLIENTE", T("N")},
            {"NFE_INFO_ADICIONAL", kNulo},
            {"NFE_TOMADOR_CTE", T("S")},
            {"NFE_FK_CONDPGTO", N(c.condicao)},
            {"NFE_FK_CATEGORIA", kNulo},
            {"NFE_INTEGRADO", T("S")}});
    Insere(sql, "NFE_XML",
           {{"NFEXML_ID", N(9200 + c.id - 9000)},
            {"NFEXML_FK_NFE", N(c.id)},
            {"NFEXML_TP_ARQUIVO", T("1")},
            {"NFEXML_ARQUIVO", Bytes(doc.xml)}});
  }

  // Events recorded for the received documents, and who manifested them.
  const Evento eventos[] = {
      {9301, ids::kNFeConfirmada, 185, Dia(5, 10, 15), nullptr, 0},
      {9302, ids::kNFeConfirmada, 184, Dia(4, 14, 2), nullptr, 0},
      {9303, ids::kNFeCiencia, 185, Dia(18, 9, 30), nullptr, 0},
      {9304, ids::kNFeCancelada, 186, Dia(11, 10, 0), nullptr, 0},
      {9305, ids::kNFeCancelada, 181, Dia(11, 17, 45), nullptr, 0},
      {9306, ids::kNFeNaoRealizada, 187, Dia(24, 8, 20),
       "Mercadoria recusada na portaria por divergencia entre o pedido e a nota.", 0},
      {9307, ids::kNFeAntiga, 185, Dia(69, 11, 0), nullptr, 0},
      {9308, ids::kNFeAntiga, 184, Dia(60, 15, 0), nullptr, 0},
      {9309, ids::kCTeConfirmado, 226, Dia(5, 9, 0), nullptr, 0},
      {9310, ids::kCTeDesacordo, 210, Dia(21, 16, 10),
       "Frete cobrado em duplicidade: a carga seguiu no mesmo veiculo do conhecimento 1197.", 3},
  };
  // Each event is registered one minute after it occurred. A null justification and user 0 are
  // stored as NULL.
  for (const auto& e : eventos)
    Insere(sql, "NFE_EVENTOS",
           {{"NFE_EVENTOS_ID", N(e.id)},
            {"NFE_EVENTOS_FK_NFE", N(e.nota)},
            {"NFE_EVENTOS_FK_TP_EVENTO", N(e.tipo)},
            {"NFE_EVENTOS_DATA_HORA", Quando(e.quando)},
            {"NFE_DATA_CADASTRO", Quando(e.quando + 60)},
            {"NFE_EVENTOS_INTEGRADO", T("S")},
            {"NFE_EVENTOS_JUSTIFICATIVA", e.justificativa ? T(e.justificativa) : kNulo},
            {"NFE_FK_USUARIO", IdOuNulo(e.usuario)}});
  // Who manifested each document. Each record sits a minute before or at the same moment as the
  // matching event: 14:01 against 14:02, four days ago, for the confirmed note.
  const struct {
    int id, nota;
    const char* operacao;
    std::time_t quando;
  } manifestos[] = {{9351, ids::kNFeConfirmada, "CONFIRMAÇÃO NF-E", Dia(4, 14, 1)},
                    {9352, ids::kNFeCancelada, "DESCONHECIMENTO OPERAÇÃO", Dia(11, 9, 59)},
                    {9353, ids::kNFeNaoRealizada, "OPERAÇÃO NÃO REALIZADA", Dia(24, 8, 19)},
                    {9354, ids::kNFeAntiga, "CONFIRMAÇÃO NF-E", Dia(60, 14, 59)},
                    {9355, ids::kCTeConfirmado, "CONFIRMAÇÃO CT-E", Dia(5, 9, 0)},
                    {9356, ids::kCTeDesacordo, "DESACORDO CT-E", Dia(21, 16, 9)}};
  for (const auto& m : manifestos)
    Insere(sql, "NFE_USUARIO_MANIFESTOU",
           {{"NFEUSU_ID", N(m.id)},
            {"NFEUSU_FK_USUARIO", N(3)},
            {"NFEUSU_FK_NFE", N(m.nota)},
            {"NFEUSU_DATA_HORA", Quando(m.quando)},
            {"NFEUSU_OPERACAO", T(m.operacao)},
            {"NFEUSU_FK_EMPRESA", N(emp)}});
  // chaves[1] is the key of recebidas[1], the kNFeConfirmada note referenced by the same row.
  Insere(sql, "NFE_DUPLICIDADE_EVENTO",
         {{"NFEDUP_ID", N(9381)},
          {"NFEDUP_FK_NFE", N(ids::kNFeConfirmada)},
          {"NFEDUP_CHAVE", T(chaves[1])},
          {"NFEDUP_DATA_CONSULTA", Quando(Dia(4, 14, 30))},
          {"NFEDUP_FK_EMPRESA", N(emp)}});

  // Shares of items among cost centres (the company shares by percentage):
  // today's rice fully shared, beans fully, the screws fully, the nuts half.
  struct Rateio {
    // item is an NFE_PROD id; percentual is the share given to the centre.
    int id, item, centro;
    double percentual;
  } rateios[] = {{9601, 9101, 9552, 60},
                 {9602, 9101, 9553, 40},
                 {9603, 9102, 9552, 100},
                 {9604, 9111, 9554, 100},
                 {9605, 9112, 9554, 50}};
  for (const auto& r : rateios) {
    // Ids from 9111 are read as items of recebidas[1] and lower ones as items of recebidas[0], so
    // 9112 is the nuts (50*7.4 = 370.00). The mapping holds only while the item ids above give
    // those notes 9101 and 9111 onwards.
    const auto& item = r.item >= 9111 ? recebidas[1].itens[static_cast<size_t>(r.item - 9111)].item
                                      : recebidas[0].itens[static_cast<size_t>(r.item - 9101)].item;
    // The share of the item total, rounded to the cent. For 9601: rice 20*142.5 = 2850.00, 60%
    // gives 1710.00, and ICMS at 17% is 290.70. For 9605: nuts 370.00 at 50% gives 185.00, with
    // 22.20 of ICMS and 9.25 of IPI.
    const double base = Centavos(item.Total() * r.percentual / 100.0);
    Insere(sql, "NFE_PROD_CENTRO_CUSTO",
           {{"NFPRODCC_ID", N(r.id)},
            {"NFPRODCC_FK_NFPROD", N(r.item)},
            {"NFPRODCC_FK_CENTRO_CUSTO", N(r.centro)},
            {"NFPRODCC_TIPO", T("P")},
            {"NFPRODCC_VALOR", F(r.percentual, 4)},
            {"NFPRODCC_FK_USUARIO", N(3)},
            {"QTD_ITEM", F(0)},
            {"VLR_UNIT_ITEM", F(0)},
            {"VLR_TOTAL_ITEM", F(0)},
            {"NFPRODCC_QTD", F(item.quantidade * r.percentual / 100.0, 4)},
            {"NFPRODCC_VLR_UNIT", F(item.valorUnitario, 4)},
            {"NFPRODCC_VLR_TOTAL", F(base)},
            {"ALIQ_ICMS_ITEM", F(item.aliquotaIcms, 4)},
            {"ALIQ_IPI_ITEM", F(item.aliquotaIpi, 4)},
            {"ALIQ_PIS_ITEM", F(1.65, 4)},
            {"ALIQ_COFINS_ITEM", F(7.6, 4)},
            {"BASE_ICMS", F(base)},
            {"BASE_IPI", F(item.aliquotaIpi > 0 ? base : 0)},
            {"BASE_PIS", F(base)},
            {"BASE_COFINS", F(base)},
            {"ICMS_VLR", F(Centavos(base * item.aliquotaIcms / 100.0))},
            {"IPI_VLR", F(Centavos(base * item.aliquotaIpi / 100.0))},
            {"PIS_VLR", F(Centavos(base * 0.0165))},
            {"COFINS_VLR", F(Centavos(base * 0.076))}});
  }

  // Purchase orders of the company (kept by its ERP) and their items; the
  // first items of today's note and of the confirmed note are related.
  struct Pedido {
    // situacao is written as given to PC_SITUACAO.
    int id;
    const Parte* fornecedor;
    const char* numero;
    std::time_t emissao;
    const char* situacao;
  } pedidos[] = {{9651, &p.atacadista, "PC-2025-014", Dia(7, 10, 0), "A"},
                 {9652, &p.atacadista, "PC-2025-019", Dia(3, 9, 0), "P"},
                 {9653, &p.atacadista, "PC-2025-002", Dia(80, 9, 0), "E"},
                 {9654, &p.metalurgica, "PC-2025-011", Dia(10, 15, 0), "A"}};
  // baixada is the quantity already settled against the order; item is the order's item number as
  // text.
  struct ItemPedido {
    int id, pedido;
    const char* codigo;
    const char* descricao;
    double quantidade, baixada, valor;
    const char* item;
  } itensPedido[] = {{9661, 9651, "1001", "ARROZ BRANCO TIPO 1 5 KG", 40, 20, 142.5, "0001"},
                     {9662, 9651, "1002", "FEIJAO CARIOCA TIPO 1 1 KG", 30, 15, 98.4, "0002"},
                     {9663, 9652, "1003", "OLEO DE SOJA REFINADO 900 ML", 20, 0, 139.9, "0001"},
                     {9664, 9652, "1004", "ACUCAR CRISTAL 1 KG", 24, 0, 61.8, "0002"},
                     {9665, 9653, "1001", "ARROZ BRANCO TIPO 1 5 KG", 10, 10, 139.0, "0001"},
                     {9666, 9654, "2001", "PARAFUSO SEXTAVADO ACO M8 X 30", 100, 50, 18.9, "0001"},
                     {9667, 9654, "2002", "PORCA SEXTAVADA ACO M8", 100, 50, 7.4, "0002"}};
  // The order total is the sum of its items, each rounded to the cent: 9651 is 40*142.5 + 30*98.4
  // = 5700 + 2952 = 8652.00. An order with no items would get 0.00.
  for (const auto& pc : pedidos) {
    double total = 0;
    for (const auto& i : itensPedido)
      if (i.pedido == pc.id) total += Centavos(i.quantidade * i.valor);
    Insere(sql, "PED_COMPRA",
           {{"PC_ID", N(pc.id)},
            {"PC_FK_EMPRESA", N(emp)},
            {"PC_NUMERO", T(pc.numero)},
            {"PC_CNPJ_FORNECEDOR", T(CnpjMascarado(pc.fornecedor->cnpj))},
            {"PC_RAZAO_FORNECEDOR", T(pc.fornecedor->razao)},
            {"PC_DATA_EMISSAO", T(DataHoraBanco(pc.emissao).substr(0, 10))},
            {"PC_SITUACAO", T(pc.situacao)},
            {"PC_VALOR_TOTAL", F(total)},
            {"PC_INTEGRADO", T("S")},
            {"PC_CODEMP_PROTHEUS", T("01")},
            {"PC_CODFILIAL_PROTHEUS", T("0102")}});
  }
  // The external order id is the order id minus 6000: 9651 gives 3651.
  for (const auto& i : itensPedido)
    Insere(sql, "PED_COMPRA_PRODUTO",
           {{"PCPROD_ID", N(i.id)},
            {"PCPROD_FK_PC", N(i.pedido)},
            {"PCPROD_COD_PRODUTO", T(i.codigo)},
            {"PCPROD_DESC_PRODUTO", T(i.descricao)},
            {"PCPROD_QTDE", F(i.quantidade, 4)},
            {"PCPROD_QTDE_BAIXADA", F(i.baixada, 4)},
            {"PCPROD_VALOR_UNITARIO", F(i.valor, 4)},
            {"PCPROD__VALOR_TOTAL", F(Centavos(i.quantidade * i.valor))},
            {"PCPROD_ID_PC_PROTHEUS", N(i.pedido - 6000)},
            {"PCPROD_NUM_ITEM_PC_PROTHEUS", T(i.item)},
            {"PCPROD_CC_PROTHEUS", T("COM")},
            {"PCPROD_NUM_TES", T("101")}});
  // Each triple is link id, order item, NFE_PROD id. The last links the rice of order PC-2025-002
  // to the old note's rice, which carries the same order number.
  const int relacoesPedido[][3] = {{9691, 9661, 9101}, {9692, 9662, 9102}, {9693, 9666, 9111}, {9694, 9665, 9161}};
  for (const auto& r : relacoesPedido)
    Insere(sql, "PED_COMPRA_REL",
           {{"PCREL_ID", N(r[0])},
            {"PCREL_FK_PCPROD", N(r[1])},
            {"PCREL_FK_NFEPROD", N(r[2])},
            {"PCREL_QTDE_UTILIZADA", F(0, 4)}});

  // Issued CT-e (the company delivers with its own vehicle now and then).
  // Each carries one of the sales above.
  const struct {
    // venda indexes chavesEmitidas: 1 is note 1547 and 2 is today's note 1548, so the CT-e dated
    // today carries today's sale.
    int id, numero;
    std::time_t emissao;
    const char* situacao;
    size_t venda;
  } ctesEmitidos[] = {{9001, 310, Dia(3, 15, 0), "1", 1}, {9002, 311, agora, "1", 2}};
  for (const auto& c : ctesEmitidos) {
    Conhecimento k;
    k.emitente = p.empresa;
    k.remetente = p.empresa;
    k.destinatario = p.supermercado;
    k.cfop = "5353";
    k.numero = c.numero;
    // 310 gives cNF 71000310.
    k.codigoNumerico = 71000000 + c.numero;
    k.emissao = c.emissao;
    k.valorFretePeso = 120.0;
    k.valorPedagio = 0;
    k.aliquotaIcms = 17;
    k.valorCarga = 2002.0;
    k.pesoBruto = 210.0;
    k.produtoPredominante = "MERCADORIAS EM GERAL";
    k.rntrc = "51234870";
    k.notas = {chavesEmitidas[c.venda]};
    // The +70000 offset keeps these seeds apart from those of the NF-e and the received CT-e.
    k.protocolo = Protocolo(c.numero + 70000);
    auto doc = XmlCTe(k, assinante);
    Insere(sql, "CT_SAIDA",
           {{"CTESAIDA_ID", N(c.id)},
            {"CTESAIDA_FK_EMPRESA", N(emp)},
            {"CTESAIDA_NUMERO", N(c.numero)},
            {"CTESAIDA_CHAVE", T(doc.chave)},
            {"CTESAIDA_CNPJ_REMTENTE", T(p.empresa.cnpj)},
            {"CTESAIDA_RAZAO_REMETENTE", T(p.empresa.razao)},
            {"CTESAIDA_CNPJ_DESTINATARIO", T(p.supermercado.cnpj)},
            {"CTESAIDA_RAZAO_DESTINATARIO", T(p.supermercado.razao)},
            {"CTESAIDA_SITUACAO", T(c.situacao)},
            {"CTESAIDA_DATA_HORA_EMISSAO", Quando(c.emissao)},
            {"CTESAIDA_DATA_HORA", Quando(std::min(c.emissao + 900, agora))},
            {"CTESAIDA_SERIE", T("1")},
            {"CTESAIDA_VALOR_TOTAL", F(doc.valorTotal)},
            {"CTESAIDA_XML", Bytes(doc.xml)}});
  }

  // Voided NF-e number ranges (the first already integrated by the firm).
  const struct {
    // de and ate bound the voided range as text; dias says how many days ago it was recorded, at
    // 10:00.
    int id;
    const char* de;
    const char* ate;
    const char* serie;
    const char* integrado;
    int dias;
  } faixas[] = {
      {9801, "1530", "1535", "1", "S", 45}, {9802, "1540", "1540", "1", "N", 15}, {9803, "10", "12", "2", "N", 2}};
  for (const auto& f : faixas)
    Insere(sql, "NFE_NUMERACAO_INUTILIZADA",
           {{"NFENI_ID", N(f.id)},
            {"NFENI_FK_EMPRESA", N(emp)},
            {"NFENI_DE", T(f.de)},
            {"NFENI_ATE", T(f.ate)},
            {"NFENI_SERIE", T(f.serie)},
            {"NFENI_FK_USUARIO", N(3)},
            {"NFENI_DATA_HORA", Quando(Dia(f.dias, 10, 0))},
            {"NFENI_INTEGRADO", T(f.integrado)}});

  // An XML file uploaded to the repository (the sale of three days ago).
  {
    // Rebuilds note 1547 with the same emitter, number, cNF, date and default series and emission
    // kind, so its access key equals the one stored in NF_SAIDA. The carrier, freight mode,
    // invoices and additional information keep the NotaFiscal defaults, so the XML itself differs
    // from the issued row's.
    NotaFiscal n;
    n.emitente = p.empresa;
    n.destinatario = p.supermercado;
    n.naturezaOperacao = emitidas[1].natureza;
    n.numero = emitidas[1].numero;
    n.codigoNumerico = 31000000 + n.numero;
    n.emissao = emitidas[1].emissao;
    n.itens = emitidas[1].itens;
    n.protocolo = Protocolo(n.numero);
    auto doc = XmlNFe(n, assinante);
    // Stored as if uploaded two hours after emission, under the key plus "-nfe.xml".
    Insere(sql, "REPOSITORIO_ARQUIVOS",
           {{"REP_ID", N(9851)},
            {"REP_FK_EMP", N(emp)},
            {"REP_ARQUIVO", Bytes(doc.xml)},
            {"REP_DATA_INCLUSAO", Quando(emitidas[1].emissao + 7200)},
            {"REP_INTEGRADO", T("S")},
            {"REP_NOME_ARQIVO", T(doc.chave + "-nfe.xml")},
            {"REP_EXT", T(".xml")}});
  }

  // Taken NFS-e with their XML, and one issued by the company.
  struct Tomada {
    // im is the provider's municipal registration; valor and aliquota are the service value and
    // the ISS percent.
    int id;
    const Parte* prestador;
    const char* im;
    int numero;
    const char* verificacao;
    std::time_t emissao;
    const char* item;
    const char* tributacao;
    const char* discriminacao;
    double valor, aliquota;
    bool cancelada;
  } tomadas[] = {
      {9001, &p.manutencao, "1023456", 2025000123, "A7KX-93PQ", Dia(6, 14, 0), "14.01", "140101",
       "Manutencao preventiva das camaras frias do deposito, com troca de filtros e recarga de gas.", 1850.0, 3.0,
       false},
      {9002, &p.suporte, "2045871", 4587, "TS45-87QZ", Dia(15, 10, 30), "01.07", "010701",
       "Suporte tecnico mensal ao sistema de gestao e a rede do escritorio.", 980.0, 2.5, false},
      {9003, &p.manutencao, "1023456", 2025000098, "B2LM-10XR", Dia(20, 9, 15), "14.01", "140101",
       "Conserto da empilhadeira eletrica do deposito.", 640.0, 3.0, true},
  };
  // Each taken NFS-e gets a NFS_TOMADOS row and a NFS_TOMADOS_XML row with the same id.
  for (const auto& t : tomadas) {
    NotaServico s;
    s.prestador = *t.prestador;
    s.tomador = p.empresa;
    s.inscricaoMunicipalPrestador = t.im;
    s.numero = t.numero;
    s.codigoVerificacao = t.verificacao;
    s.emissao = t.emissao;
    s.itemListaServico = t.item;
    s.codigoTributacaoMunicipio = t.tributacao;
    s.discriminacao = t.discriminacao;
    s.valorServicos = t.valor;
    s.aliquotaIss = t.aliquota;
    s.cancelada = t.cancelada;
    // The municipality name is chosen by code: 3205200 gives VILA VELHA and any other code
    // VITÓRIA, which fits the two providers used here.
    const auto& e = t.prestador->endereco;
    // Status is "C" for a cancelled note and "R" otherwise; registration is one day after
    // emission.
    Insere(sql, "NFS_TOMADOS",
           {{"NFSTM_ID", N(t.id)},
            {"NFSTM_FK_EMPRESA", N(emp)},
            {"NFSTM_NUMERO", T(std::to_string(t.numero))},
            {"NFSTM_SERIE", T("1")},
            {"NFSTM_DATA_EMISSAO", Quando(t.emissao)},
            {"NFSTM_SITUACAO", T(t.cancelada ? "C" : "R")},
            {"NFSTM_DATA_CADASTRO", Quando(t.emissao + 86400)},
            {"NFSTM_VALOR", F(t.valor)},
            {"NFSTM_CNPJ_EMIT", T(t.prestador->cnpj)},
            {"NFSTM_RAZAO_EMIT", T(t.prestador->razao)},
            {"NFSTM_INTEGRADO", T("N")},
            {"NFSTM_COD_UF", T(e.uf)},
            {"NFSTM_COD_MUNICIPIO", T(e.codigoMunicipio)},
            {"NFSTM__MUNICIPIO", T(e.codigoMunicipio == "3205200" ? "VILA VELHA" : "VITÓRIA")},
            {"NFSTM_COD_VERIFICACAO", T(t.verificacao)},
            {"NFSTM_OUTRAS_INFO", T(t.discriminacao)},
            {"NFSTM__INFO_COMPL", T("Documento emitido por ME ou EPP optante pelo Simples Nacional: nao.")}});
    Insere(sql, "NFS_TOMADOS_XML",
           {{"NFSTMDS_XML_ID", N(t.id)},
            {"NFSTMDS_XML_FK_NFS", N(t.id)},
            {"NFSTMDS_XML_ARQUIVO", Bytes(XmlNFSe(s))},
            {"NFSTMDS_XML_INTEGRADO", T("0")}});
  }
  {
    // The company's own service note; cancelada keeps its default false.
    NotaServico s;
    s.prestador = p.empresa;
    s.tomador = p.supermercado;
    s.inscricaoMunicipalPrestador = "12345";
    s.numero = 57;
    s.codigoVerificacao = "EX57-VV25";
    s.emissao = Dia(9, 16, 0);
    s.itemListaServico = "14.01";
    s.codigoTributacaoMunicipio = "140101";
    s.discriminacao = "Montagem e regulagem de prateleiras e gondolas na loja do cliente.";
    s.valorServicos = 1200.0;
    s.aliquotaIss = 3.0;
    // SERV_VALOR takes the net value from ValorLiquidoNFSe, not valorServicos. substr(0, 60) cuts
    // the description to at most 60 characters and leaves a shorter one whole.
    Insere(sql, "SERVICOS",
           {{"SERV_ID", N(9001)},
            {"SERV_FK_EMPRESA", N(emp)},
            {"SERV_TIPO", T("P")},
            {"SERV_NUMERO", N(s.numero)},
            {"SERV_CODIGO_VERIFICACAO", T(s.codigoVerificacao)},
            {"SERV_DATA_DOCUMENTO", Quando(s.emissao)},
            {"SERV_PROTOCOLO", kNulo},
            {"SERV_VALOR", F(ValorLiquidoNFSe(s))},
            {"SERV_NOME_DEST_EMIT", T(p.supermercado.razao)},
            {"SERV_CNPJ_DEST_EMIT", T(p.supermercado.cnpj)},
            {"SERV_DESCRICAO", T(s.discriminacao.substr(0, 60))},
            {"SERV_COD_MUNICIPIO", T("3205200")},
            {"SERV_COD_TRIBUTACAO_MUNICIPIO", T(s.codigoTributacaoMunicipio)},
            {"SERV_OUTRAS_INFORMACOES", kNulo},
            {"SERV_SITUACAO", T("A")},
            {"SERV_INTEGRADO", T("S")},
            {"SERV_XML", Bytes(XmlNFSe(s))}});
  }
}

}  // namespace central
