/*
 * Reads SigISS texts into the shared TNFSe in three shapes chosen by TipoDoDocumento: an issue
 * request read as an RPS from "DadosPrestador" and "DescricaoRps", a consulted note from
 * "DadosNota", and a 1.03 mirror under "Nfse". Each reader fills the plain fields through
 * name-to-field tables, then derives what its shape lacks, such as the service values of a note
 * from ValoresNfse or the net value from the withholdings. Dates arrive in several forms, so
 * DataRfc822 and DataRps convert them with fixed fallbacks.
 */
#include "nfse/providers/proprios/SigISSLerXml.h"

#include <cstdlib>

#include "dfe/core/TextoFiscal.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

using campos::Filho;
using campos::Texto;
using dfe::TVORuTipoCampo;
using leitura::LerCampos;
using leitura::TTabelaLeitura;

namespace {

using enum TVORuTipoCampo;

// Applied to both "DadosPrestador" and "DescricaoRps", the latter last.
const TTabelaLeitura<TNFSe> kPrestadorRps{
    {"crc", NFSE_CAMPO(Prestador.crc)},
    {"crc_estado", NFSE_CAMPO(Prestador.crc_estado)},
    {"cnpj", NFSE_CAMPO(Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"aliquota_simples", NFSE_CAMPO(Servico.Valores.AliquotaSN), tcDe2},
};

// The amounts here are read with four decimals; "id_sis_legado" and the city of the service are
// integers.
const TTabelaLeitura<TNFSe> kDescricaoRps{
    {"ccm", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"id_sis_legado", NFSE_CAMPO(id_sis_legado), tcInt},
    {"codigo_cidade_local_servico", NFSE_CAMPO(Servico.MunicipioIncidencia), tcInt},
    {"cod_outro_municipio", NFSE_CAMPO(Servico.CodigoMunicipio)},
    {"valor", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe4},
    {"base", NFSE_CAMPO(Servico.Valores.BaseCalculo), tcDe4},
    {"valor_inss", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe4},
    {"valor_ir", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe4},
    {"valor_pis", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe4},
    {"valor_cofins", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe4},
    {"valor_csll", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe4},
    {"tomador_cnpj", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"tomador_ie", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoEstadual)},
    {"tomador_im", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"tomador_email", NFSE_CAMPO(Tomador.Contato.Email)},
    {"tomador_fone", NFSE_CAMPO(Tomador.Contato.Telefone)},
    {"tomador_razao", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"tomador_fantasia", NFSE_CAMPO(Tomador.NomeFantasia)},
    {"tomador_endereco", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"tomador_numero", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"tomador_complemento", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"tomador_bairro", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"tomador_CEP", NFSE_CAMPO(Tomador.Endereco.CEP)},
    {"tomador_cod_cidade", NFSE_CAMPO(Tomador.Endereco.CodigoMunicipio)},
    {"rps_num", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"rps_serie", NFSE_CAMPO(IdentificacaoRps.Serie)},
};

// "valor" lands in ValoresNfse.ValorLiquidoNfse, and LerXmlNfse later copies it to the service
// value and the base.
const TTabelaLeitura<TNFSe> kNotaSigISS{
    {"id_sis_legado", NFSE_CAMPO(id_sis_legado), tcInt},
    {"autenticidade", NFSE_CAMPO(CodigoVerificacao)},
    {"nota", NFSE_CAMPO(Numero)},
    {"valor", NFSE_CAMPO(ValoresNfse.ValorLiquidoNfse), tcDe2},
    {"base", NFSE_CAMPO(ValoresNfse.BaseCalculo), tcDe2},
    {"aliquota_atividade", NFSE_CAMPO(ValoresNfse.Aliquota), tcDe2},
    {"iss", NFSE_CAMPO(ValoresNfse.ValorIss), tcDe2},
    {"servico", NFSE_CAMPO(Servico.ItemListaServico)},
    {"prestador_razao", NFSE_CAMPO(Prestador.RazaoSocial)},
    {"prestador_endereco", NFSE_CAMPO(Prestador.Endereco.Endereco)},
    {"prestador_numero", NFSE_CAMPO(Prestador.Endereco.Numero)},
    {"prestador_complemento", NFSE_CAMPO(Prestador.Endereco.Complemento)},
    {"prestador_bairro", NFSE_CAMPO(Prestador.Endereco.Bairro)},
    {"prestador_cidade", NFSE_CAMPO(Prestador.Endereco.xMunicipio)},
    {"prestador_estado", NFSE_CAMPO(Prestador.Endereco.UF)},
    {"prestador_cep", NFSE_CAMPO(Prestador.Endereco.CEP)},
    {"prestador_email", NFSE_CAMPO(Prestador.Contato.Email)},
    {"razao_tomador", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"cnpj_tomador", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"endereco_tomador", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"numero_tomador", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"complemento_tomador", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"bairro_tomador", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"cidade_tomador", NFSE_CAMPO(Tomador.Endereco.xMunicipio)},
    {"estado_tomador", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"cep_tomador", NFSE_CAMPO(Tomador.Endereco.CEP)},
    {"email_tomador", NFSE_CAMPO(Tomador.Contato.Email)},
};

// The reception time and the emission date both come from "DataEmissao".
const TTabelaLeitura<TNFSe> kIdentificacaoEspelho{
    {"DataEmissao", NFSE_CAMPO(dhRecebimento), TVORuTipoCampo::tcDat},
    {"DataEmissao", NFSE_CAMPO(DataEmissao), TVORuTipoCampo::tcDat},
    {"Numero", NFSE_CAMPO(Numero)},
    {"CodigoVerificacao", NFSE_CAMPO(CodigoVerificacao)},
};

const TTabelaLeitura<TNFSe> kPrestadorEspelho{
    {"PrestadorRazaoSocial", NFSE_CAMPO(Prestador.RazaoSocial)},
    {"PrestadorNomeFantasia", NFSE_CAMPO(Prestador.NomeFantasia)},
    {"PrestadorInscricaoMunicipal", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"PrestadorCnpj", NFSE_CAMPO(Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"PrestadorInscricaoEstadual", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoEstadual)},
    {"PrestadorEndereco", NFSE_CAMPO(Prestador.Endereco.Endereco)},
    {"PrestadorNumero", NFSE_CAMPO(Prestador.Endereco.Numero)},
    {"PrestadorComplemento", NFSE_CAMPO(Prestador.Endereco.Complemento)},
    {"PrestadorBairro", NFSE_CAMPO(Prestador.Endereco.Bairro)},
    {"PrestadorCodigoMunicipio", NFSE_CAMPO(Prestador.Endereco.CodigoMunicipio)},
    {"PrestadorUf", NFSE_CAMPO(Prestador.Endereco.UF)},
    {"PrestadorCep", NFSE_CAMPO(Prestador.Endereco.CEP)},
};

// "ValorLiquidoNfse" fills both the note's net value and the service's net value.
const TTabelaLeitura<TNFSe> kValoresEspelho{
    {"ValorLiquidoNfse", NFSE_CAMPO(ValoresNfse.ValorLiquidoNfse), tcDe2},
    {"BaseCalculo", NFSE_CAMPO(ValoresNfse.BaseCalculo), tcDe2},
    {"Aliquota", NFSE_CAMPO(ValoresNfse.Aliquota), tcDe2},
    {"ValorIss", NFSE_CAMPO(ValoresNfse.ValorIss), tcDe2},
    {"ValorServicos", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe2},
    {"ValorIr", NFSE_CAMPO(Servico.Valores.ValorIr), tcDe2},
    {"ValorPis", NFSE_CAMPO(Servico.Valores.ValorPis), tcDe2},
    {"ValorCofins", NFSE_CAMPO(Servico.Valores.ValorCofins), tcDe2},
    {"ValorCsll", NFSE_CAMPO(Servico.Valores.ValorCsll), tcDe2},
    {"ValorInss", NFSE_CAMPO(Servico.Valores.ValorInss), tcDe2},
    {"ValorLiquidoNfse", NFSE_CAMPO(Servico.Valores.ValorLiquidoNfse), tcDe2},
};

// The taker's trade name repeats its corporate name; both come from "TomadorRazaoSocial".
const TTabelaLeitura<TNFSe> kTomadorEspelho{
    {"TomadorRazaoSocial", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"TomadorRazaoSocial", NFSE_CAMPO(Tomador.NomeFantasia)},
    {"TomadorCpfCnpj", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"TomadorInscricaoEstadual", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoEstadual)},
    {"TomadorInscricaoMunicipal", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"TomadorEndereco", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"TomadorNumero", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"TomadorComplemento", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"TomadorBairro", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"TomadorCep", NFSE_CAMPO(Tomador.Endereco.CEP)},
    {"TomadorCodigoMunicipio", NFSE_CAMPO(Tomador.Endereco.CodigoMunicipio)},
    {"TomadorUf", NFSE_CAMPO(Tomador.Endereco.UF)},
};

