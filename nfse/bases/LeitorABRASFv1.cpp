/*
 * Reads an ABRASF 1 NFS-e or RPS XML into the owner's note. LerXml normalizes the loaded text,
 * decides whether it holds an issued note or an RPS, parses it, clears the note and dispatches to
 * LerXmlNfse or LerXmlRps. Those two walk the groups through the Ler* methods, each of which
 * returns without change when its group is absent. Codes go through the provider's text
 * conversions, and the derived totals are computed in LerValores after the raw values are read.
 */
#include "nfse/bases/LeitorABRASFv1.h"

#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlReader.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using dfe::TVORuTipoCampo;
using dfe::TVORuXmlNode;

// Reads a child as a decimal of the given field type, with two decimals by default; the aliquota
// and the unit value pass tcDe4.
double Decimal(const TVORuXmlNode* no, std::string_view nome, TVORuTipoCampo tipo = TVORuTipoCampo::tcDe2) {
  return dfe::ObterConteudoDoNo(mensagem::Filho(no, nome), tipo).AsFloat();
}

// A CPF or CNPJ text longer than 11 characters is a CNPJ of 14.
std::string NumeroDocumento(std::string doc) {
  // Text of more than 14 characters is cut to the first 14. Text of 12 to 14 characters is
  // left-padded with zeros to 14, so "1234567890123" becomes "01234567890123". Text of 11 or fewer
  // characters, including empty, stays as it is.
  if (doc.size() > 14) return doc.substr(0, 14);
  if (doc.size() > 11) return std::string(14 - doc.size(), '0') + doc;
  return doc;
}

// Restores escaped ampersands, so "a=1&amp;b=2" becomes "a=1&b=2".
std::string SemAmpEscapado(const std::string& texto) { return platform::ReplaceAll(texto, "&amp;", "&"); }

}  // namespace

bool TNFSeR_ABRASFv1::LerXml() {
  FpQuebradeLinha = FpAOwner->ConfigGeral().QuebradeLinha;
  // An unloaded file is an error, not an empty result, and the check runs before anything is
  // normalized or parsed.
  if (Arquivo().empty()) throw dfe::EVORuDFeException("Arquivo xml não carregado.");
  LerParamsTabIni(true);
  SetArquivo(NormatizarXml(Arquivo()));
  // The kind is decided on the normalized text before parsing, and it is copied to the note only
  // after Clear.
  tpXML = VerificarInfNFSe(Arquivo()) ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
  dfe::TVORuXmlDocument documento;
  documento.LoadFromXml(Arquivo());
  const TVORuXmlNode* raiz = documento.Root();
  // A document without a root element throws rather than giving an empty note.
  if (!raiz) throw dfe::EVORuDFeException("Arquivo xml vazio.");
  NFSe().Clear();
  NFSe().tpXML = tpXML;
  return tpXML == TtpXML::txmlNFSe ? LerXmlNfse(raiz) : LerXmlRps(raiz);
}

bool TNFSeR_ABRASFv1::LerXmlNfse(const TVORuXmlNode* ANode) {
  if (!ANode) return true;
  // The tcCompNfse wrapper is optional: without it the given node is the base, and InfNfse is read
  // under Nfse or, when there is no Nfse, under the node itself.
  const TVORuXmlNode* base = mensagem::Filho(ANode, "tcCompNfse");
  if (!base) base = ANode;
  const TVORuXmlNode* nfse = mensagem::Filho(base, "Nfse");
  LerInfNfse(nfse ? nfse : ANode);
  // Cancellation and substitution are read from the base, beside Nfse rather than inside it, and
  // LerCampoLink runs last, after InfNfse has set the link.
  LerNfseCancelamento(base);
  LerNfseSubstituicao(base);
  LerCampoLink();
  return true;
}

// ---- Dates -------------------------------------------------------------------------------------------

platform::TDateTime TNFSeR_ABRASFv1::LerDataHoraCancelamento(const TVORuXmlNode* ANode) {
  // The names are tried in order and the first positive date wins; 0 means none of them held a
  // date.
  for (const char* nome : {"DataHoraCancelamento", "DataHora", "Datahora"})
    if (const platform::TDateTime d = DataFilho(ANode, nome, TVORuTipoCampo::tcDatHor); d > 0) return d;
  return 0;
}

