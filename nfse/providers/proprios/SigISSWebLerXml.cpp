/*
 * Reads SigISSWeb notes and RPSs, both flat elements whose children each carry one field. Each
 * reader applies the shared table first and then its own, so a tag present in both would be set by
 * the later table. Untyped entries are read as text and tcDe2 entries as two-decimal numbers.
 * After the tables, the readers derive what no single tag holds: the taker's kind, the description
 * with line breaks and, for the note, the retention, nature of operation and totals.
 */
#include "nfse/providers/proprios/SigISSWebLerXml.h"

#include "nfse/framework/NFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"

namespace nfse {

namespace {

using campos::Texto;
using leitura::LerCampos;
using leitura::TTabelaLeitura;
using enum dfe::TVORuTipoCampo;

// What the note and the RPS share.
const TTabelaLeitura<TNFSe> kComunsSigISSWeb{
    {"cnpj_cpf_prestador", NFSE_CAMPO(Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"cnpj_cpf_destinatario", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"ie_destinatario", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoEstadual)},
    {"im_destinatario", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"razao_social_destinatario", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"endereco_destinatario", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"numero_ende_destinatario", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"complemento_ende_destinatario", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"bairro_destinatario", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"cep_destinatario", NFSE_CAMPO(Tomador.Endereco.CEP)},
    {"cidade_destinatario", NFSE_CAMPO(Tomador.Endereco.xMunicipio)},
    {"uf_destinatario", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"pais_destinatario", NFSE_CAMPO(Tomador.Endereco.xPais)},
    {"fone_destinatario", NFSE_CAMPO(Tomador.Contato.Telefone)},
    {"email_destinatario", NFSE_CAMPO(Tomador.Contato.Email)},
    {"numero_nf", NFSE_CAMPO(Numero)},
    {"serie", NFSE_CAMPO(SeriePrestacao)},
    {"id_codigo_servico", NFSE_CAMPO(Servico.ItemListaServico)},
    {"valor_nf", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe2},
    {"deducao", NFSE_CAMPO(Servico.Valores.ValorDeducoes), tcDe2},
    {"aliq_iss", NFSE_CAMPO(Servico.Valores.Aliquota), tcDe2},
    {"valor_iss", NFSE_CAMPO(Servico.Valores.ValorIss), tcDe2},
    {"bc_inss", NFSE_CAMPO(Servico.Valores.BaseCalculo), tcDe2},
    {"aliq_pis", NFSE_CAMPO(Servico.Valores.AliquotaPis), tcDe2},
    {"valor_pis", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"aliq_cofins", NFSE_CAMPO(Servico.Valores.AliquotaCofins), tcDe2},
    {"valor_cofins", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"aliq_csll", NFSE_CAMPO(Servico.Valores.AliquotaCsll), tcDe2},
    {"valor_csll", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe2},
    {"aliq_irrf", NFSE_CAMPO(Servico.Valores.AliquotaIr), tcDe2},
    {"valor_irrf", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2},
    {"aliq_inss", NFSE_CAMPO(Servico.Valores.AliquotaInss), tcDe2},
    {"valor_inss", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2},
    {"sistema_gerador", NFSE_CAMPO(verAplic)},
    {"serie_rps", NFSE_CAMPO(IdentificacaoRps.Serie)},
    {"rps", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"codigo_nbs", NFSE_CAMPO(Servico.CodigoNBS)},
    {"cidade_local_prest", NFSE_CAMPO(Servico.MunicipioPrestacaoServico)},
    {"uf_local_prest", NFSE_CAMPO(Servico.UFPrestacao)},
};

// Note-only fields. Here "data_emissao" is read as tcDatVcto, while the RPS table reads it as
// tcDat.
const TTabelaLeitura<TNFSe> kNfseSigISSWeb{
    {"ie_prestador", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoEstadual)},
    {"im_prestador", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"razao_social_prestador", NFSE_CAMPO(Prestador.RazaoSocial)},
    {"endereco_prestador", NFSE_CAMPO(Prestador.Endereco.Endereco)},
    {"numero_ende_prestador", NFSE_CAMPO(Prestador.Endereco.Numero)},
    {"bairro_prestador", NFSE_CAMPO(Prestador.Endereco.Bairro)},
    {"cep_prestador", NFSE_CAMPO(Prestador.Endereco.CEP)},
    {"cidade_prestador", NFSE_CAMPO(Prestador.Endereco.xMunicipio)},
    {"uf_prestador", NFSE_CAMPO(Prestador.Endereco.UF)},
    {"fone_prestador", NFSE_CAMPO(Prestador.Contato.Telefone)},
    {"email_prestador", NFSE_CAMPO(Prestador.Contato.Email)},
    {"data_emissao", NFSE_CAMPO(DataEmissao), tcDatVcto},
    {"forma_de_pagamento", NFSE_CAMPO(Servico.xFormaPagamento)},
    {"codigo", NFSE_CAMPO(CodigoVerificacao)},
};

// RPS-only fields: "valor_servico" lands directly in ValorLiquidoNfse, plus the works site and the
// intermediary.
const TTabelaLeitura<TNFSe> kRpsSigISSWeb{
    {"data_emissao", NFSE_CAMPO(DataEmissao), tcDat},
    {"valor_servico", NFSE_CAMPO(Servico.Valores.ValorLiquidoNfse), tcDe2},
    {"pais_local_prest", NFSE_CAMPO(Servico.xPais)},
    {"cep_obra", NFSE_CAMPO(ConstrucaoCivil.Endereco.CEP)},
    {"cidade_obra", NFSE_CAMPO(ConstrucaoCivil.Endereco.xMunicipio)},
    {"uf_obra", NFSE_CAMPO(ConstrucaoCivil.Endereco.UF)},
    {"bairro_obra", NFSE_CAMPO(ConstrucaoCivil.Endereco.Bairro)},
    {"logradouro_obra", NFSE_CAMPO(ConstrucaoCivil.Endereco.Endereco)},
    {"logradouro_numero_obra", NFSE_CAMPO(ConstrucaoCivil.Endereco.Numero)},
    {"insc_imobiliaria_fiscal_obra", NFSE_CAMPO(ConstrucaoCivil.Art)},
    {"cno_obra", NFSE_CAMPO(ConstrucaoCivil.CodigoObra)},
    {"cnpj_cpf_intermediario", NFSE_CAMPO(Intermediario.Identificacao.CpfCnpj)},
    {"ie_intermediario", NFSE_CAMPO(Intermediario.Identificacao.InscricaoEstadual)},
    {"im_intermediario", NFSE_CAMPO(Intermediario.Identificacao.InscricaoMunicipal)},
    {"razao_social_intermediario", NFSE_CAMPO(Intermediario.RazaoSocial)},
    {"endereco_intermediario", NFSE_CAMPO(Intermediario.Endereco.Endereco)},
    {"numero_ende_intermediario", NFSE_CAMPO(Intermediario.Endereco.Numero)},
    {"complemento_ende_intermediario", NFSE_CAMPO(Intermediario.Endereco.Complemento)},
    {"bairro_intermediario", NFSE_CAMPO(Intermediario.Endereco.Bairro)},
    {"cep_intermediario", NFSE_CAMPO(Intermediario.Endereco.CEP)},
    {"cidade_intermediario", NFSE_CAMPO(Intermediario.Endereco.xMunicipio)},
    {"uf_intermediario", NFSE_CAMPO(Intermediario.Endereco.UF)},
    {"pais_intermediario", NFSE_CAMPO(Intermediario.Endereco.xPais)},
    {"fone_intermediario", NFSE_CAMPO(Intermediario.Contato.Telefone)},
    {"email_intermediario", NFSE_CAMPO(Intermediario.Contato.Email)},
};

// The taker's kind: abroad unless "exterior_dest" is "0"; else a company
// for a document of 14 characters.
TTipoPessoa TipoTomador(const dfe::TVORuXmlNode* ANode, const std::string& ADocumento) {
  // Any text other than exactly "0" counts as abroad. The length test is on the raw document:
  // "12345678000190" (14) is a company, but a formatted "12.345.678/0001-90" (18) counts as a
  // person, as does an 11-digit CPF.
  if (Texto(ANode, "exterior_dest") != "0") return TTipoPessoa::tpPJforaPais;
  return ADocumento.size() == 14 ? TTipoPessoa::tpPJdoMunicipio : TTipoPessoa::tpPF;
}

}  // namespace

