#pragma once
// Texts the auxiliary documents print for the coded fields of NF-e, CT-e
// and NFS-e. Each code table is one constant array; an unknown code is
// printed as it is.
#include <string>

namespace central::report {

extern const char* const kConsultaNFe;  // consult notice of the DANFE
extern const char* const kConsultaCTe;  // consult notice of the DACTE

std::string ModalidadeFrete(const std::string& modFrete);     // NF-e transp/modFrete
std::string SituacaoResumo(const std::string& cSitNFe);       // resNFe/cSitNFe
std::string TipoCTe(const std::string& tpCTe);
std::string TipoServicoCTe(const std::string& tpServ);
std::string TomadorCTe(const std::string& toma);
std::string ModalCTe(const std::string& modal);
std::string TributacaoIssqn(const std::string& tribISSQN);     // national NFS-e
std::string RetencaoIssqn(const std::string& tpRetISSQN);      // national NFS-e
std::string UnidadeCargaCTe(const std::string& cUnid);         // CT-e infQ/cUnid ("01" -> "KG")
std::string ExigibilidadeIss(const std::string& codigo);       // ABRASF 2.0x ExigibilidadeISS
std::string NaturezaOperacaoIss(const std::string& codigo);    // ABRASF 1.00 NaturezaOperacao

}  // namespace central::report