platform::TDateTime TNFSeR_ABRASFv1::LerDataHora(const TVORuXmlNode* ANode) {
  return DataFilho(ANode, "DataHora", TVORuTipoCampo::tcDatHor);
}

platform::TDateTime TNFSeR_ABRASFv1::LerDataEmissao(const TVORuXmlNode* ANode) {
  return DataFilho(ANode, "DataEmissao", TVORuTipoCampo::tcDatHor);
}

platform::TDateTime TNFSeR_ABRASFv1::LerDataEmissaoRps(const TVORuXmlNode* ANode) {
  return DataFilho(ANode, "DataEmissaoRps", TVORuTipoCampo::tcDatHor);
}

platform::TDateTime TNFSeR_ABRASFv1::LerCompetencia(const TVORuXmlNode* ANode) {
  return DataFilho(ANode, "Competencia", TVORuTipoCampo::tcDat);
}

// ---- The NFS-e ---------------------------------------------------------------------------------------

void TNFSeR_ABRASFv1::LerInfNfse(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* inf = mensagem::Filho(ANode, "InfNfse");
  if (!inf) return;
  TNFSe& n = NFSe();
  n.infNFSe.ID = AtributoDe(inf, Provider().ConfigGeral().Identificador);
  n.Numero = mensagem::Texto(inf, "Numero");
  // LinkVisualizacaoNfse is preferred, and LinkPdf is used only when it is empty; either way the
  // escaped ampersands are then restored.
  n.Link = mensagem::Texto(inf, "LinkVisualizacaoNfse");
  if (n.Link.empty()) n.Link = mensagem::Texto(inf, "LinkPdf");
  n.Link = SemAmpEscapado(n.Link);
  n.CodigoVerificacao = mensagem::Texto(inf, "CodigoVerificacao");
  n.DataEmissao = LerDataEmissao(inf);
  n.NfseSubstituida = mensagem::Texto(inf, "NfseSubstituida");
  LerIdentificacaoRps(inf, "IdentificacaoRps", n.IdentificacaoRps);
  n.DataEmissaoRps = LerDataEmissaoRps(inf);
  LerCodigosDaNota(inf);
  n.Competencia = LerCompetencia(inf);
  n.OutrasInformacoes = ComQuebras(mensagem::Texto(inf, "OutrasInformacoes"));
  // LerServico also reads and derives the values through LerValores, while ValorCredito is read
  // directly from InfNfse, not from Valores.
  LerServico(inf);
  n.ValorCredito = Decimal(inf, "ValorCredito");
  LerPrestadorServico(inf);
  LerTomadorServico(inf);
  LerIntermediarioServico(inf);
  LerOrgaoGerador(inf);
  LerConstrucaoCivil(inf);
}

void TNFSeR_ABRASFv1::LerOrgaoGerador(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* orgao = mensagem::Filho(ANode, "OrgaoGerador");
  if (!orgao) return;
  NFSe().OrgaoGerador.CodigoMunicipio = mensagem::Texto(orgao, "CodigoMunicipio");
  NFSe().OrgaoGerador.Uf = mensagem::Texto(orgao, "Uf");
}

void TNFSeR_ABRASFv1::LerCodigosDaNota(const TVORuXmlNode* ANode) {
  TNFSe& n = NFSe();
  IVORuNFSeProvider& p = Provider();
  bool ok = false;
  // Each conversion result is stored as returned, and the ok flag is not consulted.
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, mensagem::Texto(ANode, "NaturezaOperacao"));
  n.RegimeEspecialTributacao = p.StrToRegimeEspecialTributacao(ok, mensagem::Texto(ANode, "RegimeEspecialTributacao"));
  n.OptanteSimplesNacional = p.StrToSimNao(ok, mensagem::Texto(ANode, "OptanteSimplesNacional"));
  n.IncentivadorCultural = p.StrToSimNao(ok, mensagem::Texto(ANode, "IncentivadorCultural"));
}

