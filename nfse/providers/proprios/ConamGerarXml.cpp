/*
 * Builds the RPS record that a Conam batch carries. GerarXml writes one "Reg20Item" element into
 * Conteudo from the note's RPS identity, values, taker and provider address. Tributos then appends
 * a "Reg30" group for the federal taxes that have a rate or a value. The element and field names
 * are the ones ConamLerXml.cpp reads back with its RPS table and LerReg30.
 */
#include "nfse/providers/proprios/ConamGerarXml.h"

#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/providers/proprios/TextoProprio.h"
#include "platform/DateTime.h"

namespace nfse {

namespace {

using mensagem::Elemento;
using proprio::Campo;

// Every amount in the record goes through this one helper, so the number format of all of them is
// set in one place.
std::string ValorConamGerarXml(double v) { return proprio::Valor2Casas(v, ','); }

// One "Reg30Item" per federal tax the note withholds.
std::string Tributos(const TValores& v) {
  struct TTributo {
    const char* Sigla;
    double Aliquota, Valor;
  };
  const TTributo tributos[] = {{"IR", v.AliquotaIr, v.ValorIr},
                               {"PIS", v.AliquotaPis, v.ValorPis},
                               {"COFINS", v.AliquotaCofins, v.ValorCofins},
                               {"CSLL", v.AliquotaCsll, v.ValorCsll},
                               {"INSS", v.AliquotaInss, v.ValorInss}};
  std::string itens;
  // A tax is written when its rate or its value is above zero. For example, IR at 1.5 with 15.00
  // gives one item, while PIS, COFINS, CSLL and INSS at zero add nothing.
  for (const TTributo& t : tributos)
    if (t.Aliquota > 0 || t.Valor > 0)
      itens += Elemento("Reg30Item", Campo("TributoSigla", t.Sigla) + Campo("TributoAliquota", ValorConamGerarXml(t.Aliquota)) +
                                         Campo("TributoValor", ValorConamGerarXml(t.Valor)));
  // When no tax is written, no empty "Reg30" is added, and the reader then leaves the note's
  // federal taxes as they were.
  return itens.empty() ? std::string() : Elemento("Reg30", itens);
}

}  // namespace

bool TNFSeW_Conam::GerarXml() {
  const TNFSe& n = NFSe();
  const TValores& v = n.Servico.Valores;
  const TDadosTomador& t = n.Tomador;
  const TEndereco& local = n.Prestador.Endereco;
  // RetFonte is "SIM" only for stRetencao, which the reader maps back because only "NAO" reads as
  // normal. The CPF/CNPJ and both CEPs keep digits only, and the "LocPre" fields take the
  // provider's own address.
  Conteudo = Elemento(
      "Reg20Item",
      Campo("TipoNFS", "RPS") + Campo("NumRps", n.IdentificacaoRps.Numero) + Campo("SerRps", n.IdentificacaoRps.Serie) +
          Campo("DtEmi", platform::FormatDateTime("dd/mm/yyyy", n.DataEmissao)) +
          Campo("RetFonte", v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "SIM" : "NAO") +
          Campo("CodSrv", n.Servico.ItemListaServico) + Campo("DiscrSrv", n.Servico.Discriminacao) +
          Campo("VlNFS", ValorConamGerarXml(v.ValorServicos)) + Campo("VlDed", ValorConamGerarXml(v.ValorDeducoes)) +
          Campo("DiscrDed", v.JustificativaDeducao) + Campo("VlBasCalc", ValorConamGerarXml(v.BaseCalculo)) +
          Campo("AlqIss", ValorConamGerarXml(v.Aliquota)) + Campo("VlIss", ValorConamGerarXml(v.ValorIss)) +
          Campo("VlIssRet", ValorConamGerarXml(v.ValorIssRetido)) + Campo("CpfCnpTom", util::Digitos(t.IdentificacaoTomador.CpfCnpj)) +
          Campo("RazSocTom", t.RazaoSocial) + Campo("TipoLogtom", t.Endereco.TipoLogradouro) +
          Campo("LogTom", t.Endereco.Endereco) + Campo("NumEndTom", t.Endereco.Numero) +
          Campo("ComplEndTom", t.Endereco.Complemento) + Campo("BairroTom", t.Endereco.Bairro) +
          Campo("MunTom", t.Endereco.xMunicipio) + Campo("SiglaUFTom", t.Endereco.UF) +
          Campo("CepTom", util::Digitos(t.Endereco.CEP)) + Campo("Telefone", t.Contato.Telefone) +
          Campo("InscricaoMunicipal", t.IdentificacaoTomador.InscricaoMunicipal) +
          Campo("TipoLogLocPre", local.TipoLogradouro) + Campo("LogLocPre", local.Endereco) +
          Campo("NumEndLocPre", local.Numero) + Campo("ComplEndLocPre", local.Complemento) +
          Campo("BairroLocPre", local.Bairro) + Campo("MunLocPre", local.xMunicipio) +
          Campo("SiglaUFLocpre", local.UF) + Campo("CepLocPre", util::Digitos(local.CEP)) +
          Campo("Email1", t.Contato.Email) + Tributos(v));
  return true;
}

}  // namespace nfse
