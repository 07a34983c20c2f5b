/*
 * Reads a Centi note or RPS from a parsed reply into the reader's TNFSe. LerXmlNfse accepts either
 * a node holding "Nfse" or the note node itself, and goes from InfNfse to ValoresNfse and then to
 * the declaration. The declaration covers RPS, service values, provider, taker, intermediary and
 * construction. ValoresNfse is read first, and the service-level Valores fills mostly fields that
 * are still zero, so the note's own totals win. Text codes become enums through the provider, so
 * Centi's tables in Centi.cpp apply.
 */
#include "nfse/providers/abrasf2/CentiLerXml.h"

#include "dfe/core/XmlReader.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

using dfe::TVORuTipoCampo;
using dfe::TVORuXmlNode;
using mensagem::Filho;

int TNFSeR_Centi202::Int(TVORuXmlNode* ANode, std::string_view ANome) {
  // The content is read as tcInt and narrowed to int.
  return static_cast<int>(ObterConteudo(Filho(ANode, ANome), TVORuTipoCampo::tcInt).AsInteger());
}
bool TNFSeR_Centi202::LerXmlNfse(TVORuXmlNode* ANode) {
  // A null node returns true with nothing read. Every path here returns true.
  if (!ANode) return true;
  TVORuXmlNode* nfse = Filho(ANode, "Nfse");
  // When there is no "Nfse" child, the given node itself is searched for InfNfse.
  LerInfNfse(nfse ? nfse : ANode);
  LerCampoLink();
  return true;
}

bool TNFSeR_Centi202::LerXmlRps(TVORuXmlNode* ANode) {
  if (ANode) LerInfDeclaracaoPrestacaoServico(ANode);
  return true;
}

void TNFSeR_Centi202::LerInfNfse(TVORuXmlNode* ANode) {
  TVORuXmlNode* i = Filho(ANode, "InfNfse");
  if (!i) return;
  TNFSe& n = NFSe();
  IVORuNFSeProvider& p = Provider();
  bool ok = false;
  // The ID comes from the attribute named by ConfigGeral().Identificador and is trimmed.
  n.infNFSe.ID = platform::Trim(dfe::ObterConteudoDoAtributo(i->Attributes().GetItem(p.ConfigGeral().Identificador)));
  n.Numero = Str(i, "Numero");
  n.CodigoVerificacao = Str(i, "CodigoVerificacao");
  n.DataEmissao = LerDataEmissao(i);
  n.NfseSubstituida = Str(i, "NfseSubstituida");
  // IdentificacaoRps is read as plain text straight into the RPS number.
  n.IdentificacaoRps.Numero = Str(i, "IdentificacaoRps");
  // One ok flag is shared by all conversions in this method and is never consulted. Each result is
  // taken as returned.
  n.OptanteSimplesNacional = p.StrToSimNao(ok, Str(i, "OptanteSimplesNacional"));
  n.OutrasInformacoes = ComQuebras(Str(i, "OutrasInformacoes"));
  n.StatusRps = p.StrToStatusRPS(ok, Str(i, "Status"));
  // Filling this from Observacao stops the declaration's InformacoesComplementares from replacing
  // it later.
  n.InformacoesComplementares = Str(i, "Observacao");
  // This is set before LerValoresNfse and LerDeclaracaoPrestacaoServico because LerServico uses it
  // to compute the retained ISS.
  n.Servico.Valores.IssRetido = p.StrToSituacaoTributaria(ok, Str(i, "IssRetido"));
  LerValoresNfse(i);
  LerDeclaracaoPrestacaoServico(i);
  LerConstrucaoCivil(i);
}

