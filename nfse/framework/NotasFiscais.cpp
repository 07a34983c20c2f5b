#include "nfse/framework/NotasFiscais.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <optional>
#include <system_error>
#include <type_traits>
#include <vector>

#include "dfe/core/DeclaracaoXml.h"
#include "nfse/framework/EntidadesXml.h"
#include "nfse/framework/Exceptions.h"
#include "nfse/framework/Respostas.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/Inteiros.h"
#include "platform/NomeSeguro.h"
#include "platform/Text.h"

namespace nfse {

namespace {

IVORuNFSeDonoNotas* DonoDasNotas(dfe::TVORuDFe* AOwner) {
  auto* dono = dynamic_cast<IVORuNFSeDonoNotas*>(AOwner);
  if (!dono) throw EVORuNFSeException("AOwner deve ser do tipo TVORuNFSe");
  return dono;
}

std::filesystem::path CaminhoNotasFiscais(const std::string& texto) {
  return std::filesystem::path(reinterpret_cast<const char8_t*>(texto.c_str()));
}

bool ArquivoExiste(const std::string& nome) {
  if (nome.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(CaminhoNotasFiscais(nome), ec);
}

std::string LerArquivo(const std::string& nome) {
  std::ifstream in(CaminhoNotasFiscais(nome), std::ios::binary);
  if (!in) throw EVORuNFSeException("Não foi possível abrir o arquivo \"" + nome + "\"");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ComBarraFinal(std::string pasta) {
  if (!pasta.empty() && pasta.back() != '/' && pasta.back() != '\\') pasta += '/';
  return pasta;
}

// The value padded on the left with "0" to `largura` characters; a longer
// value keeps its first `largura` characters.
std::string Completar(const std::string& valor, std::size_t largura) {
  if (valor.size() >= largura) return valor.substr(0, largura);
  return std::string(largura - valor.size(), '0') + valor;
}

// Whether the kept text of a key (TChaveDaNota) is the text.
template <typename Entrada>
bool MesmoTexto(const Entrada& e, std::string_view texto) {
  if (e.tamanho >= sizeof e.texto || e.tamanho != texto.size()) return false;
  for (std::size_t i = 0; i < texto.size(); ++i)
    if (e.texto[i] != texto[i]) return false;
  return true;
}
template <typename Entrada>
void GuardarTexto(Entrada& e, std::string_view texto) {
  e.tamanho = static_cast<unsigned char>(std::min(texto.size(), sizeof e.texto));
  if (texto.size() < sizeof e.texto) std::copy(texto.begin(), texto.end(), e.texto);
}

// Sorts the notes by a key and finds the first whose key equals the probe's.
// The sort is stable (notes of equal keys keep their order). The keys of the
// last search (`busca`; `lugar` gives a note's place among them, kept in the
// note; nullptr for a search that keeps no keys) are taken again only for a
// note new since then or whose text (`texto`) changed; those few are sorted
// and put into the order that search left, and notes of equal keys go in
// their order in the list. The list moves only when that order differs from
// its own. A search of a long list, one per note of a reply, so costs a look
// at each note's text and a pass over the kept order, even when searches of
// another kind reorder the list between two of this kind.
template <typename Busca, typename Texto, typename Chave, typename Valor, typename Lugar>
TNotaFiscal* ProcurarNotasFiscais(dfe::TListaObjetos<TNotaFiscal>& notas, Busca& busca, Texto texto, Chave chave,
                                  const Valor& procurado, Lugar lugar) {
  constexpr bool guardaLugar = !std::is_same_v<Lugar, std::nullptr_t>;
  constexpr std::size_t kFora = static_cast<std::size_t>(-1);
  auto& chaves = busca.chaves;
  std::vector<std::uint32_t>& ordem = busca.ordem;
  const auto n = static_cast<std::size_t>(notas.Count());
  for (std::uint32_t k : ordem) chaves[k].lugarNaLista = kFora;
  std::vector<std::size_t> novas;  // places in the list of the notes without a kept key
  for (std::size_t i = 0; i < n; ++i) {
    TNotaFiscal* nota = &notas.Items(static_cast<int>(i));
    if constexpr (guardaLugar) {
      // A note still where the last search of this kind left it is found
      // by its place in the list, without a look at the note.
      const std::size_t k = i < ordem.size() && chaves[ordem[i]].nota == nota ? ordem[i] : lugar(*nota);
      if (k < chaves.size() && chaves[k].nota == nota && chaves[k].lugarNaLista == kFora &&
          MesmoTexto(chaves[k], texto(*nota))) {
        chaves[k].lugarNaLista = i;
        continue;
      }
    }
    novas.push_back(i);
  }
  // The keys of notes gone from the list, or whose text changed, leave the
  // order and free their places.
  // Whether the notes kept stand in the list in the order kept (no search
  // of another kind reordered it): their equal keys are then in the list's
  // order already.
  bool naOrdem = true;
  std::size_t anterior = 0;
  std::erase_if(ordem, [&](std::uint32_t k) {
    if (chaves[k].lugarNaLista != kFora) {
      naOrdem = naOrdem && chaves[k].lugarNaLista >= anterior;
      anterior = chaves[k].lugarNaLista;
      return false;
    }
    chaves[k].nota = nullptr;
    busca.livres.push_back(k);
    return true;
  });
  const auto menor = [&chaves](std::uint32_t a, std::uint32_t b) { return chaves[a].chave < chaves[b].chave; };
  const auto igual = [&chaves](std::uint32_t a, std::uint32_t b) { return chaves[a].chave == chaves[b].chave; };
  const auto pelaLista = [&chaves](std::uint32_t a, std::uint32_t b) {
    return chaves[a].lugarNaLista < chaves[b].lugarNaLista;
  };
  std::vector<std::uint32_t> lugares;
  lugares.reserve(novas.size());
  for (std::size_t i : novas) {
    std::uint32_t k;
    if (busca.livres.empty()) {
      k = static_cast<std::uint32_t>(chaves.size());
      chaves.emplace_back();
    } else {
      k = busca.livres.back();
      busca.livres.pop_back();
    }
    TNotaFiscal* nota = &notas.Items(static_cast<int>(i));
    const auto& t = texto(*nota);
    auto& e = chaves[k];
    e.nota = nota;
    e.chave = chave(t);
    e.lugarNaLista = i;
    GuardarTexto(e, t);
    if constexpr (guardaLugar) lugar(*nota) = k;
    lugares.push_back(k);
  }
  std::stable_sort(lugares.begin(), lugares.end(), menor);
  constexpr std::size_t kPoucas = 16;
  // Notes of equal keys go in their order in the list, as a stable sort of
  // it leaves them: where a note was put among notes of its key, or
  // everywhere when the list is not in the kept order.
  bool olharTodas = busca.empates && !naOrdem;
  if (lugares.size() <= kPoucas) {
    for (std::uint32_t k : lugares) {
      auto para = ordem.insert(std::upper_bound(ordem.begin(), ordem.end(), k, menor), k);
      auto inicio = para, fim = para + 1;
      while (inicio != ordem.begin() && igual(*(inicio - 1), k)) --inicio;
      while (fim != ordem.end() && igual(*fim, k)) ++fim;
      if (fim - inicio > 1) {
        busca.empates = true;
        if (naOrdem) std::sort(inicio, fim, pelaLista);
      }
    }
    olharTodas = busca.empates && !naOrdem;
  } else {
    std::vector<std::uint32_t> todas;
    todas.reserve(n);
    std::merge(ordem.begin(), ordem.end(), lugares.begin(), lugares.end(), std::back_inserter(todas), menor);
    ordem = std::move(todas);
    olharTodas = true;
  }
  if (olharTodas) {
    busca.empates = false;
    for (std::size_t i = 0; i < n;) {
      std::size_t fim = i + 1;
      while (fim < n && igual(ordem[i], ordem[fim])) ++fim;
      if (fim - i > 1) {
        busca.empates = true;
        std::sort(ordem.begin() + static_cast<std::ptrdiff_t>(i), ordem.begin() + static_cast<std::ptrdiff_t>(fim),
                  pelaLista);
      }
      i = fim;
    }
  }
  // The list as that order: as it is, or one note moved back from where
  // it was added (a note of a reply put among those read before it), or
  // reordered whole.
  std::size_t primeira = 0;
  while (primeira < n && chaves[ordem[primeira]].lugarNaLista == primeira) ++primeira;
  if (primeira < n) {
    const std::size_t de = chaves[ordem[primeira]].lugarNaLista;
    bool umaMovida = de > primeira;
    for (std::size_t i = primeira + 1; i < n && umaMovida; ++i)
      umaMovida = chaves[ordem[i]].lugarNaLista == (i <= de ? i - 1 : i);
    if (umaMovida) {
      notas.Mover(static_cast<int>(de), static_cast<int>(primeira));
    } else {
      std::vector<int> novaOrdem(n);
      for (std::size_t i = 0; i < n; ++i) novaOrdem[i] = static_cast<int>(chaves[ordem[i]].lugarNaLista);
      notas.Reordenar(novaOrdem);
    }
  }
  const auto achada = std::lower_bound(ordem.begin(), ordem.end(), procurado,
                                       [&chaves](std::uint32_t k, const Valor& v) { return chaves[k].chave < v; });
  if (achada != ordem.end() && chaves[*achada].chave == procurado)
    return &notas.Items(static_cast<int>(achada - ordem.begin()));
  return nullptr;
}

// An RPS number as the list compares it: the integer exactly, of any length
// (ABRASF's RPS numbers take up to 15 digits, beyond 32 bits), as its
// decimal text with zeros in front up to 20 digits, so that the texts sort
// as the numbers do; empty for 0 and for a text that is no integer, which
// finds nothing.
std::string ChaveRps(std::string_view numero) {
  constexpr std::size_t kDigitos = 20;
  const auto comZeros = [](std::string digitos) {
    return digitos.size() >= kDigitos ? digitos : std::string(kDigitos - digitos.size(), '0') + digitos;
  };
  if (const std::optional<int64_t> valor = platform::TryStrToInt64(numero))
    return *valor == 0 ? std::string() : *valor < 0 ? std::to_string(*valor) : comZeros(std::to_string(*valor));
  std::size_t i = numero.find_first_not_of(' ');
  if (i != std::string_view::npos && numero[i] == '+') ++i;
  if (i == std::string_view::npos || i >= numero.size()) return {};
  const std::string_view digitos = numero.substr(i);
  if (digitos.find_first_not_of("0123456789") != std::string_view::npos) return {};
  const std::size_t primeiro = digitos.find_first_not_of('0');
  return primeiro == std::string_view::npos ? std::string() : comZeros(std::string(digitos.substr(primeiro)));
}
int64_t ChaveNFSe(const std::string& numero) { return platform::StrToInt64Def(numero, 0); }
std::string ChaveCnpjSerieRps(const std::string& cnpj, const std::string& serie, const std::string& numero) {
  return Completar(cnpj, 14) + Completar(serie, 5) + Completar(numero, 15);
}

// A key of a note as the note matching compares it: its letters and digits,
// in upper case, without leading zeros.
std::string ChaveDaNota(const std::string& valor) {
  std::string chave;
  for (char c : valor) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
      if (!(chave.empty() && c == '0')) chave += c;
    } else if (c >= 'a' && c <= 'z') {
      chave += static_cast<char>(c - 'a' + 'A');
    }
  }
  return chave;
}

// Both notes give the key, with different values.
bool ChavesDivergem(const std::string& a, const std::string& b) {
  const std::string ca = ChaveDaNota(a), cb = ChaveDaNota(b);
  return !ca.empty() && !cb.empty() && ca != cb;
}

// True when the value's key (ChaveDaNota) is `chave`, read without building
// it: the list's notes are compared with one returned note this way, each
// note of a reply against the whole list.
bool TemAChave(std::string_view valor, std::string_view chave) {
  // The value's last letter or digit is the key's last character (the
  // numbers of a list differ there most of all).
  for (auto c = valor.rbegin(); !chave.empty() && c != valor.rend(); ++c) {
    const char u = *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z')) {
      if (u != chave.back()) return false;
      break;
    }
  }
  std::size_t k = 0;
  for (char c : valor) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
      if (k == 0 && c == '0') continue;
    } else if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else {
      continue;
    }
    if (k == chave.size() || chave[k] != c) return false;
    ++k;
  }
  return k == chave.size();
}

