#include "app/CopiaXMLFornecedor.h"

#include <system_error>

#include "admin/GravacaoCentral.h"
#include "platform/ArquivoSecreto.h"
#include "server/RestEntityTrelvano.h"
#include "windows/download/PastasXML.h"

namespace app {

namespace fs = std::filesystem;
using platform::TFieldType;

TCopiaXMLFornecedor::TCopiaXMLFornecedor(std::atomic<bool>& CopiandoXML) : copiando_(CopiandoXML) {}

TCopiaXMLFornecedor::~TCopiaXMLFornecedor() {
  interromper_ = true;
  tarefa_.Aguarda({});
}

bool TCopiaXMLFornecedor::Inicia(const std::string& pasta, const std::string& idEmpresa) {
  std::error_code ec;
  if (pasta.empty() || idEmpresa.empty() || !fs::is_directory(fs::path(pasta), ec)) return false;
  interromper_ = false;
  // The flag is set before the thread starts, so an activation clicked at
  // once is refused already.
  bool livre = false;
  if (!copiando_.compare_exchange_strong(livre, true)) return false;
  // No copy is doing its work; the last one's thread may still be ending
  // after clearing the flag: it is waited for, or the start would be refused.
  tarefa_.Aguarda({});
  const bool iniciada = tarefa_.Inicia([this, pasta, idEmpresa] { CopiaXMLFornecedor(pasta, idEmpresa); });
  if (!iniciada) copiando_ = false;
  return iniciada;
}

void TCopiaXMLFornecedor::Aguarda(const std::function<void()>& processa) { tarefa_.Aguarda(processa); }

int TCopiaXMLFornecedor::CopiaXMLFornecedor(const fs::path& pasta, const std::string& idEmpresa) {
  std::error_code ec;
  if (!fs::is_directory(pasta, ec)) return 0;
  copiando_ = true;
  int marcadas = 0;
  try {
    admin::DeclaraCampos(tableNFECopiaXML, {{"NFE_ID", TFieldType::ftInteger},
                                            {"NFE_NUMERO", TFieldType::ftString},
                                            {"NFE_DATA_EMISSAO", TFieldType::ftDateTime},
                                            {"NFE_CNPJ_EMIT", TFieldType::ftString},
                                            {"NFE_RAZAO_EMIT", TFieldType::ftString},
                                            {"NFE_INTEGRADO", TFieldType::ftString},
                                            {"NFEXML_ARQUIVO", TFieldType::ftBlob},
                                            {"NFE_CHAVE", TFieldType::ftString}});
    {
      TRestEntityTrelvano rest("NFE", "NFE_ID", false);
      admin::LeTabela(rest,
                      tableNFECopiaXML,
                      "SELECT NFE_ID,NFE_NUMERO,NFE_DATA_EMISSAO,NFE_CNPJ_EMIT,NFE_RAZAO_EMIT,NFE_INTEGRADO,"
                      "NFEXML_ARQUIVO,NFE_CHAVE FROM dbo.NFE INNER JOIN NFE_XML ON(NFEXML_FK_NFE = NFE_ID) "
                      "WHERE NFE.NFE_FK_EMPRESA = " +
                          idEmpresa + "  AND NFE_INTEGRADO = 'N'");
    }
    if (admin::PrimeiroInteiro(tableNFECopiaXML, "NFE_ID") > 0) {
      auto& t = tableNFECopiaXML;
      for (t.First(); !t.Eof() && !interromper_; t.Next()) {
        const std::string razao = t.FieldByName("NFE_RAZAO_EMIT").AsString();
        const std::string chave = t.FieldByName("NFE_CHAVE").AsString();
        if (razao.empty() || chave.empty() || t.FieldByName("NFEXML_ARQUIVO").IsNull()) continue;
        fs::path arquivo;
        try {
          arquivo = download::ArquivoFornecedor(pasta, chave, razao);
        } catch (const platform::ENomeInseguro&) {
          // A key or issuer name that cannot name a file: that note stays
          // unmarked, and the others are copied.
          continue;
        }
        // Written whole and on the disk before the note is marked: once
        // marked it is never copied again.
        platform::GravarArquivoInteiro(arquivo, t.FieldByName("NFEXML_ARQUIVO").AsBytes(), true);
        MarcaNFeIntegrada(t.FieldByName("NFE_ID").AsString());
        ++marcadas;
      }
    }
  } catch (const std::exception&) {
    // A failed copy ends without a message; notes already marked stay so.
  }
  copiando_ = false;
  return marcadas;
}

void TCopiaXMLFornecedor::MarcaNFeIntegrada(const std::string& id) {
  try {
    admin::DeclaraCampos(TableUpdateNFE, {{"NFE_ID", TFieldType::ftInteger}, {"NFE_INTEGRADO", TFieldType::ftString, 1}});
    TRestEntityTrelvano rest("NFE", "NFE_ID", false);
    admin::LeTabela(rest, TableUpdateNFE, "SELECT NFE_ID,NFE_INTEGRADO FROM dbo.NFE WHERE NFE_ID = " + id);
    if (admin::PrimeiroInteiro(TableUpdateNFE, "NFE_ID") <= 0) return;
    TableUpdateNFE.Edit();
    TableUpdateNFE.FieldByName("NFE_INTEGRADO").SetAsString("S");
    TableUpdateNFE.Post();
    rest.post(TableUpdateNFE, id);
  } catch (const std::exception&) {
    // The mark is retried by the next activation's copy.
  }
}

}  // namespace app
