#pragma once
// multipart/form-data bodies: the parts of a form (fields and uploaded
// files) put between boundary lines, and the content type that names the
// boundary. The multipart transports build their bodies with it, and so may
// a dialect's body builder (TServicoNFSe::MontarCorpo).
//
//   const std::string b = HexAleatorio8() + "_limite";
//   corpo = CorpoMultipart(b, {CampoMultipart("token", t),
//                              ArquivoMultipart("arquivo", "lote.xml", "text/xml", xml)});
//   tipo = TipoConteudoMultipart(b);   // multipart/form-data; boundary="<b>"
#include <string>
#include <vector>

namespace nfse {

// One part: its header lines, in order, and its content.
struct TParteMultipart {
  std::vector<std::string> Cabecalhos;
  std::string Conteudo;
};

// The text between double quotes (a quote inside doubled), as the header
// parameters are written.
std::string EntreAspas(const std::string& ATexto);

// A form field: "Content-Disposition: form-data; name="<nome>"".
TParteMultipart CampoMultipart(const std::string& ANome, std::string AValor);
// An uploaded file: the disposition with its name and file name, then
// "Content-Type: <tipo>" when a type is given.
TParteMultipart ArquivoMultipart(const std::string& ANome, const std::string& AArquivo, const std::string& ATipo,
                                 std::string AConteudo);

// Each part as "--" boundary CR LF, its header lines each ending in CR LF,
// an empty line, its content and CR LF; then "--" boundary "--" CR LF.
std::string CorpoMultipart(const std::string& ABoundary, const std::vector<TParteMultipart>& APartes);

// "multipart/form-data; boundary=" and the boundary between double quotes.
std::string TipoConteudoMultipart(const std::string& ABoundary);

// Eight upper-case hexadecimal digits of a random number from 0 to
// 2147483646 (the stem of the transports' boundaries).
std::string HexAleatorio8();

}  // namespace nfse
