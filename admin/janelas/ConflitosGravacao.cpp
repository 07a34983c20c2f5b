/*
 * Asks in a Yes/No/Cancel confirmation dialog, with Cancel as the default, whether to write the
 * user's values over conflicting ones or keep the server's.
 */
#include "admin/janelas/ConflitosGravacao.h"

#include "ui/Dialogs.h"

namespace admin {

std::optional<TDecisaoConflitos> PerguntaSobreConflitos(const std::vector<TCampoEmConflito>& conflitos,
                                                        const TApresentacaoCampos& apresentacao) {
  const ui::TModalResult r =
      ui::Dialogs::MessageDlg(PerguntaConflitos(conflitos, apresentacao), ui::TMsgDlgType::mtConfirmation,
                              {ui::TMsgDlgBtn::mbYes, ui::TMsgDlgBtn::mbNo, ui::TMsgDlgBtn::mbCancel},
                              ui::TMsgDlgBtn::mbCancel);
  // Cancel, or any result besides Yes or No, gives no decision.
  if (r != ui::TModalResult::mrYes && r != ui::TModalResult::mrNo) return std::nullopt;
  TDecisaoConflitos d;
  d.Escolha = r == ui::TModalResult::mrYes ? TDecisaoConflitos::TEscolha::GravarOsMeus
                                           : TDecisaoConflitos::TEscolha::ManterOsDoServidor;
  // Records the conflicts shown with the answer.
  d.Vistos = conflitos;
  return d;
}

}  // namespace admin
