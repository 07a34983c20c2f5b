#include "windows/download/LeituraNSU.h"

#include <algorithm>

#include "dfe/nfe/NSU.h"

namespace download {
namespace {

// The reason of a reading error, without the reader's own words in front
// ("Documento NSU n não pôde ser lido: ").
std::string MotivoIlegivel(const std::string& erro) {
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

TLeituraNSU::TLeituraNSU(TContextoConsulta& ctx, TFamiliaDFe familia)
    : ctx_(ctx), familia_(familia), retencao_(ctx.PastaEmpresa() / "retencao_nsu.ini") {}

double TLeituraNSU::Inicia() {
  NSUAtual_ = 0;
  DataInicioConsulta_ = 0;
  double guardado = 0;
  auto& cfg = ctx_.ConfigEmpresa;
  if (ctx_.ConfigCarregada && cfg.RecordCount() > 0) {
    cfg.First();
    if (auto* f = cfg.FindField("CONFIG_DATA_INICIO_CONSULTA")) DataInicioConsulta_ = f->AsDateTime();
    if (auto* f = cfg.FindField(familia_ == TFamiliaDFe::NFe ? "CONFIG_ULT_NSU" : "CONFIG_UTL_NSU_CTE"))
      guardado = f->AsFloat();
  }
  return guardado;
}

TLeituraNSU::TResultado TLeituraNSU::Retem(const std::string& chave, const std::string& motivo) {
  chaveRetida_ = chave;
  motivoRetencao_ = motivo;
  return TResultado::Retem;
}

bool TLeituraNSU::RegistraNSU(const TDocumentoDistribuido& doc, const std::string& chave) {
  const bool nfe = familia_ == TFamiliaDFe::NFe;
  try {
    if (ctx_.Repositorio.ExisteNSU(familia_, doc.NSU, chave)) return true;
  } catch (const std::exception& e) {
    // A read that failed says nothing about the record: writing it now could
    // record the NSU twice, so the document waits for the next consult.
    ctx_.AdicionaLog((nfe ? "ERRO AO OBTER NSU COM A CHAVE: " : "ERRO AO OBTER NSUCTE COM A CHAVE: ") + chave + ". " +
                     e.what());
    Retem(chave, e.what());
    return false;
  }
  try {
    ctx_.Repositorio.GravaNSU(familia_, static_cast<double>(dfe::NSUParaInteiro(doc.NSU)), chave, "1", ctx_.Agora());
    return true;
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(std::string(nfe ? "ERRO. NÃO FOI POSSIVEL GRAVAR NSU DA NFE. "
                                     : "ERRO. NÃO FOI POSSIVEL GRAVAR NSU DA CTE. ") +
                     e.what());
    Retem(chave, e.what());
    return false;
  }
}

TLeituraNSU::TResultado TLeituraNSU::DocumentoIlegivel(const TDocumentoDistribuido& doc) {
  const bool nfe = familia_ == TFamiliaDFe::NFe;
  ctx_.AdicionaLog("erro. documento com nsu " + doc.NSU + " não pôde ser lido: " + MotivoIlegivel(doc.Erro));
  const std::string registro = ErroParaRegistro(doc.Erro);
  try {
    // Passed in an earlier consult (and recorded then): not held again.
    if (ctx_.Repositorio.ExisteNSU(familia_, doc.NSU, registro)) {
      ctx_.AdicionaLog("documento já registrado como ilegível no controle de nsu. consulta segue.");
      return TResultado::Avanca;
    }
  } catch (const std::exception& e) {
    ctx_.AdicionaLog((nfe ? "ERRO AO OBTER NSU COM A CHAVE: " : "ERRO AO OBTER NSUCTE COM A CHAVE: ") + registro +
                     ". " + e.what());
    return Retem({}, doc.Erro);
  }
  const int64_t nsu = dfe::NSUParaInteiro(doc.NSU);
  if (retencao_.Consultas(familia_, nsu) + 1 < kConsultasRetido) return Retem({}, doc.Erro);
  try {
    ctx_.Repositorio.GravaNSU(familia_, static_cast<double>(nsu), registro, kRetornoIlegivel, ctx_.Agora());
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(std::string(nfe ? "ERRO. NÃO FOI POSSIVEL GRAVAR NSU DA NFE. "
                                     : "ERRO. NÃO FOI POSSIVEL GRAVAR NSU DA CTE. ") +
                     e.what());
    return Retem({}, doc.Erro);
  }
  ctx_.AdicionaLog("documento com nsu " + doc.NSU + " ignorado após " + std::to_string(kConsultasRetido) +
                   " consultas seguidas sem leitura. registrado no controle de nsu: " + registro);
  return TResultado::Avanca;
}

void TLeituraNSU::RegistraRetencao(const TDocumentoDistribuido& doc) {
  const int64_t nsu = dfe::LerNSU(doc.NSU).value_or(NSUAtual_ + 1);
  const int consultas = retencao_.Registra(familia_, nsu, motivoRetencao_);
  ctx_.AdicionaLog(std::string("consulta ") + (familia_ == TFamiliaDFe::NFe ? "nf-e" : "ct-e") + " encerrada no nsu " +
                   std::to_string(NSUAtual_) + ". o documento com nsu " + doc.NSU +
                   " será lido novamente na próxima consulta.");
  if (consultas >= kConsultasRetido)
    ctx_.AdicionaLog("atenção: há " + std::to_string(consultas) +
                     " consultas seguidas a leitura para no documento com nsu " + doc.NSU +
                     (chaveRetida_.empty() ? std::string() : ", chave " + chaveRetida_) +
                     ". motivo: " + motivoRetencao_);
}

bool TLeituraNSU::AntesDoInicio(platform::TDateTime data, const char* rotulo) {
  if (!ConsultaDoInicio_ || DataInicioConsulta_ == 0 || !(DataInicioConsulta_ > data)) return false;
  ctx_.AdicionaLog(std::string("Descartando registro. Data inicio da consulta maior que data de emissão documento. ") +
                   rotulo + platform::FormatDateTime("dd/mm/yyyy", data));
  return true;
}

void TLeituraNSU::Avanca(const std::string& nsu) {
  if (!nsu.empty()) NSUAtual_ = std::max(NSUAtual_, dfe::NSUParaInteiro(nsu));
}

bool TLeituraNSU::GravaNSUAtual() {
  try {
    ctx_.Repositorio.GravaUltimoNSU(familia_, static_cast<double>(NSUAtual_));
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(std::string("erro. não foi possivel atualizar nsu na configuração do sistema. ") + e.what());
    return false;
  }
  retencao_.Alcancado(familia_, NSUAtual_);
  return true;
}

}  // namespace download
