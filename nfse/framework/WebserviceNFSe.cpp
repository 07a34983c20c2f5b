#include "nfse/framework/WebserviceNFSe.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/Exceptions.h"
#include "nfse/framework/JsonNFSe.h"
#include "nfse/framework/Multipart.h"
#include "nfse/framework/Respostas.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/DateTime.h"
#include "platform/NameSpacesXml.h"
#include "platform/NomeSeguro.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using util::Extensao;

bool PareceXml(const std::string& texto) {
  return texto.find('<') != std::string::npos && texto.find('>') != std::string::npos;
}

// A JSON object or array: the first character that is not blank.
bool PareceJson(const std::string& texto) {
  const std::size_t p = texto.find_first_not_of(" \t\r\n");
  return p != std::string::npos && (texto[p] == '{' || texto[p] == '[');
}

// The member at the response path of a JSON reply: a text member's text,
// any other value's JSON text; the reply unchanged when it does not parse
// or the path is missing (the reading step then sees the whole reply).
std::string ExtrairDoJson(const std::string& texto, const std::vector<std::string>& caminho) {
  const json::TJson documento = json::TJson::parse(texto, nullptr, false);
  if (documento.is_discarded()) return texto;
  const json::TJson* no = &documento;
  for (const auto& passo : caminho) {
    no = json::MembroJson(*no, passo);
    if (!no) return texto;
  }
  return no->is_string() ? no->get<std::string>() : json::EscreverJson(*no);
}

// Replaces the marks "{nome}" of a template in one pass: a value put in is
// never searched for marks again.
std::string SubstituirMarcas(std::string_view modelo,
                             const std::vector<std::pair<std::string_view, std::string>>& valores) {
  std::string out;
  std::size_t i = 0;
  while (i < modelo.size()) {
    if (modelo[i] == '{') {
      bool achou = false;
      for (const auto& [marca, valor] : valores)
        if (modelo.substr(i, marca.size()) == marca) {
          out += valor;
          i += marca.size();
          achou = true;
          break;
        }
      if (achou) continue;
    }
    out += modelo[i++];
  }
  return out;
}

// The municipality table's values a template's marks give: the mark and the
// key of the table (after "Pro" or "Hom"). "{SoapActionOuNameSpace}" is empty
// only when both are.
struct TValorDaTabela {
  std::string_view Marca;
  std::vector<std::string_view> Chaves;
};
const TValorDaTabela kValoresDaTabela[] = {{"{NameSpace}", {"NameSpace"}},
                                           {"{XMLNameSpace}", {"XMLNameSpace"}},
                                           {"{SoapAction}", {"SoapAction"}},
                                           {"{SoapActionOuNameSpace}", {"SoapAction", "NameSpace"}}};

// The marks a template's namespace declarations (xmlns="..." or
// xmlns:p="...") begin their value with.
std::vector<std::string_view> MarcasEmDeclaracoes(std::string_view modelo) {
  std::vector<std::string_view> marcas;
  for (std::size_t pos = modelo.find("xmlns"); pos != std::string_view::npos; pos = modelo.find("xmlns", pos + 5)) {
    std::size_t i = pos + 5;
    if (i < modelo.size() && modelo[i] == ':')
      while (i < modelo.size() && modelo[i] != '=' && modelo[i] != ' ' && modelo[i] != '>') ++i;
    if (modelo.substr(i, 2) != "=\"" && modelo.substr(i, 2) != "='") continue;
    const std::string_view valor = modelo.substr(i + 2);
    for (const TValorDaTabela& v : kValoresDaTabela)
      if (valor.substr(0, v.Marca.size()) == v.Marca) marcas.push_back(v.Marca);
  }
  return marcas;
}

// "<Nome>/<UF> (IBGE <código>)" of the component's municipality.
std::string MunicipioDaRecusa(const TConfiguracoesNFSe* AConfiguracoes) {
  if (!AConfiguracoes) return "o município";
  const TGeralConfNFSe& g = AConfiguracoes->Geral();
  // An empty xMunicipio gives "município (IBGE n)"; otherwise the name and UF are joined by a
  // slash before the IBGE code.
  return (g.xMunicipio().empty() ? std::string("município") : g.xMunicipio() + "/" + g.xUF()) + " (IBGE " +
         std::to_string(g.CodigoMunicipio()) + ")";
}

// "\"ProNameSpace\", \"HomNameSpace\" nem \"ProSoapAction\"".
std::string ValoresDaRecusa(const std::vector<std::string>& AChaves) {
  std::string valores;
  // Joins the keys, each quoted: the first stands alone, the last is joined by " nem ", the rest
  // by ", ". For example {"A","B","C"} gives "\"A\", \"B\" nem \"C\"", one key gives only "\"A\"",
  // and none gives "".
  for (std::size_t i = 0; i < AChaves.size(); ++i)
    valores += (i == 0 ? "" : i + 1 == AChaves.size() ? " nem " : ", ") + ("\"" + AChaves[i] + "\"");
  return valores;
}

}  // namespace

std::string AmbienteDaTabela(const TConfiguracoesNFSe* AConfiguracoes) {
  // Only ambient code 2 selects "Hom"; any other code, or a null configuration, selects "Pro".
  return AConfiguracoes && AConfiguracoes->WebServices().AmbienteCodigo() == 2 ? "Hom" : "Pro";
}

// Any key other than "XMLNameSpace" or "SoapAction" returns NameSpace, so an unknown key reads
// NameSpace.
const std::string& ValorNameSpaceDaTabela(const TWebserviceInfo& AInfo, std::string_view AChave) {
  if (AChave == "XMLNameSpace") return AInfo.XMLNameSpace;
  if (AChave == "SoapAction") return AInfo.SoapAction;
  return AInfo.NameSpace;
}

// Searches each namespace template, the body template and the SOAP header template for
// declarations whose value starts with a table mark. A mark counts as missing only when every key
// it takes is empty, so "{SoapActionOuNameSpace}" needs both to be empty. For example, in
// environment "Pro", a body with xmlns="{NameSpace}" and an empty NameSpace gives
// {"ProNameSpace"}; keys are kept once each.
std::vector<std::string> NameSpacesAusentesDoServico(const TServicoNFSe& AServico, const TWebserviceInfo& AInfo,
                                                     std::string_view AAmbiente) {
  std::vector<std::string> chaves;
  std::vector<std::string_view> modelos(AServico.Namespaces.begin(), AServico.Namespaces.end());
  modelos.push_back(AServico.Corpo);
  modelos.push_back(AServico.CabecalhoSoap);
  for (std::string_view modelo : modelos)
    for (std::string_view marca : MarcasEmDeclaracoes(modelo)) {
      // find_if always finds an entry here, because MarcasEmDeclaracoes pushes only marks taken
      // from kValoresDaTabela.
      const TValorDaTabela& v = *std::find_if(std::begin(kValoresDaTabela), std::end(kValoresDaTabela),
                                              [marca](const TValorDaTabela& x) { return x.Marca == marca; });
      if (!std::all_of(v.Chaves.begin(), v.Chaves.end(),
                       [&AInfo](std::string_view c) { return ValorNameSpaceDaTabela(AInfo, c).empty(); }))
        continue;
      for (std::string_view c : v.Chaves) {
        const std::string chave = std::string(AAmbiente) + std::string(c);
        if (std::find(chaves.begin(), chaves.end(), chave) == chaves.end()) chaves.push_back(chave);
      }
    }
  return chaves;
}

