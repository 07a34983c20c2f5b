/*
 * Builds an XML message as text and, when LayoutArquivoTXT has lines, fills a TXT record layout
 * from the same data. wGrupo writes the opening and closing tags. It also keeps the group path
 * that alerts show and the indentation level kept in Opcoes. wCampo converts a value by its kind,
 * checks emptiness and size, records alerts through wAlerta and writes the element; the CNPJ and
 * CPF writers are built on it. Every group and field also goes to gtNivel and gtCampo: gtNivel
 * copies the layout lines of a level into ArquivoFormatoTXT, and gtCampo fills their placeholders.
 * gtAjustarRegistros then removes what was left unfilled, and SalvarArquivo writes either text to
 * a file.
 */
#include "dfe/core/pcnGerador.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>

#include "dfe/core/Exceptions.h"
#include "dfe/core/TextoFiscal.h"
#include "dfe/core/pcnAuxiliar.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace dfe {

namespace {

using platform::Trim;
using platform::UpperCase;
using TC = TpcnTipoCampo;

constexpr std::string_view kCRLF = "\r\n";
constexpr std::string_view kTrema = "\xC2\xA8";  // "¨", the end of a TXT field placeholder

using util::CompletarComZeros;
using util::TamanhoTexto;

// True when the tag text begins with one of the non-empty items of a list
// framed and separated by "|".
bool ConstaNaLista(std::string_view tag, std::string_view lista) {
  // The leading and trailing "|" give empty items, which are skipped. The match is by prefix, so
  // the item "Reference URI" matches the tag text "Reference URI=\"#x\"".
  for (const auto& item : platform::SplitString(lista, "|"))
    if (!item.empty() && tag.substr(0, item.size()) == item) return true;
  return false;
}

// The value as a day-count date and time; a text is read as ISO 8601 or as
// dd/mm/yyyy [hh:nn:ss]. Null and the empty text are the zero date.
platform::TDateTime ComoDataHora(const TValorCampo& valor) {
  // A null value and a blank text both give day count 0, which wCampo takes as an empty date.
  if (valor.IsNull()) return 0;
  if (valor.IsTexto()) {
    const std::string texto = Trim(valor.AsString());
    if (texto.empty()) return 0;
    platform::TDateTime d = 0;
    // ISO 8601 is tried first and the platform text reader only after it; if both fail, the text
    // is rejected with EConvertError.
    if (platform::TryISO8601ToDate(texto, d) || platform::TryStrToDateTime(texto, d)) return d;
    throw EConvertError("\"" + texto + "\" não é uma data e hora válida");
  }
  // A numeric value is taken as the day count itself.
  if (const auto d = valor.TryAsFloat()) return *d;
  throw EConvertError("\"" + valor.AsString() + "\" não é uma data e hora válida");
}

// The bool and int64_t alternatives are read directly. Any other value is compared as lower-cased
// trimmed text, so a blank text throws instead of giving false.
bool ComoBooleano(const TValorCampo& valor) {
  if (const auto* b = std::get_if<bool>(&valor.Dados())) return *b;
  if (const auto* i = std::get_if<int64_t>(&valor.Dados())) return *i != 0;
  const std::string t = platform::LowerCase(Trim(valor.AsString()));
  if (t == "true" || t == "1") return true;
  if (t == "false" || t == "0") return false;
  throw EConvertError("\"" + valor.AsString() + "\" não é um valor booleano válido");
}

// The value as an integer of the kind's width; 0 when it is not one.
int64_t ComoInteiro(const TValorCampo& valor, bool de64Bits) {
  // Texts are trimmed first, so " 12 " reads as 12.
  std::optional<int64_t> n = valor.IsTexto() ? TValorCampo(Trim(valor.AsString())).TryAsInteger() : valor.TryAsInteger();
  if (!n) return 0;
  // For the 32-bit kind an out-of-range value gives 0 instead of a cut value: 3000000000 becomes
  // 0.
  if (!de64Bits && (*n < std::numeric_limits<int32_t>::min() || *n > std::numeric_limits<int32_t>::max())) return 0;
  return *n;
}

// The lines of a text split at CR LF, CR or LF (no empty line after a final break).
std::vector<std::string> Linhas(std::string_view texto) {
  std::vector<std::string> linhas;
  std::string atual;
  // "a\r\nb\n" gives ["a","b"], and "a\n\nb" gives ["a","","b"].
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (c == '\r' || c == '\n') {
      linhas.push_back(std::move(atual));
      atual.clear();
      // A CR directly followed by LF is a single break, not two.
      if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
    } else {
      atual += c;
    }
  }
  // Text after the last break is kept; an empty final piece is not added.
  if (!atual.empty()) linhas.push_back(std::move(atual));
  return linhas;
}

