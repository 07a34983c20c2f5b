/*
 * Implements the ISSMap provider over plain HTTP. A static web table maps each operation to a path
 * template and body builder. Each Preparar method fills the path placeholders (cidade, ambiente,
 * cnpj, tomador, rps) through ValorCaminho and, for issue and cancellation, the body in
 * ArquivoEnvio. Configuracao must run first, since it stores the city number that
 * CriarServiceClient puts into every path. Every Tratar method goes through LerRetorno, which
 * turns the reply's numeric code into an alert or an error.
 */
#include "nfse/providers/proprios/ISSMap.h"

#include <array>
#include <utility>

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/proprios/ISSMapLerXml.h"
#include "platform/Base64.h"
#include "platform/Cifra.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Texto;

// Braces in each path are placeholders that the Preparar methods fill, and ConsultarNFSe has an
// empty entry. The reply cleanups run in the listed order, so the declaration is removed only
// after the text was recoded and its entities decoded.
const TDialetoWebNFSe kWebISSMap{
    .Transporte = TTransporteNFSe::NoSoap,
    .MimeType = "application/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    // The RPS and the cancellation letter go as the provider built them
    // (each RPS with its UTF-8 declaration).
    .Servicos = {{TMetodo::tmGerar, {.Caminho = "/{ambiente}/enviar/{cidade}", .MontarCorpo = &CorpoMensagem}},
                 {TMetodo::tmConsultarNFSePorRps,
                  {.Caminho = "/consulta/{cidade}/{cnpj}/{tomador}/{rps}", .MetodoHttp = "GET"}},
                 {TMetodo::tmConsultarNFSe, {}},
                 {TMetodo::tmCancelarNFSe, {.Caminho = "/cancela/{cidade}", .MontarCorpo = &CorpoMensagem}}},
    .Limpezas = {&limpeza::RecodificarUtf8ComDeclaracao, &limpeza::DecodificarEntidadesXml,
                 &limpeza::RemoverDeclaracaoXml, &limpeza::RetirarQuebrasDeLinha},
    // The cancellation letter's password, encrypted with the key (the key
    // itself is one of the secrets the component masks by value).
    .Credenciais = {"pass"},
};

// One RPS per send with no client certificate over HTTP; the enabled flags are unit issue, RPS
// consult, cancellation and link consult.
const TConfiguracaoDialetoNFSe kConfiguracaoISSMap{
    .ModoEnvio = TmodoEnvio::meUnitario,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarUnitario = true,
                                                .ConsultarRps = true,
                                                .CancelarNfse = true,
                                                .ConsultarLinkNfse = true},
};

// Compared with the reply's numeric code; only this value routes the reply to Alertas.
constexpr int kSucessoISSMap = 100;