// Message for table namespaces the service declares but the municipality table leaves empty; used
// by RecusarNameSpaces before anything is built.
std::string TextoNameSpacesAusentes(const TConfiguracoesNFSe* AConfiguracoes, const std::vector<std::string>& AChaves) {
  return "Não informado " + ValoresDaRecusa(AChaves) + " na tabela de municípios para " +
         MunicipioDaRecusa(AConfiguracoes) + ": o pedido precisa desse namespace e não foi enviado.";
}

// Message for missing "Params" values that a request's namespace needs; Executar throws it first,
// before the envelope is built.
std::string TextoParametrosAusentes(const TConfiguracoesNFSe* AConfiguracoes,
                                    const std::vector<std::string>& AParametros) {
  return "Não informado " + ValoresDaRecusa(AParametros) + " nos parâmetros (\"Params\") da tabela de municípios para " +
         MunicipioDaRecusa(AConfiguracoes) + ": o pedido precisa desse valor para o seu namespace e não foi enviado.";
}

std::string CorpoArquivoMultipart(TPedidoHttp& APedido, std::string_view ACampo, std::string_view ATipo) {
  // Each body gets a new random boundary. The request's MimeType is set here so that
  // ExecutarServico can copy it into FPMimeType as the Content-Type carrying that boundary.
  const std::string boundary = HexAleatorio8() + "_boundary";
  APedido.MimeType = TipoConteudoMultipart(boundary);
  return CorpoMultipart(boundary, {ArquivoMultipart(std::string(ACampo), APedido.NomeArquivo, std::string(ATipo),
                                                    APedido.Mensagem)});
}

std::string CorpoMembroJson(TPedidoHttp& APedido, std::string_view AMembro) {
  // The body is a JSON object with one member, named by AMembro, that holds the whole message as a
  // string.
  return json::EscreverJson({{AMembro, APedido.Mensagem}});
}

std::string CorpoMensagem(TPedidoHttp& APedido) { return APedido.Mensagem; }

// Drops the markup and turns each run of blanks, and each tag boundary, into one space, with none
// at the start. For example "<a>x</a>\n<b>y</b>" gives "x y"; the result is used in the error for
// a reply that is not XML.
std::string TextoLegivel(std::string_view texto) {
  std::string out;
  bool emTag = false, espaco = false;
  for (char c : texto) {
    if (c == '<') {
      emTag = true;
      espaco = true;
      continue;
    }
    if (c == '>') {
      emTag = false;
      continue;
    }
    if (emTag) continue;
    if (static_cast<unsigned char>(c) <= ' ') {
      espaco = true;
      continue;
    }
    if (espaco && !out.empty()) out += ' ';
    espaco = false;
    out += c;
  }
  // Output longer than 300 bytes is cut near byte 300 and "..." is appended.
  if (out.size() > 300) {
    std::size_t corte = 300;
    while (corte > 0 && (static_cast<unsigned char>(out[corte]) & 0xC0) == 0x80) --corte;
    out = out.substr(0, corte) + "...";
  }
  return out;
}

// Replaces the content of each element whose local name is in nomes with "***", first in raw
// markup and then in its escaped form. For example, with nomes {"Senha"},
// "<ns:Senha>abc</ns:Senha>" gives "<ns:Senha>***</ns:Senha>", and
// "&lt;Senha&gt;abc&lt;/Senha&gt;" gives "&lt;Senha&gt;***&lt;/Senha&gt;".
std::string OcultarCredenciais(std::string_view texto, const std::vector<std::string>& nomes) {
  // The two forms of a tag: markup, and markup escaped as element text.
  struct TForma {
    std::string_view abre, fecha;
  };
  static constexpr TForma kFormas[] = {{"<", ">"}, {"&lt;", "&gt;"}};
  std::string out(texto);
  for (const TForma& f : kFormas) {
    std::size_t pos = 0;
    while ((pos = out.find(f.abre, pos)) != std::string::npos) {
      const std::size_t nomeIni = pos + f.abre.size();
      std::size_t nomeFim = nomeIni;
      // The name ends at '>', '/', '&' (the start of "&gt;" in the escaped form) or any blank or
      // control byte.
      while (nomeFim < out.size() && out[nomeFim] != '>' && out[nomeFim] != '/' && out[nomeFim] != '&' &&
             static_cast<unsigned char>(out[nomeFim]) > ' ')
        ++nomeFim;
      const std::string qualificado = out.substr(nomeIni, nomeFim - nomeIni);
      const std::size_t doisPontos = qualificado.find(':');
      const std::string local = doisPontos == std::string::npos ? qualificado : qualificado.substr(doisPontos + 1);
      // The prefix is ignored when matching names, but the closing tag is searched with the full
      // qualified name.
      const bool credencial =
          !qualificado.empty() && std::find(nomes.begin(), nomes.end(), local) != nomes.end();
      const std::size_t fimTag = credencial ? out.find(f.fecha, nomeFim) : std::string::npos;
      // A tag that is not a credential, that has no end, or that is self-closing is skipped; the
      // scan goes on from the name's start, so no tag is missed.
      if (fimTag == std::string::npos || out.compare(fimTag - 1, 1, "/") == 0) {
        pos = nomeIni;
        continue;
      }
      const std::size_t conteudo = fimTag + f.fecha.size();
      const std::size_t fechamento = out.find(std::string(f.abre) + "/" + qualificado, conteudo);
      if (fechamento == std::string::npos) {
        pos = nomeIni;
        continue;
      }
      out.replace(conteudo, fechamento - conteudo, "***");
      // The scan resumes after the "***", so the text just put in is never searched again.
      pos = conteudo + 3;
    }
  }
  return out;
}

