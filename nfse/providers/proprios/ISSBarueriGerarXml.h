#pragma once
// TNFSeW_ISSBarueri: the lines of one note in Barueri's RPS file ("remessa",
// layout PMB002): a record of type 2 (1970 characters: the RPS, its
// cancellation, the service and its place, the values, the taker, the
// invoice and the description) and one record of type 3 (18 characters) for
// each federal tax withheld (IRRF "01", PIS "02", COFINS "03", CSLL "04").
// Each line ends in CR LF. Fields are filled to their width (texts with
// blanks on the right, numbers with zeros on the left) and cut to it; the
// positions count characters of Windows-1252 (a character it lacks becomes
// "?"), the text returned is UTF-8. Line breaks inside a field become the
// provider's line-break text in the description and blanks elsewhere.
//
// The header (type 1) and the trailer (type 9) of the file are written by
// the provider, which knows the whole file (RegistroCabecalhoBarueri,
// RegistroRodapeBarueri).
#include <string>

#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_ISSBarueri : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

// An amount as whole cents, right-aligned, filled with "0" to the width.
std::string CentavosBarueri(double AValor, std::size_t ALargura);
// The withheld federal taxes of a note (IRRF + PIS + COFINS + CSLL), the
// amount its type-3 records add up to.
double RetencoesBarueri(const TNFSe& ANFSe);

}  // namespace nfse