// Both notes give the key, with the same value.
bool ChavesIguais(const std::string& a, const std::string& b) {
  const std::string cb = ChaveDaNota(b);
  return !cb.empty() && TemAChave(a, cb);
}

}  // namespace

std::string NomeArquivoSeguro(std::string_view id) {
  try {
    return platform::ExigeNomeSeguro(id, "identificação da NFS-e");
  } catch (const platform::ENomeInseguro& e) {
    throw EVORuNFSeException(e.what());
  }
}

// ---- TNotaFiscal -------------------------------------------------------------------

TNotaFiscal::TNotaFiscal(dfe::TVORuDFe* AOwner) : VORuNFSe(AOwner), FDono(DonoDasNotas(AOwner)) {}

IVORuNFSeProviderNotas& TNotaFiscal::Provider() {
  IVORuNFSeProviderNotas* provider = FDono->ProviderNotas();
  if (!provider) throw EVORuNFSeException(std::string(kNenhumProvedorSelecionado));
  return *provider;
}

std::string TNotaFiscal::XmlNfse() const {
  if (FXmlNfse.empty() || dfe::XmlDeclaraUTF8(FXmlNfse)) return FXmlNfse;
  // A text that declares another encoding gets the UTF-8 declaration in
  // place of its own (and its bytes as UTF-8), never a second declaration.
  if (platform::StartsText("<?xml", platform::TrimmedView(FXmlNfse))) return dfe::ConverterXmlParaUTF8(FXmlNfse);
  return std::string(dfe::kDeclaracaoUTF8) + FXmlNfse;
}

