/*
 * Writes one RPS of the São Paulo layout as a flat element string: the signature, the RPS key,
 * type, date, status, taxation, values, the taker, an intermediary and the description and
 * construction fields. Required fields are always written; optional ones are left out when empty
 * or not positive. The provider takes Conteudo, extracts the RPS content and puts it into its
 * batch or single request. TagCpfCnpjSaoPaulo is shared with the provider's request headers.
 */
#include "nfse/providers/proprios/ISSSaoPauloGerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/providers/proprios/ISSSaoPaulo.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::Escapar;

namespace {

// Values are written with two decimal places and rates or percentages with four.
std::string ValorISSSaoPaulo(double v) { return dfe::FormatarDecimal(v, 2); }
// The rate as the RPS carries it: a fraction (0.05 for 5 %).
std::string AliquotaISSSaoPaulo(double v) { return dfe::FormatarDecimal(v, 4); }

// Text is trimmed first, so a value of only spaces writes no element.
std::string SeTexto(const std::string& ANome, const std::string& AValor) {
  const std::string v = platform::Trim(AValor);
  return v.empty() ? std::string() : Elemento(ANome, Escapar(v));
}

// Zero and negative values write no element.
std::string SeValor(const std::string& ANome, double AValor) {
  return AValor > 0 ? Elemento(ANome, ValorISSSaoPaulo(AValor)) : std::string();
}

std::string SimNao(bool ASim) { return ASim ? "true" : "false"; }

// trNone and trRPS both give plain "RPS".
std::string TipoRpsISSSaoPaulo(TTipoRPS ATipo) {
  switch (ATipo) {
    case TTipoRPS::trNFConjugada: return "RPS-M";
    case TTipoRPS::trCupom: return "RPS-C";
    case TTipoRPS::trRPS:
    case TTipoRPS::trNone: break;
  }
  return "RPS";
}

// The CPF or CNPJ group of a party; nothing without a document.
std::string GrupoDocumento(const std::string& ANome, const std::string& ADocumento) {
  // A document with no digits writes no group at all.
  return util::Digitos(ADocumento).empty() ? std::string() : Elemento(ANome, TagCpfCnpjSaoPaulo(ADocumento));
}

std::string EnderecoTomador(const TEndereco& e) {
  const std::string conteudo = SeTexto("TipoLogradouro", e.TipoLogradouro) + SeTexto("Logradouro", e.Endereco) +
                               SeTexto("NumeroEndereco", e.Numero) + SeTexto("ComplementoEndereco", e.Complemento) +
                               SeTexto("Bairro", e.Bairro) + SeTexto("Cidade", e.CodigoMunicipio) +
                               SeTexto("UF", e.UF) + SeTexto("CEP", util::Digitos(e.CEP));
  // The address group is left out when every part is empty; "Cidade" carries the municipality
  // code.
  return conteudo.empty() ? std::string() : Elemento("EnderecoTomador", conteudo);
}

}  // namespace

std::string TagCpfCnpjSaoPaulo(const std::string& ADocumento) {
  const std::string d = util::Digitos(ADocumento);
  // Only exactly 14 digits count as a CNPJ; any other length, 11 or not, is written as a CPF.
  return d.size() == 14 ? "<CNPJ>" + d + "</CNPJ>" : "<CPF>" + d + "</CPF>";
}

