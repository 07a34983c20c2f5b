/*
 * Writes the RPS element that the family's batch carries, from one note into Conteudo. It reads
 * the signature that the provider stored in Assinatura before writing. The fields follow the
 * layout's order. Amounts are written with two decimals and rates with four. Municipalities are
 * written as TOM codes, and phones are split into area code and number. SituacaoRPS is "C" only
 * for a cancelled note, and TipoRecolhimento is "R" only for a withheld tax. Optional elements are
 * left out when the note has no value.
 */
#include "nfse/providers/proprios/ISSDSFGerarXml.h"

#include <utility>

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/codes/CodigosMunicipio.h"
#include "nfse/framework/Conversao.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "platform/DateTime.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::ElementoTexto;

namespace {
// This writes amounts and quantities with two decimals.
std::string ValorISSDSF(double v) { return dfe::FormatarDecimal(v, 2); }
// This writes rates with four decimals.
std::string AliquotaISSDSF(double v) { return dfe::FormatarDecimal(v, 4); }
std::string Tom(const std::string& AIbge) {
  // Every character that is not a digit is skipped, so "12-34" becomes 1234. An empty code reaches
  // IbgeToTom as 0.
  int codigo = 0;
  for (char c : AIbge)
    if (c >= '0' && c <= '9') codigo = codigo * 10 + (c - '0');
  return IbgeToTom(codigo);
}
// The layout's area code and number of a contact: its own area code when
// the note gives one, else the first two digits of a number with them.
std::pair<std::string, std::string> TelefoneISSDSF(const TContato& AContato) {
  std::string ddd = util::Digitos(AContato.DDD), numero = util::Digitos(AContato.Telefone);
  // For example, "(11) 98765-4321" with no DDD has 11 digits, so it becomes DDD "11" and number
  // "987654321". Numbers of other lengths are kept whole with an empty DDD.
  if (ddd.empty() && (numero.size() == 10 || numero.size() == 11)) {
    ddd = numero.substr(0, 2);
    numero.erase(0, 2);
  }
  return {ddd, numero};
}
// An optional element of the layout: left out when the note has no value.
std::string OpcionalISSDSF(const std::string& ANome, const std::string& AValor) {
  // The element is written only when the value is non-empty.
  return AValor.empty() ? std::string() : ElementoTexto(ANome, AValor);
}
}  // namespace