// The lines joined with CR LF after each one, as a line list gives its text.
std::string JuntarLinhas(const std::vector<std::string>& linhas) {
  std::string r;
  // The last line also gets CR LF, so joining the lines of the result of Linhas gives back the
  // same lines.
  for (const auto& l : linhas) r.append(l).append(kCRLF);
  return r;
}

// Only the first match at or after desde is replaced; when there is no match the string stays
// unchanged.
void SubstituirPrimeira(std::string& s, std::string_view de, std::string_view para, std::size_t desde = 0) {
  const auto p = s.find(de, desde);
  if (p != std::string::npos) s.replace(p, de.size(), para);
}

}  // namespace

void TGerador::AnexarAoXML(std::string_view texto) { ArquivoFormatoXML += texto; }

std::string TGerador::Identacao() const {
  // With TamanhoIdentacao 3 and level 2 this gives 6 blanks; a level at or below zero gives none.
  const int n = Opcoes.TamanhoIdentacao * Opcoes.FNivelIdentacao;
  return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : std::string();
}

void TGerador::wTexto(std::string_view Texto) { AnexarAoXML(Texto); }

void TGerador::wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao,
                       std::string_view Alerta) {
  // Each placeholder of the format is replaced in turn. The text is built even for a blank Alerta
  // and then dropped at the push.
  std::string s = Opcoes.FormatoAlerta;
  s = platform::ReplaceAll(s, "%TAGNIVEL%", FTagNivel);
  s = platform::ReplaceAll(s, "%TAG%", TAG);
  s = platform::ReplaceAll(s, "%ID%", ID);
  s = platform::ReplaceAll(s, "%MSG%", Alerta);
  s = platform::ReplaceAll(s, "%DESCRICAO%", Trim(Descricao));
  // wCampo calls this for every field, also with an empty alert; this test keeps those calls from
  // adding a line.
  if (!Trim(Alerta).empty()) ListaDeAlertas.push_back(std::move(s));
}

void TGerador::wGrupo(std::string_view TAG, std::string_view ID, bool Identar) {
  // For a closing tag, Prefixo goes after the slash: with Prefixo "nfe:", "/det" becomes
  // "/nfe:det".
  const bool fecha = !TAG.empty() && TAG[0] == '/';
  const std::string texto = fecha ? "/" + Prefixo + std::string(TAG.substr(1)) : Prefixo + std::string(TAG);

  // This runs for closing groups as well, so IDNivel becomes whatever ID the closing call passes.
  gtNivel(ID);
  // The first attribute of the tag feeds the TXT layout.
  auto igual = texto.find("=\"");
  if (igual == std::string::npos) igual = texto.find("= \"");
  // For "infNFe Id=\"NFe1\" versao=\"1\"" the first blank, the first "=" after it and the first
  // quoted value give gtCampo("Id", "NFe1"). Later attributes are not passed on.
  if (igual != std::string::npos) {
    const auto branco = texto.find(' ');
    const auto sinal = texto.find('=', branco == std::string::npos ? 0 : branco);
    const auto aspa1 = texto.find('"');
    const auto aspa2 = texto.find('"', aspa1 + 1);
    if (branco != std::string::npos && sinal != std::string::npos && aspa2 != std::string::npos)
      gtCampo(texto.substr(branco + 1, sinal - branco - 1), texto.substr(aspa1 + 1, aspa2 - aspa1 - 1));
  }

  // Tags on the FIgnorarTagNivel list leave the group path untouched.
  if (!ConstaNaLista(texto, FIgnorarTagNivel)) {
    if (!fecha) FTagNivel += "<" + texto + ">";
    // When the tag name after the slash starts with "det", the path is cut back to just before its
    // first "<det". This also drops any groups still open inside it.
    if (fecha && texto.compare(1, 3, "det") == 0) {
      const auto p = FTagNivel.find("<det");
      FTagNivel = p == std::string::npos ? std::string() : FTagNivel.substr(0, p);
    } else {
      // For a closing tag this removes the first path entry written as "<name>", where name is the
      // tag without its slash.
      SubstituirPrimeira(FTagNivel, "<" + texto.substr(std::min<std::size_t>(1, texto.size())) + ">", "");
    }
  }

  // The level goes down before the closing tag is written, so the tag lines up with its opening
  // tag.
  if (Identar && fecha) --Opcoes.FNivelIdentacao;
  // A tag on the FIgnorarTagIdentacao list moves the level back one more step, whether it opens or
  // closes.
  if (ConstaNaLista(texto, FIgnorarTagIdentacao)) --Opcoes.FNivelIdentacao;

  if (Opcoes.IdentarXML)
    AnexarAoXML(Identacao() + "<" + texto + ">" + std::string(kCRLF));
  else
    AnexarAoXML("<" + texto + ">");

  // The level goes up after the opening tag is written, so only its children are indented one step
  // deeper.
  if (Identar && !fecha) ++Opcoes.FNivelIdentacao;
}

