/*
 * Implements the national NFS-e layout as a REST/JSON provider, with one message-passing client.
 * Each operation is a Preparar/TratarRetorno pair. Preparar sets FpPath, FpMethod and
 * Response.ArquivoEnvio: DefinirGet does this for queries, and ValidarSchema turns issue and event
 * XML into a POST body. CriarServiceClient then appends FpPath to the operation's base URL. Every
 * TratarRetorno goes through LerRetorno, which parses the JSON, collects its "Erros", sets the
 * date and passes the object to an operation-specific reader that unpacks embedded XML into notes,
 * events and summaries. FpChave carries the note key from PrepararEnviarEvento to ValidarSchema,
 * FpTipoConsultaEvento carries the query kind to the reply reader, and FpNaoLidos holds the
 * unreadable documents of the last distribution batch.
 */
#include "nfse/nacional/ProvedorPadraoNacional.h"

#include <cstdio>

#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/FusoHorario.h"
#include "dfe/core/TimeZoneConf.h"
#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlReader.h"
#include "dfe/core/pcnConversao.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/nacional/GeradorPadraoNacional.h"
#include "nfse/nacional/LeitorPadraoNacional.h"
#include "platform/Base64.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

using nacional::TJson;
using nacional::TextoJson;

// ---- Client --------------------------------------------------------------------------------------

std::string TVORuNFSeWebservicePadraoNacional::Trocar(const std::string& AMSG) {
  // The message is kept in FpMsgOrig and sent unchanged. Operations differ only in the URL path
  // and HTTP method the provider gave the client when it was created.
  FPMsgOrig = AMSG;
  return Executar("", AMSG, {}, {});
}

// Defines each operation method to ignore its unnamed first argument and forward the message to
// Trocar.
#define NFSE_NACIONAL_OPERACAO(Nome)                                                                     \
  std::string TVORuNFSeWebservicePadraoNacional::Nome(const std::string&, const std::string& AMSG) {   \
    return Trocar(AMSG);                                                                               \
  }
NFSE_NACIONAL_OPERACAO(ConsultarNFSePorRps)
NFSE_NACIONAL_OPERACAO(ConsultarNFSePorChave)
NFSE_NACIONAL_OPERACAO(GerarNFSe)
NFSE_NACIONAL_OPERACAO(EnviarEvento)
NFSE_NACIONAL_OPERACAO(ConsultarEvento)
NFSE_NACIONAL_OPERACAO(ConsultarDFe)
NFSE_NACIONAL_OPERACAO(ConsultarParam)
#undef NFSE_NACIONAL_OPERACAO

// ---- Configuration -----------------------------------------------------------------------------

namespace {

// The namespace of the national layout's published schemas.
constexpr const char* kNameSpaceNacional = "http://www.sped.fazenda.gov.br/nfse";

using RE = TnfseRegimeEspecialTributacao;
// The national codes of the special taxation regime, read both ways by TextoPorEnumerado and
// EnumeradoPorTexto; for example, retMicroempresaMunicipal and "3" map to each other.
constexpr dfe::TTabelaCodigo<RE, 7> kRegimeNacional{{{RE::retNenhum, "0"},
                                                     {RE::retCooperativa, "1"},
                                                     {RE::retEstimativa, "2"},
                                                     {RE::retMicroempresaMunicipal, "3"},
                                                     {RE::retNotarioRegistrador, "4"},
                                                     {RE::retISSQNAutonomos, "5"},
                                                     {RE::retSociedadeProfissionais, "6"}}};
// The same seven regimes in the same order, each with its code followed by a description.
constexpr dfe::TTabelaCodigo<RE, 7> kRegimeNacionalDescr{{{RE::retNenhum, "0 - Nenhum"},
                                                          {RE::retCooperativa, "1 - Cooperativa"},
                                                          {RE::retEstimativa, "2 - Estimativa"},
                                                          {RE::retMicroempresaMunicipal, "3 - Microempresa Municipal"},
                                                          {RE::retNotarioRegistrador, "4 - Notário ou Registrador"},
                                                          {RE::retISSQNAutonomos, "5 - Profissional Autônomo"},
                                                          {RE::retSociedadeProfissionais,
                                                           "6 - Sociedade de Profissionais"}}};

// CR LF and CR become LF, then every LF goes.
std::string SemQuebras(const std::string& texto) {
  // Applying it twice changes nothing, so ValidarSchema can strip again a document that
  // PrepararEmitir already stripped before signing.
  return platform::ReplaceAll(platform::ReplaceAll(texto, "\r", ""), "\n", "");
}

// The text with the XML declaration of version 1.0 in UTF-8 in front, unless
// it declares UTF-8 already within its first 50 characters.
std::string ComDeclaracaoUTF8(const std::string& texto) {
  // Any "UTF-8" in the first 50 characters keeps the text as it is, even if it is not inside a
  // declaration. A text shorter than 50 characters is checked whole.
  if (platform::ContainsText(texto.substr(0, 50), "UTF-8")) return texto;
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + dfe::RemoverPrimeiraInstrucao(texto);
}

// A direct child that the reading needs; raises when it is missing.
dfe::TVORuXmlNode& FilhoProvedorPadraoNacional(dfe::TVORuXmlNode* pai, const char* nome) {
  // A null parent gives the same error as a missing child. The message names the element that was
  // looked for, so nested lookups report the first one absent.
  dfe::TVORuXmlNode* no = pai ? pai->Childrens().FindAnyNs(nome) : nullptr;
  if (!no) throw dfe::EVORuDFeException(std::string("Elemento \"") + nome + "\" não encontrado no documento.");
  return *no;
}

// Unlike FilhoProvedorPadraoNacional, this does not check for a missing child itself. The lookup
// result goes straight to ObterConteudoDoNo as a string field, and the text is trimmed.
std::string TextoFilho(dfe::TVORuXmlNode& pai, const char* nome) {
  return platform::Trim(dfe::ObterConteudoDoNo(pai.Childrens().FindAnyNs(nome), dfe::TVORuTipoCampo::tcStr).AsString());
}

// The root of a parsed document; raises when there is none.
dfe::TVORuXmlNode& Raiz(dfe::TVORuXmlDocument& doc, const std::string& xml) {
  // A document that loads without a root raises here, so callers can use the returned reference
  // without a null check.
  doc.LoadFromXml(xml);
  if (!doc.Root()) throw dfe::EVORuDFeException("Documento retornado sem elemento raiz.");
  return *doc.Root();
}

// The six digits of an event code ("e101101" -> "101101").
std::string DigitosEvento(TtpEvento t) { return util::Digitos(tpEventoToStr(t)); }

// Zero-pads to three digits: 1 gives "001" and 42 gives "042". A value of 1000 or more keeps all
// its digits, so the result is then longer than three.
std::string Tres(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%03d", n);
  return b;
}

}  // namespace