void TNFSeR_ABRASFv1::LerIdentificacaoRps(const TVORuXmlNode* ANode, const char* AGrupo,
                                          TIdentificacaoRps& ADestino) {
  const TVORuXmlNode* grupo = mensagem::Filho(ANode, AGrupo);
  if (!grupo) return;
  bool ok = false;
  ADestino.Numero = mensagem::Texto(grupo, "Numero");
  ADestino.Serie = mensagem::Texto(grupo, "Serie");
  ADestino.Tipo = Provider().StrToTipoRPS(ok, mensagem::Texto(grupo, "Tipo"));
}

void TNFSeR_ABRASFv1::LerServico(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* servico = mensagem::Filho(ANode, "Servico");
  if (!servico) return;
  TNFSe& n = NFSe();
  TDadosServico& s = n.Servico;
  LerValores(servico);
  // The item code is normalized before its description is looked up from it.
  s.ItemListaServico = NormatizarItemListaServico(mensagem::Texto(servico, "ItemListaServico"));
  s.xItemListaServico = ItemListaServicoDescricao(s.ItemListaServico);
  s.CodigoCnae = mensagem::Texto(servico, "CodigoCnae");
  s.CodigoTributacaoMunicipio = mensagem::Texto(servico, "CodigoTributacaoMunicipio");
  // Line breaks are restored before the discrimination is handed to LerItensDiscriminacao.
  s.Discriminacao = ComQuebras(mensagem::Texto(servico, "Discriminacao"));
  LerItensDiscriminacao(s.Discriminacao);
  s.CodigoMunicipio = mensagem::Texto(servico, "CodigoMunicipio");
  // MunicipioPrestacaoServico is used only when CodigoMunicipio is empty. The incidence
  // municipality is its integer value, or 0 when it is not numeric, and it is set before
  // NomearMunicipioIncidencia is called.
  if (s.CodigoMunicipio.empty()) s.CodigoMunicipio = mensagem::Texto(servico, "MunicipioPrestacaoServico");
  s.MunicipioIncidencia = platform::StrToIntDef(s.CodigoMunicipio, 0);
  NomearMunicipioIncidencia();
  n.InformacoesComplementares = ComQuebras(mensagem::Texto(servico, "InformacoesComplementares"));
  LerItensServico(servico);
}

void TNFSeR_ABRASFv1::LerValores(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* valores = mensagem::Filho(ANode, "Valores");
  if (!valores) return;
  TValores& v = NFSe().Servico.Valores;
  bool ok = false;
  v.ValorServicos = Decimal(valores, "ValorServicos");
  v.ValorDeducoes = Decimal(valores, "ValorDeducoes");
  v.ValorPis = Decimal(valores, "ValorPis");
  v.ValorCofins = Decimal(valores, "ValorCofins");
  v.ValorInss = Decimal(valores, "ValorInss");
  v.ValorIr = Decimal(valores, "ValorIr");
  v.ValorCsll = Decimal(valores, "ValorCsll");
  v.IssRetido = Provider().StrToSituacaoTributaria(ok, mensagem::Texto(valores, "IssRetido"));
  v.ValorIss = Decimal(valores, "ValorIss");
  v.OutrasRetencoes = Decimal(valores, "OutrasRetencoes");
  v.BaseCalculo = Decimal(valores, "BaseCalculo");
  // The aliquota is read with four decimals and then passed through NormatizarAliquota.
  v.Aliquota = NormatizarAliquota(Decimal(valores, "Aliquota", TVORuTipoCampo::tcDe4));
  v.ValorLiquidoNfse = Decimal(valores, "ValorLiquidoNfse");
  v.ValorIssRetido = Decimal(valores, "ValorIssRetido");
  v.DescontoCondicionado = Decimal(valores, "DescontoCondicionado");
  v.DescontoIncondicionado = Decimal(valores, "DescontoIncondicionado");

  // Federal retentions add up the five taxes: Pis 6.50, Cofins 30, Inss 0, Ir 15 and Csll 10 give
  // 61.50.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  // A missing or zero ValorIssRetido takes ValorIss when ISS is retained and 0 otherwise, so
  // ValorIss 50 under stRetencao gives 50.
  if (v.ValorIssRetido == 0) v.ValorIssRetido = v.IssRetido == TnfseSituacaoTributaria::stRetencao ? v.ValorIss : 0;
  // The net value is the note's own, as the legal document states it; it is
  // computed only for a note that gives none (or 0).
  if (v.ValorLiquidoNfse == 0)
    v.ValorLiquidoNfse = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                         v.DescontoIncondicionado - v.DescontoCondicionado;
  // Continuing the example with ValorServicos 1000 and no discounts or other retentions, a missing
  // net value becomes 1000 - 61.50 - 50 = 888.50. The total stays 1000, because it subtracts only
  // the two discounts.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  // The collection description comes from the provider, for the ISS situation just read.
  NFSe().TipoRecolhimento = Provider().SituacaoTributariaDescricao(v.IssRetido);
}

