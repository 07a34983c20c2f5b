// The provider base: construction, the operation template and the default
// steps. Configuration, signing and files are in ProvedorNFSe*.cpp.
#include "nfse/framework/ProvedorNFSe.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "dfe/core/DocumentoLido.h"
#include "dfe/core/Exceptions.h"
#include "nfse/framework/ConversaoPadraoNacional.h"
#include "nfse/framework/MensagemGerada.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// dynamic_cast yields nullptr both for a null owner and for a component of another kind, and
// either case raises before the provider keeps a reference.
TVORuNFSe& ComponenteNFSe(dfe::TVORuDFe* AOwner) {
  auto* componente = dynamic_cast<TVORuNFSe*>(AOwner);
  if (!componente) throw dfe::EVORuDFeException("Componente VORuNFSe não informado");
  return *componente;
}

// Zero-pads to the given width, and wider values keep all their digits. For example, 42 at width 6
// gives "000042".
std::string DigitosProvedorNFSe(int64_t valor, int largura) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", largura, static_cast<long long>(valor));
  return buf;
}

// The prefix of a consult's files: the two dates when both are set, else
// the numbers (32-bit integers, 0 when not) and the page.
std::string PrefixoConsulta(const TInfConsultaNFSe& c) {
  // A date counts as set only when it is above 0. When either date is unset, the numbers are used
  // instead: "12", "abc" and page 3 give fifteen digits ending in 12, then fifteen zeros (a
  // non-integer counts as 0), then "000003".
  if (c.DataInicial > 0 && c.DataFinal > 0)
    return platform::FormatDateTime("yyyymmdd", c.DataInicial) + platform::FormatDateTime("yyyymmdd", c.DataFinal);
  return DigitosProvedorNFSe(platform::StrToIntDef(c.NumeroIniNFSe, 0), 15) + DigitosProvedorNFSe(platform::StrToIntDef(c.NumeroFinNFSe, 0), 15) +
         DigitosProvedorNFSe(c.Pagina, 6);
}

}  // namespace

// Automatic and unit modes both map to the single-note issue method. Automatic normally arrives
// here already resolved by ResolverModoEnvio.
TMetodo MetodoDoModoEnvio(TmodoEnvio AModo) {
  switch (AModo) {
    case TmodoEnvio::meLoteAssincrono: return TMetodo::tmRecepcionar;
    case TmodoEnvio::meLoteSincrono: return TMetodo::tmRecepcionarSincrono;
    case TmodoEnvio::meTeste: return TMetodo::tmTeste;
    case TmodoEnvio::meAutomatico:
    case TmodoEnvio::meUnitario: break;
  }
  return TMetodo::tmGerar;
}

// The owner check runs in the member initialiser, so a provider never exists without its NFS-e
// component.
TVORuNFSeProvider::TVORuNFSeProvider(dfe::TVORuDFe* AOwner) : FOwner(ComponenteNFSe(AOwner)) {}

TVORuNFSeProvider::~TVORuNFSeProvider() = default;

// The flag is set before Configuracao runs, so a nested Iniciar call returns at once. A
// Configuracao that throws still leaves the provider marked as started, and later calls do not
// retry it.
void TVORuNFSeProvider::Iniciar(std::string ANomeClasse) {
  if (FIniciado) return;
  FIniciado = true;
  FNomeClasse = std::move(ANomeClasse);
  Configuracao();
}

// ---- Responses ----------------------------------------------------------------------------

TNFSeEmiteResponse& TVORuNFSeProvider::GerarResponse() { return FOwner.WebService().Gerar; }
// Every response lives in the component's WebService, so each call returns the same object, and
// its contents stay there until the next operation of that kind clears them.
TNFSeEmiteResponse& TVORuNFSeProvider::EmiteResponse() { return FOwner.WebService().Emite; }
TNFSeConsultaSituacaoResponse& TVORuNFSeProvider::ConsultaSituacaoResponse() {
  return FOwner.WebService().ConsultaSituacao;
}
TNFSeConsultaLoteRpsResponse& TVORuNFSeProvider::ConsultaLoteRpsResponse() {
  return FOwner.WebService().ConsultaLoteRps;
}
TNFSeConsultaNFSeporRpsResponse& TVORuNFSeProvider::ConsultaNFSeporRpsResponse() {
  return FOwner.WebService().ConsultaNFSeporRps;
}
TNFSeConsultaNFSeResponse& TVORuNFSeProvider::ConsultaNFSeResponse() { return FOwner.WebService().ConsultaNFSe; }
TNFSeConsultaLinkNFSeResponse& TVORuNFSeProvider::ConsultaLinkNFSeResponse() {
  return FOwner.WebService().ConsultaLinkNFSe;
}
TNFSeCancelaNFSeResponse& TVORuNFSeProvider::CancelaNFSeResponse() { return FOwner.WebService().CancelaNFSe; }
TNFSeSubstituiNFSeResponse& TVORuNFSeProvider::SubstituiNFSeResponse() { return FOwner.WebService().SubstituiNFSe; }
TNFSeGerarTokenResponse& TVORuNFSeProvider::GerarTokenResponse() { return FOwner.WebService().GerarToken; }
TNFSeEnviarEventoResponse& TVORuNFSeProvider::EnviarEventoResponse() { return FOwner.WebService().EnviarEvento; }
TNFSeConsultarEventoResponse& TVORuNFSeProvider::ConsultarEventoResponse() {
  return FOwner.WebService().ConsultarEvento;
}
TNFSeConsultarDFeResponse& TVORuNFSeProvider::ConsultarDFeResponse() { return FOwner.WebService().ConsultarDFe; }
TNFSeConsultarParamResponse& TVORuNFSeProvider::ConsultarParamResponse() {
  return FOwner.WebService().ConsultarParam;
}
TNFSeConsultarSeqRpsResponse& TVORuNFSeProvider::ConsultarSeqRpsResponse() {
  return FOwner.WebService().ConsultarSeqRps;
}

