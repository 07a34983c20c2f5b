// The ABRASF batch and substitution messages the provider bases share: the
// namespace step of a message element, each note's RPS fragment and the
// Preparar steps of an RPS batch and of a substitution.
#include "dfe/core/DeclaracaoXml.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

namespace {
// Every CR and LF removed.
std::string SemQuebrasDeLinha(const std::string& texto) {
  std::string r;
  r.reserve(texto.size());
  for (char c : texto)
    if (c != '\r' && c != '\n') r += c;
  return r;
}
}  // namespace

// Builds the xmlns declarations and the prefixes for a message root. The element's namespace is
// declared with Prefixo, or as the default namespace when there is no prefix. The RPS namespace is
// added only when it differs from AComparado's and some prefix exists. Example: Prefixo "ns1",
// PrefixoTS "ns2", element "A", RPS "B", compared "A" gives ` xmlns:ns1="A" xmlns:ns2="B"`, "ns1:"
// and "ns2:".
TVORuNFSeProvider::TNameSpacesMensagem TVORuNFSeProvider::NameSpacesMensagem(const TDocElement& AElemento,
                                                                                     const TDocElement& AComparado) {
  const TConfigMsgDados& m = ConfigMsgDados();
  TNameSpacesMensagem ns;
  if (!AElemento.xmlns.empty()) {
    if (!m.Prefixo.empty()) {
      ns.NameSpace = " xmlns:" + m.Prefixo + "=\"" + AElemento.xmlns + "\"";
      ns.Prefixo = m.Prefixo + ":";
    } else {
      ns.NameSpace = " xmlns=\"" + AElemento.xmlns + "\"";
    }
  }
  if (!m.XmlRps.xmlns.empty()) {
    if (m.XmlRps.xmlns != AComparado.xmlns && (!m.Prefixo.empty() || !m.PrefixoTS.empty())) {
      if (!m.PrefixoTS.empty()) {
        ns.NameSpace += " xmlns:" + m.PrefixoTS + "=\"" + m.XmlRps.xmlns + "\"";
        ns.Prefixo2 = m.PrefixoTS + ":";
      } else {
        ns.NameSpace += " xmlns=\"" + m.XmlRps.xmlns + "\"";
      }
    } else if (m.XmlRps.xmlns == AComparado.xmlns && !m.PrefixoTS.empty()) {
      ns.Prefixo2 = m.PrefixoTS + ":";
    }
  }
  return ns;
}

// The UTF-8 declaration and the removal of line breaks both happen before signing, so the signed
// text is exactly the text that gets embedded. The copy saved by SalvarXmlRps is signed and still
// declared. The returned fragment loses its declaration so it can sit inside the batch.
std::string TVORuNFSeProvider::FragmentoRps(TNotaFiscal& ANota, bool AAssinar, const std::string& APrefixo2,
                                                   const std::string& AIdAttr) {
  ANota.GerarXML();
  if (!dfe::XmlDeclaraUTF8(ANota.XmlRps))
    ANota.XmlRps = std::string(dfe::kDeclaracaoUTF8) + dfe::RemoverPrimeiraInstrucao(ANota.XmlRps);
  ANota.XmlRps = SemQuebrasDeLinha(ANota.XmlRps);
  if (AAssinar) {
    const TDocElement& rps = ConfigMsgDados().XmlRps;
    const std::string idSig = GerarIdAssinatura(ANota.XmlRps, rps.DocElemento, AIdAttr);
    ANota.XmlRps = Owner().SSL().Assinar(ANota.XmlRps, APrefixo2 + rps.DocElemento, rps.InfElemento, {}, {}, {},
                                         AIdAttr, idSig);
  }
  SalvarXmlRps(ANota);
  return AjustarTagRps(dfe::RemoverPrimeiraInstrucao(ANota.XmlRps));
}

