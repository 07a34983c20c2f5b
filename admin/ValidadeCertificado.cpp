#include "admin/ValidadeCertificado.h"

namespace admin {

bool CertificadoVencido(platform::TDateTime vencimento, platform::TDateTime agora) {
  if (vencimento == 0) return false;
  // A whole day number is a date without time: expired from that day on.
  if (platform::TimeOf(vencimento) == 0) return agora >= vencimento;
  return agora > vencimento;
}

}  // namespace admin