// ---- The operation template -------------------------------------------------------------------

struct TVORuNFSeProvider::TEtapasOperacao {
  // The steps and options one operation fills in for ExecutarOperacao. R is the component's own
  // response for that operation.
  TEtapasOperacao(TNFSeWebserviceResponse& r, TStatusVORuNFSe inicio) : R(r), Inicio(inicio) {}
  TNFSeWebserviceResponse& R;
  TStatusVORuNFSe Inicio;
  // Runs before the Preparar step; false ends the operation (it has set the
  // status itself).
  std::function<bool()> Antes;
  std::function<void()> Preparar;
  std::function<void()> Assinar;
  std::function<void()> Tratar;
  // The method, asked after the Preparar step (which may set it).
  std::function<TMetodo()> Metodo;
  // Receives the client, the header data and the prepared message, and returns the reply text that
  // becomes ArquivoRetorno.
  TChamadaCliente Chamar;
  std::function<std::string()> Prefixo;
  std::function<void(TVORuNFSeWebservice&)> AntesDeEnviar;
  // When set, the client's HTML reply is copied into the response after a successful call.
  bool CopiarHtml = false;
  TStatusVORuNFSe StatusEnvio = TStatusVORuNFSe::stNFSeEnvioWebService;
  // The Preparar step that builds a message from the notes (an issue, a
  // substitution): what it built is checked before anything else runs
  // (ConferirMensagemGerada), with each note's RPS when RpsGerados.
  const char* EtapaGeradora = nullptr;
  bool RpsGerados = false;
};

