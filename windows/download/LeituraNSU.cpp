/*
 * Holds a consult by NSU at a document it cannot handle, and keeps the working NSU that the NF-e
 * and CT-e consults share. TRetencaoLeitura pairs the family's record functions (Existe and Grava,
 * built by RegistroDaFamilia) with a TRetencaoNSU counter kept in retencao_nsu.ini in the company
 * folder. RegistraNSU and Ilegivel decide whether a document passes. When one is held, Retem
 * stores its key and reason, and RegistraRetencao later logs them, counts the stop and records the
 * step's failure. GravaNSUAtual stores the working NSU and only then tells the counter it was
 * reached.
 */
#include "windows/download/LeituraNSU.h"

#include <algorithm>
#include <utility>

#include "dfe/nfe/NSU.h"
#include "platform/NomeSeguro.h"

namespace download {
namespace {

// The reason of a reading error, without the reader's own words in front
// ("Documento NSU n não pôde ser lido: ", "documento do NSU n: ").
std::string MotivoIlegivel(const std::string& erro) {
  // For example, "Documento NSU 5 não pôde ser lido: tag ausente" gives "tag ausente". A text with
  // no ": ", or with nothing after it, is returned whole.
  const auto dois = erro.find(": ");
  return dois != std::string::npos && dois + 2 < erro.size() ? erro.substr(dois + 2) : erro;
}

// What the NSU record keeps of it: the 44 characters of the key column, cut
// on a character boundary.
std::string ErroParaRegistro(const std::string& erro) {
  std::string texto = MotivoIlegivel(erro);
  if (texto.size() <= 44) return texto;
  std::size_t corte = 44;
  while (corte > 0 && (static_cast<unsigned char>(texto[corte]) & 0xC0) == 0x80) --corte;
  return texto.substr(0, corte);
}

}  // namespace

// ---- The stop at a document -------------------------------------------------------------------

TRetencaoLeitura::TRetencaoLeitura(TContextoConsulta& ctx, TRegistroNSU registro)
    : ctx_(ctx), registro_(std::move(registro)), retencao_(ctx.PastaEmpresa() / "retencao_nsu.ini") {}

void TRetencaoLeitura::Retem(const std::string& chave, const std::string& motivo) {
  // Only remembered here; RegistraRetencao reads both values when the batch stops. A later Retem
  // overwrites them.
  chaveRetida_ = chave;
  motivoRetencao_ = motivo;
}

bool TRetencaoLeitura::RegistraNSU(const std::string& nsuTexto, const std::string& chave) {
  try {
    // A NSU text that is not a number is passed as -1. The family records built in
    // RegistroDaFamilia ignore the number and look up the text.
    if (registro_.Existe(nsuTexto, dfe::LerNSU(nsuTexto).value_or(-1), chave)) return true;
  } catch (const std::exception& e) {
    // A read that failed says nothing about the record: writing it now could
    // record the NSU twice, so the document waits for the next consult.
    ctx_.AdicionaLog(registro_.ErroLeitura + chave + ". " + e.what());
    Retem(chave, e.what());
    return false;
  }
  try {
    // A newly recorded document gets return code "1", unlike the kRetornoIlegivel code used for
    // documents passed unread.
    registro_.Grava(dfe::NSUParaInteiro(nsuTexto), chave, "1");
    return true;
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(registro_.ErroGravacao + e.what());
    Retem(chave, e.what());
    return false;
  }
}

bool TRetencaoLeitura::Ilegivel(const std::string& nsuTexto, int64_t nsu, const std::string& erro) {
  ctx_.AdicionaLog("erro. documento com nsu " + nsuTexto + " não pôde ser lido: " + MotivoIlegivel(erro));
  // The trimmed error goes in the key column, so the next consult's Existe lookup finds the same
  // text and passes the document without holding it again.
  const std::string registro = ErroParaRegistro(erro);
  try {
    // Passed in an earlier consult (and recorded then): not held again.
    if (registro_.Existe(nsuTexto, nsu, registro)) {
      ctx_.AdicionaLog("documento já registrado como ilegível no controle de nsu. consulta segue.");
      return true;
    }
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(registro_.ErroLeitura + registro + ". " + e.what());
    // The key is empty here, so the log of a repeated stop names only the NSU; the reason keeps
    // the full reader error.
    Retem({}, erro);
    return false;
  }
  // With kConsultasRetido at 3, the document is held when Consultas gives 0 or 1 earlier stops,
  // and passed when it gives 2, since this consult is then the third.
  if (retencao_.Consultas(registro_.Secao, nsu) + 1 < kConsultasRetido) {
    Retem({}, erro);
    return false;
  }
  try {
    registro_.Grava(nsu, registro, kRetornoIlegivel);
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(registro_.ErroGravacao + e.what());
    Retem({}, erro);
    return false;
  }
  ctx_.AdicionaLog("documento com nsu " + nsuTexto + " ignorado após " + std::to_string(kConsultasRetido) +
                   " consultas seguidas sem leitura. registrado no controle de nsu: " + registro);
  return true;
}

void TRetencaoLeitura::RegistraRetencao(const std::string& nsuTexto, int64_t nsu, int64_t nsuAtual) {
  // Registra gives the count that includes this consult, which the warning below compares with
  // kConsultasRetido.
  const int consultas = retencao_.Registra(registro_.Secao, nsu, motivoRetencao_);
  ctx_.AdicionaLog("consulta " + registro_.Consulta + " encerrada no nsu " + std::to_string(nsuAtual) +
                   ". o documento com nsu " + nsuTexto + " será lido novamente na próxima consulta.");
  // The documents after it were not read: the run does not end as concluded.
  ctx_.RegistraFalhaEtapa("consulta " + registro_.Consulta,
                          "encerrada no NSU " + std::to_string(nsuAtual) + ": o documento com NSU " + nsuTexto +
                              " não pôde ser lido (" + motivoRetencao_ + ") e será lido novamente na próxima consulta.");
  // From the third consecutive stop on, each consult repeats the warning, adding the key only when
  // Retem received one.
  if (consultas >= kConsultasRetido)
    ctx_.AdicionaLog("atenção: há " + std::to_string(consultas) +
                     " consultas seguidas a leitura para no documento com nsu " + nsuTexto +
                     (chaveRetida_.empty() ? std::string() : ", chave " + chaveRetida_) +
                     ". motivo: " + motivoRetencao_);
}

// Runs only from GravaNSUAtual, after the working NSU was stored.
void TRetencaoLeitura::Alcancado(int64_t nsu) { retencao_.Alcancado(registro_.Secao, nsu); }

// ---- The consult by last NSU ------------------------------------------------------------------

namespace {

// Existe ignores the numeric NSU and looks up the text as the reply wrote it; Grava passes the NSU
// to the repository as a double. Both lambdas hold ctx by reference.
TRetencaoLeitura::TRegistroNSU RegistroDaFamilia(TContextoConsulta& ctx, TFamiliaDFe familia) {
  const bool nfe = familia == TFamiliaDFe::NFe;
  TRetencaoLeitura::TRegistroNSU r;
  r.Secao = nfe ? "NFe" : "CTe";
  r.Consulta = nfe ? "NF-e" : "CT-e";
  r.ErroLeitura = nfe ? "ERRO AO OBTER NSU COM A CHAVE: " : "ERRO AO OBTER NSUCTE COM A CHAVE: ";
  r.ErroGravacao = nfe ? "ERRO. NÃO FOI POSSIVEL GRAVAR NSU DA NFE. " : "ERRO. NÃO FOI POSSIVEL GRAVAR NSU DA CTE. ";
  r.Existe = [&ctx, familia](const std::string& nsuTexto, int64_t, const std::string& chave) {
    return ctx.Repositorio.ExisteNSU(familia, nsuTexto, chave);
  };
  r.Grava = [&ctx, familia](int64_t nsu, const std::string& chave, const std::string& retorno) {
    ctx.Repositorio.GravaNSU(familia, static_cast<double>(nsu), chave, retorno, ctx.Agora());
  };
  return r;
}

}  // namespace

TLeituraNSU::TLeituraNSU(TContextoConsulta& ctx, TFamiliaDFe familia)
    : ctx_(ctx), familia_(familia), retencao_(ctx, RegistroDaFamilia(ctx, familia)) {}

double TLeituraNSU::Inicia() {
  // Reset on every Inicia, so a consult never starts from the previous one's working NSU or start
  // date.
  NSUAtual_ = 0;
  DataInicioConsulta_ = 0;
  double guardado = 0;
  auto& cfg = ctx_.ConfigEmpresa;
  // Without a loaded configuration or any row, both the start date and the returned NSU stay 0.
  if (ctx_.ConfigCarregada && cfg.RecordCount() > 0) {
    cfg.First();
    if (auto* f = cfg.FindField("CONFIG_DATA_INICIO_CONSULTA")) DataInicioConsulta_ = f->AsDateTime();
    // NF-e and CT-e read different columns, with the CT-e column name spelled as written.
    if (auto* f = cfg.FindField(familia_ == TFamiliaDFe::NFe ? "CONFIG_ULT_NSU" : "CONFIG_UTL_NSU_CTE"))
      guardado = f->AsFloat();
  }
  return guardado;
}

TLeituraNSU::TResultado TLeituraNSU::Retem(const std::string& chave, const std::string& motivo) {
  retencao_.Retem(chave, motivo);
  return TResultado::Retem;
}

bool TLeituraNSU::RegistraNSU(const TDocumentoDistribuido& doc, const std::string& chave) {
  return retencao_.RegistraNSU(doc.NSU, chave);
}

TLeituraNSU::TResultado TLeituraNSU::DocumentoIlegivel(const TDocumentoDistribuido& doc) {
  // A NSU text that is no number is counted at the NSU after the one reached. For example, with
  // NSUAtual_ at 120, the stop is counted at 121.
  return retencao_.Ilegivel(doc.NSU, dfe::LerNSU(doc.NSU).value_or(NSUAtual_ + 1), doc.Erro) ? TResultado::Avanca
                                                                                            : TResultado::Retem;
}

bool TLeituraNSU::ChaveRecusada(const TDocumentoDistribuido& doc) {
  const std::string* chaves[] = {&doc.resDFe.chDFe, &doc.resEvento.chDFe, &doc.procEvento.chDFe,
                                 &doc.procEvento.RetinfEvento.chDFe};
  for (const std::string* chave : chaves) {
    // Empty keys are skipped. The first key among the four that fails the 44-digit check refuses
    // the whole document.
    if (chave->empty() || platform::ChaveDeAcessoNoCaminho(*chave, platform::kDigitosChaveDFe)) continue;
    ctx_.AdicionaLog("erro. documento com nsu " + platform::ValorNaMensagem(doc.NSU) +
                     " ignorado: a chave de acesso \"" + platform::ValorNaMensagem(*chave) +
                     "\" não é uma chave de 44 dígitos.");
    return true;
  }
  return false;
}

void TLeituraNSU::RegistraRetencao(const TDocumentoDistribuido& doc) {
  retencao_.RegistraRetencao(doc.NSU, dfe::LerNSU(doc.NSU).value_or(NSUAtual_ + 1), NSUAtual_);
}

bool TLeituraNSU::AntesDoInicio(platform::TDateTime data, const char* rotulo) {
  // A document is skipped only in a consult from the start, with a start date set, and when that
  // date is strictly later; a document dated on the start date itself is kept.
  if (!ConsultaDoInicio_ || DataInicioConsulta_ == 0 || !(DataInicioConsulta_ > data)) return false;
  ctx_.AdicionaLog(std::string("Descartando registro. Data inicio da consulta maior que data de emissão documento. ") +
                   rotulo + platform::FormatDateTime("dd/mm/yyyy", data));
  return true;
}

void TLeituraNSU::Avanca(const std::string& nsu) {
  // std::max means the working NSU never moves back when a reply lists a lower NSU. An empty text
  // leaves it unchanged.
  if (!nsu.empty()) NSUAtual_ = std::max(NSUAtual_, dfe::NSUParaInteiro(nsu));
}

bool TLeituraNSU::GravaNSUAtual() {
  try {
    ctx_.Repositorio.GravaUltimoNSU(ConsultaDaFamilia(familia_), NSUAtual_);
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(std::string("erro. não foi possivel atualizar nsu na configuração do sistema. ") + e.what());
    return false;
  }
  // The counter is told only after the store succeeded, so a failed store leaves any stop
  // recorded.
  retencao_.Alcancado(NSUAtual_);
  return true;
}

}  // namespace download
