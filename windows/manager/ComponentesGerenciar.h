#pragma once
// The management window's NF-e and CT-e components and their set-up from
// the active company's configuration. The set-up is the download window's
// (the same folders, environment, state, time-outs and certificate), with
// the processed event documents saved in the company's "Evento" folder and
// the CT-e layout 4.00; instead of logging or raising it answers a code:
//   0 ready, 1 no configuration (or no certificate), 2 schema folder
//   missing, 3 the stored certificate could not be read, 4 the stored
//   certificate has no password, 5 any other failure (Mensagem() says it).
#include <string>

#include "admin/DadosBasico.h"
#include "dfe/cte/VORuCTe.h"
#include "dfe/nfe/VORuNFe.h"
#include "platform/MemTable.h"

namespace gerenciar {

// The components of one window: `NFe` sends the recipient's manifest
// events, `NFeLeituraEventos` only reads saved event files, `CTe` sends the
// disagreement with a transport service. Each is used by one run at a time.
struct TComponentesGerenciar {
  dfe::nfe::TVORuNFe NFe;
  dfe::nfe::TVORuNFe NFeLeituraEventos;
  dfe::cte::TVORuCTe CTe;
};

enum TCodigoConfiguracao {
  kConfiguracaoPronta = 0,
  kSemConfiguracao = 1,
  kSemPastaSchema = 2,
  kErroCertificado = 3,
  kSemSenhaCertificado = 4,
  kFalhaConfiguracao = 5,
};

class TConfiguradorGerenciar {
 public:
  explicit TConfiguradorGerenciar(admin::TDadosBasico dados) : dados_(std::move(dados)) {}

  // Reads the company's configuration row into tableConfigEmpresa; true when
  // the company has a certificate serial. Failures give false.
  bool CarregaConfiguracaoEmpresa();
  int ConfiguraComponenteNFe(dfe::nfe::TVORuNFe& Componente);
  int ConfiguraComponenteCTe(dfe::cte::TVORuCTe& Componente);

  // Why the last set-up failed (empty after a set-up that answered 0).
  const std::string& Mensagem() const { return mensagem_; }
  const admin::TDadosBasico& Dados() const { return dados_; }

  platform::TMemTable tableConfigEmpresa;

 private:
  template <class Aplica>
  int Configura(bool nfe, Aplica aplica);

  admin::TDadosBasico dados_;
  std::string mensagem_;
};

// The text the window shows after a send run whose set-up answered
// `codigo` (0: the run went on); `mensagem` is the set-up's reason for code 5.
std::string TextoConfiguracao(int codigo, const std::string& mensagem = {});

}  // namespace gerenciar
