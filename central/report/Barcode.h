#pragma once
// Barcodes drawn on the documents, computed by libzint: Code 128 of an
// access key (all digits, so the whole key goes in code set C) and QR codes.
#include <string>
#include <vector>

namespace central::report {

struct BarcodeRect {
  double x, y, width, height;  // fractions of the symbol's width and height
};

struct Barcode {
  std::vector<BarcodeRect> bars;  // dark modules
  int modules = 0;                // width of the symbol in modules
  int rows = 0;                   // rows of modules (1 for linear symbols)
};

// Throws RenderError when libzint refuses the data.
Barcode Code128(const std::string& data);
Barcode QrCode(const std::string& data);

}  // namespace central::report
