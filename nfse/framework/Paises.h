#pragma once
// Country codes of the NFS-e layouts: the ISO 3166-1 alpha-2 and numeric
// codes of the national standard and some municipal layouts, and the BACEN
// country code (1058 for Brazil) of the other layouts and of the model's
// address fields, over the embedded country table; and the description of a
// service-list item from the file "TabServicos.txt" a user may place beside
// the executable. Nothing here raises on a missing key.
#include <string>
#include <string_view>

namespace nfse {

// BACEN code of an alpha-2 code (exact: letter case counts, no trimming); 0
// when it is not in the table.
int SiglaPaisToCodigoPais(std::string_view sigla);
// Alpha-2 code of a BACEN code; "ZZ" when it is not in the table.
std::string CodigoPaisToSiglaPais(int codigo);
// BACEN code of an ISO numeric code; 0 when it is not in the table.
int CodigoISOPaisToCodigoPais(int codigoISO);
// ISO numeric code of a BACEN code; 0 when it is not in the table.
int CodigoPaisToCodigoISOPais(int codigo);

// The description of the first line of "TabServicos.txt" (in the
// application folder) that contains the code: the line without that first
// occurrence of the code, trimmed. A line holding only the code gives nothing
// and the search goes on. Empty when the file or the code is missing. The
// file is read afresh on every call.
std::string LerDescricaoServicoTxt(std::string_view codigo);

}  // namespace nfse
