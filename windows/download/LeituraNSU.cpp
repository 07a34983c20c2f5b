#include "windows/download/LeituraNSU.h"

#include <algorithm>

namespace download {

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

bool TLeituraNSU::RegistraNSU(const TDocumentoDistribuido& doc, const std::string& chave) {
  const bool nfe = familia_ == TFamiliaDFe::NFe;
  bool existe = false;
  try {
    existe = ctx_.Repositorio.ExisteNSU(familia_, doc.NSU, chave);
  } catch (...) {
    ctx_.AdicionaLog((nfe ? "ERRO AO OBTER NSU COM A CHAVE: " : "ERRO AO OBTER NSUCTE COM A CHAVE: ") + chave);
  }
  if (existe) return true;
  try {
    ctx_.Repositorio.GravaNSU(familia_, static_cast<double>(NSUNumero(doc.NSU)), chave, "1", ctx_.Agora());
    return true;
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(std::string(nfe ? "ERRO. NÃO FOI POSSIVEL GRAVAR NSU DA NFE. "
                                     : "ERRO. NÃO FOI POSSIVEL GRAVAR NSU DA CTE. ") +
                     e.what());
    return false;
  }
}

bool TLeituraNSU::AntesDoInicio(platform::TDateTime data, const char* rotulo) {
  if (!ConsultaDoInicio_ || DataInicioConsulta_ == 0 || !(DataInicioConsulta_ > data)) return false;
  ctx_.AdicionaLog(std::string("Descartando registro. Data inicio da consulta maior que data de emissão documento. ") +
                   rotulo + platform::FormatDateTime("dd/mm/yyyy", data));
  return true;
}

void TLeituraNSU::Avanca(const std::string& nsu) {
  if (!nsu.empty()) NSUAtual_ = std::max(NSUAtual_, NSUNumero(nsu));
}

bool TLeituraNSU::GravaNSUAtual() {
  try {
    ctx_.Repositorio.GravaUltimoNSU(familia_, static_cast<double>(NSUAtual_));
    return true;
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(std::string("erro. não foi possivel atualizar nsu na configuração do sistema. ") + e.what());
    return false;
  }
}

}  // namespace download
