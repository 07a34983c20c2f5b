/*
 * Converts the enums TtpEnteGov, TCSTIBSCBS, TcClassTrib and TcCredPres to their fixed texts and
 * back. Each enum has one constant table of value and text pairs. Two shared templates search a
 * table from front to back: one returns the text of a value and the other the value of a text. The
 * public functions only choose the table and, for text to value, the type name used in the error
 * message.
 */
#include "dfe/core/ReformaTributaria.h"

namespace dfe {

namespace {

// One table row is an enum value and the exact text it is written as. The texts refer to string
// literals, so the tables are built at compile time and need no start-up work.
template <class E>
struct TCodigoTexto {
  E valor;
  std::string_view texto;
};

// A linear search returns the text of the first row holding the value. A value found in no row
// gives an empty string, which is also the text the "Nenhum" rows map to, so the two cases cannot
// be told apart from the result.
template <class E, std::size_t N>
std::string TextoDe(const TCodigoTexto<E> (&tabela)[N], E valor) {
  for (const auto& linha : tabela)
    if (linha.valor == valor) return std::string(linha.texto);
  return {};
}

// A linear search compares texts byte for byte and is case-sensitive, so surrounding spaces or a
// missing leading zero do not match. With kCST, "010" gives cst010, but "10" or " 010" throws. An
// unmatched text always throws EVORuException, whose message names the type and the text; there is
// no default value.
template <class E, std::size_t N>
E ValorDe(const TCodigoTexto<E> (&tabela)[N], std::string_view texto, std::string_view nomeTipo) {
  for (const auto& linha : tabela)
    if (linha.texto == texto) return linha.valor;
  throw EVORuException("Valor string inválido para " + std::string(nomeTipo) + ": " + std::string(texto));
}

// The texts run from "1" to "4". This table has no empty row, so an empty text throws instead of
// giving a neutral value.
constexpr TCodigoTexto<TtpEnteGov> kEnteGov[] = {
    {TtpEnteGov::tcgUniao, "1"},
    {TtpEnteGov::tcgEstados, "2"},
    {TtpEnteGov::tcgDistritoFederal, "3"},
    {TtpEnteGov::tcgMunicipios, "4"},
};

// The empty text pairs with cstNenhum, so an absent code read as "" converts to cstNenhum and back
// to "" without throwing.
constexpr TCodigoTexto<TCSTIBSCBS> kCST[] = {
    {TCSTIBSCBS::cstNenhum, ""},     {TCSTIBSCBS::cst000, "000"}, {TCSTIBSCBS::cst010, "010"},
    {TCSTIBSCBS::cst011, "011"},     {TCSTIBSCBS::cst200, "200"}, {TCSTIBSCBS::cst210, "210"},
    {TCSTIBSCBS::cst220, "220"},     {TCSTIBSCBS::cst221, "221"}, {TCSTIBSCBS::cst400, "400"},
    {TCSTIBSCBS::cst410, "410"},     {TCSTIBSCBS::cst510, "510"}, {TCSTIBSCBS::cst550, "550"},
    {TCSTIBSCBS::cst620, "620"},     {TCSTIBSCBS::cst800, "800"}, {TCSTIBSCBS::cst810, "810"},
    {TCSTIBSCBS::cst820, "820"},
};

// There are only two rows, so any text other than "" and "00" throws when read.
constexpr TCodigoTexto<TcCredPres> kCredPres[] = {
    {TcCredPres::cpNenhum, ""},
    {TcCredPres::cp00, "00"},
};

// Every text has six digits and begins with the three digits of a code in kCST, though nothing
// here checks that pairing. Each lookup scans the rows in order, so a code near the end costs
// about one comparison per row before it.
constexpr TCodigoTexto<TcClassTrib> kClassTrib[] = {
    {TcClassTrib::ctNenhum, ""},
    {TcClassTrib::ct000001, "000001"},
    {TcClassTrib::ct000002, "000002"},
    {TcClassTrib::ct000003, "000003"},
    {TcClassTrib::ct000004, "000004"},
    {TcClassTrib::ct010001, "010001"},
    {TcClassTrib::ct011001, "011001"},
    {TcClassTrib::ct011002, "011002"},
    {TcClassTrib::ct011003, "011003"},
    {TcClassTrib::ct011004, "011004"},
    {TcClassTrib::ct011005, "011005"},
    {TcClassTrib::ct200001, "200001"},
    {TcClassTrib::ct200002, "200002"},
    {TcClassTrib::ct200003, "200003"},
    {TcClassTrib::ct200004, "200004"},
    {TcClassTrib::ct200005, "200005"},
    {TcClassTrib::ct200006, "200006"},
    {TcClassTrib::ct200007, "200007"},
    {TcClassTrib::ct200008, "200008"},
    {TcClassTrib::ct200009, "200009"},
    {TcClassTrib::ct200010, "200010"},
    {TcClassTrib::ct200011, "200011"},
    {TcClassTrib::ct200012, "200012"},
    {TcClassTrib::ct200013, "200013"},
    {TcClassTrib::ct200014, "200014"},
    {TcClassTrib::ct200015, "200015"},
    {TcClassTrib::ct200016, "200016"},
    {TcClassTrib::ct200017, "200017"},
    {TcClassTrib::ct200018, "200018"},
    {TcClassTrib::ct200019, "200019"},
    {TcClassTrib::ct200020, "200020"},
    {TcClassTrib::ct200021, "200021"},
    {TcClassTrib::ct200022, "200022"},
    {TcClassTrib::ct200023, "200023"},
    {TcClassTrib::ct200024, "200024"},
    {TcClassTrib::ct200025, "200025"},
    {TcClassTrib::ct200026, "200026"},
    {TcClassTrib::ct200027, "200027"},
    {TcClassTrib::ct200028, "200028"},
    {TcClassTrib::ct200029, "200029"},
    {TcClassTrib::ct200030, "200030"},
    {TcClassTrib::ct200031, "200031"},
    {TcClassTrib::ct200032, "200032"},
    {TcClassTrib::ct200033, "200033"},
    {TcClassTrib::ct200034, "200034"},
    {TcClassTrib::ct200035, "200035"},
    {TcClassTrib::ct200036, "200036"},
    {TcClassTrib::ct200037, "200037"},
    {TcClassTrib::ct200038, "200038"},
    {TcClassTrib::ct200039, "200039"},
    {TcClassTrib::ct200040, "200040"},
    {TcClassTrib::ct200041, "200041"},
    {TcClassTrib::ct200042, "200042"},
    {TcClassTrib::ct200043, "200043"},
    {TcClassTrib::ct200044, "200044"},
    {TcClassTrib::ct200045, "200045"},
    {TcClassTrib::ct200046, "200046"},
    {TcClassTrib::ct200047, "200047"},
    {TcClassTrib::ct200048, "200048"},
    {TcClassTrib::ct200049, "200049"},
    {TcClassTrib::ct200450, "200450"},
    {TcClassTrib::ct200051, "200051"},
    {TcClassTrib::ct200052, "200052"},
    {TcClassTrib::ct210001, "210001"},
    {TcClassTrib::ct210002, "210002"},
    {TcClassTrib::ct210003, "210003"},
    {TcClassTrib::ct220001, "220001"},
    {TcClassTrib::ct220002, "220002"},
    {TcClassTrib::ct220003, "220003"},
    {TcClassTrib::ct221001, "221001"},
    {TcClassTrib::ct400001, "400001"},
    {TcClassTrib::ct410001, "410001"},
    {TcClassTrib::ct410002, "410002"},
    {TcClassTrib::ct410003, "410003"},
    {TcClassTrib::ct410004, "410004"},
    {TcClassTrib::ct410005, "410005"},
    {TcClassTrib::ct410006, "410006"},
    {TcClassTrib::ct410007, "410007"},
    {TcClassTrib::ct410008, "410008"},
    {TcClassTrib::ct410009, "410009"},
    {TcClassTrib::ct410010, "410010"},
    {TcClassTrib::ct410011, "410011"},
    {TcClassTrib::ct410012, "410012"},
    {TcClassTrib::ct410013, "410013"},
    {TcClassTrib::ct410014, "410014"},
    {TcClassTrib::ct410015, "410015"},
    {TcClassTrib::ct410016, "410016"},
    {TcClassTrib::ct410017, "410017"},
    {TcClassTrib::ct410018, "410018"},
    {TcClassTrib::ct410019, "410019"},
    {TcClassTrib::ct410020, "410020"},
    {TcClassTrib::ct510001, "510001"},
    {TcClassTrib::ct510002, "510002"},
    {TcClassTrib::ct550001, "550001"},
    {TcClassTrib::ct550002, "550002"},
    {TcClassTrib::ct550003, "550003"},
    {TcClassTrib::ct550004, "550004"},
    {TcClassTrib::ct550005, "550005"},
    {TcClassTrib::ct550006, "550006"},
    {TcClassTrib::ct550007, "550007"},
    {TcClassTrib::ct550008, "550008"},
    {TcClassTrib::ct550009, "550009"},
    {TcClassTrib::ct550010, "550010"},
    {TcClassTrib::ct550011, "550011"},
    {TcClassTrib::ct550012, "550012"},
    {TcClassTrib::ct550013, "550013"},
    {TcClassTrib::ct550014, "550014"},
    {TcClassTrib::ct550015, "550015"},
    {TcClassTrib::ct550016, "550016"},
    {TcClassTrib::ct550017, "550017"},
    {TcClassTrib::ct550018, "550018"},
    {TcClassTrib::ct550019, "550019"},
    {TcClassTrib::ct550020, "550020"},
    {TcClassTrib::ct620001, "620001"},
    {TcClassTrib::ct620002, "620002"},
    {TcClassTrib::ct620003, "620003"},
    {TcClassTrib::ct620004, "620004"},
    {TcClassTrib::ct620005, "620005"},
    {TcClassTrib::ct800001, "800001"},
    {TcClassTrib::ct800002, "800002"},
    {TcClassTrib::ct810001, "810001"},
    {TcClassTrib::ct820001, "820001"},
    {TcClassTrib::ct820002, "820002"},
    {TcClassTrib::ct820003, "820003"},
    {TcClassTrib::ct820004, "820004"},
    {TcClassTrib::ct820005, "820005"},
};

}  // namespace

// The pairs below differ only in table and type name. The direction from value to text never
// throws; it gives an empty string for a value that is not listed.
std::string TtpEnteGovToTexto(TtpEnteGov valor) { return TextoDe(kEnteGov, valor); }
// For example, TextoToTtpEnteGov("5") throws with the message "Valor string inválido para
// TtpEnteGov: 5".
TtpEnteGov TextoToTtpEnteGov(std::string_view texto) { return ValorDe(kEnteGov, texto, "TtpEnteGov"); }

std::string CSTIBSCBSToTexto(TCSTIBSCBS valor) { return TextoDe(kCST, valor); }
// An empty text gives cstNenhum here, while the same empty text throws in TextoToTtpEnteGov.
TCSTIBSCBS TextoToCSTIBSCBS(std::string_view texto) { return ValorDe(kCST, texto, "TCSTIBSCBS"); }

std::string cClassTribToTexto(TcClassTrib valor) { return TextoDe(kClassTrib, valor); }
// A five-digit text such as "10001" throws; the leading zero is part of the code.
TcClassTrib TextoTocClassTrib(std::string_view texto) { return ValorDe(kClassTrib, texto, "TcClassTrib"); }

std::string cCredPresToTexto(TcCredPres valor) { return TextoDe(kCredPres, valor); }
TcCredPres TextoTocCredPres(std::string_view texto) { return ValorDe(kCredPres, texto, "TcCredPres"); }

}  // namespace dfe
