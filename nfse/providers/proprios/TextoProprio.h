#pragma once
// Pieces of the own-layout messages: an element whose value is escaped (a
// value typed by the user never changes the markup), the same with the
// SOAP-encoding type of a string, an amount written with two decimals and
// the separator a layout asks for, and the content of an element found in
// a text by its name.
#include <string>
#include <string_view>

namespace nfse::proprio {

// "<nome>valor</nome>", the value escaped.
std::string Campo(std::string_view ANome, std::string_view AValor);
// "<nome xsi:type="xsd:string">valor</nome>", the value escaped.
std::string CampoTexto(std::string_view ANome, std::string_view AValor);
// The amount with two decimals and ASeparador before them, no thousands
// separator and no zero before the separator when it is below one (0 as
// ",00" with ","): the form of the pattern "#.00".
std::string Valor2Casas(double AValor, char ASeparador);
// The content of the first element of that name in the text (letter case
// ignored, with or without a prefix, attributes allowed); empty when there
// is none.
std::string ConteudoDoElemento(std::string_view ATexto, std::string_view ANome);

}  // namespace nfse::proprio
