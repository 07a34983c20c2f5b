/*
 * Identifies a parsed fiscal XML tree by its kind, its access key with the layout's prefix
 * removed, and the normalised CNPJ/CPF of the parties it names. Identificar tries the CT-e,
 * national NFS-e, ABRASF NFS-e, NF-e and NF-e summary layouts in that order. For each layout it
 * accepts the root or the first descendant with that element name, then lists the issuer before
 * the other parties. TipoDoArquivo screens raw bytes before parsing them with the same
 * identification.
 */
#include "central/report/DocumentoFiscal.h"

#include <algorithm>
#include <cctype>

namespace central::report {
namespace {

std::string Doc(const XmlNode& n) { return NormalizarDocumento(CnpjCpfDe(n)); }

// Skips null nodes and parties with no document, and drops repeats. The first party added stays
// first, which is what makes it the emitente.
void Adicionar(IdentificacaoDocumento& id, const XmlNode& parte) {
  if (!parte) return;
  auto d = Doc(parte);
  if (!d.empty() && std::find(id.participantes.begin(), id.participantes.end(), d) == id.participantes.end())
    id.participantes.push_back(d);
}

std::string SemPrefixo(std::string id, const char* prefixo) {
  // rfind at position 0 is a prefix test: "NFe3519…" becomes "3519…". An Id without the prefix
  // comes back unchanged.
  if (id.rfind(prefixo, 0) == 0) id = id.substr(std::char_traits<char>::length(prefixo));
  return id;
}

}  // namespace

std::string CnpjCpfDe(const XmlNode& parte) {
  // The first non-empty spelling wins, so a CNPJ is taken before a CPF, and a foreign id only when
  // neither exists.
  for (const char* c : {"CNPJ", "CPF", "Cnpj", "Cpf", "CpfCnpj/Cnpj", "CpfCnpj/Cpf", "idEstrangeiro", "NIF"})
    if (auto v = parte.Text(c); !v.empty()) return v;
  return {};
}

std::string NormalizarDocumento(const std::string& cnpjCpf) {
  std::string out;
  for (char c : cnpjCpf)
    if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

IdentificacaoDocumento Identificar(const XmlNode& raiz) {
  IdentificacaoDocumento id;
  // A CT-e names the NF-e it carries (infDoc/infNFe): it is recognised first.
  if (auto cte = raiz.Name() == "infCte" ? raiz : raiz.Descendant("infCte")) {
    id.tipo = TipoDocumento::CTe;
    id.chave = SemPrefixo(cte.Attr("Id"), "CTe");
    for (const char* p : {"emit", "rem", "exped", "receb", "dest", "ide/toma4"}) Adicionar(id, cte.Child(p));
    for (const auto& a : cte.Children("autXML")) Adicionar(id, a);
  } else if (auto nfse = raiz.Name() == "infNFSe" ? raiz : raiz.Descendant("infNFSe")) {
    id.tipo = TipoDocumento::NFSe;
    id.chave = SemPrefixo(nfse.Attr("Id"), "NFS");
    auto dps = nfse.Child("DPS/infDPS");
    // emit comes before the DPS parties so the issuer leads the list.
    for (auto p : {nfse.Child("emit"), dps.Child("prest"), dps.Child("toma"), dps.Child("interm")}) Adicionar(id, p);
  } else if (auto abrasf = raiz.Name() == "InfNfse" ? raiz : raiz.Descendant("InfNfse")) {
    id.tipo = TipoDocumento::NFSe;
    // ABRASF parties are searched at any depth, provider names first. This layout yields no key.
    for (const char* p : {"IdentificacaoPrestador", "Prestador", "IdentificacaoTomador", "IdentificacaoIntermediario",
                          "Tomador", "Intermediario"})
      for (const auto& n : abrasf.Descendants(p)) Adicionar(id, n);
  } else if (auto inf = raiz.Name() == "infNFe" ? raiz : raiz.Descendant("infNFe")) {
    id.tipo = TipoDocumento::NFe;
    id.chave = SemPrefixo(inf.Attr("Id"), "NFe");
    for (const char* p : {"emit", "dest", "transp/transporta", "retirada", "entrega"}) Adicionar(id, inf.Child(p));
    for (const auto& a : inf.Children("autXML")) Adicionar(id, a);
  } else if (auto res = raiz.Name() == "resNFe" ? raiz : raiz.Descendant("resNFe")) {
    id.tipo = TipoDocumento::ResumoNFe;
    id.chave = res.Text("chNFe");
    // The summary element itself carries the CNPJ/CPF, so it is its own party.
    Adicionar(id, res);
  }
  if (!id.participantes.empty()) id.emitente = id.participantes.front();
  return id;
}

TipoDocumento TipoDoArquivo(const std::string& bytes) {
  // Leading whitespace and UTF-8 BOM bytes are skipped. Anything not opening with '<', such as
  // JSON, is Desconhecido without being parsed.
  const auto inicio = bytes.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (inicio == std::string::npos || bytes[inicio] != '<') return TipoDocumento::Desconhecido;
  try {
    XmlTree arvore(bytes);
    return Identificar(arvore.Root()).tipo;
  } catch (const RenderError&) {
    return TipoDocumento::Desconhecido;
  }
}

}  // namespace central::report
