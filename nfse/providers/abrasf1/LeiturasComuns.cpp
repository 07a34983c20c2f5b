/*
 * Helpers that read optional ABRASF blocks from a parsed node into the note or into the
 * web-service response. Each one returns at once when its outer element is absent.
 */
#include "nfse/providers/abrasf1/LeiturasComuns.h"

#include "dfe/core/XmlReader.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/Respostas.h"

namespace nfse {

void LerCondicaoPagamento(const dfe::TVORuXmlNode* ANode, TNFSe& ANFSe, IVORuNFSeProvider& AProvider,
                          const TLeituraCondicaoPagamento& AComo) {
  const dfe::TVORuXmlNode* condicao = mensagem::Filho(ANode, "CondicaoPagamento");
  if (!condicao) return;
  TCondicaoPagamento& c = ANFSe.CondicaoPagamento;
  bool ok = false;
  // In whole-payment mode the condition and QtdParcela come from CondicaoPagamento itself;
  // otherwise each Parcelas item reads its own Condicao below.
  if (AComo.CondicaoDoPagamento) {
    c.Condicao = AProvider.StrToCondicaoPag(ok, mensagem::Texto(condicao, "Condicao"));
    c.QtdParcela = static_cast<int>(
        dfe::ObterConteudoDoNo(mensagem::Filho(condicao, "QtdParcela"), dfe::TVORuTipoCampo::tcInt).AsInteger());
  }
  // Each Parcelas child, in any namespace, appends one instalment in document order; with none,
  // Parcelas is left untouched.
  for (const dfe::TVORuXmlNode* p : condicao->Childrens().FindAllAnyNs("Parcelas")) {
    TParcelasCollectionItem& parcela = c.Parcelas.New();
    if (!AComo.CondicaoDoPagamento) parcela.Condicao = AProvider.StrToCondicaoPag(ok, mensagem::Texto(p, "Condicao"));
    parcela.Parcela = mensagem::Texto(p, "Parcela");
    // The format comes from AComo, so each dialect chooses how its due dates are written.
    parcela.DataVencimento =
        dfe::ObterConteudoDoNo(mensagem::Filho(p, "DataVencimento"), AComo.DataVencimento).AsDateTime();
    parcela.Valor = dfe::ObterConteudoDoNo(mensagem::Filho(p, "Valor"), dfe::TVORuTipoCampo::tcDe2).AsFloat();
  }
}

void LerConfirmacaoCancelamento(const dfe::TVORuXmlNode* ANode, TNFSeWebserviceResponse& AResponse,
                                dfe::TVORuTipoCampo AFormato) {
  const dfe::TVORuXmlNode* cancelamento = mensagem::Filho(ANode, "NfseCancelamento");
  if (!cancelamento) return;
  if (const dfe::TVORuXmlNode* confirmacao = mensagem::Filho(cancelamento, "Confirmacao")) {
    AResponse.DataCanc = DataFilho(confirmacao, "DataHoraCancelamento", AFormato);
    AResponse.SucessoCanc = AResponse.DataCanc > 0;
  }
  // This also runs when Confirmacao is absent; then DataCanc and SucessoCanc, as they stood before
  // the call, decide the text.
  AResponse.DescSituacao = AResponse.DataCanc > 0 && AResponse.SucessoCanc ? "Nota Cancelada" : "";
}

}  // namespace nfse
