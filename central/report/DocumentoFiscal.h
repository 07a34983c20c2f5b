#pragma once
// What a stored fiscal XML is: its kind, access key, issuer and the parties
// it names, so that the server renders a document only for a company that
// takes part in it.
#include <string>
#include <vector>

#include "central/report/XmlTree.h"

namespace central::report {

enum class TipoDocumento { Desconhecido, NFe, ResumoNFe, CTe, NFSe };

struct IdentificacaoDocumento {
  TipoDocumento tipo = TipoDocumento::Desconhecido;
  std::string chave;                       // empty for municipal NFS-e layouts
  std::string emitente;                    // CNPJ/CPF, normalised
  std::vector<std::string> participantes;  // issuer first; normalised
};

IdentificacaoDocumento Identificar(const XmlNode& raiz);
// The kind of a stored file's bytes; Desconhecido when they are no XML or
// no document this server knows by name.
TipoDocumento TipoDoArquivo(const std::string& bytes);

// The identification of a party element as the XML writes it: CNPJ or CPF
// (in the layouts' spellings), else a foreign id.
std::string CnpjCpfDe(const XmlNode& parte);

// CNPJ/CPF without punctuation, letters in upper case (alphanumeric CNPJ).
std::string NormalizarDocumento(const std::string& cnpjCpf);

}  // namespace central::report
