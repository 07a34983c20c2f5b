/*
 * Implements the eGoverneISS provider: a SOAP 1.1 dialect whose operations wrap their message in
 * "tem:request", a reader and writer for the "eis:NotaFiscal" record, and the reply handling.
 * GerarMsgDadosEmitir sends the written record alone, or wraps it into a batch with the access key
 * and contact e-mail. TratarRetornoEmitir keeps the batch code found in the first alert in
 * FPCodigoLote, and PrepararConsultaLoteRps uses it once and clears it. Every reply passes through
 * LerRetorno, which turns a SOAP fault into "X999" or reads each result element as an error or
 * alert before the operation's own reading.
 */
#include "nfse/providers/proprios/eGoverneISS.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "nfse/providers/proprios/TextoProprio.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using dfe::TVORuTipoCampo;
using dfe::TVORuXmlNode;
using leitura::TTabelaLeitura;
using proprio::Campo;

// The service namespace (which begins every SOAP action) and the data
// contracts of the service's messages.
constexpr const char* kNameSpaceServicoeGoverneISS = "http://tempuri.org/";
// Prefix of the three data-contract namespaces (Mensagem, Prestador, Contribuinte) declared both
// in the envelope and by the writer.
constexpr const char* kContratos = "http://schemas.datacontract.org/2004/07/";

// The message as it is in "tem:request" of the operation's element; the
// answer is the whole body.
TServicoNFSe ServicoeGoverneISS(const std::string& AOperacao) {
  return {.Acao = std::string(kNameSpaceServicoeGoverneISS) + "INotaFiscalEletronicaServico/" + AOperacao,
          .Corpo = "<tem:" + AOperacao + "><tem:request>{dados}</tem:request></tem:" + AOperacao + ">",
          .Namespaces = {"xmlns:tem=\"" + std::string(kNameSpaceServicoeGoverneISS) + "\"",
                         "xmlns:eis=\"" + std::string(kContratos) + "Eissnfe.Negocio.WebServices.Mensagem\"",
                         "xmlns:eis1=\"" + std::string(kContratos) + "Eissnfe.Dominio.DataTransferObject.Prestador\"",
                         "xmlns:eis2=\"" + std::string(kContratos) +
                             "Eissnfe.Dominio.DataTransferObject.Contribuinte\""}};
}

// Both tmRecepcionar and tmGerar issue notes: the first through the batch operation
// "EmitirEmLote", the second through single "Emitir".
const TDialetoWebNFSe kWebeGoverneISS{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmRecepcionar, ServicoeGoverneISS("EmitirEmLote")},
                 {TMetodo::tmGerar, ServicoeGoverneISS("Emitir")},
                 {TMetodo::tmConsultarLote, ServicoeGoverneISS("ConsultarLote")},
                 {TMetodo::tmCancelarNFSe, ServicoeGoverneISS("Cancelar")}},
    .Limpezas = {&limpeza::RetirarPrefixosPadrao},
};

// The asynchronous batch is the default send mode, and single issue is offered too. There is no
// consult of notes, and the batch consult uses the batch number.
const TConfiguracaoDialetoNFSe kConfiguracaoeGoverneISS{
    .Prefixo = "eis",
    .Identificador = "",
    .ModoEnvio = TmodoEnvio::meLoteAssincrono,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                .EnviarUnitario = true,
                                                .ConsultarLote = true,
                                                .CancelarNfse = true},
    .Particularidades = TVORuNFSeParticularidades{.PermiteTagOutrasInformacoes = true},
    .Autenticacao = TVORuNFSeAutenticacao{.RequerChaveAcesso = true},
    .ConsultaNFSe = false,
    .UsarNumLoteConsLote = true,
    .ValidarSchemas = false,
};