// Escapes only &, < and >, which is enough for element text but not for a quoted attribute value.
// For example "a&b<" gives "a&amp;b&lt;".
std::string EscaparTextoXml(std::string_view texto) {
  std::string out;
  out.reserve(texto.size());
  for (char c : texto) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// Gives the file name parts for the request and the reply of each operation. Several operations
// share "eve" or "request"/"response", and any value not listed falls back to
// "request"/"response".
TPartesArquivo PartesArquivo(TMetodo AMetodo) {
  switch (AMetodo) {
    case TMetodo::tmRecepcionar: return {"env-lot", "rec"};
    case TMetodo::tmConsultarSituacao: return {"con-sit", "sit"};
    case TMetodo::tmConsultarLote: return {"con-lot", "lista-nfse-con-lot"};
    case TMetodo::tmConsultarNFSePorRps: return {"con-nfse-rps", "comp-nfse"};
    case TMetodo::tmConsultarNFSe: return {"con-nfse", "lista-nfse-con"};
    case TMetodo::tmConsultarNFSePorFaixa: return {"con-nfse-fai", "lista-nfse-fai"};
    case TMetodo::tmConsultarNFSeServicoPrestado: return {"con-nfse-ser-pres", "lista-nfse-ser-pres"};
    case TMetodo::tmConsultarNFSeServicoTomado: return {"con-nfse-ser-tom", "lista-nfse-ser-tom"};
    case TMetodo::tmCancelarNFSe: return {"ped-can", "can"};
    case TMetodo::tmGerar: return {"ger-nfse", "lista-nfse-ger"};
    case TMetodo::tmGerarLote: return {"request", "response"};
    case TMetodo::tmRecepcionarSincrono: return {"env-lot-sinc", "lista-nfse-sinc"};
    case TMetodo::tmSubstituirNFSe: return {"ped-sub", "sub"};
    case TMetodo::tmAbrirSessao: return {"abr-ses", "ret-abr"};
    case TMetodo::tmFecharSessao: return {"fec-ses", "ret-fec"};
    case TMetodo::tmTeste: return {"env-lot-teste", "rec-teste"};
    case TMetodo::tmTodos: return {"request", "response"};
    case TMetodo::tmGerarToken: return {"ped-token", "ret-token"};
    case TMetodo::tmEnviarEvento: return {"env-eve", "eve"};
    case TMetodo::tmConsultarEvento: return {"con-eve", "eve"};
    case TMetodo::tmConsultarDFe: return {"con-dfe", "dfe"};
    case TMetodo::tmConsultarParam: return {"con-param", "param"};
    case TMetodo::tmConsultarSeqRps: return {"con-seqrps", "seqrps"};
    case TMetodo::tmConsultarLinkNFSe: return {"con-link", "link"};
    case TMetodo::tmConsultarNFSePorChave: return {"con-nfse-chv", "lista-nfse-chv"};
  }
  return {"request", "response"};
}

// Without an owner there is no configuration pointer, so the methods that read FPConfiguracoes
// need an owner.
TVORuNFSeWebservice::TVORuNFSeWebservice(TVORuNFSe* AOwner, TMetodo AMetodo, const std::string& AURL,
                                         const std::string& AMethod)
    : FPDFeOwner(AOwner),
      FPConfiguracoes(AOwner ? &AOwner->Configuracoes() : nullptr),
      FPMethod(AMethod),
      FPURL(AURL),
      FMetodo(AMetodo) {
  const TPartesArquivo partes = PartesArquivo(AMetodo);
  FPArqEnv = partes.Envio;
  FPArqResp = partes.Resposta;
}

TVORuNFSeWebservice::~TVORuNFSeWebservice() = default;

std::string TVORuNFSeWebservice::BaseURL() const {
  if (FPURL.empty()) return {};
  std::size_t inicio = FPURL.find("//");
  inicio = inicio == std::string::npos ? 0 : inicio + 2;
  const std::size_t barra = FPURL.find('/', inicio);
  return barra == std::string::npos ? FPURL : FPURL.substr(0, barra + 1);
}

std::string TVORuNFSeWebservice::HospedeiroDoNameSpace() const {
  // Going through Marcas also records NameSpace as used-empty when the table leaves it empty,
  // which a later refusal then names; a value without a trailing slash gets one.
  const std::string ns = Marcas("{NameSpace}");
  if (ns.empty()) return BaseURL();
  return ns.back() == '/' ? ns : ns + "/";
}

void TVORuNFSeWebservice::SetDialeto(const TDialetoWebNFSe* ADialeto, const TWebserviceInfo* AInfo) {
  // Both pointers are kept as given, so they must outlive this object. The outer-XML choice is
  // updated only when a dialect is given.
  FDialeto = ADialeto;
  FInfo = AInfo;
  if (ADialeto) FUseOuterXml = ADialeto->UseOuterXml;
}

// ---- Exchange template ---------------------------------------------------------------------

std::string TVORuNFSeWebservice::Executar(const std::string& ASoapAction, const std::string& AMsg,
                                          const std::string& ASoapHeader, const std::vector<std::string>& AResponseTag,
                                          const std::vector<std::string>& ANameSpace) {
  // Steps run in this order: a parameter check, building the envelope, a namespace check, saving
  // the request, the certificate check, sending, then saving and reading the reply. A check that
  // fails throws before anything is written or sent.
  if (const std::vector<std::string> parametros = ParametrosAusentes(); !parametros.empty())
    throw dfe::EVORuDFeException(TextoParametrosAusentes(FPConfiguracoes, parametros));
  std::string envelope = GerarEnvelope(AMsg, ASoapAction, ASoapHeader, ANameSpace);
  // Gathers prefixed declarations the envelope left empty; "xmlns" goes first when the original
  // message's root, or the header's root, loses its namespace to an empty default declaration.
  std::vector<std::string> vazias = platform::NameSpacesPrefixadosVazios(envelope);
  // A message (or its header) whose root is put in no namespace by an empty
  // default declaration lost the namespace its service reads it in.
  if (platform::RaizSemNameSpacePorDeclaracaoVazia(FPMsgOrig) ||
      platform::RaizSemNameSpacePorDeclaracaoVazia(FPCabecalhoEnviado))
    vazias.insert(vazias.begin(), "xmlns");
  // RecusarNameSpaces always throws, so the request is neither saved nor sent.
  if (!vazias.empty()) RecusarNameSpaces({}, vazias);
  FPEnvio = std::move(envelope);
  SalvarEnvio(FPEnvio, FPMsgOrig);
  VerificarCertificado();
  // Set before Transmitir, so the flag is true even when sending throws.
  FTransmitido = true;
  Transmitir(ASoapAction);
  // A token the service refuses (expired, revoked) is not kept to be sent
  // again: the next request carries none until a new one is asked for.
  if (FUsouToken && FHttpResultCode == 401 && FPDFeOwner) FPDFeOwner->WebService().GerarToken.Token.clear();
  // The raw reply is saved before it is read, so a reply that later fails to parse is still on
  // disk.
  SalvarRetornoSoap(FPRetorno);
  FHtmlRetorno = ExtrairCodigoHtml(FPRetorno);
  std::string resultado = ExtrairRetorno(FPRetorno, AResponseTag);
  SalvarRetorno(resultado);
  return resultado;
}

// Overload for services with no SOAP header: it passes an empty header to the full Executar.
std::string TVORuNFSeWebservice::Executar(const std::string& ASoapAction, const std::string& AMsg,
                                          const std::vector<std::string>& AResponseTag,
                                          const std::vector<std::string>& ANameSpace) {
  return Executar(ASoapAction, AMsg, {}, AResponseTag, ANameSpace);
}

// ---- Operations --------------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> TVORuNFSeWebservice::ValoresDasMarcas() const {
  // Dereferences FInfo and FPConfiguracoes; Marcas, its only caller here, checks only FInfo.
  const TEmitenteConfNFSe& emitente = FPConfiguracoes->Geral().Emitente;
  // SubstituirMarcas takes the first mark that matches, so a client mark with the same name as one
  // of these never applies.
  std::vector<std::pair<std::string, std::string>> valores{
      {"{SoapAction}", FInfo->SoapAction},
      {"{SoapActionOuNameSpace}", FInfo->SoapAction.empty() ? FInfo->NameSpace : FInfo->SoapAction},
      {"{NameSpace}", FInfo->NameSpace},
      {"{XMLNameSpace}", FInfo->XMLNameSpace},
      {"{WSUser}", emitente.WSUser},
      {"{WSSenha}", emitente.WSSenha},
      {"{WSChaveAcesso}", emitente.WSChaveAcesso},
      {"{WSChaveAutoriz}", emitente.WSChaveAutoriz},
      {"{WSFraseSecr}", emitente.WSFraseSecr},
      {"{InscMun}", emitente.InscMun},
      {"{CNPJ}", emitente.CNPJ},
      {"{Token}", FPDFeOwner ? FPDFeOwner->WebService().GerarToken.Token : std::string()},
      {"{WSUserTexto}", EscaparTextoXml(emitente.WSUser)},
      {"{WSSenhaTexto}", EscaparTextoXml(emitente.WSSenha)},
      {"{WSChaveAcessoTexto}", EscaparTextoXml(emitente.WSChaveAcesso)},
      {"{WSChaveAutorizTexto}", EscaparTextoXml(emitente.WSChaveAutoriz)}};
  for (auto& marca : MarcasDoCliente()) valores.push_back(std::move(marca));
  return valores;
}

