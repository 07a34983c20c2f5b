#pragma once
// The authorization protocol of one document as returned by a consult, and
// the group that wraps the document with its protocol ("nfeProc", "cteProc").
#include <cstdint>
#include <string>
#include <string_view>

#include "dfe/core/XmlTipos.h"
#include "platform/DateTime.h"

namespace dfe {

// Namespace attribute texts of the processed-document groups.
inline constexpr std::string_view NAME_SPACE_PROC_NFE = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";
inline constexpr std::string_view NAME_SPACE_PROC_CTE = "xmlns=\"http://www.portalfiscal.inf.br/cte\"";

class TProcDFe {
 public:
  // Version, namespace attribute text, group element name and document element
  // name; e.g. ("4.00", NAME_SPACE_PROC_NFE, "nfeProc", "NFe").
  TProcDFe(std::string AVersao, std::string ANameSpace, std::string AtagGrupo, std::string AtagDFe);

  const std::string& pVersao() const { return FpVersao; }
  const std::string& pNameSpace() const { return FpNameSpace; }
  const std::string& ptagGrupo() const { return FptagGrupo; }
  const std::string& ptagDFe() const { return FptagDFe; }

  std::string PathDFe;
  std::string PathRetConsReciDFe;
  std::string PathRetConsSitDFe;
  std::string Id;
  TVORuTipoAmbiente tpAmb = TVORuTipoAmbiente::taProducao;
  std::string verAplic;
  std::string chDFe;
  platform::TDateTime dhRecbto = 0;
  std::string nProt;
  std::string digVal;
  int32_t cStat = 0;
  std::string xMotivo;
  int32_t cMsg = 0;
  std::string xMsg;
  std::string XML_DFe;
  std::string XML_prot;

 private:
  std::string FpVersao;
  std::string FpNameSpace;
  std::string FptagGrupo;
  std::string FptagDFe;
};

}  // namespace dfe