// Runs one operation in a fixed order: reset the response, Antes, Preparar, the generated-message
// check, Assinar, Metodo, schema validation, sending, then Tratar. After each local step, any
// error sets the idle status and stops the run. Preparar, Assinar, Metodo, Chamar and Tratar are
// called without a check, so every operation must set them. An exception thrown by Preparar or
// Assinar leaves this method, because only the sending and the reading are inside try blocks.
void TVORuNFSeProvider::ExecutarOperacao(TEtapasOperacao& E) {
  // A reply's document handed on to its reading goes with the operation.
  const dfe::TDescartaDocumentoLido descartaDocumento;
  TNFSeWebserviceResponse& R = E.R;
  // The response is reused between calls, so its earlier results are cleared before any step can
  // stop the run.
  R.Sucesso = false;
  R.Erros.Clear();
  R.Alertas.Clear();
  R.Resumos.Clear();
  R.RespostaServico = TRespostaServico::NaoEnviada;
  R.EnderecoServico.clear();
  FValoresCaminho.clear();
  FOwner.SetStatus(E.Inicio);
  // A step reports failure only by adding errors to R. This lambda turns an error into a stop with
  // the idle status.
  auto parou = [&] {
    if (R.Erros.Count() == 0) return false;
    FOwner.SetStatus(TStatusVORuNFSe::stNFSeIdle);
    return true;
  };
  // A false Antes returns without touching the status, because Antes has already set it.
  if (E.Antes && !E.Antes()) return;
  E.Preparar();
  if (parou()) return;
  if (E.EtapaGeradora) {
    ConferirMensagemGerada(R, E.RpsGerados ? &FOwner.NotasFiscais() : nullptr,
                           FOwner.Configuracoes().Geral().xProvedor(), E.EtapaGeradora);
    if (parou()) return;
  }
  E.Assinar();
  if (parou()) return;
  // The method is asked for only now, because Preparar may have chosen it, as with the NFS-e and
  // link consults.
  const TMetodo metodo = E.Metodo();
  ValidarSchema(R, metodo);
  if (parou()) return;

  std::unique_ptr<TVORuNFSeWebservice> cliente;
  // Records whatever the client has exchanged so far, then adds a single X999 error with the
  // exception's text.
  auto falhou = [&](const std::string& mensagem) {
    if (cliente) {
      R.EnvelopeEnvio = cliente->Envio();
      R.EnvelopeRetorno = cliente->Retorno();
      R.CodigoHttp = cliente->CodigoHttp();
      // Once the request was handed to the transport, a failure is the
      // service's silence or a reply that could not be taken; before, the
      // program sent nothing.
      if (cliente->Transmitido()) R.RespostaServico = TRespostaServico::SemResposta;
    }
    R.Erros.NovoCodigo("X999", mensagem);
  };
  try {
    FOwner.SetStatus(E.StatusEnvio);
    // Client creation is inside the try block, so an exception from it becomes an X999 error
    // rather than leaving the operation.
    cliente = CriarServiceClient(metodo);
    // Keeps the address up to its first '?'. An address without '?' is kept whole, because substr
    // with npos takes the rest of the string.
    R.EnderecoServico = cliente->URL().substr(0, cliente->URL().find('?'));
    // After the client's own refusals (no address, its own set-up), before
    // anything is built for the request.
    if (const std::string recusa = RecusaNameSpacesDaTabela(metodo); !recusa.empty())
      throw dfe::EVORuDFeException(recusa);
    cliente->SetPrefixo(E.Prefixo ? E.Prefixo() : std::string());
    if (E.AntesDeEnviar) E.AntesDeEnviar(*cliente);
    R.ArquivoRetorno = E.Chamar(*cliente, ConfigMsgDados().DadosCabecalho, R.ArquivoEnvio);
    // Success is set only after Chamar returns. Any exception before this point leaves R.Sucesso
    // false for the check below.
    R.Sucesso = true;
    R.EnvelopeEnvio = cliente->Envio();
    R.EnvelopeRetorno = cliente->TomarRetorno();
    R.CodigoHttp = cliente->CodigoHttp();
    if (E.CopiarHtml) R.HtmlRetorno = cliente->HtmlRetorno();
  } catch (const std::exception& e) {
    falhou(e.what());
  } catch (...) {
    falhou("falha desconhecida");
  }
  // The client is released before the reply is read, so the reading step never reaches the
  // transport.
  cliente.reset();
  if (!R.Sucesso) {
    FOwner.SetStatus(TStatusVORuNFSe::stNFSeIdle);
    return;
  }

  // A reply that cannot be read is an error of this operation, never an
  // exception out of it, and no answer of the service; neither is a reply
  // with nothing in it.
  FOwner.SetStatus(TStatusVORuNFSe::stNFSeAguardaProcesso);
  // A reply with an empty body counts as no answer, even though the call itself succeeded.
  R.RespostaServico = R.ArquivoRetorno.empty() ? TRespostaServico::SemResposta : TRespostaServico::Respondida;
  // A reading failure becomes an X999 error and marks the reply as unanswered, so callers never
  // see an exception from this stage.
  auto erroLeitura = [&R](const std::string& mensagem) {
    TNFSeEventoCollectionItem& item = R.Erros.New();
    item.Codigo = "X999";
    item.Descricao = "Erro ao ler o retorno: " + mensagem;
    R.RespostaServico = TRespostaServico::SemResposta;
  };
  // The reading step's rows of a returned note go to this response; an
  // operation that runs another inside it finds its own again after it.
  struct TEmLeitura {
    TNFSeWebserviceResponse*& Atual;
    TNFSeWebserviceResponse* Anterior;
    ~TEmLeitura() { Atual = Anterior; }
  } emLeitura{FRespostaEmLeitura, std::exchange(FRespostaEmLeitura, &R)};
  try {
    E.Tratar();
  } catch (const std::exception& e) {
    erroLeitura(e.what());
  } catch (...) {
    erroLeitura("falha desconhecida");
  }
  // The reply's notes as sent are of this reading only.
  FNotasComoVieram.reset();
  FNotasComoVieramDe = nullptr;
  const TDialetoWebNFSe* dialeto = DialetoWeb();
  // The HTTP status is judged only for dialects that ask for it, and only when the reading found
  // no error, so the reading's own errors take precedence.
  if (dialeto && dialeto->StatusHttpDeErro && R.Erros.Count() == 0) RecusaHttp(R);
  FOwner.SetStatus(TStatusVORuNFSe::stNFSeIdle);
  // The final result is true only when no step, including the reading, added an error.
  R.Sucesso = R.Erros.Count() == 0;
}