// The month of an English or Portuguese month name (its first three
// letters, letter case ignored); 0 for any other word.
int MesPorNome(std::string palavra) {
  static const char* const kMeses[][2] = {{"jan", "jan"}, {"feb", "fev"}, {"mar", "mar"}, {"apr", "abr"},
                                          {"may", "mai"}, {"jun", "jun"}, {"jul", "jul"}, {"aug", "ago"},
                                          {"sep", "set"}, {"oct", "out"}, {"nov", "nov"}, {"dec", "dez"}};
  // Only the first three letters count: "Março" and "March" give 3, "Sept" gives 9, and "de" is
  // too short and gives 0.
  if (palavra.size() < 3) return 0;
  palavra = platform::LowerCase(palavra.substr(0, 3));
  for (int i = 0; i < 12; ++i)
    if (palavra == kMeses[i][0] || palavra == kMeses[i][1]) return i + 1;
  return 0;
}

// The RPS date of its three texts, day/month/year; today when they make no
// date.
TDateTime DataRps(const dfe::TVORuXmlNode* ANo) {
  const std::string dia = Texto(ANo, "rps_dia"), mes = Texto(ANo, "rps_mes"), ano = Texto(ANo, "rps_ano");
  TDateTime data = 0;
  using dfe::util::TextoSoDeDigitos;
  // All three texts must be digits only, at most 2, 2 and 4 characters long, and must form a real
  // date; day 31 of month 2 fails to encode and gives today.
  if (TextoSoDeDigitos(dia) && TextoSoDeDigitos(mes) && TextoSoDeDigitos(ano) && dia.size() <= 2 && mes.size() <= 2 &&
      ano.size() <= 4 &&
      platform::TryEncodeDate(std::atoi(ano.c_str()), std::atoi(mes.c_str()), std::atoi(dia.c_str()), data))
    return data;
  return platform::Date();
}

}  // namespace

