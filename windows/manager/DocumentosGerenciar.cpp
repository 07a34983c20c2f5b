/*
 * Obtains the auxiliary documents (DANFE, DACTE, DANFSE) and the reports the server's report
 * service renders, and exports stored XML of notes to a folder. Each document kind maps through
 * Dados to a service path, a file suffix, a random-draw limit and a failure message, which
 * NomeArquivoDocumento, EnderecoDocumento, SolicitaDocumento and MensagemFalhaDocumento share.
 * Reports go through GeraRelatorio; when a spreadsheet is asked for, SalvaRelatorioExcel searches
 * the JSON reply for base64 "EXCEL" members and writes them under "Documents".
 * ExportaXMLSelecionadas loads each note's XML, writes it under its key, reports progress and
 * honours a stop flag between notes.
 */
#include "windows/manager/DocumentosGerenciar.h"

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "dfe/core/ChaveAcesso.h"
#include "platform/Errors.h"
#include "platform/Base64.h"
#include "platform/MemTable.h"
#include "platform/MemTableJson.h"
#include "platform/NomeSeguro.h"
#include "platform/Text.h"
#include "server/CNUtils.h"
#include "server/RestConexaoTrelvano.h"
#include "server/RestEntityTrelvano.h"
#include "server/ServerSettings.h"
#include "windows/manager/RepositorioGerenciar.h"

