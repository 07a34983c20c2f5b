#include "nfse/support/VarreduraClasses.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "nfse/framework/Conversao.h"
#include "nfse/nacional/RegistroNacional.h"
#include "nfse/providers/RegistroProvedores.h"

namespace testnfse {

namespace {

// The version of a class: the one its name ends in ("...Fiorilli200" is
// "2.00"), else the first its row lists, else "1.00" (a class for any
// version).
std::string VersaoDaClasse(const nfse::TClasseProvedorNFSe& ALinha) {
  const std::string& n = ALinha.Classe;
  if (n.size() > 3 && std::all_of(n.end() - 3, n.end(), [](unsigned char ch) { return std::isdigit(ch); })) {
    const std::string v = std::string(1, n[n.size() - 3]) + "." + n.substr(n.size() - 2);
    if (ALinha.Versoes.empty()) return v;
    for (nfse::TVersaoNFSe lv : ALinha.Versoes)
      if (nfse::VersaoNFSeToTexto(lv) == v) return v;
  }
  return ALinha.Versoes.empty() ? "1.00" : nfse::VersaoNFSeToTexto(ALinha.Versoes.front());
}

// The municipality parameters the dialects read (VersaTecnologia's service
// host of each environment among them).
constexpr const char* kParamsDaVarredura =
    "Params=AliasCidade:teste|CodigoCidade:9999|SubVersao:1|URLProducao:nfse.teste.gov.br|"
    "URLHomologacao:nfse.teste.gov.br\n";

}  // namespace

const std::vector<TClasseVarrida>& ClassesVarridas() {
  static const std::vector<TClasseVarrida> classes = [] {
    nfse::RegistrarProvedoresNFSe();
    nfse::RegistrarPadraoNacionalNFSe();
    std::vector<TClasseVarrida> r;
    std::set<std::string> vistas;
    for (const nfse::TClasseProvedorNFSe& linha : nfse::TVORuNFSeProviderManager::Classes()) {
      if (!vistas.insert(linha.Classe).second) continue;
      if (nfse::TVORuNFSeProviderManager::CriadorDe(linha) == nullptr) continue;
      r.push_back({linha.Classe, std::string(nfse::kNomesProvedores[static_cast<int>(linha.Provedor)].substr(3)),
                   VersaoDaClasse(linha), linha.Base});
    }
    std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.Classe < b.Classe; });
    return r;
  }();
  return classes;
}

TCasoDialeto CasoDaVarredura(const TClasseVarrida& AClasse) {
  TCasoDialeto c;
  c.Pasta = "varredura";
  c.Provedor = AClasse.Provedor;
  c.Versao = AClasse.Versao;
  c.Classe = AClasse.Classe;
  // Every value of the municipality's section a dialect may read, so that
  // no class stops for a value the table of a real municipality gives.
  c.SecaoExtra =
      "ProNameSpace=http://nfse.teste.gov.br/ws\nHomNameSpace=http://nfse.teste.gov.br/ws\n"
      "ProXMLNameSpace=http://nfse.teste.gov.br/xsd\nHomXMLNameSpace=http://nfse.teste.gov.br/xsd\n"
      "ProSoapAction=http://nfse.teste.gov.br/ws/\nHomSoapAction=http://nfse.teste.gov.br/ws/\n" +
      std::string(kParamsDaVarredura);
  // A schema no dialect looks for: every message goes unvalidated.
  c.Schema = "varredura/nenhum.xsd";
  c.Preparar = [](nfse::TVORuNFSe& n) {
    auto& e = n.Configuracoes().Geral().Emitente;
    e.RazSocial = "Empresa Teste Ltda";
    e.WSUser = "usuario";
    e.WSSenha = "senha";
    e.WSFraseSecr = "frase";
    e.WSChaveAcesso = "chave-acesso";
    e.WSChaveAutoriz = "chave-autorizacao";
  };
  return c;
}

TCasoDialeto CasoDaVarreduraSemNameSpaces(const TClasseVarrida& AClasse) {
  TCasoDialeto c = CasoDaVarredura(AClasse);
  c.SecaoExtra = kParamsDaVarredura;
  return c;
}

void ConferirTabelaDaVarredura(const std::vector<std::string>& ANomes) {
  std::set<std::string> esperadas;
  for (const TClasseVarrida& c : ClassesVarridas()) esperadas.insert(c.Classe);
  const std::set<std::string> dadas(ANomes.begin(), ANomes.end());
  EXPECT_EQ(dadas.size(), ANomes.size()) << "uma classe aparece duas vezes na tabela";
  for (const std::string& c : esperadas) EXPECT_TRUE(dadas.count(c)) << "classe sem linha na tabela: " << c;
  for (const std::string& c : dadas) EXPECT_TRUE(esperadas.count(c)) << "classe desconhecida na tabela: " << c;
}

void VarrerClasses(int AParte, const std::function<void(const TClasseVarrida&)>& AVerificar) {
  const auto& classes = ClassesVarridas();
  for (std::size_t i = static_cast<std::size_t>(AParte); i < classes.size(); i += kPartesVarredura) {
    SCOPED_TRACE(classes[i].Classe + " (" + classes[i].Provedor + " " + classes[i].Versao + ")");
    AVerificar(classes[i]);
  }
}

}  // namespace testnfse
