/*
 * Reads a note or an RPS given as JSON into the note model, and runs a REST provider whose bodies
 * are that JSON. LerXml chooses the kind. LerDocumento parses the text and passes the "DadosNfse"
 * or "DadosNota" object to LerDados, then the provider and taker readers, then LerServicos; the
 * provider comes before the taker because the taker's type compares its municipality with the
 * provider's. On the provider side, each Preparar method fills ArquivoEnvio or a path value, or
 * reports a missing input by an error code. Each reply reader parses the JSON under
 * campos::LerRetornoComGuarda and counts success as no error from LerErroJson.
 */
#include "nfse/providers/proprios/DadosNfseJson.h"

#include <cmath>

#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlTexto.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "nfse/providers/proprios/NotaJson.h"
#include "platform/Codepage.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using json::TextoJson;
using json::TJson;
using leitura::LerCampos;
using leitura::TTabelaLeitura;
using enum dfe::TVORuTipoCampo;

// ---- Reader tables ----

const TTabelaLeitura<TItemServicoCollectionItem> kItemDadosNfseJson{
    {"Unidade", NFSE_CAMPO(Unidade)},
    {"Quantidade", NFSE_CAMPO(Quantidade), tcDe6},
    {"ValorUnitario", NFSE_CAMPO(ValorUnitario), tcDe4},
};

// The object member at the path; nullptr when it is missing or no object.
const TJson* Objeto(const TJson& APai, std::string_view ACaminho) {
  const TJson* o = json::MembroJson(APai, ACaminho);
  return o && o->is_object() ? o : nullptr;
}

}  // namespace

// ---- Reader -------------------------------------------------------------------------------------------

bool TNFSeR_DadosNfseJson::LerXml() {
  // The line break setting is taken first because ComQuebras uses it for every text read below.
  FpQuebradeLinha = Provider().ConfigGeral().QuebradeLinha;
  if (Arquivo().empty()) throw dfe::EVORuDFeException("Arquivo Json não carregado.");
  LerParamsTabIni(true);
  // The kind is decided by a plain text search: any occurrence of "DadosNfse" in the file reads it
  // as a note, otherwise it is read as an RPS.
  const bool lido = Arquivo().find("DadosNfse") != std::string::npos ? LerJsonNfse(Arquivo()) : LerJsonRps(Arquivo());
  NFSe().tpXML = tpXML;
  return lido;
}

bool TNFSeR_DadosNfseJson::LerJsonNfse(const std::string& ATexto) { return LerDocumento(ATexto, true); }
bool TNFSeR_DadosNfseJson::LerJsonRps(const std::string& ATexto) { return LerDocumento(ATexto, false); }

bool TNFSeR_DadosNfseJson::LerDocumento(const std::string& ATexto, bool ANfse) {
  tpXML = ANfse ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
  // Accents are removed from the whole text before it is parsed.
  const TJson raiz = json::LerObjetoJson(campos::TextoSemAcentos(ATexto));
  const TJson* d = Objeto(raiz, ANfse ? "DadosNfse" : "DadosNota");
  // Without the top object nothing is read and false is returned.
  if (!d) return false;
  LerDados(*d, ANfse);
  // For an RPS only the provider's municipal registration is read, so the provider's address and
  // municipality are not set here.
  if (ANfse)
    LerPrestador(*d);
  else
    NFSe().Prestador.IdentificacaoPrestador.InscricaoMunicipal = TextoJson(*d, "Prestador/InscricaoMunicipal");
  LerTomador(*d);
  if (const TJson* rps = Objeto(*d, "Rps")) LerCampos(rps, NFSe(), CamposRpsJson());
  LerServicos(*d);
  return true;
}