// Returns an empty string when the message lacks no namespace. Otherwise the missing keys of the
// service's envelope come first, followed by any keys missing from the message that are not
// already listed, with no repeats.
std::string TVORuNFSeProvider::RecusaNameSpacesDaTabela(TMetodo AMetodo) {
  const std::vector<std::string> daMensagem = NameSpacesDaTabelaAusentes(AMetodo);
  if (daMensagem.empty()) return {};
  // The envelope's values first, as the client's own refusal names them.
  std::vector<std::string> chaves;
  if (const TDialetoWebNFSe* dialeto = DialetoWeb()) {
    const auto servico = dialeto->Servicos.find(AMetodo);
    if (servico != dialeto->Servicos.end())
      chaves = NameSpacesAusentesDoServico(servico->second, InfoAmbiente(), AmbienteDaTabela(&FOwner.Configuracoes()));
  }
  for (const std::string& c : daMensagem)
    if (std::find(chaves.begin(), chaves.end(), c) == chaves.end()) chaves.push_back(c);
  return TextoNameSpacesAusentes(&FOwner.Configuracoes(), chaves);
}

// The automatic mode takes the configured mode. The unit mode is limited by the generation
// maximum, and every other mode by the sending maximum. The minimum is set only when asked, which
// Emite does and GeraLote does not.
void TVORuNFSeProvider::ResolverModoEnvio(TNFSeEmiteResponse& R, bool AComMinimo) {
  if (R.ModoEnvio == TmodoEnvio::meAutomatico) R.ModoEnvio = FConfigGeral.ModoEnvio;
  if (AComMinimo) R.MinRps = FConfigGeral.NumMinRpsEnviar;
  R.MaxRps = R.ModoEnvio == TmodoEnvio::meUnitario ? FConfigGeral.NumMaxRpsGerar : FConfigGeral.NumMaxRpsEnviar;
}

// ---- Public operations --------------------------------------------------------------------------

void TVORuNFSeProvider::GeraLote() {
  // Builds, checks, signs, validates and saves a batch without sending it. It does not go through
  // ExecutarOperacao, so RespostaServico and the service address are left as they were.
  TNFSeEmiteResponse& R = GerarResponse();
  R.Sucesso = false;
  R.Erros.Clear();
  R.Alertas.Clear();
  R.Resumos.Clear();
  FOwner.SetStatus(TStatusVORuNFSe::stNFSeRecepcao);
  ResolverModoEnvio(R, false);
  auto parou = [&] {
    if (R.Erros.Count() == 0) return false;
    FOwner.SetStatus(TStatusVORuNFSe::stNFSeIdle);
    return true;
  };
  PrepararEmitir(R);
  if (parou()) return;
  // Here the namespace refusal is checked before the generated message is checked. In Emite the
  // same refusal comes only after the client is created.
  if (const std::string recusa = RecusaNameSpacesDaTabela(MetodoDoModoEnvio(R.ModoEnvio)); !recusa.empty())
    R.Erros.NovoCodigo("X999", recusa);
  if (parou()) return;
  ConferirMensagemGerada(R, &FOwner.NotasFiscais(), FOwner.Configuracoes().Geral().xProvedor(), "PrepararEmitir");
  if (parou()) return;
  AssinarEmitir(R);
  if (parou()) return;
  ValidarSchema(R, MetodoDoModoEnvio(R.ModoEnvio));
  if (parou()) return;
  try {
    // A batch number of "123" gives "123-env-lot.xml". A number that cannot be a file name becomes
    // an X999 error instead of an exception.
    R.NomeArq = NomeArquivoSeguro(R.NumeroLote + "-env-lot") + ".xml";
  } catch (const EVORuNFSeException& e) {
    R.Erros.NovoCodigo("X999", e.what());  // a batch number that is no file name
  }
  if (parou()) return;
  // The file is written under its bare name first. Afterwards, NomeArq gets the trimmed save
  // folder in front, with '/' added when the folder ends in no separator, and stays a bare name
  // when there is no folder.
  FOwner.GravarArquivo(R.NomeArq, R.ArquivoEnvio, TGravacaoNFSe::Xml);
  std::string pasta = platform::Trim(FOwner.Configuracoes().Arquivos().PathSalvar());
  if (!pasta.empty() && pasta.back() != '/' && pasta.back() != '\\') pasta += '/';
  R.NomeArq = pasta + R.NomeArq;
  FOwner.SetStatus(TStatusVORuNFSe::stNFSeIdle);
  R.Sucesso = R.Erros.Count() == 0;
}

