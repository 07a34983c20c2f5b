// The provider classes whose note readers the NfseLeitores target runs, in
// the order of the input's first byte. The seed generator names a reader by
// its class (ByteDoLeitor), so the seeds follow the list when they are
// written again; a new reader is added at the end so that the seeds already
// kept still reach theirs.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fuzz {

inline constexpr std::string_view kLeitoresNfse[] = {
    "TVORuNFSeProviderABRASFv1",
    "TVORuNFSeProviderABRASFv2",
    "TVORuNFSeProviderPadraoNacional",
    "TVORuNFSeProviderISSSaoPaulo",
    "TVORuNFSeProviderISSBarueri",
    "TVORuNFSeProviderIPM",
    "TVORuNFSeProviderIPM204",
    "TVORuNFSeProviderAgili",
    "TVORuNFSeProviderAspec",
    "TVORuNFSeProviderSmarAPD",
    "TVORuNFSeProviderAssessorPublico",
    "TVORuNFSeProviderInfisc",
    "TVORuNFSeProviderGoverna",
    "TVORuNFSeProviderEL",
    "TVORuNFSeProviderRLZ",
    "TVORuNFSeProviderNFSeBrasil",
    "TVORuNFSeProviderNFEletronica",
    // The ABRASF 2 dialects with readers of their own.
    "TVORuNFSeProviderCenti202",
    "TVORuNFSeProviderEloTech203",
    "TVORuNFSeProviderGiss204",
    "TVORuNFSeProviderISSGoiania200",
    "TVORuNFSeProviderFisco203",
    // The other own layouts over SOAP.
    "TVORuNFSeProviderEquiplano",
    "TVORuNFSeProviderConam",
    "TVORuNFSeProviderWebFisco",
    "TVORuNFSeProviderGeisWeb",
    "TVORuNFSeProviderCTAConsult",
    "TVORuNFSeProvidereGoverneISS",
    "TVORuNFSeProviderISSDSF",
    "TVORuNFSeProviderSigISS",
    "TVORuNFSeProviderISSCambe",
    "TVORuNFSeProviderISSLencois",
    "TVORuNFSeProviderSiappa",
    "TVORuNFSeProviderSimple",
    "TVORuNFSeProviderSmart4",
    // The second ABRASF 2 list: SiapNet, Tecnos and Sistemas4R.
    "TVORuNFSeProviderSiapNet200",
    "TVORuNFSeProviderTecnos201",
    "TVORuNFSeProvider4R200",
    // The own formats over REST, JSON and plain HTTP.
    "TVORuNFSeProviderSoftPlan",
    "TVORuNFSeProviderBauhaus",
    "TVORuNFSeProviderSigISSWeb",
    "TVORuNFSeProviderGiap",
    "TVORuNFSeProviderISSMap",
    "TVORuNFSeProviderPrescon",
};

// The first byte of an input for the reader of a class of the list.
inline std::string ByteDoLeitor(std::string_view classe) {
  for (std::size_t i = 0; i < std::size(kLeitoresNfse); ++i)
    if (kLeitoresNfse[i] == classe) return std::string(1, static_cast<char>(i));
  throw std::invalid_argument("leitor fora da lista: " + std::string(classe));
}

}  // namespace fuzz
