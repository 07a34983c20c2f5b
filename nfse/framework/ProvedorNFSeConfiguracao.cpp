// The provider base: configuration defaults, the municipality's addresses,
// schema validation and the client of each operation.
#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "dfe/core/Exceptions.h"
#include "nfse/framework/GeradorNFSe.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

using util::ComSeparador;

// Order matters: every setting is first reset to a fixed default, and AplicarConfiguracao then
// overwrites only what the dialect sets. CarregarURL runs before the dialect because a dialect
// that takes its namespace from the table reads the addresses and namespaces loaded there.
void TVORuNFSeProvider::Configuracao() {
  auto& conf = FOwner.Configuracoes();
  TConfigGeral& g = FConfigGeral;
  g.UseCertificateHTTP = true;
  g.UseAuthorizationHeader = false;
  g.NumMaxRpsGerar = 1;
  g.NumMaxRpsEnviar = 50;
  g.NumMinRpsEnviar = 1;
  g.ModoEnvio = TmodoEnvio::meAutomatico;
  g.TabServicosExt = false;
  g.Identificador = "Id";
  g.ConsultaSitLote = false;
  g.ConsultaLote = true;
  g.ConsultaNFSe = true;
  g.QuebradeLinha = ";";
  g.CancPreencherMotivo = false;
  g.CancPreencherSerieNfse = false;
  g.CancPreencherCodVerificacao = false;
  g.DetalharServico = false;
  // All seven file formats start as XML. A dialect's FormatoArquivos later changes six of them,
  // and FormatoArqEvento keeps this value.
  g.FormatoArqEnvio = g.FormatoArqRetorno = g.FormatoArqEnvioSoap = g.FormatoArqRetornoSoap = g.FormatoArqRecibo =
      g.FormatoArqNota = g.FormatoArqEvento = TFormatoArq::tfaXml;
  g.ImprimirOptanteSN = true;
  g.Autenticacao = TVORuNFSeAutenticacao{};
  g.Autenticacao.RequerCertificado = true;
  g.ServicosDisponibilizados = TVORuNFSeServicosDispobilizados{};
  g.Particularidades = TVORuNFSeParticularidades{};
  g.Provedor = conf.Geral().Provedor;
  g.Versao = conf.Geral().Versao;
  g.xMunicipio = conf.Geral().xMunicipio();
  // Only AmbienteCodigo 1 gives production here. Every other code gives homologation, and
  // URLObrigatoria uses this stored value to pick its message.
  g.Ambiente = conf.WebServices().AmbienteCodigo() == 1 ? dfe::TpcnTipoAmbiente::taProducao
                                                        : dfe::TpcnTipoAmbiente::taHomologacao;
  g.CodIBGE = std::to_string(conf.Geral().CodigoMunicipio());
  g.IniTabServicos = conf.Arquivos().IniTabServicos();

  TConfigMsgDados& m = FConfigMsgDados;
  m.Prefixo.clear();
  m.PrefixoTS.clear();
  m.UsarNumLoteConsLote = false;
  // Every element is reset before the fixed names are assigned, so no namespace or name from an
  // earlier call survives. Elements that are not named below stay empty.
  for (TDocElement* e : m.Elementos()) *e = TDocElement{};
  m.XmlRps = {"", "InfRps", "Rps"};
  m.LoteRps = {"", "LoteRps", "EnviarLoteRpsEnvio"};
  m.LoteRpsSincrono = {"", "LoteRps", "EnviarLoteRpsSincronoEnvio"};
  m.ConsultarSituacao.DocElemento = "ConsultarSituacaoLoteRpsEnvio";
  m.ConsultarLote.DocElemento = "ConsultarLoteRpsEnvio";
  m.ConsultarNFSeRps.DocElemento = "ConsultarNfseRpsEnvio";
  m.ConsultarNFSe.DocElemento = "ConsultarNfseEnvio";
  m.ConsultarNFSePorFaixa.DocElemento = "ConsultarNfseFaixaEnvio";
  m.ConsultarNFSeServicoPrestado.DocElemento = "ConsultarNfseServicoPrestadoEnvio";
  m.ConsultarNFSeServicoTomado.DocElemento = "ConsultarNfseServicoTomadoEnvio";
  m.CancelarNFSe = {"", "InfPedidoCancelamento", "Pedido"};
  m.GerarNFSe.DocElemento = "GerarNfseEnvio";
  m.SubstituirNFSe = {"", "SubstituicaoNfse", "SubstituirNfseEnvio"};

  // The signing settings are rebuilt from scratch, and only the list of signatures comes from the
  // general configuration. The dialect's Assinar list can then switch on individual flags.
  FConfigAssinar = TConfigAssinar{};
  FConfigAssinar.IncluirURI = true;
  FConfigAssinar.AssinaturaAdicional = false;
  FConfigAssinar.Assinaturas = conf.Geral().Assinaturas;

  // SetSchema writes nfse.xsd into every schema slot and turns validation on. AtribVerLote is
  // cleared so that PrepararLoteRps adds no version attribute to the batch unless a dialect names
  // one.
  SetSchema("nfse.xsd");
  FConfigWebServices.AtribVerLote.clear();
  CarregarURL();
  // Without a dialect, the defaults above and the loaded addresses stand as they are.
  if (const TConfiguracaoDialetoNFSe* dialeto = ConfiguracaoDialeto()) AplicarConfiguracao(*dialeto);
}

