/*
 * Holds the SiapNet 2.00 dialect and the reader overrides for its notes. The dialect keeps the
 * standard binding, except that batch reception reads its answer under RecepcionarLoteRpsResposta,
 * and applies four reply cleanups. The reader adds the check digit to municipality codes that
 * arrive without it, and fills municipality names and UF from those codes. It also derives the
 * retained ISS, the federal retentions, the net value and the total from the values the note
 * carries.
 */
#include "nfse/providers/abrasf2/SiapNet.h"

#include "dfe/core/ValidadoresFiscais.h"
#include "dfe/core/XmlReader.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using dfe::TVORuTipoCampo;
using dfe::TVORuXmlNode;
using mensagem::Filho;

// Only tmRecepcionar gets the fixed answer element; every other operation keeps its own answer
// element.
TServicoNFSe OperacaoSiapNet(const TOperacaoABRASF& o) {
  return ServicoPadraoABRASFv2(o.Operacao, o.Operacao + "Request",
                               o.Metodo == TMetodo::tmRecepcionar ? "RecepcionarLoteRpsResposta" : o.Resposta);
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderSiapNet200::Dialeto() const {
  using namespace limpeza;
  static const TDialetoABRASFv2 d{
      .Web = {.Servicos = BindingABRASFv2(&OperacaoSiapNet),
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarQuebrasDeLinha,
                           &RetirarEspacosEntreTags}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::RpsGerarNFSe},
  };
  return d;
}

std::string TNFSeR_SiapNet200::NomeUF(const std::string& ACodigo) {
  std::string uf;
  // StrToIntDef turns a non-numeric code into 0 before the lookup. The name and the UF returned
  // are joined as "name/UF".
  const std::string nome = ObterNomeMunicipioUF(platform::StrToIntDef(ACodigo, 0), uf);
  return nome + "/" + uf;
}

void TNFSeR_SiapNet200::LerEnderecoSemDigito(TVORuXmlNode* E, TEndereco& e) {
  e.Endereco = Str(E, "Endereco");
  e.Numero = Str(E, "Numero");
  e.Complemento = Str(E, "Complemento");
  e.Bairro = Str(E, "Bairro");
  // The code arrives without its check digit and is completed here. The name lookup below uses the
  // completed code.
  e.CodigoMunicipio = dfe::util::CodigoMunicipioComDigito(Str(E, "CodigoMunicipio"));
  e.UF = Str(E, "Uf");
  e.CEP = Str(E, "Cep");
  std::string uf;
  e.xMunicipio = ObterNomeMunicipioUF(platform::StrToIntDef(e.CodigoMunicipio, 0), uf);
  // The Uf element of the XML takes precedence. The UF from the lookup fills it only when that
  // element is empty.
  if (e.UF.empty()) e.UF = uf;
}

void TNFSeR_SiapNet200::LerEnderecoPrestador(TVORuXmlNode* ANode, const std::string& AGrupo) {
  TVORuXmlNode* E = Filho(ANode, AGrupo);
  // If the group named by the caller is absent, the provider's address is left untouched.
  if (!E) return;
  TEndereco& e = NFSe().Prestador.Endereco;
  LerEnderecoSemDigito(E, e);
  e.CodigoPais = static_cast<int>(ObterConteudo(Filho(E, "CodigoPais"), TVORuTipoCampo::tcInt).AsInteger());
}

void TNFSeR_SiapNet200::LerEnderecoTomador(TVORuXmlNode* ANode) {
  TEndereco& e = NFSe().Tomador.Endereco;
  if (TVORuXmlNode* E = Filho(ANode, "Endereco")) LerEnderecoSemDigito(E, e);
  // A foreign address may come alongside the national one. Its full text replaces Endereco only
  // when it is non-empty, and a positive country code other than 1058 sets the UF to "EX".
  if (TVORuXmlNode* X = Filho(ANode, "EnderecoExterior")) {
    const std::string completo = Str(X, "EnderecoCompletoExterior");
    if (!completo.empty()) e.Endereco = completo;
    e.CodigoPais = static_cast<int>(ObterConteudo(Filho(X, "CodigoPais"), TVORuTipoCampo::tcInt).AsInteger());
    if (e.CodigoPais > 0 && e.CodigoPais != 1058) e.UF = "EX";
  }
}

