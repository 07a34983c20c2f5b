#include "nfse/providers/proprios/SigISSGerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "platform/DateTime.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::ElementoTexto;

bool TNFSeW_SigISS::GerarXml() {
  const TNFSe& n = NFSe();
  const TDadosTomador& t = n.Tomador;
  Conteudo =
      "<GerarNota xmlns=\"urn:sigiss_ws\">" +
      Elemento("DadosPrestador", ElementoTexto("ccm", n.Prestador.IdentificacaoPrestador.InscricaoMunicipal) +
                                     ElementoTexto("cnpj", n.Prestador.IdentificacaoPrestador.CpfCnpj) +
                                     ElementoTexto("senha", Senha)) +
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
