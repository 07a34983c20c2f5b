#pragma once
// The signs of the management window's grids and legends, drawn by the
// program (no image files), by their index in the window's image list.
#include <QPixmap>

namespace gerenciar {

// The picture of image `indice` (see TImagem), `lado` pixels square; an
// empty picture for an index without one.
QPixmap ImagemGerenciar(int indice, int lado = 18);

}  // namespace gerenciar
