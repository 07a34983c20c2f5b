/*
 * Builds Siappa's issue request for one note as a flat "Sdt_ws_001_in_gera_nfse_token" group of
 * "ws_001_in_" fields and keeps it in Conteudo; nothing is read back and no error is raised.
 */
#include "nfse/providers/proprios/SiappaGerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "platform/DateTime.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::ElementoTexto;

bool TNFSeW_Siappa::GerarXml() {
  const TNFSe& n = NFSe();
  // The company sequence, password and token come from the writer's Usuario, Senha and
  // ChaveAutoriz. The date is day/month/four-digit year, the value has two decimals, and the
  // option is "D" only in production and "T" in any other environment.
  Conteudo = "<Sdt_ws_001_in_gera_nfse_token>" + ElementoTexto("ws_001_in_prest_insc_seq", Usuario) +
             ElementoTexto("ws_001_in_prest_ws_senha", Senha) + ElementoTexto("ws_001_in_prest_ws_token", ChaveAutoriz) +
             ElementoTexto("ws_001_in_rps_numero", n.IdentificacaoRps.Numero) +
             Elemento("ws_001_in_rps_data", platform::FormatDateTime("dd/mm/yyyy", n.DataEmissao)) +
             ElementoTexto("ws_001_in_tom_cpf_cnpj", n.Tomador.IdentificacaoTomador.CpfCnpj) +
             ElementoTexto("ws_001_in_tom_nome", n.Tomador.RazaoSocial) +
             ElementoTexto("ws_001_in_cod_atividade", n.Servico.CodigoTributacaoMunicipio) +
             ElementoTexto("ws_001_in_descricao", limpeza::TrocarQuebrasDeLinhaPor(n.Servico.Discriminacao, "&#10;")) +
             Elemento("ws_001_in_valor", dfe::FormatarDecimal(n.Servico.Valores.ValorServicos, 2)) +
             Elemento("ws_001_in_opcao_execucao", Ambiente == dfe::TpcnTipoAmbiente::taProducao ? "D" : "T") +
             "</Sdt_ws_001_in_gera_nfse_token>";
  return true;
}

}  // namespace nfse
