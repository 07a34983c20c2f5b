/*
 * Implements the shared base of the note readers. A reader is configured once (Configurar runs the
 * most derived Configuracao), then a dialect's LerXml opens its text through AbrirDocumento. That
 * step loads the service-list table, turns the text into UTF-8 with entities resolved, keeps its
 * CDATA texts in FTextosCDATA and parses it. The dialect then calls the helpers here to normalise
 * rates, municipality and item codes, look up item descriptions and city names, build the link and
 * read itemised lists from the description into FNFSe. The service-list table is cached for the
 * whole process behind a mutex and shared between readers.
 */
#include "nfse/framework/LeitorNFSe.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <typeinfo>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlTexto.h"
#include "nfse/framework/EntidadesXml.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/Paises.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "platform/Codepage.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"
#include "resources/Resources.h"

namespace nfse {

namespace {

using util::Digitos;

std::string NomeDaClasse(const std::type_info& tipo) {
  int status = 0;
  // Demangles the dynamic type's name with the Itanium ABI call; the returned buffer is released
  // through std::free. A nonzero status falls back to the raw name.
  std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(tipo.name(), nullptr, nullptr, &status), std::free);
  std::string texto = status == 0 && nome ? nome.get() : tipo.name();
  // Only the part after the last "::" is kept, so "a::b::C" gives "C".
  const std::size_t ultimo = texto.rfind("::");
  return ultimo == std::string::npos ? texto : texto.substr(ultimo + 2);
}

// Four decimal places, as the item values are kept.
double QuatroCasas(double v) { return std::round(v * 10000.0) / 10000.0; }

// A decimal written with "." or "," (one separator); 0 when it does not read.
double LerDecimal(std::string texto) {
  // Commas become dots first, so "1,5" reads 1.5.
  texto = platform::Trim(texto);
  for (char& c : texto)
    if (c == ',') c = '.';
  // Text with two separators, such as "1.234,56", becomes "1.234.56" and yields 0 rather than a
  // wrong number.
  if (texto.empty() || std::count(texto.begin(), texto.end(), '.') > 1) return 0;
  char* fim = nullptr;
  const double v = std::strtod(texto.c_str(), &fim);
  // strtod must consume the whole text: for "12abc" it stops at 'a', so the result is 0.
  return fim && *fim == '\0' ? v : 0;
}

}  // namespace

// Shares ownership of the provider but holds the note by reference, so the note must outlive the
// reader.
TNFSeRClass::TNFSeRClass(std::shared_ptr<IVORuNFSeProvider> AOwner, TNFSe& ANFSe)
    : FpAOwner(std::move(AOwner)), FNFSe(ANFSe) {}

TNFSeRClass::~TNFSeRClass() = default;

void TNFSeRClass::Configurar() {
  // The flag is set before the virtual call, so a second Configurar (CriarLeitorNFSe and then the
  // provider) does nothing.
  if (FConfigurado) return;
  FConfigurado = true;
  Configuracao();
}

void TNFSeRClass::Configuracao() {
  TConfigGeral& geral = FpAOwner->ConfigGeral();
  FpQuebradeLinha = geral.QuebradeLinha;
  // ImprimirLocalPrestServ is true unless the provider's parameters name
  // NaoImprimirLocalPrestServ.
  geral.ImprimirLocalPrestServ = !geral.Params.TemParametro("NaoImprimirLocalPrestServ");
}

bool TNFSeRClass::LerXml() {
  throw dfe::EVORuDFeException(NomeDaClasse(typeid(*this)) + ".LerXml, não implementado");
}

bool TNFSeRClass::LerIni() { return false; }

const dfe::TVORuXmlNode* TNFSeRClass::AbrirDocumento() {
  FpQuebradeLinha = FpAOwner->ConfigGeral().QuebradeLinha;
  if (Arquivo().empty()) throw dfe::EVORuDFeException("Arquivo xml não carregado.");
  // The table is loaded before parsing and only once per reader, so dialects can look up item
  // descriptions while they read.
  LerParamsTabIni(true);
  // The normalised text replaces Arquivo, so the parser and any later reader of Arquivo see it in
  // UTF-8. This call also refills FTextosCDATA, which ComQuebras depends on.
  SetArquivo(NormatizarXml(Arquivo()));
  // A fresh document is made on each call, which releases the previous one together with any node
  // pointers into it.
  FDocument = std::make_unique<dfe::TVORuXmlDocument>();
  FDocument->LoadFromXml(Arquivo());
  const dfe::TVORuXmlNode* raiz = FDocument->Root();
  if (!raiz) throw dfe::EVORuDFeException("Arquivo xml vazio.");
  return raiz;
}

