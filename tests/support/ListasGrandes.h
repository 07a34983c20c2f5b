/*
 * Fills central.db with many synthetic documents inside one transaction. GravaListasGrandes opens
 * the database through Banco and adds three indexes. It then writes each kind enabled in
 * TListasGrandes with one prepared Insercao, reused row after row, and commits. Each field is
 * derived from the row index i, mostly by modulo, so suppliers, flags and amounts repeat in fixed
 * cycles. The dates step evenly from De to Ate.
 */
#pragma once
// A company with tens of thousands of documents, written straight into the
// central stand-in's database (as years of a large client's notes would be),
// for the tests and the measuring tool of big lists: received NF-e (with two
// items each) and CT-e, taken NFS-e and issued NF-e (with their XML), their
// dates spread over a period. Header-only: the programs that include it link
// SQLite.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/DateTime.h"

namespace testsupport {

struct TListasGrandes {
  std::int64_t Empresa = 2;
  int Quantidade = 20000;            // documents of each kind
  std::int64_t PrimeiroId = 1000000;  // ids from here on, above the demo data's
  platform::TDateTime De = 0;         // the documents' dates, spread from De to Ate
  platform::TDateTime Ate = 0;
  // Each flag turns one kind of document on or off; a kind that is off writes no rows.
  bool NFe = true, CTe = true, NFSe = true, Emitidas = true;
  int TamanhoXmlEmitida = 1500;       // bytes of each issued note's XML
};

namespace listasgrandes {

class Banco {
 public:
  // sqlite3_open creates the file when it is absent. The busy timeout makes a locked database wait
  // up to 30 seconds instead of failing at once with SQLITE_BUSY.
  explicit Banco(const std::filesystem::path& dataDir) {
    if (sqlite3_open((dataDir / "central.db").string().c_str(), &db_) != SQLITE_OK)
      throw std::runtime_error("não foi possível abrir central.db");
    sqlite3_busy_timeout(db_, 30000);
  }
  ~Banco() { sqlite3_close(db_); }
  Banco(const Banco&) = delete;
  Banco& operator=(const Banco&) = delete;

  // Runs SQL that returns no rows. The error text is copied before sqlite3_free, so the thrown
  // message can name both the statement and SQLite's reason.
  void Executa(const char* sql) {
    char* erro = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &erro);
    const std::string msg = erro ? erro : "";
    sqlite3_free(erro);
    if (rc != SQLITE_OK) throw std::runtime_error(std::string(sql) + ": " + msg);
  }
  sqlite3* db() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// A prepared INSERT, run once per row.
class Insercao {
 public:
  Insercao(Banco& b, const std::string& sql) : db_(b.db()) {
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st_, nullptr) != SQLITE_OK)
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
  }
  ~Insercao() { sqlite3_finalize(st_); }
  Insercao(const Insercao&) = delete;
  Insercao& operator=(const Insercao&) = delete;