void TNFSeR_Centi202::LerValoresNfse(TVORuXmlNode* ANode) {
  TVORuXmlNode* g = Filho(ANode, "ValoresNfse");
  if (!g) return;
  TValoresNfse& vn = NFSe().ValoresNfse;
  TValores& v = NFSe().Servico.Valores;
  vn.BaseCalculo = Dec(g, "BaseCalculo");
  // The rate is read with four decimals (tcDe4).
  vn.Aliquota = Dec(g, "Aliquota", TVORuTipoCampo::tcDe4);
  vn.ValorIss = Dec(g, "ValorIss");
  vn.ValorLiquidoNfse = Dec(g, "ValorLiquidoNfse");
  v.AliquotaIr = Dec(g, "AliquotaIr");
  v.AliquotaInss = Dec(g, "AliquotaInss");
  v.AliquotaPis = Dec(g, "AliquotaPis");
  v.AliquotaCofins = Dec(g, "AliquotaCofins");
  v.AliquotaCsll = Dec(g, "AliquotaCsll");
  v.ValorIr = Dec(g, "ValorIr");
  v.ValorInss = Dec(g, "ValorInss");
  v.ValorPis = Dec(g, "ValorPis");
  v.ValorCofins = Dec(g, "ValorCofins");
  v.ValorCsll = Dec(g, "ValorCsll");
  v.ValorServicos = Dec(g, "ValorServicos");
  v.DescontoIncondicionado = Dec(g, "DescontoIncondicionado");
  v.DescontoCondicionado = Dec(g, "DescontoCondicionado");
  // These are copied to the service values so that LerValores, which fills only zero fields, keeps
  // them.
  v.BaseCalculo = vn.BaseCalculo;
  v.Aliquota = vn.Aliquota;
  v.ValorIss = vn.ValorIss;
  v.ValorLiquidoNfse = vn.ValorLiquidoNfse;
  // Example: ValorLiquidoNfse 950 with ValorServicos 0 sets ValorServicos to 950.
  if (vn.ValorLiquidoNfse > 0 && v.ValorServicos <= 0) v.ValorServicos = vn.ValorLiquidoNfse;
  // Example: Ir 15 + Inss 11 + Pis 6.5 + Cofins 30 + Csll 10 gives 72.5.
  v.RetencoesFederais = v.ValorIr + v.ValorInss + v.ValorPis + v.ValorCofins + v.ValorCsll;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

void TNFSeR_Centi202::LerDeclaracaoPrestacaoServico(TVORuXmlNode* ANode) {
  if (TVORuXmlNode* d = Filho(ANode, "DeclaracaoPrestacaoServico")) LerInfDeclaracaoPrestacaoServico(d);
}

void TNFSeR_Centi202::LerInfDeclaracaoPrestacaoServico(TVORuXmlNode* ANode) {
  TVORuXmlNode* d = Filho(ANode, "InfDeclaracaoPrestacaoServico");
  if (!d) return;
  TNFSe& n = NFSe();
  IVORuNFSeProvider& p = Provider();
  bool ok = false;
  LerRps(d);
  n.Competencia = LerCompetencia(d);
  LerServico(d);
  LerPrestador(d);
  LerTomadorServico(d);
  LerIntermediario(d);
  LerConstrucaoCivil(d);
  n.RegimeEspecialTributacao = p.StrToRegimeEspecialTributacao(ok, Str(d, "RegimeEspecialTributacao"));
  n.IncentivadorCultural = p.StrToSimNao(ok, Str(d, "IncentivoFiscal"));
  // Literal "&lt;br&gt;" text is turned into FpQuebradeLinha before ComQuebras runs.
  if (n.InformacoesComplementares.empty())
    n.InformacoesComplementares =
        ComQuebras(platform::ReplaceAll(Str(d, "InformacoesComplementares"), "&lt;br&gt;", FpQuebradeLinha));
}

void TNFSeR_Centi202::LerServico(TVORuXmlNode* ANode) {
  TVORuXmlNode* s = Filho(ANode, "Servico");
  if (!s) return;
  TDadosServico& sv = NFSe().Servico;
  TValores& v = sv.Valores;
  IVORuNFSeProvider& p = Provider();
  bool ok = false;
  // The values must be read before the retained ISS and the net value below are computed.
  LerValores(s);
  const std::string item = Str(s, "ItemListaServico");
  const std::string responsavel = Str(s, "ResponsavelRetencao");
  // An empty value gives rtNenhum without calling the provider.
  sv.ResponsavelRetencao =
      responsavel.empty() ? TnfseResponsavelRetencao::rtNenhum : p.StrToResponsavelRetencao(ok, responsavel);
  sv.ItemListaServico = NormatizarItemListaServico(item);
  // The description is looked up by the first five characters of the normalized item. substr
  // returns the whole string when it is shorter.
  sv.xItemListaServico = ItemListaServicoDescricao(sv.ItemListaServico.substr(0, 5));
  sv.CodigoCnae = Str(s, "CodigoCnae");
  sv.CodigoTributacaoMunicipio = Str(s, "CodigoTributacaoMunicipio");
  sv.Discriminacao = ComQuebras(Str(s, "Discriminacao"));
  LerItensDiscriminacao(sv.Discriminacao);
  sv.CodigoMunicipio = Str(s, "CodigoMunicipio");
  sv.CodigoPais = Int(s, "CodigoPais");
  sv.ExigibilidadeISS = p.StrToExigibilidadeISS(ok, Str(s, "ExigibilidadeISS"));
  sv.MunicipioIncidencia = Int(s, "MunicipioIncidencia");
  sv.NumeroProcesso = Str(s, "NumeroProcesso");
  // The retained ISS is ValorIss only when IssRetido, taken from InfNfse, is stRetencao; otherwise
  // it is 0.
  v.ValorIssRetido = v.IssRetido == TnfseSituacaoTributaria::stRetencao ? v.ValorIss : 0;
  // The note's own net value stays; computed only where it gives none.
  if (NFSe().ValoresNfse.ValorLiquidoNfse == 0)
    v.ValorLiquidoNfse = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                         v.DescontoIncondicionado - v.DescontoCondicionado;
}

void TNFSeR_Centi202::LerValores(TVORuXmlNode* ANode) {
  TVORuXmlNode* w = Filho(ANode, "Valores");
  if (!w) return;
  TValores& v = NFSe().Servico.Valores;
  TValoresNfse& vn = NFSe().ValoresNfse;
  IVORuNFSeProvider& p = Provider();
  bool ok = false;
  v.ValorServicos = Dec(w, "ValorServicos");
  // The fallback uses the net value already copied from ValoresNfse, if there was one.
  if (v.ValorServicos == 0) v.ValorServicos = v.ValorLiquidoNfse;
  v.ValorDeducoes = Dec(w, "ValorDeducoes");
  // For each tax, the rate and the value fill only zeros, so ValoresNfse's figures stay, while the
  // retained flag is always read.
  auto imposto = [&](const std::string& nome, double& aliquota, TnfseSimNao& retido, double& valor) {
    if (aliquota == 0) aliquota = Dec(w, "Aliquota" + nome);
    retido = p.StrToSimNao(ok, Str(w, "Retido" + nome));
    if (valor == 0) valor = Dec(w, "Valor" + nome);
  };
  imposto("Pis", v.AliquotaPis, v.RetidoPis, v.ValorPis);
  imposto("Cofins", v.AliquotaCofins, v.RetidoCofins, v.ValorCofins);
  imposto("Inss", v.AliquotaInss, v.RetidoInss, v.ValorInss);
  imposto("Ir", v.AliquotaIr, v.RetidoIr, v.ValorIr);
  imposto("Csll", v.AliquotaCsll, v.RetidoCsll, v.ValorCsll);
  if (v.ValorIss == 0) v.ValorIss = Dec(w, "ValorIss");
  // The federal total is recomputed from the values as they stand after the fills above.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.OutrasRetencoes = Dec(w, "OutrasRetencoes");
  // The chained assignments fill the note and the service value together, but only when the note's
  // value is still zero.
  if (vn.BaseCalculo == 0) v.BaseCalculo = vn.BaseCalculo = Dec(w, "BaseCalculo");
  if (vn.ValorIss == 0) v.ValorIss = vn.ValorIss = Dec(w, "ValorIss");
  if (v.Aliquota == 0) v.Aliquota = Dec(w, "Aliquota", TVORuTipoCampo::tcDe4);
  if (vn.ValorLiquidoNfse == 0) v.ValorLiquidoNfse = vn.ValorLiquidoNfse = Dec(w, "ValorLiquidoNfse");
  v.DescontoCondicionado = Dec(w, "DescontoCondicionado");
  v.DescontoIncondicionado = Dec(w, "DescontoIncondicionado");
  // This recomputes the total with the same formula as LerValoresNfse, using the possibly updated
  // ValorServicos.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

void TNFSeR_Centi202::LerPrestador(TVORuXmlNode* ANode) {
  TVORuXmlNode* p = Filho(ANode, "Prestador");
  if (!p) return;
  LerIdentificacaoPrestador(p);
  LerEnderecoPrestador(p, "Endereco");
  LerContatoPrestador(p);
}

void TNFSeR_Centi202::LerIntermediario(TVORuXmlNode* ANode) {
  TVORuXmlNode* m = Filho(ANode, "Intermediario");
  if (!m) return;
  TDadosIntermediario& i = NFSe().Intermediario;
  i.RazaoSocial = Str(m, "RazaoSocial");
  // A CPF wins. The CNPJ is read only when Cpf is absent or empty.
  if (TVORuXmlNode* c = Filho(m, "CpfCnpj")) {
    i.Identificacao.CpfCnpj = Str(c, "Cpf");
    if (i.Identificacao.CpfCnpj.empty()) i.Identificacao.CpfCnpj = Str(c, "Cnpj");
  }
  i.Identificacao.InscricaoMunicipal = Str(m, "InscricaoMunicipal");
}

}  // namespace nfse
