/*
 * Builds the RPS of a note in EL's layout as text and stores it in Conteudo. The helpers in the
 * anonymous namespace each render one repeated group: the address, the contact and the
 * identification. GerarXml joins them with the note's own fields by plain string concatenation, so
 * the order of the additions is the order of the elements in the output. Decimals pass through
 * ValorEL, and enumerated values pass through the provider's or the framework's text converters.
 */
#include "nfse/providers/proprios/ELGerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "platform/DateTime.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::ElementoTexto;

namespace {

// Two decimal places unless the caller asks for more. Per item, the quantity, the rate and the ISS
// pass 4 here.
std::string ValorEL(double v, int casas = 2) { return dfe::FormatarDecimal(v, casas); }

std::string EnderecoEL(const TEndereco& e) {
  // These element names are the same ones the reader's address table maps back to fields, so a
  // name changed here must also change there.
  return Elemento("Endereco", ElementoTexto("Logradouro", e.Endereco) + ElementoTexto("LogradouroNumero", e.Numero) +
                                  ElementoTexto("LogradouroComplemento", e.Complemento) +
                                  ElementoTexto("Bairro", e.Bairro) + ElementoTexto("CodigoMunicipio", e.CodigoMunicipio) +
                                  ElementoTexto("Uf", e.UF) + ElementoTexto("Cep", e.CEP) +
                                  ElementoTexto("Municipio", e.xMunicipio));
}

std::string Contato(const TContato& c) {
  return Elemento("Contato", ElementoTexto("Telefone", c.Telefone) + ElementoTexto("Email", c.Email));
}

// The caller picks the group name, which lets the provider and the taker share this builder.
std::string Identificacao(const std::string& AGrupo, const TIdentificacao& i) {
  // Only the digits of the document are kept. Exactly 14 digits give indication 2; any other
  // length, an empty document included, gives 1. For example, "12.345.678/0001-90" leaves 14
  // digits and so writes "2".
  const std::string documento = util::Digitos(i.CpfCnpj);
  return Elemento(AGrupo, Elemento("CpfCnpj", documento) +
                              Elemento("IndicacaoCpfCnpj", documento.size() == 14 ? "2" : "1") +
                              ElementoTexto("InscricaoMunicipal", i.InscricaoMunicipal) +
                              ElementoTexto("InscricaoEstadual", i.InscricaoEstadual));
}

}  // namespace

// Renders the service items first, because their text must be ready before it is placed inside
// Servicos. It then replaces Conteudo in one assignment and returns true in every case.
bool TNFSeW_EL::GerarXml() {
  const TNFSe& n = NFSe();
  const IVORuNFSeProvider& p = *FpAOwner;
  const TValores& v = n.Servico.Valores;
  std::string servicos;
  // One Servico element per item, in collection order; with no items, Servicos is written with
  // empty content.
  for (int i = 0; i < n.Servico.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& s = n.Servico.ItemServico.Items(i);
    // ValorServico carries the unit value. Quantity, rate and ISS use four places, which matches
    // the tcDe4 entries in the reader's service table.
    servicos += Elemento(
        "Servico", ElementoTexto("CodigoCnae", s.CodigoCnae) + ElementoTexto("CodigoServico116", s.CodLCServ) +
                       ElementoTexto("CodigoServicoMunicipal", s.CodServ) + Elemento("Quantidade", ValorEL(s.Quantidade, 4)) +
                       ElementoTexto("Unidade", s.Unidade) + ElementoTexto("Descricao", s.Descricao) +
                       Elemento("Aliquota", ValorEL(s.Aliquota, 4)) + Elemento("ValorServico", ValorEL(s.ValorUnitario)) +
                       Elemento("ValorIssqn", ValorEL(s.ValorISS, 4)));
  }
  const TDadosPrestador& pr = n.Prestador;
  const TDadosTomador& t = n.Tomador;
  // Id and the RPS Numero both take the RPS number. LocalPrestacao is "1" only for lpMunicipio,
  // and any other place gives "2". Status is "2" only for srCancelado and "1" otherwise. The issue
  // date is written to the second, with a literal T between the date and the time.
  Conteudo =
      "<Rps>" + ElementoTexto("Id", n.IdentificacaoRps.Numero) +
      Elemento("LocalPrestacao", n.Servico.LocalPrestacao == TLocalPrestacao::lpMunicipio ? "1" : "2") +
      Elemento("IssRetido", p.SituacaoTributariaToStr(v.IssRetido)) +
      Elemento("DataEmissao", platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", n.DataEmissao)) +
      Elemento("IdentificacaoRps", ElementoTexto("Numero", n.IdentificacaoRps.Numero) +
                                       ElementoTexto("Serie", n.IdentificacaoRps.Serie) +
                                       Elemento("Tipo", p.TipoRPSToStr(n.IdentificacaoRps.Tipo))) +
      Elemento("DadosPrestador", Identificacao("IdentificacaoPrestador", pr.IdentificacaoPrestador) +
                                     ElementoTexto("RazaoSocial", pr.RazaoSocial) +
                                     ElementoTexto("NomeFantasia", pr.NomeFantasia) +
                                     Elemento("IncentivadorCultural", p.SimNaoToStr(n.IncentivadorCultural)) +
                                     Elemento("OptanteSimplesNacional", p.SimNaoToStr(n.OptanteSimplesNacional)) +
                                     Elemento("NaturezaOperacao", NaturezaOperacaoToStr(n.NaturezaOperacao)) +
                                     Elemento("RegimeEspecialTributacao",
                                              p.RegimeEspecialTributacaoToStr(n.RegimeEspecialTributacao)) +
                                     EnderecoEL(pr.Endereco) + Contato(pr.Contato)) +
      Elemento("DadosTomador", Identificacao("IdentificacaoTomador", t.IdentificacaoTomador) +
                                   ElementoTexto("RazaoSocial", t.RazaoSocial) +
                                   ElementoTexto("NomeFantasia", t.NomeFantasia) + EnderecoEL(t.Endereco) +
                                   Contato(t.Contato)) +
      Elemento("Servicos", servicos) +
      Elemento("Valores", Elemento("ValorServicos", ValorEL(v.ValorServicos)) +
                              Elemento("ValorDeducoes", ValorEL(v.ValorDeducoes)) +
                              Elemento("ValorPis", ValorEL(v.ValorPis)) + Elemento("ValorCofins", ValorEL(v.ValorCofins)) +
                              Elemento("ValorInss", ValorEL(v.ValorInss)) + Elemento("ValorIr", ValorEL(v.ValorIr)) +
                              Elemento("ValorCsll", ValorEL(v.ValorCsll)) + Elemento("ValorIss", ValorEL(v.ValorIss)) +
                              Elemento("ValorLiquidoNfse", ValorEL(v.ValorLiquidoNfse))) +
      ElementoTexto("Observacao", n.OutrasInformacoes) +
      Elemento("Status", n.StatusRps == TStatusRPS::srCancelado ? "2" : "1") + "</Rps>";
  return true;
}

}  // namespace nfse
