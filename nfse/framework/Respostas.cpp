/*
 * Holds the framework's table of error codes and the helpers that turn a code or a count into row
 * text, and implements each response's Clear. A derived Clear first runs the base Clear, then
 * resets the fields its class declares or sets its own reset values. RespostaIlegivel adds an
 * error row and also marks the run as unanswered.
 */
#include "nfse/framework/Respostas.h"

#include "platform/Text.h"

namespace nfse {

// The 56 rows fill the array exactly; DescricaoCodigoErro searches it linearly by Codigo.
const std::array<TCodigoErroNFSe, 56> kCodigosErroNFSe{{
    {"X001", "Serviço não implementado pelo Provedor."},
    {"X002", "Nenhum RPS adicionado ao componente."},
    {"X004", "Nenhum Evento adicionado ao componente"},
    {"X101", "Número do Protocolo não informado."},
    {"X102", "Número do RPS não informado."},
    {"X103", "Série do Rps não informada."},
    {"X104", "Tipo do Rps não informado."},
    {"X105", "Número Inicial da NFSe não informado."},
    {"X106", "Número Final da NFSe não informado."},
    {"X107", "Pedido de Cancelamento não informado."},
    {"X108", "Número da NFSe não informado."},
    {"X109", "Código de Cancelamento não informado."},
    {"X110", "Motivo do Cancelamento não informado."},
    {"X111", "Número do Lote não informado."},
    {"X112", "Série da NFSe não informada."},
    {"X113", "Valor da NFSe não informado."},
    {"X115", "Data Inicial não informada."},
    {"X116", "Data Final não informada."},
    {"X117", "Código de Verificação/Validação não informado."},
    {"X118", "Chave da NFSe não informada."},
    {"X119", "Emitente.WSUser não informado."},
    {"X120", "Emitente.WSSenha não informada."},
    {"X121", "Cadastro Econômico não informado."},
    {"X122", "Data Emissão da NFSe não informada."},
    {"X123", "Código do Serviço não informado."},
    {"X124", "Emitente.WSChaveAcesso não informada."},
    {"X125", "Emitente.WSChaveAutoriz não informada."},
    {"X126", "Chave da DPS não informada."},
    {"X127", "CNPJ do Tomador não informado."},
    {"X128", "NSU não informado."},
    {"X129", "Emitente.InscMun não informada."},
    {"X130", "Emitente.CNPJ não informado."},
    {"X131", "Data de Competencia não informada."},
    {"X132", "Página de retorno da consulta não informada."},
    {"X133", "Geral.CNPJPrefeitura não informado."},
    {"X134", "Número da NFSe ou RPS não informado."},
    {"X135", "Número da NFSe Substituta não informado."},
    {"X201", "WebService retornou um XML vazio."},
    {"X202", "Lista de NFSe não encontrada! (ListaNfse)"},
    {"X203", "Não foi retornado nenhuma NFSe."},
    {"X204", "Confirmação do Cancelamento não encontrada."},
    {"X205", "Retorno da Substituição não encontrado."},
    {"X206", "Nfse Substituida não encontrada."},
    {"X207", "Nfse Substituidora não encontrada."},
    {"X208", "Não foi retornado nenhum Rps."},
    {"X209", "Retorno do Cancelamento não encontrado."},
    {"X210", "Nfse do Cancelamento não encontrada."},
    {"X211", "Não foi retornado nenhum Evento."},
    {"X212", "Não foi retornado nenhum JSON."},
    {"X213", "Não foi retornado nenhum Token."},
    {"X214", "A nota devolvida não identifica o prestador e corresponde a mais de uma nota da lista, sem que o "
             "emitente da requisição indique qual: nenhuma nota foi alterada: "},
    {"X800", "Erro de Validação: "},
    {"X801", "Erro ao Assinar: "},
    {"X802", "Mensagem enviada sem validação: schema não encontrado: "},
    {"X803", "Erro ao Gerar a Mensagem: "},
    {"X999", "Erro de Conexão: "},
}};

// An exact match on the code. A code not listed, such as X003, or an empty code gives an empty
// text.
std::string DescricaoCodigoErro(std::string_view codigo) {
  for (const auto& linha : kCodigosErroNFSe)
    if (linha.Codigo == codigo) return std::string(linha.Descricao);
  return {};
}

// Example: maximo 50, quantidade 60 and the default ADocumento give "Conjunto de RPS transmitidos
// (máximo de 50 RPS) excedido. Quantidade atual: 60".
std::string TextoRpsAcimaDoMaximo(int maximo, int quantidade, std::string_view ADocumento) {
  const std::string documento(ADocumento);
  return "Conjunto de " + documento + " transmitidos (máximo de " + std::to_string(maximo) + " " + documento + ")" +
         " excedido. Quantidade atual: " + std::to_string(quantidade);
}

// Example: minimo 2, quantidade 1 gives "Conjunto de RPS transmitidos (mínimo de 2 RPS).
// Quantidade atual: 1"; here the document name is always RPS.
std::string TextoRpsAbaixoDoMinimo(int minimo, int quantidade) {
  return "Conjunto de RPS transmitidos (mínimo de " + std::to_string(minimo) + " RPS)" +
         ". Quantidade atual: " + std::to_string(quantidade);
}

// The complement follows the table text directly: NovoCodigo("X999", "timeout") gives "Erro de
// Conexão: timeout". A code outside the table leaves only the complement.
TNFSeEventoCollectionItem& TNFSeEventoCollection::NovoCodigo(std::string_view codigo, std::string_view complemento) {
  TNFSeEventoCollectionItem& item = New();
  item.Codigo = codigo;
  item.Descricao = DescricaoCodigoErro(codigo) + std::string(complemento);
  return item;
}

// Both parts are needed: a date with a blank reason, or a reason with DataHora 0, does not count
// as cancelled.
bool TNFSeCancelamento::Cancelada() const { return DataHora > 0 && !platform::Trim(Motivo).empty(); }

// DataCanc, CodigoVerificacao and NumNotaSubstituidora are not touched, so they carry over from
// the previous run unless a derived Clear resets them.
void TNFSeWebserviceResponse::Clear() {
  Situacao.clear();
  DescSituacao.clear();
  NumeroLote.clear();
  Sucesso = false;
  SucessoCanc = false;
  NumeroNota.clear();
  SerieNota.clear();
  Data = 0;
  idNota.clear();
  idRps.clear();
  Link.clear();
  Protocolo.clear();
  NumeroRps.clear();
  SerieRps.clear();
  idEvento.clear();
  tpEvento = TtpEvento::teCancelamento;
  nSeqEvento = 0;
  HtmlRetorno.clear();
  Erros.Clear();
  Alertas.Clear();
  Resumos.Clear();
  EnvelopeEnvio.clear();
  EnvelopeRetorno.clear();
  ArquivoEnvio.clear();
  ArquivoRetorno.clear();
  CodigoHttp = 0;
  RespostaServico = TRespostaServico::NaoEnviada;
  EnderecoServico.clear();
}

// The state becomes SemResposta even when bytes came back, so SemResposta() reports true for an
// unreadable reply.
void TNFSeWebserviceResponse::RespostaIlegivel(std::string_view codigo, std::string_view complemento) {
  Erros.NovoCodigo(codigo, complemento);
  RespostaServico = TRespostaServico::SemResposta;
}

void TNFSeEmiteResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  MaxRps = 0;
  MinRps = 0;
  // After a clear the mode is meLoteAssincrono; a response that was never cleared keeps the member
  // initializer meAutomatico.
  ModoEnvio = TmodoEnvio::meLoteAssincrono;
  CodigoVerificacao.clear();
  NomeArq.clear();
}

void TNFSeConsultaSituacaoResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  NumeroLote.clear();
  Situacao.clear();
  Protocolo.clear();
}

void TNFSeConsultaLoteRpsResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  NumeroLote.clear();
  Protocolo.clear();
  Situacao.clear();
  CodigoVerificacao.clear();
}

void TNFSeConsultaNFSeporRpsResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  NumeroRps.clear();
  SerieRps.clear();
  TipoRps.clear();
  CodigoVerificacao.clear();
  CNPJCPFTomador.clear();
  // This is the base field, which the base Clear keeps; this class resets it along with the
  // cancellation block.
  NumNotaSubstituidora.clear();
  Cancelamento = TNFSeCancelamento();
}

void TNFSeConsultaNFSeResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  // The constructor calls this Clear, so a new consult response starts with this method and an
  // empty input.
  Metodo = TMetodo::tmConsultarNFSe;
  InfConsultaNFSe = TInfConsultaNFSe();
  ProximaPagina = 0;
}

void TNFSeConsultaLinkNFSeResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  Metodo = TMetodo::tmConsultarLinkNFSe;
  InfConsultaLinkNFSe = TInfConsultaLinkNFSe();
}

void TNFSeCancelaNFSeResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  InfCancelamento = TInfCancelamento();
  RetCancelamento = TRetCancelamento();
}

void TNFSeGerarTokenResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  Token.clear();
  DataExpiracao = 0;
}

// InfEvento is left as is, so the event input survives a clear.
void TNFSeEnviarEventoResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  Token.clear();
  DataExpiracao = 0;
}

void TNFSeConsultarEventoResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  ChaveNFSe.clear();
  // These are the base fields; teNenhum replaces the teCancelamento that the base Clear set.
  tpEvento = TtpEvento::teNenhum;
  nSeqEvento = 0;
}

void TNFSeConsultarDFeResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  // -1 after a clear, while a response that was never cleared starts at 0.
  NSU = -1;
  ChaveNFSe.clear();
}

void TNFSeConsultarParamResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  // pmConvenio after a clear, unlike the member initializer pmAliquota.
  tpParamMunic = TParamMunic::pmConvenio;
  CodigoMunicipio = 0;
  CodigoServico.clear();
  Competencia = 0;
  NumeroBeneficio.clear();
  Parametros.clear();
}

void TNFSeConsultarSeqRpsResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  CodCid.clear();
  IMPrestador.clear();
  CPFCNPJRemetente.clear();
  NroUltimoRps = 0;
}

}  // namespace nfse