std::string TVORuNFSeProviderPadraoNacional::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const {
  return dfe::TextoPorEnumerado(t, kRegimeNacional);
}

// ok tells the caller whether s was one of the seven codes in kRegimeNacional.
TnfseRegimeEspecialTributacao TVORuNFSeProviderPadraoNacional::StrToRegimeEspecialTributacao(
    bool& ok, std::string_view s) const {
  return dfe::EnumeradoPorTexto(ok, s, kRegimeNacional);
}

std::string TVORuNFSeProviderPadraoNacional::RegimeEspecialTributacaoDescricao(
    TnfseRegimeEspecialTributacao t) const {
  return dfe::TextoPorEnumerado(t, kRegimeNacionalDescr);
}

// The base configuration runs first, and the assignments below override its defaults.
void TVORuNFSeProviderPadraoNacional::Configuracao() {
  TVORuNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  // Unit mode without batch queries: one DPS per request.
  g.ModoEnvio = TmodoEnvio::meUnitario;
  g.ConsultaLote = false;
  // The chained assignment sets all four formats, plain and SOAP, request and reply, to JSON.
  g.FormatoArqEnvio = g.FormatoArqRetorno = g.FormatoArqEnvioSoap = g.FormatoArqRetornoSoap = TFormatoArq::tfaJson;
  TVORuNFSeServicosDispobilizados& s = g.ServicosDisponibilizados;
  s.EnviarUnitario = s.ConsultarNfseChave = s.ConsultarRps = s.EnviarEvento = s.ConsultarEvento = s.ConsultarDFe =
      s.ConsultarParam = true;
  g.Particularidades.AtendeReformaTributaria = true;

  TConfigWebServices& ws = ConfigWebServices();
  ws.VersaoDados = ws.VersaoAtrib = "1.00";
  ws.AtribVerLote = "versao";

  SetXmlNameSpace(kNameSpaceNacional);
  TConfigMsgDados& m = ConfigMsgDados();
  m.UsarNumLoteConsLote = false;
  // PrepararEmitir passes the XmlRps pair to the signer as the document element and the signed
  // element.
  m.XmlRps.InfElemento = "infDPS";
  m.XmlRps.DocElemento = "DPS";
  m.EnviarEvento.InfElemento = "infPedReg";
  m.EnviarEvento.DocElemento = "pedRegEvento";

  ConfigAssinar().RpsGerarNFSe = true;
  ConfigAssinar().EnviarEvento = true;

  // Starts from kSchemaNaoOferecido and then names a schema file for each operation that is
  // validated.
  SetSchema(std::string(kSchemaNaoOferecido));
  TConfigSchemas& sc = ConfigSchemas();
  sc.GerarNFSe = sc.ConsultarNFSe = sc.ConsultarNFSeRps = sc.ConsultarEvento = "DPS_v1.00.xsd";
  sc.EnviarEvento = "pedRegEvento_v1.00.xsd";
}

std::unique_ptr<TNFSeWClass> TVORuNFSeProviderPadraoNacional::CriarGeradorXml(TNFSe& ANFSe) {
  // shared_from_this requires the provider to be owned by a std::shared_ptr; otherwise it throws
  // std::bad_weak_ptr.
  return std::make_unique<TNFSeW_PadraoNacional>(shared_from_this(), ANFSe);
}

std::unique_ptr<TNFSeRClass> TVORuNFSeProviderPadraoNacional::CriarLeitorXml(TNFSe& ANFSe) {
  return CriarLeitorNFSe<TNFSeR_PadraoNacional>(shared_from_this(), ANFSe);
}