// Each dialect field overrides only when it is set, either as a non-empty string or as an engaged
// value. The order resolves conflicts: a general namespace is applied before the table namespace
// and before whole-element replacements, SetSchema runs before the per-method names, and
// CabecalhoPadrao runs before Cabecalho, so the more specific setting wins.
void TVORuNFSeProvider::AplicarConfiguracao(const TConfiguracaoDialetoNFSe& d) {
  if (!d.NameSpace.empty()) SetXmlNameSpace(d.NameSpace);
  if (!d.Schema.empty()) SetSchema(d.Schema);
  if (!d.VersaoDados.empty()) FConfigWebServices.VersaoDados = d.VersaoDados;
  if (!d.VersaoAtrib.empty()) FConfigWebServices.VersaoAtrib = d.VersaoAtrib;
  if (d.AtribVerLote) FConfigWebServices.AtribVerLote = *d.AtribVerLote;
  if (!d.Prefixo.empty()) FConfigMsgDados.Prefixo = d.Prefixo;
  if (!d.PrefixoTS.empty()) FConfigMsgDados.PrefixoTS = d.PrefixoTS;
  // A standard header built by GerarCabecalho is used unless the dialect's own Cabecalho follows
  // on the next line and replaces it.
  if (d.CabecalhoPadrao) FConfigMsgDados.DadosCabecalho = GerarCabecalho("");
  if (!d.Cabecalho.empty()) FConfigMsgDados.DadosCabecalho = d.Cabecalho;
  if (d.Identificador) FConfigGeral.Identificador = *d.Identificador;
  if (d.ModoEnvio) FConfigGeral.ModoEnvio = *d.ModoEnvio;
  if (d.UseCertificateHTTP) FConfigGeral.UseCertificateHTTP = *d.UseCertificateHTTP;
  if (d.UseAuthorizationHeader) FConfigGeral.UseAuthorizationHeader = *d.UseAuthorizationHeader;
  if (d.Layout) FConfigGeral.Layout = *d.Layout;
  if (d.Servicos) FConfigGeral.ServicosDisponibilizados = *d.Servicos;
  // Among the slots from Nomes(), this picks the one at the same address as NomeSchema(m), so only
  // that method's schema name changes.
  auto definirSchema = [this](TMetodo m, const std::string& nome) {
    for (std::string* n : FConfigSchemas.Nomes())
      if (n == &FConfigSchemas.NomeSchema(m)) *n = nome;
  };
  // Methods that are not offered get the marker that ValidarSchema turns into error X001. Explicit
  // names from Schemas are applied afterwards, so they override the marker for the same method.
  for (TMetodo m : d.NaoOferecidos) definirSchema(m, std::string(kSchemaNaoOferecido));
  for (const auto& [m, nome] : d.Schemas) definirSchema(m, nome);
  if (d.NumMaxRpsGerar) FConfigGeral.NumMaxRpsGerar = *d.NumMaxRpsGerar;
  if (d.DetalharServico) FConfigGeral.DetalharServico = *d.DetalharServico;
  if (d.CancPreencherSerieNfse) FConfigGeral.CancPreencherSerieNfse = *d.CancPreencherSerieNfse;
  if (d.Particularidades) FConfigGeral.Particularidades = *d.Particularidades;
  if (d.IncluirURI) FConfigAssinar.IncluirURI = *d.IncluirURI;
  if (!d.IdSignatureValue.empty()) FConfigAssinar.IdSignatureValue = d.IdSignatureValue;

  // NameSpaceDaTabela registers the key even when its value is empty, so
  // NameSpacesDaTabelaAusentes can report it. The "SeHouver" variant below applies only a
  // non-empty value and registers nothing.
  if (d.NameSpaceMensagensDaTabela) SetXmlNameSpace(NameSpaceDaTabela("XMLNameSpace"));
  if (d.NameSpaceMensagensDaTabelaSeHouver)
    if (const std::string& ns = ValorNameSpaceDaTabela(InfoAmbiente(), "XMLNameSpace"); !ns.empty())
      SetXmlNameSpace(ns);
  if (d.QuebradeLinha) FConfigGeral.QuebradeLinha = *d.QuebradeLinha;
  if (d.Autenticacao) FConfigGeral.Autenticacao = *d.Autenticacao;
  if (d.ConsultaLote) FConfigGeral.ConsultaLote = *d.ConsultaLote;
  if (d.ConsultaNFSe) FConfigGeral.ConsultaNFSe = *d.ConsultaNFSe;
  if (d.ConsultaPorFaixa) FConfigGeral.ConsultaPorFaixa = *d.ConsultaPorFaixa;
  if (d.NumMaxRpsEnviar) FConfigGeral.NumMaxRpsEnviar = *d.NumMaxRpsEnviar;
  if (d.UsarNumLoteConsLote) FConfigMsgDados.UsarNumLoteConsLote = *d.UsarNumLoteConsLote;
  if (d.ValidarSchemas) FConfigSchemas.Validar = *d.ValidarSchemas;
  // Each entry is a pointer to a flag member of TConfigAssinar. The flag is only ever switched on,
  // never off.
  for (bool TConfigAssinar::*flag : d.Assinar) FConfigAssinar.*flag = true;
  // The whole element is replaced, including its xmlns, so any namespace written earlier by
  // SetXmlNameSpace is lost for that method. Methods for which Elemento returns null are skipped.
  for (const auto& [m, elemento] : d.Elementos)
    if (const TDocElement* e = FConfigMsgDados.Elemento(m)) *const_cast<TDocElement*>(e) = elemento;
  // Only the two names of the member that the pointer selects are changed; its xmlns is kept.
  for (const auto& e : d.NomesElementos) {
    (FConfigMsgDados.*e.Elemento).InfElemento = e.InfElemento;
    (FConfigMsgDados.*e.Elemento).DocElemento = e.DocElemento;
  }
  if (d.NameSpaceRps) FConfigMsgDados.XmlRps.xmlns = *d.NameSpaceRps;
  if (d.CancPreencherMotivo) FConfigGeral.CancPreencherMotivo = *d.CancPreencherMotivo;
  if (d.FormatoArquivos)
    FConfigGeral.FormatoArqEnvio = FConfigGeral.FormatoArqRetorno = FConfigGeral.FormatoArqEnvioSoap =
        FConfigGeral.FormatoArqRetornoSoap = FConfigGeral.FormatoArqRecibo = FConfigGeral.FormatoArqNota =
            *d.FormatoArquivos;
}