void TNFSeR_ABRASFv1::LerItensServico(const TVORuXmlNode* ANode) {
  // Every ItensServico child, in any namespace, appends one new item to the collection.
  for (const TVORuXmlNode* item : ANode->Childrens().FindAllAnyNs("ItensServico")) {
    TItemServicoCollectionItem& novo = NFSe().Servico.ItemServico.New();
    novo.Descricao = mensagem::Texto(item, "Descricao");
    novo.Quantidade = Decimal(item, "Quantidade");
    novo.ValorUnitario = Decimal(item, "ValorUnitario", TVORuTipoCampo::tcDe4);
  }
}

// ---- Parties -------------------------------------------------------------------------------------------

std::string TNFSeR_ABRASFv1::LerCpfCnpj(const TVORuXmlNode* ACpfCnpj) {
  // Cpf is taken first, and Cnpj only when Cpf is empty; the result is then padded or cut by
  // NumeroDocumento.
  std::string doc = mensagem::Texto(ACpfCnpj, "Cpf");
  if (doc.empty()) doc = mensagem::Texto(ACpfCnpj, "Cnpj");
  return NumeroDocumento(doc);
}

void TNFSeR_ABRASFv1::LerIdentificacaoPrestador(const TVORuXmlNode* ANode) {
  if (!ANode) return;
  const TVORuXmlNode* id = mensagem::Filho(ANode, "IdentificacaoPrestador");
  // Without an IdentificacaoPrestador group the fields are read from the node itself, as with the
  // RPS's Prestador.
  if (!id) id = ANode;
  TIdentificacao& i = NFSe().Prestador.IdentificacaoPrestador;
  i.CpfCnpj = mensagem::Texto(id, "Cnpj");
  // A direct Cnpj wins over the CpfCnpj group, and NumeroDocumento runs again because a direct
  // value does not pass through LerCpfCnpj.
  if (i.CpfCnpj.empty())
    if (const TVORuXmlNode* cpfCnpj = mensagem::Filho(id, "CpfCnpj")) i.CpfCnpj = LerCpfCnpj(cpfCnpj);
  i.CpfCnpj = NumeroDocumento(i.CpfCnpj);
  i.InscricaoMunicipal = mensagem::Texto(id, "InscricaoMunicipal");
}

void TNFSeR_ABRASFv1::LerPrestadorServico(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* grupo = mensagem::Filho(ANode, "PrestadorServico");
  if (!grupo) return;
  TDadosPrestador& p = NFSe().Prestador;
  LerIdentificacaoPrestador(grupo);
  p.RazaoSocial = SemAmpEscapado(mensagem::Texto(grupo, "RazaoSocial"));
  p.NomeFantasia = mensagem::Texto(grupo, "NomeFantasia");
  LerEndereco(mensagem::Filho(grupo, "Endereco"), p.Endereco, true);
  LerContato(grupo, p.Contato);
}