std::unique_ptr<TVORuNFSeWebservice> TVORuNFSeProviderPadraoNacional::CriarServiceClient(TMetodo AMetodo) {
  // The client is built with the FpPath and FpMethod current at this call, so the operation's
  // Preparar (and ValidarSchema for POSTs) must have run first.
  const std::string url = URLObrigatoria(AMetodo);
  return std::make_unique<TVORuNFSeWebservicePadraoNacional>(&Owner(), AMetodo, url + FpPath, FpMethod,
                                                             "application/json");
}

// The two POSTs: the signed document, checked against its schema, goes
// without line breaks as gzip and Base64 into a one-member JSON object.
void TVORuNFSeProviderPadraoNacional::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  // The GET operations have no document body, so they skip validation entirely.
  if (AMetodo != TMetodo::tmGerar && AMetodo != TMetodo::tmEnviarEvento) return;
  TVORuNFSeProviderProprio::ValidarSchema(Response, AMetodo);
  // After a validation error, ArquivoEnvio stays plain XML and FpPath is not changed.
  if (Response.Erros.Count() > 0) return;
  const std::string corpo = nacional::CompactarDocumento(SemQuebras(Response.ArquivoEnvio));
  if (AMetodo == TMetodo::tmGerar) {
    Response.ArquivoEnvio = "{\"dpsXmlGZipB64\":\"" + corpo + "\"}";
    FpPath = "/nfse";
  } else {
    Response.ArquivoEnvio = "{\"pedidoRegistroEventoXmlGZipB64\":\"" + corpo + "\"}";
    // FpChave was set by PrepararEnviarEvento; with key K the path is "/nfse/K/eventos".
    FpPath = "/nfse/" + FpChave + "/eventos";
  }
  FpMethod = "POST";
}

// ---- Shared reply handling ----------------------------------------------------------------------

void TVORuNFSeProviderPadraoNacional::DefinirGet(TNFSeWebserviceResponse& Response, std::string APath) {
  // The path also becomes ArquivoEnvio, so what is recorded as sent is the request path. An empty
  // path is stored as it is.
  FpPath = std::move(APath);
  FpMethod = "GET";
  Response.ArquivoEnvio = FpPath;
}

void TVORuNFSeProviderPadraoNacional::LerRetorno(TNFSeWebserviceResponse& Response, const char* AMembroData,
                                                 const TLeituraJson& ALeitura, bool ADataSemHora) {
  // An empty reply only gets X201; Sucesso and Data are left as they were.
  if (Response.ArquivoRetorno.empty()) {
    Response.RespostaIlegivel("X201");
    return;
  }
  // Parsing happens before the try, so an exception from LerObjetoJson is not turned into X999
  // here.
  const TJson json = nacional::LerObjetoJson(Response.ArquivoRetorno);
  try {
    nacional::LerMensagensJson(json, Response, "Erros");
    // Sucesso reflects only the "Erros" member. Codes that ALeitura adds later, such as X203, do
    // not change it.
    Response.Sucesso = Response.Erros.Count() == 0;
    // Only ConsultarParam asks for this. Its date is read as "dd-mm-yyyy", and an empty or
    // unparsable text gives 0.
    if (ADataSemHora) {
      platform::TDateTime data = 0;
      const std::string texto = platform::Trim(TextoJson(json, AMembroData));
      Response.Data = !texto.empty() && platform::TryStrToDateTimeFmt(texto, "dd-mm-yyyy", data) ? data : 0;
    } else {
      Response.Data = nacional::LerDataHoraJson(json, AMembroData);
    }
    // The reader runs after Data is set, so it may overwrite it; LerEvento and CarregarNFSePorRps
    // with ALerNumero both do.
    ALeitura(json);
  } catch (const std::exception& e) {
    // Any std::exception from the reading, including a missing element raised by
    // FilhoProvedorPadraoNacional, becomes X999 with its message.
    Response.RespostaIlegivel("X999", e.what());
  }
}

std::string TVORuNFSeProviderPadraoNacional::LerEvento(const std::string& AXml, TNFSeWebserviceResponse& Response) {
  dfe::TVORuXmlDocument doc;
  dfe::TVORuXmlNode& raiz = Raiz(doc, AXml);
  dfe::TVORuXmlNode& inf = FilhoProvedorPadraoNacional(&raiz, "infEvento");
  // Only the digits of the Id attribute are kept. PrepararEnviarEvento builds an Id as key +
  // six-digit event code + three-digit sequence.
  const std::string id = util::Digitos(dfe::ObterConteudoDoAtributo(inf.Attributes().GetItem("Id")));
  Response.nSeqEvento = static_cast<int>(
      dfe::ObterConteudoDoNo(inf.Childrens().FindAnyNs("nSeqEvento"), dfe::TVORuTipoCampo::tcInt).AsInteger());
  Response.Data = dfe::ObterConteudoDoNo(inf.Childrens().FindAnyNs("dhProc"), dfe::TVORuTipoCampo::tcDatHor).AsFloat();
  Response.idEvento = id;
  bool ok = false;
  // With a 50-digit key, the six digits from index 50 are the event code: "…101101001" gives
  // "e101101". A shorter id gives just "e", which does not match.
  Response.tpEvento = StrTotpEvento(ok, "e" + (id.size() > 50 ? id.substr(50, 6) : std::string()));
  // An unmatched code falls back to cancellation, which TratarRetornoEnviarEvento then reports as
  // "Nota Cancelada".
  if (!ok) Response.tpEvento = TtpEvento::teCancelamento;
  // The note key is taken from the request that is nested inside the processed event.
  dfe::TVORuXmlNode& infPedReg = FilhoProvedorPadraoNacional(&FilhoProvedorPadraoNacional(&inf, "pedRegEvento"), "infPedReg");
  Response.idNota = TextoFilho(infPedReg, "chNFSe");
  // TratarRetornoConsultarDFe builds its NomeArq from this same id + "-procEveNFSe" base.
  SalvarXmlEvento(id + "-procEveNFSe", AXml);
  return id;
}

