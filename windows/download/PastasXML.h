#pragma once
// Where the download window files XML documents: the company's work folders
// beside the executable, the supplier XML tree and the names built from
// issuer names and access keys. Every value of a reply or of the central
// server goes into these paths through the program's one rule
// (platform/NomeSeguro.h); what cannot raises platform::ENomeInseguro naming
// it.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/NomeSeguro.h"

namespace download {

// The 14 digits of a CNPJ as the consults send it (".", "/", "-", "*" removed).
std::string DigitosCNPJ(const std::string& cnpjMascarado);

// The company's work folder: application folder / CNPJ digits. Raises when
// the digits are no folder name (an empty CNPJ would make it the application
// folder itself).
std::filesystem::path PastaEmpresa(const std::string& cnpjMascarado);

// An issuer name as a folder name: "/" becomes "-", the text is upper-cased
// (accented letters included) and made a name by NomeSeguro (characters
// Windows refuses in a name left out, dots and blanks trimmed at the end).
// Empty when the name cannot be one (a "\", a control character ...).
std::string NomePastaEmitente(const std::string& razao);

// The supplier tree's file for a document: raiz/20yy/<month name>/<ISSUER>/<number>.xml,
// year and month from key characters 3-6 and the number from characters 26-34.
// Raises when the key is not the 44 digits of an access key or the issuer
// name gives no folder name.
std::filesystem::path ArquivoFornecedor(const std::filesystem::path& raiz, const std::string& chave,
                                        const std::string& razao);

// The file of a document named by its access key in a folder: the key, which
// must be the `digitos` digits of a key (44 for NF-e and CT-e, 50 for the
// national NFS-e), followed by the suffix. Raises platform::ENomeInseguro
// naming the key (as `oQue`) otherwise.
std::filesystem::path ArquivoDaChave(const std::filesystem::path& pasta, const std::string& chave,
                                     std::size_t digitos, const std::string& sufixo, const std::string& oQue);

// The document a file of the company's folders holds: its bytes when the
// file reads as a well-formed XML document; nothing when it is missing,
// empty, cut short or otherwise no document (what a power cut or a failed
// write may leave under the name). Such a file is absent: the document is
// written or asked for again, and never queued from it.
std::optional<std::string> DocumentoGravado(const std::filesystem::path& arquivo);

// True when the file lies in the folder or below it (compared as written,
// ".." parts resolved): a name a component gave is read only there.
bool DentroDaPasta(const std::filesystem::path& arquivo, const std::filesystem::path& pasta);

}  // namespace download