void TNFSeR_ABRASFv1::LerTomadorServico(const TVORuXmlNode* ANode) {
  // The taker group may be named either TomadorServico or Tomador.
  const TVORuXmlNode* grupo = FilhoOu(ANode, "TomadorServico", "Tomador");
  if (!grupo) return;
  TDadosTomador& t = NFSe().Tomador;
  if (const TVORuXmlNode* id = mensagem::Filho(grupo, "IdentificacaoTomador")) {
    // The document is replaced only when a CpfCnpj group exists, while the inscriptions are read
    // whenever IdentificacaoTomador exists.
    if (const TVORuXmlNode* cpfCnpj = mensagem::Filho(id, "CpfCnpj")) t.IdentificacaoTomador.CpfCnpj = LerCpfCnpj(cpfCnpj);
    t.IdentificacaoTomador.InscricaoMunicipal = mensagem::Texto(id, "InscricaoMunicipal");
    t.IdentificacaoTomador.InscricaoEstadual = mensagem::Texto(id, "InscricaoEstadual");
  }
  t.RazaoSocial = SemAmpEscapado(mensagem::Texto(grupo, "RazaoSocial"));
  // The taker's address skips CodigoPais (false), unlike the provider's.
  LerEndereco(mensagem::Filho(grupo, "Endereco"), t.Endereco, false);
  LerContato(grupo, t.Contato);
}

void TNFSeR_ABRASFv1::LerIntermediarioServico(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* grupo = mensagem::Filho(ANode, "IntermediarioServico");
  if (!grupo) return;
  TDadosIntermediario& i = NFSe().Intermediario;
  i.RazaoSocial = mensagem::Texto(grupo, "RazaoSocial");
  if (const TVORuXmlNode* cpfCnpj = mensagem::Filho(grupo, "CpfCnpj")) i.Identificacao.CpfCnpj = LerCpfCnpj(cpfCnpj);
  i.Identificacao.InscricaoMunicipal = mensagem::Texto(grupo, "InscricaoMunicipal");
}

void TNFSeR_ABRASFv1::LerEndereco(const TVORuXmlNode* AGrupo, TEndereco& e, bool ACodigoPais) {
  if (!AGrupo) return;
  e.Endereco = mensagem::Texto(AGrupo, "Endereco");
  // Each field has an alternate element name that is used only when the first is empty:
  // EnderecoDescricao, Cidade and Estado.
  if (e.Endereco.empty()) e.Endereco = mensagem::Texto(AGrupo, "EnderecoDescricao");
  e.Numero = mensagem::Texto(AGrupo, "Numero");
  e.Complemento = mensagem::Texto(AGrupo, "Complemento");
  e.Bairro = mensagem::Texto(AGrupo, "Bairro");
  e.CodigoMunicipio = mensagem::Texto(AGrupo, "CodigoMunicipio");
  if (e.CodigoMunicipio.empty()) e.CodigoMunicipio = mensagem::Texto(AGrupo, "Cidade");
  e.UF = mensagem::Texto(AGrupo, "Uf");
  if (e.UF.empty()) e.UF = mensagem::Texto(AGrupo, "Estado");
  std::string uf;
  // The municipality name is looked up from the code (0 when it is not numeric), and the UF
  // returned by that lookup fills UF only when neither Uf nor Estado gave one.
  e.xMunicipio = ObterNomeMunicipioUF(platform::StrToIntDef(e.CodigoMunicipio, 0), uf);
  if (e.UF.empty()) e.UF = uf;
  if (ACodigoPais)
    e.CodigoPais = static_cast<int>(dfe::ObterConteudoDoNo(mensagem::Filho(AGrupo, "CodigoPais"), TVORuTipoCampo::tcInt).AsInteger());
  e.CEP = mensagem::Texto(AGrupo, "Cep");
}

void TNFSeR_ABRASFv1::LerContato(const TVORuXmlNode* ANode, TContato& AContato) {
  const TVORuXmlNode* contato = mensagem::Filho(ANode, "Contato");
  if (!contato) return;
  AContato.Telefone = mensagem::Texto(contato, "Telefone");
  AContato.Email = mensagem::Texto(contato, "Email");
}

void TNFSeR_ABRASFv1::LerConstrucaoCivil(const TVORuXmlNode* ANode) {
  const TVORuXmlNode* obra = mensagem::Filho(ANode, "ConstrucaoCivil");
  if (!obra) return;
  NFSe().ConstrucaoCivil.CodigoObra = mensagem::Texto(obra, "CodigoObra");
  NFSe().ConstrucaoCivil.Art = mensagem::Texto(obra, "Art");
}

// ---- Cancellation and substitution -------------------------------------------------------------------