void TGerador::wCampo(TpcnTipoCampo Tipo, std::string_view ID, std::string_view TAG, int min, int max,
                      int ocorrencias, const TValorCampo& valor, std::string_view Descricao, bool ParseTextoXML,
                      std::string_view Atributo) {
  // A negative occurrence count skips the field entirely: there is no check, no alert, no XML and
  // no TXT.
  if (ocorrencias < 0) return;
  const std::string id = Trim(ID);
  const std::string atributo = Trim(Atributo);
  // Prefixo is part of the name used in alerts, in the TXT layout and in the element.
  const std::string nome = Prefixo + Trim(TAG);

  std::string conteudo;
  bool vazio = false;
  switch (Tipo) {
    case TC::tcStr:
      conteudo = Trim(valor.AsString());
      vazio = conteudo.empty();
      break;
    case TC::tcStrOrig:
      // tcStrOrig keeps surrounding blanks, so they count toward the size checks.
      conteudo = valor.AsString();
      vazio = conteudo.empty();
      break;
    case TC::tcEsp:
      conteudo = Trim(valor.AsString());
      // A tcEsp value that is not all digits gets an alert but is still written.
      if (!TextoSoDeDigitos(conteudo)) wAlerta(id, nome, Descricao, ERR_MSG_INVALIDO);
      vazio = conteudo.empty();
      break;
    case TC::tcInt:
    case TC::tcInt64:
      conteudo = std::to_string(ComoInteiro(valor, Tipo == TC::tcInt64));
      // Zero counts as empty only for an optional field (ocorrencias 0); a mandatory field writes
      // "0". The value is then padded to min, so 5 with min 3 becomes "005".
      vazio = conteudo == "0" && ocorrencias == 0;
      conteudo = CompletarComZeros(conteudo, min);
      break;
    case TC::tcNumStr:
      conteudo = CompletarComZeros(Trim(valor.AsString()), min);
      vazio = conteudo.empty();
      break;
    case TC::tcDat:
    case TC::tcDatCFe:
    case TC::tcDatVcto:
    case TC::tcDatHor:
    case TC::tcDatHorCFe:
    case TC::tcDatBol: {
      // Every kind listed in the case labels has an entry here, so the find_if below always finds
      // a format.
      static constexpr std::pair<TC, std::string_view> kFormatos[] = {
          {TC::tcDat, "yyyy-mm-dd"},
          {TC::tcDatCFe, "yyyymmdd"},
          {TC::tcDatVcto, "dd/mm/yyyy"},
          {TC::tcDatHor, "yyyy-mm-dd\"T\"hh:nn:ss"},
          {TC::tcDatHorCFe, "yyyymmddhhnnss"},
          {TC::tcDatBol, "ddmmyyyy"}};
      const platform::TDateTime d = ComoDataHora(valor);
      const auto formato = std::find_if(std::begin(kFormatos), std::end(kFormatos),
                                        [Tipo](const auto& f) { return f.first == Tipo; });
      conteudo = platform::FormatDateTime(formato->second, d);
      // Only the date part decides emptiness: day 0 is empty whatever its time.
      vazio = std::trunc(d) == 0;
      break;
    }
    case TC::tcHor:
    case TC::tcHorCFe: {
      const platform::TDateTime d = ComoDataHora(valor);
      conteudo = platform::FormatDateTime(Tipo == TC::tcHor ? "hh:nn:ss" : "hhnnss", d);
      int h = 0, n = 0, s = 0, ms = 0;
      platform::DecodeTime(d, h, n, s, ms);
      // A time kind is empty only at exactly midnight; milliseconds are ignored.
      vazio = h == 0 && n == 0 && s == 0;
      break;
    }
    case TC::tcBoolStr:
      conteudo = ComoBooleano(valor) ? "true" : "false";
      // A boolean is never empty, so an optional false is still written.
      vazio = false;
      break;
    default: {
      // The decimal kinds: the separator counts in min and max.
      if (!Opcoes.SuprimirDecimais) {
        // The decimal separator takes one position, so min and max each grow by one unless
        // decimals are suppressed.
        ++min;
        ++max;
      }
      const auto numero = valor.IsNull() ? std::nullopt : valor.TryAsFloat();
      const double n = numero.value_or(0.0);
      // A null or non-numeric value is written as "0.00" whatever its kind or DecimalChar. It then
      // counts as zero for the emptiness test.
      if (!numero)
        conteudo = "0.00";
      else if (Opcoes.SuprimirDecimais && std::trunc(n) == n && std::fabs(n) < 1e18)
        conteudo = std::to_string(static_cast<int64_t>(n));
      else
        conteudo = FormatarDecimal(n, CasasDecimais(Tipo), Opcoes.DecimalChar);
      conteudo = CompletarComZeros(conteudo, min);
      vazio = n == 0 && ocorrencias == 0;
      break;
    }
  }

  const std::size_t tamanho = TamanhoTexto(conteudo);
  std::string alerta;
  // An empty mandatory field with min above zero gets the empty alert, and a non-empty value
  // shorter than min gets the short alert. An empty mandatory field with min 0 gets neither.
  if (vazio && ocorrencias == 1 && min > 0)
    alerta = ERR_MSG_VAZIO;
  else if (tamanho > 0 && tamanho < static_cast<std::size_t>(std::max(min, 0)))
    alerta = ERR_MSG_MENOR;
  // An oversize value replaces either alert, so a 15-character value with max 14 always reports
  // the maximum.
  if (static_cast<long long>(tamanho) > max) alerta = ERR_MSG_MAIOR;
  // Size alerts on a non-empty field end with the raw value, as in "... [123]".
  if (!alerta.empty() && alerta != ERR_MSG_VAZIO && !vazio) alerta += " [" + valor.AsString() + "]";
  wAlerta(id, nome, Descricao, alerta);

  // In validate-only mode the checks and alerts above are the whole effect; neither the XML nor
  // the TXT text changes.
  if (Opcoes.SomenteValidar) return;

  // An empty field sends an empty text, so its TXT placeholder is still consumed.
  gtCampo(nome, vazio ? std::string() : conteudo);

  const std::string attr = atributo.empty() ? std::string() : " " + atributo;
  const std::string inicio = Opcoes.IdentarXML ? Identacao() : std::string();
  const std::string fim = Opcoes.IdentarXML ? std::string(kCRLF) : std::string();
  // An empty mandatory field becomes an empty element. An empty optional field is not written at
  // all, because neither branch applies.
  if (vazio && ocorrencias == 1) {
    // The attribute is kept in both layouts: an empty element may still
    // carry a mandatory attribute.
    if (Opcoes.TagVaziaNoFormatoResumido)
      AnexarAoXML(inicio + "<" + nome + attr + "/>" + fim);
    else
      AnexarAoXML(inicio + "<" + nome + attr + "></" + nome + ">" + fim);
  } else if (ocorrencias == 1 || !vazio) {
    // With ParseTextoXML false the content is written unescaped, so the caller must pass text that
    // is already valid XML.
    const std::string corpo =
        ParseTextoXML ? LimparTextoParaXML(Opcoes.RetirarEspacos, conteudo, Opcoes.RetirarAcentos, true,
                                           Opcoes.QuebraLinha)
                      : conteudo;
    AnexarAoXML(inicio + "<" + nome + attr + ">" + corpo + "</" + nome + ">" + fim);
  }
}

