#include "central/DemoSeed.h"

#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <ctime>
#include <string>

#include "central/CentralTls.h"
#include "central/DemoSeedDocuments.h"
#include "central/MunicipiosIbge.h"
#include "central/SqlTranslator.h"
#include "platform/Base64.h"
#include "server/CNUtils.h"

namespace central {

const DemoLogin kDemoLogins[3] = {
    {"funcionario@pelm.com.br", "pelm123", "staff of the firm"},
    {"cliente@demonstracao.com.br", "cliente123", "client user"},
    {"master@demonstracao.com.br", "master123", "master user"},
};
const char* const kDemoCertificatePassword = "1234";

namespace {

std::string Q(const std::string& s) { return QuoteSqlText(s); }

std::string Scramble(const std::string& text) { return TCNUtils::Criptografia("E", text, ChaveCriptografia); }

std::string DateTimeText(int daysFromNow) {
  std::time_t t = std::time(nullptr) + static_cast<std::time_t>(daysFromNow) * 86400;
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// Serial number (upper-case hex) of the certificate inside a PFX.
std::string PfxSerial(const std::string& pfx, const std::string& password) {
  auto p = reinterpret_cast<const unsigned char*>(pfx.data());
  PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(pfx.size()));
  std::string serial;
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  if (p12 && PKCS12_parse(p12, password.c_str(), &key, &cert, nullptr) && cert) {
    BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get_serialNumber(cert), nullptr);
    char* hex = BN_bn2hex(bn);
    serial = hex;
    OPENSSL_free(hex);
    BN_free(bn);
  }
  X509_free(cert);
  EVP_PKEY_free(key);
  PKCS12_free(p12);
  return serial;
}

}  // namespace

