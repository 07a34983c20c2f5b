/*
 * Writes the RPS of a note in the ABRASF 2 layout into Conteudo. GerarXml builds the RPS
 * identification, the service with its values, the provider and the taker as separate strings. It
 * wraps them, with the competence and the fixed codes, in InfDeclaracaoPrestacaoServico and then
 * in an Rps that carries the ABRASF 2 namespace. The provider's conversions, data version and
 * signed-element name decide the variable parts.
 */
#include "nfse/bases/GeradorABRASFv2.h"

#include <cstdio>

#include "nfse/bases/ProvedorABRASFv2.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "platform/DateTime.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::Escapar;

namespace {
// Two fixed decimals: 1500 becomes "1500.00".
std::string ValorGeradorABRASFv2(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}
// Returns empty when the text has no digits, so no CpfCnpj group is written; 14 digits give Cnpj,
// and any other count gives Cpf.
std::string CpfCnpjGeradorABRASFv2(const std::string& doc) {
  const std::string d = util::Digitos(doc);
  if (d.empty()) return {};
  return Elemento("CpfCnpj", Elemento(d.size() == 14 ? "Cnpj" : "Cpf", d));
}
}  // namespace

// The RPS type and status in the provider's own codes (its conversions),
// as it reads them back.
bool TNFSeW_ABRASFv2::GerarXml() {
  const TNFSe& n = NFSe();
  const TValores& v = n.Servico.Valores;
  // The RPS date falls back to the note's issue date when the RPS date is not positive, and both
  // are written as a date only.
  const std::string rps =
      Elemento("Rps", Elemento("IdentificacaoRps", Elemento("Numero", Escapar(n.IdentificacaoRps.Numero)) +
                                                       Elemento("Serie", Escapar(n.IdentificacaoRps.Serie)) +
                                                       Elemento("Tipo", FpAOwner->TipoRPSToStr(n.IdentificacaoRps.Tipo))) +
                          Elemento("DataEmissao", platform::FormatDateTime("yyyy-mm-dd", n.DataEmissaoRps > 0
                                                                                              ? n.DataEmissaoRps
                                                                                              : n.DataEmissao)) +
                          Elemento("Status", FpAOwner->StatusRPSToStr(n.StatusRps)));
  // IssRetido is "1" only for stRetencao and "2" otherwise, the aliquota uses the same two-decimal
  // format as the amounts, and ExigibilidadeISS is always "1".
  const std::string servico = Elemento(
      "Servico",
      Elemento("Valores", Elemento("ValorServicos", ValorGeradorABRASFv2(v.ValorServicos)) +
                              Elemento("ValorDeducoes", ValorGeradorABRASFv2(v.ValorDeducoes)) +
                              Elemento("ValorIss", ValorGeradorABRASFv2(v.ValorIss)) + Elemento("Aliquota", ValorGeradorABRASFv2(v.Aliquota))) +
          Elemento("IssRetido", v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "1" : "2") +
          Elemento("ItemListaServico", Escapar(n.Servico.ItemListaServico)) +
          Elemento("Discriminacao", Escapar(n.Servico.Discriminacao)) +
          Elemento("CodigoMunicipio", Escapar(n.Servico.CodigoMunicipio)) + Elemento("ExigibilidadeISS", "1"));
  const std::string prestador =
      Elemento("Prestador", CpfCnpjGeradorABRASFv2(n.Prestador.IdentificacaoPrestador.CpfCnpj) +
                                Elemento("InscricaoMunicipal", Escapar(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal)));
  // The taker's group is "TomadorServico" from layout 2.04 on, "Tomador"
  // before it.
  const std::string grupoTomador =
      FpAOwner->ConfigWebServices().VersaoDados == "2.04" ? "TomadorServico" : "Tomador";
  // The data version is compared as exact text, so only "2.04" gives TomadorServico and any other
  // text, "2.05" included, gives Tomador.
  const std::string tomador =
      Elemento(grupoTomador,
               Elemento("IdentificacaoTomador", CpfCnpjGeradorABRASFv2(n.Tomador.IdentificacaoTomador.CpfCnpj)) +
                   Elemento("RazaoSocial", Escapar(n.Tomador.RazaoSocial)));
  // The Id is "rps" plus the escaped RPS number (rps15). Competence falls back to the issue date
  // as the RPS date does. OptanteSimplesNacional is "1" only for snSim, and IncentivoFiscal is
  // always "2".
  const std::string declaracao =
      "<InfDeclaracaoPrestacaoServico Id=\"rps" + Escapar(n.IdentificacaoRps.Numero) + "\">" + rps +
      Elemento("Competencia",
               platform::FormatDateTime("yyyy-mm-dd", n.Competencia > 0 ? n.Competencia : n.DataEmissao)) +
      servico + prestador + tomador +
      Elemento("OptanteSimplesNacional", n.OptanteSimplesNacional == TnfseSimNao::snSim ? "1" : "2") +
      Elemento("IncentivoFiscal", "2") + "</InfDeclaracaoPrestacaoServico>";
  // The element the provider signs around the declaration: the Rps itself,
  // or an element of its own inside it (Tecnos's "tcDeclaracaoPrestacaoServico"),
  // so that the signature finds it and the batch still lists Rps elements.
  const std::string& documento = FpAOwner->ConfigMsgDados().XmlRps.DocElemento;
  // With DocElemento empty or "Rps", the declaration sits straight inside the outer Rps; any other
  // name adds that element between them.
  const bool proprio = !documento.empty() && documento != "Rps";
  Conteudo = "<Rps xmlns=\"" + std::string(kNameSpaceABRASFv2) + "\">" +
             (proprio ? "<" + documento + ">" + declaracao + "</" + documento + ">" : declaracao) + "</Rps>";
  return true;
}

}  // namespace nfse