void TNotaFiscal::SetXmlNfse(const std::string& valor) {
  LerXML(valor);
  FXmlNfse = valor;
}

void TNotaFiscal::SetXmlNfse(const std::string& valor, const std::string& AComoVeio) {
  std::string guardado;
  LerXML(valor, AComoVeio, &guardado);
  FXmlNfse = std::move(guardado);
}

bool TNotaFiscal::LerXML(const std::string& AXML) { return LerXML(AXML, AXML, nullptr); }

bool TNotaFiscal::LerXML(const std::string& AXML, const std::string& AComoVeio) {
  return LerXML(AXML, AComoVeio, nullptr);
}

bool TNotaFiscal::LerXML(const std::string& AXML, const std::string& AComoVeio, std::string* AGuardado) {
  TtpXML tipo = TtpXML::txmlRPS;
  std::string tratado;
  const bool resultado = Provider().LerXML(AXML, FNFSe, tipo, tratado);
  std::string texto = TextoGuardado(AComoVeio, tratado);
  if (AGuardado) *AGuardado = texto;
  switch (tipo) {
    case TtpXML::txmlNFSe:
      FXmlNfse = std::move(texto);
      break;
    case TtpXML::txmlEspelho:
      XmlEspelho = std::move(texto);
      break;
    default:
      XmlRps = std::move(texto);
      break;
  }
  return resultado;
}

