/*
 * Sets up the management window's NF-e and CT-e components from the active company's
 * configuration, and turns every failure into a TCodigoConfiguracao code plus a reason kept in
 * mensagem_. Both public set-ups go through the Configura template. It first loads the company's
 * configuration row into tableConfigEmpresa, then builds the shared DF-e configuration with a
 * download repository for the active company and user. It then hands that configuration to a
 * lambda that applies it to the chosen component. TextoConfiguracao maps a code back to the text
 * the window shows.
 */
#include "windows/manager/ComponentesGerenciar.h"

#include <exception>

#include "windows/download/ComponentesVORu.h"
#include "windows/download/ConfiguradorComponentes.h"
#include "windows/download/RepositorioDownload.h"
#include "windows/manager/RepositorioGerenciar.h"

namespace gerenciar {

using download::EConfiguracaoDFe;
using download::TFalhaConfiguracao;

// Delegates to the namespace's free function of the same name, which fills the public table for
// the company in dados_.
bool TConfiguradorGerenciar::CarregaConfiguracaoEmpresa() {
  return gerenciar::CarregaConfiguracaoEmpresa(tableConfigEmpresa, dados_.EmpresaAtivaID);
}

template <class Aplica>
int TConfiguradorGerenciar::Configura(bool nfe, Aplica aplica) {
  // Cleared first, so that a set-up answering 0 leaves Mensagem() empty even after an earlier
  // failure.
  mensagem_.clear();
  if (!CarregaConfiguracaoEmpresa()) {
    mensagem_ = TextoConfiguracao(kSemConfiguracao);
    return kSemConfiguracao;
  }
  try {
    // The repository is built only once the configuration row has loaded. Its construction,
    // MontaConfiguracaoDFe and the lambda may all throw, and the handlers below turn those
    // exceptions into codes.
    download::TRepositorioDownload repositorio(dados_.EmpresaAtivaID, dados_.UsuarioLogadoID);
    aplica(download::MontaConfiguracaoDFe(tableConfigEmpresa, dados_, repositorio, nfe,
                                          download::TUsoComponentes::Gerenciar));
    return kConfiguracaoPronta;
  } catch (const EConfiguracaoDFe& e) {
    mensagem_ = e.what();
    switch (e.Falha()) {
      case TFalhaConfiguracao::SemConfiguracao:
        return kSemConfiguracao;
      case TFalhaConfiguracao::PastaSchema:
        return kSemPastaSchema;
      case TFalhaConfiguracao::LeituraCertificado:
        return kErroCertificado;
      case TFalhaConfiguracao::SenhaCertificado:
        return kSemSenhaCertificado;
      case TFalhaConfiguracao::CertificadoVencido:  // the download run's own check
      case TFalhaConfiguracao::Outra:
        break;
    }
    // An expired certificate and any failure kind not listed above fall to code 5, with the
    // exception's text as the reason.
    return kFalhaConfiguracao;
  } catch (const std::exception& e) {
    mensagem_ = e.what();
    return kFalhaConfiguracao;
  }
}

int TConfiguradorGerenciar::ConfiguraComponenteNFe(dfe::nfe::TVORuNFe& Componente) {
  // true asks for the NF-e configuration. The lambda captures the caller's component by reference,
  // and Configura calls it once at most.
  return Configura(true, [&](const download::TConfigComponenteDFe& c) { download::ConfiguraVORuNFe(Componente, c); });
}

int TConfiguradorGerenciar::ConfiguraComponenteCTe(dfe::cte::TVORuCTe& Componente) {
  return Configura(false, [&](const download::TConfigComponenteDFe& c) { download::ConfiguraVORuCTe(Componente, c); });
}

std::string TextoConfiguracao(int codigo, const std::string& mensagem) {
  switch (codigo) {
    case kConfiguracaoPronta:
      return "Processo de envio concluído. Caso tenha registro com erro, visualize clicando 2x no registro!";
    case kSemConfiguracao:
      return "NÃO EXISTE CONFIGURAÇÃO DEFINIDA PARA EMPRESA NO SISTEMA! ";
    case kSemPastaSchema:
      return "PASTA SCHEMA NÃO ENCONTRADA! ";
    case kErroCertificado:
      return "ERRO DESCONHECIDO AO USAR O CERTIFICADO GRAVADO NO BANCO DE DADOS! ";
    case kSemSenhaCertificado:
      return "SENHA DO CERTIFICADO NÃO DEFINIDA, NO CADASTRO DA EMPRESA! ";
    // Code 5 and any unknown code give back the caller's text, which is empty by default.
    default:
      return mensagem;
  }
}

}  // namespace gerenciar
