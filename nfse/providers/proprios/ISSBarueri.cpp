/*
 * Provider for Barueri, which sends positional text RPS files in Base64 over SOAP 1.2, each
 * message inside a CDATA section, using a client certificate. PrepararEmitir generates each note's
 * records, and GerarMsgDadosEmitir wraps them in a header and trailer and sends them. The reply's
 * ProtocoloRemessa feeds the status consult, whose NomeArqRetorno names the return file that the
 * batch consult downloads. The return file's lines carry error codes and the issued note, which is
 * loaded from the municipality's document address when one is configured, else from the file. A
 * cancellation resends the RPS, marked cancelled, as a file of its own.
 */
#include "nfse/providers/proprios/ISSBarueri.h"

#include <algorithm>

#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/XmlTipos.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/proprios/ISSBarueriCodigosErro.h"
#include "nfse/providers/proprios/ISSBarueriGerarXml.h"
#include "nfse/providers/proprios/ISSBarueriLerXml.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;

// One namespace serves as the SOAP action stem, the "nfe" prefix's URI and the xmlns of every
// message.
const std::string kNsISSBarueri(kNameSpaceBarueri);

// One operation: the message inside a CDATA section of the operation element.
TServicoNFSe ServicoISSBarueri(const std::string& AOperacao) {
  // For "NFeLoteEnviarArquivo", the action is the namespace plus "/NFeLoteEnviarArquivo", and the
  // reply is read at "NFeLoteEnviarArquivoResult". "{dados}" marks where the message goes.
  return {.Acao = kNsISSBarueri + "/" + AOperacao,
          .Corpo = "<nfe:" + AOperacao + "><nfe:VersaoSchema>1</nfe:VersaoSchema><nfe:MensagemXML>{dados}"
                   "</nfe:MensagemXML></nfe:" + AOperacao + ">",
          .Embutir = TEmbutirMensagem::emCDATA,
          .CaminhoResposta = {AOperacao + "Result"},
          .Namespaces = {"xmlns:nfe=\"" + kNsISSBarueri + "\""},
          .CabecalhoSoap = {}};
}

// Sending and cancelling share one operation, because a cancellation is also sent as an RPS file.
const TDialetoWebNFSe kWebISSBarueri{
    .Transporte = TTransporteNFSe::Soap12,
    .MimeType = "application/soap+xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmConsultarNFSeServicoTomado, ServicoISSBarueri("ConsultaNFeRecebidaPeriodo")},
                 {TMetodo::tmConsultarSituacao, ServicoISSBarueri("NFeLoteStatusArquivo")},
                 {TMetodo::tmConsultarLote, ServicoISSBarueri("NFeLoteBaixarArquivo")},
                 {TMetodo::tmRecepcionar, ServicoISSBarueri("NFeLoteEnviarArquivo")},
                 {TMetodo::tmCancelarNFSe, ServicoISSBarueri("NFeLoteEnviarArquivo")}},
    .Limpezas = {},
};

// Batches are asynchronous, and the HTTP connection uses the certificate.
const TConfiguracaoDialetoNFSe kConfiguracaoISSBarueri{
    .NameSpace = kNsISSBarueri,
    .Prefixo = "nfe",
    .Identificador = std::string(),
    .ModoEnvio = TmodoEnvio::meLoteAssincrono,
    .UseCertificateHTTP = true,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                .ConsultarSituacao = true,
                                                .ConsultarLote = true,
                                                .ConsultarServicoTomado = true,
                                                .CancelarNfse = true},
};

}  // namespace

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderISSBarueri::ConfiguracaoDialeto() const { return &kConfiguracaoISSBarueri; }
const TDialetoWebNFSe* TVORuNFSeProviderISSBarueri::DialetoWeb() const { return &kWebISSBarueri; }

