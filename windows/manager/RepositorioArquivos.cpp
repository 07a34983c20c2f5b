/*
 * Uploads the chosen files to the server's file repository and summarises the run.
 * ImportaXMLRepositorio takes the files in order. It skips names without a .xml extension, reads
 * each file whole, and calls Envia up to kTentativas times. Between attempts Espera pauses for a
 * time that a stop can cut short. It reports each step to the progress object and tallies stored,
 * failed and ignored files in the result, which MensagemFinal then turns into the user's message.
 * The interrupt flag is read before each file and during each pause.
 */
#include "windows/manager/RepositorioArquivos.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/DateTime.h"
#include "platform/Text.h"
#include "server/RestEntityTrelvano.h"

namespace manager {

using platform::TFieldType;

namespace {

// A server reply as a short reason: the first line, at most 200 characters.
std::string Motivo(const std::string& resposta) {
  std::string m = platform::Trim(resposta);
  const auto fim = m.find_first_of("\r\n");
  if (fim != std::string::npos) {
    std::string resto = platform::Trim(m.substr(fim));
    m = platform::Trim(m.substr(0, fim));
    // When the first line is blank, the next line is taken instead.
    if (m.empty()) m = resto.substr(0, resto.find_first_of("\r\n"));
  }
  // A single 250-character line becomes its first 200 characters plus "...", which is 203
  // characters.
  if (m.size() > 200) m = m.substr(0, 200) + "...";
  return m.empty() ? "o servidor não respondeu" : m;
}

bool LeArquivo(const std::filesystem::path& arquivo, std::string& conteudo) {
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) return false;
  // The file is read as binary, so its bytes are sent unchanged. A failed open or a stream left
  // bad counts as unreadable.
  conteudo.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

TRepositorioArquivos::TRepositorioArquivos(std::string empresaID, std::chrono::milliseconds pausa)
    : empresaID_(std::move(empresaID)), pausa_(pausa) {}

void TRepositorioArquivos::DefineCampos(platform::TMemTable& t) {
  auto& d = t.FieldDefs();
  d.Clear();
  d.Add("REP_ID", TFieldType::ftInteger);
  d.Add("REP_FK_EMP", TFieldType::ftInteger);
  d.Add("REP_ARQUIVO", TFieldType::ftBlob);
  d.Add("REP_DATA_INCLUSAO", TFieldType::ftDateTime);
  d.Add("REP_INTEGRADO", TFieldType::ftWideString, 2);
  d.Add("REP_NOME_ARQIVO", TFieldType::ftWideString, 150);
  d.Add("REP_EXT", TFieldType::ftWideString, 10);
}

// Returns an empty string on success, or otherwise a short reason.
std::string TRepositorioArquivos::Envia(const std::filesystem::path& arquivo, const std::string& conteudo,
                                        TEnvio& envio) {
  TRestEntityTrelvano rest("REPOSITORIO_ARQUIVOS", "REP_ID", false);
  // The id is taken once per file: an attempt after one whose answer was
  // lost sends the same row again, which the server keeps once.
  if (envio.id < 1) {
    envio.id = rest.getID("GERA_ID_REPOSITORIO");
    if (envio.id < 1) return "não foi possível obter o código do registro no servidor";
    // The inclusion time is also fixed once, so every retry sends an identical row.
    envio.inclusao = platform::Now();
  }
  platform::TMemTable tableRepositorio;
  DefineCampos(tableRepositorio);
  tableRepositorio.Open();
  tableRepositorio.Append();
  tableRepositorio.FieldByName("REP_ID").SetAsInteger(envio.id);
  tableRepositorio.FieldByName("REP_FK_EMP").SetAsString(empresaID_);
  tableRepositorio.FieldByName("REP_ARQUIVO").SetAsBytes(conteudo);
  tableRepositorio.FieldByName("REP_DATA_INCLUSAO").SetAsDateTime(envio.inclusao);
  tableRepositorio.FieldByName("REP_INTEGRADO").SetAsString("N");
  tableRepositorio.FieldByName("REP_NOME_ARQIVO").SetAsString(arquivo.filename().string());
  // The extension keeps its dot, for example ".xml".
  tableRepositorio.FieldByName("REP_EXT").SetAsString(arquivo.extension().string());
  tableRepositorio.Post();
  const std::string resposta = rest.put(tableRepositorio);
  if (resposta.find("Sucess:") != std::string::npos) return {};
  return Motivo(resposta);
}

bool TRepositorioArquivos::Espera(const std::atomic<bool>& interromper) const {
  const auto fim = std::chrono::steady_clock::now() + pausa_;
  while (std::chrono::steady_clock::now() < fim) {
    if (interromper) return false;
    // The wait sleeps in slices of at most 50 ms, so a stop is noticed within about that time.
    // With a zero pause the loop never runs.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        std::chrono::milliseconds(50), fim - std::chrono::steady_clock::now()));
  }
  return !interromper;
}

TResultadoUpload TRepositorioArquivos::ImportaXMLRepositorio(const std::vector<std::string>& arquivos,
                                                             IProgressoUpload& progresso,
                                                             const std::atomic<bool>& interromper) {
  TResultadoUpload r;
  // Escolhidos counts every name given, non-XML ones included.
  r.Escolhidos = static_cast<int>(arquivos.size());
  for (const std::string& nome : arquivos) {
    // Files left after a stop are counted neither as failed nor as ignored.
    if (interromper) {
      r.Interrompido = true;
      break;
    }
    const std::filesystem::path arquivo(nome);
    // The extension is compared in upper case, so ".xml" and ".Xml" both pass. A name with no
    // extension is ignored.
    if (platform::UpperCase(arquivo.extension().string()) != ".XML") {
      r.Ignorados.push_back(nome);
      continue;
    }
    try {
      progresso.Rotulo("Fazendo upload do arquivo: " + nome);
      std::string conteudo;
      if (!LeArquivo(arquivo, conteudo)) {
        r.Falhas.push_back({nome, "não foi possível ler o arquivo"});
        r.UltimoArmazenado = false;
        continue;
      }
      std::string motivo;
      TEnvio envio;
      for (int tentativa = 1; tentativa <= kTentativas; ++tentativa) {
        if (tentativa > 1) {
          progresso.Rotulo("Erro ao fazer upload: " + nome + " - Nova tentativa.");
          // A stop during the pause ends the retries and keeps the last reason, so the file counts
          // as failed.
          if (!Espera(interromper)) break;
        }
        motivo = Envia(arquivo, conteudo, envio);
        if (motivo.empty()) break;
      }
      if (motivo.empty()) {
        ++r.Armazenados;
        r.UltimoArmazenado = true;
        // Progress advances only for stored files, not for failed or ignored ones.
        progresso.Avanca();
      } else {
        r.Falhas.push_back({nome, motivo});
        r.UltimoArmazenado = false;
      }
    } catch (const std::exception& e) {
      // An exception from reading or sending, such as from getID, is recorded for that file only,
      // and the loop goes on.
      r.Falhas.push_back({nome, e.what()});
      r.UltimoArmazenado = false;
    }
  }
  // A stop raised after the last file was handled still marks the run as interrupted.
  if (interromper) r.Interrompido = true;
  return r;
}

std::string TRepositorioArquivos::MensagemFinal(const TResultadoUpload& r) {
  // Only XML files are counted. With 5 chosen, 1 ignored and 3 stored, the message reads "3 de 4".
  const int xml = r.Escolhidos - static_cast<int>(r.Ignorados.size());
  std::ostringstream m;
  // The short form is used only when every XML file was stored with no failure and no stop.
  if (r.Armazenados == xml && r.Falhas.empty() && !r.Interrompido)
    m << "Upload concluído: " << r.Armazenados << " arquivo(s) armazenado(s) no repositório.";
  else
    m << "Upload concluído: " << r.Armazenados << " de " << xml << " arquivo(s) armazenado(s) no repositório.";
  if (!r.Falhas.empty()) {
    m << "\n\nNão foi possível enviar:";
    for (const auto& f : r.Falhas) m << "\n" << f.Arquivo << " - " << f.Motivo;
  }
  if (!r.Ignorados.empty()) {
    m << "\n\nIgnorados (não são arquivos .xml):";
    for (const auto& i : r.Ignorados) m << "\n" << i;
  }
  if (r.Interrompido) m << "\n\nUpload interrompido pelo usuário.";
  return m.str();
}

}  // namespace manager