// The addresses are looked up in two passes over the same ini. The first pass uses the section
// named by the municipality's IBGE code, and the second fills gaps from the section named after
// the provider.
void TVORuNFSeProvider::CarregarURL() {
  auto& conf = FOwner.Configuracoes();
  FOwner.LerCidades();
  const platform::TMemIniFile& ini = FOwner.Servicos().IniParams();
  TConfigWebServices& ws = FConfigWebServices;

  const std::string municipio = std::to_string(conf.Geral().CodigoMunicipio());
  ws.LoadUrlProducao(ini, municipio);
  ws.LoadUrlHomologacao(ini, municipio);
  ws.LoadLinkUrlProducao(ini, municipio);
  ws.LoadLinkUrlHomologacao(ini, municipio);
  ws.LoadXMLNameSpaceProducao(ini, municipio);
  ws.LoadXMLNameSpaceHomologacao(ini, municipio);
  ws.LoadNameSpaceProducao(ini, municipio);
  ws.LoadNameSpaceHomologacao(ini, municipio);
  ws.LoadSoapActionProducao(ini, municipio);
  ws.LoadSoapActionHomologacao(ini, municipio);
  FConfigGeral.LoadParams(ini, municipio);

  // What the municipality leaves empty comes from the provider's section;
  // the national service's addresses always do.
  const std::string provedor = conf.Geral().xProvedor();
  const bool nacional = conf.Geral().Provedor == TnfseProvedor::proPadraoNacional;
  // Whether the address group reloads depends only on Recepcionar. If the municipality gives that
  // one URL, none of its sibling addresses are taken from the provider section. For the national
  // provider, URLs and links are always loaded from the provider section.
  if (ws.Producao.Recepcionar.empty() || nacional) ws.LoadUrlProducao(ini, provedor);
  if (ws.Homologacao.Recepcionar.empty() || nacional) ws.LoadUrlHomologacao(ini, provedor);
  if (ws.Producao.LinkURL.empty() || nacional) ws.LoadLinkUrlProducao(ini, provedor);
  if (ws.Homologacao.LinkURL.empty() || nacional) ws.LoadLinkUrlHomologacao(ini, provedor);
  if (ws.Producao.XMLNameSpace.empty()) ws.LoadXMLNameSpaceProducao(ini, provedor);
  if (ws.Homologacao.XMLNameSpace.empty()) ws.LoadXMLNameSpaceHomologacao(ini, provedor);
  if (ws.Producao.NameSpace.empty()) ws.LoadNameSpaceProducao(ini, provedor);
  if (ws.Homologacao.NameSpace.empty()) ws.LoadNameSpaceHomologacao(ini, provedor);
  if (ws.Producao.SoapAction.empty()) ws.LoadSoapActionProducao(ini, provedor);
  if (ws.Homologacao.SoapAction.empty()) ws.LoadSoapActionHomologacao(ini, provedor);
  // The provider's Params are read only when the municipality section produced none.
  if (FConfigGeral.Params.AsString().empty()) FConfigGeral.LoadParams(ini, provedor);
}