void TVORuNFSeProvider::Emite() {
  TNFSeEmiteResponse& R = EmiteResponse();
  TEtapasOperacao E(R, TStatusVORuNFSe::stNFSeRecepcao);
  E.Antes = [&] {
    ResolverModoEnvio(R, true);
    // The HTML reply is kept only for the automatic and unit modes, which send a single-note issue
    // instead of a batch.
    E.CopiarHtml = R.ModoEnvio == TmodoEnvio::meAutomatico || R.ModoEnvio == TmodoEnvio::meUnitario;
    return true;
  };
  E.Preparar = [&] { PrepararEmitir(R); };
  E.EtapaGeradora = "PrepararEmitir";
  E.RpsGerados = true;
  E.Assinar = [&] { AssinarEmitir(R); };
  E.Tratar = [&] { TratarRetornoEmitir(R); };
  E.Metodo = [&] { return MetodoDoModoEnvio(R.ModoEnvio); };
  // Each mode gets its own client call. The automatic mode, the unit mode and any other value fall
  // through to GerarNFSe, matching MetodoDoModoEnvio.
  E.Chamar = [&R](TVORuNFSeWebservice& c, const std::string& cab, const std::string& msg) {
    switch (R.ModoEnvio) {
      case TmodoEnvio::meLoteAssincrono: return c.Recepcionar(cab, msg);
      case TmodoEnvio::meLoteSincrono: return c.RecepcionarSincrono(cab, msg);
      case TmodoEnvio::meTeste: return c.TesteEnvio(cab, msg);
      case TmodoEnvio::meAutomatico:
      case TmodoEnvio::meUnitario: break;
    }
    return c.GerarNFSe(cab, msg);
  };
  // The exchange files of an issue are prefixed with the batch number.
  E.Prefixo = [&R] { return R.NumeroLote; };
  ExecutarOperacao(E);
}

void TVORuNFSeProvider::ConsultaSituacao() {
  TNFSeConsultaSituacaoResponse& R = ConsultaSituacaoResponse();
  TEtapasOperacao E(R, TStatusVORuNFSe::stNFSeConsultaSituacao);
  E.Preparar = [&] { PrepararConsultaSituacao(R); };
  E.Assinar = [&] { AssinarConsultaSituacao(R); };
  E.Tratar = [&] { TratarRetornoConsultaSituacao(R); };
  E.Metodo = [] { return TMetodo::tmConsultarSituacao; };
  E.Chamar = [](TVORuNFSeWebservice& c, const std::string& cab, const std::string& msg) {
    return c.ConsultarSituacao(cab, msg);
  };
  E.Prefixo = [&R] { return R.Protocolo; };
  ExecutarOperacao(E);
}

void TVORuNFSeProvider::ConsultaLoteRps() {
  TNFSeConsultaLoteRpsResponse& R = ConsultaLoteRpsResponse();
  TEtapasOperacao E(R, TStatusVORuNFSe::stNFSeConsulta);
  E.Preparar = [&] { PrepararConsultaLoteRps(R); };
  E.Assinar = [&] { AssinarConsultaLoteRps(R); };
  E.Tratar = [&] { TratarRetornoConsultaLoteRps(R); };
  E.Metodo = [] { return TMetodo::tmConsultarLote; };
  E.Chamar = [](TVORuNFSeWebservice& c, const std::string& cab, const std::string& msg) {
    return c.ConsultarLote(cab, msg);
  };
  E.Prefixo = [&R] { return R.Protocolo; };
  ExecutarOperacao(E);
}

void TVORuNFSeProvider::ConsultaNFSeporRps() {
  TNFSeConsultaNFSeporRpsResponse& R = ConsultaNFSeporRpsResponse();
  TEtapasOperacao E(R, TStatusVORuNFSe::stNFSeConsulta);
  E.Preparar = [&] { PrepararConsultaNFSeporRps(R); };
  E.Assinar = [&] { AssinarConsultaNFSeporRps(R); };
  E.Tratar = [&] { TratarRetornoConsultaNFSeporRps(R); };
  E.Metodo = [] { return TMetodo::tmConsultarNFSePorRps; };
  E.Chamar = [](TVORuNFSeWebservice& c, const std::string& cab, const std::string& msg) {
    return c.ConsultarNFSePorRps(cab, msg);
  };
  E.Prefixo = [&R] { return R.NumeroRps + R.SerieRps; };
  ExecutarOperacao(E);
}