namespace gerenciar {

namespace fs = std::filesystem;

namespace {

struct TDadosDocumento {
  const char* caminho;  // the report service's path
  const char* sufixo;   // of the rendered file
  int limiteSorteio;
  const char* falha;
};

// Danfse, and any value not named in the switch, falls through to the danfse entry.
const TDadosDocumento& Dados(TDocumentoAuxiliar tipo) {
  static const TDadosDocumento danfe{"TdmReport/getDanfe", "-nfe.pdf", 45382478,
                                     "Não foi possível carregar o Danfe. Tenta novamente, mais tarde!"};
  static const TDadosDocumento dacte{"TdmReport/getDacte", "-cte.pdf", 87453824,
                                     "Não foi possível carregar o Dacte. Tenta novamente, mais tarde! "};
  static const TDadosDocumento danfse{"TdmReport/getDanfse", "-nfse.pdf", 45382478,
                                      "Não foi possível carregar o Danfse. Tenta novamente, mais tarde!"};
  switch (tipo) {
    case TDocumentoAuxiliar::Danfe: return danfe;
    case TDocumentoAuxiliar::Dacte: return dacte;
    case TDocumentoAuxiliar::Danfse: break;
  }
  return danfse;
}

// A report's spreadsheet, below "Documents".
fs::path NomeDaPlanilha(const std::string& nomeArquivo) { return nomeArquivo + ".xlsx"; }

// Finds every member "EXCEL" in document order and writes it as the
// report's spreadsheet, private as every file in "Documents"; false stops
// the walk.
bool SalvaMembrosExcel(const nlohmann::json& no, const std::string& nomeArquivo) {
  // Arrays and objects are walked in document order; scalars other than the EXCEL members are
  // ignored.
  if (no.is_array()) {
    for (const auto& item : no)
      if (!SalvaMembrosExcel(item, nomeArquivo)) return false;
    return true;
  }
  if (!no.is_object()) return true;
  for (auto it = no.begin(); it != no.end(); ++it) {
    if (platform::UpperCase(it.key()) == "EXCEL") {
      // A non-string value, bad base64 or a failed write returns false, which stops the whole
      // walk.
      if (!it.value().is_string()) return false;
      std::string bytes;
      if (!platform::TryDecodeBase64(it.value().get<std::string>(), bytes)) return false;
      try {
        // Every EXCEL member is written to the same file name.
        TCNUtils::GravaEmDocumentos(NomeDaPlanilha(nomeArquivo), bytes);
      } catch (const EVORuException&) {
        return false;
      }
    } else if (!SalvaMembrosExcel(it.value(), nomeArquivo)) {
      return false;
    }
  }
  return true;
}


}  // namespace

// Shares one static generator across threads under the mutex; the result lies in 0 to limite-1.
int Sorteia(int limite) {
  static std::mutex m;
  static std::mt19937 gerador{std::random_device{}()};
  std::lock_guard<std::mutex> lock(m);
  return std::uniform_int_distribution<int>(0, limite - 1)(gerador);
}

std::string NomeArquivoDocumento(TDocumentoAuxiliar tipo, const std::string& id) {
  // MD5 of the random draw followed by the id, so repeated requests for one document get different
  // names.
  return TCNUtils::geraMD5(std::to_string(Sorteia(Dados(tipo).limiteSorteio)) + id);
}

std::string NomeArquivoRelatorio(bool confirmadas) {
  const int primeiro = Sorteia(45382478);
  // Random number followed by the MD5 of a second draw; confirmadas only changes the second draw's
  // range.
  return std::to_string(primeiro) + TCNUtils::geraMD5(std::to_string(Sorteia(confirmadas ? 1804 : 418)));
}

std::string EnderecoBase(bool formaIP) { return TServerSettings::Load().DocumentsRoot(formaIP); }

std::string EnderecoDocumento(TDocumentoAuxiliar tipo, const std::string& idEmpresa, const std::string& nomeArquivo) {
  // A DACTE always uses the non-IP form of the base address; the other kinds follow the connection
  // flag.
  const bool formaIP = tipo != TDocumentoAuxiliar::Dacte && TRestConexaoTrelvano::getIniConexao();
  return EnderecoBase(formaIP) + TCNUtils::geraMD5(idEmpresa) + "/" + nomeArquivo + Dados(tipo).sufixo;
}

std::string EnderecoRelatorio(const std::string& idEmpresa, const std::string& nomeArquivo) {
  return EnderecoBase(TRestConexaoTrelvano::getIniConexao()) + TCNUtils::geraMD5(idEmpresa) + "/" + nomeArquivo +
         ".pdf";
}

std::string SolicitaDocumento(TDocumentoAuxiliar tipo, const std::string& id, const std::string& nomeArquivo) {
  TRestEntityTrelvano rest(Dados(tipo).caminho, false);
  switch (tipo) {
    case TDocumentoAuxiliar::Danfe: return rest.getDanfe(id, nomeArquivo);
    case TDocumentoAuxiliar::Dacte: return rest.getDacte(id, nomeArquivo);
    case TDocumentoAuxiliar::Danfse: break;
  }
  return rest.getDanfse(id, nomeArquivo);
}

std::string MensagemFalhaDocumento(TDocumentoAuxiliar tipo) { return Dados(tipo).falha; }

std::string MotivoFalha(const std::string& resposta) {
  std::string motivo = platform::Trim(resposta);
  // A JSON reply carries its reason in RESULT.
  const auto json = nlohmann::json::parse(motivo, nullptr, false);
  if (json.is_object() && json.contains("RESULT") && json["RESULT"].is_string())
    motivo = json["RESULT"].get<std::string>();
  // Prefixes are stripped in this order, each at most once. For example, "ERRO. ERRO: falha" loses
  // "ERRO. " and then "ERRO: ", leaving "falha".
  for (const char* prefixo : {"ERRO AO TRAZER DANFSE ", "ERRO AO TRAZER DANFE ", "ERRO AO TRAZER DACTE ",
                              "ERRO AO TRAZER RELATÓRIO ", "ERRO GET: ", "ERRO. ", "ERRO: "})
    if (motivo.rfind(prefixo, 0) == 0) motivo = platform::Trim(motivo.substr(std::string(prefixo).size()));
  return motivo.empty() ? "o servidor não respondeu." : motivo;
}

fs::path PastaRelatorios() { return TCNUtils::PastaDocumentos(); }

fs::path ArquivoExcel(const std::string& nomeArquivo) { return PastaRelatorios() / NomeDaPlanilha(nomeArquivo); }

TResultadoRelatorio GeraRelatorio(const TPedidoRelatorio& p) {
  const char* caminho = p.Confirmadas ? (p.Excel ? "TdmReport/GetRelatorioConfirmadasExcel" : "TdmReport/GetRelatorioConfirmadas")
                                      : (p.Excel ? "TdmReport/GetRelatorioSimplesExcel" : "TdmReport/GetRelatorioSimples");
  TResultadoRelatorio r;
  {
    TRestEntityTrelvano rest(caminho, false);
    r.Resposta = rest.getRelatorioConfirmadas(p.IdEmpresa, p.NomeArquivo, TCNUtils::adjustParameter(p.Select), p.De,
                                              p.Ate);
  }
  // For spreadsheets the result is the save outcome, not the server's reply, which stays in
  // Resposta.
  r.Resultado = p.Excel ? SalvaRelatorioExcel(p.NomeArquivo, r.Resposta) : r.Resposta;
  return r;
}

std::string SalvaRelatorioExcel(const std::string& nomeArquivo, const std::string& resposta) {
  // The workbook is looked for at every depth, level by level: a reply
  // nested deeper than any the server sends is refused before it is walked.
  if (platform::AninhamentoJson(resposta) > platform::kMaiorAninhamentoJson) return {};
  const auto json = nlohmann::json::parse(resposta, nullptr, false);
  if (json.is_discarded()) return {};
  // The walk's own result is not used; success is judged only by the file existing afterwards.
  SalvaMembrosExcel(json, nomeArquivo);
  std::error_code ec;
  return fs::is_regular_file(ArquivoExcel(nomeArquivo), ec) ? "Sucess:" : std::string();
}

std::string NomeXmlExportado(const std::string& chave) {
  // Only a 44-character key is read for its model; the code maps models "57" and "67" to
  // "-CTe.xml" and everything else to "-NFe.xml".
  const std::string modelo = chave.size() == 44 ? dfe::util::ModeloDaChave(chave) : std::string();
  return chave + (modelo == "57" || modelo == "67" ? "-CTe.xml" : "-NFe.xml");
}

TResultadoExportacao ExportaXMLSelecionadas(const std::vector<TNotaExportacao>& notas, const fs::path& pasta,
                                            std::chrono::milliseconds pausa, const std::atomic<bool>* parada,
                                            const std::function<void(int feitas, int total)>& progresso) {
  TResultadoExportacao r;
  // One table is reused for every note's load.
  platform::TMemTable tableViewXML;
  const auto parar = [parada] { return parada && parada->load(); };
  int feitas = 0;
  for (const auto& nota : notas) {
    // The stop flag is checked before each note, so the note being written always finishes first.
    if (parar()) {
      r.Parado = true;
      return r;
    }
    std::string erro;
    if (!CarregaXMLNota(tableViewXML, nota.Id, &erro)) {
      // A load failure that carries an error ends the whole export; one without an error only
      // marks the note as having no XML.
      if (!erro.empty()) {
        r.Ok = false;
        r.Erro = "não foi possível ler o XML da nota " + nota.Numero + ": " + MotivoFalha(erro);
        return r;
      }
      r.SemXML.push_back(nota.Numero);
      // Skipped notes still advance progress, so feitas reaches notes.size() on a full run.
      if (progresso) progresso(++feitas, static_cast<int>(notas.size()));
      continue;
    }
    std::string bytes;
    if (!platform::TryDecodeBase64(tableViewXML.FieldByName("NFEXML_ARQUIVO").AsString(), bytes)) {
      r.Ok = false;
      r.Erro = "o XML armazenado da nota " + nota.Numero + " está corrompido.";
      return r;
    }
    // The key is checked before it names a file, so an invalid key ends the export instead of
    // writing outside the folder.
    if (!platform::ChaveDeAcessoNoCaminho(nota.Chave, platform::kDigitosChaveDFe)) {
      r.Ok = false;
      r.Erro = "a nota " + nota.Numero + " não tem uma chave de acesso válida.";
      return r;
    }
    const fs::path arquivo = pasta / NomeXmlExportado(nota.Chave);
    std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream state is checked after close, so a failed flush also ends the export with an
    // error.
    if (!out) {
      r.Ok = false;
      r.Erro = "não foi possível gravar " + arquivo.string() + ".";
      return r;
    }
    ++r.Gravados;
    if (progresso) progresso(++feitas, static_cast<int>(notas.size()));
    // The pause between files, cut short by a stop.
    for (auto resta = pausa; resta.count() > 0 && !parar(); resta -= std::chrono::milliseconds(20))
      std::this_thread::sleep_for(std::min(resta, std::chrono::milliseconds(20)));
  }
  return r;
}

}  // namespace gerenciar