TDateTime TNFSeR_SigISS::DataRfc822(const std::string& ATexto) {
  const std::string texto = platform::Trim(ATexto);
  TDateTime data = 0;
  // The year-first ("yyyy-mm-dd") and day-first ("dd/mm/yyyy") forms are tried by exact shape;
  // NumeroPorPosicao counts positions from 1.
  if (texto.size() == 10 && texto[4] == '-' && texto[7] == '-' &&
      platform::TryEncodeDate(campos::NumeroPorPosicao(texto, 1, 4), campos::NumeroPorPosicao(texto, 6, 2),
                              campos::NumeroPorPosicao(texto, 9, 2), data))
    return data;
  if (texto.size() == 10 && texto[2] == '/' && texto[5] == '/' &&
      platform::TryEncodeDate(campos::NumeroPorPosicao(texto, 7, 4), campos::NumeroPorPosicao(texto, 4, 2),
                              campos::NumeroPorPosicao(texto, 1, 2), data))
    return data;
  int dia = 0, mes = 0, ano = 0;
  // Otherwise each word is classified, with hyphens read as spaces. The first number from 1 to 31
  // is the day; a later number is the year once a month name was seen or when it exceeds 12; a
  // month word sets the month.
  for (const std::string& bruta : platform::SplitString(platform::ReplaceAll(ATexto, "-", " "), " ")) {
    const std::string palavra = platform::Trim(bruta);
    if (palavra.empty()) continue;
    if (dfe::util::TextoSoDeDigitos(palavra)) {
      const int n = std::atoi(palavra.c_str());
      if (dia == 0 && n >= 1 && n < 32) dia = n;
      else if (ano == 0 && (mes != 0 || n > 12)) ano = n;
    } else if (const int m = MesPorNome(palavra)) {
      mes = m;
    }
  }
  // Parts never found default to year 1980, January and day 1; a combination that cannot be
  // encoded gives 1 January 1980.
  if (!platform::TryEncodeDate(ano ? ano : 1980, mes ? mes : 1, dia ? dia : 1, data)) data = platform::EncodeDate(1980, 1, 1);
  return data;
}