void TVORuNFSeProviderPadraoNacional::CarregarNFSePorRps(const TJson& AJson, TNFSeWebserviceResponse& Response,
                                                         bool ALerNumero) {
  // An absent member skips decoding, and an absent member or a decoding that yields nothing both
  // end as X203.
  const std::string membro = TextoJson(AJson, "nfseXmlGZipB64");
  const std::string xml = membro.empty() ? std::string() : nacional::DecodificarDocumento(membro);
  if (xml.empty()) {
    Response.Erros.NovoCodigo("X203");
    return;
  }
  dfe::TVORuXmlDocument doc;
  dfe::TVORuXmlNode& raiz = Raiz(doc, xml);
  dfe::TVORuXmlNode& inf = FilhoProvedorPadraoNacional(&raiz, "infNFSe");
  // Only issue reads the number and the processing date, and this date replaces the one LerRetorno
  // set. The key query passes false.
  if (ALerNumero) {
    Response.NumeroNota = TextoFilho(inf, "nNFSe");
    Response.Data =
        dfe::ObterConteudoDoNo(inf.Childrens().FindAnyNs("dhProc"), dfe::TVORuTipoCampo::tcDatHor).AsFloat();
  }
  dfe::TVORuXmlNode& infDPS = FilhoProvedorPadraoNacional(&FilhoProvedorPadraoNacional(&inf, "DPS"), "infDPS");
  // The note is kept as the service sent it (its signature covers its text).
  CarregarNotaDoRps(TextoFilho(infDPS, "nDPS"), xml);
}

// ---- Distribution by NSU (ConsultarDFe) -------------------------------------------------------------

void TVORuNFSeProviderPadraoNacional::PrepararConsultarDFe(TNFSeConsultarDFeResponse& Response) {
  // Cleared on every query, so FpNaoLidos lists only the failures of the latest batch.
  FpNaoLidos.clear();
  // With a key, the events of that note are queried; otherwise the query uses the NSU number.
  if (!Response.ChaveNFSe.empty())
    DefinirGet(Response, "/NFSe/" + Response.ChaveNFSe + "/Eventos");
  else
    DefinirGet(Response, "/DFe/" + std::to_string(Response.NSU));
}

