/*
 * Converts between the NFS-e enumerations and their texts, turns a provider name into a
 * TnfseProvedor, cuts an element out of XML text, and builds the long NFS-e file name. Most
 * enumerations pass a table of value and text rows to the dfe helpers TextoPorEnumerado and
 * EnumeradoPorTexto. The nature of operation instead uses a number table indexed by ordinal, and
 * providers use the name array indexed by ordinal. The XML helpers search the raw text without
 * parsing it: Procurar finds text, ProcurarNomeInteiro checks that the name ends there,
 * ExtrairElemento cuts the element, and ExtrairTagXml retries with the namespace prefix the text
 * uses.
 */
#include "nfse/framework/Conversao.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include "dfe/core/pcnConversao.h"
#include "platform/Text.h"

namespace nfse {

using dfe::EnumeradoPorTexto;
using dfe::TextoPorEnumerado;

// Indexed by the ordinal of TnfseProvedor: NomeToProvedor returns static_cast<TnfseProvedor>(i)
// for the row it matches. Each name must therefore sit at the ordinal of its value, and a new
// provider must go in at the same place as in the enumeration. Row 0 is proNenhum, which is also
// the answer when no row matches.
const std::array<std::string_view, kQuantidadeProvedores> kNomesProvedores = {"proNenhum",
                                                                              "proPadraoNacional",
                                                                              "proAbaco",
                                                                              "proABase",
                                                                              "proActcon",
                                                                              "proAdm",
                                                                              "proADPM",
                                                                              "proAEG",
                                                                              "proAgili",
                                                                              "proAspec",
                                                                              "proAssessorPublico",
                                                                              "proAsten",
                                                                              "proBauhaus",
                                                                              "proBetha",
                                                                              "proBHISS",
                                                                              "proCenti",
                                                                              "proCIGA",
                                                                              "proCitta",
                                                                              "proConam",
                                                                              "proContass",
                                                                              "proCoplan",
                                                                              "proCTA",
                                                                              "proCTAConsult",
                                                                              "proDataSmart",
                                                                              "proDBSeller",
                                                                              "proDeISS",
                                                                              "proDesenvolve",
                                                                              "proDigifred",
                                                                              "proDSF",
                                                                              "proeGoverneISS",
                                                                              "proeISS",
                                                                              "proEL",
                                                                              "proElmar",
                                                                              "proEloTech",
                                                                              "proEquiplano",
                                                                              "proeReceita",
                                                                              "proEtherium",
                                                                              "proFacundo",
                                                                              "proFGMaiss",
                                                                              "profintelISS",
                                                                              "proFiorilli",
                                                                              "proFisco",
                                                                              "proFISSLex",
                                                                              "proFuturize",
                                                                              "proGeisWeb",
                                                                              "progeNFe",
                                                                              "proGestaoISS",
                                                                              "proGiap",
                                                                              "proGinfes",
                                                                              "proGiss",
                                                                              "proGovBR",
                                                                              "proGovDigital",
                                                                              "proGoverna",
                                                                              "proHorus",
                                                                              "proiiBrasil",
                                                                              "proInfisc",
                                                                              "proIntertec",
                                                                              "proIPM",
                                                                              "proIsaneto",
                                                                              "proISSBarueri",
                                                                              "proISSCamacari",
                                                                              "proISSCambe",
                                                                              "proISSCampinas",
                                                                              "proISSCuritiba",
                                                                              "proISSDigital",
                                                                              "proISSDSF",
                                                                              "proISSe",
                                                                              "proISSFortaleza",
                                                                              "proISSGoiania",
                                                                              "proISSIntel",
                                                                              "proISSJoinville",
                                                                              "proISSLegal",
                                                                              "proISSLencois",
                                                                              "proISSMap",
                                                                              "proISSNatal",
                                                                              "proISSNet",
                                                                              "proISSPortoVelho",
                                                                              "proISSRecife",
                                                                              "proISSRio",
                                                                              "proISSSalvador",
                                                                              "proISSSaoPaulo",
                                                                              "proISSSJP",
                                                                              "proISSVitoria",
                                                                              "proKalana",
                                                                              "proLexsom",
                                                                              "proLibre",
                                                                              "proLink3",
                                                                              "proMegaSoft",
                                                                              "proMetropolisWeb",
                                                                              "proMitra",
                                                                              "proModernizacaoPublica",
                                                                              "proNEAInformatica",
                                                                              "proNFEletronica",
                                                                              "proNFSeBrasil",
                                                                              "proNotaInteligente",
                                                                              "proPrescon",
                                                                              "proPriMax",
                                                                              "proProdata",
                                                                              "proPRODAUB",
                                                                              "proPronim",
                                                                              "proPublica",
                                                                              "proPublicSoft",
                                                                              "proRLZ",
                                                                              "proSam",
                                                                              "proSaatri",
                                                                              "proSafeWeb",
                                                                              "proSH3",
                                                                              "proSiam",
                                                                              "proSiapNet",
                                                                              "proSiappa",
                                                                              "proSiapSistemas",
                                                                              "proSiat",
                                                                              "proSigCorp",
                                                                              "proSigep",
                                                                              "proSigISS",
                                                                              "proSigISSWeb",
                                                                              "proSilTecnologia",
                                                                              "proSimple",
                                                                              "proSimplISS",
                                                                              "proSintese",
                                                                              "proSisPMJP",
                                                                              "proSistemas4R",
                                                                              "proSmarAPD",
                                                                              "proSmart4",
                                                                              "proSoftPlan",
                                                                              "proSpeedGov",
                                                                              "proSSInformatica",
                                                                              "proSudoeste",
                                                                              "proSysISS",
                                                                              "proSystemPro",
                                                                              "proTcheInfo",
                                                                              "proTecnos",
                                                                              "proThema",
                                                                              "proTinus",
                                                                              "proTiplan",
                                                                              "proTributus",
                                                                              "proVersaTecnologia",
                                                                              "proVirtual",
                                                                              "proWebFisco",
                                                                              "proWebISS",
                                                                              "proXTRTecnologia"};

namespace {

// Each table pairs a value with the text written for it; the conversion functions below pass the
// whole table to the dfe helpers, so the text is exactly the row's text: VE::ve203 is written
// "2.03".
template <typename E, std::size_t N>
using Tabela = dfe::TTabelaCodigo<E, N>;

using VE = TVersaoNFSe;
// LerParamsMunicipio converts the table's "Versao" through these rows, so a municipality listed
// with "2.04" gets ve204, and one without the key gets ve100 from "1.00".
constexpr Tabela<VE, 9> kVersaoNFSe{{{VE::ve100, "1.00"},
                                     {VE::ve101, "1.01"},
                                     {VE::ve102, "1.02"},
                                     {VE::ve103, "1.03"},
                                     {VE::ve200, "2.00"},
                                     {VE::ve201, "2.01"},
                                     {VE::ve202, "2.02"},
                                     {VE::ve203, "2.03"},
                                     {VE::ve204, "2.04"}}};

using SN = TStatusNFSe;
// Status codes are single digits: a cancelled note is "2" and a substituted one "3".
constexpr Tabela<SN, 3> kStatusNFSe{{{SN::snNormal, "1"}, {SN::snCancelado, "2"}, {SN::snSubstituido, "3"}}};

using TE = TTipoEmissao;
// Letters, not digits: "C" reads back as teContigenciaNFSe.
constexpr Tabela<TE, 2> kTipoEmissao{{{TE::teNormalNFSe, "N"}, {TE::teContigenciaNFSe, "C"}}};

using EG = TEmpreitadaGlobal;
constexpr Tabela<EG, 2> kEmpreitadaGlobal{{{EG::EgConstrucaoCivil, "1"}, {EG::EgOutros, "2"}}};

using FR = TnfseFrete;
constexpr Tabela<FR, 2> kFrete{{{FR::tfPrestador, "0"}, {FR::tfTomador, "1"}}};

using CA = TnfseCanhoto;
constexpr Tabela<CA, 3> kCanhoto{{{CA::tcNenhum, "0"}, {CA::tcCabecalho, "1"}, {CA::tcRodape, "2"}}};

using RR = TRegRec;
// The codes are two-character texts, and the rows are not consecutive: regNaoIncidencia is "07"
// and regSimplesNacional "11".
constexpr Tabela<RR, 10> kRegRec{{{RR::regNenhum, ""},
                                  {RR::regMovimento, "00"},
                                  {RR::regCancelado, "02"},
                                  {RR::regIsento, "03"},
                                  {RR::regImune, "04"},
                                  {RR::regNaoIncidencia, "07"},
                                  {RR::regEstimativa, "08"},
                                  {RR::regSocLiberal, "09"},
                                  {RR::regSimplesNacional, "11"},
                                  {RR::regMEI, "12"}}};

using FM = TFrmRec;
// Same two-character form as kRegRec; frmRetidoNaFonte is "01" and frmFixoMensal "07".
constexpr Tabela<FM, 8> kFrmRec{{{FM::frmNenhum, ""},
                                 {FM::frmNormal, "00"},
                                 {FM::frmRetidoNaFonte, "01"},
                                 {FM::frmSimplesNacional, "03"},
                                 {FM::frmFixoAnual, "04"},
                                 {FM::frmSemRecolhimento, "05"},
                                 {FM::frmDevidoOutroMunicipio, "06"},
                                 {FM::frmFixoMensal, "07"}}};

using OP = TOperacao;
// Letters with a gap: the last row is "J", so toIntermediacao writes "J".
constexpr Tabela<OP, 5> kOperacao{{{OP::toSemDeducao, "A"},
                                   {OP::toComDeducaoMateriais, "B"},
                                   {OP::toImuneIsenta, "C"},
                                   {OP::toDevolucaoSimplesRemessa, "D"},
                                   {OP::toIntermediacao, "J"}}};

using UN = TUnidade;
constexpr Tabela<UN, 7> kUnidade{{{UN::tuHora, "1"},
                                  {UN::tuQtde, "2"},
                                  {UN::tuMetroQuadrado, "3"},
                                  {UN::tuMetro, "4"},
                                  {UN::tuUnidadeMigrada5, "5"},
                                  {UN::tuMetroCubico, "6"},
                                  {UN::tuQuilo, "7"}}};

using TL = TTipoLancamento;
// Single letters: a service due in the taker's municipality is "T" and a cancelled one "C".
constexpr Tabela<TL, 5> kTipoLancamento{{{TL::tlDevidoNoMunicPrestador, "N"},
                                         {TL::tlDevidoNoMunicTomador, "T"},
                                         {TL::tlSimplesNacional, "P"},
                                         {TL::tlIsentoImune, "R"},
                                         {TL::tlCancelado, "C"}}};

using LP = TLocalPrestacao;
constexpr Tabela<LP, 2> kLocalPrestacao{{{LP::lpMunicipio, "1"}, {LP::lpForaMunicipio, "2"}}};

using TC = TtpConsulta;
// Seven query kinds numbered "1" to "7" in row order; tcPorChave is "7".
constexpr Tabela<TC, 7> kTpConsulta{{{TC::tcPorNumero, "1"},
                                     {TC::tcPorFaixa, "2"},
                                     {TC::tcPorPeriodo, "3"},
                                     {TC::tcServicoPrestado, "4"},
                                     {TC::tcServicoTomado, "5"},
                                     {TC::tcPorCodigoVerificacao, "6"},
                                     {TC::tcPorChave, "7"}}};

using TP = TtpPeriodo;
constexpr Tabela<TP, 2> kTpPeriodo{{{TP::tpEmissao, "1"}, {TP::tpCompetencia, "2"}}};

using TR = TtpRetorno;
// Text codes, so StrTotpRetorno("PDF") reads back trPDF.
constexpr Tabela<TR, 2> kTpRetorno{{{TR::trXml, "XML"}, {TR::trPDF, "PDF"}}};

// The number N of each value noN, by ordinal (noNenhum, the last value, has
// none and no row).
constexpr std::array<int, 102> kNumeroNatureza{
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  17,  18,  50,  51,  52,
    53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  78,
    79,  81,  91,  101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118,
    119, 121, 200, 201, 300, 301, 400, 501, 511, 512, 515, 521, 522, 539, 541, 549, 551, 601, 611, 612, 613,
    615, 616, 621, 622, 701, 711, 712, 901, 902, 911, 912, 921, 931, 951, 952, 971, 981, 991};
// The table must have one row for each value before noNenhum; adding an enumeration value without
// a row here stops the build.
static_assert(kNumeroNatureza.size() == static_cast<std::size_t>(TnfseNaturezaOperacao::noNenhum));

// Case-insensitive search of `needle` in `haystack` from `desde` (ASCII
// letters; the other bytes compare exactly).
std::size_t Procurar(std::string_view haystack, std::string_view needle, std::size_t desde, bool semCaixa) {
  // The case-sensitive path delegates to find, which already gives npos when desde lies beyond the
  // end.
  if (!semCaixa) return haystack.find(needle, desde);
  const auto igual = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  // Needed before building the iterator below, which would point past end() for such a desde.
  if (desde > haystack.size()) return std::string_view::npos;
  // std::search with the lower-case comparer; an empty needle matches at desde itself.
  auto it = std::search(haystack.begin() + static_cast<std::ptrdiff_t>(desde), haystack.end(), needle.begin(),
                        needle.end(), igual);
  return it == haystack.end() ? std::string_view::npos : static_cast<std::size_t>(it - haystack.begin());
}

// Characters that may end a tag name.
bool FimDeNome(char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The first position of `abertura` (such as "<b" or ":b") from `desde` that
// is followed by a character ending the name; npos when none.
std::size_t ProcurarNomeInteiro(std::string_view texto, std::string_view abertura, std::size_t desde, bool semCaixa) {
  // A rejected hit moves the search one byte on. In "<ListaRps><Lista>" with "<Lista", the first
  // hit is followed by 'R' and skipped, and the second, followed by '>', is returned.
  for (std::size_t p = Procurar(texto, abertura, desde, semCaixa); p != std::string_view::npos;
       p = Procurar(texto, abertura, p + 1, semCaixa)) {
    const std::size_t depois = p + abertura.size();
    // A hit that ends exactly at the end of the text has no following character and is rejected.
    if (depois < texto.size() && FimDeNome(texto[depois])) return p;
  }
  return std::string_view::npos;
}

// The element `nome` (the whole name, prefix included) of the text; false
// when it or its closing tag is missing.
bool ExtrairElemento(std::string_view texto, std::string_view nome, bool manterTag, bool semCaixa,
                     std::string& resultado) {
  const std::string abertura = "<" + std::string(nome);
  // The first whole-name opening wins; later elements of the same name are never looked at.
  const std::size_t inicio = ProcurarNomeInteiro(texto, abertura, 0, semCaixa);
  if (inicio == std::string_view::npos) return false;
  // The opening tag ends at the first '>' after its name.
  const std::size_t fimAbertura = texto.find('>', inicio);
  if (fimAbertura == std::string_view::npos) return false;
  // fimAbertura is past the name, so the index before it stays inside the text.
  if (texto[fimAbertura - 1] == '/') {  // "<nome/>": an empty element
    resultado = manterTag ? std::string(texto.substr(inicio, fimAbertura + 1 - inicio)) : std::string();
    return true;
  }
  const std::string fechamento = "</" + std::string(nome) + ">";
  // The closing tag must match the name exactly, prefix included, and the first one after the
  // opening ends the element.
  const std::size_t fim = Procurar(texto, fechamento, fimAbertura + 1, semCaixa);
  if (fim == std::string_view::npos) return false;
  // For "<a x=\"1\">hi</a>" and nome "a": with manterTag, the whole text from '<' to the closing
  // '>'; without it, "hi".
  resultado = manterTag ? std::string(texto.substr(inicio, fim + fechamento.size() - inicio))
                        : std::string(texto.substr(fimAbertura + 1, fim - fimAbertura - 1));
  return true;
}

// Pads on the left with zeros, or keeps the leftmost largura characters: ("7", 2) gives "07" and
// ("123", 2) gives "12".
std::string Preencher(std::string texto, std::size_t largura) {
  if (texto.size() >= largura) return texto.substr(0, largura);
  return std::string(largura - texto.size(), '0') + texto;
}

}  // namespace

// ok reports whether s matched a row of kVersaoNFSe.
std::string VersaoNFSeToTexto(TVersaoNFSe t) { return TextoPorEnumerado(t, kVersaoNFSe); }
TVersaoNFSe TextoToVersaoNFSe(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kVersaoNFSe); }
std::string StatusNFSeToStr(TStatusNFSe t) { return TextoPorEnumerado(t, kStatusNFSe); }
TStatusNFSe StrToStatusNFSe(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kStatusNFSe); }