bool TNFSeW_ISSDSF::GerarXml() {
  const TNFSe& n = NFSe();
  const TDadosTomador& t = n.Tomador;
  const TValores& v = n.Servico.Valores;
  std::string itens;
  for (int i = 0; i < n.Servico.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& s = n.Servico.ItemServico.Items(i);
    // Each service item is written as one "Item". Tributavel is "S" only for snSim and "N"
    // otherwise.
    itens += Elemento("Item", ElementoTexto("DiscriminacaoServico", s.Descricao) +
                                  Elemento("Quantidade", ValorISSDSF(s.Quantidade)) +
                                  Elemento("ValorUnitario", ValorISSDSF(s.ValorUnitario)) +
                                  Elemento("ValorTotal", ValorISSDSF(s.ValorTotal)) +
                                  Elemento("Tributavel", s.Tributavel == TnfseSimNao::snSim ? "S" : "N"));
  }
  // The provider's phone and the taker's phone are each split the same way.
  const auto [dddPrestador, fonePrestador] = TelefoneISSDSF(n.Prestador.Contato);
  const auto [dddTomador, foneTomador] = TelefoneISSDSF(t.Contato);
  // The substituted RPS's series and number are written only when the substituted number is set.
  const std::string substituido =
      n.RpsSubstituido.Numero.empty()
          ? std::string()
          : ElementoTexto("SerieRPSSubstituido", n.RpsSubstituido.Serie) +
                ElementoTexto("NumeroRPSSubstituido", n.RpsSubstituido.Numero);
  // The elements in the order of the layout's RPS (tpRPS), every one it
  // requires written, empty where the note has no value.
  Conteudo =
      "<RPS Id=\"rps:" + mensagem::Escapar(n.IdentificacaoRps.Numero) + "\">" + ElementoTexto("Assinatura", n.Assinatura) +
      ElementoTexto("InscricaoMunicipalPrestador", util::Digitos(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal)) +
      ElementoTexto("RazaoSocialPrestador", n.Prestador.RazaoSocial) + "<TipoRPS>RPS</TipoRPS>" +
      ElementoTexto("SerieRPS", n.IdentificacaoRps.Serie) + ElementoTexto("NumeroRPS", n.IdentificacaoRps.Numero) +
      Elemento("DataEmissaoRPS", platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", n.DataEmissao)) +
      Elemento("SituacaoRPS", n.SituacaoNfse == TStatusNFSe::snCancelado ? "C" : "N") + substituido +
      OpcionalISSDSF("NumeroNFSeSubstituida", n.NfseSubstituida) + ElementoTexto("SeriePrestacao", n.SeriePrestacao) +
      ElementoTexto("InscricaoMunicipalTomador", util::Digitos(t.IdentificacaoTomador.InscricaoMunicipal)) +
      ElementoTexto("CPFCNPJTomador", util::Digitos(t.IdentificacaoTomador.CpfCnpj)) +
      ElementoTexto("RazaoSocialTomador", t.RazaoSocial) +
      OpcionalISSDSF("DocTomadorEstrangeiro", t.IdentificacaoTomador.DocEstrangeiro) +
      ElementoTexto("TipoLogradouroTomador", t.Endereco.TipoLogradouro) +
      ElementoTexto("LogradouroTomador", t.Endereco.Endereco) +
      ElementoTexto("NumeroEnderecoTomador", t.Endereco.Numero) +
      OpcionalISSDSF("ComplementoEnderecoTomador", t.Endereco.Complemento) +
      ElementoTexto("TipoBairroTomador", t.Endereco.TipoBairro) + ElementoTexto("BairroTomador", t.Endereco.Bairro) +
      Elemento("CidadeTomador", Tom(t.Endereco.CodigoMunicipio)) +
      ElementoTexto("CidadeTomadorDescricao", t.Endereco.xMunicipio) +
      ElementoTexto("CEPTomador", util::Digitos(t.Endereco.CEP)) + ElementoTexto("EmailTomador", t.Contato.Email) +
      ElementoTexto("CodigoAtividade", n.Servico.CodigoCnae) + Elemento("AliquotaAtividade", AliquotaISSDSF(v.Aliquota)) +
      ElementoTexto("TipoRecolhimento", v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "R" : "A") +
      Elemento("MunicipioPrestacao", Tom(n.Servico.CodigoMunicipio)) +
      ElementoTexto("MunicipioPrestacaoDescricao", n.Servico.MunicipioPrestacaoServico) +
      Elemento("Operacao", OperacaoToStr(n.Servico.Operacao)) +
      Elemento("Tributacao", FpAOwner->TributacaoToStr(n.Servico.Tributacao)) +
      Elemento("ValorPIS", ValorISSDSF(v.ValorPis)) + Elemento("ValorCOFINS", ValorISSDSF(v.ValorCofins)) +
      Elemento("ValorINSS", ValorISSDSF(v.ValorInss)) + Elemento("ValorIR", ValorISSDSF(v.ValorIr)) +
      Elemento("ValorCSLL", ValorISSDSF(v.ValorCsll)) + Elemento("AliquotaPIS", AliquotaISSDSF(v.AliquotaPis)) +
      Elemento("AliquotaCOFINS", AliquotaISSDSF(v.AliquotaCofins)) +
      Elemento("AliquotaINSS", AliquotaISSDSF(v.AliquotaInss)) + Elemento("AliquotaIR", AliquotaISSDSF(v.AliquotaIr)) +
      Elemento("AliquotaCSLL", AliquotaISSDSF(v.AliquotaCsll)) + ElementoTexto("DescricaoRPS", n.OutrasInformacoes) +
      Elemento("DDDPrestador", dddPrestador) + Elemento("TelefonePrestador", fonePrestador) +
      Elemento("DDDTomador", dddTomador) + Elemento("TelefoneTomador", foneTomador) +
      OpcionalISSDSF("MotCancelamento", n.MotivoCancelamento) +
      OpcionalISSDSF("CPFCNPJIntermediario", util::Digitos(n.Intermediario.Identificacao.CpfCnpj)) +
      Elemento("Itens", itens) + "</RPS>";
  // Always reports success. The RPS element is left in Conteudo.
  return true;
}

}  // namespace nfse