std::string TNotaFiscal::TextoGuardado(const std::string& AComoVeio, const std::string& ATratado) {
  // A text that is no markup (a JSON note) is kept as its reader left it.
  const std::string_view t = platform::TrimmedView(AComoVeio);
  if (t.empty() || t.front() != '<') return ATratado;
  // Bytes that are no UTF-8 and declare no encoding are Windows-1252 (as the
  // readers take them); then only what no parser takes as it is: the HTML
  // entities of accented letters as the letters, a bare "&" escaped.
  if (!platform::IsValidUtf8(AComoVeio) && !platform::StartsText("<?xml", t))
    return entidades::NormatizarEntidadesTexto(platform::EnsureUtf8(AComoVeio));
  return entidades::NormatizarEntidadesTexto(AComoVeio);
}

std::string TNotaFiscal::GerarXML() {
  FAlertas.clear();
  Provider().GerarXml(FNFSe, XmlRps, FAlertas);
  return XmlRps;
}

bool TNotaFiscal::GravarXML(const std::string& NomeArquivo, const std::string& PathArquivo, TtpXML aTipo) {
  if (XmlRps.empty()) GerarXML();
  const bool ehUTF8 = XmlRps.find('<') != std::string::npos && XmlRps.find('>') != std::string::npos;
  if (aTipo == TtpXML::txmlNFSe) {
    if (NomeArquivo.empty()) {
      NomeArq = NomeArquivoSeguro(FDono->GetNumID(FNFSe)) + "-nfse.xml";
    } else {
      NomeArq = NomeArquivo;
      if (CaminhoNotasFiscais(NomeArq).extension().empty()) NomeArq += ".xml";
    }
    return VORuNFSe->Gravar(NomeArq, XmlNfse(), PathArquivo, ehUTF8);
  }
  NomeArqRps = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
  return VORuNFSe->Gravar(NomeArqRps, XmlRps, {}, ehUTF8);
}

