/*
 * Applies an ABRASF 1 dialect's table to the provider and reads its issue replies. Configuracao
 * runs the base setup, then overrides only what the table sets: namespace, header, signature
 * flags, element names and general options. ValidarSchema strips namespaces after the base
 * validation. LerRetornoEmissaoComNotas reads the messages, the receipt data and the protocol,
 * then each note, which GuardarPorRps stores by its RPS number. ServicoInputXml builds the service
 * entry for services that take the message as text in inputXML.
 */
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

void TVORuNFSeProviderDialetoABRASFv1::Configuracao() {
  // The base runs first, so every value the table sets below replaces the base default.
  TVORuNFSeProviderABRASFv1::Configuracao();
  const TDialetoABRASFv1& d = Dialeto();
  if (d.NameSpaceDaTabela) {
    SetXmlNameSpace(NameSpaceDaTabela("NameSpace"));
    // The header is only generated for dialects that use the table namespace and ask for the
    // standard header.
    if (d.Configuracao.CabecalhoPadrao) ConfigMsgDados().DadosCabecalho = GerarCabecalho("");
  }
  for (bool TConfigAssinar::*flag : d.Assinar) ConfigAssinar().*flag = true;
  // This runs after the table namespace is set, so SemNameSpace leaves the namespace empty even
  // when one was set above.
  if (d.SemNameSpace) SetXmlNameSpace("");
  // Each entry changes only the attributes it sets on its element; the others keep their values.
  for (const TElementoMensagem& e : d.Elementos) {
    TDocElement& elemento = ConfigMsgDados().*(e.Elemento);
    if (e.xmlns) elemento.xmlns = *e.xmlns;
    if (e.DocElemento) elemento.DocElemento = *e.DocElemento;
    if (e.InfElemento) elemento.InfElemento = *e.InfElemento;
  }
  TConfigGeral& g = ConfigGeral();
  // Each option left unset in the table keeps the value the base configured.
  if (d.Autenticacao) g.Autenticacao = *d.Autenticacao;
  if (d.QuebradeLinha) g.QuebradeLinha = *d.QuebradeLinha;
  if (d.CancPreencherMotivo) g.CancPreencherMotivo = *d.CancPreencherMotivo;
  if (d.ConsultaSitLote) g.ConsultaSitLote = *d.ConsultaSitLote;
  if (d.ConsultaLote) g.ConsultaLote = *d.ConsultaLote;
  if (d.ConsultaNFSe) g.ConsultaNFSe = *d.ConsultaNFSe;
  if (d.ValidarSchemas) ConfigSchemas().Validar = *d.ValidarSchemas;
  if (d.FormatoDataRecebimento) FpFormatoDataRecebimento = *d.FormatoDataRecebimento;
}

TServicoNFSe ServicoInputXml(const std::string& AServico, const TOperacaoABRASF& AOperacao) {
  const std::string elemento = AOperacao.Operacao + "Request";
  // The operation "GerarNfse" gives the element "GerarNfseRequest" and the action AServico +
  // "GerarNfse"; the message replaces {dados} as text, and the reply is read from outputXML, then
  // from the operation's response element.
  return TServicoNFSe{.Acao = AServico + AOperacao.Operacao,
                      .Corpo = "<" + elemento + " xmlns=\"" + AServico + "\"><inputXML>{dados}</inputXML></" +
                               elemento + ">",
                      .Embutir = TEmbutirMensagem::emTexto,
                      .CaminhoResposta = {"outputXML", AOperacao.Resposta}};
}

void TVORuNFSeProviderDialetoABRASFv1::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  TVORuNFSeProviderABRASFv1::ValidarSchema(Response, AMetodo);
  // Namespaces are removed after validation, so the validator sees them and the file as sent does
  // not, by the table's RetirarNameSpace rule.
  RetirarNameSpace(Response.ArquivoEnvio, Dialeto().RetirarNameSpace);
}

void TVORuNFSeProviderDialetoABRASFv1::LerRetornoEmissaoComNotas(TNFSeEmiteResponse& Response) {
  // An empty reply here is "X999" with an explicit text, not "X201".
  if (Response.ArquivoRetorno.empty()) {
    Response.Erros.NovoCodigo("X999", "WebService retornou um XML vazio.");
    return;
  }
  LerRetorno(Response, [&](const dfe::TVORuXmlNode& raiz) {
    LerMensagensRetorno(&raiz, Response, "ListaMensagemRetorno");
    LerMensagensRetorno(&raiz, Response, "ListaMensagemRetornoLote");
    Response.Data = DataFilho(&raiz, "DataRecebimento", FpFormatoDataRecebimento);
    Response.Protocolo = mensagem::Texto(&raiz, "Protocolo");
    LerNotasEmitidas(raiz, Response);
    // Success is decided after the notes are read, so errors raised while reading them also count.
    Response.Sucesso = Response.Erros.Count() == 0;
  });
}

void TVORuNFSeProviderDialetoABRASFv1::LerNotasEmitidas(const dfe::TVORuXmlNode& ARaiz, TNFSeEmiteResponse& Response) {
  int posicao = 0;
  // The position is 1-based and is incremented before each NotaDoComp call.
  for (const dfe::TVORuXmlNode* comp : NotasDaLista(&ARaiz, Response))
    LerNotaDoRetorno(Response, NotaDoComp(comp, ++posicao), [&] { GuardarPorRps(comp); });
}

void TVORuNFSeProviderDialetoABRASFv1::GuardarPorRps(const dfe::TVORuXmlNode* AComp) {
  using mensagem::Filho;
  using mensagem::Texto;
  // Each missing step along Nfse, InfNfse and IdentificacaoRps gives nullptr, so the RPS number
  // read is then empty.
  CarregarNotaDoRps(Texto(Filho(Filho(Filho(AComp, "Nfse"), "InfNfse"), "IdentificacaoRps"), "Numero"),
                    XmlCompleto(AComp));
}

}  // namespace nfse
