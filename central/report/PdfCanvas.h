#pragma once
// A PDF being drawn: pages of a fixed size in points (1/72 inch), boxes,
// lines, text laid out by pango (wrapped, or cut with an ellipsis, inside
// its box) and barcodes. The file is written by Concluir(); a canvas that is
// destroyed without it leaves a file the caller must discard.
#include <filesystem>
#include <string>

#include "central/report/Barcode.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoContext PangoContext;

namespace central::report {

constexpr double kA4Largura = 595.28;
constexpr double kA4Altura = 841.89;

enum class Alinhamento { Esquerda, Centro, Direita };

struct Fonte {
  double tamanho = 7;
  bool negrito = false;
  bool italico = false;
};

class PdfCanvas {
 public:
  // Throws RenderError when the file cannot be created.
  PdfCanvas(const std::filesystem::path& arquivo, double largura, double altura);
  ~PdfCanvas();
  PdfCanvas(const PdfCanvas&) = delete;
  PdfCanvas& operator=(const PdfCanvas&) = delete;

  double Largura() const { return largura_; }
  double Altura() const { return altura_; }

  void NovaPagina();
  // Finishes the file; throws RenderError when it could not be written.
  void Concluir();

  void Retangulo(double x, double y, double w, double h, double espessura = 0.5);
  void Preencher(double x, double y, double w, double h, double cinza);
  void Linha(double x1, double y1, double x2, double y2, double espessura = 0.5, bool tracejada = false);

  // Text inside the box (x, y, w, h), from its top. With `quebrar` the text
  // wraps at words and what does not fit in h ends with an ellipsis;
  // without it, one line cut with an ellipsis. Returns the height drawn.
  double Texto(double x, double y, double w, double h, const std::string& texto, Fonte fonte = {},
               Alinhamento alinhamento = Alinhamento::Esquerda, bool quebrar = true);
  // One line made as small as it must be to fit w, never wrapped nor cut:
  // an amount or a code is read whole or not at all. Returns the height.
  double TextoInteiro(double x, double y, double w, double h, const std::string& texto, Fonte fonte = {},
                      Alinhamento alinhamento = Alinhamento::Direita);
  // Height the text needs when wrapped at width w.
  double AlturaTexto(double w, const std::string& texto, Fonte fonte = {});
  // Width the text takes on one line.
  double LarguraTexto(const std::string& texto, Fonte fonte = {});
  // Text in grey, rotated by `graus` about the centre (cx, cy).
  void MarcaDagua(double cx, double cy, double graus, const std::string& texto, Fonte fonte, double cinza);

  // A framed field: small caption at the top left, the value below it.
  void Campo(double x, double y, double w, double h, const std::string& rotulo, const std::string& valor,
             Alinhamento alinhamento = Alinhamento::Esquerda, Fonte fonteValor = {}, bool quebrar = false);
  // Bold caption of a block, drawn above its boxes.
  void TituloBloco(double x, double y, const std::string& titulo);

  // The barcode scaled into the box (bars span the whole height for a
  // linear code; a QR code keeps square modules centred in the box).
  void CodigoBarras(double x, double y, double w, double h, const Barcode& codigo);

 private:
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  PangoContext* pango_ = nullptr;
  double largura_, altura_;
  std::filesystem::path arquivo_;
  bool concluido_ = false;
};

// Framed fields placed side by side, left to right, on one row.
class LinhaDeCampos {
 public:
  LinhaDeCampos(PdfCanvas& pdf, double x, double y, double altura) : pdf_(&pdf), x_(x), y_(y), altura_(altura) {}
  void operator()(double largura, const std::string& rotulo, const std::string& valor,
                  Alinhamento alinhamento = Alinhamento::Esquerda) {
    pdf_->Campo(x_, y_, largura, altura_, rotulo, valor, alinhamento);
    x_ += largura;
  }

 private:
  PdfCanvas* pdf_;
  double x_, y_, altura_;
};

// Text as valid UTF-8 (invalid bytes become U+FFFD), control characters
// other than line breaks replaced by blanks.
std::string TextoSeguro(const std::string& texto);

}  // namespace central::report