std::string TVORuNFSeWebservice::Marcas(const std::string& texto) const {
  // Without table information, or without any '{', the text is returned as is and nothing is
  // recorded.
  if (!FInfo || texto.find('{') == std::string::npos) return texto;
  // The table's values the request took empty (a refusal names them).
  for (const TValorDaTabela& v : kValoresDaTabela) {
    if (texto.find(v.Marca) == std::string::npos) continue;
    if (!std::all_of(v.Chaves.begin(), v.Chaves.end(), [this](std::string_view c) { return ValorNameSpaceDaTabela(*FInfo, c).empty(); }))
      continue;
    for (std::string_view c : v.Chaves)
      if (std::find(FValoresVaziosUsados.begin(), FValoresVaziosUsados.end(), c) == FValoresVaziosUsados.end())
        FValoresVaziosUsados.emplace_back(c);
  }
  // The list of values is rebuilt on every call, so it always reflects the current token and
  // settings.
  const auto valores = ValoresDasMarcas();
  std::vector<std::pair<std::string_view, std::string>> marcas;
  for (const auto& [marca, valor] : valores) marcas.emplace_back(marca, valor);
  return SubstituirMarcas(texto, marcas);
}

std::vector<std::string> TVORuNFSeWebservice::NameSpacesAusentes(const TServicoNFSe& AServico) const {
  if (!FInfo) return {};
  return NameSpacesAusentesDoServico(AServico, *FInfo, AmbienteDaTabela(FPConfiguracoes));
}

// Always throws. With no declarations it gives the message for missing namespaces; otherwise it
// names each empty declaration.
void TVORuNFSeWebservice::RecusarNameSpaces(const std::vector<std::string>& AChaves,
                                            const std::vector<std::string>& ADeclaracoes) const {
  // The values of the table the request could have taken its namespaces
  // from: those its service names, else the empty ones its marks took, else
  // every namespace the table leaves empty for the environment.
  std::vector<std::string> chaves = AChaves;
  if (chaves.empty() && FInfo) {
    const std::string ambiente = AmbienteDaTabela(FPConfiguracoes);
    for (const std::string& c : FValoresVaziosUsados) chaves.push_back(ambiente + c);
    // When no mark recorded an empty value, the message falls back to every empty NameSpace or
    // XMLNameSpace key of the current environment.
    if (chaves.empty())
      for (const char* c : {"NameSpace", "XMLNameSpace"})
        if (ValorNameSpaceDaTabela(*FInfo, c).empty()) chaves.push_back(ambiente + c);
  }
  if (ADeclaracoes.empty()) throw dfe::EVORuDFeException(TextoNameSpacesAusentes(FPConfiguracoes, chaves));
  std::string declaracoes;
  // For example {"xmlns","xmlns:p"} gives xmlns="", xmlns:p="".
  for (const std::string& d : ADeclaracoes) declaracoes += (declaracoes.empty() ? "" : ", ") + d + "=\"\"";
  const std::string valores = ValoresDaRecusa(chaves);
  throw dfe::EVORuDFeException("O pedido para " + MunicipioDaRecusa(FPConfiguracoes) +
                               " levaria a declaração de namespace vazia " + declaracoes + " e não foi enviado" +
                               (valores.empty() ? std::string(".")
                                                : "; a tabela de municípios não informa " + valores + "."));
}

std::string TVORuNFSeWebservice::ExecutarServico(TMetodo AMetodo, const std::string& ACabecalho,
                                                 const std::string& AMSG) {
  // A missing dialect and a dialect without this method give the same "not implemented" error.
  if (!FDialeto) throw dfe::EVORuDFeException(std::string(kServicoNaoImplementado));
  const auto servico = FDialeto->Servicos.find(AMetodo);
  if (servico == FDialeto->Servicos.end()) throw dfe::EVORuDFeException(std::string(kServicoNaoImplementado));
  return ExecutarServico(servico->second, ACabecalho, AMSG);
}