void TGerador::wCampoCNPJCPF(std::string_view ID1, std::string_view ID2, std::string_view CNPJCPF,
                             bool obrigatorio, bool PreencheZeros) {
  // Only the digits are kept, so "123.456.789-09" gives 11 digits.
  std::string digitos = util::SoDigitos(Trim(CNPJCPF));
  std::size_t n = digitos.size();
  const int ocorrencias = obrigatorio ? 1 : 0;
  // No digits, or more than 11, selects the CNPJ element; 1 to 11 digits select CPF.
  if (n == 0 || n > 11) {
    // 13 digits get one leading zero, and more than 14 are cut to the first 14. An empty value is
    // padded to 14 zeros only when it is mandatory.
    if (PreencheZeros && (obrigatorio || n > 0) && n != 14) {
      digitos = n > 14 ? digitos.substr(0, 14) : std::string(14 - n, '0') + digitos;
      n = 14;
    }
    wCampo(TC::tcStr, ID1, "CNPJ", 0, 14, ocorrencias, digitos, "", true);
    // The CNPJ check digits are tested only when there was some digit.
    if (n > 0 && !CNPJConfere(digitos)) wAlerta(ID1, "CNPJ", "CNPJ", ERR_MSG_INVALIDO);
  } else {
    // A short CPF is left-padded to 11, so 9 digits get "00" in front.
    if (PreencheZeros && n != 11) {
      digitos = std::string(11 - n, '0') + digitos;
      n = 11;
    }
    wCampo(TC::tcStr, ID2, "CPF", 0, 11, ocorrencias, digitos, "", true);
    if (!CPFConfere(digitos)) wAlerta(ID2, "CPF", "CPF", ERR_MSG_INVALIDO);
  }
  // Lengths other than 11 and 14 can only reach this point with PreencheZeros false. The alert
  // then carries the combined ID "ID1-ID2".
  if (n != 0 && n != 11 && n != 14)
    wAlerta(std::string(ID1) + "-" + std::string(ID2), "CNPJ-CPF", "CNPJ/CPF", ERR_MSG_INVALIDO);
}

