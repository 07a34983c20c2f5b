/*
 * Implements the GeisWeb provider as two parts. The first is a SOAP 1.1 client whose action and
 * "geis" namespace are built at run time from the service address's host and a path that depends
 * on the environment. The second is a provider that writes the batch, consult, link and cancel
 * messages and reads the replies. Each message is sent escaped as a string inside an RPC element
 * named after its operation, and the reply's escaped answer is decoded by the dialect's cleanups.
 * Every reply goes through LerRetorno, which reads the "Msg" rows as errors and then hands the
 * root to the operation's reader.
 */
#include "nfse/providers/proprios/GeisWeb.h"

#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTipos.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/proprios/TextoProprio.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Caminho;
using campos::Filho;
using campos::Texto;
using dfe::TVORuXmlNode;
using proprio::Campo;
using namespace limpeza;

// The message escaped into "<N xsi:type="xsd:string">" of the RPC element
// "geis:N"; the answer is "NResposta" inside "NResposta".
TServicoNFSe ServicoGeisWeb(const std::string& N) {
  // For N = "CancelaNfse" this gives the action "{AcaoGeis}CancelaNfse" and the body
  // "<geis:CancelaNfse ...><CancelaNfse xsi:type=...>{dados}</CancelaNfse></geis:CancelaNfse>".
  // The answer is found under CancelaNfseResposta/CancelaNfseResposta. The two braces marks are
  // the ones MarcasDoCliente fills in.
  return {.Acao = "{AcaoGeis}" + N,
          .Corpo = "<geis:" + N + " soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><" + N +
                   " xsi:type=\"xsd:string\">{dados}</" + N + "></geis:" + N + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {N + "Resposta", N + "Resposta"},
          .Namespaces = {"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
                         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"", "{NameSpaceGeis}"}};
}

// The batch is sent on the synchronous reception method. Only the five methods listed here have a
// service in this dialect.
const TDialetoWebNFSe kWebGeisWeb{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmRecepcionarSincrono, ServicoGeisWeb("EnviaLoteRps")},
                 {TMetodo::tmConsultarLote, ServicoGeisWeb("ConsultaLoteRps")},
                 {TMetodo::tmConsultarNFSe, ServicoGeisWeb("ConsultaNfse")},
                 {TMetodo::tmConsultarLinkNFSe, ServicoGeisWeb("GeraPDFNFSe")},
                 {TMetodo::tmCancelarNFSe, ServicoGeisWeb("CancelaNfse")}},
    // The answer comes escaped inside the reply's string.
    .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags, &RetirarQuebrasDeLinha},
};

using TC = TConfigMsgDados;
// The layout's namespace: the vendor's address of its "envio_lote_rps.xsd",
// the target namespace of that published schema. The batch and its RPS are
// written in it (or in the municipality's own "XMLNameSpace", when its row
// gives one); the consult, cancellation and link messages carry none.
const TConfiguracaoDialetoNFSe kConfiguracaoGeisWeb{
    .NameSpace = "http://www.geisweb.com.br/xsd/envio_lote_rps.xsd",
    .Schema = std::string(kSchemaNaoOferecido),
    .Identificador = "",
    .ModoEnvio = TmodoEnvio::meLoteSincrono,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                .ConsultarLote = true,
                                                .ConsultarNfse = true,
                                                .CancelarNfse = true,
                                                .ConsultarLinkNfse = true},
    .Schemas = {{TMetodo::tmRecepcionarSincrono, "envio_lote_rps.xsd"},
                {TMetodo::tmConsultarLote, "consulta_lote_rps.xsd"},
                {TMetodo::tmConsultarNFSe, "consulta_nfse.xsd"},
                {TMetodo::tmCancelarNFSe, "cancela_nfse.xsd"},
                {TMetodo::tmConsultarLinkNFSe, "baixa_nfse_pdf.xsd"}},
    .NameSpaceMensagensDaTabelaSeHouver = true,
    .UsarNumLoteConsLote = true,
    .Assinar = {&TConfigAssinar::Rps},
    .NomesElementos = {{&TC::XmlRps, "Rps", "Rps"}},
};

