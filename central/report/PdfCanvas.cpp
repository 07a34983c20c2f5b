/*
 * Draws the auxiliary documents and reports into a PDF through cairo, with text laid out by pango.
 * The pango context is set to 72 dpi and hinting is off, so font sizes, positions and measured
 * widths are all in the same points, and a text measured by LarguraTexto takes that width when
 * drawn. Every text call builds a short-lived Layout, shapes it and frees it. The canvas owns the
 * surface, the cairo context and the pango context, and Concluir must run once, after the last
 * page, to emit it and write the file.
 */
#include "central/report/PdfCanvas.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>

#include "central/report/RenderError.h"

namespace central::report {
namespace {

// DejaVu Sans (Debian's fonts-dejavu-core), the same on every machine.
PangoFontDescription* Descricao(const Fonte& f) {
  // The caller frees the description. The absolute size is in pango units, so with the 72 dpi
  // context `tamanho` is in points.
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, "DejaVu Sans");
  pango_font_description_set_weight(d, f.negrito ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, f.italico ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(d, f.tamanho * PANGO_SCALE);
  return d;
}

// Owns one PangoLayout for the length of a call.
struct Layout {
  PangoLayout* l;
  Layout(PangoContext* ctx, double w, const std::string& texto, const Fonte& f, Alinhamento a, bool quebrar)
      : l(pango_layout_new(ctx)) {
    PangoFontDescription* d = Descricao(f);
    pango_layout_set_font_description(l, d);
    pango_font_description_free(d);
    // The width is at least one point, so a zero or negative box still lays out.
    pango_layout_set_width(l, static_cast<int>(std::max(1.0, w) * PANGO_SCALE));
    // Breaks at words first and inside a word only when one word alone is too wide, as a long key
    // or e-mail is.
    pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(l, a == Alinhamento::Centro    ? PANGO_ALIGN_CENTER
                                  : a == Alinhamento::Direita ? PANGO_ALIGN_RIGHT
                                                              : PANGO_ALIGN_LEFT);
    std::string t = TextoSeguro(texto);
    // Pango ellipsizes each paragraph on its own, so line breaks become blanks to keep a one-line
    // value on one line.
    if (!quebrar) {
      for (auto& c : t)
        if (c == '\n' || c == '\r') c = ' ';
      pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
    }
    pango_layout_set_text(l, t.c_str(), static_cast<int>(t.size()));
  }
  ~Layout() { g_object_unref(l); }
  double Altura() const {
    int w = 0, h = 0;
    pango_layout_get_size(l, &w, &h);
    return static_cast<double>(h) / PANGO_SCALE;
  }
};

}  // namespace

// g_utf8_make_valid replaces invalid sequences.
std::string TextoSeguro(const std::string& texto) {
  gchar* v = g_utf8_make_valid(texto.c_str(), static_cast<gssize>(texto.size()));
  std::string s = v ? v : "";
  g_free(v);
  for (auto& c : s) {
    auto u = static_cast<unsigned char>(c);
    // The byte is compared unsigned, so bytes of multibyte characters are kept, while tab,
    // carriage return and other control bytes below 0x20 become blanks.
    if (u < 0x20 && c != '\n') c = ' ';
  }
  return s;
}

PdfCanvas::PdfCanvas(const std::filesystem::path& arquivo, double largura, double altura)
    : largura_(largura), altura_(altura), arquivo_(arquivo) {
  surface_ = cairo_pdf_surface_create(arquivo.c_str(), largura, altura);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    // The surface is destroyed here because the destructor of an object whose constructor throws
    // never runs.
    cairo_surface_destroy(surface_);
    throw RenderError("não foi possível criar o arquivo PDF " + arquivo.filename().string());
  }
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Trelvano");
  cr_ = cairo_create(surface_);
  pango_ = pango_cairo_create_context(cr_);
  pango_cairo_context_set_resolution(pango_, 72);
  cairo_font_options_t* fo = cairo_font_options_create();
  // With metrics hinting off, widths grow in proportion to the font size, which the proportional
  // shrinking in Texto and TextoInteiro depends on.
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(pango_, fo);
  cairo_font_options_destroy(fo);
  cairo_set_source_rgb(cr_, 0, 0, 0);
}

// Releases in the reverse order of creation. Without Concluir the surface is still finished, so
// cairo flushes and closes the file it opened.
PdfCanvas::~PdfCanvas() {
  if (pango_) g_object_unref(pango_);
  if (cr_) cairo_destroy(cr_);
  if (surface_) {
    if (!concluido_) cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
  }
}