void TVORuNFSeProviderPadraoNacional::TratarRetornoConsultarDFe(TNFSeConsultarDFeResponse& Response) {
  LerRetorno(Response, "DataHoraProcessamento", [&](const TJson& json) {
    Response.Situacao = TextoJson(json, "StatusProcessamento");
    // Any other status leaves Resumos empty, and Sucesso still depends only on the "Erros" member.
    if (Response.Situacao != "DOCUMENTOS_LOCALIZADOS") return;
    const auto lote = json.find("LoteDFe");
    if (lote == json.end() || !lote->is_array()) return;
    int posicao = 0;
    for (const TJson& item : *lote) {
      // Each document is read on its own: one that cannot be read is an
      // error row naming its NSU (and an entry of FpNaoLidos), and the others
      // of the batch still are.
      TDocumentoNaoLido naoLido;
      // Counts every item, failed ones included, so Posicao is the item's index in LoteDFe.
      naoLido.Posicao = posicao++;
      naoLido.NSU = TextoJson(item, "NSU");
      const std::string origem = "NSU " + naoLido.NSU;
      try {
        // The NSU is read before the summary row is created, so an unreadable NSU leaves no row
        // and naoLido.Resumo keeps its default.
        const int64_t nsu = nacional::LerNSU(item, "NSU");
        TNFSeResumoCollectionItem& resumo = Response.Resumos.New();
        // The index of the new row, so the error entry can point at the summary it belongs to.
        naoLido.Resumo = Response.Resumos.Count() - 1;
        resumo.NSU = nsu;
        resumo.ChaveDFe = TextoJson(item, "ChaveAcesso");
        resumo.TipoDoc = TextoJson(item, "TipoDocumento");
        resumo.TipoEvento = TextoJson(item, "TipoEvento");
        const std::string xml = nacional::DecodificarDocumento(TextoJson(item, "ArquivoXml"));
        // The row stays with its NSU, key and types but no NomeArq.
        if (xml.empty()) {
          Response.Erros.NovoCodigo("X203");
          naoLido.Erro = "documento do " + origem + ": " + DescricaoCodigoErro("X203");
          FpNaoLidos.push_back(naoLido);
          continue;
        }
        // Any type other than "NFSE" is read as an event.
        if (resumo.TipoDoc == "NFSE") {
          dfe::TVORuXmlDocument doc;
          dfe::TVORuXmlNode& raiz = Raiz(doc, xml);
          dfe::TVORuXmlNode& infDPS = FilhoProvedorPadraoNacional(&FilhoProvedorPadraoNacional(&FilhoProvedorPadraoNacional(&raiz, "infNFSe"), "DPS"), "infDPS");
          dfe::TVORuXmlNode& prest = FilhoProvedorPadraoNacional(&infDPS, "prest");
          // The provider's CNPJ is used first, and the CPF only when the CNPJ is empty.
          std::string documento = TextoFilho(prest, "CNPJ");
          if (documento.empty()) documento = TextoFilho(prest, "CPF");
          // Looks for an already loaded note with the same provider document, series and DPS
          // number. A null result is still passed to CarregarXmlNfse.
          TNotaFiscal* nota = Owner().NotasFiscais().FindByCnpjCpfSerieRps(documento, TextoFilho(infDPS, "serie"),
                                                                           TextoFilho(infDPS, "nDPS"));
          // The document as the service sent it: its signature covers its text.
          nota = CarregarXmlNfse(nota, xml);
          // The file is saved and named only when CarregarXmlNfse returns a note.
          if (nota) {
            SalvarXmlNfse(*nota);
            resumo.NomeArq = nota->NomeArq;
          }
        } else {
          // LerEvento also overwrites nSeqEvento, Data, idEvento, tpEvento and idNota on Response,
          // so after a batch these hold the last event read.
          const std::string id = LerEvento(xml, Response);
          auto& conf = Owner().Configuracoes();
          const auto& emitente = conf.Geral().Emitente;
          resumo.NomeArq = util::ComSeparador(conf.Arquivos().GetPathEvento(
                               0, emitente.CNPJ, emitente.DadosEmitente.InscricaoEstadual)) +
                           NomeArquivoSeguro(id + "-procEveNFSe") + ".xml";
        }
      } catch (const std::exception& e) {
        // Catches NSU parsing errors, missing elements and unreadable XML alike; the other items
        // of the batch continue.
        naoLido.Erro = "documento do " + origem + ": " + e.what();
        Response.Erros.NovoCodigo("X999", naoLido.Erro);
        FpNaoLidos.push_back(naoLido);
      }
    }
  });
}

// ---- NFS-e by key, DANFSe, DPS, municipal parameters ------------------------------------------------

void TVORuNFSeProviderPadraoNacional::PrepararConsultaNFSePorChave(TNFSeConsultaNFSeResponse& Response) {
  const TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  // Without a key, X118 is recorded and no path is set.
  if (c.ChaveNFSe.empty()) {
    Response.Erros.NovoCodigo("X118");
    return;
  }
  Response.Metodo = TMetodo::tmConsultarNFSePorChave;
  // A PDF request goes to the DANFSe address and any other to the NFS-e, both followed by the key.
  DefinirGet(Response, (c.tpRetorno == TtpRetorno::trPDF ? "/danfse/" : "/nfse/") + c.ChaveNFSe);
}

void TVORuNFSeProviderPadraoNacional::TratarRetornoConsultaNFSePorChave(TNFSeConsultaNFSeResponse& Response) {
  if (Response.ArquivoRetorno.empty()) {
    Response.Erros.NovoCodigo("X201");
    return;
  }
  // The PDF reply is saved as received, with no JSON parsing, so Sucesso is not set here.
  if (Response.InfConsultaNFSe.tpRetorno == TtpRetorno::trPDF) {
    SalvarPDFNfse(Response.InfConsultaNFSe.ChaveNFSe, Response.ArquivoRetorno);
    return;
  }
  // With false, the note number and date are not read from the note.
  LerRetorno(Response, "dataHoraProcessamento", [&](const TJson& json) {
    CarregarNFSePorRps(json, Response, false);
  });
}

void TVORuNFSeProviderPadraoNacional::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  // Without a DPS id, X126 is recorded and no path is set.
  if (Response.NumeroRps.empty()) {
    Response.Erros.NovoCodigo("X126");
    return;
  }
  // NumeroRps is used as the DPS id in the path without change.
  DefinirGet(Response, "/dps/" + Response.NumeroRps);
}

void TVORuNFSeProviderPadraoNacional::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  // Only the access key is taken from this reply.
  LerRetorno(Response, "dataHoraProcessamento",
             [&](const TJson& json) { Response.idNota = TextoJson(json, "chaveAcesso"); });
}