bool TNFSeW_ISSSaoPaulo::GerarXml() {
  const TNFSe& n = NFSe();
  const TValores& v = n.Servico.Valores;
  IVORuNFSeProvider& provedor = *FpAOwner;

  // Empty unless CalcularAssinaturaRps ran on this note first, as PrepararEmitir does.
  std::string rps = Elemento("Assinatura", n.Assinatura);
  rps += Elemento("ChaveRPS",
                  Elemento("InscricaoPrestador",
                           Escapar(platform::Trim(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal))) +
                      Elemento("SerieRPS", Escapar(n.IdentificacaoRps.Serie)) +
                      Elemento("NumeroRPS", Escapar(platform::Trim(n.IdentificacaoRps.Numero))));
  rps += Elemento("TipoRPS", TipoRpsISSSaoPaulo(n.IdentificacaoRps.Tipo));
  rps += Elemento("DataEmissao", platform::FormatDateTime("yyyy-mm-dd", n.DataEmissao));
  // The status the signature carries (the note's situation).
  rps += Elemento("StatusRPS", n.SituacaoNfse == TStatusNFSe::snCancelado ? "C" : "N");
  rps += Elemento("TributacaoRPS", provedor.TipoTributacaoRPSToStr(n.TipoTributacaoRPS));
  rps += Elemento("ValorServicos", ValorISSSaoPaulo(v.ValorServicos));
  rps += Elemento("ValorDeducoes", ValorISSSaoPaulo(v.ValorDeducoes));
  rps += SeValor("ValorPIS", v.ValorPis) + SeValor("ValorCOFINS", v.ValorCofins) +
         SeValor("ValorINSS", v.ValorInss) + SeValor("ValorIR", v.ValorIr) + SeValor("ValorCSLL", v.ValorCsll);
  rps += Elemento("CodigoServico", util::Digitos(n.Servico.ItemListaServico));
  rps += Elemento("AliquotaServicos", AliquotaISSSaoPaulo(v.Aliquota));
  // "true" only for a retained situation; every other situation writes "false".
  rps += Elemento("ISSRetido", SimNao(v.IssRetido == TnfseSituacaoTributaria::stRetencao));

  const TDadosTomador& t = n.Tomador;
  rps += GrupoDocumento("CPFCNPJTomador", t.IdentificacaoTomador.CpfCnpj);
  rps += SeTexto("InscricaoMunicipalTomador", t.IdentificacaoTomador.InscricaoMunicipal);
  rps += SeTexto("InscricaoEstadualTomador", t.IdentificacaoTomador.InscricaoEstadual);
  rps += SeTexto("RazaoSocialTomador", t.RazaoSocial);
  rps += EnderecoTomador(t.Endereco);
  rps += SeTexto("EmailTomador", t.Contato.Email);

  const TDadosIntermediario& i = n.Intermediario;
  const std::size_t docIntermediario = util::Digitos(i.Identificacao.CpfCnpj).size();
  // The same 11-or-14-digit test as TextoAssinaturaRps, so the intermediary is in the XML exactly
  // when it is in the signed text.
  if (docIntermediario == 11 || docIntermediario == 14) {
    rps += GrupoDocumento("CPFCNPJIntermediario", i.Identificacao.CpfCnpj);
    rps += SeTexto("InscricaoMunicipalIntermediario", i.Identificacao.InscricaoMunicipal);
    rps += Elemento("ISSRetidoIntermediario", SimNao(i.IssRetido == TnfseSituacaoTributaria::stRetencao));
    rps += SeTexto("EmailIntermediario", i.Contato.Email);
  }

  // Line breaks are replaced by QuebradeLinha ("|" in the provider's configuration) before
  // escaping.
  rps += Elemento("Discriminacao", Escapar(limpeza::TrocarQuebrasDeLinhaPor(n.Servico.Discriminacao,
                                                                         provedor.ConfigGeral().QuebradeLinha)));
  rps += SeValor("ValorCargaTributaria", n.ValorCargaTributaria);
  if (n.PercentualCargaTributaria > 0) rps += Elemento("PercentualCargaTributaria", AliquotaISSSaoPaulo(n.PercentualCargaTributaria));
  rps += SeTexto("FonteCargaTributaria", n.Servico.FonteCargaTributaria);
  rps += SeTexto("CodigoCEI", n.ConstrucaoCivil.nCei);
  rps += SeTexto("MatriculaObra", n.ConstrucaoCivil.nMatri);
  if (n.Servico.MunicipioIncidencia > 0)
    rps += Elemento("MunicipioPrestacao", std::to_string(n.Servico.MunicipioIncidencia));
  rps += SeTexto("NumeroEncapsulamento", n.ConstrucaoCivil.nNumeroEncapsulamento);
  rps += SeValor("ValorTotalRecebido", n.Servico.ValorTotalRecebido);

  // The whole RPS goes into Conteudo, and the result is always true.
  Conteudo = Elemento("RPS", rps);
  return true;
}

}  // namespace nfse
