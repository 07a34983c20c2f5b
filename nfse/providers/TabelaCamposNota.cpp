/*
 * Reads a table of rows into a note: for each row, the child element is read as the row's kind and
 * written through the pointer that the row's Destino gives for this note.
 */
#include "nfse/providers/TabelaCamposNota.h"

#include "dfe/core/XmlReader.h"
#include "nfse/bases/TextoMensagem.h"

namespace nfse {

void LerCampos(const dfe::TVORuXmlNode* AGrupo, TNFSe& ANFSe, std::span<const TCampoNota> ACampos) {
  if (!AGrupo) return;
  for (const TCampoNota& c : ACampos) {
    const dfe::TValorCampo valor = dfe::ObterConteudoDoNo(mensagem::Filho(AGrupo, c.Elemento), c.Tipo);
    // A double destination is read as a TDateTime for these four date kinds and as a decimal for
    // every other kind.
    const bool data = c.Tipo == dfe::TVORuTipoCampo::tcDat || c.Tipo == dfe::TVORuTipoCampo::tcDatHor ||
                      c.Tipo == dfe::TVORuTipoCampo::tcDatVcto || c.Tipo == dfe::TVORuTipoCampo::tcDatUSA;
    std::visit(
        [&](auto* destino) {
          using T = std::remove_pointer_t<decltype(destino)>;
          // The branch is chosen at compile time from the pointee type; an int destination takes
          // AsInteger narrowed by static_cast.
          if constexpr (std::is_same_v<T, std::string>)
            *destino = valor.AsString();
          else if constexpr (std::is_same_v<T, double>)
            *destino = data ? valor.AsDateTime() : valor.AsFloat();
          else
            *destino = static_cast<int>(valor.AsInteger());
        },
        c.Destino(ANFSe));
  }
}

}  // namespace nfse
