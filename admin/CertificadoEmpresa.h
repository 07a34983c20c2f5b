#pragma once
// The certificate group of the company register: choosing the company's
// certificate from the certificate store (legal name, CNPJ, serial number
// and expiry come from it) or as a PFX file with its password (the file is
// kept on the company row), and writing and showing the certificate columns
// of EMPRESA. The certificate object is the one of an NF-e component that
// exists only for this purpose; nothing here touches a window.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "admin/DadosEmpresa.h"
#include "admin/EstadoCadastro.h"
#include "platform/DateTime.h"
#include "platform/MemTable.h"

namespace dfe {
class TDFeSSL;
namespace nfe {
class TVORuNFe;
}
}  // namespace dfe

namespace admin {

// Longest PFX file name the company row keeps.
inline constexpr int TamanhoNomeArquivoCertificado = 20;

class TCertificadoEmpresa {
 public:
  TCertificadoEmpresa();
  ~TCertificadoEmpresa();
  TCertificadoEmpresa(const TCertificadoEmpresa&) = delete;
  TCertificadoEmpresa& operator=(const TCertificadoEmpresa&) = delete;

  // The component's settings, applied before every use.
  void ConfiguraComponente();
  dfe::TDFeSSL& SSL();

  // Empties what a new choice replaces: id, legal name, CNPJ, serial, file
  // name, password and CaminhoCertificado.
  void LimpaCampos(TDadosEmpresa& d);

  // Choice from the store (the picker is the certificate strategy's). False
  // when the user cancelled (nothing changed). An expired certificate is
  // offered to `confirmaVencido`, whose answer decides whether its data are
  // used. While editing, a certificate of another company (other CNPJ root)
  // is refused with "Erro.\rO certificado não pertence a empresa
  // selecionada!"; while creating, the fields are emptied first.
  bool SelecionaCertificado(TDadosEmpresa& d, TState estado, const std::function<bool()>& confirmaVencido,
                            platform::TDateTime agora = platform::Now());

  // A PFX file was chosen (`caminho`); `senha` is what the password prompt
  // gave (nothing when it was closed without a value). Shows the file's name
  // and remembers its path; without password raises "Senha não informada!";
  // opens the file with the password (the DF-e core's error when that
  // fails) and then shows its expiry and the password.
  void SelecionaArquivo(TDadosEmpresa& d, const std::string& caminho, const std::optional<std::string>& senha);

  // True when a PFX file chosen in this opening is to be stored at save.
  bool ArquivoNovo(const TDadosEmpresa& d) const;
  // Checks that the chosen file opens with the password shown, so a
  // company never keeps a file with a password that does not open it.
  // Raises EVORuException when it does not.
  void ConfereArquivoNovo(const TDadosEmpresa& d);

  // The certificate columns of an EMPRESA row in insert or edit mode.
  // An empty password field leaves the stored password; no new file leaves
  // the stored file. Raises when the chosen file cannot be read.
  void GravaColunas(platform::TMemTable& empresa, const TDadosEmpresa& d);
  // The certificate fields of the data page from a list row.
  static void MostraColunas(platform::TMemTable& linha, TDadosEmpresa& d);

  // Full path of the PFX file chosen since the window was opened or cleared.
  std::string CaminhoCertificado;

 private:
  std::unique_ptr<dfe::nfe::TVORuNFe> VORuNFe1;
};

}  // namespace admin