TtpXML TNFSeR_SigISS::TipoDoDocumento(const std::string& AXml) const {
  // "GerarNota" contains "Nota", so the issue request must be tested first or it would read as a
  // note.
  if (AXml.find("GerarNota") != std::string::npos) return TtpXML::txmlRPS;
  // A mirror before a note record: a mirror's texts may hold the word
  // "Nota", and read as a record it would lose every field.
  if (AXml.find("EspelhoNfse") != std::string::npos) return TtpXML::txmlEspelho;
  // Any other text containing "Nota" is a consulted note; a text with none of the three words is
  // treated as an RPS.
  if (AXml.find("Nota") != std::string::npos) return TtpXML::txmlNFSe;
  return TtpXML::txmlRPS;
}

bool TNFSeR_SigISS::LerXmlRps(const dfe::TVORuXmlNode* ARaiz) {
  // The base reads every kind but a note as an RPS.
  if (tpXML == TtpXML::txmlEspelho) return LerXmlEspelho(ARaiz);
  LerDadosPrestador(Filho(ARaiz, "DadosPrestador"));
  LerDescricaoRps(Filho(ARaiz, "DescricaoRps"));
  return true;
}

void TNFSeR_SigISS::LerDadosPrestador(const dfe::TVORuXmlNode* ANo) { LerCampos(ANo, NFSe(), kPrestadorRps); }

void TNFSeR_SigISS::LerDescricaoRps(const dfe::TVORuXmlNode* ANo) {
  if (!ANo) return;
  TNFSe& n = NFSe();
  // Provider fields may also sit inside "DescricaoRps", so the provider table is applied again
  // before the RPS table.
  LerCampos(ANo, n, kPrestadorRps);
  LerCampos(ANo, n, kDescricaoRps);
  bool ok = false;
  n.SituacaoTrib = Provider().StrToSituacaoTrib(ok, Texto(ANo, "situacao"));
  n.Servico.Discriminacao = ComQuebras(Texto(ANo, "descricaoNF"));
  LerItensDiscriminacao(n.Servico.Discriminacao);
  // The service code is the integer read, written back with std::to_string.
  n.Servico.CodigoTributacaoMunicipio = std::to_string(campos::Inteiro(ANo, "servico"));
  // The provider turns the "situacao" and "tomador_tipo" texts into its enumerations.
  n.Tomador.IdentificacaoTomador.Tipo = Provider().StrToTipoPessoa(ok, Texto(ANo, "tomador_tipo"));
  BuscarMunicipio(n.Tomador.Endereco);
  // The RPS date comes from its separate day, month and year elements.
  n.DataEmissaoRps = DataRps(ANo);
}