// Every money value is read with two decimals. Only the rate uses four, matching the writer's
// FormatarDecimal(v.Aliquota, 4).
constexpr auto kDe2eGoverneISS = TVORuTipoCampo::tcDe2;
// Maps tag to field for the record's direct children. The four "...PrestacaoServico" tags go into
// the Prestador's address.
const TTabelaLeitura<TNFSe> kRpseGoverneISS{
    {"Atividade", NFSE_CAMPO(Servico.CodigoTributacaoMunicipio)},
    {"Aliquota", NFSE_CAMPO(Servico.Valores.Aliquota), TVORuTipoCampo::tcDe4},
    {"Valor", NFSE_CAMPO(Servico.Valores.ValorServicos), kDe2eGoverneISS},
    {"ValorCSLL", NFSE_CAMPO(Servico.Valores.ValorCsll), kDe2eGoverneISS},
    {"ValorCOFINS", NFSE_CAMPO(Servico.Valores.ValorCofins), kDe2eGoverneISS},
    {"ValorDeducao", NFSE_CAMPO(Servico.Valores.ValorDeducoes), kDe2eGoverneISS},
    {"ValorINSS", NFSE_CAMPO(Servico.Valores.ValorInss), kDe2eGoverneISS},
    {"ValorIR", NFSE_CAMPO(Servico.Valores.ValorIr), kDe2eGoverneISS},
    {"ValorOutrosImpostos", NFSE_CAMPO(Servico.Valores.OutrasRetencoes), kDe2eGoverneISS},
    {"ValorPisPasep", NFSE_CAMPO(Servico.Valores.ValorPis), kDe2eGoverneISS},
    {"EnderecoPrestacaoServico", NFSE_CAMPO(Prestador.Endereco.Endereco)},
    {"CEPPrestacaoServico", NFSE_CAMPO(Prestador.Endereco.CEP)},
    {"CidadePrestacaoServico", NFSE_CAMPO(Prestador.Endereco.xMunicipio)},
    {"EstadoPrestacaoServico", NFSE_CAMPO(Prestador.Endereco.UF)},
};
// Only name, municipal registration and e-mail come from this table. LerTomador reads the
// document, telephone and address by code.
const TTabelaLeitura<TNFSe> kTomadoreGoverneISS{
    {"Nome", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"InscricaoMunicipal", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"Email", NFSE_CAMPO(Tomador.Contato.Email)},
};
// Read from the "Endereco" child of "Tomador".
const TTabelaLeitura<TEndereco> kEnderecoTomadoreGoverneISS{
    {"Bairro", NFSE_CAMPO(Bairro)},           {"CEP", NFSE_CAMPO(CEP)},
    {"Cidade", NFSE_CAMPO(xMunicipio)},       {"Complemento", NFSE_CAMPO(Complemento)},
    {"Estado", NFSE_CAMPO(UF)},               {"Logradouro", NFSE_CAMPO(Endereco)},
    {"Numero", NFSE_CAMPO(Numero)},           {"Pais", NFSE_CAMPO(xPais)},
    {"TipoLogradouro", NFSE_CAMPO(TipoLogradouro)},
};

// Links arrive with "&amp;" still escaped. For example, "a?x=1&amp;y=2" becomes "a?x=1&y=2".
std::string SemAmpEscapadoeGoverneISS(const std::string& ATexto) { return platform::ReplaceAll(ATexto, "&amp;", "&"); }

// The last 20 characters of a text.
std::string Final20(const std::string& ATexto) {
  // A 27-character text keeps its characters 7 to 26. A text of 20 characters or fewer is returned
  // whole.
  return ATexto.size() > 20 ? ATexto.substr(ATexto.size() - 20) : ATexto;
}

}  // namespace

// ---- Reader and writer -----------------------------------------------------------------------------

bool TNFSeR_eGoverneISS::LerXmlNfse(const TVORuXmlNode* ANode) {
  // A note gives only its link. A null node still reports success.
  if (ANode) LerCampoLink();
  return true;
}

bool TNFSeR_eGoverneISS::LerXmlRps(const TVORuXmlNode* ANode) {
  // A missing record is not a failure: the note is left unchanged and true is returned.
  if (!ANode) return true;
  TNFSe& n = NFSe();
  // Only the exact text "true" marks homologation. Any other value, or no element, leaves the note
  // as production.
  n.Producao = Texto(ANode, "Homologacao") == "true" ? TnfseSimNao::snNao : TnfseSimNao::snSim;
  n.OutrasInformacoes = ComQuebras(Texto(ANode, "InformacoesAdicionais"));
  leitura::LerCampos(ANode, n, kRpseGoverneISS);
  TValores& v = n.Servico.Valores;
  // Computed after the table has filled the five taxes, so it must stay after LerCampos. For
  // example, PIS 1.00 + COFINS 3.00 + INSS 0 + IR 1.50 + CSLL 1.00 gives 6.50. OutrasRetencoes is
  // not part of the sum.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  LerTomador(Filho(ANode, "Tomador"));
  // Runs after the address is read, so an explicit "false" overrides any "Pais" read. Any other
  // value keeps the country as read.
  if (Texto(ANode, "TomadorEstrangeiro") == "false") n.Tomador.Endereco.xPais = "BRASIL";
  return true;
}