namespace {

// Holds the tag, the exact digit count, the alert description and the check function, so the CNPJ
// and CPF writers share one path.
struct DocumentoParte {
  std::string_view Tag;
  int Digitos;
  std::string_view Descricao;
  bool (*Confere)(std::string_view);
};

void EscreverDocumentoParte(TGerador& g, const DocumentoParte& doc, std::string_view ID,
                                   std::string_view numero, int cPais, bool obrigatorio) {
  // Only for cPais 1058 is the number written as digits with min and max both equal to Digitos and
  // then tested with Confere.
  if (cPais == 1058) {
    const std::string digitos = util::SoDigitos(Trim(numero));
    g.wCampo(TC::tcEsp, ID, doc.Tag, doc.Digitos, doc.Digitos, obrigatorio ? 1 : 0, digitos, doc.Descricao, true);
    if (!doc.Confere(digitos)) g.wAlerta(ID, doc.Tag, doc.Descricao, ERR_MSG_INVALIDO);
  } else {
    // For any other country an empty mandatory element is written without an alert, whatever the
    // number or obrigatorio.
    g.wCampo(TC::tcStr, ID, doc.Tag, 0, 0, 1, "", "", true);
  }
}

}  // namespace

void TGerador::wCampoCNPJ(std::string_view ID, std::string_view CNPJ, int cPais, bool obrigatorio) {
  EscreverDocumentoParte(*this, {"CNPJ", 14, "CNPJ(MF)", &CNPJConfere}, ID, CNPJ, cPais, obrigatorio);
}

void TGerador::wCampoCPF(std::string_view ID, std::string_view CPF, int cPais, bool obrigatorio) {
  EscreverDocumentoParte(*this, {"CPF", 11, "CPF", &CPFConfere}, ID, CPF, cPais, obrigatorio);
}

bool TGerador::SalvarArquivo(const std::string& CaminhoArquivo, TpcnFormatoGravacao FormatoGravacao) const {
  // Binary mode writes the CR LF breaks unchanged; trunc replaces any existing file.
  std::ofstream arquivo(CaminhoArquivo, std::ios::binary | std::ios::trunc);
  if (arquivo) {
    arquivo << (FormatoGravacao == TpcnFormatoGravacao::fgXML ? ArquivoFormatoXML : ArquivoFormatoTXT) << kCRLF;
    arquivo.close();
  }
  // The state is tested after close, so a failed open or a failed write both throw. Success always
  // returns true.
  if (!arquivo) throw EVORuException("Não foi possível gravar o arquivo: " + CaminhoArquivo);
  return true;
}

// ---- TXT layout engine ----------------------------------------------------------