void TNFSeRClass::NomearMunicipioIncidencia() {
  TDadosServico& s = FNFSe.Servico;
  // Both fields are cleared first, so a code of 0 or below leaves them empty rather than holding
  // an earlier value.
  s.MunicipioPrestacaoServico.clear();
  s.xMunicipioIncidencia.clear();
  if (s.MunicipioIncidencia <= 0) return;
  std::string uf;
  // Without a municipality table, the name and UF both come back empty, and the result is "/".
  const std::string nome = ObterNomeMunicipioUF(s.MunicipioIncidencia, uf);
  s.MunicipioPrestacaoServico = s.xMunicipioIncidencia = nome + "/" + uf;
}

// Whether the XML without its standard prefixes (dfe::RetirarPrefixosPadrao)
// holds "/infnfse>", letter case ignored, looked for in the XML itself: the
// prefixes go only right after a "<" (or "</") and hold no ">", so each
// "infnfse>" of the XML is one of the text without them, and the character
// before it there is what the dropping of the prefixes after the last "<"
// before it leaves.
bool TNFSeRClass::VerificarInfNFSe(const std::string& AXml) {
  constexpr std::string_view kFim = "infnfse>";
  const std::string_view xml = AXml;
  for (std::size_t p = platform::FindText(xml, kFim); p != std::string_view::npos;
       p = platform::FindText(xml, kFim, p + 1)) {
    // A match at position 0 has no character before it that could be '/'.
    if (p == 0) continue;
    const std::size_t menor = xml.rfind('<', p - 1);
    if (menor == std::string_view::npos) {
      // With no '<' before the match, no prefix can be dropped, so the character just before the
      // match decides.
      if (xml[p - 1] == '/') return true;
      continue;
    }
    // The span from that '<' to the end of "infnfse>" is stripped of standard prefixes. When its
    // prefix is a standard one, "</p:InfNfse>" becomes "</InfNfse>", and the character before
    // "InfNfse>" is then '/'.
    const std::string tag = dfe::RetirarPrefixosPadrao(xml.substr(menor, p + kFim.size() - menor));
    if (tag[tag.size() - kFim.size() - 1] == '/') return true;
  }
  return false;
}

// A note's XML in UTF-8 (the rule) is read where it is, not copied first.
std::string TNFSeRClass::NormatizarXml(const std::string& aXml) {
  // Valid UTF-8 is passed on unchanged; any other text is taken as Windows-1252 and converted
  // before the entities are resolved. Both paths refill FTextosCDATA.
  if (platform::IsValidUtf8(aXml)) return entidades::NormatizarEntidadesTexto(aXml, FTextosCDATA);
  return entidades::NormatizarEntidadesTexto(platform::Cp1252ToUtf8(aXml), FTextosCDATA);
}

std::string TNFSeRClass::ComQuebras(const std::string& ATexto) const {
  // Replaces the provider's line-break text only outside the texts recorded by the last
  // NormatizarXml call.
  return entidades::TrocarForaDosTextos(ATexto, FpQuebradeLinha, "\r\n", FTextosCDATA);
}

// ---- Normalisation ---------------------------------------------------------------------------------

double TNFSeRClass::NormatizarAliquota(double AAliquota) { return AAliquota < 1 ? AAliquota * 100 : AAliquota; }

std::string TNFSeRClass::NormatizarCodigoMunicipio(std::string_view ACodigo) {
  // Codes of 7 or more characters pass unchanged.
  if (ACodigo.size() > 6) return std::string(ACodigo);
  // The first two characters are kept, and up to five after them are read as a number padded to
  // five digits. "35123" gives "35" + "00123" = "3500123"; "3" gives "3" + "00000".
  const std::string resto = ACodigo.size() > 2 ? std::string(ACodigo.substr(2, 5)) : std::string();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%05d", platform::StrToIntDef(resto, 0));
  return std::string(ACodigo.substr(0, 2)) + buf;
}

std::string TNFSeRClass::NormatizarItemListaServico(std::string_view ACodigo) {
  if (ACodigo.size() > 5) return std::string(ACodigo);
  // Only the digits are read. A number below 100 is taken as a group and gets sub-item 01 (7 → 701
  // → "07.01"); 1401 is padded to "1401" and split into "14.01".
  int n = platform::StrToIntDef(Digitos(ACodigo), 0);
  if (n < 100) n = n * 100 + 1;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", n);
  const std::string d = buf;
  return d.substr(0, 2) + "." + d.substr(2);
}