std::string TVORuNFSeWebservice::ExecutarServico(const TServicoNFSe& s, const std::string& ACabecalho,
                                                 const std::string& AMSG) {
  // A namespace the service declares from the table, which the table does
  // not give, stops the request before anything is built.
  const std::vector<std::string> ausentes = NameSpacesAusentes(s);
  // The refusal comes before FPMsgOrig is set, so nothing from this request is kept.
  if (!ausentes.empty()) RecusarNameSpaces(ausentes, {});
  FPMsgOrig = AMSG;
  // The header is kept for the empty-namespace check only when a template, not a body builder,
  // places "{cabecalho}".
  const bool levaCabecalho = !s.MontarCorpo && (s.Corpo.find("{cabecalho}") != std::string::npos ||
                                                s.CabecalhoSoap.find("{cabecalho}") != std::string::npos);
  FPCabecalhoEnviado = levaCabecalho ? ACabecalho : std::string();
  auto embutir = [&s](const std::string& texto) -> std::string {
    switch (s.Embutir) {
      case TEmbutirMensagem::emTexto: return EscaparTextoXml(texto);
      case TEmbutirMensagem::emCDATA: return "<![CDATA[" + texto + "]]>";
      case TEmbutirMensagem::emXml: break;
    }
    // In emXml mode, a leading "<?xml" declaration is removed. For example "<?xml ...?><a/>" gives
    // "<a/>".
    return platform::StartsText("<?xml", texto) ? dfe::RemoverPrimeiraInstrucao(texto) : texto;
  };
  // AjusteMensagem changes only what is sent; FPMsgOrig, which is saved as the request file, keeps
  // the message as given.
  const std::string mensagem = s.AjusteMensagem ? s.AjusteMensagem(AMSG) : AMSG;
  std::string corpo;
  if (s.MontarCorpo) {
    TPedidoHttp pedido{mensagem, ACabecalho, FPConfiguracoes->Geral().Emitente,
                       GerarPrefixoArquivo() + "-" + FPArqEnv + ".xml", FPMimeType};
    // MontarCorpo may set MimeType (for example a multipart boundary), which becomes the
    // Content-Type.
    corpo = s.MontarCorpo(pedido);
    FPMimeType = pedido.MimeType;
  } else {
    // Table and credential marks are filled before the message is placed. Because SubstituirMarcas
    // makes a single pass, a value or message that contains "{dados}" is never replaced again.
    corpo = SubstituirMarcas(Marcas(s.Corpo), {{"{cabecalho}", embutir(ACabecalho)}, {"{dados}", embutir(mensagem)}});
  }
  std::vector<std::string> namespaces;
  for (const auto& ns : s.Namespaces) namespaces.push_back(Marcas(ns));
  // The SOAP header template gets the header unescaped, whatever the body's embedding mode.
  const std::string cabecalhoSoap = SubstituirMarcas(Marcas(s.CabecalhoSoap), {{"{cabecalho}", ACabecalho}});
  return Executar(Marcas(s.Acao), corpo, cabecalhoSoap, s.CaminhoResposta, namespaces);
}

// Each public operation only looks up its method in the dialect and runs the matching service.
#define NFSE_OPERACAO(Nome, Metodo)                                                                      \
  std::string TVORuNFSeWebservice::Nome(const std::string& ACabecalho, const std::string& AMSG) {       \
    return ExecutarServico(TMetodo::Metodo, ACabecalho, AMSG);                                           \
  }
NFSE_OPERACAO(Recepcionar, tmRecepcionar)
NFSE_OPERACAO(ConsultarLote, tmConsultarLote)
NFSE_OPERACAO(ConsultarSituacao, tmConsultarSituacao)
NFSE_OPERACAO(ConsultarNFSePorRps, tmConsultarNFSePorRps)
NFSE_OPERACAO(ConsultarNFSe, tmConsultarNFSe)
NFSE_OPERACAO(ConsultarNFSePorChave, tmConsultarNFSePorChave)
NFSE_OPERACAO(ConsultarNFSePorFaixa, tmConsultarNFSePorFaixa)
NFSE_OPERACAO(ConsultarNFSeServicoPrestado, tmConsultarNFSeServicoPrestado)
NFSE_OPERACAO(ConsultarNFSeServicoTomado, tmConsultarNFSeServicoTomado)
NFSE_OPERACAO(ConsultarLinkNFSe, tmConsultarLinkNFSe)
NFSE_OPERACAO(Cancelar, tmCancelarNFSe)
NFSE_OPERACAO(GerarNFSe, tmGerar)
NFSE_OPERACAO(RecepcionarSincrono, tmRecepcionarSincrono)
NFSE_OPERACAO(SubstituirNFSe, tmSubstituirNFSe)
NFSE_OPERACAO(GerarToken, tmGerarToken)
NFSE_OPERACAO(AbrirSessao, tmAbrirSessao)
NFSE_OPERACAO(FecharSessao, tmFecharSessao)
NFSE_OPERACAO(TesteEnvio, tmTeste)
NFSE_OPERACAO(EnviarEvento, tmEnviarEvento)
NFSE_OPERACAO(ConsultarEvento, tmConsultarEvento)
NFSE_OPERACAO(ConsultarDFe, tmConsultarDFe)
NFSE_OPERACAO(ConsultarParam, tmConsultarParam)
NFSE_OPERACAO(ConsultarSeqRps, tmConsultarSeqRps)
#undef NFSE_OPERACAO

// ---- Log, errors and files --------------------------------------------------------------------

void TVORuNFSeWebservice::FazerLog(const std::string& AMsg, bool AExibir) {
  // An empty message, or a missing owner, logs nothing.
  if (AMsg.empty() || !FPDFeOwner) return;
  bool tratado = false;
  FPDFeOwner->FazerLog(AMsg, tratado);
  // The message is shown only when the log handler left it unhandled, the caller asked for display
  // and Visualizar is on; it is masked before it is shown.
  if (!tratado && AExibir && FPConfiguracoes->WebServices().Visualizar && FPDFeOwner->OnExibirMensagem)
    FPDFeOwner->OnExibirMensagem(FPDFeOwner->SemSegredos(AMsg));
}

void TVORuNFSeWebservice::GerarException(const std::string& AMsg, const std::exception* E) {
  if (FPDFeOwner) {
    FPDFeOwner->GerarException(AMsg, E);
    return;
  }
  // Without an owner, the cause's text follows the message after a CRLF.
  throw dfe::EVORuDFeException(E ? AMsg + "\r\n" + E->what() : AMsg);
}