void TNFSeR_ABRASFv1::LerNfseCancelamento(const TVORuXmlNode* ANode) {
  // The outer group and the confirmation each accept two names, and without a confirmation the
  // note's situation is not touched.
  const TVORuXmlNode* confirmacao =
      FilhoOu(FilhoOu(ANode, "NfseCancelamento", "CancelamentoNfse"), "Confirmacao", "ConfirmacaoCancelamento");
  if (!confirmacao) return;
  TNFSe& n = NFSe();
  TConfirmacaoCancelamento& c = n.NfseCancelamento;
  if (const TVORuXmlNode* inf = mensagem::Filho(mensagem::Filho(confirmacao, "Pedido"), "InfPedidoCancelamento")) {
    if (const TVORuXmlNode* id = mensagem::Filho(inf, "IdentificacaoNfse")) {
      c.Pedido.IdentificacaoNfse.Numero = mensagem::Texto(id, "Numero");
      c.Pedido.IdentificacaoNfse.Cnpj = mensagem::Texto(id, "Cnpj");
      c.Pedido.IdentificacaoNfse.InscricaoMunicipal = mensagem::Texto(id, "InscricaoMunicipal");
      c.Pedido.IdentificacaoNfse.CodigoMunicipio = mensagem::Texto(id, "CodigoMunicipio");
    }
    c.Pedido.CodigoCancelamento = mensagem::Texto(inf, "CodigoCancelamento");
  }
  // The situation is reset to normal and becomes cancelled only when a positive date is found;
  // Sucesso is stored but does not decide it.
  n.SituacaoNfse = TStatusNFSe::snNormal;
  if (const TVORuXmlNode* inf = mensagem::Filho(confirmacao, "InfConfirmacaoCancelamento")) {
    c.Sucesso = dfe::ObterConteudoDoNo(mensagem::Filho(inf, "Sucesso"), TVORuTipoCampo::tcBool).AsBoolean();
    c.DataHora = LerDataHora(inf);
    if (c.DataHora > 0) n.SituacaoNfse = TStatusNFSe::snCancelado;
  }
  // When InfConfirmacaoCancelamento is absent or has no date, the confirmation's own
  // DataHoraCancelamento, DataHora or Datahora is tried.
  if (c.DataHora == 0) {
    c.DataHora = LerDataHoraCancelamento(confirmacao);
    if (c.DataHora > 0) n.SituacaoNfse = TStatusNFSe::snCancelado;
  }
}

void TNFSeR_ABRASFv1::LerNfseSubstituicao(const TVORuXmlNode* ANode) {
  // NfseSubstituidora is read only from NfseSubstituicao/SubstituicaoNfse under the base.
  const TVORuXmlNode* s = mensagem::Filho(mensagem::Filho(ANode, "NfseSubstituicao"), "SubstituicaoNfse");
  if (s) NFSe().NfseSubstituidora = mensagem::Texto(s, "NfseSubstituidora");
}

// ---- The RPS -----------------------------------------------------------------------------------------

bool TNFSeR_ABRASFv1::LerXmlRps(const TVORuXmlNode* ANode) {
  // An RPS without InfRps still returns true, leaving the note as it was cleared in LerXml.
  const TVORuXmlNode* inf = mensagem::Filho(ANode, "InfRps");
  if (!inf) return true;
  TNFSe& n = NFSe();
  IVORuNFSeProvider& p = Provider();
  bool ok = false;
  // The same identification reader fills both the RPS and the replaced RPS, which differ only in
  // group name.
  LerIdentificacaoRps(inf, "IdentificacaoRps", n.IdentificacaoRps);
  n.DataEmissao = LerDataEmissao(inf);
  LerCodigosDaNota(inf);
  n.StatusRps = p.StrToStatusRPS(ok, mensagem::Texto(inf, "Status"));
  LerIdentificacaoRps(inf, "RpsSubstituido", n.RpsSubstituido);
  LerServico(inf);
  // The RPS's provider is read from Prestador through the identification reader alone, so no
  // provider name, address or contact is filled.
  LerIdentificacaoPrestador(mensagem::Filho(inf, "Prestador"));
  LerTomadorServico(inf);
  LerIntermediarioServico(inf);
  LerConstrucaoCivil(inf);
  return true;
}

}  // namespace nfse