// Emits the current page and starts a blank one; the drawing state carries over.
void PdfCanvas::NovaPagina() { cairo_show_page(cr_); }

void PdfCanvas::Concluir() {
  // The last page is emitted here, so callers call NovaPagina only between pages, never after the
  // last one.
  cairo_show_page(cr_);
  cairo_surface_finish(surface_);
  concluido_ = true;
  // Checks both the surface and the context, so a drawing error from any earlier call is reported
  // here.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS || cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
    throw RenderError("não foi possível gravar o arquivo PDF " + arquivo_.filename().string());
}

void PdfCanvas::Retangulo(double x, double y, double w, double h, double espessura) {
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_set_line_width(cr_, espessura);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_stroke(cr_);
}

void PdfCanvas::Preencher(double x, double y, double w, double h, double cinza) {
  cairo_set_source_rgb(cr_, cinza, cinza, cinza);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_fill(cr_);
  // Restores black so that later strokes and text do not inherit the grey.
  cairo_set_source_rgb(cr_, 0, 0, 0);
}

void PdfCanvas::Linha(double x1, double y1, double x2, double y2, double espessura, bool tracejada) {
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_set_line_width(cr_, espessura);
  if (tracejada) {
    const double dash[] = {3, 2};
    cairo_set_dash(cr_, dash, 2, 0);
  }
  cairo_move_to(cr_, x1, y1);
  cairo_line_to(cr_, x2, y2);
  cairo_stroke(cr_);
  // Clears the dash, so the next line drawn is solid.
  cairo_set_dash(cr_, nullptr, 0, 0);
}

double PdfCanvas::Texto(double x, double y, double w, double h, const std::string& texto, Fonte fonte,
                        Alinhamento alinhamento, bool quebrar) {
  // Empty text or an empty box draws nothing and reports a height of 0.
  if (texto.empty() || w <= 0 || h <= 0) return 0;
  Layout lay(pango_, w, texto, fonte, alinhamento, quebrar);
  if (!quebrar && pango_layout_is_ellipsized(lay.l)) {
    // A value on one line is made smaller to fit (down to 70 %) before it
    // is cut with an ellipsis.
    pango_layout_set_width(lay.l, -1);
    int natural = 0, alt = 0;
    pango_layout_get_size(lay.l, &natural, &alt);
    // With w 100 and a natural width of 125 the scale is 0.796, and 7 points become 5.57. A
    // natural width of 200 gives 0.5, which is raised to 0.7; restoring the width below then
    // leaves that text ellipsized.
    double escala = std::max(0.7, w * PANGO_SCALE / std::max(1, natural) * 0.995);
    Fonte menor = fonte;
    menor.tamanho = fonte.tamanho * escala;
    PangoFontDescription* d = Descricao(menor);
    pango_layout_set_font_description(lay.l, d);
    pango_font_description_free(d);
    pango_layout_set_width(lay.l, static_cast<int>(w * PANGO_SCALE));
    y += (fonte.tamanho - menor.tamanho) * 0.6;  // keeps the baseline near its place
  }
  // A wrapped text taller than its box gets the box height, so pango ends the last line that fits
  // with an ellipsis; the 0.01 tolerance ignores rounding.
  if (quebrar && lay.Altura() > h + 0.01) {
    pango_layout_set_height(lay.l, static_cast<int>(h * PANGO_SCALE));
    pango_layout_set_ellipsize(lay.l, PANGO_ELLIPSIZE_END);
  }
  // The height reported may exceed h by at most one font size.
  double altura = std::min(lay.Altura(), h + fonte.tamanho);
  cairo_save(cr_);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_move_to(cr_, x, y);
  // Re-syncs the pango context with the current cairo matrix before the layout is shown.
  pango_cairo_update_context(cr_, pango_);
  pango_cairo_show_layout(cr_, lay.l);
  cairo_restore(cr_);
  return altura;
}

double PdfCanvas::TextoInteiro(double x, double y, double w, double h, const std::string& texto, Fonte fonte,
                               Alinhamento alinhamento) {
  if (texto.empty() || w <= 0 || h <= 0) return 0;
  const double natural = LarguraTexto(texto, fonte);
  if (natural > w) {
    const double antes = fonte.tamanho;
    // A natural width of 120 at 7 points in w 100 gives 7 × 100/120 × 0.99 = 5.78 points. The 1 %
    // slack keeps rounding from setting off Texto's ellipsis.
    fonte.tamanho *= w / natural * 0.99;
    y += (antes - fonte.tamanho) * 0.6;  // keeps the baseline near its place
  }
  return Texto(x, y, w, h, texto, fonte, alinhamento, false);
}