namespace {

// The service code as "NN.NN.NN.NNN" from its digits (shorter pieces for a
// shorter code; the dots always written).
std::string CodigoServicoParametros(const std::string& codigo) {
  const std::string d = util::Digitos(codigo);
  // substr clips a piece that runs past the end, and a start past the end gives an empty piece.
  auto parte = [&d](std::size_t ini, std::size_t n) { return ini < d.size() ? d.substr(ini, n) : std::string(); };
  return parte(0, 2) + "." + parte(2, 2) + "." + parte(4, 2) + "." + parte(6, 3);
}

// A "yyyy-MM-dd" member as a short local date (with the time when it has one).
std::string DataParametro(const TJson& objeto, const char* nome) {
  const std::string texto = platform::Trim(TextoJson(objeto, nome));
  platform::TDateTime data = 0;
  // A text that is not ISO 8601 is returned as it was received; a parsed one is written by
  // DateTimeToStr.
  if (texto.empty() || !platform::TryISO8601ToDate(texto, data)) return texto;
  return platform::DateTimeToStr(data);
}

const TJson& Membro(const TJson& objeto, const char* nome) {
  // A single static default TJson is returned for a missing member or a non-object. The reference
  // stays valid, and callers test is_array or is_object before use.
  static const TJson kNulo;
  const auto it = objeto.is_object() ? objeto.find(nome) : objeto.end();
  return it == objeto.end() ? kNulo : *it;
}

}  // namespace

void TVORuNFSeProviderPadraoNacional::PrepararConsultarParam(TNFSeConsultarParamResponse& Response) {
  // The issuing API (the table's "Recepcionar" address) serves the
  // parameters below "/parametros_municipais".
  std::string path = "/parametros_municipais/" + std::to_string(Response.CodigoMunicipio);
  // The same dotted service code is used to look up the aliquotas in the reply.
  const std::string servico = CodigoServicoParametros(Response.CodigoServico);
  const std::string competencia = platform::FormatDateTime("mm-dd-yyyy", Response.Competencia);
  // For example, pmAliquota for city N gives
  // "/parametros_municipais/N/<servico>/<mm-dd-yyyy>/aliquota", and pmConvenio gives
  // "/parametros_municipais/N/convenio".
  switch (Response.tpParamMunic) {
    case TParamMunic::pmAliquota: path += "/" + servico + "/" + competencia + "/aliquota"; break;
    case TParamMunic::pmHistoricoAliquota: path += "/" + servico + "/historicoaliquotas"; break;
    case TParamMunic::pmConvenio: path += "/convenio"; break;
    case TParamMunic::pmRegimesEspeciais: path += "/" + servico + "/" + competencia + "/regimes_especiais"; break;
    case TParamMunic::pmRetencoes: path += "/" + competencia + "/retencoes"; break;
    case TParamMunic::pmBeneficios: path += "/" + Response.NumeroBeneficio + "/" + competencia + "/beneficio"; break;
    // An unknown type clears the path, so DefinirGet records an empty one.
    default: path.clear();
  }
  DefinirGet(Response, path);
}

void TVORuNFSeProviderPadraoNacional::TratarRetornoConsultarParam(TNFSeConsultarParamResponse& Response) {
  LerRetorno(
      Response, "dataHoraProcessamento",
      [&](const TJson& json) {
        // The reply is flattened into "Label: value" lines, with the message always first.
        std::vector<std::string>& p = Response.Parametros;
        p.clear();
        p.push_back("Mensagem: " + TextoJson(json, "mensagem"));
        // Adds a pair of start and end lines for each entry of an object's "hist" array.
        auto historico = [&p](const TJson& objeto) {
          const TJson& hist = Membro(objeto, "hist");
          if (!hist.is_array()) return;
          for (const TJson& h : hist) {
            p.push_back("Data Inicial: " + DataParametro(h, "dtIni"));
            p.push_back("Data Final: " + DataParametro(h, "dtFim"));
          }
        };
        const TJson& aliquotas = Membro(json, "aliquotas");
        if (aliquotas.is_object()) {
          // The rates are keyed by the dotted service code built for the request.
          const TJson& lista = Membro(aliquotas, CodigoServicoParametros(Response.CodigoServico).c_str());
          if (lista.is_array())
            for (const TJson& a : lista) {
              p.push_back("Alíquota: " + TextoJson(a, "aliq"));
              p.push_back("Data Inicial: " + DataParametro(a, "dtIni"));
            }
        }
        const TJson& convenio = Membro(json, "parametrosConvenio");
        if (convenio.is_object()) {
          p.push_back("Aderente ao Ambiente Nacional: " + TextoJson(convenio, "aderenteAmbienteNacional"));
          p.push_back("Aderente ao Emissor Nacional: " + TextoJson(convenio, "aderenteEmissorNacional"));
          p.push_back("Aderente ao MAN: " + TextoJson(convenio, "aderenteMAN"));
          p.push_back("orig Cad: " + TextoJson(convenio, "origCad"));
          p.push_back("Permite Aproveitameto de Créditos: " + TextoJson(convenio, "permiteAproveitametoDeCreditos"));
        }
        const TJson& retencoes = Membro(json, "retencoes");
        if (retencoes.is_object()) {
          // A reply without "art6" gives an empty "Habilitado" line and goes on.
          const TJson& art6 = Membro(retencoes, "art6");
          p.push_back("Habilitado: " + TextoJson(art6, "habilitado"));
          historico(art6);
          const TJson& retMun = Membro(retencoes, "retMun");
          if (retMun.is_array())
            for (const TJson& r : retMun) {
              p.push_back("Descrição: " + TextoJson(r, "desc"));
              p.push_back("Data Inicial: " + DataParametro(r, "dtIni"));
              p.push_back("Data Final: " + DataParametro(r, "dtFim"));
              const TJson& serv = Membro(r, "serv");
              if (serv.is_array())
                for (const TJson& s : serv) {
                  p.push_back("Código: " + TextoJson(s, "codigo"));
                  historico(s);
                }
            }
          const TJson& respTrib = Membro(retencoes, "respTrib");
          if (respTrib.is_array())
            for (const TJson& r : respTrib) {
              p.push_back("Tipo Inscrição: " + TextoJson(r, "tpInsc"));
              p.push_back("Inscrição: " + TextoJson(r, "insc"));
              historico(r);
            }
        }
      },
      true);
}