// The text is the number held at the value's ordinal: ordinal 16 is no17, written "17". noNenhum's
// ordinal equals the table size, so it gives an empty text.
std::string NaturezaOperacaoToStr(TnfseNaturezaOperacao t) {
  const auto i = static_cast<std::size_t>(t);
  return i < kNumeroNatureza.size() ? std::to_string(kNumeroNatureza[i]) : std::string();
}

// s must be the plain decimal form: "17" finds no17, but "017" matches no row. On no match, the
// result is no0 with ok false. The numbers are distinct, so at most one row matches.
TnfseNaturezaOperacao StrToNaturezaOperacao(bool& ok, std::string_view s) {
  ok = false;
  auto resultado = TnfseNaturezaOperacao::no0;
  for (std::size_t i = 0; i < kNumeroNatureza.size(); ++i)
    if (s == std::to_string(kNumeroNatureza[i])) {
      resultado = static_cast<TnfseNaturezaOperacao>(i);
      ok = true;
    }
  return resultado;
}

// Each remaining pair delegates to the helpers with its own table.
std::string TipoEmissaoToStr(TTipoEmissao t) { return TextoPorEnumerado(t, kTipoEmissao); }
TTipoEmissao StrToTipoEmissao(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kTipoEmissao); }
std::string EmpreitadaGlobalToStr(TEmpreitadaGlobal t) { return TextoPorEnumerado(t, kEmpreitadaGlobal); }
TEmpreitadaGlobal StrToEmpreitadaGlobal(bool& ok, std::string_view s) {
  return EnumeradoPorTexto(ok, s, kEmpreitadaGlobal);
}
std::string FreteToStr(TnfseFrete t) { return TextoPorEnumerado(t, kFrete); }
TnfseFrete StrToFrete(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kFrete); }
std::string CanhotoToStr(TnfseCanhoto t) { return TextoPorEnumerado(t, kCanhoto); }
TnfseCanhoto StrToCanhoto(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kCanhoto); }
std::string RegRecToStr(TRegRec t) { return TextoPorEnumerado(t, kRegRec); }
TRegRec StrToRegRec(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kRegRec); }
std::string FrmRecToStr(TFrmRec t) { return TextoPorEnumerado(t, kFrmRec); }
TFrmRec StrToFrmRec(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kFrmRec); }
std::string OperacaoToStr(TOperacao t) { return TextoPorEnumerado(t, kOperacao); }
TOperacao StrToOperacao(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kOperacao); }
std::string UnidadeToStr(TUnidade t) { return TextoPorEnumerado(t, kUnidade); }
TUnidade StrToUnidade(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kUnidade); }
std::string TipoLancamentoToStr(TTipoLancamento t) { return TextoPorEnumerado(t, kTipoLancamento); }
TTipoLancamento StrToTipoLancamento(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kTipoLancamento); }
std::string LocalPrestacaoToStr(TLocalPrestacao t) { return TextoPorEnumerado(t, kLocalPrestacao); }
TLocalPrestacao StrToLocalPrestacao(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kLocalPrestacao); }
std::string tpConsultaToStr(TtpConsulta t) { return TextoPorEnumerado(t, kTpConsulta); }
TtpConsulta StrTotpConsulta(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kTpConsulta); }
// These two are read from text only: "2" gives tpCompetencia and "PDF" gives trPDF.
TtpPeriodo StrTotpPeriodo(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kTpPeriodo); }
TtpRetorno StrTotpRetorno(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kTpRetorno); }

