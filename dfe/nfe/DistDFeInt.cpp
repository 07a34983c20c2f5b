/*
 * Writes the distDFeInt request through TGerador. The fields go in order: the optional message
 * wrapper, tpAmb, cUFAutor when asked, and the CNPJ or CPF. Then one query group follows, chosen
 * by which of NSU, Chave or ultNSU is set. Bad NSUs and keys become alerts rather than stopping
 * the writing.
 */
#include "dfe/nfe/DistDFeInt.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/nfe/NSU.h"
#include "platform/Text.h"

namespace dfe {

using TC = TpcnTipoCampo;

TDistDFeInt::TDistDFeInt(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg,
                         std::string AtagconsChDFe, std::string AtagchDFe, bool AGerarcUFAutor)
    : FVersao(std::move(AVersao)),
      FNameSpace(std::move(ANameSpace)),
      FtagGrupoMsg(std::move(AtagGrupoMsg)),
      FtagconsChDFe(std::move(AtagconsChDFe)),
      FtagchDFe(std::move(AtagchDFe)),
      FGerarcUFAutor(AGerarcUFAutor) {}

// A value LerNSU accepts is rewritten by FormatarNSU to the fixed kDigitosNSU width, so a short
// NSU is written in its padded form.
void TDistDFeInt::wNSU(const char* ID, const char* TAG, const std::string& valor, const char* Descricao) {
  if (const auto n = LerNSU(valor)) {
    FGerador.wCampo(TC::tcStr, ID, TAG, 1, kDigitosNSU, 1, FormatarNSU(*n), Descricao);
    return;
  }
  // Not a number: written as given, so the service refuses it, and never
  // turned into 0 (which would restart the download from the beginning).
  FGerador.wCampo(TC::tcStr, ID, TAG, 1, kDigitosNSU, 1, valor, Descricao);
  FGerador.wAlerta(ID, TAG, Descricao, std::string(ERR_MSG_INVALIDO) + " [" + platform::Trim(valor) + "]");
}

// Both outputs are cleared first, so a second call on the same object writes a fresh message and
// alert list.
bool TDistDFeInt::GerarXML() {
  FGerador.ArquivoFormatoXML.clear();
  FGerador.ListaDeAlertas.clear();

  if (!FtagGrupoMsg.empty()) FGerador.wGrupo(FtagGrupoMsg);
  FGerador.wGrupo("distDFeInt " + FNameSpace + " versao=\"" + FVersao + "\"");
  FGerador.wCampo(TC::tcStr, "A03", "tpAmb", 1, 1, 1, TipoAmbienteToTexto(tpAmb), "Identificação do Ambiente");
  if (FGerarcUFAutor) FGerador.wCampo(TC::tcInt, "A04", "cUFAutor", 2, 2, 0, cUFAutor, "Sigla da UF");
  FGerador.wCampoCNPJCPF("A05", "A06", CNPJCPF);

  // NSU wins over Chave, and Chave over ultNSU: with all three set only consNSU is written, and
  // with none set distNSU is written from the empty ultNSU.
  if (!NSU.empty()) {
    FGerador.wGrupo("consNSU");
    wNSU("A10", "NSU", NSU, "NSU específico");
    FGerador.wGrupo("/consNSU");
  } else if (!Chave.empty()) {
    FGerador.wGrupo(FtagconsChDFe);
    FGerador.wCampo(TC::tcStr, "A12", FtagchDFe, 44, 44, 1, Chave, "Chave do DFe");
    // The key is written even when invalid; the alert only makes GerarXML return false.
    if (!util::ChaveAcessoValida(Chave)) FGerador.wAlerta("A12", FtagchDFe, "Chave do DFe", "Chave do DFe inválida");
    FGerador.wGrupo("/" + FtagconsChDFe);
  } else {
    FGerador.wGrupo("distNSU");
    wNSU("A08", "ultNSU", ultNSU, "Último NSU recebido pela Empresa");
    FGerador.wGrupo("/distNSU");
  }

  FGerador.wGrupo("/distDFeInt");
  if (!FtagGrupoMsg.empty()) FGerador.wGrupo("/" + FtagGrupoMsg);
  return FGerador.ListaDeAlertas.empty();
}

}  // namespace dfe