void TNFSeR_DadosNfseJson::LerDados(const TJson& AObjeto, bool ANfse) {
  TNFSe& n = NFSe();
  n.Servico.CodigoMunicipio = TextoJson(AObjeto, "MunicipioPrestacao");
  if (!ANfse) {
    bool ok = false;
    n.NaturezaOperacao = StrToNaturezaOperacao(ok, TextoJson(AObjeto, "NaturezaOperacao"));
    if (const TJson* atividade = Objeto(AObjeto, "Atividade")) {
      n.Servico.CodigoTributacaoMunicipio = TextoJson(*atividade, "Codigo");
      n.Servico.CodigoCnae = TextoJson(*atividade, "CodigoCnae");
      n.Servico.ItemListaServico = TextoJson(*atividade, "CodigoLc116");
      // The service description is looked up only when DescreverItemListaServico allows it.
      if (DescreverItemListaServico())
        n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
    }
  } else {
    LerCampos(&AObjeto, n, CamposNotaJson());
    // Escaped ampersands in the link are turned back into "&".
    n.Link = platform::ReplaceAll(TextoJson(AObjeto, "LinkNfse"), "&amp;", "&");
    // The situation is read only when a "Cancelamento" object is present. A value of -8 gives
    // normal and -2 gives cancelled with its motive; any other value leaves SituacaoNfse as it
    // was.
    if (Objeto(AObjeto, "Cancelamento")) {
      n.Situacao = platform::StrToIntDef(TextoJson(AObjeto, "SituacaoNfse"), 0);
      if (n.Situacao == -8) n.SituacaoNfse = TStatusNFSe::snNormal;
      if (n.Situacao == -2) {
        n.SituacaoNfse = TStatusNFSe::snCancelado;
        n.MotivoCancelamento = TextoJson(AObjeto, "Motivo");
      }
    }
  }
  n.OutrasInformacoes = ComQuebras(TextoJson(AObjeto, "Observacoes"));
  const TJson* valores = Objeto(AObjeto, "Valores");
  // Without "Valores" no amounts, withholding or totals are set, although the observations above
  // are still kept.
  if (!valores) return;
  TValores& v = n.Servico.Valores;
  // The withholding flag is read from the parent object, not from "Valores", and only "N" means no
  // withholding.
  v.IssRetido = TextoJson(AObjeto, "IssRetido") == "N" ? TnfseSituacaoTributaria::stNormal
                                                       : TnfseSituacaoTributaria::stRetencao;
  LerCampos(valores, v, CamposValoresJson());
  n.ValorCredito = json::NumeroJson(*valores, "ValorCredito");
  leitura::CalcularTotais(v);
}

std::string TNFSeR_DadosNfseJson::ComQuebras(const std::string& ATexto) const {
  return campos::ComQuebras(ATexto, FpQuebradeLinha);
}

void TNFSeR_DadosNfseJson::LerEndereco(const TJson& APai, TEndereco& AEndereco) {
  const TJson* endereco = Objeto(APai, "Endereco");
  if (!endereco) return;
  LerCampos(endereco, AEndereco, CamposEnderecoJson());
  // The municipality name comes from the normalized code; the UF from that lookup is used only
  // when the address gives none.
  AEndereco.CodigoMunicipio = NormatizarCodigoMunicipio(TextoJson(*endereco, "Municipio"));
  std::string uf;
  AEndereco.xMunicipio = ObterNomeMunicipioUF(platform::StrToIntDef(AEndereco.CodigoMunicipio, 0), uf);
  if (AEndereco.UF.empty()) AEndereco.UF = uf;
}

void TNFSeR_DadosNfseJson::LerPrestador(const TJson& AObjeto) {
  const TJson* prestador = Objeto(AObjeto, "Prestador");
  if (!prestador) return;
  TDadosPrestador& p = NFSe().Prestador;
  LerCampos(prestador, p, CamposPrestadorJson());
  // The provider's "Cnpj" is passed to DocumentoJson with size 14.
  p.IdentificacaoPrestador.CpfCnpj = DocumentoJson(TextoJson(*prestador, "Cnpj"), 14);
  p.IdentificacaoPrestador.InscricaoMunicipal = TextoJson(*prestador, "InscricaoMunicipal");
  LerEndereco(*prestador, p.Endereco);
}

void TNFSeR_DadosNfseJson::LerTomador(const TJson& AObjeto) {
  const TJson* tomador = Objeto(AObjeto, "Tomador");
  if (!tomador) return;
  TNFSe& n = NFSe();
  TDadosTomador& t = n.Tomador;
  LerCampos(tomador, t, CamposTomadorJson());
  const std::string tipo = TextoJson(*tomador, "TipoPessoa");
  // "J" and "2" both mean a company and pass size 14. Any other type, including an empty one, is a
  // person and passes size 11.
  const bool juridica = tipo == "J" || tipo == "2";
  t.IdentificacaoTomador.CpfCnpj = DocumentoJson(TextoJson(*tomador, "NrDocumento"), juridica ? 14 : 11);
  LerEndereco(*tomador, t.Endereco);
  // A company taker counts as of the municipality when its municipality code equals the one the
  // provider's address holds at this point; for an RPS, that provider address is not read by this
  // document.
  t.IdentificacaoTomador.Tipo = !juridica ? TTipoPessoa::tpPF
                                : t.Endereco.CodigoMunicipio == n.Prestador.Endereco.CodigoMunicipio
                                    ? TTipoPessoa::tpPJdoMunicipio
                                    : TTipoPessoa::tpPJforaMunicipio;
}