// ---- DPS issue ------------------------------------------------------------------------------------

void TVORuNFSeProviderPadraoNacional::PrepararEmitir(TNFSeEmiteResponse& Response) {
  // When the note count check fails, nothing is generated.
  if (!ConferirQuantidadeRps(Response, "DPS")) return;
  TNotasFiscais& notas = Owner().NotasFiscais();
  const bool assinar = AssinarRpsDoModo(Response.ModoEnvio);
  std::string mensagem;
  for (int i = 0; i < notas.Count(); ++i) {
    TNotaFiscal& nota = notas.Items(i);
    // The XML is regenerated from the note's current data each time.
    nota.GerarXML();
    // The declaration is added and breaks are removed before signing, so the signed text is
    // exactly what ValidarSchema compresses.
    std::string xml = SemQuebras(ComDeclaracaoUTF8(nota.XmlRps));
    if (assinar) {
      xml = Owner().SSL().Assinar(xml, ConfigMsgDados().XmlRps.DocElemento, ConfigMsgDados().XmlRps.InfElemento, {},
                                  {}, {}, IdAttrAssinatura(), {});
      Response.ArquivoEnvio = xml;
    }
    nota.XmlRps = xml;
    SalvarXmlRps(nota);
    // With several notes, the documents are joined back to back.
    mensagem += xml;
  }
  // ValidarSchema later validates this and wraps it into the JSON body.
  Response.ArquivoEnvio = mensagem;
}

void TVORuNFSeProviderPadraoNacional::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  LerRetorno(Response, "dataHoraProcessamento", [&](const TJson& json) {
    Response.idNota = TextoJson(json, "idDPS");
    // Both spellings of the member are tried.
    if (Response.idNota.empty()) Response.idNota = TextoJson(json, "idDps");
    Response.Link = TextoJson(json, "chaveAcesso");
    // true reads the note number and processing date from the returned note.
    CarregarNFSePorRps(json, Response, true);
  });
}

// ---- Events ---------------------------------------------------------------------------------------

namespace {

// The UTC offset of the configured state at that moment, as the DF-e
// core's time-zone setting gives it.
std::string OffsetDoEstadoConfigurado(TVORuNFSe& AOwner, platform::TDateTime AData) {
  auto& ws = AOwner.Configuracoes().WebServices();
  // The global time-zone setting is replaced by the configured one before the offset is computed,
  // and it stays set afterwards.
  dfe::SetTimeZoneConfGlobal(ws.TimeZoneConf());
  return dfe::GetUTC(ws.UF(), AData);
}

}  // namespace

void TVORuNFSeProviderPadraoNacional::PrepararEnviarEvento(TNFSeEnviarEventoResponse& Response) {
  TpedRegEvento& e = Response.InfEvento.pedRegEvento;
  // Without a note key, X004 is recorded and no document is built.
  if (e.chNFSe.empty()) {
    Response.Erros.NovoCodigo("X004");
    return;
  }
  const std::string codigo = DigitosEvento(e.tpEvento);
  // With key K, event e101101 and request 1, ID is K + "101101" + "001", and the Id attribute is
  // "PRE" followed by it.
  e.ID = e.chNFSe + codigo + Tres(e.nPedRegEvento);
  const std::string cnpj = Owner().Configuracoes().Geral().Emitente.CNPJ;
  // A document longer than 13 characters is written as CNPJAutor, anything else as CPFAutor,
  // always with the same value.
  const std::string autor = cnpj.size() > 13 ? "CNPJAutor" : "CPFAutor";
  std::string detalhe;
  // The texts are escaped: a reason with "&" or "<" would otherwise make a
  // document that cannot be signed or read.
  const std::string motivo =
      "<cMotivo>" + std::to_string(e.cMotivo) + "</cMotivo><xMotivo>" + EscaparTextoXml(e.xMotivo) + "</xMotivo>";
  // Types not listed carry only xDesc.
  switch (e.tpEvento) {
    case TtpEvento::teCancelamento:
    case TtpEvento::teAnaliseParaCancelamento: detalhe = motivo; break;
    case TtpEvento::teCancelamentoSubstituicao:
      detalhe = motivo + "<chSubstituta>" + EscaparTextoXml(e.chSubstituta) + "</chSubstituta>";
      break;
    case TtpEvento::teRejeicaoPrestador:
    case TtpEvento::teRejeicaoTomador:
    case TtpEvento::teRejeicaoIntermediario: detalhe = "<infRej>" + motivo + "</infRej>"; break;
    default: break;
  }
  // The element is named by the event's enum text, for example "e101101".
  const std::string elemento = tpEventoToStr(e.tpEvento);
  const std::string xml =
      "<pedRegEvento xmlns=\"" + ConfigMsgDados().EnviarEvento.xmlns + "\" versao=\"" + ConfigWebServices().VersaoAtrib +
      "\"><infPedReg Id=\"PRE" + e.ID + "\"><tpAmb>" + std::to_string(e.tpAmb) + "</tpAmb><verAplic>" + EscaparTextoXml(e.verAplic) +
      "</verAplic><dhEvento>" +
      platform::DateToISO8601(e.dhEvento, OffsetDoEstadoConfigurado(Owner(), e.dhEvento)) +
      "</dhEvento><" + autor + ">" + cnpj + "</" + autor + "><chNFSe>" + e.chNFSe + "</chNFSe><nPedRegEvento>" +
      Tres(e.nPedRegEvento) + "</nPedRegEvento><" + elemento + "><xDesc>" + tpEventoToDesc(e.tpEvento) + "</xDesc>" +
      detalhe + "</" + elemento + "></infPedReg></pedRegEvento>";
  // The declaration is added and line breaks removed, as for the DPS.
  Response.ArquivoEnvio = SemQuebras(ComDeclaracaoUTF8(xml));
  // Needed by ValidarSchema to build the POST path.
  FpChave = e.chNFSe;
  // The request is saved before it is sent.
  SalvarXmlEvento(e.ID + "-pedRegEvento", Response.ArquivoEnvio);
}

