/*
 * Writes the RPS of a note in the ABRASF 1.00 layout into Conteudo as one string assembled from
 * the note, its service values and the provider's conversions and settings. Local helpers build
 * escaped text elements, fixed-decimal numbers and the CPF/CNPJ group. GerarXml joins them in the
 * layout's order and calls two virtual hooks, the item code and the extra service elements, that
 * derived writers can replace. The types prefix and namespace from the provider's message settings
 * shape every tag name.
 */
#include "nfse/bases/GeradorABRASFv1.h"

#include <cstdio>

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "platform/DateTime.h"

namespace nfse {

namespace {

// The value goes through mensagem::Escapar, but the element name is written as given, so callers
// pass the already prefixed name.
std::string Campo(const std::string& nome, const std::string& valor) {
  return "<" + nome + ">" + mensagem::Escapar(valor) + "</" + nome + ">";
}

// Empty when the value is empty (optional elements).
std::string Opcional(const std::string& nome, const std::string& valor) {
  return valor.empty() ? std::string() : Campo(nome, valor);
}

// Numbers are not escaped, and casas sets the fixed decimals, so 12.5 is written as "12.50" by
// default.
std::string Valor(const std::string& nome, double v, int casas = 2) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", casas, v);
  return "<" + nome + ">" + buf + "</" + nome + ">";
}

// Only the digits are kept: exactly 14 digits give a Cnpj child, and any other count (11, or none)
// gives a Cpf child, both inside the t-prefixed CpfCnpj group.
std::string CpfCnpj(const std::string& documento, const std::string& t) {
  const std::string digitos = util::Digitos(documento);
  return "<" + t + "CpfCnpj>" + Campo(t + (digitos.size() == 14 ? "Cnpj" : "Cpf"), digitos) + "</" + t + "CpfCnpj>";
}

}  // namespace

bool TNFSeW_ABRASFv1::GerarXml() {
  const TNFSe& n = NFSe();
  IVORuNFSeProvider& p = *FpAOwner;
  const TValores& v = n.Servico.Valores;
  const std::string& ns = p.ConfigMsgDados().XmlRps.xmlns;
  // Under a types prefix every element of the RPS carries it, so that the
  // RPS keeps its namespace inside the batch, whose Rps tag loses the
  // declarations (AjustarTagRps).
  const std::string& prefixo = p.ConfigMsgDados().PrefixoTS;
  const std::string t = prefixo.empty() ? std::string() : prefixo + ":";
  // The aliquota is held as a percentage and written as a fraction with four decimals, so 5
  // becomes 0.0500.
  const std::string valores =
      Valor(t + "ValorServicos", v.ValorServicos) + Valor(t + "ValorDeducoes", v.ValorDeducoes) +
      Valor(t + "ValorPis", v.ValorPis) + Valor(t + "ValorCofins", v.ValorCofins) +
      Valor(t + "ValorInss", v.ValorInss) + Valor(t + "ValorIr", v.ValorIr) + Valor(t + "ValorCsll", v.ValorCsll) +
      Campo(t + "IssRetido", p.SituacaoTributariaToStr(v.IssRetido)) + Valor(t + "ValorIss", v.ValorIss) +
      Valor(t + "OutrasRetencoes", v.OutrasRetencoes) + Valor(t + "BaseCalculo", v.BaseCalculo) +
      Valor(t + "Aliquota", v.Aliquota / 100, 4) + Valor(t + "ValorLiquidoNfse", v.ValorLiquidoNfse);
  const auto& tom = n.Tomador;
  // The taker is left out when it has neither a document nor a name, and its identification group
  // appears only when there is a document.
  const std::string tomador =
      tom.IdentificacaoTomador.CpfCnpj.empty() && tom.RazaoSocial.empty()
          ? std::string()
          : "<" + t + "Tomador>" +
                (tom.IdentificacaoTomador.CpfCnpj.empty()
                     ? std::string()
                     : "<" + t + "IdentificacaoTomador>" + CpfCnpj(tom.IdentificacaoTomador.CpfCnpj, t) +
                           Opcional(t + "InscricaoMunicipal", tom.IdentificacaoTomador.InscricaoMunicipal) + "</" + t +
                           "IdentificacaoTomador>") +
                Opcional(t + "RazaoSocial", tom.RazaoSocial) + "</" + t + "Tomador>";
  // The namespace is declared on Rps only when one is configured: bound to the prefix
  // (xmlns:prefix) when there is one, and as the default otherwise.
  const std::string declaracao =
      ns.empty() ? std::string()
                 : " xmlns" + (prefixo.empty() ? std::string() : ":" + prefixo) + "=\"" + mensagem::Escapar(ns) + "\"";
  const std::string id = FpAOwner->ConfigGeral().Identificador;
  // The InfRps identifier attribute is named by the provider's Identificador and is written only
  // when that name is set; with "Id" and RPS number 15 it is Id="rps15".
  Conteudo = "<" + t + "Rps" + declaracao + "><" + t + "InfRps" +
             (id.empty() ? std::string() : " " + id + "=\"rps" + mensagem::Escapar(n.IdentificacaoRps.Numero) + "\"") +
             "><" + t + "IdentificacaoRps>" + Campo(t + "Numero", n.IdentificacaoRps.Numero) +
             Campo(t + "Serie", n.IdentificacaoRps.Serie) + Campo(t + "Tipo", p.TipoRPSToStr(n.IdentificacaoRps.Tipo)) +
             "</" + t + "IdentificacaoRps>" +
             Campo(t + "DataEmissao", platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", n.DataEmissao)) +
             Campo(t + "NaturezaOperacao", NaturezaOperacaoToStr(n.NaturezaOperacao)) +
             Campo(t + "OptanteSimplesNacional", p.SimNaoToStr(n.OptanteSimplesNacional)) +
             Campo(t + "IncentivadorCultural", p.SimNaoToStr(n.IncentivadorCultural)) +
             Campo(t + "Status", p.StatusRPSToStr(n.StatusRps)) + "<" + t + "Servico><" + t + "Valores>" + valores +
             "</" + t + "Valores>" + Campo(t + "ItemListaServico", ItemListaServico(n)) +
             Opcional(t + "CodigoTributacaoMunicipio", n.Servico.CodigoTributacaoMunicipio) +
             Campo(t + "Discriminacao", n.Servico.Discriminacao) + Campo(t + "CodigoMunicipio", n.Servico.CodigoMunicipio) +
             ItensDoServico(n, t) + "</" + t + "Servico><" + t + "Prestador>" +
             Campo(t + "Cnpj", util::Digitos(n.Prestador.IdentificacaoPrestador.CpfCnpj)) +
             Opcional(t + "InscricaoMunicipal", n.Prestador.IdentificacaoPrestador.InscricaoMunicipal) + "</" + t +
             "Prestador>" + tomador + "</" + t + "InfRps></" + t + "Rps>";
  return true;
}

std::string TNFSeW_ABRASFv1::ItemListaServico(const TNFSe& ANFSe) const { return ANFSe.Servico.ItemListaServico; }

std::string TNFSeW_ABRASFv1::ItensDoServico(const TNFSe&, const std::string&) const { return {}; }

}  // namespace nfse
