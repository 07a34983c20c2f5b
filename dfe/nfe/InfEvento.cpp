/*
 * Derives the values of an NF-e event that are not stored directly: the issuing body code, and the
 * description and code of an event kind. It also copies the identification fields from one event
 * to another. Descriptions come from a fixed table of kinds. Codes come from TpEventoToCodigo, and
 * a failed conversion is turned into an empty text.
 */
#include "dfe/nfe/InfEvento.h"

#include <array>
#include <exception>

namespace dfe::nfe {

// Conditions-of-use text, written without accents like the descriptions below.
const std::string kCondicaoUsoCCe =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de "
    "1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o "
    "erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de "
    "calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de "
    "dados cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

namespace {

using EV = TpcnTpEvento;
// 44 rows pairing each kind with its description. Several kinds share a text, such as the two EPEC
// kinds and both prorrogation pairs, and the last two rows give an empty description.
constexpr TTabelaCodigo<EV, 44> kDescricao{{
    {EV::teCCe, "Carta de Correcao"},
    {EV::teCancelamento, "Cancelamento"},
    {EV::teManifDestConfirmacao, "Confirmacao da Operacao"},
    {EV::teManifDestCiencia, "Ciencia da Operacao"},
    {EV::teManifDestDesconhecimento, "Desconhecimento da Operacao"},
    {EV::teManifDestOperNaoRealizada, "Operacao nao Realizada"},
    {EV::teEncerramento, "Encerramento"},
    {EV::teEPEC, "EPEC"},
    {EV::teEPECNFe, "EPEC"},
    {EV::teInclusaoCondutor, "Inclusao Condutor"},
    {EV::teMultiModal, "Registro Multimodal"},
    {EV::teRegistroPassagem, "Registro de Passagem"},
    {EV::teRegistroPassagemBRId, "Registro de Passagem BRId"},
    {EV::teRegistroCTe, "CT-e Autorizado para NF-e"},
    {EV::teRegistroPassagemNFeCancelado, "Registro de Passagem para NF-e Cancelado"},
    {EV::teRegistroPassagemNFeRFID, "Registro de Passagem para NF-e RFID"},
    {EV::teCTeCancelado, "CT-e Cancelado"},
    {EV::teMDFeCancelado, "MDF-e Cancelado"},
    {EV::teMDFeCancelado2, "MDF-e Cancelado"},
    {EV::teVistoriaSuframa, "Vistoria SUFRAMA"},
    {EV::tePedProrrog1, "Pedido de Prorrogacao"},
    {EV::tePedProrrog2, "Pedido de Prorrogacao"},
    {EV::teCanPedProrrog1, "Cancelamento de Pedido de Prorrogacao"},
    {EV::teCanPedProrrog2, "Cancelamento de Pedido de Prorrogacao"},
    {EV::teEventoFiscoPP1, "Evento Fisco"},
    {EV::teEventoFiscoPP2, "Evento Fisco"},
    {EV::teEventoFiscoCPP1, "Evento Fisco"},
    {EV::teEventoFiscoCPP2, "Evento Fisco"},
    {EV::teRegistroPassagemNFe, "Registro de Passagem NF-e"},
    {EV::teConfInternalizacao, "Confirmacao de Internalizacao da Mercadoria na SUFRAMA"},
    {EV::teCTeAutorizado, "CT-e Autorizado"},
    {EV::teMDFeAutorizado, "MDF-e Autorizado"},
    {EV::teMDFeAutorizado2, "MDF-e Autorizado"},
    {EV::teCancSubst, "Cancelamento por substituicao"},
    {EV::teComprEntrega, "Comprovante de Entrega do CT-e"},
    {EV::teComprEntregaNFe, "Comprovante de Entrega da NF-e"},
    {EV::teCancComprEntregaNFe, "Cancelamento Comprovante de Entrega da NF-e"},
    {EV::teAtorInteressadoNFe, "Ator interessado na NF-e"},
    {EV::teInsucessoEntregaNFe, "Insucesso na Entrega da NF-e"},
    {EV::teCancInsucessoEntregaNFe, "Cancelamento Insucesso na Entrega da NF-e"},
    {EV::teConcFinanceira, "ECONF"},
    {EV::teCancConcFinanceira, "Cancelamento Conciliação Financeira"},
    // Kinds without a description of their own.
    {EV::teNaoMapeado, ""},
    {EV::tePrestDesacordo, ""},
}};

}  // namespace

// A code set through SetcOrgao wins; otherwise the key's first two characters are read as a
// number, so a key starting "35" gives 35.
int32_t TInfEvento::cOrgao() const {
  if (FcOrgao != 0) return FcOrgao;
  // A key shorter than two characters, or one that starts with a non-digit, gives 0 instead of a
  // wrong number.
  if (chNFe.size() < 2 || chNFe[0] < '0' || chNFe[0] > '9' || chNFe[1] < '0' || chNFe[1] > '9') return 0;
  return (chNFe[0] - '0') * 10 + (chNFe[1] - '0');
}

std::string TInfEvento::DescEvento() const { return TextoPorEnumerado(tpEvento, kDescricao); }

// A kind TpEventoToCodigo cannot convert gives an empty code instead of an exception, and
// GerarEvento then reports it as a short Id.
std::string TInfEvento::TipoEvento() const {
  try {
    return TpEventoToCodigo(tpEvento);
  } catch (const std::exception&) {
    return {};
  }
}

// Copies identification only; LerXMLFromString copies the detail, signature and result itself.
void CopiarIdentificacao(const TInfEvento& de, TInfEvento& para) {
  para.id = de.id;
  // Goes through the getter, so a code derived from de's key becomes a stored code in para and no
  // longer follows para's own key.
  para.SetcOrgao(de.cOrgao());
  para.tpAmb = de.tpAmb;
  para.CNPJ = de.CNPJ;
  para.chNFe = de.chNFe;
  para.dhEvento = de.dhEvento;
  para.tpEvento = de.tpEvento;
  para.nSeqEvento = de.nSeqEvento;
  para.versaoEvento = de.versaoEvento;
}

}  // namespace dfe::nfe
