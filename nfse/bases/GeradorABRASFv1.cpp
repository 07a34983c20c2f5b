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

std::string Campo(const std::string& nome, const std::string& valor) {
  return "<" + nome + ">" + mensagem::Escapar(valor) + "</" + nome + ">";
}

// Empty when the value is empty (optional elements).
std::string Opcional(const std::string& nome, const std::string& valor) {
  return valor.empty() ? std::string() : Campo(nome, valor);
}

std::string Valor(const std::string& nome, double v, int casas = 2) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", casas, v);
  return "<" + nome + ">" + buf + "</" + nome + ">";
}

std::string CpfCnpj(const std::string& documento) {
  const std::string digitos = util::Digitos(documento);
  return "<CpfCnpj>" + Campo(digitos.size() == 14 ? "Cnpj" : "Cpf", digitos) + "</CpfCnpj>";
}

}  // namespace

bool TNFSeW_ABRASFv1::GerarXml() {
  const TNFSe& n = NFSe();
  IVORuNFSeProvider& p = *FpAOwner;
  const TValores& v = n.Servico.Valores;
  const std::string& ns = p.ConfigMsgDados().XmlRps.xmlns;
  const std::string valores =
      Valor("ValorServicos", v.ValorServicos) + Valor("ValorDeducoes", v.ValorDeducoes) +
      Valor("ValorPis", v.ValorPis) + Valor("ValorCofins", v.ValorCofins) + Valor("ValorInss", v.ValorInss) +
      Valor("ValorIr", v.ValorIr) + Valor("ValorCsll", v.ValorCsll) +
      Campo("IssRetido", p.SituacaoTributariaToStr(v.IssRetido)) + Valor("ValorIss", v.ValorIss) +
      Valor("OutrasRetencoes", v.OutrasRetencoes) + Valor("BaseCalculo", v.BaseCalculo) +
      Valor("Aliquota", v.Aliquota / 100, 4) + Valor("ValorLiquidoNfse", v.ValorLiquidoNfse);
  const auto& t = n.Tomador;
  const std::string tomador =
      t.IdentificacaoTomador.CpfCnpj.empty() && t.RazaoSocial.empty()
          ? std::string()
          : "<Tomador>" +
                (t.IdentificacaoTomador.CpfCnpj.empty()
                     ? std::string()
                     : "<IdentificacaoTomador>" + CpfCnpj(t.IdentificacaoTomador.CpfCnpj) +
                           Opcional("InscricaoMunicipal", t.IdentificacaoTomador.InscricaoMunicipal) +
                           "</IdentificacaoTomador>") +
                Opcional("RazaoSocial", t.RazaoSocial) + "</Tomador>";
  const std::string id = FpAOwner->ConfigGeral().Identificador;
  Conteudo = "<Rps" + (ns.empty() ? std::string() : " xmlns=\"" + mensagem::Escapar(ns) + "\"") + "><InfRps" +
             (id.empty() ? std::string() : " " + id + "=\"rps" + mensagem::Escapar(n.IdentificacaoRps.Numero) + "\"") +
             "><IdentificacaoRps>" + Campo("Numero", n.IdentificacaoRps.Numero) +
             Campo("Serie", n.IdentificacaoRps.Serie) + Campo("Tipo", p.TipoRPSToStr(n.IdentificacaoRps.Tipo)) +
             "</IdentificacaoRps>" +
             Campo("DataEmissao", platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", n.DataEmissao)) +
             Campo("NaturezaOperacao", NaturezaOperacaoToStr(n.NaturezaOperacao)) +
             Campo("OptanteSimplesNacional", p.SimNaoToStr(n.OptanteSimplesNacional)) +
             Campo("IncentivadorCultural", p.SimNaoToStr(n.IncentivadorCultural)) +
             Campo("Status", p.StatusRPSToStr(n.StatusRps)) + "<Servico><Valores>" + valores + "</Valores>" +
             Campo("ItemListaServico", n.Servico.ItemListaServico) +
             Opcional("CodigoTributacaoMunicipio", n.Servico.CodigoTributacaoMunicipio) +
             Campo("Discriminacao", n.Servico.Discriminacao) + Campo("CodigoMunicipio", n.Servico.CodigoMunicipio) +
             "</Servico><Prestador>" + Campo("Cnpj", util::Digitos(n.Prestador.IdentificacaoPrestador.CpfCnpj)) +
             Opcional("InscricaoMunicipal", n.Prestador.IdentificacaoPrestador.InscricaoMunicipal) + "</Prestador>" +
             tomador + "</InfRps></Rps>";
  return true;
}

}  // namespace nfse
