// The reader base of every NFS-e dialect, fed with a reply's text as a
// dialect reader gives it: the text decoded and its entities replaced, read
// as XML, asked whether it holds a note; a service description read for an
// itemised service list; the note's other information searched for its link;
// municipality codes and service items normalised. The input is split at
// 0xFF bytes: the reply text, a service description, the other information,
// a code.
// Invariants:
// - the decoded text is UTF-8, every "&" in it outside the text of a CDATA
//   section starts an entity reference ("&name;", "&#n;", "&#xh;") and no
//   accented-letter entity is left there: the XML entities stay for the
//   parser, which decodes them once; the text of every CDATA section is
//   kept as written;
// - the itemised list raises only the reader's own error, and each item's
//   service code is "NN.NN" or the longer code it came with;
// - a link found is a piece of the other information;
// - a short municipality code keeps its first two characters and gets five
//   more; a short service item reads "NN.NN" (three digits after the point
//   at most).
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "Alvo.h"
#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlDocument.h"
#include "nfse/framework/EntidadesXml.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Codepage.h"
#include "platform/Text.h"
#include "Compressao.h"

namespace {

using namespace nfse;

// A dialect reader as the dialects write theirs: the base's decoding, then
// the XML read.
class TLeitorFuzz : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;
  using TNFSeRClass::NormatizarXml;
  using TNFSeRClass::VerificarInfNFSe;

  bool LerXml() override {
    SetArquivo(NormatizarXml(Arquivo()));
    FDocument = std::make_unique<dfe::TVORuXmlDocument>();
    FDocument->LoadFromXml(Arquivo());
    tpXML = VerificarInfNFSe(Arquivo()) ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
    return true;
  }
};

struct Ambiente {
  TVORuNFSe componente;
  std::shared_ptr<TVORuNFSeProvider> provedor = std::make_shared<TVORuNFSeProvider>(&componente);
};

Ambiente& Amb() {
  static Ambiente a;
  return a;
}

// Length of the entity reference ("&name;", "&#n;", "&#xh;") at texto[i];
// 0 when none starts there.
std::size_t TamanhoReferencia(std::string_view texto, std::size_t i) {
  std::size_t j = i + 1;
  const bool numerica = j < texto.size() && texto[j] == '#';
  const bool hexa = numerica && j + 1 < texto.size() && (texto[j + 1] == 'x' || texto[j + 1] == 'X');
  j += numerica + hexa;
  const std::size_t inicio = j;
  while (j < texto.size() && (numerica ? (hexa ? std::isxdigit(static_cast<unsigned char>(texto[j]))
                                               : std::isdigit(static_cast<unsigned char>(texto[j])))
                                       : std::isalnum(static_cast<unsigned char>(texto[j]))))
    ++j;
  return j > inicio && j < texto.size() && texto[j] == ';' ? j + 1 - i : 0;
}

bool Digitos(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

}  // namespace

ALVO_FUZZ(NfseLeitor) {
  const auto partes = fuzz::Partes(dados);
  const std::string_view xml = partes[0];
  Ambiente& a = Amb();
  TNFSe nota;
  auto leitor = CriarLeitorNFSe<TLeitorFuzz>(a.provedor, nota);

  const std::string normal = leitor->NormatizarXml(std::string(xml));
  EXIGIR(platform::IsValidUtf8(normal), "texto decodificado que não é UTF-8");
  entidades::ForaDosTextosCDATA(normal, [](std::string_view fora) {
    for (std::size_t p = fora.find('&'); p != std::string::npos; p = fora.find('&', p + 1)) {
      EXIGIR(TamanhoReferencia(fora, p) > 0, "\"&\" solto no texto decodificado");
      for (const auto& [entidade, letra] : entidades::Letras())
        EXIGIR(fora.compare(p, entidade.size(), entidade) != 0,
               "entidade de letra que ficou no texto decodificado: " + std::string(entidade));
    }
    return std::string(fora);
  });
  EXIGIR(entidades::TextosCDATA(normal) == entidades::TextosCDATA(platform::EnsureUtf8(std::string(xml))),
         "texto de uma seção CDATA alterado");
  leitor->SetArquivo(std::string(xml));
  try {
    leitor->LerXml();
  } catch (const dfe::EVORuXmlException&) {
    // not XML: the XML reader's own error
  }

  if (partes.size() > 1) {
    const std::string descricao(partes[1]);
    try {
      leitor->LerItensDiscriminacao(descricao);
    } catch (const dfe::EVORuDFeException&) {
      // a broken item list: the reader's own error
    }
    for (int i = 0; i < nota.Servico.ItemServico.Count(); ++i) {
      const std::string& codigo = nota.Servico.ItemServico[i].ItemListaServico;
      const bool curto = codigo.size() >= 5 && codigo.size() <= 6 && codigo[2] == '.' &&
                         Digitos(codigo.substr(0, 2)) && Digitos(codigo.substr(3));
      EXIGIR(curto || codigo.size() > 5, "item de serviço fora da forma: " + codigo);
    }
  }

  if (partes.size() > 2) {
    nota.Link.clear();
    nota.OutrasInformacoes = std::string(partes[2]);
    leitor->LerCampoLink();
    const std::string minusculo = platform::LowerCase(nota.OutrasInformacoes);
    if (minusculo.find("http://") != std::string::npos || minusculo.find("https://") != std::string::npos)
      EXIGIR(nota.OutrasInformacoes.find(nota.Link) != std::string::npos, "link que não está no texto: " + nota.Link);
  }

  if (partes.size() > 3) {
    const std::string_view codigo = partes[3];
    const std::string municipio = TNFSeRClass::NormatizarCodigoMunicipio(codigo);
    if (codigo.size() <= 6) {
      const std::size_t inicio = std::min<std::size_t>(codigo.size(), 2);
      EXIGIR(municipio.size() >= inicio + 5 && municipio.compare(0, inicio, codigo.substr(0, inicio)) == 0,
             "código de município mal normalizado: " + municipio);
    } else {
      EXIGIR(municipio == codigo, "código longo alterado");
    }
    const std::string item = TNFSeRClass::NormatizarItemListaServico(codigo);
    if (codigo.size() <= 5)
      EXIGIR(item.size() >= 5 && item.size() <= 6 && item[2] == '.' && Digitos(item.substr(0, 2)) &&
                 Digitos(item.substr(3)),
             "item de serviço mal normalizado: " + item);
  }
}