void TVORuNFSeProviderPadraoNacional::TratarRetornoEnviarEvento(TNFSeEnviarEventoResponse& Response) {
  LerRetorno(Response, "dataHoraProcessamento", [&](const TJson& json) {
    const std::string membro = TextoJson(json, "eventoXmlGZipB64");
    // Without the member, only the "Erros" messages read by LerRetorno count.
    if (membro.empty()) return;
    const std::string xml = nacional::DecodificarDocumento(membro);
    if (xml.empty()) {
      Response.Erros.NovoCodigo("X211");
      return;
    }
    LerEvento(xml, Response);
    // Set by the event type, including the cancellation fallback of LerEvento.
    Response.SucessoCanc = Response.tpEvento == TtpEvento::teCancelamento;
    Response.DescSituacao = Response.SucessoCanc ? "Nota Cancelada" : "";
  });
}

void TVORuNFSeProviderPadraoNacional::PrepararConsultarEvento(TNFSeConsultarEventoResponse& Response) {
  if (Response.ChaveNFSe.empty()) {
    Response.Erros.NovoCodigo("X118");
    return;
  }
  std::string path = "/nfse/" + Response.ChaveNFSe + "/eventos";
  // Three kinds: 3 is type and sequence, 1 is all events, 2 is one type. For example, the second
  // e101101 of key K gives "/nfse/K/eventos/101101/002".
  if (Response.nSeqEvento != 0) {
    FpTipoConsultaEvento = 3;
    path += "/" + DigitosEvento(Response.tpEvento) + "/" + Tres(Response.nSeqEvento);
  } else if (Response.tpEvento == TtpEvento::teNenhum) {
    FpTipoConsultaEvento = 1;
  } else {
    FpTipoConsultaEvento = 2;
    path += "/" + DigitosEvento(Response.tpEvento);
  }
  DefinirGet(Response, path);
}

void TVORuNFSeProviderPadraoNacional::TratarRetornoConsultarEvento(TNFSeConsultarEventoResponse& Response) {
  LerRetorno(Response, "dataHoraProcessamento", [&](const TJson& json) {
    const TJson& eventos = Membro(json, "eventos");
    if (!eventos.is_array()) return;
    for (const TJson& item : eventos) {
      // The summary row is created before its XML is decoded, so a failed item still leaves a row.
      TNFSeResumoCollectionItem& resumo = Response.Resumos.New();
      resumo.ChaveDFe = TextoJson(item, "chaveAcesso");
      bool ok = false;
      TtpEvento tipo = StrTotpEvento(ok, "e" + TextoJson(item, "tipoEvento"));
      // An unknown type is shown as cancellation.
      if (!ok) tipo = TtpEvento::teCancelamento;
      resumo.TipoDoc = "Evento de " + tpEventoToDesc(tipo);
      std::string arquivo = TextoJson(item, "arquivoXml");
      // One event by type and sequence comes Base64-encoded twice.
      if (FpTipoConsultaEvento == 3) {
        std::string uma;
        // This throw leaves the loop; LerRetorno turns it into X999, and later items are not read.
        if (!platform::TryDecodeBase64Skipping(arquivo, uma))
          throw dfe::EVORuDFeException("Documento retornado não está em Base64.");
        arquivo = uma;
      }
      const std::string xml = nacional::DecodificarDocumento(arquivo);
      // This return ends the whole loop, so the remaining items are not read.
      if (xml.empty()) {
        Response.Erros.NovoCodigo("X203");
        return;
      }
      try {
        // Caught per item so the next events are still read. Each call overwrites the event fields
        // on Response.
        LerEvento(xml, Response);
      } catch (const std::exception& e) {
        Response.Erros.NovoCodigo("X999", e.what());
      }
    }
  });
}

}  // namespace nfse