void TVORuNFSeProviderISSBarueri::Configuracao() {
  TVORuNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  // "|" serves as the line break within text fields.
  g.QuebradeLinha = "|";
  g.ConsultaNFSe = false;
  // The return file is downloaded by the name the status consult gives, not
  // by the delivery protocol: the component does not download it by itself
  // after sending a file.
  g.ConsultaLote = false;
  g.FormatoArqRecibo = TFormatoArq::tfaTxt;
  // A file carries at most 1000 RPS, a limit PrepararEmitir checks through MaxRps.
  g.NumMaxRpsEnviar = 1000;
  g.Particularidades.PermiteMaisDeUmServico = true;
  TConfigMsgDados& m = ConfigMsgDados();
  m.LoteRps.DocElemento = "NFeLoteEnviarArquivo";
  m.ConsultarSituacao.DocElemento = "NFeLoteStatusArquivo";
  m.ConsultarLote.DocElemento = "NFeLoteBaixarArquivo";
  m.ConsultarNFSe.DocElemento = "ConsultaNFeRecebidaPeriodo";
  // The lot carries no namespace or provider, and the lot consult does not use the lot number.
  m.GerarNSLoteRps = m.GerarPrestadorLoteRps = m.UsarNumLoteConsLote = false;
  // Schema validation is off, since the RPS is positional text, not XML.
  ConfigSchemas().Validar = false;
}

// The RPS texts of this layout are positional lines, never rewritten.
std::string TVORuNFSeProviderISSBarueri::AjustarTagRps(const std::string& AXml) { return AXml; }
std::string TVORuNFSeProviderISSBarueri::AjustarQuebraDeLinha(const std::string& AXml, const std::string&) {
  return AXml;
}

// The caller owns the document, so the returned node stays valid as long as the caller keeps it.
// Any message list other than "OK200" becomes an error.
dfe::TVORuXmlNode* TVORuNFSeProviderISSBarueri::LerRaiz(dfe::TVORuXmlDocument& ADoc,
                                                       TNFSeWebserviceResponse& Response) {
  ADoc.LoadFromXml(Response.ArquivoRetorno);
  dfe::TVORuXmlNode* raiz = ADoc.Root();
  LerMensagensRetorno(raiz, Response, "ListaMensagemRetorno", {});
  return raiz;
}

// ---- Sending RPS files and cancelling ----------------------------------------------------------------

std::string RegistroCabecalhoBarueri(const std::string& AInscMun, const std::string& AIdentificacao) {
  // The municipal registration is cut and blank-padded to 7 characters, and the identification is
  // cut to 11 and zero-padded on the left. For example, "12345" and "987" give "112345
  // PMB00200000000987".
  std::string inscricao = AInscMun.substr(0, std::min<std::size_t>(AInscMun.size(), 7));
  inscricao.resize(7, ' ');
  std::string id = AIdentificacao.substr(0, std::min<std::size_t>(AIdentificacao.size(), 11));
  return "1" + inscricao + "PMB002" + std::string(11 - id.size(), '0') + id + "\r\n";
}

std::string RegistroRodapeBarueri(int ALinhas, double AServicos, double ARetencoes) {
  std::string linhas = std::to_string(ALinhas);
  // The count is left-aligned and blank-padded to 7, so 12 becomes "12     ". The two amounts
  // follow, each 15 wide.
  linhas.resize(std::max<std::size_t>(linhas.size(), 7), ' ');
  return "9" + linhas + CentavosBarueri(AServicos, 15) + CentavosBarueri(ARetencoes, 15) + "\r\n";
}

std::string TVORuNFSeProviderISSBarueri::IdentificacaoArquivo(const TNFSe& APrimeira) {
  // A cancellation file is named by the current date plus milliseconds; other files use the
  // remittance id or the RPS number.
  if (APrimeira.StatusRps == TStatusRPS::srCancelado) return platform::FormatDateTime("yyyymmddzzz", platform::Now());
  return APrimeira.IdentificacaoRemessa.empty() ? APrimeira.IdentificacaoRps.Numero : APrimeira.IdentificacaoRemessa;
}