// Code-to-text pairs searched in order by ObterDescricaoErro, so for a repeated code the first row
// would win.
constexpr std::array<std::pair<int, std::string_view>, 70> kCodigosISSMap{{
    {100, "Processo concluído com sucesso"},
    {200, "Erro no recebimento dos dados"},
    {201, "Código da chave de criptografia (campo Key) Inválida"},
    {202, "Erro de criptografia"},
    {203, "Cadastro Contribuinte Mobiliário (CCM) não existe"},
    {204, "CNPJ/CPF do prestador não é a mesma do CCM dono da chave"},
    {205, "Senha Incorreta ou Inválida"},
    {206, "RPS Inválida (Não encontrou a RPS)"},
    {207, "RPS foi cancelada"},
    {208, "RPS possui uma solicitação de cancelamento"},
    {209, "O prazo para cancelamento da nota expirou"},
    {210, "Bloqueio de Competencia - Notas em aberto para geração de guia de ISSQN"},
    {212, "Contribuinte não liberado para emitir de RPS"},
    {213, "Contribuinte está bloqueado no sistema IssMap"},
    {221, "Erro na validação do campo Número da RPS"},
    {222, "Erro na validação do campo Data/Hora de Emissão da Nota"},
    {223, "Erro na validação do campo Descrição do Serviço da Nota"},
    {224, "Erro na validação do campo Flag de Cancelamento da Nota"},
    {225, "Erro na validação do campo Motivo do Cancelamento da Nota"},
    {226, "Erro na validação do campo Flag Retido na Fonte"},
    {227, "Erro na validação do campo Local de Execução"},
    {228, "Erro na validação do campo Código do Serviço Prestado"},
    {229, "Erro na validação do campo Serviço Prestado"},
    {230, "Erro na validação do campo Valor da Nota"},
    {231, "Erro na validação do campo Valor das Deduções"},
    {232, "Erro na validação do campo Valor da Base de Cálculo"},
    {233, "Erro na validação do campo Alíquota"},
    {234, "Erro na validação do campo Valor do ISS"},
    {235, "Retenção não permitida"},
    {236, "Retenção não permitida para pessoa física"},
    {237, "E-mail Tomador Obrigatório em retenções"},
    {241, "Erro na validação do campo CPF/CNPJ do Prestador"},
    {242, "Erro na validação do campo Nome/Razão do Prestador"},
    {243, "Erro na validação do campo Endereço do Prestador"},
    {244, "Erro na validação do campo Cidade do Prestador"},
    {245, "Erro na validação do campo de Inscrição Municipal do Prestador"},
    {246, "Erro na validação do campo Inscrição Estadual/Registro Geral do Prestador"},
    {247, "Erro na validação do campo Estado do Prestador"},
    {248, "Erro na validação do campo CEP do Prestador"},
    {249, "Erro na validação do campo Email do Prestador"},
    {251, "Erro na validação do campo CPF/CNPJ do Tomador"},
    {252, "Erro na validação do campo Nome/Razão do Tomador"},
    {253, "Erro na validação do campo Endereço do Tomador"},
    {254, "Erro na validação do campo Cidade do Tomador"},
    {255, "Erro na validação do campo Inscrição Municipal do Tomador"},
    {256, "Erro na validação do campo Inscrição Estadual/Registro Geral do Tomador"},
    {257, "Erro na validação do campo Estado do Tomador"},
    {258, "Erro na validação do campo CEP do Tomador"},
    {259, "Erro na validação do campo Email do Tomador"},
    {261, "Erro na validação da Pass"},
    {262, "Erro na validação da Key"},
    {271, "Erro de validação na porcentagem do campo porcentagemPIS"},
    {272, "Erro de validação na porcentagem do campo porcentagemCOFINS"},
    {273, "Erro de validação na porcentagem do campo porcentagemCSLL"},
    {274, "Erro de validação na porcentagem do campo porcentagemIRRF"},
    {275, "Erro de validação na porcentagem do campo porcentagemINSS"},
    {276, "Erro de validação na porcentagem do campo porcentagemOutros"},
    {281, "Erro de validação no valor do campo valorPIS"},
    {282, "Erro de validação no valor do campo valorCOFINS"},
    {283, "Erro de validação no valor do campo valorCSLL"},
    {284, "Erro de validação no valor do campo valorIRRF"},
    {285, "Erro de validação no valor do campo valorINSS"},
    {286, "Erro de validação no valor do campo valorOutros"},
    {290, "Erro na validação do serviço"},
    {294, "Sua cidade não permite este serviço"},
    {295, "Solicitação de Integração Pendente"},
    {296, "Solicitação Indeferida"},
    {297, "Integração Bloqueada"},
    {298, "Emissão de RPS não permitida em Homologação"},
    {299, "Sua cidade não possui emissão de RPS"},
}};

}  // namespace

// The empty test runs before the cipher, so an unset value yields an empty element in the letter
// rather than a padded block.
std::string CifrarValorISSMap(const std::string& AValor, const std::string& AChave) {
  return AValor.empty() ? std::string() : platform::EncodeBase64(platform::CifrarAes128Ecb(AValor, AChave));
}

// ---- Provider -----------------------------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderISSMap::ConfiguracaoDialeto() const { return &kConfiguracaoISSMap; }
const TDialetoWebNFSe* TVORuNFSeProviderISSMap::DialetoWeb() const { return &kWebISSMap; }

// Runs the base configuration first, then reads the CodigoCidade parameter that CriarServiceClient
// writes into every path. Authentication needs a login, access key and authorization key but no
// certificate. The XML namespace is emptied and schema validation is turned off.
void TVORuNFSeProviderISSMap::Configuracao() {
  TVORuNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  FpCodigoCidade = g.Params.ValorParametro("CodigoCidade");
  g.Autenticacao.RequerCertificado = false;
  g.Autenticacao.RequerLogin = g.Autenticacao.RequerChaveAcesso = g.Autenticacao.RequerChaveAutorizacao = true;
  SetXmlNameSpace("");
  ConfigSchemas().Validar = false;
}

// The city placeholder is set on every client creation, so each operation's path gets the number
// stored by Configuracao.
std::unique_ptr<TVORuNFSeWebservice> TVORuNFSeProviderISSMap::CriarServiceClient(TMetodo AMetodo) {
  ValorCaminho("cidade", FpCodigoCidade);
  return TVORuNFSeProviderComClasses::CriarServiceClient(AMetodo);
}

// The rebuilt tag has no attributes, whatever the original rps element carried.
std::string TVORuNFSeProviderISSMap::AjustarTagRps(const std::string& AXml) {
  return "<rps>" + limpeza::ExtrairConteudoElemento(AXml, "rps") + "</rps>";
}

// Linear scan of the table: e.g. 205 gives "Senha Incorreta ou Inválida", and 999 gives the
// fallback text.
std::string TVORuNFSeProviderISSMap::ObterDescricaoErro(int ACodigo) {
  for (const auto& [codigo, texto] : kCodigosISSMap)
    if (codigo == ACodigo) return std::string(texto);
  return "Código de erro não catalogado";
}

void TVORuNFSeProviderISSMap::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                  const std::string&, const std::string&) {
  const std::string codigo = Texto(RootNode, "codigo");
  // The raw text stays as the item's code. StrToIntDef turns non-numeric or missing text into 0,
  // which is not in the table, so "abc" becomes an error coded "abc" with the fallback
  // description.
  const int numero = platform::StrToIntDef(codigo, 0);
  // The service's success is kept as an alert, not reported as a failure.
  TNFSeEventoCollectionItem& item = numero == kSucessoISSMap ? Response.Alertas.New() : Response.Erros.New();
  item.Codigo = codigo;
  item.Descricao = ObterDescricaoErro(numero);
}