std::string TNFSeRClass::ObterNomeMunicipioUF(int ACodigo, std::string& AUF) {
  AUF.clear();
  if (!IniParams) return {};
  // Sections are named by the decimal code, with keys UF and Nome; a missing section gives two
  // empty values.
  const std::string secao = std::to_string(ACodigo);
  AUF = IniParams->ReadString(secao, "UF", "");
  return IniParams->ReadString(secao, "Nome", "");
}

// ---- Service-list table ------------------------------------------------------------------------------

struct TTabelaServicos {
  // The lines are kept alongside the INI they fill, so ParamsTab returns the same lines the
  // lookups use.
  explicit TTabelaServicos(std::vector<std::string> ALinhas) : Linhas(std::move(ALinhas)) { Ini.SetStrings(Linhas); }
  std::vector<std::string> Linhas;
  platform::TMemIniFile Ini;
};

namespace {

// The table of the provider's file when it exists, else the embedded one,
// read, converted and indexed once while the file stays as it was (same
// file, size and times of change): every note of a reply has a reader of
// its own, and the table loaded again for each one took longer than the
// rest of the note.
std::shared_ptr<const TTabelaServicos> TabelaServicosCarregada(const std::string& ANome) {
  struct TCarregada {
    std::string Identidade;
    std::shared_ptr<const TTabelaServicos> Tabela;
  };
  static std::mutex trava;
  static std::map<std::string, TCarregada> carregadas;  // by file name; "" the embedded table

  const std::filesystem::path arquivo = util::Caminho(ANome);
  struct stat st {};
  // Only an existing regular file counts. An empty name, a missing path or a directory falls back
  // to the embedded table, stored under the key "".
  const bool doArquivo = !ANome.empty() && ::stat(arquivo.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  const std::string chave = doArquivo ? ANome : std::string();
  // Device, inode, size, and modification and status-change times in nanoseconds stand for the
  // file's state; any change to them forces a reload. The embedded table's identity is "" and
  // never changes.
  const std::string identidade =
      doArquivo ? std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) +
                      ":" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
                      std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec)
                : std::string();
  {
    std::lock_guard<std::mutex> guarda(trava);
    const auto it = carregadas.find(chave);
    // The lock is released while the file is read and converted, so two threads may load the same
    // table at once. The later result replaces the earlier one in the map, and both stay alive for
    // their holders through shared_ptr.
    if (it != carregadas.end() && it->second.Identidade == identidade) return it->second.Tabela;
  }
  std::string bytes;
  if (doArquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else if (auto recurso = resources::Find("TabServicos")) {
    bytes = *recurso;
  }
  // The bytes are made UTF-8 before they are split into lines and indexed.
  auto tabela = std::make_shared<const TTabelaServicos>(util::Linhas(platform::EnsureUtf8(bytes)));
  std::lock_guard<std::mutex> guarda(trava);
  carregadas[chave] = {identidade, tabela};
  return tabela;
}

}  // namespace

const std::vector<std::string>& TNFSeRClass::ParamsTab() const {
  // When no table is loaded, a reference to this static empty vector is returned, so callers never
  // get a dangling reference.
  static const std::vector<std::string> kNenhuma;
  return FTabServicos ? FTabServicos->Linhas : kNenhuma;
}

void TNFSeRClass::SetParamsTab(const std::vector<std::string>& linhas) {
  // A table set by hand belongs to this reader and is not cached.
  FTabServicos = std::make_shared<const TTabelaServicos>(linhas);
  // Clearing the flag lets the next LerParamsTabIni(true) run. That call keeps these lines when
  // they are non-empty and replaces them with the cached table when they are empty.
  FpIniParamsTabCarregado = false;
}

void TNFSeRClass::LerParamsTabIni(bool ASomenteUmaVez) {
  if (ASomenteUmaVez && FpIniParamsTabCarregado) return;
  // An existing non-empty table is kept; only an absent or empty one is replaced by the cached
  // table for the trimmed IniTabServicos name.
  if (!FTabServicos || FTabServicos->Linhas.empty())
    FTabServicos = TabelaServicosCarregada(platform::Trim(FpAOwner->ConfigGeral().IniTabServicos));
  FpIniParamsTabCarregado = true;
}

