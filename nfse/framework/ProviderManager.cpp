/*
 * Maps a component's configured provider and version to a provider object. The class table is
 * parsed once from a CSV resource. ClasseDe picks the table row, and CriadorDe climbs from that
 * row's class along the Pai names to a registered creator, falling back to the creator of the
 * row's base. One process-wide registry, guarded by a single mutex, holds both creator maps; at
 * the start it holds only the own-layout base.
 */
#include "nfse/framework/ProviderManager.h"

#include <map>
#include <mutex>

#include "dfe/core/Exceptions.h"
#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"
#include "resources/Resources.h"

namespace nfse {

namespace {

constexpr std::string_view kRecursoClasses = "nfse-classes-provedores.csv";

// An exact, case-sensitive match of the fourth column; any other text, a blank one included, makes
// the whole table fail to load.
TBaseProvedorNFSe BaseDoTexto(const std::string& texto) {
  if (texto == "ABRASFv1") return TBaseProvedorNFSe::ABRASFv1;
  if (texto == "ABRASFv2") return TBaseProvedorNFSe::ABRASFv2;
  if (texto == "Proprio") return TBaseProvedorNFSe::Proprio;
  throw dfe::EVORuDFeException("Tabela de classes de provedor NFS-e: base desconhecida \"" + texto + "\"");
}

// A field count other than five, an unknown provider name or a version that does not convert
// throws, so the table loads whole or not at all.
std::vector<TClasseProvedorNFSe> LerTabela() {
  const auto texto = resources::Find(kRecursoClasses);
  if (!texto) throw dfe::EVORuDFeException("Recurso \"" + std::string(kRecursoClasses) + "\" não encontrado");
  std::vector<TClasseProvedorNFSe> classes;
  bool cabecalho = true;
  // CR characters are dropped before splitting on LF, so CR LF files read the same. Empty lines
  // and lines starting with ';' are skipped, and the first line left is the header.
  for (std::string linha : platform::SplitString(platform::ReplaceAll(*texto, "\r", ""), "\n")) {
    if (linha.empty() || linha[0] == ';') continue;
    if (cabecalho) {
      cabecalho = false;
      continue;
    }
    const std::vector<std::string> campos = platform::SplitString(linha, ";");
    if (campos.size() != 5) throw dfe::EVORuDFeException("Tabela de classes de provedor NFS-e: linha inválida: " + linha);
    TClasseProvedorNFSe c;
    c.Provedor = NomeToProvedor(campos[0]);
    if (c.Provedor == TnfseProvedor::proNenhum)
      throw dfe::EVORuDFeException("Tabela de classes de provedor NFS-e: provedor desconhecido: " + campos[0]);
    // Doubled blanks between versions yield empty pieces, which are skipped; a column with no
    // versions leaves Versoes empty, so the row serves any version.
    for (const auto& v : platform::SplitString(campos[1], " ")) {
      if (v.empty()) continue;
      bool ok = false;
      c.Versoes.push_back(TextoToVersaoNFSe(ok, v));
      if (!ok) throw dfe::EVORuDFeException("Tabela de classes de provedor NFS-e: versão inválida: " + v);
    }
    c.Classe = campos[2];
    c.Base = BaseDoTexto(campos[3]);
    c.Pai = campos[4];
    classes.push_back(std::move(c));
  }
  return classes;
}

struct TRegistro {
  std::mutex trava;
  std::map<std::string, TCriadorProvedorNFSe> classes;
  std::map<TBaseProvedorNFSe, TCriadorProvedorNFSe> bases{
      {TBaseProvedorNFSe::Proprio, &CriadorDeProvedor<TVORuNFSeProviderProprio>}};
};

TRegistro& Registro() {
  static TRegistro registro;
  return registro;
}

}  // namespace

const std::vector<TClasseProvedorNFSe>& TVORuNFSeProviderManager::Classes() {
  // Parsed on the first call only; if LerTabela throws, the static stays uninitialized and the
  // next call parses again.
  static const std::vector<TClasseProvedorNFSe> classes = LerTabela();
  return classes;
}

const TClasseProvedorNFSe* TVORuNFSeProviderManager::ClasseDe(TnfseProvedor AProvedor, TVersaoNFSe AVersao) {
  // The first matching row in table order wins: if a provider's row with no versions comes before
  // its row listing version X, a request for X gets the first row.
  for (const auto& c : Classes()) {
    if (c.Provedor != AProvedor) continue;
    if (c.Versoes.empty()) return &c;
    for (TVersaoNFSe v : c.Versoes)
      if (v == AVersao) return &c;
  }
  return nullptr;
}

namespace {

// Puts the creator under the key (none: removes it) and returns the one it
// replaces.
template <class Chave>
TCriadorProvedorNFSe Trocar(std::map<Chave, TCriadorProvedorNFSe>& mapa, const Chave& chave,
                            TCriadorProvedorNFSe criador) {
  // The registry's mutex also guards the map passed in, since both callers pass a map of that same
  // registry.
  std::lock_guard lock(Registro().trava);
  const auto it = mapa.find(chave);
  TCriadorProvedorNFSe anterior = it == mapa.end() ? nullptr : it->second;
  if (criador)
    mapa[chave] = criador;
  else
    mapa.erase(chave);
  return anterior;
}

}  // namespace

TCriadorProvedorNFSe TVORuNFSeProviderManager::RegistrarClasse(const std::string& ANomeClasse,
                                                               TCriadorProvedorNFSe ACriador) {
  return Trocar(Registro().classes, ANomeClasse, ACriador);
}

TCriadorProvedorNFSe TVORuNFSeProviderManager::RegistrarBase(TBaseProvedorNFSe ABase, TCriadorProvedorNFSe ACriador) {
  return Trocar(Registro().bases, ABase, ACriador);
}

TCriadorProvedorNFSe TVORuNFSeProviderManager::CriadorDe(const TClasseProvedorNFSe& AClasse) {
  TRegistro& r = Registro();
  std::lock_guard lock(r.trava);
  // The class, then the classes it derives from, then its base.
  std::string classe = AClasse.Classe;
  // At most eight levels, which also ends a cycle of Pai names. Example: row A has Pai B, neither
  // is registered, and B's row has an empty Pai; the loop looks up A, then B, then stops, and the
  // base's creator is used.
  for (int nivel = 0; !classe.empty() && nivel < 8; ++nivel) {
    const auto it = r.classes.find(classe);
    if (it != r.classes.end()) return it->second;
    std::string pai;
    // When several rows share a class name, the Pai of the last of them is taken.
    for (const auto& c : Classes())
      if (c.Classe == classe) pai = c.Pai;
    classe = pai;
  }
  const auto base = r.bases.find(AClasse.Base);
  return base == r.bases.end() ? nullptr : base->second;
}

std::shared_ptr<IVORuNFSeProvider> TVORuNFSeProviderManager::GetProvider(dfe::TVORuDFe& VORuNFSe) {
  auto* componente = dynamic_cast<TVORuNFSe*>(&VORuNFSe);
  if (!componente) throw dfe::EVORuDFeException("Componente VORuNFSe não informado");
  const auto& geral = componente->Configuracoes().Geral();
  if (geral.Provedor == TnfseProvedor::proNenhum) return nullptr;
  const TClasseProvedorNFSe* classe = ClasseDe(geral.Provedor, geral.Versao);
  if (!classe) return nullptr;
  const TCriadorProvedorNFSe criador = CriadorDe(*classe);
  // The row's own class name is passed even when a parent's or the base's creator does the
  // building.
  return criador ? criador(componente, classe->Classe) : nullptr;
}

}  // namespace nfse