// Every count error is collected before returning, so the caller sees them all at once. Example:
// MaxRps 50 with 51 notes gives X003. The minimum count is not checked in unitary mode.
void TVORuNFSeProvider::PrepararLoteRps(TNFSeEmiteResponse& Response) {
  TNotasFiscais& notas = Owner().NotasFiscais();
  const int n = notas.Count();
  if (Response.NumeroLote.empty()) Response.Erros.NovoCodigo("X111");
  if (n < 1) Response.Erros.NovoCodigo("X002");
  if (Response.MaxRps < n) {
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    e.Codigo = "X003";
    e.Descricao = TextoRpsAcimaDoMaximo(Response.MaxRps, n);
  }
  if (n < Response.MinRps && Response.ModoEnvio != TmodoEnvio::meUnitario) {
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    e.Codigo = "X005";
    e.Descricao = TextoRpsAbaixoDoMinimo(Response.MinRps, n);
  }
  if (Response.Erros.Count() > 0) return;

  // Notes that already carry a batch number keep it; only the empty ones get this batch's number.
  for (int i = 0; i < n; ++i)
    if (notas.Items(i).NFSe().NumeroLote.empty()) notas.Items(i).NFSe().NumeroLote = Response.NumeroLote;

  const TConfigMsgDados& m = ConfigMsgDados();
  // The root element follows the mode: the synchronous batch, GerarNFSe for unitary sends, and the
  // ordinary batch otherwise.
  const TDocElement& elemento = Response.ModoEnvio == TmodoEnvio::meLoteSincrono ? m.LoteRpsSincrono
                                : Response.ModoEnvio == TmodoEnvio::meUnitario   ? m.GerarNFSe
                                                                                 : m.LoteRps;
  // The RPS namespace is compared with the batch's whatever the mode.
  const TNameSpacesMensagem ns = NameSpacesMensagem(elemento, m.LoteRps);
  const std::string idAttr = IdAttrAssinatura();
  const bool assinar = AssinarRpsDoModo(Response.ModoEnvio);

  std::string lote;
  for (int i = 0; i < n; ++i) lote += FragmentoRps(notas.Items(i), assinar, ns.Prefixo2, idAttr);

  TNFSeParamsResponse params;
  params.Clear();
  params.Xml = SemQuebrasDeLinha(lote);
  params.TagEnvio = elemento.DocElemento;
  params.Prefixo = ns.Prefixo;
  params.Prefixo2 = ns.Prefixo2;
  params.NameSpace = ns.NameSpace;
  // The namespace is repeated on the batch element only when GerarNSLoteRps is set.
  params.NameSpace2 = m.GerarNSLoteRps ? ns.NameSpace : std::string();
  params.IdAttr = GerarIdLote(Response.NumeroLote);
  const TConfigWebServices& ws = ConfigWebServices();
  // Example: AtribVerLote "versao" with VersaoDados "2.04" gives ` versao="2.04"`.
  if (!ws.AtribVerLote.empty()) params.Versao = " " + ws.AtribVerLote + "=\"" + ws.VersaoDados + "\"";
  GerarMsgDadosEmitir(Response, params);
}

// Returns false also when Response already held errors before this call, since the check counts
// every error in Response. Both zero notes and too many notes are recorded.
bool TVORuNFSeProvider::ConferirQuantidadeRps(TNFSeEmiteResponse& Response, std::string_view ADocumento) {
  const int quantidade = Owner().NotasFiscais().Count();
  if (quantidade == 0) Response.Erros.NovoCodigo("X002");
  if (quantidade > Response.MaxRps)
    Response.Erros.NovoCodigo("X003", TextoRpsAcimaDoMaximo(Response.MaxRps, quantidade, ADocumento));
  return Response.Erros.Count() == 0;
}

bool TVORuNFSeProvider::AssinarRpsDoModo(TmodoEnvio AModo) {
  const TConfigAssinar& a = ConfigAssinar();
  return AModo == TmodoEnvio::meUnitario ? a.RpsGerarNFSe : a.Rps;
}

// The request to cancel is checked first and ends the step on its own, so no note errors are
// reported with it. Exactly one note is accepted.
void TVORuNFSeProvider::PrepararSubstituicaoRps(TNFSeSubstituiNFSeResponse& Response) {
  if (Response.PedCanc.empty()) {
    Response.Erros.NovoCodigo("X107");
    return;
  }
  TNotasFiscais& notas = Owner().NotasFiscais();
  const int n = notas.Count();
  if (n <= 0) Response.Erros.NovoCodigo("X002");
  if (n > 1) {
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    e.Codigo = "X003";
    e.Descricao = TextoRpsAcimaDoMaximo(1, n);
  }
  if (Response.Erros.Count() > 0) return;

  const TConfigMsgDados& m = ConfigMsgDados();
  // The element is compared with itself, so the RPS namespace is declared only when it differs
  // from SubstituirNFSe's namespace.
  const TNameSpacesMensagem ns = NameSpacesMensagem(m.SubstituirNFSe, m.SubstituirNFSe);
  TNotaFiscal& nota = notas.Items(0);
  const std::string xml = FragmentoRps(nota, ConfigAssinar().RpsSubstituirNFSe, ns.Prefixo2, IdAttrAssinatura());

  TNFSeParamsResponse params;
  params.Clear();
  params.Xml = xml;
  params.TagEnvio = m.SubstituirNFSe.DocElemento;
  params.Prefixo = ns.Prefixo;
  params.Prefixo2 = ns.Prefixo2;
  params.NameSpace = ns.NameSpace;
  const std::string& identificador = ConfigGeral().Identificador;
  // With Identificador "Id", the id becomes ` Id="Sub_` followed by the digits of the RPS number.
  // With an empty Identificador, no id attribute is set.
  if (!identificador.empty()) {
    params.IdAttr = " " + identificador + "=\"Sub_" + util::Digitos(nota.NFSe().IdentificacaoRps.Numero) + "\"";
  }
  GerarMsgDadosSubstituiNFSe(Response, params);
}

}  // namespace nfse