std::string TNFSeRClass::ItemListaServicoDescricao(std::string_view ACodigo) {
  // The lookup section is the code's digits only, so "14.01" is looked up as [1401].
  const std::string digitos = Digitos(ACodigo);
  if (FpAOwner->ConfigGeral().TabServicosExt) return LerDescricaoServicoTxt(digitos);
  return FTabServicos ? FTabServicos->Ini.ReadString(digitos, "Descricao", "") : std::string();
}

// ---- Link ----------------------------------------------------------------------------------------------

std::string TNFSeRClass::MontarLinkNFSe() {
  TConfigGeral& geral = FpAOwner->ConfigGeral();
  TConfigWebServices& ws = FpAOwner->ConfigWebServices();
  TLinkNFSeParam param;
  // Ambiente is 0 in production and 1 otherwise. Both URL templates and the city go to the note's
  // LinkNFSe, which builds the text.
  param.Ambiente = geral.Ambiente == dfe::TpcnTipoAmbiente::taProducao ? 0 : 1;
  param.ProLinkURL = ws.Producao.LinkURL;
  param.HomLinkURL = ws.Homologacao.LinkURL;
  param.xMunicipio = geral.xMunicipio;
  return FNFSe.LinkNFSe(&param);
}

void TNFSeRClass::LerCampoLink() {
  // An existing link is kept as it is.
  if (!FNFSe.Link.empty()) return;
  const std::string& outras = FNFSe.OutrasInformacoes;
  const std::string minusculo = platform::LowerCase(outras);
  std::size_t inicio = minusculo.find("http://");
  if (inicio == std::string::npos) inicio = minusculo.find("https://");
  std::string link;
  if (inicio != std::string::npos) {
    const std::size_t fim = outras.find(' ', inicio);
    link = outras.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
  } else {
    link = MontarLinkNFSe();
  }
  FNFSe.Link = platform::Trim(link);
}

// ---- Itemised service list ----------------------------------------------------------------------------

void TNFSeRClass::AdicionarItem(const std::string& ADescricao, const std::string& AItem, double AQuantidade,
                                double AValorUnitario, double AValorTotal, double ABaseCalculo, double AAliquota,
                                double AValorISS) {
  TItemServicoCollectionItem& item = FNFSe.Servico.ItemServico.New();
  item.Descricao = ADescricao;
  item.ItemListaServico = NormatizarItemListaServico(AItem);
  item.xItemListaServico = ItemListaServicoDescricao(item.ItemListaServico);
  item.Quantidade = AQuantidade;
  item.ValorUnitario = AValorUnitario;
  // A value of zero counts as absent. A zero total becomes unit × quantity: a quantity of 2 at a
  // unit value of 50 gives 100.
  item.ValorTotal = AValorTotal == 0 ? AValorUnitario * AQuantidade : AValorTotal;
  // A zero base becomes the total, and the INSS base is then set equal to the calculation base.
  item.BaseCalculo = ABaseCalculo == 0 ? item.ValorTotal : ABaseCalculo;
  item.ValorBCINSS = item.BaseCalculo;
  item.Aliquota = AAliquota;
  // A zero ISS is derived from the rate as a percent: a base of 100 at rate 5 gives 5.
  item.ValorISS = AValorISS == 0 ? item.BaseCalculo * AAliquota / 100 : AValorISS;
}

void TNFSeRClass::LerItensDiscriminacao(const std::string& ADiscriminacao) {
  // The flag is cleared first, so a description without a list leaves it false.
  FpAOwner->ConfigGeral().DetalharServico = false;
  std::string bloco;
  // The block starts at the first '[' or '{' and ends at the bracket of the same kind that brings
  // the depth back to zero. "Itens: [{..},{..}] fim" gives "[{..},{..}]"; with no match, the whole
  // text is used.
  const std::size_t abre = ADiscriminacao.find_first_of("[{");
  if (abre == std::string::npos) {
    bloco = ADiscriminacao;
  } else {
    const char aberto = ADiscriminacao[abre];
    const char fechado = aberto == '[' ? ']' : '}';
    int nivel = 0;
    std::size_t fim = std::string::npos;
    for (std::size_t i = abre; i < ADiscriminacao.size(); ++i) {
      if (ADiscriminacao[i] == aberto) ++nivel;
      if (ADiscriminacao[i] == fechado && --nivel == 0) {
        fim = i;
        break;
      }
    }
    bloco = fim == std::string::npos ? ADiscriminacao : ADiscriminacao.substr(abre, fim - abre + 1);
  }
  // A list needs all four bracket characters, so a lone JSON object or a text with square brackets
  // only adds no items.
  if (bloco.find('[') == std::string::npos || bloco.find(']') == std::string::npos ||
      bloco.find('{') == std::string::npos || bloco.find('}') == std::string::npos)
    return;
  FpAOwner->ConfigGeral().DetalharServico = true;
  // A quote followed by a colon marks JSON; any other block is read in the Key=Value bracket form.
  if (bloco.find("\":") != std::string::npos)
    LerItensJson(bloco);
  else
    LerItensColchetes(std::move(bloco));
}

