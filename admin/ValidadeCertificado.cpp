#include "admin/ValidadeCertificado.h"

namespace admin {

platform::TDateTime FimDaValidade(platform::TDateTime vencimento) {
  if (vencimento == 0) return 0;
  // A whole day number is a date without time: its last second counts.
  if (platform::TimeOf(vencimento) == 0) return platform::EncodeTime(23, 59, 59, 999) + vencimento;
  return vencimento;
}

bool CertificadoVencido(platform::TDateTime vencimento, platform::TDateTime agora) {
  if (vencimento == 0) return false;
  return agora > FimDaValidade(vencimento);
}

}  // namespace admin