void TNFSeR_DadosNfseJson::LerServicos(const TJson& AObjeto) {
  const TJson* servicos = json::MembroJson(AObjeto, "Servicos");
  // A missing "Servicos", or one that is not an array, adds no items.
  if (!servicos || !servicos->is_array()) return;
  for (const TJson& s : *servicos) {
    // A non-object entry is skipped, unless ItemDeEntradaSemObjeto is set; in that case it adds an
    // empty item and reads nothing into it.
    if (!s.is_object() && !ItemDeEntradaSemObjeto()) continue;
    TItemServicoCollectionItem& item = NFSe().Servico.ItemServico.New();
    if (!s.is_object()) continue;
    LerCampos(&s, item, kItemDadosNfseJson);
    item.Descricao = ComQuebras(TextoJson(s, "Descricao"));
    // A fixed-point amount of four places.
    item.ValorUnitario = std::round(item.ValorUnitario * 10000.0) / 10000.0;
    // For example, 12.34567 is rounded to 12.3457 above, and with quantity 2 the total is 24.6914.
    item.ValorTotal = item.ValorUnitario * item.Quantidade;
  }
}

// ---- Provider -----------------------------------------------------------------------------------------

TDialetoWebNFSe WebDadosNfseJson(bool ASubstituicao) {
  // Every call is a JSON POST over REST except the two consults. Those are GETs whose "{numero}"
  // and "{rps}" are filled by ValorCaminho. The Authorization header takes "{WSChaveAutoriz}".
  TDialetoWebNFSe web{
      .Transporte = TTransporteNFSe::Rest,
      .MimeType = "application/json",
      .MetodoHttp = "POST",
      .UseOuterXml = true,
      .Servicos = {{TMetodo::tmGerar, {}},
                   {TMetodo::tmConsultarNFSe, {.Caminho = "?NumeroNfse={numero}", .MetodoHttp = "GET"}},
                   {TMetodo::tmConsultarNFSePorRps, {.Caminho = "?NumeroRps={rps}", .MetodoHttp = "GET"}},
                   {TMetodo::tmCancelarNFSe, {}}},
      .Limpezas = {&limpeza::RemoverDeclaracaoXml, &limpeza::SubstituirTexto<"\"}\"}", "\"}}">},
      .CabecalhosHttp = {{"Authorization", "{WSChaveAutoriz}"}},
      .StatusHttpDeErro = true,
  };
  // Substitution is offered only when it is asked for.
  if (ASubstituicao) web.Servicos[TMetodo::tmSubstituirNFSe] = {};
  return web;
}

void TVORuNFSeProviderDadosNfseJson::Configuracao() {
  // The base configuration runs first, so the settings below override it: no HTTP certificate, and
  // one note per send.
  TVORuNFSeProviderProprio::Configuracao();
  ConfigurarLeiauteJson(*this);
  ConfigGeral().UseCertificateHTTP = false;
  ConfigGeral().ModoEnvio = TmodoEnvio::meUnitario;
}

std::string TVORuNFSeProviderDadosNfseJson::AjustarTagRps(const std::string& AXml) { return AXml; }

void TVORuNFSeProviderDadosNfseJson::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  // The JSON in Params.Xml is the request body, unchanged.
  Response.ArquivoEnvio = Params.Xml;
}

void TVORuNFSeProviderDadosNfseJson::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    const TJson r = json::LerObjetoJson(Response.ArquivoRetorno);
    LerErroJson(r, Response);
    Response.Sucesso = Response.Erros.Count() == 0;
    if (!Response.Sucesso) return;
    Response.NumeroNota = TextoJson(r, "DadosNfse/Numero");
    const std::string mensagem = TextoJson(r, "DadosNfse/Mensagem");
    // A reply whose message contains "AMBIENTE DE TESTE" is turned into a failure. The number is
    // cleared and an X999 error carries the message, so such a note is not reported as issued.
    if (mensagem.find("AMBIENTE DE TESTE") == std::string::npos) return;
    Response.Sucesso = false;
    Response.NumeroNota.clear();
    Response.DescSituacao = "ATENÇÃO! AMBIENTE DE TESTE PARA VALIDAÇÃO DE INTEGRAÇÃO.";
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    e.Codigo = "X999";
    e.Descricao = mensagem;
    e.Correcao = "ENTRAR EM CONTATO COM A PREFEITURA PARA PEDIR A MUDANÇA PARA AMBIENTE EM PRODUÇÃO DO CNPJ DO EMISSOR";
  });
}

void TVORuNFSeProviderDadosNfseJson::PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  const std::string& numero = Response.InfConsultaNFSe.NumeroIniNFSe;
  // An empty number stops with X108 and nothing is sent.
  if (numero.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  // The query is kept in ArquivoEnvio, while ValorCaminho fills "{numero}" in the GET path.
  Response.ArquivoEnvio = "?NumeroNfse=" + numero;
  ValorCaminho("numero", numero);
}

