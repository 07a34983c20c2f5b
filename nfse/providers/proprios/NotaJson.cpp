/*
 * Holds the field tables that the JSON note readers share, returned by reference from the
 * accessors. The accessors return static tables, so the references stay valid for the whole run.
 * The file also holds the padding of document numbers and the provider settings all JSON layouts
 * apply. Provider and taker use one template table, so both types must keep the members it names.
 */
#include "nfse/providers/proprios/NotaJson.h"

#include "nfse/framework/UtilNFSe.h"
#include "nfse/providers/ferramentas/CamposFixos.h"

namespace nfse {

namespace {

using leitura::TTabelaLeitura;
using enum dfe::TVORuTipoCampo;

// "Rps/Serie" is a path into the nested "Rps" object, and its value goes to the note's series. The
// issue date keeps its time; Competencia is read as a date only.
const TTabelaLeitura<TNFSe> kNfseNotaJson{
    {"NumeroNfse", NFSE_CAMPO(Numero)},
    {"CodigoValidacao", NFSE_CAMPO(CodigoVerificacao)},
    {"Rps/Serie", NFSE_CAMPO(SeriePrestacao)},
    {"DataEmissao", NFSE_CAMPO(DataEmissao), tcDatHor},
    {"Competencia", NFSE_CAMPO(Competencia), tcDat},
};

// The rate is read with four places, and every other value with two.
const TTabelaLeitura<TValores> kValoresNotaJson{
    {"ValorServicos", NFSE_CAMPO(ValorServicos), tcDe2},
    {"ValorDeducoes", NFSE_CAMPO(ValorDeducoes), tcDe2},
    {"ValorPis", NFSE_CAMPO(ValorPis), tcDe2},
    {"ValorCofins", NFSE_CAMPO(ValorCofins), tcDe2},
    {"ValorInss", NFSE_CAMPO(ValorInss), tcDe2},
    {"ValorIr", NFSE_CAMPO(ValorIr), tcDe2},
    {"ValorCsll", NFSE_CAMPO(ValorCsll), tcDe2},
    {"OutrasRetencoes", NFSE_CAMPO(OutrasRetencoes), tcDe2},
    {"DescontoIncondicionado", NFSE_CAMPO(DescontoIncondicionado), tcDe2},
    {"DescontoCondicionado", NFSE_CAMPO(DescontoCondicionado), tcDe2},
    {"BaseCalculo", NFSE_CAMPO(BaseCalculo), tcDe2},
    {"Aliquota", NFSE_CAMPO(Aliquota), tcDe4},
    {"ValorIss", NFSE_CAMPO(ValorIss), tcDe2},
    {"ValorTotalTributos", NFSE_CAMPO(ValorTotalTributos), tcDe2},
};

// Name and contact of the provider or the taker (the same members).
template <class Parte>
const TTabelaLeitura<Parte> kParte{
    {"RazaoSocial", NFSE_CAMPO(RazaoSocial)},
    {"NomeFantasia", NFSE_CAMPO(NomeFantasia)},
    {"Contato/Telefone", NFSE_CAMPO(Contato.Telefone)},
    {"Contato/Email", NFSE_CAMPO(Contato.Email)},
};

// Unlike the note's, the RPS's "DataEmissao" is read as a date without time.
const TTabelaLeitura<TNFSe> kRpsNotaJson{
    {"DataEmissao", NFSE_CAMPO(DataEmissaoRps), tcDat},
    {"Numero", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"Serie", NFSE_CAMPO(IdentificacaoRps.Serie)},
};

const TTabelaLeitura<TEndereco> kEnderecoNotaJson{
    {"Logradouro", NFSE_CAMPO(Endereco)}, {"Numero", NFSE_CAMPO(Numero)}, {"Complemento", NFSE_CAMPO(Complemento)},
    {"Bairro", NFSE_CAMPO(Bairro)},       {"Cep", NFSE_CAMPO(CEP)},
};

}  // namespace

const leitura::TTabelaLeitura<TNFSe>& CamposNotaJson() { return kNfseNotaJson; }
const leitura::TTabelaLeitura<TValores>& CamposValoresJson() { return kValoresNotaJson; }

const leitura::TTabelaLeitura<TNFSe>& CamposRpsJson() { return kRpsNotaJson; }
// The same template instantiated for the provider and, below, for the taker.
const leitura::TTabelaLeitura<TDadosPrestador>& CamposPrestadorJson() { return kParte<TDadosPrestador>; }
const leitura::TTabelaLeitura<TDadosTomador>& CamposTomadorJson() { return kParte<TDadosTomador>; }
const leitura::TTabelaLeitura<TEndereco>& CamposEnderecoJson() { return kEnderecoNotaJson; }

std::string DocumentoJson(const std::string& ATexto, std::size_t ATamanho) {
  // For example, "12.345.678/0001-90" with size 14 gives "12345678000190", and "123" with size 11
  // gives "00000000123".
  return campos::ZerosAEsquerda(util::Digitos(ATexto), ATamanho);
}

void ConfigurarLeiauteJson(TVORuNFSeProvider& AProvedor) {
  TConfigGeral& g = AProvedor.ConfigGeral();
  g.ConsultaNFSe = false;
  // One chained assignment sets all six format members to JSON.
  g.FormatoArqEnvio = g.FormatoArqRetorno = g.FormatoArqEnvioSoap = g.FormatoArqRetornoSoap = g.FormatoArqRecibo =
      g.FormatoArqNota = TFormatoArq::tfaJson;
  g.Autenticacao.RequerCertificado = false;
  AProvedor.SetXmlNameSpace("");
  AProvedor.ConfigSchemas().Validar = false;
}

}  // namespace nfse