std::string TVORuNFSeWebservice::GerarPrefixoArquivo() {
  std::string out;
  // Drops spaces and the punctuation ( ) , - . / from the prefix. For example "A-1 (2)" gives
  // "A12".
  for (char c : FPrefixo)
    if (c != ' ' && c != '(' && c != ')' && c != ',' && c != '-' && c != '.' && c != '/') out += c;
  // The prefix comes from the operation's input or an earlier reply (a
  // protocol, a key): a value that cannot be a file name by the program's one
  // rule names the files by the moment instead, as an empty one does.
  if (const auto nome = platform::NomeSeguro(out)) return *nome;
  // The fallback name is the current time down to the second.
  return platform::FormatDateTime("yyyymmddhhnnss", platform::Now());
}

const TConfigGeral* TVORuNFSeWebservice::ConfigProvedor() const {
  return FPDFeOwner && FPDFeOwner->Provider() ? &FPDFeOwner->Provider()->ConfigGeral() : nullptr;
}

void TVORuNFSeWebservice::SalvarTexto(const std::string& ANome, std::string AConteudo, bool AComoXml) {
  // XML content that does not declare UTF-8 loses its first processing instruction before it is
  // saved.
  if (AComoXml && !dfe::XmlDeclaraUTF8(AConteudo)) AConteudo = dfe::RemoverPrimeiraInstrucao(AConteudo);
  const TGravacaoNFSe forma = AComoXml ? TGravacaoNFSe::Xml : TGravacaoNFSe::Texto;
  // The exchanges that hand out a secret (a token, a session) are written
  // once the provider has read their reply: then the secret is known, and
  // masked in the reply files too.
  if (FMetodo == TMetodo::tmGerarToken || FMetodo == TMetodo::tmAbrirSessao)
    FPDFeOwner->AdiarArquivo(ANome, std::move(AConteudo), forma, FPath);
  else
    FPDFeOwner->GravarArquivo(ANome, AConteudo, forma, FPath);
}

void TVORuNFSeWebservice::SalvarEnvio(const std::string& AEnvelope, const std::string& AMensagem) {
  // Writes nothing without a request file name or an owner.
  if (FPArqEnv.empty() || !FPDFeOwner) return;
  // Besides the component's mask of every secret's value (SemSegredos),
  // what the dialect names as a credential of its messages.
  auto semCredenciais = [this](const std::string& texto) {
    return FDialeto && !FDialeto->Credenciais.empty() ? OcultarCredenciais(texto, FDialeto->Credenciais) : texto;
  };
  const TConfigGeral* cg = ConfigProvedor();
  // Without provider configuration, both files are saved as XML.
  const TFormatoArq formato = cg ? cg->FormatoArqEnvio : TFormatoArq::tfaXml;
  const bool comoXml = formato == TFormatoArq::tfaXml;
  // The message and the envelope both pass the dialect's credential mask before they are saved.
  const std::string mensagem = semCredenciais(comoXml ? AMensagem : dfe::RemoverPrimeiraInstrucao(AMensagem));
  if (FPConfiguracoes->Geral().Salvar) {
    // FPrefixo is filtered again each time, and feeding the filtered value back gives the same
    // name for the same prefix.
    FPrefixo = GerarPrefixoArquivo();
    SalvarTexto(FPrefixo + "-" + FPArqEnv + Extensao(formato), mensagem, comoXml);
  }
  if (FPConfiguracoes->WebServices().Salvar) {
    FPrefixo = GerarPrefixoArquivo();
    SalvarTexto(FPrefixo + "-" + FPArqEnv + "-soap" + Extensao(cg ? cg->FormatoArqEnvioSoap : TFormatoArq::tfaXml),
                semCredenciais(AEnvelope), comoXml);
  }
}

void TVORuNFSeWebservice::SalvarRetornoSoap(const std::string& ARetorno) {
  if (FPArqResp.empty() || !FPDFeOwner) return;
  // The reply (megabytes, at times) is copied only to be saved.
  if (!FPConfiguracoes->WebServices().Salvar) return;
  const TFormatoArq formato = ConfigProvedor() ? ConfigProvedor()->FormatoArqRetornoSoap : TFormatoArq::tfaXml;
  const bool comoXml = formato == TFormatoArq::tfaXml;
  std::string retorno = ARetorno;
  // A PDF reply of the NFS-e query keeps its bytes; other non-XML replies lose their first
  // instruction.
  if (!comoXml && FPDFeOwner->WebService().ConsultaNFSe.InfConsultaNFSe.tpRetorno != TtpRetorno::trPDF)
    retorno = dfe::RemoverPrimeiraInstrucao(retorno);
  FPrefixo = GerarPrefixoArquivo();
  SalvarTexto(FPrefixo + "-" + FPArqResp + "-soap" + Extensao(formato), retorno, comoXml);
}

void TVORuNFSeWebservice::SalvarRetorno(const std::string& ARetorno) {
  if (FPArqResp.empty() || !FPDFeOwner) return;
  if (!FPConfiguracoes->Geral().Salvar) return;
  const TFormatoArq formato = ConfigProvedor() ? ConfigProvedor()->FormatoArqRetorno : TFormatoArq::tfaXml;
  const bool comoXml = formato == TFormatoArq::tfaXml;
  std::string retorno = ARetorno;
  // A reply containing "%PDF-" anywhere is saved as it came.
  if (!comoXml && retorno.find("%PDF-") == std::string::npos) retorno = dfe::RemoverPrimeiraInstrucao(retorno);
  FPrefixo = GerarPrefixoArquivo();
  SalvarTexto(FPrefixo + "-" + FPArqResp + Extensao(formato), retorno, comoXml);
}

// ---- Certificate, headers and sending ----------------------------------------------------------

void TVORuNFSeWebservice::VerificarCertificado() {
  if (!FPDFeOwner) return;
  dfe::TDFeSSL& ssl = FPDFeOwner->SSL();
  // Without provider configuration, the certificate is used for HTTP.
  ssl.UseCertificateHTTP = ConfigProvedor() ? ConfigProvedor()->UseCertificateHTTP : true;
  if (!ssl.UseCertificateHTTP) return;
  const dfe::TCertificadosConf& cert = FPConfiguracoes->Certificados();
  // Any one of a serial number, PFX data or a PFX file counts as configured; without one, or
  // without VerificarValidade, validity is not checked.
  const bool configurado = !cert.NumeroSerie().empty() || !cert.DadosPFX().empty() || !cert.ArquivoPFX().empty();
  if (!configurado || !cert.VerificarValidade) return;
  const platform::TDateTime validade = ssl.CertDataVenc();
  // An expired certificate goes to GerarException with its date as dd/mm/yyyy.
  if (validade < platform::Now())
    GerarException("Data de Validade do Certificado já expirou: " + platform::FormatDateTime("dd/mm/yyyy", validade));
}