std::string TVORuNFSeProviderISSBarueri::ArquivoRps(const std::string& ARegistros, const std::string& AIdentificacao,
                                                   const std::vector<const TNFSe*>& ANotas) {
  double servicos = 0, retencoes = 0;
  for (const TNFSe* n : ANotas) {
    servicos += n->Servico.Valores.ValorServicos;
    retencoes += RetencoesBarueri(*n);
  }
  // The line count of the trailer is that of the whole file, header and
  // trailer included, as the municipality checks it (records of type 3 too).
  const int linhas = static_cast<int>(util::Linhas(ARegistros).size()) + 2;
  return RegistroCabecalhoBarueri(Owner().Configuracoes().Geral().Emitente.InscMun, AIdentificacao) + ARegistros +
         RegistroRodapeBarueri(linhas, servicos, retencoes);
}

std::string TVORuNFSeProviderISSBarueri::MensagemEnvioArquivo(const std::string& ANome, const std::string& AArquivo) const {
  // ApenasValidaArq false asks for the file to be imported, not only validated.
  return MensagemArquivo("NFeLoteEnviarArquivo", "<NomeArquivoRPS>" + ANome +
                                                     "</NomeArquivoRPS><ApenasValidaArq>false</ApenasValidaArq>"
                                                     "<ArquivoRPSBase64>" + platform::EncodeBase64(AArquivo) +
                                                     "</ArquivoRPSBase64>");
}

std::string TVORuNFSeProviderISSBarueri::RegistrosDaNota(TNotaFiscal& ANota) {
  // The record must be generated before it is saved and returned, otherwise XmlRps would be stale.
  ANota.GerarXML();
  SalvarXmlRps(ANota);
  return ANota.XmlRps;
}

// The batch of the framework takes the line breaks out of every RPS; the
// records of this layout are lines, so the file is put together here.
void TVORuNFSeProviderISSBarueri::PrepararEmitir(TNFSeEmiteResponse& Response) {
  TNotasFiscais& notas = Owner().NotasFiscais();
  const int quantidade = notas.Count();
  // All checks run before returning, so every fault is reported at once.
  if (Response.NumeroLote.empty()) Response.Erros.NovoCodigo("X111");
  if (quantidade < 1) Response.Erros.NovoCodigo("X002");
  if (quantidade > Response.MaxRps) Response.Erros.NovoCodigo("X003", TextoRpsAcimaDoMaximo(Response.MaxRps, quantidade));
  if (Response.Erros.Count() > 0) return;

  TNFSeParamsResponse params;
  params.Clear();
  for (int i = 0; i < quantidade; ++i) {
    TNotaFiscal& nota = notas.Items(i);
    // Notes without their own lot number take the response's lot number.
    if (nota.NFSe().NumeroLote.empty()) nota.NFSe().NumeroLote = Response.NumeroLote;
    params.Xml += RegistrosDaNota(nota);
  }
  GerarMsgDadosEmitir(Response, params);
}

void TVORuNFSeProviderISSBarueri::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  TNotasFiscais& notas = Owner().NotasFiscais();
  std::vector<const TNFSe*> todas;
  for (int i = 0; i < notas.Count(); ++i) todas.push_back(&notas.Items(i).NFSe());
  // The first note names the whole file: an id of "123" gives "Rps-0123.txt".
  const std::string id = IdentificacaoArquivo(*todas.front());
  Response.ArquivoEnvio = MensagemEnvioArquivo("Rps-0" + id + ".txt", ArquivoRps(Params.Xml, id, todas));
}