using RE = TnfseRegimeEspecialTributacao;
// These three arrays are parallel: the text, the value and the description at the same index
// belong together. A new regime therefore needs its entry at the same position in all three.
constexpr std::string_view kTextosRegimeGeisWeb[] = {"1", "2", "4", "6"};
constexpr RE kValoresRegimeGeisWeb[] = {RE::retSimplesNacional, RE::retMicroempresarioIndividual, RE::retImune,
                                 RE::retOutros};
constexpr std::string_view kDescricoesRegimeGeisWeb[] = {"1 - Simples Nacional", "2 - Microempresário Individual (MEI)",
                                                  "4 - Imune", "6 - Outros/Sem Vinculo"};

// The vendor's host: that of the service's address.
std::string Host(const std::string& ABaseURL) {
  std::string host = ABaseURL;
  const std::size_t esquema = host.find("//");
  if (esquema != std::string::npos) host.erase(0, esquema + 2);
  if (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

}  // namespace

// ---- Client ----------------------------------------------------------------------------------------

std::string TVORuNFSeWebserviceGeisWeb::AliasCidade() const {
  // The alias is empty when there is no provider configuration.
  const TConfigGeral* cg = ConfigProvedor();
  return cg ? cg->Params.ValorParametro("AliasCidade") : std::string();
}

std::string TVORuNFSeWebserviceGeisWeb::CaminhoAmbiente() const {
  // In production the path is "producao/" followed by the alias; every other environment uses the
  // fixed "homologacao/modelo" path. So the alias matters only in production.
  return FPConfiguracoes->WebServices().Ambiente() == dfe::TpcnTipoAmbiente::taProducao ? "producao/" + AliasCidade()
                                                                                        : "homologacao/modelo";
}

std::vector<std::string> TVORuNFSeWebserviceGeisWeb::ParametrosAusentes() const {
  // The alias is reported as missing only in production, and only when it is blank after trimming.
  if (FPConfiguracoes->WebServices().Ambiente() != dfe::TpcnTipoAmbiente::taProducao ||
      !platform::Trim(AliasCidade()).empty())
    return {};
  return {"AliasCidade"};
}

std::string TVORuNFSeWebserviceGeisWeb::SoapAction() const {
  // The action ends in "#". ServicoGeisWeb's "{AcaoGeis}N" appends the operation name after it.
  return "urn:https://" + Host(BaseURL()) + "/" + CaminhoAmbiente() + "/webservice/GeisWebServiceImpl.php#";
}

std::string TVORuNFSeWebserviceGeisWeb::NameSpace() const {
  // This is the same URN as the action but without the "#". It is used as the declaration of the
  // "geis" prefix in the envelope.
  return "xmlns:geis=\"urn:https://" + Host(BaseURL()) + "/" + CaminhoAmbiente() +
         "/webservice/GeisWebServiceImpl.php\"";
}

std::vector<std::pair<std::string, std::string>> TVORuNFSeWebserviceGeisWeb::MarcasDoCliente() const {
  return {{"{AcaoGeis}", SoapAction()}, {"{NameSpaceGeis}", NameSpace()}};
}

// ---- Provider --------------------------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderGeisWeb::ConfiguracaoDialeto() const { return &kConfiguracaoGeisWeb; }
const TDialetoWebNFSe* TVORuNFSeProviderGeisWeb::DialetoWeb() const { return &kWebGeisWeb; }

std::string TVORuNFSeProviderGeisWeb::Mensagem(const std::string& ARaiz, const std::string& AGrupo,
                                               const std::string& AConteudo) {
  // The emitter's CNPJ digits appear twice: once as the sender "CnpjCpf" under the root, and once
  // as "CnpjCpfPrestador" at the head of the group, ahead of the content.
  const std::string cnpj = util::Digitos(Owner().Configuracoes().Geral().Emitente.CNPJ);
  return "<" + ARaiz + ">" + Campo("CnpjCpf", cnpj) + "<" + AGrupo + ">" + Campo("CnpjCpfPrestador", cnpj) +
         AConteudo + "</" + AGrupo + "></" + ARaiz + ">";
}

std::string TVORuNFSeProviderGeisWeb::AjustarTagRps(const std::string& AXml) {
  const std::string& ns = ConfigMsgDados().XmlRps.xmlns;
  // The namespace is escaped before it goes into the attribute. When there is none, "Rps" carries
  // no xmlns.
  return "<Rps" + (ns.empty() ? std::string() : " xmlns=\"" + mensagem::Escapar(ns) + "\"") + ">" +
         proprio::ConteudoDoElemento(AXml, "Rps") + "</Rps>";
}

void TVORuNFSeProviderGeisWeb::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  const std::string cnpj = util::Digitos(Owner().Configuracoes().Geral().Emitente.CNPJ);
  // Params.NameSpace is pasted right after the root's name. A non-empty value must therefore
  // already start with a space and be in attribute form.
  Response.ArquivoEnvio = "<EnviaLoteRps" + Params.NameSpace + ">" + Campo("CnpjCpf", cnpj) +
                          Campo("NumeroLote", Response.NumeroLote) + Params.Xml + "</EnviaLoteRps>";
}