bool TNotaFiscal::GravarStream(std::stringstream& AStream) {
  if (XmlRps.empty()) GerarXML();
  if (FXmlNfse.empty()) FXmlNfse = XmlRps;
  AStream.str(XmlNfse());
  return true;
}

std::string TNotaFiscal::CalcularNomeArquivoCompleto(std::string NomeArquivo, std::string PathArquivo) {
  if (NomeArquivo.empty()) {
    const std::string id = FDono->GetNumID(FNFSe);
    if (id.empty()) throw EVORuNFSeException("ID Inválido. Impossível Salvar XML");
    NomeArquivo = NomeArquivoSeguro(id) + "-rps.xml";
  }
  if (PathArquivo.empty()) {
    const TDateTime data = FDono->EmissaoPathNFSe() ? FNFSe.DataEmissaoRps : platform::Now();
    const TIdentificacao& id = FNFSe.Prestador.IdentificacaoPrestador;
    PathArquivo = FDono->GetPathRPS(data, id.CpfCnpj, id.InscricaoEstadual);
  }
  return ComBarraFinal(PathArquivo) + NomeArquivo;
}

// ---- TNotasFiscais ---------------------------------------------------------------

TNotasFiscais::TNotasFiscais(dfe::TVORuDFe* AOwner) : FDono(DonoDasNotas(AOwner)), FVORuNFSe(AOwner) {}

TNotaFiscal& TNotasFiscais::New() {
  FNotas.Add(std::make_unique<TNotaFiscal>(FVORuNFSe));
  return FNotas.Items(FNotas.Count() - 1);
}

int TNotasFiscais::Add(std::unique_ptr<TNotaFiscal> ANota) { return FNotas.Add(std::move(ANota)); }

void TNotasFiscais::Insert(int Index, std::unique_ptr<TNotaFiscal> ANota) { FNotas.Insert(Index, std::move(ANota)); }