void TVORuNFSeProviderISSBarueri::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  TNotasFiscais& notas = Owner().NotasFiscais();
  if (c.NumeroNFSe.empty()) Response.Erros.NovoCodigo("X108");
  if (c.CodCancelamento.empty()) Response.Erros.NovoCodigo("X109");
  if (c.MotCancelamento.empty()) Response.Erros.NovoCodigo("X110");
  if (notas.Count() == 0) Response.Erros.NovoCodigo("X002");
  if (Response.Erros.Count() > 0) {
    Response.Sucesso = false;
    return;
  }
  // A positive RPS number takes precedence, and the search is by RPS; otherwise it is by note
  // number.
  const std::string chave = c.NumeroRps > 0 ? std::to_string(c.NumeroRps) : c.NumeroNFSe;
  TNotaFiscal* nota = c.NumeroRps > 0 ? notas.FindByRps(chave) : notas.FindByNFSe(chave);
  // A list of one note is the RPS being cancelled; among several, a number
  // none of them has leaves the RPS to cancel unknown, and guessing would
  // cancel another one.
  if (!nota && notas.Count() == 1) nota = &notas.Items(0);
  if (!nota) {
    Response.Erros.NovoCodigo("X803", "o RPS " + chave + " não está entre as notas carregadas.");
    Response.Sucesso = false;
    return;
  }
  TNFSe& n = nota->NFSe();
  // Marking the RPS cancelled changes the generated records and also makes IdentificacaoArquivo
  // use a timestamp.
  n.StatusRps = TStatusRPS::srCancelado;
  n.MotivoCancelamento = c.MotCancelamento;
  n.CodigoCancelamento = c.CodCancelamento;
  // The cancelled RPS goes as a file of its own, with the header and the
  // trailer the municipality requires of every file.
  Response.ArquivoEnvio = MensagemEnvioArquivo("Rps-Canc-" + chave + ".txt",
                                               ArquivoRps(RegistrosDaNota(*nota), IdentificacaoArquivo(n), {&n}));
}

void TVORuNFSeProviderISSBarueri::LerProtocoloRemessa(TNFSeWebserviceResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    dfe::TVORuXmlNode* raiz = LerRaiz(doc, Response);
    // Success means no error message was found in the reply, and the receipt time is the local
    // clock.
    Response.Sucesso = Response.Erros.Count() == 0;
    Response.Data = platform::Now();
    // This protocol is what PrepararConsultaSituacao sends next.
    Response.Protocolo = Texto(raiz, "ProtocoloRemessa");
  });
}

void TVORuNFSeProviderISSBarueri::TratarRetornoEmitir(TNFSeEmiteResponse& Response) { LerProtocoloRemessa(Response); }
void TVORuNFSeProviderISSBarueri::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerProtocoloRemessa(Response);
}

// ---- Status and download of a delivered RPS file ------------------------------------------------------

std::string TVORuNFSeProviderISSBarueri::MensagemArquivo(const std::string& AElemento,
                                                         const std::string& AConteudo) const {
  const TEmitenteConfNFSe& emitente = Owner().Configuracoes().Geral().Emitente;
  // Every message opens with the contributor's registration and CNPJ, followed by the operation's
  // own content.
  return "<" + AElemento + " xmlns=\"" + kNsISSBarueri + "\"><InscricaoMunicipal>" + emitente.InscMun +
         "</InscricaoMunicipal><CPFCNPJContrib>" + emitente.CNPJ + "</CPFCNPJContrib>" + AConteudo + "</" + AElemento +
         ">";
}

void TVORuNFSeProviderISSBarueri::PrepararConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) {
  // Without the remittance protocol there is nothing to consult; the error is recorded and no
  // message is built.
  if (Response.Protocolo.empty()) {
    Response.Erros.NovoCodigo("X101");
    return;
  }
  Response.ArquivoEnvio = MensagemArquivo(
      "NFeLoteStatusArquivo", "<ProtocoloRemessa>" + Response.Protocolo + "</ProtocoloRemessa>");
}