void TNFSeR_eGoverneISS::LerTomador(const TVORuXmlNode* ANode) {
  if (!ANode) return;
  TNFSe& n = NFSe();
  leitura::LerCampos(ANode, n, kTomadoreGoverneISS);
  std::string documento = Texto(ANode, "CNPJ");
  // CNPJ wins. CPF is used only when CNPJ is empty or absent.
  if (documento.empty()) documento = Texto(ANode, "CPF");
  n.Tomador.IdentificacaoTomador.CpfCnpj = documento;
  // Area code and number are joined with no separator, so "11" and "55551234" give "1155551234".
  n.Tomador.Contato.Telefone = Texto(ANode, "DDD") + Texto(ANode, "Telefone");
  LerEnderecoTomador(ANode);
}

void TNFSeR_eGoverneISS::LerEnderecoTomador(const TVORuXmlNode* ANode) {
  leitura::LerCampos(Filho(ANode, "Endereco"), NFSe().Tomador.Endereco, kEnderecoTomadoreGoverneISS);
}

bool TNFSeW_eGoverneISS::GerarXml() {
  const TNFSe& n = NFSe();
  const TValores& v = n.Servico.Valores;
  const TDadosTomador& t = n.Tomador;
  // Digits only. Exactly 14 digits give a "CNPJ" element; any other length, empty included, gives
  // "CPF".
  const std::string documento = util::Digitos(t.IdentificacaoTomador.CpfCnpj);
  auto c = [](const std::string& nome, const std::string& valor) { return Campo("eis1:" + nome, valor); };
  auto valor = [](double x) { return dfe::FormatarDecimal(x, 2); };
  const TEndereco& e = t.Endereco;
  // Elements run in alphabetical order at each level. "Homologacao" is "true" exactly when
  // Producao is snNao, the reader's inverse. "TomadorEstrangeiro" is "false" when the country is
  // empty or "BRASIL".
  Conteudo =
      "<eis:NotaFiscal xmlns:eis=\"" + std::string(kContratos) + "Eissnfe.Negocio.WebServices.Mensagem\" xmlns:eis1=\"" +
      kContratos + "Eissnfe.Dominio.DataTransferObject.Prestador\">" +
      c("Aliquota", dfe::FormatarDecimal(v.Aliquota, 4)) + c("Atividade", n.Servico.CodigoTributacaoMunicipio) +
      c("Homologacao", n.Producao == TnfseSimNao::snNao ? "true" : "false") +
      c("InformacoesAdicionais", n.OutrasInformacoes) +
      "<eis1:Tomador>" + c(documento.size() == 14 ? "CNPJ" : "CPF", documento) + c("Email", t.Contato.Email) +
      "<eis1:Endereco>" + c("Bairro", e.Bairro) + c("CEP", util::Digitos(e.CEP)) + c("Cidade", e.xMunicipio) +
      c("Complemento", e.Complemento) + c("Estado", e.UF) + c("Logradouro", e.Endereco) + c("Numero", e.Numero) +
      c("Pais", e.xPais) + c("TipoLogradouro", e.TipoLogradouro) + "</eis1:Endereco>" +
      c("InscricaoMunicipal", t.IdentificacaoTomador.InscricaoMunicipal) + c("Nome", t.RazaoSocial) +
      "</eis1:Tomador>" + c("TomadorEstrangeiro", e.xPais.empty() || e.xPais == "BRASIL" ? "false" : "true") +
      c("Valor", valor(v.ValorServicos)) + c("ValorCOFINS", valor(v.ValorCofins)) +
      c("ValorCSLL", valor(v.ValorCsll)) + c("ValorDeducao", valor(v.ValorDeducoes)) +
      c("ValorINSS", valor(v.ValorInss)) + c("ValorIR", valor(v.ValorIr)) +
      c("ValorOutrosImpostos", valor(v.OutrasRetencoes)) + c("ValorPisPasep", valor(v.ValorPis)) +
      "</eis:NotaFiscal>";
  return true;
}

