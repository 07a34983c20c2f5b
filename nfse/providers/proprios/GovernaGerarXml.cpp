/*
 * Writes the current note's RPS into Conteudo as a tcRps/tcInfRps element: the taker, the
 * activity, the rate and withheld values, the receipt regime and form, the issue date, the
 * observation and a tcItensRps list built from the service items.
 */
#include "nfse/providers/proprios/GovernaGerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "platform/DateTime.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::ElementoTexto;

namespace {
// Formats money and rate values with two decimal places.
std::string ValorGoverna(double v) { return dfe::FormatarDecimal(v, 2); }
}  // namespace

bool TNFSeW_Governa::GerarXml() {
  const TNFSe& n = NFSe();
  const TDadosTomador& t = n.Tomador;
  const TValores& v = n.Servico.Valores;
  std::string itens;
  for (int i = 0; i < n.Servico.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& s = n.Servico.ItemServico.Items(i);
    // Each item carries only its description and its total, written as tsVlrUnt. LerXmlRps reads
    // an item back with quantity 1, so an item of 3 × 10.00 is written as 30.00 and reads back as
    // one item of 30.00.
    itens += Elemento("tcItemRps", ElementoTexto("tsDesSvc", s.Descricao) + Elemento("tsVlrUnt", ValorGoverna(s.ValorTotal)));
  }
  // Formatted numbers and the date (yyyy-mm-dd) go through Elemento. Free text fields go through
  // ElementoTexto.
  Conteudo =
      "<tcRps><tcInfRps>" + ElementoTexto("tsNumRps", n.IdentificacaoRps.Numero) +
      ElementoTexto("tsCodVer", n.CodigoVerificacao) + ElementoTexto("tsNumDocTmd", t.IdentificacaoTomador.CpfCnpj) +
      ElementoTexto("tsInsMunTmd", t.IdentificacaoTomador.InscricaoMunicipal) + ElementoTexto("tsNomTmd", t.RazaoSocial) +
      ElementoTexto("tsDesEndTmd", t.Endereco.Endereco) + ElementoTexto("tsNomBaiTmd", t.Endereco.Bairro) +
      ElementoTexto("tsNomCidTmd", t.Endereco.xMunicipio) + ElementoTexto("tsCodEstTmd", t.Endereco.UF) +
      ElementoTexto("tsCEPTmd", t.Endereco.CEP) + ElementoTexto("tsEmlTmd", t.Contato.Email) +
      ElementoTexto("tsCodAti", n.Servico.CodigoTributacaoMunicipio) + Elemento("tsPerAlq", ValorGoverna(v.Aliquota)) +
      Elemento("tsVlrDsc", ValorGoverna(v.DescontoIncondicionado)) + Elemento("tsVlrPIS", ValorGoverna(v.ValorPis)) +
      Elemento("tsVlrCOFINS", ValorGoverna(v.ValorCofins)) + Elemento("tsVlrINSS", ValorGoverna(v.ValorInss)) +
      Elemento("tsVlrIR", ValorGoverna(v.ValorIr)) + Elemento("tsVlrCSLL", ValorGoverna(v.ValorCsll)) +
      ElementoTexto("tsRegRec", RegRecToStr(n.RegRec)) + ElementoTexto("tsFrmRec", FrmRecToStr(n.FrmRec)) +
      Elemento("tsDatEmsRps", platform::FormatDateTime("yyyy-mm-dd", n.DataEmissao)) +
      ElementoTexto("tsObs", n.OutrasInformacoes) + Elemento("tcItensRps", itens) + "</tcInfRps></tcRps>";
  // Returns true in every case.
  return true;
}

}  // namespace nfse