void TVORuNFSeProviderISSBarueri::TratarRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    dfe::TVORuXmlNode* raiz = LerRaiz(doc, Response);
    Response.Sucesso = Response.Erros.Count() == 0;
    const dfe::TVORuXmlNode* arquivo = Filho(raiz, "ListaNfeArquivosRPS");
    if (!arquivo) {
      Response.Erros.NovoCodigo("X201");
      return;
    }
    // "NomeArqRetorno" is stored as the protocol, so PrepararConsultaLoteRps sends it to download
    // the return file.
    Response.Data = campos::DataHoraPorPosicao(Texto(arquivo, "DataEnvioArq"));
    Response.NumeroRps = Texto(arquivo, "CodigoRemessa");
    Response.Protocolo = Texto(arquivo, "NomeArqRetorno");
    Response.Situacao = Texto(arquivo, "SituacaoArq");
    bool ok = false;
    // The code is mapped through the tables below, for example "1" to "Arquivo Importado"; an
    // unknown code's result flag is ignored.
    Response.DescSituacao = SituacaoLoteRpsToDescr(StrToSituacaoLoteRps(ok, Response.Situacao));
  });
}

void TVORuNFSeProviderISSBarueri::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  if (Response.Protocolo.empty()) {
    Response.Erros.NovoCodigo("X101");
    return;
  }
  // The name of the return file is what selects the download.
  Response.ArquivoEnvio =
      MensagemArquivo("NFeLoteBaixarArquivo", "<NomeArqRetorno>" + Response.Protocolo + "</NomeArqRetorno>");
}

namespace {

// The path of the municipality's note document below its address.
const std::string kCaminhoDocumento = "/nfe/xmlNFe.ashx";

// The items of a line's error part: separated by ";" and by blanks, double
// quotes grouping.
std::vector<std::string> ItensDeErro(const std::string& ATexto) {
  // For example, "\"A 1\";B  C" gives "A 1", "B", "" and "C". The quotes are dropped, and blanks
  // inside them are kept.
  std::vector<std::string> itens;
  std::string atual;
  bool aspas = false;
  for (char c : ATexto) {
    if (c == '"') {
      aspas = !aspas;
    } else if (!aspas && (c == ';' || c == ' ' || c == '\t')) {
      itens.push_back(atual);
      atual.clear();
    } else {
      atual += c;
    }
  }
  itens.push_back(atual);
  return itens;
}
}  // namespace

void TVORuNFSeProviderISSBarueri::LerErrosDoArquivo(const std::vector<std::string>& ALinhas,
                                                    TNFSeWebserviceResponse& Response) {
  // A record longer than 1971 characters carries, from that position on,
  // the codes of the errors found in it.
  constexpr std::size_t kInicioErros = 1971;
  for (const std::string& linha : ALinhas) {
    // Only record types 1, 2, 3 and 9 are read, and a line of 1971 characters or fewer has no
    // error part.
    if (linha.size() <= kInicioErros || std::string_view("1239").find(linha.front()) == std::string_view::npos)
      continue;
    // Position 1971 counted from 1 is index 1970.
    for (const std::string& item : ItensDeErro(platform::Trim(linha.substr(kInicioErros - 1)))) {
      // Empty items come from repeated separators, as two blanks in a row do.
      if (item.empty()) continue;
      // Each code is looked up for its description and correction, and the code is stored as
      // written.
      const TCodigoErroBarueri codigo = CodigoErroBarueri(item);
      TNFSeEventoCollectionItem& e = Response.Erros.New();
      e.Codigo = item;
      e.Descricao = codigo.Descricao;
      e.Correcao = codigo.Correcao;
    }
  }
}

