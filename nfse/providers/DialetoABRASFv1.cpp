/*
 * Applies an ABRASF 1 dialect table to the provider and reads a reply that carries issued notes.
 * Configuracao runs the base setup first, then replaces only the values the table holds, so
 * everything else keeps the base's setting. ValidarSchema checks the request and then strips the
 * namespace the table names. LerRetornoEmissaoComNotas reads the reply's messages, receipt date
 * and protocol, then loads and saves each CompNfse found under ListaNfse.
 */
#include "nfse/providers/DialetoABRASFv1.h"

#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

void TVORuNFSeProviderDialetoABRASFv1::Configuracao() {
  TVORuNFSeProviderABRASFv1::Configuracao();
  const TDialetoABRASFv1& d = Dialeto();
  // The header is built inside this branch, after the table's namespace is set, so it carries that
  // same namespace.
  if (d.NameSpaceDaTabela) {
    SetXmlNameSpace(InfoAmbiente().NameSpace);
    if (d.Configuracao.CabecalhoPadrao) ConfigMsgDados().DadosCabecalho = GerarCabecalho("");
  }
  // Each listed flag is set through its member pointer; flags not listed keep the base's value,
  // and none is ever turned off here.
  for (bool TConfigAssinar::*flag : d.Assinar) ConfigAssinar().*flag = true;
  if (d.SemNameSpace) SetXmlNameSpace("");
  // For each element entry, only the parts the entry holds replace the base's; an absent optional
  // leaves that part as it was.
  for (const TElementoMensagem& e : d.Elementos) {
    TDocElement& elemento = ConfigMsgDados().*(e.Elemento);
    if (e.xmlns) elemento.xmlns = *e.xmlns;
    if (e.DocElemento) elemento.DocElemento = *e.DocElemento;
    if (e.InfElemento) elemento.InfElemento = *e.InfElemento;
  }
  TConfigGeral& g = ConfigGeral();
  if (d.Autenticacao) g.Autenticacao = *d.Autenticacao;
  if (d.QuebradeLinha) g.QuebradeLinha = *d.QuebradeLinha;
  if (d.CancPreencherMotivo) g.CancPreencherMotivo = *d.CancPreencherMotivo;
  if (d.ConsultaSitLote) g.ConsultaSitLote = *d.ConsultaSitLote;
  if (d.ConsultaLote) g.ConsultaLote = *d.ConsultaLote;
  if (d.ConsultaNFSe) g.ConsultaNFSe = *d.ConsultaNFSe;
  if (d.ValidarSchemas) ConfigSchemas().Validar = *d.ValidarSchemas;
  if (d.FormatoDataRecebimento) FpFormatoDataRecebimento = *d.FormatoDataRecebimento;
}

void TVORuNFSeProviderDialetoABRASFv1::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  TVORuNFSeProviderABRASFv1::ValidarSchema(Response, AMetodo);
  RetirarNameSpace(Response.ArquivoEnvio, Dialeto().RetirarNameSpace);
}

}  // namespace nfse

namespace nfse {

// Missing ListaNfse adds error X202 and an empty list adds X203, each ending the reading after the
// messages, date and protocol are already stored.
void TVORuNFSeProviderDialetoABRASFv1::LerRetornoEmissaoComNotas(TNFSeEmiteResponse& Response) {
  LerRetorno(Response, [&](const dfe::TVORuXmlNode& raiz) {
    LerMensagensRetorno(&raiz, Response, "ListaMensagemRetorno");
    // Without its own list the first reading took the batch's; read it once.
    if (mensagem::Filho(&raiz, "ListaMensagemRetorno"))
      if (mensagem::Filho(&raiz, "ListaMensagemRetornoLote"))
        LerMensagensRetorno(&raiz, Response, "ListaMensagemRetornoLote");
    Response.Data = DataFilho(&raiz, "DataRecebimento", FpFormatoDataRecebimento);
    Response.Protocolo = mensagem::Texto(&raiz, "Protocolo");
    const dfe::TVORuXmlNode* lista = mensagem::Filho(&raiz, "ListaNfse");
    if (!lista) {
      Response.Erros.NovoCodigo("X202");
      return;
    }
    const auto comps = lista->Childrens().FindAllAnyNs("CompNfse");
    if (comps.empty()) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    // A note whose RPS number is empty is loaded with no existing note to fill, instead of being
    // looked up by an empty number.
    for (const dfe::TVORuXmlNode* comp : comps) {
      const std::string rps = mensagem::Texto(
          mensagem::Filho(mensagem::Filho(mensagem::Filho(comp, "Nfse"), "InfNfse"), "IdentificacaoRps"), "Numero");
      TNotaFiscal* nota = CarregarXmlNfse(rps.empty() ? nullptr : Owner().NotasFiscais().FindByRps(rps),
                                          XmlCompleto(comp));
      if (nota) SalvarXmlNfse(*nota);
    }
  });
}

}  // namespace nfse