double PdfCanvas::AlturaTexto(double w, const std::string& texto, Fonte fonte) {
  if (texto.empty()) return 0;
  // Measured wrapped and left aligned; only the height is used.
  Layout lay(pango_, w, texto, fonte, Alinhamento::Esquerda, true);
  return lay.Altura();
}

double PdfCanvas::LarguraTexto(const std::string& texto, Fonte fonte) {
  if (texto.empty()) return 0;
  // The width of 1 is lifted to unlimited (-1) before measuring, giving the natural width of one
  // line.
  Layout lay(pango_, 1, texto, fonte, Alinhamento::Esquerda, false);
  pango_layout_set_width(lay.l, -1);
  int w = 0, h = 0;
  pango_layout_get_size(lay.l, &w, &h);
  return static_cast<double>(w) / PANGO_SCALE;
}

void PdfCanvas::MarcaDagua(double cx, double cy, double graus, const std::string& texto, Fonte fonte,
                           double cinza) {
  // The layout has unlimited width. After the translate and rotate, moving back half its width and
  // height puts its centre on (cx, cy), so the text turns about its own centre.
  Layout lay(pango_, largura_ * 2, texto, fonte, Alinhamento::Esquerda, false);
  pango_layout_set_width(lay.l, -1);
  int w = 0, h = 0;
  pango_layout_get_size(lay.l, &w, &h);
  cairo_save(cr_);
  cairo_translate(cr_, cx, cy);
  cairo_rotate(cr_, graus * M_PI / 180.0);
  cairo_move_to(cr_, -w / 2.0 / PANGO_SCALE, -h / 2.0 / PANGO_SCALE);
  cairo_set_source_rgb(cr_, cinza, cinza, cinza);
  pango_cairo_update_context(cr_, pango_);
  pango_cairo_show_layout(cr_, lay.l);
  cairo_restore(cr_);
}

void PdfCanvas::Campo(double x, double y, double w, double h, const std::string& rotulo,
                      const std::string& valor, Alinhamento alinhamento, Fonte fonteValor, bool quebrar) {
  Retangulo(x, y, w, h);
  // The caption sits in a 6-point band, 1.5 points in from the left.
  Texto(x + 1.5, y + 1, w - 3, 6, rotulo, Fonte{4.8, false, false}, Alinhamento::Esquerda, false);
  double top = y + 7;
  double room = h - 8;
  if (!quebrar) {
    // One line, resting on the bottom of the box.
    double lh = fonteValor.tamanho * 1.25;
    // For kLinha 20 and a 7-point value, the line is 8.75 high and top = max(y + 7, y + 10.25) = y
    // + 10.25, so the line ends one point above the bottom. A larger font cannot rise into the
    // caption band above y + 7.
    top = std::max(top, y + h - lh - 1);
    room = lh;
  }
  Texto(x + 1.5, top, w - 3, room, valor, fonteValor, alinhamento, quebrar);
}

void PdfCanvas::TituloBloco(double x, double y, const std::string& titulo) {
  // Measured across the whole page width from x.
  Texto(x, y + 1, largura_, 8, titulo, Fonte{6, true, false}, Alinhamento::Esquerda, false);
}

void PdfCanvas::CodigoBarras(double x, double y, double w, double h, const Barcode& codigo) {
  // Bar coordinates are fractions of the code's box: each bar is drawn at ox + b.x × bw, b.width ×
  // bw wide.
  double bw = w, bh = h, ox = x, oy = y;
  if (codigo.rows > 1) {  // two-dimensional: square modules
    double side = std::min(w, h);
    bw = bh = side;
    ox = x + (w - side) / 2;
    oy = y + (h - side) / 2;
  } else if (codigo.modules > 0) {
    // A quiet zone of ten modules on each side, inside the box, and modules
    // no wider than one point.
    double modulo = std::min(1.0, w / (codigo.modules + 20));
    bw = modulo * codigo.modules;
    ox = x + (w - bw) / 2;
  }
  cairo_save(cr_);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  for (const auto& b : codigo.bars) cairo_rectangle(cr_, ox + b.x * bw, oy + b.y * bh, b.width * bw, b.height * bh);
  // All bars are filled as one path.
  cairo_fill(cr_);
  cairo_restore(cr_);
}

}  // namespace central::report