void TVORuNFSeProviderISSBarueri::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    dfe::TVORuXmlNode* raiz = LerRaiz(doc, Response);
    const std::string base64 = Texto(raiz, "ArquivoRPSBase64");
    if (base64.empty()) {
      Response.Erros.NovoCodigo("X201");
      return;
    }
    // The file's bytes are single-byte text: positions are characters.
    std::string bytes;
    // A reply that is not Base64 raises an exception rather than reading garbage.
    if (!platform::TryDecodeBase64(base64, bytes))
      throw dfe::EVORuDFeException("o arquivo de retorno não está em Base64.");
    const std::vector<std::string> linhas = util::Linhas(bytes);
    LerErrosDoArquivo(linhas, Response);
    // Success is set only after the file's own error codes are added.
    Response.Sucesso = Response.Erros.Count() == 0;
    // A header and at least one note line are required.
    if (linhas.size() < 2) throw dfe::EVORuDFeException("o arquivo de retorno não traz nenhuma nota.");

    const std::string& cabecalho = linhas[0];
    // The text after "PMB002" is the identification written by RegistroCabecalhoBarueri, for
    // example "00000000987", which locates the note of its RPS.
    const std::size_t marca = cabecalho.find("PMB002");
    if (marca != std::string::npos)
      Response.NumeroRps = platform::Cp1252ToUtf8(platform::Trim(platform::ReplaceAll(cabecalho.substr(marca), "PMB002", "")));
    const std::string& nota = linhas[1];
    // The file counts as imported only when it has no errors and its header is longer than 26
    // characters.
    const bool importado = Response.Sucesso && cabecalho.size() > 26;
    if (importado) {
      Response.Situacao = "1";
      Response.DescSituacao = "Arquivo Importado";
      // Columns are 1-based and inclusive. Columns 27 to 50 become the protocol, later sent as the
      // "codigoautenticidade" value.
      Response.Protocolo = campos::Posicao(nota, 27, 50);
      Response.NumeroNota = campos::Posicao(nota, 7, 12);
      Response.SerieRps = campos::Posicao(nota, 51, 54);
      Response.SerieNota = campos::Posicao(nota, 2, 6);
      Response.Data = campos::DataAAAAMMDD(campos::Posicao(nota, 13, 20));
      platform::TDateTime hora = 0;
      // The time from columns 21 to 26 (hhmmss) is added only when those columns are filled and
      // form a valid time.
      if (!campos::Posicao(nota, 21, 26).empty() &&
          platform::TryEncodeTime(campos::NumeroPorPosicao(nota, 21, 2), campos::NumeroPorPosicao(nota, 23, 2),
                                  campos::NumeroPorPosicao(nota, 25, 2), 0, hora))
        Response.Data += hora;
    }
    // The note's document, fetched from the municipality when its address
    // is known and it answers with the document; else the return file
    // itself, which carries the note too.
    std::string texto = platform::Cp1252ToUtf8(platform::JoinStrings(linhas, "\r\n"));
    if (importado) {
      const std::string endereco = EnderecoDocumentos();
      if (!endereco.empty()) {
        // The query carries the authenticity code and columns 94 to 107 as "numdoc", both
        // percent-encoded.
        Response.Link = endereco + kCaminhoDocumento + "?codigoautenticidade=" + platform::PercentEncode(Response.Protocolo) +
                        "&numdoc=" + platform::PercentEncode(campos::Posicao(nota, 94, 107));
        if (std::string documento = BaixarDocumento(Response.Link); !documento.empty()) texto = std::move(documento);
      }
    }
    // The downloaded document, or else the file, is loaded onto the note of the RPS. The link is
    // kept only when the document has none.
    TNotaFiscal* lida = CarregarXmlNfse(NotaDoRps(Response.NumeroRps), texto);
    if (lida) {
      if (lida->NFSe().Link.empty()) lida->NFSe().Link = Response.Link;
      SalvarXmlNfse(*lida);
    }
  });
}

