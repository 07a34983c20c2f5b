#include "nfse/providers/proprios/ISSDSFGerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/codes/CodigosMunicipio.h"
#include "nfse/framework/Conversao.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "platform/DateTime.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::ElementoTexto;

namespace {
std::string ValorISSDSF(double v) { return dfe::FormatarDecimal(v, 2); }
std::string Tom(const std::string& AIbge) {
  int codigo = 0;
  for (char c : AIbge)
    if (c >= '0' && c <= '9') codigo = codigo * 10 + (c - '0');
  return IbgeToTom(codigo);
}
}  // namespace

bool TNFSeW_ISSDSF::GerarXml() {
  const TNFSe& n = NFSe();
  const TDadosTomador& t = n.Tomador;
  const TValores& v = n.Servico.Valores;
  std::string itens;
  for (int i = 0; i < n.Servico.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& s = n.Servico.ItemServico.Items(i);
    itens += Elemento("Item", ElementoTexto("DiscriminacaoServico", s.Descricao) +
                                  Elemento("Quantidade", ValorISSDSF(s.Quantidade)) +
                                  Elemento("ValorUnitario", ValorISSDSF(s.ValorUnitario)) +
                                  Elemento("ValorTotal", ValorISSDSF(s.ValorTotal)) +
                                  Elemento("Tributavel", s.Tributavel == TnfseSimNao::snSim ? "S" : "N"));
  }
  Conteudo =
      "<RPS Id=\"rps:" + n.IdentificacaoRps.Numero + "\">" + ElementoTexto("Assinatura", n.Assinatura) +
      ElementoTexto("InscricaoMunicipalPrestador", n.Prestador.IdentificacaoPrestador.InscricaoMunicipal) +
      ElementoTexto("RazaoSocialPrestador", n.Prestador.RazaoSocial) + "<TipoRPS>RPS</TipoRPS>" +
      ElementoTexto("SerieRPS", n.IdentificacaoRps.Serie) + ElementoTexto("NumeroRPS", n.IdentificacaoRps.Numero) +
      Elemento("DataEmissaoRPS", platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", n.DataEmissao)) +
      Elemento("SituacaoRPS", n.SituacaoNfse == TStatusNFSe::snCancelado ? "C" : "N") +
      ElementoTexto("InscricaoMunicipalTomador", t.IdentificacaoTomador.InscricaoMunicipal) +
      ElementoTexto("CPFCNPJTomador", t.IdentificacaoTomador.CpfCnpj) +
      ElementoTexto("RazaoSocialTomador", t.RazaoSocial) + ElementoTexto("LogradouroTomador", t.Endereco.Endereco) +
      ElementoTexto("NumeroEnderecoTomador", t.Endereco.Numero) + ElementoTexto("BairroTomador", t.Endereco.Bairro) +
      Elemento("CidadeTomador", Tom(t.Endereco.CodigoMunicipio)) + ElementoTexto("CEPTomador", t.Endereco.CEP) +
      ElementoTexto("EmailTomador", t.Contato.Email) + ElementoTexto("CodigoAtividade", n.Servico.CodigoCnae) +
      Elemento("AliquotaAtividade", dfe::FormatarDecimal(v.Aliquota, 4)) +
      ElementoTexto("TipoRecolhimento", v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "R" : "A") +
      Elemento("MunicipioPrestacao", Tom(n.Servico.CodigoMunicipio)) +
      Elemento("Operacao", OperacaoToStr(n.Servico.Operacao)) +
      Elemento("Tributacao", FpAOwner->TributacaoToStr(n.Servico.Tributacao)) + Elemento("ValorPIS", ValorISSDSF(v.ValorPis)) +
      Elemento("ValorCOFINS", ValorISSDSF(v.ValorCofins)) + Elemento("ValorINSS", ValorISSDSF(v.ValorInss)) +
      Elemento("ValorIR", ValorISSDSF(v.ValorIr)) + Elemento("ValorCSLL", ValorISSDSF(v.ValorCsll)) +
      ElementoTexto("DescricaoRPS", n.OutrasInformacoes) + Elemento("Itens", itens) + "</RPS>";
  return true;
}

}  // namespace nfse
