/*
 * Writes SigISS's "GerarNota" issue document for one note and supplies the login block that every
 * SigISS request reuses; the 1.01 and 1.03 writers inherit GerarXml unchanged.
 */
#include "nfse/providers/proprios/SigISSGerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::ElementoTexto;

// The elements come in the order ccm, cnpj, optional cpf, senha; cpf holds the web-service user
// and appears only when ACpf is true.
std::string LoginSigISS(const TEmitenteConfNFSe& AEmitente, bool ACpf) {
  return ElementoTexto("ccm", platform::Trim(AEmitente.InscMun)) + ElementoTexto("cnpj", platform::Trim(AEmitente.CNPJ)) +
         (ACpf ? ElementoTexto("cpf", platform::Trim(AEmitente.WSUser)) : std::string()) +
         ElementoTexto("senha", platform::Trim(AEmitente.WSSenha));
}

bool TNFSeW_SigISS::GerarXml() {
  const TNFSe& n = NFSe();
  const TDadosTomador& t = n.Tomador;
  // The login is the issuer's, as the other requests carry it.
  const auto& provedor = dynamic_cast<const TVORuNFSeProvider&>(*FpAOwner);
  // The emission date is split into a two-digit day and month and a four-digit year, the value has
  // two decimals, and the description goes as it is, line breaks included.
  Conteudo =
      "<GerarNota xmlns=\"urn:sigiss_ws\">" +
      Elemento("DadosPrestador", LoginSigISS(provedor.Owner().Configuracoes().Geral().Emitente, false)) +
      Elemento("DescricaoRps",
               ElementoTexto("rps_num", n.IdentificacaoRps.Numero) + ElementoTexto("rps_serie", n.IdentificacaoRps.Serie) +
                   Elemento("rps_dia", platform::FormatDateTime("dd", n.DataEmissao)) +
                   Elemento("rps_mes", platform::FormatDateTime("mm", n.DataEmissao)) +
                   Elemento("rps_ano", platform::FormatDateTime("yyyy", n.DataEmissao)) +
                   ElementoTexto("servico", n.Servico.CodigoTributacaoMunicipio) +
                   ElementoTexto("descricaoNF", n.Servico.Discriminacao) +
                   Elemento("valor", dfe::FormatarDecimal(n.Servico.Valores.ValorServicos, 2)) +
                   ElementoTexto("tomador_cnpj", t.IdentificacaoTomador.CpfCnpj) +
                   ElementoTexto("tomador_razao", t.RazaoSocial) + ElementoTexto("tomador_email", t.Contato.Email)) +
      "</GerarNota>";
  return true;
}

}  // namespace nfse