std::string TVORuNFSeProviderISSBarueri::EnderecoDocumentos() {
  const auto& geral = Owner().Configuracoes().Geral();
  // Environment code 1 reads the production key; any other code reads the homologation key.
  const std::string chave =
      Owner().Configuracoes().WebServices().AmbienteCodigo() == 1 ? "ProDocumentoNFe" : "HomDocumentoNFe";
  // The municipality's section takes precedence; the provider's section applies when it has no
  // entry.
  std::string endereco = geral.PIniParams.ReadString(std::to_string(geral.CodigoMunicipio()), chave, "");
  if (endereco.empty()) endereco = geral.PIniParams.ReadString(geral.xProvedor(), chave, "");
  endereco = platform::Trim(endereco);
  while (!endereco.empty() && endereco.back() == '/') endereco.pop_back();
  return endereco;
}

std::string TVORuNFSeProviderISSBarueri::BaixarDocumento(const std::string& ALink) {
  try {
    const std::string resposta = Owner().SSL().HTTPGet(ALink);
    // A status other than 200, or a page without the expected root element, counts as no document.
    if (Owner().SSL().HTTPResultCode() != 200 ||
        resposta.find("<ConsultarNfeServPrestadoResposta") == std::string::npos)
      return {};
    std::string documento = dfe::ConverterXmlParaUTF8(dfe::RemoverPrimeiraInstrucao(resposta));
    dfe::TVORuXmlDocument conferencia;
    // The document is parsed only as a check; a parse failure raises and ends in the empty result.
    conferencia.LoadFromXml(documento);
    return documento;
  } catch (const std::exception&) {
    // No document (no connection, an error page, a text that is not XML):
    // the note is read from the return file.
    return {};
  }
}

// ---- Consult of services taken ---------------------------------------------------------------------

void TVORuNFSeProviderISSBarueri::PrepararConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) {
  const TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  std::string msg = "<NFeRecebidaPeriodo xmlns=\"" + kNsISSBarueri + "\">";
  // Each filter is optional, and the period goes only when both dates are set.
  if (!c.CNPJTomador.empty()) msg += "<CPFCNPJTomador>" + c.CNPJTomador + "</CPFCNPJTomador>";
  if (c.DataInicial > 0 && c.DataFinal > 0)
    msg += "<DataInicial>" + platform::FormatDateTime("yyyy-mm-dd", c.DataInicial) + "</DataInicial><DataFinal>" +
           platform::FormatDateTime("yyyy-mm-dd", c.DataFinal) + "</DataFinal>";
  if (!c.CNPJPrestador.empty()) msg += "<CPFCNPJPrestador>" + c.CNPJPrestador + "</CPFCNPJPrestador>";
  // The page number is always sent.
  msg += "<Pagina>" + std::to_string(c.Pagina) + "</Pagina></NFeRecebidaPeriodo>";
  Response.Metodo = TMetodo::tmConsultarNFSeServicoTomado;
  Response.ArquivoEnvio = msg;
}

void TVORuNFSeProviderISSBarueri::TratarRetornoConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) {
  TNotasFiscais& lista = Owner().NotasFiscais();
  // The list is emptied before reading, even if the reply then fails, so only the reply's notes
  // remain.
  lista.Clear();
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    dfe::TVORuXmlNode* raiz = LerRaiz(doc, Response);
    dfe::TVORuXmlNode* origem = raiz;
    // Messages of "ListaNfe" are added to those of the root, and the notes are then looked for
    // under it.
    if (dfe::TVORuXmlNode* listaNfe = Filho(raiz, "ListaNfe")) {
      LerMensagensRetorno(listaNfe, Response, "ListaMensagemRetorno", {});
      origem = listaNfe;
    }
    Response.Sucesso = Response.Erros.Count() == 0;
    const auto notas = origem->Childrens().FindAllAnyNs("CompNfe");
    if (notas.empty()) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    int posicao = 0;
    for (const dfe::TVORuXmlNode* comp : notas) {
      const dfe::TVORuXmlNode* inf = campos::Caminho(comp, {"Nfe", "InfNFe"});
      // Each note is read under its number and its 1-based position in the reply.
      LerNotaDoRetorno(Response, {Texto(inf, "NumeroNfe"), {}, ++posicao}, [&] {
        // A note without a number raises inside the per-note step.
        if (!Filho(inf, "NumeroNfe"))
          throw dfe::EVORuDFeException("nota do retorno sem o número (Nfe/InfNFe/NumeroNfe).");
        TNotaFiscal* nota = CarregarXmlNfse(lista.FindByNFSe(Texto(inf, "NumeroNfe")), comp->OuterXml());
        if (nota) SalvarXmlNfse(*nota);
      });
    }
  });
}

