/*
 * Builds the note's XML in the Infisc layout and stores it in Conteudo. The service lines are
 * built first, one "det"/"serv" block per item. They are then placed between the taker group and
 * the total, inside "NFS-e"/"infNFSe" after the identification and provider groups. Decimal values
 * go through FormatarDecimal, with the number of places set per field.
 */
#include "nfse/providers/proprios/InfiscGerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "platform/DateTime.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::ElementoTexto;

namespace {
// Formats with casas decimal places, two unless given: quantities use 4, unit and line values use
// 3, and rates and totals use 2.
std::string ValorInfisc(double v, int casas = 2) { return dfe::FormatarDecimal(v, casas); }
}  // namespace

bool TNFSeW_Infisc::GerarXml() {
  const TNFSe& n = NFSe();
  const TValores& v = n.Servico.Valores;
  // The taker's document is reduced to digits, and its length picks the tag: exactly 11 digits
  // gives "CPF", and any other length, empty included, gives "CNPJ".
  const std::string documento = util::Digitos(n.Tomador.IdentificacaoTomador.CpfCnpj);
  std::string linhas;
  // An empty item collection produces no "det" element, and the note goes straight from "TomS" to
  // "total".
  for (int i = 0; i < n.Servico.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& s = n.Servico.ItemServico.Items(i);
    linhas += Elemento("det", Elemento("serv", ElementoTexto("cServ", s.CodServ) + ElementoTexto("xServ", s.Descricao) +
                                                   Elemento("qTrib", ValorInfisc(s.Quantidade, 4)) +
                                                   Elemento("vUnit", ValorInfisc(s.ValorUnitario, 3)) +
                                                   Elemento("vServ", ValorInfisc(s.ValorTotal, 3)) +
                                                   Elemento("pISS", ValorInfisc(s.Aliquota))));
  }
  Conteudo =
      "<NFS-e><infNFSe>" +
      Elemento("Id", ElementoTexto("cNFS-e", std::to_string(n.cNFSe)) + ElementoTexto("serie", n.SeriePrestacao) +
                         ElementoTexto("nNFS-e", n.IdentificacaoRps.Numero) +
                         Elemento("dEmi", platform::FormatDateTime("yyyy-mm-dd", n.DataEmissao)) +
                         Elemento("hEmi", platform::FormatDateTime("hh:nn", n.DataEmissao))) +
      Elemento("prest", ElementoTexto("CNPJ", n.Prestador.IdentificacaoPrestador.CpfCnpj) +
                            ElementoTexto("IM", n.Prestador.IdentificacaoPrestador.InscricaoMunicipal)) +
      Elemento("TomS", ElementoTexto("xNome", n.Tomador.RazaoSocial) +
                           ElementoTexto(documento.size() == 11 ? "CPF" : "CNPJ", documento)) +
      linhas + Elemento("total", Elemento("vServ", ValorInfisc(v.ValorServicos))) +
      ElementoTexto("infAdic", n.OutrasInformacoes) + "</infNFSe></NFS-e>";
  // Always reports success; nothing in the note is checked before writing.
  return true;
}

}  // namespace nfse