void TNotasFiscais::GerarNFSe() {
  for (int i = 0; i < Count(); ++i) Items(i).GerarXML();
}

bool TNotasFiscais::TemNumeroRps(const std::string& ANumRPS) { return !ChaveRps(ANumRPS).empty(); }

// A probe without a number (empty, or no integer) finds nothing: it would
// match any note of the list that has no number yet, and the reply's note
// would then overwrite an unrelated one.
TNotaFiscal* TNotasFiscais::FindByRps(const std::string& ANumRPS) {
  const std::string procurado = ChaveRps(ANumRPS);
  if (procurado.empty()) return nullptr;
  return ProcurarNotasFiscais(
      FNotas, FChavesRps, [](const TNotaFiscal& n) -> const std::string& { return n.NFSe().IdentificacaoRps.Numero; },
      ChaveRps, procurado, [](TNotaFiscal& n) -> std::size_t& { return n.FLugarDaChave[0]; });
}

TNotaFiscal* TNotasFiscais::FindByNFSe(const std::string& ANumNFSe) {
  const int64_t procurado = ChaveNFSe(ANumNFSe);
  if (procurado == 0) return nullptr;
  return ProcurarNotasFiscais(
      FNotas, FChavesNFSe, [](const TNotaFiscal& n) -> const std::string& { return n.NFSe().Numero; }, ChaveNFSe,
      procurado, [](TNotaFiscal& n) -> std::size_t& { return n.FLugarDaChave[1]; });
}

TNotaFiscal* TNotasFiscais::FindByCnpjCpfSerieRps(const std::string& CnpjCpf, const std::string& Serie,
                                                  const std::string& ANumRPS) {
  // A search of three texts, seldom made: their key is its own text, taken
  // for every note at each search.
  TChavesDaBusca<std::string> lista;
  return ProcurarNotasFiscais(
      FNotas, lista,
      [](const TNotaFiscal& n) {
        const TNFSe& nfse = n.NFSe();
        return ChaveCnpjSerieRps(nfse.Prestador.IdentificacaoPrestador.CpfCnpj, nfse.IdentificacaoRps.Serie,
                                 nfse.IdentificacaoRps.Numero);
      },
      [](const std::string& chave) { return chave; }, ChaveCnpjSerieRps(CnpjCpf, Serie, ANumRPS), nullptr);
}

bool TNotasFiscais::MesmaNota(const TNFSe& ANota, const TNFSe& ADevolvida) {
  const TIdentificacao& prestador = ANota.Prestador.IdentificacaoPrestador;
  const TIdentificacao& devolvido = ADevolvida.Prestador.IdentificacaoPrestador;
  return !ChavesDivergem(ANota.Numero, ADevolvida.Numero) &&
         !ChavesDivergem(ANota.IdentificacaoRps.Numero, ADevolvida.IdentificacaoRps.Numero) &&
         !ChavesDivergem(ANota.IdentificacaoRps.Serie, ADevolvida.IdentificacaoRps.Serie) &&
         !ChavesDivergem(prestador.CpfCnpj, devolvido.CpfCnpj) &&
         !ChavesDivergem(prestador.InscricaoMunicipal, devolvido.InscricaoMunicipal);
}

