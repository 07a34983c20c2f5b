/*
 * Encodes data with libzint, draws it as vectors, and returns the dark rectangles scaled to
 * fractions of the symbol, along with its module width and row count. Code128 and QrCode differ
 * only in symbology and option_1. Every libzint failure becomes a RenderError.
 */
#include "central/report/Barcode.h"

#include <zint.h>

#include <memory>

#include "central/report/RenderError.h"

namespace central::report {
namespace {

// Lets unique_ptr free the symbol on every path, including each throw.
struct SymbolDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

Barcode Encode(int symbology, const std::string& data, int option1) {
  std::unique_ptr<zint_symbol, SymbolDeleter> s(ZBarcode_Create());
  if (!s) throw RenderError("sem memória para o código de barras");
  s->symbology = symbology;
  // DATA_MODE passes the bytes as given. Without human-readable text and quiet zones, the
  // fractions span only the symbol itself.
  s->input_mode = DATA_MODE;
  s->show_hrt = 0;
  s->output_options |= BARCODE_NO_QUIET_ZONES;
  if (option1 > 0) s->option_1 = option1;
  int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.data()),
                           static_cast<int>(data.size()));
  // Codes below ZINT_ERROR are warnings and are let through.
  if (rc >= ZINT_ERROR) throw RenderError("não foi possível gerar o código de barras: " + std::string(s->errtxt));
  rc = ZBarcode_Buffer_Vector(s.get(), 0);
  if (rc >= ZINT_ERROR || !s->vector || s->vector->width <= 0 || s->vector->height <= 0)
    throw RenderError("não foi possível desenhar o código de barras: " + std::string(s->errtxt));
  Barcode b;
  b.modules = s->width;
  b.rows = s->rows;
  const double w = s->vector->width, h = s->vector->height;
  for (auto* r = s->vector->rectangles; r; r = r->next)
    if (r->colour == -1) b.bars.push_back({r->x / w, r->y / h, r->width / w, r->height / h});
  return b;
}

}  // namespace

Barcode Code128(const std::string& data) { return Encode(BARCODE_CODE128, data, 0); }

// Error correction level M (option 2), as the fiscal QR codes use.
Barcode QrCode(const std::string& data) { return Encode(BARCODE_QRCODE, data, 2); }

}  // namespace central::report