// ---- Addresses ---------------------------------------------------------------------------------------

const TWebserviceInfo& TVORuNFSeProvider::InfoAmbiente() {
  // Code 2 selects the homologation addresses, and any other code selects production.
  return FOwner.Configuracoes().WebServices().AmbienteCodigo() == 2 ? FConfigWebServices.Homologacao
                                                                    : FConfigWebServices.Producao;
}

bool TVORuNFSeProvider::EmProducao() const { return FOwner.Configuracoes().WebServices().AmbienteCodigo() == 1; }

// Returns an empty string when the current environment has no address for the method, meaning
// Endereco returned null.
std::string TVORuNFSeProvider::GetWebServiceURL(TMetodo AMetodo) {
  const std::string* endereco = InfoAmbiente().Endereco(AMetodo);
  return endereco ? *endereco : std::string();
}

// Throws instead of returning an empty URL. The message depends on the Ambiente stored by
// Configuracao, not on a fresh read of AmbienteCodigo.
std::string TVORuNFSeProvider::URLObrigatoria(TMetodo AMetodo) {
  std::string url = GetWebServiceURL(AMetodo);
  if (url.empty())
    throw dfe::EVORuDFeException(std::string(FConfigGeral.Ambiente == dfe::TpcnTipoAmbiente::taHomologacao
                                                 ? kURLHomologacaoNaoInformada
                                                 : kURLProducaoNaoInformada));
  return url;
}

// A later call with the same name replaces the value. Entries remain in the map after
// EnderecoOperacao reads them.
void TVORuNFSeProvider::ValorCaminho(const std::string& ANome, std::string AValor) {
  FValoresCaminho[ANome] = std::move(AValor);
}