// Any non-empty reply is left unread unless XML was asked for; an empty reply still goes through
// the reader.
void TVORuNFSeProviderDadosNfseJson::TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  // A PDF asked for is the reply itself.
  if (!Response.ArquivoRetorno.empty() && Response.InfConsultaNFSe.tpRetorno != TtpRetorno::trXml) return;
  LerRetornoConsulta(Response);
}

void TVORuNFSeProviderDadosNfseJson::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  // An empty RPS number stops with X102 and nothing is sent.
  if (Response.NumeroRps.empty()) {
    Response.Erros.NovoCodigo("X102");
    return;
  }
  Response.ArquivoEnvio = "?NumeroRps=" + Response.NumeroRps;
  ValorCaminho("rps", Response.NumeroRps);
}

void TVORuNFSeProviderDadosNfseJson::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerRetornoConsulta(Response);
}

void TVORuNFSeProviderDadosNfseJson::LerRetornoConsulta(TNFSeWebserviceResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    const TJson r = json::LerObjetoJson(Response.ArquivoRetorno);
    LerErroJson(r, Response);
    Response.Sucesso = Response.Erros.Count() == 0;
    const TJson* d = Objeto(r, "DadosNfse");
    // With errors, or with no "DadosNfse" object, nothing else is filled.
    if (!Response.Sucesso || !d) return;
    Response.NumeroNota = TextoJson(*d, "NumeroNfse");
    Response.SerieNota = TextoJson(*d, "Rps/Serie");
    Response.Data = json::DataHoraJson(*d, "DataEmissao");
    Response.Link = platform::ReplaceAll(TextoJson(*d, "LinkNfse"), "&amp;", "&");
    Response.Protocolo = TextoJson(*d, "CodigoValidacao");
    Response.Situacao = TextoJson(*d, "SituacaoNfse");
    const std::string rps = TextoJson(*d, "Rps/Numero");
    // The RPS number is returned as NumeroLote and is also passed to CarregarNotaDoRps with the
    // reply.
    Response.NumeroLote = rps;
    // Only situation "2" counts as cancelled, and only then is the cancellation date read. Any
    // other value, empty included, is described as normal.
    if (Response.Situacao == "2") {
      Response.DescSituacao = "Cancelada";
      Response.DataCanc = json::DataHoraJson(*d, "Cancelamento/Data");
    } else {
      Response.DescSituacao = "Normal";
    }
    CarregarNotaDoRps(rps, Response.ArquivoRetorno, Response.NumeroNota);
  });
}

std::string TVORuNFSeProviderDadosNfseJson::MensagemCancelamento(const TInfCancelamento& AInf, bool ASubstituta) {
  TJson dados = TJson::object();
  // Numbers are sent as JSON integers; a text that does not convert becomes 0.
  dados["Numero"] = platform::StrToInt64Def(AInf.NumeroNFSe, 0);
  if (ASubstituta) dados["Substituta"] = platform::StrToInt64Def(AInf.NumeroNFSeSubst, 0);
  dados["Cancelamento"] = {{"Motivo", AInf.MotCancelamento}};
  // The registration keeps only its digits: "12.345-6" is sent as 123456.
  dados["Prestador"] = {
      {"InscricaoMunicipal", platform::StrToInt64Def(util::Digitos(Owner().Configuracoes().Geral().Emitente.InscMun), 0)}};
  // The result has "DadosNota" as its top object, the same one the RPS reader looks for.
  return json::EscreverJson({{"DadosNota", dados}});
}

void TVORuNFSeProviderDadosNfseJson::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // The checks run in order, so a missing number reports only X108 even when the motive is also
  // missing. With either one missing, nothing is built.
  if (c.NumeroNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
  } else if (c.MotCancelamento.empty()) {
    Response.Erros.NovoCodigo("X110");
  } else {
    Response.ArquivoEnvio = MensagemCancelamento(c, false);
  }
}

void TVORuNFSeProviderDadosNfseJson::LerRetornoCancelamento(TNFSeWebserviceResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    const TJson r = json::LerObjetoJson(Response.ArquivoRetorno);
    LerErroJson(r, Response);
    Response.Sucesso = Response.Erros.Count() == 0;
    if (!Response.Sucesso) return;
    // On success only the note number and the cancellation date are read from "DadosNfse".
    Response.NumeroNota = TextoJson(r, "DadosNfse/Numero");
    Response.DataCanc = json::DataHoraJson(r, "DadosNfse/DataCancelamento");
  });
}

void TVORuNFSeProviderDadosNfseJson::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerRetornoCancelamento(Response);
}

}  // namespace nfse