bool TNFSeR_SigISS::LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) {
  const dfe::TVORuXmlNode* no = Filho(ARaiz, "DadosNota");
  // The stored consult text is the whole reply root, so "DadosNota" is looked for first, and the
  // root itself is read when it is absent.
  if (!no) no = ARaiz;
  TNFSe& n = NFSe();
  TValores& v = n.Servico.Valores;
  // The status starts as normal, and the reception time is the moment of reading, since the table
  // does not fill it.
  n.SituacaoNfse = TStatusNFSe::snNormal;
  n.dhRecebimento = platform::Now();
  LerCampos(no, n, kNotaSigISS);
  // Only the first 11 characters of each date text are parsed, and DataRfc822 then trims them.
  n.DataEmissao = DataRfc822(Texto(no, "dt_conversao").substr(0, 11));
  n.DataEmissaoRps = DataRfc822(Texto(no, "emissao_rps").substr(0, 11));
  n.Link = platform::ReplaceAll(Texto(no, "LinkImpressao"), "&amp;", "&");
  const std::string status = Texto(no, "StatusNFe");
  // "Cancelada" or "2" cancels the note; any other status keeps it normal.
  if (status == "Cancelada" || status == "2") n.SituacaoNfse = TStatusNFSe::snCancelado;
  // Only "NAO" means not opting for Simples Nacional; a missing element reads as opting.
  n.OptanteSimplesNacional = Texto(no, "OpcaoSimples") == "NAO" ? TnfseSimNao::snNao : TnfseSimNao::snSim;
  n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
  n.Servico.Discriminacao = ComQuebras(Texto(no, "descricao"));
  LerItensDiscriminacao(n.Servico.Discriminacao);
  // The note's single amount becomes both the service value and the calculation base; the rate and
  // the ISS are copied from the note values.
  v.ValorServicos = n.ValoresNfse.ValorLiquidoNfse;
  v.BaseCalculo = v.ValorServicos;
  v.Aliquota = n.ValoresNfse.Aliquota;
  v.ValorIss = n.ValoresNfse.ValorIss;
  const std::string retido = Texto(no, "ISSRetido");
  // Any "ISSRetido" other than "NAO", empty included, marks the ISS as withheld, and that same
  // text is read as the withheld amount.
  if (retido == "NAO") {
    v.IssRetido = TnfseSituacaoTributaria::stNormal;
  } else {
    v.IssRetido = TnfseSituacaoTributaria::stRetencao;
    v.ValorIssRetido = campos::Decimal(no, "ISSRetido");
  }
  // Example: services 1000, PIS 6.50, COFINS 30 and the other federal withholdings at 0 give
  // 36.50; with a withheld ISS of 20 and no deductions or discounts, the net value is 1000 − 56.50
  // = 943.50.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorLiquidoNfse = v.ValorServicos - (v.RetencoesFederais + v.ValorDeducoes + v.ValorIssRetido +
                                          v.DescontoCondicionado + v.DescontoIncondicionado);
  // The total ignores the withholdings and subtracts only the discounts.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  return true;
}

bool TNFSeR_SigISS::LerXmlEspelho(const dfe::TVORuXmlNode* ARaiz) {
  const dfe::TVORuXmlNode* nfse = Filho(ARaiz, "Nfse");
  // A missing "Nfse" or "DadosNfse" ends the read with success and the fields filled so far.
  if (!nfse) return true;
  TNFSe& n = NFSe();
  TValores& v = n.Servico.Valores;
  if (const dfe::TVORuXmlNode* id = Filho(nfse, "IdentificacaoNfse")) {
    LerCampos(id, n, kIdentificacaoEspelho);
    n.Link = platform::ReplaceAll(Texto(id, "LinkImpressao"), "&amp;", "&");
    // Inside the identification, only status "1" is normal; any other value, missing included, is
    // cancelled.
    n.SituacaoNfse = Texto(id, "StatusNfse") == "1" ? TStatusNFSe::snNormal : TStatusNFSe::snCancelado;
  }
  const dfe::TVORuXmlNode* d = Filho(nfse, "DadosNfse");
  if (!d) return true;
  LerCampos(d, n, kPrestadorEspelho);
  // The municipality lookup runs after each address is read: first the provider's, later the
  // taker's.
  BuscarMunicipio(n.Prestador.Endereco);
  LerCampos(d, n, kValoresEspelho);
  n.Servico.Discriminacao = ComQuebras(Texto(d, "Discriminacao"));
  LerItensDiscriminacao(n.Servico.Discriminacao);
  // The service value comes from the values table; the base, rate and ISS are copied from the note
  // values.
  v.BaseCalculo = n.ValoresNfse.BaseCalculo;
  v.Aliquota = n.ValoresNfse.Aliquota;
  v.ValorIss = n.ValoresNfse.ValorIss;
  // Only "false" means the ISS is not withheld; any other text, missing included, is a retention.
  v.IssRetido = Texto(d, "IssRetido") == "false" ? TnfseSituacaoTributaria::stNormal
                                                  : TnfseSituacaoTributaria::stRetencao;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  LerCampos(d, n, kTomadorEspelho);
  BuscarMunicipio(n.Tomador.Endereco);
  n.OutrasInformacoes = ComQuebras(Texto(d, "Observacoes"));
  // Here only "true" means opting for Simples Nacional, while the note reader treats only "NAO" as
  // not opting.
  n.OptanteSimplesNacional = Texto(d, "OptanteSimplesNacional") == "true" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  return true;
}

}  // namespace nfse