// The defaults are POST and text/xml; the dialect overrides them first and the service afterwards.
// The service's Caminho is expanded and appended to AURL. Without a dialect or a service entry,
// AURL is returned unchanged.
TVORuNFSeProvider::TEnderecoOperacao TVORuNFSeProvider::EnderecoOperacao(TMetodo AMetodo, const std::string& AURL) {
  const TDialetoWebNFSe* dialeto = DialetoWeb();
  TEnderecoOperacao e{AURL, dialeto ? dialeto->MetodoHttp : "POST", dialeto ? dialeto->MimeType : "text/xml"};
  const TServicoNFSe* servico = dialeto ? dialeto->Servico(AMetodo) : nullptr;
  if (!servico) return e;
  if (!servico->MetodoHttp.empty()) e.Metodo = servico->MetodoHttp;
  if (!servico->MimeType.empty()) e.MimeType = servico->MimeType;
  // The marks of the path, each replaced once by its value, percent-encoded:
  // the value a Preparar step gave, else the issuer's setting of that name
  // (a REST service that puts the user or the CNPJ in the path).
  const TEmitenteConfNFSe& emitente = FOwner.Configuracoes().Geral().Emitente;
  const std::pair<std::string_view, const std::string*> doEmitente[] = {
      {"WSUser", &emitente.WSUser},
      {"WSSenha", &emitente.WSSenha},
      {"WSChaveAcesso", &emitente.WSChaveAcesso},
      {"WSChaveAutoriz", &emitente.WSChaveAutoriz},
      {"CNPJ", &emitente.CNPJ}};
  const std::string& caminho = servico->Caminho;
  std::size_t i = 0;
  // Example: Caminho "/lote/{CNPJ}" with a CNPJ of 123 appends "/lote/123". A '{' without a
  // closing '}' is copied literally, and a mark with an unknown name appends nothing.
  while (i < caminho.size()) {
    const std::size_t fim = caminho[i] == '{' ? caminho.find('}', i) : std::string::npos;
    if (fim == std::string::npos) {
      e.URL += caminho[i++];
      continue;
    }
    const std::string nome = caminho.substr(i + 1, fim - i - 1);
    // A value stored with ValorCaminho takes precedence over the issuer's setting of the same
    // name.
    if (const auto valor = FValoresCaminho.find(nome); valor != FValoresCaminho.end()) {
      e.URL += platform::PercentEncode(valor->second);
    } else {
      for (const auto& [marca, texto] : doEmitente)
        if (marca == nome) e.URL += platform::PercentEncode(*texto);
    }
    i = fim + 1;
  }
  return e;
}

// The order of steps is: the dialect must exist, the URL must exist (otherwise an exception), and
// only then are the path marks expanded. The client receives a pointer into this provider's
// FConfigWebServices for the current environment.
std::unique_ptr<TVORuNFSeWebservice> TVORuNFSeProvider::CriarServiceClient(TMetodo AMetodo) {
  const TDialetoWebNFSe* dialeto = DialetoWeb();
  if (!dialeto) throw dfe::EVORuDFeException(std::string(kServicoNaoImplementado));
  const TEnderecoOperacao e = EnderecoOperacao(AMetodo, URLObrigatoria(AMetodo));
  auto cliente = CriarClienteNFSe(dialeto->Transporte, &FOwner, AMetodo, e.URL, e.Metodo, e.MimeType);
  cliente->SetDialeto(dialeto, &InfoAmbiente());
  return cliente;
}

// Always throws with the provider's class name in the message.
std::unique_ptr<TNFSeWClass> TVORuNFSeProvider::CriarGeradorXml(TNFSe&) {
  throw dfe::EVORuDFeException("O provedor " + FNomeClasse + " não gera o XML do RPS.");
}

std::unique_ptr<TNFSeRClass> TVORuNFSeProvider::CriarLeitorXml(TNFSe&) {
  throw dfe::EVORuDFeException("O provedor " + FNomeClasse + " não lê o XML de notas.");
}

// ---- Schemas and namespaces ------------------------------------------------------------------------

std::string TVORuNFSeProvider::GetSchemaPath() {
  // The path is PathSchemas, then the provider's name passed through NomeArquivoSeguro (or nothing
  // when that name is empty), then the text of the configured version, with separators added by
  // ComSeparador.
  auto& conf = FOwner.Configuracoes();
  // The provider's name comes from the municipality table.
  const std::string& provedor = conf.Geral().xProvedor();
  return ComSeparador(ComSeparador(conf.Arquivos().PathSchemas() + (provedor.empty() ? provedor : NomeArquivoSeguro(provedor))) +
                      VersaoNFSeToTexto(conf.Geral().Versao));
}

// Validation is switched back on every time this runs, even if a dialect had disabled it before.
void TVORuNFSeProvider::SetSchema(const std::string& AName) {
  for (std::string* nome : FConfigSchemas.Nomes()) *nome = AName;
  FConfigSchemas.Validar = true;
}

// Every element's xmlns is overwritten. The value is also kept as the fallback that
// DefinirNameSpaceURI uses for methods that have no element.
void TVORuNFSeProvider::SetXmlNameSpace(const std::string& ANameSpace) {
  for (TDocElement* e : FConfigMsgDados.Elementos()) e->xmlns = ANameSpace;
  FDefaultNameSpaceURI = ANameSpace;
}