// ---- Provider --------------------------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProvidereGoverneISS::ConfiguracaoDialeto() const { return &kConfiguracaoeGoverneISS; }
const TDialetoWebNFSe* TVORuNFSeProvidereGoverneISS::DialetoWeb() const { return &kWebeGoverneISS; }

std::string TVORuNFSeProvidereGoverneISS::AjustarTagRps(const std::string& AXml) {
  // Keeps only the content of the first "NotaFiscal" element and rewraps it with the "eis" prefix.
  return "<eis:NotaFiscal>" + proprio::ConteudoDoElemento(AXml, "NotaFiscal") + "</eis:NotaFiscal>";
}

void TVORuNFSeProvidereGoverneISS::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  if (Response.ModoEnvio != TmodoEnvio::meLoteAssincrono) {
    Response.ArquivoEnvio = Params.Xml;
    return;
  }
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  // In a batch, the key and the contact e-mail come before the notes. Each "eis:NotaFiscal" tag,
  // opening and closing, is renamed "eis1:NotaFiscalLoteDTO" by plain text replacement.
  Response.ArquivoEnvio = "<eis:Notas>" + Campo("eis1:ChaveAutenticacao", e.WSChaveAcesso) +
                          Campo("eis1:EmailContato", e.DadosEmitente.Email) + "<eis1:Notas>" +
                          platform::ReplaceAll(Params.Xml, "eis:NotaFiscal", "eis1:NotaFiscalLoteDTO") +
                          "</eis1:Notas></eis:Notas>";
}

void TVORuNFSeProvidereGoverneISS::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  // The code kept from the last issue wins over the response's batch number. With neither, the
  // error is X111 and nothing is built.
  if (FPCodigoLote.empty()) FPCodigoLote = Response.NumeroLote;
  if (FPCodigoLote.empty()) {
    Response.Erros.NovoCodigo("X111");
    return;
  }
  Response.ArquivoEnvio = Campo("eis:ChaveAutenticacao", Owner().Configuracoes().Geral().Emitente.WSChaveAcesso) +
                          Campo("eis:CodigoLote", FPCodigoLote);
  // Cleared after use, so a later consult with no new issue falls back to Response.NumeroLote.
  FPCodigoLote.clear();
}

void TVORuNFSeProvidereGoverneISS::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const std::string& numero = Response.InfCancelamento.NumeroNFSe;
  // Without a note number the error is X108 and no message is built.
  if (numero.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  // The flag comes from the configured environment, not from any note.
  const bool homologacao = Owner().Configuracoes().WebServices().Ambiente() == dfe::TpcnTipoAmbiente::taHomologacao;
  Response.ArquivoEnvio = Campo("eis:ChaveAutenticacao", Owner().Configuracoes().Geral().Emitente.WSChaveAcesso) +
                          Campo("eis:Homologacao", homologacao ? "true" : "false") + Campo("eis:NumeroNota", numero);
}

void TVORuNFSeProvidereGoverneISS::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                       const std::string& AListTag, const std::string& AMessageTag) {
  // With an empty list tag, or no such child, the result elements are searched directly under the
  // root. A null root reads nothing.
  const TVORuXmlNode* lista = AListTag.empty() ? nullptr : Filho(RootNode, AListTag);
  if (!lista) lista = RootNode;
  if (!lista) return;
  for (const TVORuXmlNode* resultado : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    const std::string mensagem = Texto(resultado, "Mensagem");
    // Any "Erro" other than exactly "false", absence included, is an error. Its text falls back
    // from MensagemErro to Mensagem to a fixed text. With "false", only a non-empty Mensagem
    // becomes an alert.
    if (Texto(resultado, "Erro") != "false") {
      std::string texto = Texto(resultado, "MensagemErro");
      if (texto.empty()) texto = mensagem;
      if (texto.empty()) texto = "Ocorreu um erro, sem retorno do provedor";
      Response.Erros.New().Descricao = texto;
    } else if (!mensagem.empty()) {
      Response.Alertas.New().Descricao = mensagem;
    }
  }
}