void TVORuNFSeProviderGeisWeb::PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  // Without an initial number the consult is refused with X108 before anything is built.
  if (c.NumeroIniNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  Response.Metodo = TMetodo::tmConsultarNFSe;
  // "0042" and "42" are one note.
  const std::string ini = util::Numero(c.NumeroIniNFSe);
  std::string fin = util::Numero(c.NumeroFinNFSe);
  // An end number equal to the start number turns the request into a single-number consult, and
  // NumeroFinNFSe is cleared in the request as well.
  if (ini == fin) {
    c.NumeroFinNFSe.clear();
    fin.clear();
  }
  const bool semDatas = c.DataInicial == 0 && c.DataFinal == 0;
  std::string numero, dtIni, dtFin, numIni, numFin;
  bool criterios = true;
  // Three shapes are accepted. One number with no dates is a single note; two numbers with no
  // dates is a range; no numbers with both dates is a period. Any other mix, such as a number plus
  // dates or only one date, sends no criteria and only the page.
  if (!ini.empty() && fin.empty() && semDatas) {
    numero = ini;
  } else if (!ini.empty() && !fin.empty() && semDatas) {
    numIni = ini;
    numFin = fin;
  } else if (ini.empty() && fin.empty() && c.DataInicial > 0 && c.DataFinal > 0) {
    dtIni = platform::FormatDateTime("yyyy-mm-dd", c.DataInicial);
    dtFin = platform::FormatDateTime("yyyy-mm-dd", c.DataFinal);
  } else {
    criterios = false;
  }
  // An empty value is written as a self-closing element, so all five criteria elements appear
  // whenever criteria apply.
  auto vazioOu = [](const char* nome, const std::string& valor) {
    return valor.empty() ? "<" + std::string(nome) + "/>" : Campo(nome, valor);
  };
  const std::string parte = criterios ? vazioOu("NumeroNfse", numero) + vazioOu("DtInicial", dtIni) +
                                            vazioOu("DtFinal", dtFin) + vazioOu("NumeroInicial", numIni) +
                                            vazioOu("NumeroFinal", numFin)
                                      : std::string();
  // The page number is sent in every case, even when no criteria are.
  Response.ArquivoEnvio = Mensagem("ConsultaNfse", "Consulta", parte + Campo("Pagina", std::to_string(c.Pagina)));
}