TnfseProvedor NomeToProvedor(std::string_view nome) {
  // The table holds the enumeration names, so "pro" is added and letter case ignored: "ginfes"
  // becomes "proginfes" and matches proGinfes. An empty name becomes "pro", which matches no row.
  const std::string procurado = "pro" + std::string(nome);
  for (std::size_t i = 0; i < kNomesProvedores.size(); ++i)
    if (dfe::MesmoTextoSemCaixa(procurado, kNomesProvedores[i])) return static_cast<TnfseProvedor>(i);
  return TnfseProvedor::proNenhum;
}

std::string ExtrairTagXml(std::string_view texto, std::string_view nome, bool manterTag, bool permitirPrefixo) {
  std::string resultado;
  // An empty name yields an empty result.
  if (nome.empty()) return resultado;
  // The first try is case-sensitive and uses the bare name. The result is empty both for a missing
  // element and for an empty one, such as "<a/>" without manterTag.
  if (ExtrairElemento(texto, nome, manterTag, false, resultado) || !permitirPrefixo) return resultado;
  // Written with a namespace prefix: take the prefix the text uses and look
  // for prefix:name once more, without regard to letter case.
  const std::size_t doisPontos = ProcurarNomeInteiro(texto, ":" + std::string(nome), 0, false);
  // A match at position 0 has no characters before the colon to serve as a prefix.
  if (doisPontos == std::string_view::npos || doisPontos == 0) return resultado;
  // The prefix is the text between the last '<' before the colon and the colon: in "<ns2:Lista>",
  // it is "ns2".
  const std::size_t menor = texto.rfind('<', doisPontos);
  const std::size_t inicioPrefixo = menor == std::string_view::npos ? 0 : menor + 1;
  const std::string_view prefixo = texto.substr(inicioPrefixo, doisPontos - inicioPrefixo);
  // Rejects a hit inside a closing tag, whose prefix would be "/ns2", or any span that crossed a
  // space or '>'.
  if (prefixo.empty() || prefixo.find_first_of("/ >") != std::string_view::npos) return resultado;
  // Unlike the first try, this search ignores letter case, so "<NS2:Lista>" and "</ns2:lista>" are
  // paired.
  ExtrairElemento(texto, std::string(prefixo) + ":" + std::string(nome), manterTag, true, resultado);
  return resultado;
}

std::string GerarNomeLongoNFSe(int ufCode, platform::TDateTime issueDate, std::string_view cnpj, int64_t number,
                               int model) {
  // The name is the two-digit state code, the issue date as "yymm", the cnpj as given, the
  // two-digit model and the fifteen-digit number. For a 14-character cnpj, that makes 2+4+14+2+15
  // = 37 characters; number 123 becomes twelve zeros followed by "123".
  return Preencher(std::to_string(ufCode), 2) + platform::FormatDateTime("yymm", issueDate) + std::string(cnpj) +
         Preencher(std::to_string(model), 2) + Preencher(std::to_string(number), 15);
}

}  // namespace nfse