TNotaFiscal* TNotasFiscais::NotaDaDevolvida(TNotaFiscal* ACandidata, const TNotaFiscal& ADevolvida,
                                            const TIdentificacao* AEmitente, bool* AIndistinta) {
  if (AIndistinta) *AIndistinta = false;
  if (!ACandidata || ACandidata == &ADevolvida) return nullptr;
  const TNFSe& d = ADevolvida.NFSe();
  const TIdentificacao& devolvido = d.Prestador.IdentificacaoPrestador;
  const bool nomeiaPrestador =
      !ChaveDaNota(devolvido.CpfCnpj).empty() || !ChaveDaNota(devolvido.InscricaoMunicipal).empty();
  // The notes of the list the returned note may be: the candidate first,
  // then the others of its NFS-e or RPS number. One that names its issuer
  // is told apart by it: the first is the one.
  std::vector<TNotaFiscal*> mesmas;
  if (MesmaNota(ACandidata->NFSe(), d)) mesmas.push_back(ACandidata);
  // A note of the list shares a key with the returned one when both give it.
  const std::string numero = ChaveDaNota(d.Numero), rps = ChaveDaNota(d.IdentificacaoRps.Numero);
  for (int i = 0; i < Count() && (mesmas.empty() || !nomeiaPrestador); ++i) {
    TNotaFiscal& nota = Items(i);
    if (&nota == &ADevolvida || &nota == ACandidata) continue;
    const TNFSe& n = nota.NFSe();
    const bool chave =
        (!numero.empty() && TemAChave(n.Numero, numero)) || (!rps.empty() && TemAChave(n.IdentificacaoRps.Numero, rps));
    if (chave && MesmaNota(n, d)) mesmas.push_back(&nota);
  }
  if (mesmas.size() <= 1 || nomeiaPrestador) return mesmas.empty() ? nullptr : mesmas.front();
  // Several: the one of the request's issuer (its CPF/CNPJ or municipal
  // registration, none of the two different).
  TNotaFiscal* doPedido = nullptr;
  int doEmitente = 0;
  for (TNotaFiscal* m : mesmas) {
    const TIdentificacao& p = m->NFSe().Prestador.IdentificacaoPrestador;
    if (!AEmitente || ChavesDivergem(p.CpfCnpj, AEmitente->CpfCnpj) ||
        ChavesDivergem(p.InscricaoMunicipal, AEmitente->InscricaoMunicipal))
      continue;
    if (ChavesIguais(p.CpfCnpj, AEmitente->CpfCnpj) ||
        ChavesIguais(p.InscricaoMunicipal, AEmitente->InscricaoMunicipal)) {
      doPedido = m;
      ++doEmitente;
    }
  }
  if (doEmitente == 1) return doPedido;
  if (AIndistinta) *AIndistinta = true;
  return nullptr;
}

bool TNotasFiscais::LoadFromString(const std::string& AXMLString, bool AGerarNFSe) {
  return LoadFromString(AXMLString, AGerarNFSe, AXMLString);
}

bool TNotasFiscais::LoadFromString(const std::string& AXMLString, bool AGerarNFSe, const std::string& AComoVeio) {
  TNotaFiscal& nota = New();
  try {
    nota.LerXML(AXMLString, AComoVeio);
  } catch (...) {
    FNotas.Delete(Count() - 1);  // no empty note is left behind
    throw;
  }
  if (AGerarNFSe) nota.GerarXML();
  return Count() > 0;
}

bool TNotasFiscais::LoadFromStream(std::istream& AStream, bool AGerarNFSe) {
  AStream.clear();
  AStream.seekg(0);
  const std::string texto((std::istreambuf_iterator<char>(AStream)), std::istreambuf_iterator<char>());
  return LoadFromString(texto, AGerarNFSe);
}

bool TNotasFiscais::LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFSe) {
  const int antes = Count();
  const bool resultado = LoadFromString(LerArquivo(CaminhoArquivo), AGerarNFSe);
  if (resultado) {
    const bool ehRps = CaminhoArquivo.find("-rps.xml") != std::string::npos;
    for (int i = antes; i < Count(); ++i) (ehRps ? Items(i).NomeArqRps : Items(i).NomeArq) = CaminhoArquivo;
  }
  return resultado;
}