void TNFSeR_SiapNet200::LerServico(TVORuXmlNode* ANode) {
  TVORuXmlNode* s = Filho(ANode, "Servico");
  if (!s) return;
  TNFSe& n = NFSe();
  TDadosServico& sv = n.Servico;
  TValores& v = sv.Valores;
  IVORuNFSeProvider& p = Provider();
  bool ok = false;
  // LerValores runs first, so the values from Valores are already present when IssRetido and the
  // totals at the end are computed from them.
  LerValores(s);
  sv.ItemListaServico = NormatizarItemListaServico(Str(s, "ItemListaServico"));
  sv.xItemListaServico = ItemListaServicoDescricao(sv.ItemListaServico);
  const std::string responsavel = Str(s, "ResponsavelRetencao");
  sv.ResponsavelRetencao =
      responsavel.empty() ? TnfseResponsavelRetencao::rtNenhum : p.StrToResponsavelRetencao(ok, responsavel);
  sv.CodigoCnae = Str(s, "CodigoCnae");
  sv.CodigoTributacaoMunicipio = Str(s, "CodigoTributacaoMunicipio");
  sv.CodigoNBS = Str(s, "CodigoNbs");
  // The line breaks are converted before the items are read from the text, so the items see the
  // converted breaks.
  sv.Discriminacao = ComQuebras(Str(s, "Discriminacao"));
  LerItensDiscriminacao(sv.Discriminacao);
  sv.CodigoMunicipio = dfe::util::CodigoMunicipioComDigito(Str(s, "CodigoMunicipio"));
  sv.MunicipioPrestacaoServico = NomeUF(sv.CodigoMunicipio);
  sv.CodigoPais = static_cast<int>(ObterConteudo(Filho(s, "CodigoPais"), TVORuTipoCampo::tcInt).AsInteger());
  sv.ExigibilidadeISS = p.StrToExigibilidadeISS(ok, Str(s, "ExigibilidadeISS"));
  sv.IdentifNaoExigibilidade = Str(s, "IdentifNaoExigibilidade");
  // MunicipioIncidencia also has its check digit completed. Non-numeric text gives 0 as the code,
  // while the name is still looked up from the completed text.
  const std::string incidencia = dfe::util::CodigoMunicipioComDigito(Str(s, "MunicipioIncidencia"));
  sv.MunicipioIncidencia = platform::StrToIntDef(incidencia, 0);
  sv.xMunicipioIncidencia = NomeUF(incidencia);
  sv.NumeroProcesso = Str(s, "NumeroProcesso");
  // A retention flag already read from Valores wins. The one under Servico is used only when that
  // flag is still stNenhum.
  if (v.IssRetido == TnfseSituacaoTributaria::stNenhum) v.IssRetido = p.StrToSituacaoTributaria(ok, Str(s, "IssRetido"));
  // The retained ISS equals ValorIss only when retention is stRetencao; in every other case it is
  // 0.
  v.ValorIssRetido = v.IssRetido == TnfseSituacaoTributaria::stRetencao ? v.ValorIss : 0;
  // For example, PIS 6.5 + COFINS 30 + INSS 0 + IR 15 + CSLL 10 + CPP 0 gives 61.5 of federal
  // retentions.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll + v.ValorCpp;
  // The note's own net value stays; computed only where it gives none.
  if (n.ValoresNfse.ValorLiquidoNfse == 0)
    v.ValorLiquidoNfse = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                         v.DescontoIncondicionado - v.DescontoCondicionado;
  // The total subtracts both discounts but no retention. For example, services 1000 with
  // conditional discount 50 and unconditional discount 20 give a total of 930. With 30 of federal
  // retentions and no other retention, the computed net would be 900.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

}  // namespace nfse