// Parses the reply inside the guard and hands its root to LerMensagensRetorno, with empty list and
// message tags since only "codigo" is read.
void TVORuNFSeProviderISSMap::LerRetorno(TNFSeWebserviceResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    campos::RaizComMensagens(doc, Response, [&](dfe::TVORuXmlNode* raiz) { LerMensagensRetorno(raiz, Response, {}, {}); });
  });
}

// Stops when ConferirQuantidadeRps rejects the count. Otherwise each note's RPS fragment is built,
// signed only when the send mode asks for it, and the notes' XmlRps are concatenated into one body
// in list order.
void TVORuNFSeProviderISSMap::PrepararEmitir(TNFSeEmiteResponse& Response) {
  if (!ConferirQuantidadeRps(Response, "DPS")) return;
  TNotasFiscais& notas = Owner().NotasFiscais();
  const bool assinar = AssinarRpsDoModo(Response.ModoEnvio);
  std::string mensagem;
  for (int i = 0; i < notas.Count(); ++i) {
    FragmentoRps(notas.Items(i), assinar, {}, IdAttrAssinatura());
    mensagem += notas.Items(i).XmlRps;
  }
  Response.ArquivoEnvio = mensagem;
  // Set after the body, so a rejected count never sets the environment; production maps to "novo",
  // anything else to "teste".
  ValorCaminho("ambiente", EmProducao() ? "novo" : "teste");
}

void TVORuNFSeProviderISSMap::TratarRetornoEmitir(TNFSeEmiteResponse& Response) { LerRetorno(Response); }

// Checks run in order and add at most one error, so a missing RPS number hides a missing taker
// document; the path values are set only when both are present.
void TVORuNFSeProviderISSMap::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  if (Response.NumeroRps.empty()) {
    Response.Erros.NovoCodigo("X102");
  } else if (Response.CNPJCPFTomador.empty()) {
    Response.Erros.NovoCodigo("X127");
  } else {
    // The issuer's CNPJ comes from the configuration, not from the response.
    ValorCaminho("cnpj", Owner().Configuracoes().Geral().Emitente.CNPJ);
    ValorCaminho("tomador", Response.CNPJCPFTomador);
    ValorCaminho("rps", Response.NumeroRps);
  }
}

void TVORuNFSeProviderISSMap::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerRetorno(Response);
}

void TVORuNFSeProviderISSMap::PrepararConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) {
  // The RPS number the component's link consult carries, else the
  // response's own.
  const int rps = Response.InfConsultaLinkNFSe.NumeroRps;
  // A positive number from the link consult wins, e.g. 57 gives "57". Zero or a negative falls
  // back to the response's text, and when that is empty too the error is added.
  const std::string numero = rps > 0 ? std::to_string(rps) : Response.NumeroRps;
  if (numero.empty()) {
    Response.Erros.NovoCodigo("X102");
    return;
  }
  ValorCaminho("cnpj", Owner().Configuracoes().Geral().Emitente.CNPJ);
  ValorCaminho("rps", numero);
}

void TVORuNFSeProviderISSMap::TratarRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) {
  LerRetorno(Response);
}

// Only the first missing item among RPS number, taker document and reason is reported.
void TVORuNFSeProviderISSMap::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  if (c.NumeroRps == 0) {
    Response.Erros.NovoCodigo("X102");
  } else if (c.CNPJCPFTomador.empty()) {
    Response.Erros.NovoCodigo("X127");
  } else if (c.MotCancelamento.empty()) {
    Response.Erros.NovoCodigo("X110");
  }
  // Any error already in the response, from these checks or from earlier, stops the letter from
  // being built.
  if (Response.Erros.Count() > 0) return;
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  // Every ciphered value uses the issuer's access key, the same key that also travels in the
  // letter.
  auto cifrar = [&e](const std::string& v) { return CifrarValorISSMap(v, e.WSChaveAcesso); };
  // Key is only escaped, not ciphered. The RPS number is ciphered as its decimal text, so 57 is
  // ciphered as "57", and an empty password gives an empty pass element.
  Response.ArquivoEnvio = "<cartaCancelamento><cpf_cnpj_pre>" + cifrar(e.CNPJ) + "</cpf_cnpj_pre><cpf_cnpj_tom>" +
                          cifrar(c.CNPJCPFTomador) + "</cpf_cnpj_tom><Key>" + EscaparTextoXml(e.WSChaveAcesso) +
                          "</Key><motivoCancelamento>" + cifrar(c.MotCancelamento) + "</motivoCancelamento><num_RPS>" +
                          cifrar(std::to_string(c.NumeroRps)) + "</num_RPS><pass>" + cifrar(e.WSSenha) +
                          "</pass></cartaCancelamento>";
}

void TVORuNFSeProviderISSMap::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) { LerRetorno(Response); }

}  // namespace nfse