namespace {

void SeedDemoRows(CentralDatabase& db) {
  auto count = db.Query("SELECT COUNT(*) AS N FROM EMPRESA");
  if (count[0]["N"].get<long long>() > 0) return;

  std::string sql = "BEGIN;\n";
  // The demo companies' municipalities (the states are reference rows of
  // the schema); the rest of the IBGE table follows the demo rows.
  sql += "INSERT INTO MUNICIPIOS_IBGE (MI_ID, MI_CODIGO, MI_NOME, MI_FK_UF) VALUES "
         "(1,'3550308','SÃO PAULO',35),(2,'3509502','CAMPINAS',35),(3,'3304557','RIO DE JANEIRO',33),"
         "(4,'3106200','BELO HORIZONTE',31),(5,'4106902','CURITIBA',41),(6,'4205407','FLORIANÓPOLIS',42),"
         "(7,'4314902','PORTO ALEGRE',43),(8,'3205309','VITÓRIA',32),(9,'3205200','VILA VELHA',32),"
         "(10,'5300108','BRASÍLIA',53),(11,'2927408','SALVADOR',29),(12,'3205002','SERRA',32),"
         "(13,'3201308','CARIACICA',32),(14,'3518800','GUARULHOS',35);\n";
  sql += "INSERT INTO ATUALIZACAO (AT_ID, AT_VERSAO, AT_DATA) VALUES (1, '7.01', " + Q(DateTimeText(0)) + ");\n";

  // Users: staff of the firm, a client user and a master user.
  struct U {
    int id;
    const char* name;
    const char* staff;
    const char* client;
    const char* master;
  } users[] = {{1, "FUNCIONARIO PELM", "S", "N", "N"},
               {2, "CLIENTE DEMONSTRACAO", "N", "N", "N"},
               {3, "MASTER DEMONSTRACAO", "N", "S", "S"}};
  for (const auto& u : users) {
    const auto& login = kDemoLogins[u.id - 1];
    sql += "INSERT INTO CT_USUARIO (CTUSU_ID, CTUSU_EMAIL, CTUSU_NOME, CTUSU_SENHA, CTUSU_SITUACAO, "
           "CTUSU_ADMIN, CTUSU_LIBERADO, CTUSU_HASH, CTUSU_FK_USUARIO, CTUSU_CLIENTE_PELM, CTUSU_MASTER, "
           "CTUSU_FUNCIONARIO_PELM) VALUES (" +
           std::to_string(u.id) + ", " + Q(login.email) + ", " + Q(u.name) + ", " +
           Q(Scramble(login.password)) + ", 'A', 'S', 'S', '', 1, " + Q(u.client) + ", " + Q(u.master) +
           ", " + Q(u.staff) + ");\n";
  }

  // Companies: two active, one inactive; the first two hold the demo certificate.
  std::string pfx = MakeTestPfx("EMPRESA DEMONSTRACAO LTDA:11222333000181", kDemoCertificatePassword, 365);
  std::string serial = PfxSerial(pfx, kDemoCertificatePassword);
  std::string pfxText = platform::EncodeBase64(pfx);
  std::string pfxBlob = "X'";
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : pfxText) {
    pfxBlob += hex[c >> 4];
    pfxBlob += hex[c & 15];
  }
  pfxBlob += "'";
  struct E {
    int id;
    const char* razao;
    const char* cnpj;
    const char* situacao;
    int uf, cidade;
    bool cert;
  } companies[] = {{1, "EMPRESA DEMONSTRACAO LTDA", "11222333000181", "A", 35, 1, true},
                   {2, "COMERCIO EXEMPLO DE VILA VELHA LTDA", "11444777000161", "A", 32, 9, true},
                   {3, "INDUSTRIA INATIVA LTDA", "19131243000197", "I", 41, 5, false}};
  for (const auto& e : companies) {
    sql += "INSERT INTO EMPRESA (EMP_ID, EMP_RAZAO, EMP_CNPJ, EMP_FK_UF, EMP_FK_CIDADE, EMP_CERTIFICADO, "
           "EMP_SITUACAO, EMP_CLIENTE_PELM, EMP_VERSAO, EMP_VERSAO_SCHEMA, EMP_VERSAO_SHEMA_CTE, "
           "EMP_INSC_MUNICIPAL, EMP_ARQ_CERTIFICADO, EMP_NOME_ARQUIVO, EMP_DATA_VENC_CERT, EMP_ID_GO, "
           "EMP_FK_USUARIO, EMP_SENHA_CERTIFICADO) VALUES (" +
           std::to_string(e.id) + ", " + Q(e.razao) + ", " + Q(e.cnpj) + ", " + std::to_string(e.uf) + ", " +
           std::to_string(e.cidade) + ", " + (e.cert ? Q(serial) : "''") + ", " + Q(e.situacao) +
           ", 'S', '7.01 - 20250702', '4.00', '3.00', '12345', " + (e.cert ? pfxBlob : "NULL") + ", " +
           (e.cert ? "'demonstracao.pfx'" : "NULL") + ", " + (e.cert ? Q(DateTimeText(365)) : "NULL") +
           ", " + std::to_string(100 + e.id) + ", 1, " +
           (e.cert ? Q(Scramble(kDemoCertificatePassword)) : "NULL") + ");\n";
    sql += "INSERT INTO CONFIGURACAO (CONFIG_FK_EMP, CONFIG_USAR_CAPICOM, CONFIG_AMBIENTE_WEBSERVICE, "
           "CONFIG_ULT_NSU, CONFIG_UTL_NSU_CTE, CONFIG_ULT_NSU_SERV_NACIONAL, CONFIG_USAR_CENTRO_CUSTO, "
           "CONFIG_TIPO_CENTRO_CUSTO, CONFIG_FK_USUARIO, CONFIG_RELACAO_PROD_DESC, CONFIG_USA_CERTIF_BD, "
           "CONFIG_PROXY_PORTA, CONFIG_INTERVALO_CONSUL, CONFIG_DATA_INICIO_CONSULTA, "
           "CONFIG_NAO_EXIBIR_ESTOQUE, CONFIG_REL_PROD_COD_FORNECEDOR, CONFIG_GERA_COD_AUT) VALUES (" +
           std::to_string(e.id) + ", 'N', 'H', 0, 0, 0, " + (e.id == 2 ? "'S', 'P'" : "'N', 'V'") + ", 1, 'N', " +
           (e.cert ? "'S'" : "'N'") +
           ", 0, 0, " + Q(DateTimeText(-30).substr(0, 10) + " 00:00:00") + ", 'S', 'N', 'N');\n";
    sql += "INSERT INTO INTEGRACAO (INTEG_FK_EMPRESA, INTEG_PRODUTO, INTEG_FORNECEDOR, INTEG_RELACAO) VALUES (" +
           std::to_string(e.id) + ", 'S', 'S', 'S');\n";
  }