void TVORuNFSeProviderISSBarueri::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                      const std::string& AListTag, const std::string&) {
  const dfe::TVORuXmlNode* lista = Filho(RootNode, AListTag);
  // A missing list or code "OK200" adds nothing; otherwise the list adds exactly one error.
  if (!lista || Texto(lista, "Codigo") == "OK200") return;
  TNFSeEventoCollectionItem& e = Response.Erros.New();
  e.Codigo = Texto(lista, "Codigo");
  e.Descricao = Texto(lista, "Mensagem");
  e.Correcao = Texto(lista, "Correcao");
}

// ---- Conversions -------------------------------------------------------------------------------------------

namespace {
// The three arrays match by index: "-2" maps to sLoteNaoProcessado and to "Aguardando
// Processamento".
constexpr std::string_view kTextosSituacaoISSBarueri[] = {"-2", "-1", "0", "1", "2"};
constexpr TSituacaoLoteRps kValoresSituacaoISSBarueri[] = {TSituacaoLoteRps::sLoteNaoProcessado,
                                                 TSituacaoLoteRps::sLoteEmProcessamento,
                                                 TSituacaoLoteRps::sLoteValidado, TSituacaoLoteRps::sLoteImportado,
                                                 TSituacaoLoteRps::sLoteProcessadoErro};
constexpr std::string_view kDescricoesSituacaoISSBarueri[] = {"Aguardando Processamento", "Em Processamento",
                                                    "Arquivo Validado", "Arquivo Importado", "Arquivo com Erros"};
// Taxation codes "1" to "4" map by index to the four types below.
constexpr std::string_view kTextosTributacaoISSBarueri[] = {"1", "2", "3", "4"};
constexpr TTipoTributacaoRPS kValoresTributacaoISSBarueri[] = {
    TTipoTributacaoRPS::ttTribnoMun, TTipoTributacaoRPS::ttTribforaMun, TTipoTributacaoRPS::ttTribnoMunIsento,
    TTipoTributacaoRPS::ttTribnoMunSuspensa};
}  // namespace

std::string TVORuNFSeProviderISSBarueri::SituacaoLoteRpsToStr(TSituacaoLoteRps t) const {
  return dfe::EnumeradoToTexto(t, kTextosSituacaoISSBarueri, kValoresSituacaoISSBarueri);
}
TSituacaoLoteRps TVORuNFSeProviderISSBarueri::StrToSituacaoLoteRps(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosSituacaoISSBarueri, kValoresSituacaoISSBarueri);
}
std::string TVORuNFSeProviderISSBarueri::SituacaoLoteRpsToDescr(TSituacaoLoteRps t) const {
  return dfe::EnumeradoToTexto(t, kDescricoesSituacaoISSBarueri, kValoresSituacaoISSBarueri);
}
std::string TVORuNFSeProviderISSBarueri::TipoTributacaoRPSToStr(TTipoTributacaoRPS t) const {
  return dfe::EnumeradoToTexto(t, kTextosTributacaoISSBarueri, kValoresTributacaoISSBarueri);
}
TTipoTributacaoRPS TVORuNFSeProviderISSBarueri::StrToTipoTributacaoRPS(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosTributacaoISSBarueri, kValoresTributacaoISSBarueri);
}

}  // namespace nfse
