#pragma once
// The DANFE of an NF-e, in the portrait layout of the NF-e taxpayer manual:
// receipt stub, issuer, the "DANFE" box, barcode and access key, protocol,
// recipient, invoices, tax totals, carrier, the products table (continued
// on further pages, whose header repeats the issuer and key) and the
// additional information. A summary note (resNFe) gets a one-page
// simplified DANFE with what the summary holds.
#include <filesystem>

#include "central/report/XmlTree.h"

namespace central::report {

// `documento` is the root of the stored XML (nfeProc, NFe or resNFe);
// `cancelada`: the note was cancelled (its row or its events say so), and
// every page carries the mark. Throws RenderError when it holds no NF-e.
void GerarDanfe(const XmlNode& documento, const std::filesystem::path& pdf, bool cancelada = false);

}  // namespace central::report