template <class F>
void TVORuNFSeProvidereGoverneISS::LerRetorno(TNFSeWebserviceResponse& Response, const std::string& AResultado,
                                             F ALer) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(Response.ArquivoRetorno);
    TVORuXmlNode* raiz = doc.Root();
    // The whole reply is the answer: a SOAP fault in it is a failure of the
    // exchange, not a reply without messages.
    if (raiz && raiz->LocalName() == "Fault") {
      const std::string codigo = Texto(raiz, "faultcode"), texto = Texto(raiz, "faultstring");
      // For example, faultcode "s:Client" and faultstring "Bad" give "s:Client - Bad". Empty parts
      // become "999" and "Erro Desconhecido.". The return skips ALer and leaves Sucesso as it was.
      Response.Erros.NovoCodigo("X999", (codigo.empty() ? "999" : codigo) + " - " +
                                            (texto.empty() ? "Erro Desconhecido." : texto));
      return;
    }
    LerMensagensRetorno(raiz, Response, "", AResultado);
    // Set before ALer runs, so errors that ALer adds, such as a consulted note's MensagemErro, do
    // not change Sucesso.
    Response.Sucesso = Response.Erros.Count() == 0;
    ALer(raiz);
  });
}

void TVORuNFSeProvidereGoverneISS::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  // Cleared first, so a reply with no alert leaves no stale batch code for the next consult.
  FPCodigoLote.clear();
  const std::string resultado =
      Response.ModoEnvio == TmodoEnvio::meLoteAssincrono ? "EmitirEmLoteResult" : "EmitirResult";
  LerRetorno(Response, resultado, [&](const TVORuXmlNode* raiz) {
    if (Response.Alertas.Count() > 0) {
      // The batch code is the digits among the first alert's last 20 characters. "Lote recebido,
      // codigo 98765" keeps "cebido, codigo 98765", which gives "98765".
      Response.NumeroLote = util::Digitos(Final20(Response.Alertas.Items(0).Descricao));
      FPCodigoLote = Response.NumeroLote;
    }
    const TVORuXmlNode* no = Filho(raiz, resultado);
    if (!no) return;
    // Each generated note overwrites NumeroNota, CodigoVerificacao and Link, so after the loop
    // they hold the last note, while Resumos holds one row per note.
    for (const TVORuXmlNode* nota : no->Childrens().FindAllAnyNs("NotaFiscalGerada")) {
      Response.NumeroNota = Texto(nota, "Numero");
      Response.CodigoVerificacao = Texto(nota, "Autenticador");
      Response.Link = SemAmpEscapadoeGoverneISS(Texto(nota, "Link"));
      TNFSeResumoCollectionItem& resumo = Response.Resumos.New();
      resumo.NumeroNota = Response.NumeroNota;
      resumo.CodigoVerificacao = Response.CodigoVerificacao;
      resumo.Link = Response.Link;
    }
  });
}

void TVORuNFSeProvidereGoverneISS::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  LerRetorno(Response, "ConsultarLoteResult", [&](const TVORuXmlNode* raiz) {
    // With no "NotasGeradas" under "ConsultarLoteResult", only the messages LerRetorno read
    // remain.
    const TVORuXmlNode* notas = campos::Caminho(raiz, {"ConsultarLoteResult", "NotasGeradas"});
    if (!notas) return;
    for (const TVORuXmlNode* nota : notas->Childrens().FindAllAnyNs("NotaFiscalLoteGeradaDTO")) {
      const std::string erro = Texto(nota, "MensagemErro");
      // A note with MensagemErro adds an error but is still summarized.
      if (!erro.empty()) Response.Erros.New().Descricao = erro;
      Response.NumeroNota = Texto(nota, "Numero");
      Response.CodigoVerificacao = Texto(nota, "Autenticador");
      Response.Link = SemAmpEscapadoeGoverneISS(Texto(nota, "Link"));
      TNFSeResumoCollectionItem& resumo = Response.Resumos.New();
      resumo.NumeroNota = Response.NumeroNota;
      resumo.CodigoVerificacao = Response.CodigoVerificacao;
      resumo.Link = Response.Link;
    }
  });
}

void TVORuNFSeProvidereGoverneISS::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  // Cancellation needs only the fault check and the result messages.
  LerRetorno(Response, "CancelarResult", [](const TVORuXmlNode*) {});
}

}  // namespace nfse