bool TNFSeR_SigISSWeb::LerXmlNfse(const dfe::TVORuXmlNode* ANode) {
  TNFSe& n = NFSe();
  LerCampos(ANode, n, kComunsSigISSWeb);
  LerCampos(ANode, n, kNfseSigISSWeb);
  // Only an exact "J" makes the provider a company; "j" or an empty text gives tpPF.
  n.Prestador.IdentificacaoPrestador.Tipo =
      Texto(ANode, "pessoa_prestador") == "J" ? TTipoPessoa::tpPJdoMunicipio : TTipoPessoa::tpPF;
  n.Tomador.IdentificacaoTomador.Tipo = TipoTomador(ANode, n.Tomador.IdentificacaoTomador.CpfCnpj);
  n.Servico.Discriminacao = ComQuebras(Texto(ANode, "descricao"));
  LerItensDiscriminacao(n.Servico.Discriminacao);
  n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
  TValores& v = n.Servico.Valores;
  const std::string retido = Texto(ANode, "iss_retido");
  // "S", "F" and "D" map to their situations; any other text, empty included, is normal.
  v.IssRetido = retido == "S"   ? TnfseSituacaoTributaria::stRetencao
                : retido == "F" ? TnfseSituacaoTributaria::stRetidoForaMunicipio
                : retido == "D" ? TnfseSituacaoTributaria::stDevidoForaMunicipioNaoRetido
                                : TnfseSituacaoTributaria::stNormal;
  // Tax due or retained outside the municipality ("F", "D") gives nature no2; everything else
  // gives no1.
  n.NaturezaOperacao = retido == "F" || retido == "D" ? TnfseNaturezaOperacao::no2 : TnfseNaturezaOperacao::no1;
  // For example, with ValorServicos 1000, ISS 50 marked "S", PIS 6.5, COFINS 30, the other
  // retentions 0 and no discounts: ValorIssRetido is 50 and RetencoesFederais 36.5.
  // ValorTotalNotaFiscal is 1000 and ValorLiquidoNfse is 1000 − 36.5 − 50 = 913.5. The discounts
  // and OutrasRetencoes come from no table, so they keep whatever value the note already held.
  v.ValorIssRetido = v.IssRetido == TnfseSituacaoTributaria::stRetencao ? v.ValorIss : 0;
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  v.ValorLiquidoNfse = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                       v.DescontoIncondicionado - v.DescontoCondicionado;
  n.ValoresNfse.ValorLiquidoNfse = v.ValorServicos;
  LerCampoLink();
  return true;
}

bool TNFSeR_SigISSWeb::LerXmlRps(const dfe::TVORuXmlNode* ANode) {
  TNFSe& n = NFSe();
  LerCampos(ANode, n, kComunsSigISSWeb);
  LerCampos(ANode, n, kRpsSigISSWeb);
  n.Tomador.IdentificacaoTomador.Tipo = TipoTomador(ANode, n.Tomador.IdentificacaoTomador.CpfCnpj);
  n.Servico.Discriminacao = ComQuebras(Texto(ANode, "descricao"));
  TValores& v = n.Servico.Valores;
  // Only "S" counts as retained here; "F" and "D", which the note reader maps to
  // outside-municipality situations, are read as normal on an RPS.
  v.IssRetido = Texto(ANode, "iss_retido") == "S" ? TnfseSituacaoTributaria::stRetencao
                                                  : TnfseSituacaoTributaria::stNormal;
  // No net value is computed for an RPS; its ValorLiquidoNfse is the "valor_servico" read by the
  // table.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  return true;
}

}  // namespace nfse