void TVORuNFSeProvider::ConsultaNFSe() {
  TNFSeConsultaNFSeResponse& R = ConsultaNFSeResponse();
  // Only this reply's reading announces a further page.
  R.ProximaPagina = 0;
  TEtapasOperacao E(R, TStatusVORuNFSe::stNFSeConsulta);
  E.Preparar = [&] { PrepararConsultaNFSe(R); };
  E.Assinar = [&] { AssinarConsultaNFSe(R); };
  E.Tratar = [&] { TratarRetornoConsultaNFSe(R); };
  E.Metodo = [&R] { return R.Metodo; };
  E.Prefixo = [&R] { return PrefixoConsulta(R.InfConsultaNFSe); };
  // The kind of consult is rewritten from the method at the moment of
  // sending, so the reading step sees the kind that was sent.
  E.AntesDeEnviar = [&R](TVORuNFSeWebservice&) {
    TtpConsulta& tipo = R.InfConsultaNFSe.tpConsulta;
    switch (R.Metodo) {
      case TMetodo::tmConsultarNFSePorFaixa: tipo = TtpConsulta::tcPorFaixa; break;
      case TMetodo::tmConsultarNFSeServicoPrestado: tipo = TtpConsulta::tcServicoPrestado; break;
      case TMetodo::tmConsultarNFSeServicoTomado: tipo = TtpConsulta::tcServicoTomado; break;
      case TMetodo::tmConsultarNFSePorChave: tipo = TtpConsulta::tcPorChave; break;
      default: tipo = TtpConsulta::tcPorNumero; break;
    }
  };
  E.Chamar = [&R](TVORuNFSeWebservice& c, const std::string& cab, const std::string& msg) {
    switch (R.Metodo) {
      case TMetodo::tmConsultarNFSePorFaixa: return c.ConsultarNFSePorFaixa(cab, msg);
      case TMetodo::tmConsultarNFSeServicoPrestado: return c.ConsultarNFSeServicoPrestado(cab, msg);
      case TMetodo::tmConsultarNFSeServicoTomado: return c.ConsultarNFSeServicoTomado(cab, msg);
      case TMetodo::tmConsultarNFSePorChave: return c.ConsultarNFSePorChave(cab, msg);
      default: return c.ConsultarNFSe(cab, msg);
    }
  };
  E.CopiarHtml = true;
  ExecutarOperacao(E);
}

void TVORuNFSeProvider::ConsultaLinkNFSe() {
  TNFSeConsultaLinkNFSeResponse& R = ConsultaLinkNFSeResponse();
  TEtapasOperacao E(R, TStatusVORuNFSe::stNFSeConsulta);
  E.Preparar = [&] { PrepararConsultaLinkNFSe(R); };
  E.Assinar = [&] { AssinarConsultaLinkNFSe(R); };
  E.Tratar = [&] { TratarRetornoConsultaLinkNFSe(R); };
  E.Metodo = [&R] { return R.Metodo; };
  E.Chamar = [](TVORuNFSeWebservice& c, const std::string& cab, const std::string& msg) {
    return c.ConsultarLinkNFSe(cab, msg);
  };
  E.Prefixo = [&R] { return R.Protocolo; };
  // A link consult keeps the consult status while sending, instead of the default web-service
  // sending status.
  E.StatusEnvio = TStatusVORuNFSe::stNFSeConsulta;
  ExecutarOperacao(E);
}

void TVORuNFSeProvider::CancelaNFSe() {
  TNFSeCancelaNFSeResponse& R = CancelaNFSeResponse();
  TEtapasOperacao E(R, TStatusVORuNFSe::stNFSeCancelamento);
  E.Preparar = [&] { PrepararCancelaNFSe(R); };
  E.Assinar = [&] { AssinarCancelaNFSe(R); };
  E.Tratar = [&] { TratarRetornoCancelaNFSe(R); };
  E.Metodo = [] { return TMetodo::tmCancelarNFSe; };
  E.Chamar = [](TVORuNFSeWebservice& c, const std::string& cab, const std::string& msg) {
    return c.Cancelar(cab, msg);
  };
  E.Prefixo = [&R] {
    // The cancelled note's number names the files; a note with no number falls back to its key.
    return R.InfCancelamento.NumeroNFSe.empty() ? R.InfCancelamento.ChaveNFSe : R.InfCancelamento.NumeroNFSe;
  };
  ExecutarOperacao(E);
}