void TVORuNFSeWebservice::DefinirCabecalhosHttp(THttpHeader& AHeaders) {
  const auto* cabecalhos = FDialeto ? &FDialeto->CabecalhosHttp : nullptr;
  // An Authorization header in the dialect table takes precedence over UseAuthorizationHeader and
  // the WSChaveAutoriz value.
  const bool autorizacaoDaTabela =
      cabecalhos && std::any_of(cabecalhos->begin(), cabecalhos->end(),
                                [](const auto& c) { return platform::SameText(c.first, "Authorization"); });
  if (!autorizacaoDaTabela && ConfigProvedor() && ConfigProvedor()->UseAuthorizationHeader)
    AHeaders.AddHeader("Authorization", FPConfiguracoes->Geral().Emitente.WSChaveAutoriz);
  // The request for a token carries none of the table's headers (they are
  // those of the operations that use the token).
  if (!cabecalhos || FMetodo == TMetodo::tmGerarToken) return;
  for (const auto& [nome, valor] : *cabecalhos) {
    // FUsouToken only turns true here and is never reset; Executar reads it after a 401.
    FUsouToken = FUsouToken || valor.find("{Token}") != std::string::npos;
    AHeaders.AddHeader(nome, Marcas(valor));
  }
}

dfe::TDFeSSLHttpClass& TVORuNFSeWebservice::TomarHttpClient() {
  // The client is the owner's SSL client, cleared each time it is taken; EnviarHttp takes it only
  // while FPHttpClient is null.
  FPHttpClient = &FPDFeOwner->SSL().SSLHttpClass();
  FPHttpClient->Clear();
  return *FPHttpClient;
}

void TVORuNFSeWebservice::Transmitir(const std::string& ASoapAction) {
  // OnTransmitError decides the outcome. A retry clears the reply and sends again. "Handled"
  // without a retry returns normally, possibly with an empty reply. Neither rethrows.
  for (;;) {
    bool retentar = false, tratado = false;
    int32_t http = 0, interno = 0;
    FPRetorno.clear();
    try {
      if (FPDFeOwner->OnTransmit) {
        FPDFeOwner->OnTransmit(FPEnvio, FPURL, ASoapAction, FPMimeType, FPRetorno, http, interno);
        FHttpResultCode = http;
        // With a custom transport, any nonzero internal code is a failure even when a reply
        // arrived.
        if (interno != 0) throw dfe::EVORuDFeException("Erro ao Transmitir");
      } else {
        EnviarHttp(http, interno);
      }
      return;
    } catch (const std::exception&) {
      if (FPDFeOwner->OnTransmitError)
        FPDFeOwner->OnTransmitError(http, interno, FPURL, FPEnvio, ASoapAction, retentar, tratado);
      if (!retentar && !tratado) throw;
      if (!retentar) return;
    }
  }
}

void TVORuNFSeWebservice::PrepararRequisicaoHttp() {
  dfe::TDFeSSLHttpClass& h = *FPHttpClient;
  h.URL = FPURL;
  h.Method = FPMethod;
  // The content type goes exactly as the transport built it (a multipart
  // boundary must be its last parameter; a Windows-1252 body is no UTF-8).
  h.MimeType.clear();
  if (!FPMimeType.empty()) h.HeaderReq.AddHeader("Content-Type", FPMimeType);
  DefinirCabecalhosHttp(h.HeaderReq);
  // The verbs that carry a body (POST, PUT, PATCH) send the request; the
  // others (GET, DELETE ...) send none.
  const std::string verbo = platform::UpperCase(FPMethod);
  // The verb is compared in upper case, so "post" also sends the body.
  h.DataReq = verbo == "POST" || verbo == "PUT" || verbo == "PATCH" ? FPEnvio : std::string();
}

void TVORuNFSeWebservice::EnviarHttp(int32_t& AHttpResultCode, int32_t& AInternalErrorCode) {
  if (!FPHttpClient) TomarHttpClient();
  try {
    PrepararRequisicaoHttp();
    try {
      FPHttpClient->Execute();
    } catch (...) {
      // The codes are copied before rethrowing so that the outer handler's message can show them.
      AHttpResultCode = FHttpResultCode = FPHttpClient->HTTPResultCode;
      AInternalErrorCode = FPHttpClient->InternalErrorCode;
      throw;
    }
    AHttpResultCode = FHttpResultCode = FPHttpClient->HTTPResultCode;
    AInternalErrorCode = FPHttpClient->InternalErrorCode;
    FPRetorno = FPHttpClient->DataResp;
    // An empty reply is an error; only a reply that looks like XML is checked for a fault.
    if (FPRetorno.empty()) throw dfe::EVORuDFeException("WebService retornou um XML vazio.");
    if (PareceXml(FPRetorno)) LevantarExcecaoHttp();
  } catch (const std::exception& e) {
    char cabecalho[96];
    // snprintf truncates rather than overflowing the 96-byte buffer.
    std::snprintf(cabecalho, sizeof cabecalho, "Erro Interno: %d\r\nErro HTTP: %d\r\nURL: ", AInternalErrorCode,
                  AHttpResultCode);
    // The address without its query, which may carry credentials.
    const std::string& url = FPHttpClient->URL;
    const std::string msg =
        cabecalho + url.substr(0, url.find('?')) + "\r\n" + FPHttpClient->LastErrorDesc() + "\r\n" + e.what();
    // Timeout codes raise the timeout type, which ExecutarNoProvedor handles with its own clause.
    if (dfe::TDFeSSLHttpClass::CodigoDeTimeOut(AInternalErrorCode)) throw dfe::EVORuDFeExceptionTimeOut(msg);
    throw dfe::EVORuDFeException(msg);
  }
}

void TVORuNFSeWebservice::LevantarExcecaoHttp() {
  // Replies that do not declare UTF-8, or come with 200, 201 or 202, skip this check;
  // ExtrairRetorno checks for a fault again after parsing.
  if (!dfe::XmlDeclaraUTF8(FPRetorno)) return;
  if (FHttpResultCode == 200 || FHttpResultCode == 201 || FHttpResultCode == 202) return;
  dfe::TVORuXmlDocument doc;
  doc.LoadFromXml(FPRetorno);
  VerificarFalhaSoap(doc);
}