void TNFSeRClass::LerItensJson(const std::string& ABloco) {
  nlohmann::json documento;
  try {
    // The block is wrapped as the value of key "a" so that any JSON value parses. A parse error
    // becomes an EVORuDFeException, which ends the read.
    documento = nlohmann::json::parse("{\"a\": " + ABloco + "}");
  } catch (const nlohmann::json::exception&) {
    throw dfe::EVORuDFeException("A lista de itens da discriminação do serviço não é um JSON válido.");
  }
  const auto& lista = documento["a"];
  // Only an array is read; any other value adds no item.
  if (!lista.is_array()) return;
  // Strings come back unchanged, null or absent keys as empty text, and numbers and other values
  // as their JSON text (5 → "5").
  auto texto = [](const nlohmann::json& o, const char* nome) -> std::string {
    if (!o.contains(nome)) return {};
    const auto& v = o[nome];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    return v.dump();
  };
  // Numbers written as text, "1,5" included, go through LerDecimal; every value is rounded to four
  // places.
  auto numero = [&](const nlohmann::json& o, const char* nome) {
    if (!o.contains(nome)) return 0.0;
    const auto& v = o[nome];
    return QuatroCasas(v.is_number() ? v.get<double>() : LerDecimal(texto(o, nome)));
  };
  for (const auto& o : lista) {
    if (!o.is_object()) continue;
    std::string item = texto(o, "ItemServico");
    // An item without its own code takes the note's service code.
    if (item.empty()) item = FNFSe.Servico.ItemListaServico;
    AdicionarItem(texto(o, "Descricao"), item, numero(o, "Quantidade"), numero(o, "ValorUnitario"),
                  numero(o, "ValorTotal"), numero(o, "ValorBaseCalculo"), numero(o, "Aliquota"),
                  numero(o, "ValorISS"));
  }
}

void TNFSeRClass::LerItensColchetes(std::string ABloco) {
  // A doubled opening "{[[Descricao=" collapses into one.
  ABloco = platform::ReplaceAll(ABloco, "{[[Descricao={[[Descricao=", "{[[Descricao=");
  const std::size_t corte = ABloco.find("]]}][");
  // The text is cut just after the "]]}" of the first "]]}][", which drops whatever follows that
  // list.
  if (corte != std::string::npos) ABloco = ABloco.substr(0, corte + 3);

  // Each item runs from its "Descricao" key to the next item's, and its
  // keys are looked up inside it only: a key missing from one item never
  // takes the value of the next.
  const std::string chaveItem = "Descricao=";
  std::size_t inicio = ABloco.find(chaveItem);
  while (inicio != std::string::npos) {
    const std::size_t proximo = ABloco.find(chaveItem, inicio + chaveItem.size());
    const std::string_view trecho =
        std::string_view(ABloco).substr(inicio, proximo == std::string::npos ? std::string::npos : proximo - inicio);
    // A key's value runs from after "Key=" to the next ']' within the item, so "[Quantidade=2]"
    // gives "2". A missing key gives "", which LerDecimal reads as 0.
    auto valor = [trecho](std::string_view chave) -> std::string {
      const std::size_t p = trecho.find(std::string(chave) + "=");
      if (p == std::string_view::npos) return {};
      const std::size_t de = p + chave.size() + 1;
      const std::size_t ate = trecho.find(']', de);
      return std::string(trecho.substr(de, ate == std::string_view::npos ? std::string_view::npos : ate - de));
    };
    auto numero = [&valor](std::string_view chave) { return LerDecimal(valor(chave)); };
    const std::string descricao = valor("Descricao");
    // An empty description ends the loop, and any items after it are not read.
    if (descricao.empty()) break;
    std::string item = valor("ItemServico");
    if (item.empty()) item = FNFSe.Servico.ItemListaServico;
    // In the bracket form the total is read from ValorServico, where the JSON form uses
    // ValorTotal.
    AdicionarItem(descricao, item, numero("Quantidade"), numero("ValorUnitario"), numero("ValorServico"),
                  numero("ValorBaseCalculo"), numero("Aliquota"), numero("ValorISS"));
    inicio = proximo;
  }
}

}  // namespace nfse