void TVORuNFSeProvider::SubstituiNFSe() {
  TNFSeSubstituiNFSeResponse& R = SubstituiNFSeResponse();
  TEtapasOperacao E(R, TStatusVORuNFSe::stNFSeSubstituicao);
  // The cancellation of the replaced note, built by the dialect's own
  // cancellation steps.
  E.Antes = [&] {
    TNFSeCancelaNFSeResponse T;
    const TInfCancelamento& de = R.InfCancelamento;
    TInfCancelamento& para = T.InfCancelamento;
    para.NumeroNFSe = de.NumeroNFSe;
    para.SerieNFSe = de.SerieNFSe;
    para.CodCancelamento = de.CodCancelamento;
    para.MotCancelamento = de.MotCancelamento;
    para.NumeroLote = de.NumeroLote;
    para.CodVerificacao = de.CodVerificacao;
    para.NumeroNFSeSubst = de.NumeroNFSeSubst;
    para.CodMunicipio = de.CodMunicipio;
    PrepararCancelaNFSe(T);
    if (T.Erros.Count() == 0) AssinarCancelaNFSe(T);
    if (T.Erros.Count() > 0) {
      for (int i = 0; i < T.Erros.Count(); ++i) {
        TNFSeEventoCollectionItem& item = R.Erros.New();
        item.Codigo = T.Erros.Items(i).Codigo;
        item.Descricao = T.Erros.Items(i).Descricao;
      }
      FOwner.SetStatus(TStatusVORuNFSe::stNFSeIdle);
      return false;
    }
    R.PedCanc = ExtrairTagXml(T.ArquivoEnvio, "CancelarNfseEnvio", false, true);
    return true;
  };
  E.Preparar = [&] { PrepararSubstituiNFSe(R); };
  E.EtapaGeradora = "PrepararSubstituiNFSe";
  E.Assinar = [&] { AssinarSubstituiNFSe(R); };
  E.Tratar = [&] { TratarRetornoSubstituiNFSe(R); };
  E.Metodo = [] { return TMetodo::tmSubstituirNFSe; };
  E.Chamar = [](TVORuNFSeWebservice& c, const std::string& cab, const std::string& msg) {
    return c.SubstituirNFSe(cab, msg);
  };
  E.Prefixo = [&R] { return R.InfCancelamento.NumeroNFSe; };
  ExecutarOperacao(E);
}

void TVORuNFSeProvider::GerarToken() {
  TNFSeGerarTokenResponse& R = GerarTokenResponse();
  TEtapasOperacao E(R, TStatusVORuNFSe::stNFSeGerarToken);
  E.Preparar = [&] { PrepararGerarToken(R); };
  E.Assinar = [&] { AssinarGerarToken(R); };
  E.Tratar = [&] { TratarRetornoGerarToken(R); };
  E.Metodo = [] { return TMetodo::tmGerarToken; };
  E.Chamar = [](TVORuNFSeWebservice& c, const std::string& cab, const std::string& msg) {
    return c.GerarToken(cab, msg);
  };
  ExecutarOperacao(E);
}

void TVORuNFSeProvider::EnviarEvento() {
  TNFSeEnviarEventoResponse& R = EnviarEventoResponse();
  TEtapasOperacao E(R, TStatusVORuNFSe::stNFSeGerarToken);
  E.Preparar = [&] { PrepararEnviarEvento(R); };
  E.Assinar = [&] { AssinarEnviarEvento(R); };
  E.Tratar = [&] { TratarRetornoEnviarEvento(R); };
  E.Metodo = [] { return TMetodo::tmEnviarEvento; };
  E.Chamar = [](TVORuNFSeWebservice& c, const std::string& cab, const std::string& msg) {
    return c.EnviarEvento(cab, msg);
  };
  E.Prefixo = [&R] { return R.InfEvento.pedRegEvento.ID; };
  E.AntesDeEnviar = [this](TVORuNFSeWebservice& c) {
    auto& conf = FOwner.Configuracoes();
    c.SetPath(conf.Arquivos().GetPathEvento(0, conf.Geral().Emitente.CNPJ,
                                            conf.Geral().Emitente.DadosEmitente.InscricaoEstadual));
  };
  ExecutarOperacao(E);
}

void TVORuNFSeProvider::ConsultarEvento() {
  TNFSeConsultarEventoResponse& R = ConsultarEventoResponse();
  TEtapasOperacao E(R, TStatusVORuNFSe::stNFSeConsultarEvento);
  E.Preparar = [&] { PrepararConsultarEvento(R); };
  E.Assinar = [&] { AssinarConsultarEvento(R); };
  E.Tratar = [&] { TratarRetornoConsultarEvento(R); };
  E.Metodo = [] { return TMetodo::tmConsultarEvento; };
  E.Chamar = [](TVORuNFSeWebservice& c, const std::string& cab, const std::string& msg) {
    return c.ConsultarEvento(cab, msg);
  };
  E.Prefixo = [&R] { return R.ChaveNFSe; };
  ExecutarOperacao(E);
}

void TVORuNFSeProvider::ConsultarDFe() {
  TNFSeConsultarDFeResponse& R = ConsultarDFeResponse();
  TEtapasOperacao E(R, TStatusVORuNFSe::stNFSeConsultarDFe);
  E.Preparar = [&] { PrepararConsultarDFe(R); };
  E.Assinar = [&] { AssinarConsultarDFe(R); };
  E.Tratar = [&] { TratarRetornoConsultarDFe(R); };
  E.Metodo = [] { return TMetodo::tmConsultarDFe; };
  E.Chamar = [](TVORuNFSeWebservice& c, const std::string& cab, const std::string& msg) {
    return c.ConsultarDFe(cab, msg);
  };
  E.Prefixo = [&R] { return R.ChaveNFSe; };
  ExecutarOperacao(E);
}