  sqlite3_stmt* operator*() const { return st_; }
  void Grava() {
    if (sqlite3_step(st_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
};

inline void Texto(sqlite3_stmt* st, int i, const std::string& v) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries such as to_string results can be
  // destroyed after binding.
  sqlite3_bind_text(st, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// Fixed width: shorter numbers are padded with zeros on the left and longer ones keep their last
// digits, e.g. Digitos(42, 7) gives "0000042" and Digitos(12345, 3) gives "345".
inline std::string Digitos(std::int64_t n, std::size_t largura) {
  std::string s = std::to_string(n);
  return s.size() >= largura ? s.substr(s.size() - largura) : std::string(largura - s.size(), '0') + s;
}

inline std::string Fornecedor(int k) {
  static const char* const kRamos[] = {"COMERCIO DE PECAS", "DISTRIBUIDORA DE ALIMENTOS", "INDUSTRIA METALURGICA",
                                       "TRANSPORTES E LOGISTICA", "MATERIAIS DE CONSTRUCAO"};
  // k % 5 picks the branch, e.g. Fornecedor(7) gives "INDUSTRIA METALURGICA 7 LTDA".
  return std::string(kRamos[k % 5]) + " " + std::to_string(k) + " LTDA";
}

constexpr const char* kInfoAdicional =
    "DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL. NAO GERA DIREITO A CREDITO FISCAL DE IPI. "
    "PEDIDO DO CLIENTE CONFORME COTACAO.";

}  // namespace listasgrandes

// Writes the documents of `l`. The list's subqueries (items, purchase
// orders and cost centres of each note) find their rows by index, as the
// stand-in's schema will give them, so that reading the list costs what its
// rows cost and not a scan of every item per note.
inline void GravaListasGrandes(const std::filesystem::path& dataDir, const TListasGrandes& l) {
  using namespace listasgrandes;
  Banco b(dataDir);
  // IF NOT EXISTS lets the function run again on the same database.
  b.Executa("CREATE INDEX IF NOT EXISTS IX_LISTAS_GRANDES_PROD ON NFE_PROD (NFPROD_FK_NFE)");
  b.Executa("CREATE INDEX IF NOT EXISTS IX_LISTAS_GRANDES_PCREL ON PED_COMPRA_REL (PCREL_FK_NFEPROD)");
  b.Executa("CREATE INDEX IF NOT EXISTS IX_LISTAS_GRANDES_CC ON NFE_PROD_CENTRO_CUSTO (NFPRODCC_FK_NFPROD)");
  // Every insert goes into this one transaction. If anything throws before COMMIT, the connection
  // is closed with the transaction open, and SQLite rolls it back.
  b.Executa("BEGIN");
  // Spacing that puts row 0 at De and the last row at Ate, e.g. De 0, Ate 10 and Quantidade 11
  // give a step of 1. With a single row the step is 0.
  const double passo = l.Quantidade > 1 ? (l.Ate - l.De) / (l.Quantidade - 1) : 0;
  auto data = [&](int i) { return platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", l.De + passo * i); };
  // An 18-character prefix, the 2-character model and the id as 24 digits make a 44-character key.
  auto chave = [](const char* modelo, std::int64_t id) { return "322411444777000161" + std::string(modelo) + Digitos(id, 24); };

  // Shared by received NF-e ("N") and CT-e. Only "N" rows get model "55" in the key and two items
  // each; the others get "57".
  auto recebidos = [&](const char* tipo, std::int64_t base) {
    const bool nfe = tipo[0] == 'N';
    Insercao nota(b,
                  "INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_NUMERO, NFE_SERIE, NFE_CHAVE, NFE_DATA_EMISSAO, "
                  "NFE_SITUACAO, NFE_DATA_CADASTRO, NFE_VALOR, NFE_CNPJ_EMIT, NFE_RAZAO_EMIT, NFE_SIT_MANIFESTO, "
                  "NFE_TIPO, NFE_REL_PROD, NFE_SIT_NF_PELM, NFE_INFO_ADICIONAL, NFE_TOMADOR_CTE) "
                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    Insercao item(b,
                  "INSERT INTO NFE_PROD (NFPROD_ID, NFPROD_FK_NFE, NFPROD_CODPROD_EMIT, NFPROD_DESCPROD_EMIT, "
                  "NFPROD_QTDE, NFPROD_VALOR_UNITARIO, NFPROD_VALOR_TOTAL, NFPROD_CFOP, NFPROD_FK_TIPO_ITEM) "
                  "VALUES (?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < l.Quantidade; ++i) {
      const std::int64_t id = base + i;
      // 700 suppliers in a cycle, e.g. i = 1234 gives supplier 534 and emitter "1" + "0000534" +
      // "000199".
      const int fornecedor = i % 700;
      sqlite3_stmt* st = *nota;
      sqlite3_bind_int64(st, 1, id);
      sqlite3_bind_int64(st, 2, l.Empresa);
      Texto(st, 3, std::to_string(100000 + i));
      Texto(st, 4, "1");
      Texto(st, 5, chave(nfe ? "55" : "57", id));
      Texto(st, 6, data(i));
      Texto(st, 7, "A");
      Texto(st, 8, data(i));
      // The amount is 10 + (i % 100000) / 100, e.g. i = 250 gives 12.5.
      sqlite3_bind_double(st, 9, 10 + (i % 100000) / 100.0);
      Texto(st, 10, "1" + Digitos(fornecedor, 7) + "000199");
      Texto(st, 11, Fornecedor(fornecedor));
      // The flags cycle with periods 2, 3 and 4, so every combination of them appears.
      Texto(st, 12, i % 2 ? "C" : "S");
      Texto(st, 13, tipo);
      Texto(st, 14, i % 3 ? "S" : "N");
      Texto(st, 15, i % 4 ? "C" : "P");
      Texto(st, 16, kInfoAdicional);
      Texto(st, 17, i % 2 ? "S" : "N");
      nota.Grava();
      for (int k = 0; nfe && k < 2; ++k) {
        sqlite3_stmt* it = *item;
        // Item ids are base * 10 + i * 2 + k, e.g. base 1000000, i = 3 and k = 1 give 10000007.
        // Each note's two items get consecutive ids.
        sqlite3_bind_int64(it, 1, base * 10 + i * 2 + k);
        sqlite3_bind_int64(it, 2, id);
        Texto(it, 3, "P" + std::to_string(1000 + (i + k) % 900));
        Texto(it, 4, "PRODUTO DE REVENDA " + std::to_string((i + k) % 900));
        sqlite3_bind_double(it, 5, 1 + k);
        sqlite3_bind_double(it, 6, 5.25);
        sqlite3_bind_double(it, 7, 5.25 * (1 + k));
        Texto(it, 8, "5102");
        // When parameter 9 is left unbound it goes in as NULL, because Grava cleared the bindings.
        if (k == 0 || i % 5) sqlite3_bind_int64(it, 9, 1);  // every fifth note has an item without a type
        item.Grava();
      }
    }
  };
  if (l.NFe) recebidos("N", l.PrimeiroId);
  // CT-e rows go into the same NFE table, so their ids start where the NF-e range ends.
  if (l.CTe) recebidos("C", l.PrimeiroId + l.Quantidade);

  if (l.NFSe) {
    Insercao nota(b,
                  "INSERT INTO NFS_TOMADOS (NFSTM_ID, NFSTM_FK_EMPRESA, NFSTM_NUMERO, NFSTM_SERIE, NFSTM_DATA_EMISSAO, "
                  "NFSTM_SITUACAO, NFSTM_DATA_CADASTRO, NFSTM_VALOR, NFSTM_CNPJ_EMIT, NFSTM_RAZAO_EMIT, NFSTM_COD_UF, "
                  "NFSTM_COD_MUNICIPIO, NFSTM__MUNICIPIO, NFSTM_COD_VERIFICACAO, NFSTM_OUTRAS_INFO) "
                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < l.Quantidade; ++i) {
      sqlite3_stmt* st = *nota;
      // These ids start again at PrimeiroId because this is a different table.
      sqlite3_bind_int64(st, 1, l.PrimeiroId + i);
      sqlite3_bind_int64(st, 2, l.Empresa);
      Texto(st, 3, std::to_string(20000 + i));
      Texto(st, 4, "A1");
      Texto(st, 5, data(i));
      // Rows with i % 40 == 39 get "C", one row in forty; all others get "R".
      Texto(st, 6, i % 40 == 39 ? "C" : "R");
      Texto(st, 7, data(i));
      sqlite3_bind_double(st, 8, 150 + i % 1000);
      Texto(st, 9, "2" + Digitos(i % 300, 7) + "000188");
      Texto(st, 10, "SERVICOS DE MANUTENCAO " + std::to_string(i % 300) + " LTDA");
      Texto(st, 11, "32");
      Texto(st, 12, "3205200");
      Texto(st, 13, "VILA VELHA");
      // The product is computed in 64 bits and its last 9 digits are kept, so each row gets a
      // different code.
      Texto(st, 14, Digitos(i * 7919LL, 9));
      Texto(st, 15, "SERVICO PRESTADO CONFORME CONTRATO. RETENCAO DE ISS NA FONTE.");
      nota.Grava();
    }
  }

  if (l.Emitidas) {
    Insercao nota(b,
                  "INSERT INTO NF_SAIDA (NFSAIDA_ID, NFSAIDA_FK_EMPRESA, NFSAIDA_NUMERO, NFSAIDA_CHAVE, "
                  "NFSAIDA_CNPJ_DEST, NFSAIDA_RAZAO_DEST, NFSAIDA_SITUACAO, NFSAIDA_DATA_EMISSAO, NFSAIDA_DATA_HORA, "
                  "NFSAIDA_SERIE, NFSAIDA_VALOR, NFSAIDA_INTEGRADO, NFSAIDA_XML_AUTORIZADO, NFSAIDA_SIT_NF_PELM) "
                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < l.Quantidade; ++i) {
      const std::int64_t id = l.PrimeiroId + i;
      // Blocks are added until the size plus 30 reaches TamanhoXmlEmitida. The closing tags then
      // take the XML close to that size, though not exactly to it.
      std::string xml = "<nfeProc versao=\"4.00\"><NFe><infNFe Id=\"NFe" + chave("55", id) + "\">";
      while (static_cast<int>(xml.size()) + 30 < l.TamanhoXmlEmitida) xml += "<det><prod>PRODUTO</prod></det>";
      xml += "</infNFe></NFe></nfeProc>";
      sqlite3_stmt* st = *nota;
      sqlite3_bind_int64(st, 1, id);
      sqlite3_bind_int64(st, 2, l.Empresa);
      Texto(st, 3, std::to_string(5000 + i));
      Texto(st, 4, chave("55", id));
      Texto(st, 5, "3" + Digitos(i % 900, 7) + "000177");
      Texto(st, 6, "CLIENTE ATACADISTA " + std::to_string(i % 900) + " S.A.");
      Texto(st, 7, "1");
      Texto(st, 8, data(i));
      Texto(st, 9, data(i));
      Texto(st, 10, "1");
      sqlite3_bind_double(st, 11, 99.9 + i % 5000);
      Texto(st, 12, "S");
      // The XML is stored as a blob, copied by SQLite before `xml` goes out of scope.
      sqlite3_bind_blob(st, 13, xml.data(), static_cast<int>(xml.size()), SQLITE_TRANSIENT);
      Texto(st, 14, i % 4 ? "C" : "P");
      nota.Grava();
    }
  }
  b.Executa("COMMIT");
}

}  // namespace testsupport