const std::string& TVORuNFSeProvider::NameSpaceDaTabela(std::string_view AChave, bool AProducao,
                                                        std::vector<TMetodo> AMetodos) {
  // The homologation entry is used only when AProducao is false and AmbienteCodigo is 2. In every
  // other case the production addresses are used.
  const bool homologacao = !AProducao && FOwner.Configuracoes().WebServices().AmbienteCodigo() == 2;
  const auto mesma = [&](const TNameSpaceDaTabela& n) {
    return n.Homologacao == homologacao && n.Chave == AChave && n.Metodos == AMetodos;
  };
  // An entry counts as a duplicate only if environment, key and method list are all equal. The
  // lists are compared in order, so {A,B} and {B,A} make two entries.
  if (std::none_of(FNameSpacesDaTabela.begin(), FNameSpacesDaTabela.end(), mesma))
    FNameSpacesDaTabela.push_back({homologacao, std::string(AChave), std::move(AMetodos)});
  return ValorNameSpaceDaTabela(homologacao ? FConfigWebServices.Homologacao : FConfigWebServices.Producao, AChave);
}

// Entries with an empty method list apply to every method. Each missing key is reported once,
// prefixed by its environment; for example, an empty homologation XMLNameSpace is reported as
// "HomXMLNameSpace".
std::vector<std::string> TVORuNFSeProvider::NameSpacesDaTabelaAusentes(TMetodo AMetodo) const {
  std::vector<std::string> chaves;
  for (const TNameSpaceDaTabela& n : FNameSpacesDaTabela) {
    if (!n.Metodos.empty() && std::find(n.Metodos.begin(), n.Metodos.end(), AMetodo) == n.Metodos.end()) continue;
    const TWebserviceInfo& info = n.Homologacao ? FConfigWebServices.Homologacao : FConfigWebServices.Producao;
    const std::string chave = (n.Homologacao ? "Hom" : "Pro") + n.Chave;
    if (ValorNameSpaceDaTabela(info, n.Chave).empty() && std::find(chaves.begin(), chaves.end(), chave) == chaves.end())
      chaves.push_back(chave);
  }
  return chaves;
}

void TVORuNFSeProvider::DefinirNameSpaceURI(TMetodo AMetodo) {
  const TDocElement* elemento = FConfigMsgDados.Elemento(AMetodo);
  // When the method has an element, its xmlns is used even if it is empty. The default applies
  // only when Elemento returns null.
  FOwner.SSL().NameSpaceURI = elemento ? elemento->xmlns : FDefaultNameSpaceURI;
}

// Validation is skipped entirely when it is disabled. Otherwise the SSL namespace is set first, a
// method marked as not offered gets X001, a missing or unnamed schema file only raises alert X802,
// and any failure reported by Validar becomes error X800.
void TVORuNFSeProvider::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  if (!FConfigSchemas.Validar) return;
  DefinirNameSpaceURI(AMetodo);
  const std::string& nome = FConfigSchemas.NomeSchema(AMetodo);
  if (nome == kSchemaNaoOferecido) {
    Response.Erros.NovoCodigo("X001");
    return;
  }
  auto& conf = FOwner.Configuracoes();
  const std::string arquivo =
      conf.Geral().MontarPathSchema ? ComSeparador(GetSchemaPath()) + nome : conf.Arquivos().PathSchemas() + nome;
  // Only the public schemas travel with the program; a provider's own is not
  // published. Without its file the message goes unvalidated, with an alert
  // that names the file: the service still checks it and answers with its
  // own errors.
  std::error_code ec;
  // The error_code overload does not throw: an unreadable path counts as a missing file and
  // produces the same alert.
  if (nome.empty() || !std::filesystem::is_regular_file(util::Caminho(arquivo), ec)) {
    Response.Alertas.NovoCodigo("X802", arquivo);
    return;
  }
  // A schema that is there but cannot be read or compiled is an error of
  // this operation, reported as a row like any other validation failure.
  std::string mensagem;
  try {
    FOwner.SSL().Validar(Response.ArquivoEnvio, arquivo, mensagem);
  } catch (const std::exception& e) {
    mensagem = e.what();
  }
  if (!mensagem.empty()) Response.Erros.NovoCodigo("X800", mensagem);
}

}  // namespace nfse
