#pragma once
// The certificate picker: a modal window that lists the certificates of the
// certificate store (holder, issuer, validity, serial number) and gives back
// the serial number of the one the user chooses, or nothing when the user
// cancels. InstalarSeletorCertificado() makes it the picker the certificate
// strategy shows when the program asks the user for a certificate.
#include <string>
#include <vector>

#include "dfe/core/DFeWinCrypt.h"
#include "dfe/core/DadosCertificado.h"
#include "platform/DateTime.h"
#include "ui/Form.h"

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace ui {

// One line of the picker, as shown.
struct TLinhaCertificado {
  std::string Titular;      // common name of the subject
  std::string Emissor;      // common name of the issuer
  std::string ValidoDesde;  // dd/mm/yyyy, empty without a date
  std::string ValidoAte;    // dd/mm/yyyy, empty without a date
  std::string NumeroSerie;  // what the picker gives back
  bool ForaDaValidade = false;  // expired or not yet valid at `agora`
};

// The lines of the picker for a store listing, in the listing's order.
// A name without a common name shows the whole name text.
std::vector<TLinhaCertificado> LinhasCertificados(const dfe::TListaCertificados& lista,
                                                  platform::TDateTime agora = platform::Now());

// The value of the first CN in an X.500 name text ("CN=x, O=y" or quoted
// values with doubled quotes); empty when there is none.
std::string NomeComumDe(const std::string& nomeX500);

class CertificatePicker : public TForm {
  Q_OBJECT

 public:
  CertificatePicker(const dfe::TListaCertificados& lista, const std::string& titulo,
                    const std::string& texto, QWidget* parent = nullptr);

  const std::vector<TLinhaCertificado>& Linhas() const { return FLinhas; }

  // Selects the line of that serial number; false when it is not listed.
  bool SelecionarNumeroSerie(const std::string& numeroSerie);
  // Serial number of the selected line; empty with none selected.
  std::string NumeroSerieSelecionado() const;

  // Shows the window and waits; the chosen serial number, or empty when the
  // user cancels or closes the window.
  std::string Escolher();

  QLabel* lblTexto = nullptr;
  QTableWidget* gridCertificados = nullptr;
  QDialogButtonBox* botoes = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancelar = nullptr;

 private:
  void AtualizarBotoes();

  std::vector<TLinhaCertificado> FLinhas;
};

// Shows the picker on the UI thread (from any thread) and returns the chosen
// serial number; empty when cancelled or when the program has no windows.
std::string EscolherCertificado(const dfe::TListaCertificados& lista, const std::string& titulo,
                                const std::string& texto);

// Makes EscolherCertificado the certificate strategy's picker; returns the
// previous one.
dfe::TDFeWinCrypt::TSeletorCertificado InstalarSeletorCertificado();

}  // namespace ui
