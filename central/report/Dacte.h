#pragma once
// The DACTE of a CT-e (portrait): issuer, the "DACTE" box with modal, model,
// series, number and issue date, barcode, access key and protocol, kinds of
// CT-e, service and taker, nature of the service, start and end of the
// service, sender, recipient, dispatcher, receiver and taker, cargo, value
// components, tax, original documents and observations.
#include <filesystem>

#include "central/report/XmlTree.h"

namespace central::report {

// `documento` is the root of the stored XML (cteProc or CTe); `cancelado`:
// the CT-e was cancelled, and the page carries the mark. Throws RenderError
// when it holds no CT-e.
void GerarDacte(const XmlNode& documento, const std::filesystem::path& pdf, bool cancelado = false);

}  // namespace central::report
