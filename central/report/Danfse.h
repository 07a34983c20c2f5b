#pragma once
// The DANFSE of an NFS-e (portrait), in the blocks of the national NFS-e's
// auxiliary document: access key and QR code, numbers and dates of the
// NFS-e and its DPS, issuer (provider), taker, intermediary, service,
// municipal taxation, totals and complementary information. Notes in the
// national layout are read in full; notes of the municipal ABRASF layouts
// fill the same blocks with what they carry (they have no access key).
#include <filesystem>
#include <functional>
#include <string>

#include "central/report/XmlTree.h"

namespace central::report {

// Name ("CAMPINAS - SP") of an IBGE municipality code; empty when unknown.
using NomeMunicipio = std::function<std::string(const std::string& codigoIbge)>;

// Throws RenderError when the XML holds no NFS-e.
void GerarDanfse(const XmlNode& documento, const std::filesystem::path& pdf, const NomeMunicipio& municipio = {});

}  // namespace central::report
