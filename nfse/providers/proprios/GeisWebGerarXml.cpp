/*
 * Builds the GeisWeb RPS text for one note as a single string of nested elements made with
 * Elemento and Campo, writing amounts with two decimals and CNPJ/CPF and CEP as digits only.
 * GerarXml fills Conteudo in one expression and always returns true. The reader of this layout
 * looks for the same groups: IdentificacaoRps, Servico, PrestadorServico, TomadorServico and
 * OutrosImpostos. Renaming one here needs the same change there.
 */
#include "nfse/providers/proprios/GeisWebGerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/providers/proprios/TextoProprio.h"
#include "platform/DateTime.h"

namespace nfse {

namespace {

using mensagem::Elemento;
using proprio::Campo;

// Every amount, the rate included, passes through this one helper, so changing the precision here
// changes all of them.
std::string ValorGeisWeb(double v) { return dfe::FormatarDecimal(v, 2); }

std::string EnderecoGeisWeb(const TEndereco& e) {
  // Cidade carries the municipality code rather than a name. The CEP loses its punctuation, so
  // "12345-678" goes out as "12345678".
  return Elemento("Endereco", Campo("Rua", e.Endereco) + Campo("Numero", e.Numero) + Campo("Bairro", e.Bairro) +
                                  Campo("Cidade", e.CodigoMunicipio) + Campo("Estado", e.UF) +
                                  Campo("Cep", util::Digitos(e.CEP)));
}

}  // namespace

bool TNFSeW_GeisWeb::GerarXml() {
  const TNFSe& n = NFSe();
  const TValores& v = n.Servico.Valores;
  // An empty layout namespace leaves a bare <Rps>. Any other value is escaped into an xmlns
  // attribute.
  const std::string& ns = FpAOwner->ConfigMsgDados().XmlRps.xmlns;
  // TipoLancamento is always written as "N" whatever the model holds, and DataEmissao carries the
  // day only, with no time.
  Conteudo =
      "<Rps" + (ns.empty() ? std::string() : " xmlns=\"" + mensagem::Escapar(ns) + "\"") + ">" +
      Elemento("IdentificacaoRps", Campo("NumeroRps", n.IdentificacaoRps.Numero)) +
      Campo("DataEmissao", platform::FormatDateTime("dd/mm/yyyy", n.DataEmissao)) +
      Elemento("Servico",
               Elemento("Valores", Campo("ValorServicos", ValorGeisWeb(v.ValorServicos)) +
                                       Campo("BaseCalculo", ValorGeisWeb(v.BaseCalculo)) + Campo("Aliquota", ValorGeisWeb(v.Aliquota)) +
                                       Campo("IssDevido", ValorGeisWeb(v.ValorIss)) + Campo("IssRetido", ValorGeisWeb(v.ValorIssRetido))) +
                   Campo("CodigoServico", n.Servico.ItemListaServico) + Campo("TipoLancamento", "N") +
                   Campo("Discriminacao", n.Servico.Discriminacao) +
                   Campo("MunicipioPrestacaoServico", n.Servico.CodigoMunicipio)) +
      Elemento("PrestadorServico",
               Elemento("IdentificacaoPrestador",
                        Campo("CnpjCpf", util::Digitos(n.Prestador.IdentificacaoPrestador.CpfCnpj)) +
                            Campo("InscricaoMunicipal", n.Prestador.IdentificacaoPrestador.InscricaoMunicipal)) +
                   Campo("RazaoSocial", n.Prestador.RazaoSocial)) +
      Elemento("TomadorServico",
               Elemento("IdentificacaoTomador", Campo("CnpjCpf", util::Digitos(n.Tomador.IdentificacaoTomador.CpfCnpj))) +
                   Campo("RazaoSocial", n.Tomador.RazaoSocial) + EnderecoGeisWeb(n.Tomador.Endereco)) +
      Elemento("OutrosImpostos", Campo("Pis", ValorGeisWeb(v.ValorPis)) + Campo("Cofins", ValorGeisWeb(v.ValorCofins)) +
                                     Campo("Csll", ValorGeisWeb(v.ValorCsll)) + Campo("Irrf", ValorGeisWeb(v.ValorIr)) +
                                     Campo("Inss", ValorGeisWeb(v.ValorInss))) +
      "</Rps>";
  return true;
}

}  // namespace nfse
