// The NFS-e notes list loading a text that holds several notes, through a
// provider that reads the fields of a note with ExtrairTagXml. A text
// holding "ilegivel" cannot be read (the provider raises). Invariants:
// - a note the provider cannot read leaves nothing behind;
// - every note loaded from text is named by a safe file name;
// - every note is found again by its own RPS number, note number and
//   issuer/series/RPS key.
#include <string>

#include "Alvo.h"
#include "dfe/core/Exceptions.h"
#include "dfe/core/VORuDFe.h"
#include "nfse/framework/NotasFiscais.h"
#include "platform/Inteiros.h"

namespace {

using namespace nfse;

class TProvedorFuzz : public IVORuNFSeProviderNotas {
 public:
  bool LerXML(const std::string& aXML, TNFSe& aNFSe, TtpXML& ATipo, std::string& aXmlTratado) override {
    if (aXML.find("ilegivel") != std::string::npos) throw dfe::EVORuDFeException("XML ilegível");
    aNFSe.Clear();
    aNFSe.Numero = ExtrairTagXml(aXML, "Numero", false, true);
    aNFSe.IdentificacaoRps.Numero = ExtrairTagXml(aXML, "NumeroRps", false, true);
    aNFSe.IdentificacaoRps.Serie = ExtrairTagXml(aXML, "Serie", false, true);
    aNFSe.Prestador.IdentificacaoPrestador.CpfCnpj = ExtrairTagXml(aXML, "Cnpj", false, true);
    ATipo = aXML.rfind("<Rps", 0) == 0 ? TtpXML::txmlRPS : TtpXML::txmlNFSe;
    aXmlTratado = aXML;
    return true;
  }
  bool GerarXml(TNFSe& aNFSe, std::string& aXml, std::string& aAlerts) override {
    aXml = "<Rps><NumeroRps>" + aNFSe.IdentificacaoRps.Numero + "</NumeroRps></Rps>";
    aAlerts.clear();
    return true;
  }
};

class TComponenteFuzz : public dfe::TVORuDFe, public IVORuNFSeDonoNotas {
 public:
  IVORuNFSeProviderNotas* ProviderNotas() override { return &provedor; }
  std::string GetNumID(const TNFSe& n) override {
    return n.Numero.empty() ? n.IdentificacaoRps.Numero + n.IdentificacaoRps.Serie : n.Numero;
  }
  std::string GetPathRPS(TDateTime, const std::string& cnpj, const std::string&) override { return "rps/" + cnpj; }
  bool EmissaoPathNFSe() override { return false; }
  TProvedorFuzz provedor;
};

}  // namespace

ALVO_FUZZ(NfseLoteNotas) {
  // Text without a tag might name a file, which the loader would read.
  if (dados.find('<') == std::string_view::npos) return;
  TComponenteFuzz componente;
  TNotasFiscais notas(&componente);
  const std::string texto(dados);
  try {
    notas.LoadFromLoteNfse(texto);
  } catch (const dfe::EVORuDFeException&) {
    EXIGIR(texto.find("ilegivel") != std::string::npos, "exceção sem nota ilegível");
  }
  // Each note costs its model (several kilobytes) once or twice here: 32 KB
  // of empty notes are some 2500 of them. A millisecond each is far more
  // than they take; a search or copy per note over the rest is far more.
  fuzz::PermitirTempo(0.001 * notas.Count());
  for (int i = 0; i < notas.Count(); ++i) {
    const TNotaFiscal& n = notas.Items(i);
    EXIGIR(n.NomeArq.find_first_of("/\\") == std::string::npos, "nome de arquivo com separador: " + n.NomeArq);
  }

  struct Chaves {
    std::string rps, numero, cnpj, serie;
  };
  std::vector<Chaves> chaves;
  for (int i = 0; i < notas.Count(); ++i) {
    const TNFSe& n = notas.Items(i).NFSe();
    chaves.push_back({n.IdentificacaoRps.Numero, n.Numero, n.Prestador.IdentificacaoPrestador.CpfCnpj,
                      n.IdentificacaoRps.Serie});
  }
  // Each search sorts the list: a few notes are enough (all of a long list
  // would make the check itself the slow part).
  if (chaves.size() > 8) chaves.erase(chaves.begin() + 4, chaves.end() - 4);
  for (const Chaves& c : chaves) {
    // A key without a number (empty, no integer, zero) finds nothing; any
    // other finds a note.
    const bool comRps = nfse::TNotasFiscais::TemNumeroRps(c.rps);
    const bool comNumero = platform::StrToInt64Def(c.numero, 0) != 0;
    EXIGIR((notas.FindByRps(c.rps) != nullptr) == comRps,
           (comRps ? "nota não encontrada pelo seu RPS: " : "RPS sem número achou uma nota: ") + c.rps);
    EXIGIR((notas.FindByNFSe(c.numero) != nullptr) == comNumero,
           (comNumero ? "nota não encontrada pelo seu número: " : "número vazio achou uma nota: ") + c.numero);
    EXIGIR(notas.FindByCnpjCpfSerieRps(c.cnpj, c.serie, c.rps) != nullptr, "nota não encontrada por emitente, série e RPS");
  }
  const int antes = notas.Count();
  try {
    notas.LoadFromString(texto + "ilegivel");
  } catch (const dfe::EVORuDFeException&) {
  }
  EXIGIR(notas.Count() == antes, "uma nota ilegível ficou na lista");
}