  // Profiles: a full profile per company and a read-only one on the first.
  struct P {
    int id, empresa;
    const char* descricao;
    const char* editar;
  } profiles[] = {{1, 1, "ADMINISTRADOR", "S"}, {2, 2, "ADMINISTRADOR", "S"}, {3, 1, "CONSULTA", "N"}};
  for (const auto& p : profiles) {
    sql += "INSERT INTO PERFIL_USUARIO (PERF_ID, PERF_DESCRICAO, PERF_FK_EMPRESA) VALUES (" +
           std::to_string(p.id) + ", " + Q(p.descricao) + ", " + std::to_string(p.empresa) + ");\n";
    for (int opt = 1; opt <= 12; ++opt)
      sql += "INSERT INTO PERFIL_USUARIO_DIREITO VALUES (" + std::to_string(p.id) + ", " +
             std::to_string(opt) + ", 'S', " + Q(p.editar) + ");\n";
  }
  // Links: staff on both active companies (staff see every active company,
  // and a staff member who is not a client user gets the menu of his profile
  // in the company he activates), client user on the first (read-only
  // profile), master on both active companies.
  sql += "INSERT INTO USUARIO_EMPRESA (USUEMP_ID, USUEMP_FK_USUARIO, USUEMP_FK_EMPRESA, "
         "USUEMP_FK_PERFIL_USUARIO, USUEMP_PERMISSAO_ACESSO, USUEMP_DOC_DIGITAIS_ACESSO) VALUES "
         "(1, 1, 1, 1, 'T', 'T'), (2, 2, 1, 3, 'T', 'R'), (3, 3, 1, 1, 'T', 'T'), (4, 3, 2, 2, 'T', 'T'), "
         "(5, 1, 2, 2, 'T', 'T');\n";
  sql += "INSERT INTO COMUNICADO (CMC_ID, CMD_TEXTO, CMD_SITUACAO) VALUES "
         "(1, 'Bem-vindo ao Trelvano. Este é um aviso de demonstração.', 'A');\n";
  sql += "INSERT INTO COMUNICADO_EMP (CMEMP_ID, CMEMP_FK_COMUNICADO, CMEMP_FK_EMPRESA, CMEMP_EXIBE) "
         "VALUES (1, 1, 1, 'S');\n";

  // Queue of the second company (the first stays without movement): documents
  // whose XML is still pending (two with their supplier, one key typed in by
  // hand) and two CT-e closed without their document. Ids from 9001 leave the low ids free; the
  // last consult stays empty until the first download.
  {
    auto key = [](const char* cnpj, int model, int number) {
      std::string n = std::to_string(number);
      std::string k = "32" + DateTimeText(0).substr(2, 2) + DateTimeText(0).substr(5, 2) + cnpj +
                      std::to_string(model) + "001" + std::string(9 - n.size(), '0') + n + "1" + "1234567" +
                      std::to_string(number % 10);
      return k + TCNUtils::Modulo11(k);
    };
    struct Proc {
      int id;
      const char* cnpj;
      const char* razao;  // empty: key typed in by hand
      const char* tipo;
      const char* processado;
      const char* manifesto;
      int dias;
    } procs[] = {{9001, "61585865000151", "DISTRIBUIDORA CAPIXABA DE ALIMENTOS LTDA", "N", "P", "S", -3},
                 {9002, "60746948000112", "METALURGICA VALE DO PARAIBA S/A", "N", "F", "S", -1},
                 {9003, "33000167000101", "", "N", "P", "N", 0},
                 {9004, "02012862000160", "TRANSPORTADORA RAPIDO SUL LTDA", "C", "S", "N", 0},
                 {9005, "02012862000160", "TRANSPORTADORA RAPIDO SUL LTDA", "C", "S", "N", 0}};
    for (const auto& p : procs)
      sql += "INSERT INTO NFE_PROCESSAMENTO (NFPROC_ID, NFPROC_FK_EMPRESA, NFPROC_CHAVE, NFPROC_TIPO, "
             "NFPROC_SITUACAO_NFE, NFPROC_DATA_HORA_GRAVACAO, NFPROC_REGISTRO_PROCESSADO, NFPROC_CNPJ_EMIT, "
             "NFPROC_RAZAO_EMIT, NFPROC_DATA_EVENTO, NFPROC_SITUACAO_MANIFESTO, NFPROC_FK_USUARIO) VALUES (" +
             std::to_string(p.id) + ", 2, " + Q(key(p.cnpj, *p.tipo == 'C' ? 57 : 55, p.id)) + ", " +
             Q(p.tipo) + ", 1, " + Q(DateTimeText(p.dias)) + ", " + Q(p.processado) + ", " +
             (*p.razao ? Q(p.cnpj) : "NULL") + ", " + (*p.razao ? Q(p.razao) : "NULL") + ", " +
             Q(DateTimeText(0)) + ", " + Q(p.manifesto) + ", 3);\n";
  }

  // Documents, items, products, orders and the rest of the second company.
  AppendDemoDocuments(sql, pfx, kDemoCertificatePassword);

  // Sequences continue after the ids used above.
  for (const auto& b : DemoSequences())
    sql += std::string("UPDATE SEQUENCIA_ID SET SEQ_PROXIMO = MAX(SEQ_PROXIMO, (SELECT IFNULL(MAX(") + b.column +
           "), 0) + 1 FROM " + b.table + ")) WHERE SEQ_NOME = '" + b.sequence + "';\n";
  sql += "COMMIT;\n";
  db.Execute(sql);
}

}  // namespace

void SeedDemoData(CentralDatabase& db) {
  SeedDemoRows(db);
  // The whole IBGE table, after the demo's own municipalities (whose ids the
  // demo companies use); a database seeded before gets the missing ones.
  CompletaMunicipiosIbge(db);
}

}  // namespace central
