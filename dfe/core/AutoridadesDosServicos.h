#pragma once
// The certificate authorities trusted for the HTTPS servers of the tax
// services beside the system's own: the ICP-Brasil roots that travel with
// the program (many of those servers hold SSL certificates issued under
// ICP-Brasil, which the system's bundle lacks) and the PEM certificates an
// installation puts in its folder "Certificados/Autoridades". A component
// with its own authorities file (TDFeSSL::ArquivoCA) trusts that file only.
#include <filesystem>
#include <string>
#include <vector>

namespace dfe {

// Names of the embedded ICP-Brasil roots ("AutoridadesRaiz/ICP-Brasil/...pem").
std::vector<std::string> RaizesICPBrasil();

// The installation's own authorities: "Certificados/Autoridades" of the
// application folder (or of the one given), each *.pem or *.crt file in it
// (PEM text).
std::filesystem::path PastaAutoridadesDaInstalacao();
std::filesystem::path PastaAutoridadesDaInstalacao(const std::filesystem::path& pastaAplicacao);

// Every authority trusted beside the system's, as PEM text: the embedded
// roots, then the installation's files (read at each call; a file that
// cannot be read is left out).
std::string AutoridadesDosServicos();

}  // namespace dfe