void TVORuNFSeProvider::ConsultarParam() {
  TNFSeConsultarParamResponse& R = ConsultarParamResponse();
  TEtapasOperacao E(R, TStatusVORuNFSe::stNFSeConsultarParam);
  E.Preparar = [&] { PrepararConsultarParam(R); };
  E.Assinar = [&] { AssinarConsultarParam(R); };
  E.Tratar = [&] { TratarRetornoConsultarParam(R); };
  E.Metodo = [] { return TMetodo::tmConsultarParam; };
  E.Chamar = [](TVORuNFSeWebservice& c, const std::string& cab, const std::string& msg) {
    return c.ConsultarParam(cab, msg);
  };
  // For example, municipality code 123 gives "123-" followed by the parameter kind's text.
  E.Prefixo = [&R] { return std::to_string(R.CodigoMunicipio) + "-" + ParamMunicToStr(R.tpParamMunic); };
  ExecutarOperacao(E);
}

void TVORuNFSeProvider::ConsultarSeqRps() {
  TNFSeConsultarSeqRpsResponse& R = ConsultarSeqRpsResponse();
  TEtapasOperacao E(R, TStatusVORuNFSe::stNFSeConsultarSeqRps);
  E.Preparar = [&] { PrepararConsultarSeqRps(R); };
  E.Assinar = [&] { AssinarConsultarSeqRps(R); };
  E.Tratar = [&] { TratarRetornoConsultarSeqRps(R); };
  E.Metodo = [] { return TMetodo::tmConsultarSeqRps; };
  E.Chamar = [](TVORuNFSeWebservice& c, const std::string& cab, const std::string& msg) {
    return c.ConsultarSeqRps(cab, msg);
  };
  ExecutarOperacao(E);
}

// ---- Default steps ----------------------------------------------------------------------------------

bool TVORuNFSeProvider::RecusaHttp(TNFSeWebserviceResponse& Response) {
  // Any status from 400 up is reported as an X999 error holding the code and the reply's readable
  // text. Lower codes add nothing.
  if (Response.CodigoHttp < 400) return false;
  Response.RespostaIlegivel("X999", "HTTP " + std::to_string(Response.CodigoHttp) + " - " +
                                        TextoLegivel(Response.ArquivoRetorno));
  return true;
}

// The idle status is set before raising, because a Preparar step runs outside ExecutarOperacao's
// try blocks, and so the exception leaves the operation with no other step to reset the status.
void TVORuNFSeProvider::NaoImplementado() {
  FOwner.SetStatus(TStatusVORuNFSe::stNFSeIdle);
  throw dfe::EVORuDFeException(std::string(kServicoNaoImplementado));
}

// Default steps for each operation. Preparar raises "not implemented", while GerarMsgDados and
// TratarRetorno do nothing, so a dialect has to override at least Preparar for every operation it
// supports.
#define NFSE_PASSOS_PADRAO(Grupo, TResposta)                                                              \
  void TVORuNFSeProvider::Preparar##Grupo(TResposta&) { NaoImplementado(); }                              \
  void TVORuNFSeProvider::GerarMsgDados##Grupo(TResposta&, TNFSeParamsResponse&) {}                       \
  void TVORuNFSeProvider::TratarRetorno##Grupo(TResposta&) {}
NFSE_PASSOS_PADRAO(Emitir, TNFSeEmiteResponse)
NFSE_PASSOS_PADRAO(ConsultaSituacao, TNFSeConsultaSituacaoResponse)
NFSE_PASSOS_PADRAO(ConsultaLoteRps, TNFSeConsultaLoteRpsResponse)
NFSE_PASSOS_PADRAO(ConsultaNFSeporRps, TNFSeConsultaNFSeporRpsResponse)
NFSE_PASSOS_PADRAO(ConsultaNFSe, TNFSeConsultaNFSeResponse)
NFSE_PASSOS_PADRAO(ConsultaLinkNFSe, TNFSeConsultaLinkNFSeResponse)
NFSE_PASSOS_PADRAO(CancelaNFSe, TNFSeCancelaNFSeResponse)
NFSE_PASSOS_PADRAO(SubstituiNFSe, TNFSeSubstituiNFSeResponse)
NFSE_PASSOS_PADRAO(GerarToken, TNFSeGerarTokenResponse)
NFSE_PASSOS_PADRAO(EnviarEvento, TNFSeEnviarEventoResponse)
NFSE_PASSOS_PADRAO(ConsultarEvento, TNFSeConsultarEventoResponse)
NFSE_PASSOS_PADRAO(ConsultarDFe, TNFSeConsultarDFeResponse)
NFSE_PASSOS_PADRAO(ConsultarParam, TNFSeConsultarParamResponse)
NFSE_PASSOS_PADRAO(ConsultarSeqRps, TNFSeConsultarSeqRpsResponse)
#undef NFSE_PASSOS_PADRAO

}  // namespace nfse