void TVORuNFSeWebservice::VerificarFalhaSoap(dfe::TVORuXmlDocument& ADoc) {
  dfe::TVORuXmlNode* raiz = ADoc.Root();
  if (!raiz) return;
  // The fault is either the root itself or a node that FindAnyNs finds under the root's children.
  dfe::TVORuXmlNode* falha = raiz->LocalName() == FPFaultNode ? raiz : raiz->Childrens().FindAnyNs(FPFaultNode);
  if (!falha) return;
  auto filho = [falha](const std::string& nome) {
    const dfe::TVORuXmlNode* no = falha->Childrens().FindAnyNs(nome);
    return no ? platform::Trim(no->Content()) : std::string();
  };
  const std::string codigo = filho(FPFaultCodeNode), mensagem = filho(FPFaultMsgNode);
  // Uses the dialect's code and message node names, with "999" and "Erro Desconhecido." for
  // whichever part is missing.
  if (!codigo.empty() || !mensagem.empty())
    throw dfe::EVORuDFeException((codigo.empty() ? "999" : codigo) + " - " +
                                 (mensagem.empty() ? "Erro Desconhecido." : mensagem));
  // Falls back to SOAP 1.2's Code, Reason and Detail; with all of them missing the text is " -  -
  // ".
  throw dfe::EVORuDFeException(filho("Code") + " - " + filho("Reason") + " - " + filho("Detail"));
}

// ---- Reading the reply ------------------------------------------------------------------------

// Names compared without letter case, in the reply as it is (no lower-case
// copy of a reply of megabytes).
std::string TVORuNFSeWebservice::ExtrairBody(const std::string& ARetorno) {
  // Returns the content of the first element whose local name is "body", matched with any prefix
  // and any letter case. A self-closing body gives "", and a missing or unterminated one gives the
  // whole reply. For example "<s:Body><x/></s:Body>" gives "<x/>".
  const std::string_view retorno = ARetorno;
  std::size_t pos = 0;
  while ((pos = retorno.find('<', pos)) != std::string_view::npos) {
    std::size_t nomeIni = pos + 1;
    std::size_t nomeFim = nomeIni;
    while (nomeFim < retorno.size() && retorno[nomeFim] != '>' && retorno[nomeFim] != '/' &&
           static_cast<unsigned char>(retorno[nomeFim]) > ' ')
      ++nomeFim;
    const std::string_view nome = retorno.substr(nomeIni, nomeFim - nomeIni);
    const std::size_t doisPontos = nome.find(':');
    const std::string_view local = doisPontos == std::string_view::npos ? nome : nome.substr(doisPontos + 1);
    if (!platform::SameText(local, "body")) {
      ++pos;
      continue;
    }
    const std::size_t fimTag = retorno.find('>', nomeFim);
    if (fimTag == std::string_view::npos) break;
    if (retorno[fimTag - 1] == '/') return {};
    // The closing tag is searched by the same qualified name, without letter case.
    const std::size_t fechamento = platform::FindText(retorno, "</" + std::string(nome), fimTag + 1);
    if (fechamento == std::string_view::npos) break;
    return ARetorno.substr(fimTag + 1, fechamento - fimTag - 1);
  }
  return ARetorno;
}

std::string TVORuNFSeWebservice::TratarXmlRetornado(const std::string& aXML) {
  std::string texto = ExtrairBody(aXML);
  if (FDialeto)
    for (TLimpezaRetorno limpeza : FDialeto->Limpezas) texto = limpeza(texto);
  return texto;
}

std::string TVORuNFSeWebservice::ExtrairRetorno(const std::string& ARetorno,
                                                const std::vector<std::string>& AResponseTag) {
  std::string texto = TratarXmlRetornado(ARetorno);
  // Empty text gives ""; with no response path the text is returned whole; JSON is read by path;
  // text that does not look like XML is returned as is.
  if (texto.empty()) return {};
  if (AResponseTag.empty()) return texto;
  if (PareceJson(texto)) return ExtrairDoJson(texto, AResponseTag);
  if (!PareceXml(texto)) return texto;

  dfe::TVORuXmlDocument doc;
  try {
    doc.LoadFromXml(texto);
  } catch (const std::exception&) {
    // Text that looks like XML but does not parse raises an error carrying the HTTP code and at
    // most 300 readable bytes.
    throw dfe::EVORuDFeException("O WebService respondeu com um conteúdo que não é XML (HTTP " +
                                 std::to_string(FHttpResultCode) + "): " + TextoLegivel(texto));
  }
  VerificarFalhaSoap(doc);
  dfe::TVORuXmlNode* raiz = doc.Root();
  if (!raiz) return texto;
  const std::size_t tamanho = texto.size();
  std::string().swap(texto);  // read into the document: a reply of megabytes is not kept twice
  dfe::TVORuXmlNode* no = raiz;
  // A root named "a" is taken as the answer itself, and the path is not followed.
  if (raiz->LocalName() != "a") {
    // A path whose first tag is the root itself (the operation's response
    // element as the body's only child) goes on from the root.
    std::size_t i = raiz->LocalName() == AResponseTag.front() && !raiz->Childrens().FindAnyNs(AResponseTag.front());
    for (; i < AResponseTag.size(); ++i) {
      // Each step searches under the node found before. A missing step falls back to the first tag
      // under the root, then to the root.
      no = no->Childrens().FindAnyNs(AResponseTag[i]);
      if (!no) break;
    }
    if (!no) no = raiz->Childrens().FindAnyNs(AResponseTag.front());
    if (!no) no = raiz;
  }
  // Room for the text read and a margin (escapes the library writes longer
  // than the reply did): pages never written take no memory.
  if (!FUseOuterXml) return no->Content();
  // The answer's part of the document goes on with its text: the reading of
  // the reply takes it instead of parsing the text again.
  return doc.EntregarComoTexto(no, tamanho + tamanho / 4);
}

std::string TVORuNFSeWebservice::ExtrairCodigoHtml(const std::string& ARetorno) {
  // Returns the first codigo_html block, tags included, unescaping &lt;, &gt; and &quot;; an
  // unclosed block runs to the end of the reply.
  const std::size_t inicio = ARetorno.find("<codigo_html>");
  if (inicio == std::string::npos) return {};
  const std::size_t fim = ARetorno.find("</codigo_html>", inicio);
  std::string bloco = fim == std::string::npos ? ARetorno.substr(inicio)
                                               : ARetorno.substr(inicio, fim + 14 - inicio);
  bloco = platform::ReplaceAll(bloco, "&lt;", "<");
  bloco = platform::ReplaceAll(bloco, "&gt;", ">");
  return platform::ReplaceAll(bloco, "&quot;", "\"");
}

}  // namespace nfse