void TVORuNFSeProviderGeisWeb::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  if (Response.NumeroLote.empty()) {
    Response.Erros.NovoCodigo("X111");
    return;
  }
  Response.ArquivoEnvio = Mensagem("ConsultaLoteRps", "Consulta", Campo("NumeroLote", Response.NumeroLote));
}

void TVORuNFSeProviderGeisWeb::PrepararConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) {
  const std::string& cnpj = Owner().Configuracoes().Geral().Emitente.CNPJ;
  const TInfConsultaLinkNFSe& c = Response.InfConsultaLinkNFSe;
  // The checks run in order: the CNPJ (X130), then the note number (X108), then the taker (X127).
  // Only the first missing value is reported.
  const char* falta = cnpj.empty()             ? "X130"
                      : c.NumeroNFSe.empty()   ? "X108"
                      : c.CnpjCpfToma.empty()  ? "X127"
                                               : nullptr;
  if (falta) {
    Response.Erros.NovoCodigo(falta);
    return;
  }
  // This request is not wrapped by Mensagem. It carries only the sender "CnpjCpf" and a "Baixa"
  // group with the note number and the taker.
  Response.ArquivoEnvio = "<GeraPDFNFSe>" + Campo("CnpjCpf", cnpj) + "<Baixa>" + Campo("NumeroNfse", c.NumeroNFSe) +
                          Campo("Tomador", c.CnpjCpfToma) + "</Baixa></GeraPDFNFSe>";
}

void TVORuNFSeProviderGeisWeb::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  if (Response.InfCancelamento.NumeroNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  Response.ArquivoEnvio =
      Mensagem("CancelaNfse", "Cancela", Campo("NumeroNfse", Response.InfCancelamento.NumeroNFSe));
}

// ---- Replies --------------------------------------------------------------------------------------

void TVORuNFSeProviderGeisWeb::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                   const std::string&, const std::string& AMessageTag) {
  // The list tag is ignored. Message elements are looked up by local name among the root's
  // children, and a null root adds no rows.
  if (!RootNode) return;
  for (const TVORuXmlNode* msg : RootNode->Childrens().FindAllAnyNs(AMessageTag)) {
    TNFSeEventoCollectionItem& erro = Response.Erros.New();
    // The code comes from "Erro" and the description from "Status".
    erro.Codigo = Texto(msg, "Erro");
    erro.Descricao = Texto(msg, "Status");
  }
}

template <class F>
void TVORuNFSeProviderGeisWeb::LerRetorno(TNFSeWebserviceResponse& Response, F ALer) {
  // Sucesso reflects only the "Msg" rows found at this point. ALer runs afterwards with the same
  // root, which may be null.
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(Response.ArquivoRetorno);
    TVORuXmlNode* raiz = doc.Root();
    LerMensagensRetorno(raiz, Response, "", "Msg");
    Response.Sucesso = Response.Erros.Count() == 0;
    ALer(raiz);
  });
}

void TVORuNFSeProviderGeisWeb::CarregarNotas(TNFSeWebserviceResponse& Response, const TVORuXmlNode* ARaiz,
                                             const std::string& ANome, bool AComIdentificacaoRps) {
  // Positions count from 1 in reply order. The RPS number comes from "IdentificacaoNfse", and
  // batch replies fall back to "IdentificacaoRps". The element's whole XML is loaded into the note
  // of that RPS.
  if (!ARaiz) return;
  int posicao = 0;
  for (const TVORuXmlNode* elemento : ARaiz->Childrens().FindAllAnyNs(ANome)) {
    std::string rps = Texto(Filho(elemento, "IdentificacaoNfse"), "NumeroRps");
    if (rps.empty() && AComIdentificacaoRps) rps = Texto(Filho(elemento, "IdentificacaoRps"), "NumeroRps");
    LerNotaDoRetorno(Response, {Texto(Filho(elemento, "IdentificacaoNfse"), "NumeroNfse"), rps, ++posicao},
                     [&] { CarregarNotaDoRps(rps, elemento->OuterXml()); });
  }
}