bool TNotasFiscais::LoadFromLoteNfse(const std::string& CaminhoArquivo) {
  static constexpr std::array<std::string_view, 15> kAberturas{
      "<CompNfse>",     "<ComplNfse>",  "<NFS-e>", "<Nfse>",        "<nfse>",
      "<Nota>",         "<NFe>",        "<nfdok ", "<nfs>",         "<nfeRpsNotaFiscal>",
      "<notasFiscais>", "<notaFiscal>", "<NOTA>",  "<NOTA_FISCAL>", "<tcCompNfse>"};
  static constexpr std::array<std::string_view, 15> kFechamentos{
      "</CompNfse>",     "</ComplNfse>",  "</NFS-e>", "</Nfse>",        "</nfse>",
      "</Nota>",         "</NFe>",        "</nfdok>", "</nfs>",         "</nfeRpsNotaFiscal>",
      "</notasFiscais>", "</notaFiscal>", "</NOTA>",  "</NOTA_FISCAL>", "</tcCompNfse>"};

  const bool ehArquivo = ArquivoExiste(CaminhoArquivo);
  std::string texto = ehArquivo ? LerArquivo(CaminhoArquivo) : CaminhoArquivo;
  texto = platform::ReplaceAll(texto, " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"", "");
  texto = platform::ReplaceAll(texto, " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"", "");

  // The text before the first opening tag found (by the order of the list)
  // is dropped.
  for (std::string_view abertura : kAberturas) {
    const std::size_t p = texto.find(abertura);
    if (p != std::string::npos) {
      texto.erase(0, p);
      break;
    }
  }
  // The closing tags are tried by their place in the list, not in the text.
  // The rest of the text is a view that moves past each note, and each
  // tag's next place is remembered and searched again only once the view
  // has moved past it: a batch of many notes is read in one pass, where
  // copying and searching the rest again for every note took time growing
  // with the square of its size.
  std::string_view resto = texto;
  std::array<std::size_t, kFechamentos.size()> proxima{};
  for (std::size_t k = 0; k < kFechamentos.size(); ++k) proxima[k] = texto.find(kFechamentos[k]);
  const auto proximoFim = [&]() -> std::size_t {
    const auto inicio = static_cast<std::size_t>(resto.data() - texto.data());
    for (std::size_t k = 0; k < kFechamentos.size(); ++k) {
      if (proxima[k] != std::string::npos && proxima[k] < inicio) proxima[k] = texto.find(kFechamentos[k], inicio);
      if (proxima[k] != std::string::npos) return proxima[k] - inicio + kFechamentos[k].size();
    }
    return std::string::npos;
  };

  const int antes = Count();
  bool resultado = false;
  for (std::size_t fim = proximoFim(); fim != std::string::npos; fim = proximoFim()) {
    resultado = LoadFromString(std::string(resto.substr(0, fim)), false);
    resto = platform::TrimmedView(resto.substr(fim));
  }
  if (resultado) {
    const bool ehRps = CaminhoArquivo.find("-rps.xml") != std::string::npos;
    for (int i = antes; i < Count(); ++i) {
      TNotaFiscal& nota = Items(i);
      if (ehRps)
        nota.NomeArqRps = CaminhoArquivo;
      else if (ehArquivo)
        nota.NomeArq = CaminhoArquivo;
      else if (const auto nome = platform::NomeSeguro(FDono->GetNumID(nota.NFSe())))
        nota.NomeArq = *nome + "-nfse.xml";  // an identifier that is no name gives none
    }
  }
  return resultado;
}

bool TNotasFiscais::GravarXML(const std::string& PathNomeArquivo) {
  const std::filesystem::path caminho = CaminhoNotasFiscais(PathNomeArquivo);
  const std::u8string nome = caminho.filename().u8string();
  const std::u8string pasta = caminho.parent_path().u8string();
  bool resultado = true;
  for (int i = 0; i < Count() && resultado; ++i)
    resultado = Items(i).GravarXML(std::string(nome.begin(), nome.end()), std::string(pasta.begin(), pasta.end()),
                                   TtpXML::txmlNFSe);
  return resultado;
}

}  // namespace nfse
