/*
 * Builds the Equiplano "rps" element of one note into Conteudo. GerarXml collects the services
 * through ServicoEquiplanoGerarXml, either one per service item or the note's own service as a
 * single one. It then adds the taker, whose address comes from EnderecoEquiplano, and the
 * withholdings, and wraps all of it with the RPS identification. Money and rate values are written
 * with two decimals, and document numbers and postal codes as digits only.
 */
#include "nfse/providers/proprios/EquiplanoGerarXml.h"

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

// Every money and rate field written here goes through this function, so all of them share the
// same two-decimal format from FormatarDecimal.
std::string ValorEquiplano(double v) { return dfe::FormatarDecimal(v, 2); }

// These are the same element names that the reader's address table maps back into TEndereco. Only
// the postal code is reduced to its digits.
std::string EnderecoEquiplano(const TEndereco& e) {
  return Campo("dsEndereco", e.Endereco) + Campo("nrEndereco", e.Numero) + Campo("dsComplemento", e.Complemento) +
         Campo("nmBairro", e.Bairro) + Campo("nrCidadeIbge", e.CodigoMunicipio) + Campo("nmUf", e.UF) +
         Campo("nmPais", e.xPais) + Campo("nrCep", util::Digitos(e.CEP));
}

// One "servico" per service item; a note without items is one service.
std::string ServicoEquiplanoGerarXml(const std::string& AItem, const std::string& ADescricao, double AValor, double AAliquota,
                    double ABase, double AIss) {
  // The item code is split only when it has four or more digits: "14.01" gives the digits "1401",
  // which become item "14" and subitem "01". A code such as "101" is sent whole as the item, with
  // an empty subitem.
  const std::string digitos = util::Digitos(AItem);
  const std::string item = digitos.size() >= 4 ? digitos.substr(0, digitos.size() - 2) : digitos;
  const std::string subitem = digitos.size() >= 4 ? digitos.substr(digitos.size() - 2) : std::string();
  return Elemento("servico", Campo("nrServicoItem", item) + Campo("nrServicoSubItem", subitem) +
                                 Campo("vlServico", ValorEquiplano(AValor)) + Campo("vlAliquota", ValorEquiplano(AAliquota)) +
                                 Campo("vlBaseCalculo", ValorEquiplano(ABase)) + Campo("vlIssServico", ValorEquiplano(AIss)) +
                                 Campo("dsDiscriminacaoServico", ADescricao));
}

}  // namespace

bool TNFSeW_Equiplano::GerarXml() {
  const TNFSe& n = NFSe();
  const TValores& v = n.Servico.Valores;
  std::string servicos;
  for (int i = 0; i < n.Servico.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& it = n.Servico.ItemServico.Items(i);
    // A quantity of zero counts as one. So a unit value of 50 is sent as 50 when the quantity is
    // 0, and as 150 when the quantity is 3.
    servicos += ServicoEquiplanoGerarXml(it.ItemListaServico, it.Descricao, it.ValorUnitario * (it.Quantidade ? it.Quantidade : 1),
                        it.Aliquota, it.BaseCalculo, it.ValorISS);
  }
  // When the note has no service items, its own list item, discrimination and totals are sent as
  // the single service.
  if (servicos.empty())
    servicos = ServicoEquiplanoGerarXml(n.Servico.ItemListaServico, n.Servico.Discriminacao, v.ValorServicos, v.Aliquota,
                       v.BaseCalculo, v.ValorIss);
  const TDadosTomador& t = n.Tomador;
  const std::string retencoes =
      Campo("vlCofins", ValorEquiplano(v.ValorCofins)) + Campo("vlCsll", ValorEquiplano(v.ValorCsll)) +
      Campo("vlInss", ValorEquiplano(v.ValorInss)) + Campo("vlIrrf", ValorEquiplano(v.ValorIr)) + Campo("vlPis", ValorEquiplano(v.ValorPis)) +
      Campo("vlIss", ValorEquiplano(v.ValorIssRetido));
  // The issue time is written with no zone, as year-month-day, a literal T, then
  // hours:minutes:seconds. The ISS-retained flag is the provider's own text for the situation.
  Conteudo = Elemento(
      "rps", Campo("nrRps", n.IdentificacaoRps.Numero) + Campo("nrEmissorRps", n.IdentificacaoRps.Serie) +
                 Campo("dtEmissaoRps", platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", n.DataEmissao)) +
                 Campo("isIssRetido", FpAOwner->SituacaoTributariaToStr(v.IssRetido)) +
                 Campo("vlTotalRps", ValorEquiplano(v.ValorServicos)) + Campo("vlLiquidoRps", ValorEquiplano(v.ValorLiquidoNfse)) +
                 Elemento("tomador",
                          Elemento("documento", Campo("nrDocumento", util::Digitos(t.IdentificacaoTomador.CpfCnpj))) +
                              Campo("nmTomador", t.RazaoSocial) + Campo("dsEmail", t.Contato.Email) +
                              Campo("nrInscricaoMunicipal", t.IdentificacaoTomador.InscricaoMunicipal) +
                              EnderecoEquiplano(t.Endereco)) +
                 Elemento("listaServicos", servicos) + Elemento("retencoes", retencoes));
  return true;
}

}  // namespace nfse