void TVORuNFSeProviderGeisWeb::TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  // In a consult reply the notes are "Nfse" elements and their RPS number is taken only from the
  // note's identification.
  LerRetorno(Response, [&](const TVORuXmlNode* raiz) { CarregarNotas(Response, raiz, "Nfse", false); });
}

void TVORuNFSeProviderGeisWeb::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  LerRetorno(Response, [&](const TVORuXmlNode* raiz) { CarregarNotas(Response, raiz, "Rps", true); });
}

void TVORuNFSeProviderGeisWeb::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerRetorno(Response, [&](const TVORuXmlNode* raiz) {
    // A cancellation reply also carries the batch number at its root, beside the cancelled notes.
    Response.NumeroLote = Texto(raiz, "NumeroLote");
    CarregarNotas(Response, raiz, "Nfse", false);
  });
}

void TVORuNFSeProviderGeisWeb::TratarRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) {
  LerRetorno(Response, [&](const TVORuXmlNode* raiz) {
    Response.NumeroNota = Texto(raiz, "NumeroNfse");
    Response.Link = Texto(raiz, "Link");
  });
}

void TVORuNFSeProviderGeisWeb::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  LerRetorno(Response, [&](const TVORuXmlNode* raiz) {
    const auto notas = raiz ? raiz->Childrens().FindAllAnyNs("Nfse") : std::vector<dfe::TVORuXmlNode*>{};
    // A reply with no "Nfse" child, or with no root at all, is reported as X203.
    if (notas.empty()) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    int posicao = 0;
    for (const TVORuXmlNode* nfse : notas) {
      const TVORuXmlNode* id = Filho(nfse, "IdentificacaoNfse");
      LerNotaDoRetorno(Response, {Texto(id, "NumeroNfse"), Texto(id, "NumeroRps"), ++posicao}, [&] {
        // The date, link, number and code of Response are overwritten for each note, so with
        // several notes they hold the last note's values. The link's "&amp;" is unescaped to "&".
        Response.Data =
            dfe::ObterConteudoDoNo(Filho(nfse, "DataLancamento"), dfe::TVORuTipoCampo::tcDatVcto).AsDateTime();
        Response.Link = platform::ReplaceAll(Texto(nfse, "LinkConsulta"), "&amp;", "&");
        std::string rps;
        if (id) {
          rps = Texto(id, "NumeroRps");
          Response.NumeroNota = Texto(id, "NumeroNfse");
          Response.CodigoVerificacao = Texto(id, "CodigoVerificacao");
        }
        // The note of that RPS, when one exists, takes the reply's XML. Its number and
        // verification code are then set from the identification before it is saved.
        if (TNotaFiscal* nota = CarregarXmlNfse(NotaDoRps(rps), nfse->OuterXml())) {
          nota->NFSe().Numero = Response.NumeroNota;
          nota->NFSe().CodigoVerificacao = Response.CodigoVerificacao;
          SalvarXmlNfse(*nota);
        }
      });
    }
  });
}

// ---- Codes ---------------------------------------------------------------------------------------------

std::string TVORuNFSeProviderGeisWeb::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const {
  // These conversions rely on the parallel regime arrays. The descriptions are looked up by the
  // same value index as the texts.
  return dfe::EnumeradoToTexto(t, kTextosRegimeGeisWeb, kValoresRegimeGeisWeb);
}
TnfseRegimeEspecialTributacao TVORuNFSeProviderGeisWeb::StrToRegimeEspecialTributacao(bool& ok,
                                                                                     std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosRegimeGeisWeb, kValoresRegimeGeisWeb);
}
std::string TVORuNFSeProviderGeisWeb::RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) const {
  return dfe::EnumeradoToTexto(t, kDescricoesRegimeGeisWeb, kValoresRegimeGeisWeb);
}

}  // namespace nfse