void TGerador::gtNivel(std::string_view ID) {
  // IDNivel is set even when no layout is loaded; every later gtCampo call uses it as its level
  // until the next group.
  IDNivel = UpperCase(ID);
  if (ID.empty() || LayoutArquivoTXT.empty()) return;
  const std::string marca = "<" + IDNivel + ">";
  // Each layout line holding "<ID>" (compared in upper case) is appended with a bare CR. gtCampo
  // later re-splits the text and rewrites every break as CR LF.
  for (const auto& linha : LayoutArquivoTXT)
    if (UpperCase(linha).find(marca) != std::string::npos) ArquivoFormatoTXT += linha + "\r";
}

void TGerador::gtCampo(std::string_view Tag, std::string_view ConteudoProcessado) {
  if (LayoutArquivoTXT.empty()) return;
  const std::string marca = "<" + IDNivel + ">";
  // The layout line is located by the upper-cased tag, but the replacement searches the line as
  // written with the trimmed upper-cased tag. So placeholders must be written in upper case in the
  // layout.
  const std::string campo = "|" + UpperCase(Tag) + std::string(kTrema);
  const std::string alvo = "|" + UpperCase(Trim(Tag)) + std::string(kTrema);
  // The whole TXT text is split and re-joined on every call, which makes every break CR LF.
  auto linhas = Linhas(ArquivoFormatoTXT);
  // In each line of the current level that still holds the placeholder, the first one is replaced.
  // Lines already filled no longer match.
  for (auto& linha : linhas)
    if (linha.find(marca) != std::string::npos && UpperCase(linha).find(campo) != std::string::npos)
      SubstituirPrimeira(linha, alvo, "|" + std::string(ConteudoProcessado));
  ArquivoFormatoTXT = JuntarLinhas(linhas);
}

void TGerador::gtAjustarRegistros(std::string_view ID) {
  std::vector<std::string> linhas;
  for (auto& linha : Linhas(ArquivoFormatoTXT)) {
    // A line still equal to a layout line and still holding a kTrema placeholder belongs to a
    // level that was copied but never filled, so it is dropped.
    const bool modelo = std::find(LayoutArquivoTXT.begin(), LayoutArquivoTXT.end(), linha) != LayoutArquivoTXT.end();
    if (!(modelo && linha.find(kTrema) != std::string::npos)) linhas.push_back(std::move(linha));
  }

  for (auto& linha : linhas) {
    const auto p = linha.find("^ID^");
    // Only the first "^ID^" is replaced, and not when it opens the line.
    if (p != std::string::npos && p > 0) linha.replace(p, 4, ID);
  }

  // Collects every "|NAME" placeholder, up to and including its kTrema mark, from all layout
  // lines.
  std::vector<std::string> marcadores;
  for (const auto& modelo : LayoutArquivoTXT) {
    std::size_t de = modelo.find('|');
    while (de != std::string::npos) {
      const auto ate = modelo.find(kTrema, de);
      if (ate == std::string::npos) break;
      marcadores.push_back(modelo.substr(de, ate + kTrema.size() - de));
      de = modelo.find('|', ate + kTrema.size());
    }
  }
  // Each leftover placeholder becomes a bare "|", so unfilled fields come out empty. Each pass
  // replaces one occurrence per line.
  for (const auto& marcador : marcadores)
    for (auto& linha : linhas) SubstituirPrimeira(linha, marcador, "|");

  // Lines without ">" are kept as they are. Otherwise the level marker is dropped, and so is
  // everything up to and including the first ">".
  for (auto& linha : linhas) {
    const auto maior = linha.find('>');
    if (maior == std::string::npos) continue;
    linha = Trim(linha.substr(maior + 1));
    const std::string registro = linha.substr(0, linha.find('|'));
    // A record name longer than two characters, not "NOTA FISCAL" and not ending in a digit, gets
    // its last letter lower-cased: "ABC|1|" becomes "ABc|1|".
    if (registro.size() > 2 && UpperCase(registro) != "NOTA FISCAL" &&
        !std::isdigit(static_cast<unsigned char>(registro.back()))) {
      const auto p = UpperCase(linha).find(UpperCase(registro));
      if (p != std::string::npos) {
        std::string novo = registro;
        novo.back() = static_cast<char>(std::tolower(static_cast<unsigned char>(novo.back())));
        linha.replace(p, registro.size(), novo);
      }
    }
  }
  ArquivoFormatoTXT = JuntarLinhas(linhas);
}

}  // namespace dfe
