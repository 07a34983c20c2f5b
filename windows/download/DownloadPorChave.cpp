/*
 * Fetches NF-e and CT-e XML by access key. Each path first validates the key; the NF-e request
 * also stops early on run-wide blocks (excessive use, a service that did not answer), then
 * configures the component. A request to the service reserves a slot of the hour's budget first.
 * Success is judged by the file the component leaves at its download path. Carrega copies that
 * file to the supplier folder and to each copy directory, then hands the bytes to the caller. The
 * NSU variant looks for a file the consult already wrote, and asks by key only on its second pass.
 */
#include "windows/download/DownloadPorChave.h"

#include <system_error>

#include "platform/ArquivoSecreto.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "windows/download/PastasXML.h"

namespace download {
namespace fs = std::filesystem;

namespace {

const char* OQueChave(bool nfe) { return nfe ? "chave de acesso da nf-e" : "chave de acesso do ct-e"; }

}  // namespace

// Only ENomeInseguro is turned into a logged refusal; any other exception reaches the caller.
bool TDownloadPorChave::ChaveAceita(const std::string& Chave, bool nfe) {
  try {
    platform::ExigeChaveDeAcesso(Chave, platform::kDigitosChaveDFe, OQueChave(nfe));
    return true;
  } catch (const platform::ENomeInseguro& e) {
    ctx_.AdicionaLog(std::string("erro. documento não baixado: ") + e.what());
    return false;
  }
}

fs::path TDownloadPorChave::ArquivoBaixado(const fs::path& pasta, const std::string& Chave, bool nfe) {
  // The file name comes from the key and the suffix "-nfe.xml" or "-cte.xml".
  return ArquivoDaChave(pasta, Chave, platform::kDigitosChaveDFe, nfe ? "-nfe.xml" : "-cte.xml", OQueChave(nfe));
}

void TDownloadPorChave::Copias(const fs::path& arquivo, const std::string& bytes, const std::string& Chave,
                               const std::string& RazaoEmitente, bool nfe) {
  const std::string nome = arquivo.string();
  std::vector<std::string> pastas;
  // A failure in the supplier copy or in reading the copy directories ends all copying. A failure
  // in one directory below affects only that directory.
  try {
    const std::string& raiz = ctx_.Dados.COnfigPathXMLFornecedor;
    // The supplier copy is written only when both the root folder and the issuer's name are
    // non-empty.
    if (!raiz.empty() && !RazaoEmitente.empty())
      platform::GravarArquivoInteiro(ArquivoFornecedor(raiz, Chave, RazaoEmitente), bytes, true);
    pastas = ctx_.Repositorio.DiretoriosCopia(nfe ? TFamiliaDFe::NFe : TFamiliaDFe::CTe);
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(std::string("erro. Ocorreu um erro ao localizar diretorio de copia do xml ") +
                     (nfe ? "nfe. " : "cte. ") + platform::TextoDaFalha(e));
    return;
  }
  for (const auto& pasta : pastas) {
    try {
      const fs::path copia = fs::path(pasta) / arquivo.filename();
      // A CT-e copy already there is never overwritten: the copy fails and
      // the failure line below says the file exists (the consult reads CT-e
      // again after its rewind of the NSU). One that holds no document is
      // not there.
      if (!nfe && DocumentoGravado(copia))
        throw fs::filesystem_error("cópia", copia, std::make_error_code(std::errc::file_exists));
      platform::GravarArquivoInteiro(copia, bytes, true);
      ctx_.AdicionaLog("Copia de Arquivo realizada [" + nome + "]");
    } catch (const std::exception& e) {
      ctx_.AdicionaLog("*** ERRO *** - Ocorreu Erro ao gravar cópia do arquivo [" + nome + "]\n" +
                       platform::TextoDaFalha(e));
    }
  }
}

// Always true: a failed copy is only logged, and the caller still gets the document.
bool TDownloadPorChave::Carrega(const fs::path& arquivo, std::string documento, std::string& Stream,
                                const std::string& Chave, const std::string& RazaoEmitente, bool nfe) {
  Copias(arquivo, documento, Chave, RazaoEmitente, nfe);
  Stream = std::move(documento);
  return true;
}

bool TDownloadPorChave::BaixaXMLPorChave(std::string& Stream, const std::string& Chave,
                                         const std::string& RazaoEmitente) {
  auto& nfe = *ctx_.Componentes.NFeDownload;
  // Reset first, so every early refusal below leaves 0, not an earlier request's status.
  ultimoCStat_ = 0;
  if (!ChaveAceita(Chave, true)) return false;
  if (ctx_.ConsumoIndevidoNFe) {
    ctx_.AdicionaLog("consumo indevido registrado nesta consulta. download da nf-e não solicitado: " + Chave);
    return false;
  }
  // A service that did not answer is not asked again in this run: no call
  // of the hour's budget goes to it.
  if (ctx_.SemResposta(TServicoNFe::DownloadPorChave)) {
    ctx_.AdicionaLog("o serviço de download da sefaz não respondeu nesta consulta. download da nf-e não solicitado: " +
                     Chave);
    return false;
  }
  if (!configurador_.ConfiguraComponenteNFe(nfe)) return false;
  ctx_.AdicionaLog("configurando dados para download da nf-e: " + Chave);
  const fs::path arquivo = ArquivoBaixado(nfe.Configuracao().PathDownload, Chave, true);
  ctx_.AdicionaLog("configurando dados para download do arquivo xml pelo chave NF-e. chave nf-e. " + Chave);
  ctx_.AdicionaLog("");
  // Up to three requests, each preceded by its own budget reservation. The loop leaves early on a
  // downloaded file, a spent budget or any exception.
  for (int tentativa = 1; tentativa <= 3; ++tentativa) {
    ctx_.AdicionaLog("iniciando tentantiva de download junto a receita federal.");
    try {
      if (!ctx_.Orcamento.Reserva(ctx_.Dados.EmpresaAtivaID, ctx_.Agora())) {
        ctx_.AdicionaLog("Total 20 notas já baixadas dentro de uma hora. Consultar novamente após uma hora!");
        return false;
      }
    } catch (const std::exception& e) {
      // Without the count no call is made: the limit of the hour may be spent.
      ctx_.AdicionaLog(std::string("erro. não foi possível consultar no servidor o limite de downloads da hora. "
                                   "download não solicitado: ") +
                       Chave + ". " + e.what());
      return false;
    }
    try {
      auto ret = nfe.DistribuicaoDFePorChaveNFe(ctx_.CodigoUF(), ctx_.CNPJ(), Chave);
      ultimoCStat_ = ret.cStat;
      ctx_.AdicionaLog("VERIFICANDO LIBERAÇÃO DO DOWNLOAD. ");
      // Success is the file at the download path, whatever ret.cStat holds.
      if (auto documento = DocumentoGravado(arquivo)) {
        ctx_.AdicionaLog("download liberado...");
        return Carrega(arquivo, std::move(*documento), Stream, Chave, RazaoEmitente, true);
      }
      ctx_.AdicionaLog("");
      ctx_.AdicionaLog("download não liberado. iniciando uma nova tentativa.");
    } catch (const std::exception& e) {
      if (auto* s = dynamic_cast<const EServicoDFe*>(&e)) {
        ultimoCStat_ = s->cStat();
        // 656 sets the run-wide flag, so every later call is refused at the ConsumoIndevidoNFe
        // check without a request.
        if (s->cStat() == 656) ctx_.ConsumoIndevidoNFe = true;
      }
      // A message containing "INATIVO" in any letter case gets the out-of-service lines instead of
      // the error text.
      if (platform::AnsiUpperCase(e.what()).find("INATIVO") != std::string::npos) {
        ctx_.AdicionaLog(" ");
        ctx_.AdicionaLog("SEFAZ FORA DE OPERAÇÃO. TENTE NOVAMENTE MAIS TARDE.");
        ctx_.AdicionaLog(" ");
      } else {
        ctx_.AdicionaLog(std::string("erro. não foi possível fazer download do arquivo xml nf-e. ") + e.what());
      }
      ctx_.AdicionaLog("Chave: " + Chave);
      ctx_.AdicionaLog("tentativa download: " + std::to_string(tentativa + 1));
      // Only failures that SemRespostaDoServico accepts block the service for the rest of the run;
      // others block nothing.
      if (SemRespostaDoServico(e)) ctx_.RegistraSemResposta(TServicoNFe::DownloadPorChave, e);
      return false;
    }
  }
  return false;
}

bool TDownloadPorChave::BaixaXMLConsultaNSU(std::string& Stream, const std::string& Chave,
                                            const std::string& RazaoEmitente) {
  ctx_.AdicionaLog("configurando dados para download do arquivo xml. chave nf-e. " + Chave);
  if (!ChaveAceita(Chave, true)) return false;
  // The path comes from the consult component's configuration, where the NSU consult left its
  // files, not from the download component's.
  const fs::path arquivo = ArquivoBaixado(ctx_.Componentes.NFeConsulta->Configuracao().PathDownload, Chave, true);
  for (int tentativa = 1; tentativa <= 3; ++tentativa) {
    ctx_.AdicionaLog("VERIFICANDO, LIBERAÇÃO DO DOWNLOAD PELA RECEITA FEDERAL.");
    // Passes 1 and 3 only look for the file. Pass 2 asks by key, which may itself send up to three
    // requests.
    if (tentativa == 2) {
      if (BaixaXMLPorChave(Stream, Chave, RazaoEmitente)) return true;
      // The service did not answer: it released nothing, and nothing came.
      if (ctx_.SemResposta(TServicoNFe::DownloadPorChave)) return false;
      ctx_.AdicionaLog("download não liberado. aguardar nova consultar.");
      continue;
    }
    if (auto documento = DocumentoGravado(arquivo)) {
      ctx_.AdicionaLog("download realizado com sucesso.");
      return Carrega(arquivo, std::move(*documento), Stream, Chave, RazaoEmitente, true);
    }
    ctx_.AdicionaLog("download não liberado, iniciando nova tentativa: " + std::to_string(tentativa + 1));
  }
  return false;
}

bool TDownloadPorChave::BaixaXMLCTePorChave(std::string& Stream, const std::string& Chave,
                                            const std::string& RazaoEmitente) {
  auto& cte = *ctx_.Componentes.CTeDownload;
  // Unlike the NF-e path, this one checks neither the excessive-use flag nor the service's answer
  // state.
  if (!ChaveAceita(Chave, false)) return false;
  if (!configurador_.ConfiguraComponenteCTe(cte)) return false;
  ctx_.AdicionaLog("configurando dados para download do arquivo xml. chave ct-e. " + Chave);
  const fs::path arquivo = ArquivoBaixado(cte.Configuracao().PathDownload, Chave, false);
  try {
    // This loop sends no request: it reads the file up to three times and copies it when found.
    // Exceptions from the read or from Carrega are logged as a failed download.
    for (int tentativa = 1; tentativa <= 3; ++tentativa) {
      ctx_.AdicionaLog("COMUNICANDO COM A SEFAZ - AGUARDANDO RETORNO DA SEFAZ");
      if (auto documento = DocumentoGravado(arquivo)) {
        ctx_.AdicionaLog("tentativa download = " + std::to_string(tentativa));
        return Carrega(arquivo, std::move(*documento), Stream, Chave, RazaoEmitente, false);
      }
    }
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(std::string("erro. não foi possível fazer download do arquivo xml ct-e. ") + e.what());
    ctx_.AdicionaLog("Chave: " + Chave);
    return false;
  }
  return false;
}

}  // namespace download
