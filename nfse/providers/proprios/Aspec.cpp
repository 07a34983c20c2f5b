#include "nfse/providers/proprios/Aspec.h"

#include <cmath>

#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlTexto.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/TabelaLeitura.h"
#include "nfse/providers/proprios/NotaJson.h"
#include "platform/Codepage.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using json::TJson;
using json::TextoJson;
using leitura::LerCampos;
using leitura::TTabelaLeitura;
using enum dfe::TVORuTipoCampo;

const TDialetoWebNFSe kWebAspec{
    .Transporte = TTransporteNFSe::Rest,
    .MimeType = "application/json",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmGerar, {}}},
    .Limpezas = {&limpeza::RemoverDeclaracaoXml, &limpeza::SubstituirTexto<"\"}\"}", "\"}}">},
};

const TConfiguracaoDialetoNFSe kConfiguracaoAspec{
    .ModoEnvio = TmodoEnvio::meUnitario,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarUnitario = true},
};

// A text the service wrote as UTF-8 and that came read as single bytes:
// its characters as Windows-1252 bytes, read again as UTF-8 (unchanged when
// they are no UTF-8).
std::string RelidoComoUtf8(const std::string& ATexto) {
  const std::string bytes = platform::Utf8ToCp1252(ATexto);
  return platform::IsValidUtf8(bytes) ? bytes : ATexto;
}

// The service's error object ("Message"): one error with the code inside
// its "Code" (characters 6 to 8), its texts and details, the items of
// "DetailError" last first.
void LerErroAspec(const TJson& ARaiz, TNFSeWebserviceResponse& Response) {
  const TJson* obj = json::MembroJson(ARaiz, "Message");
  if (!obj || !obj->is_object()) return;
  std::string detalhe;
  if (const TJson* itens = json::MembroJson(*obj, "DetailError"); itens && itens->is_array())
    for (const TJson& item : *itens) detalhe = (item.is_string() ? item.get<std::string>() : json::EscreverJson(item)) + "\r" + detalhe;
  const std::string codigo = TextoJson(*obj, "Code");
  TNFSeEventoCollectionItem& e = Response.Erros.New();
  e.Codigo = codigo.size() > 5 ? platform::Trim(codigo.substr(5, 3)) : std::string();
  e.Descricao = platform::TrimRight(TextoJson(*obj, "Message") + "\r" + TextoJson(*obj, "MessageDev"));
  e.Correcao = platform::TrimRight(TextoJson(*obj, "Detail") + "\r" + TextoJson(*obj, "DetailDev") + "\r" + detalhe);
}

const TTabelaLeitura<TDadosPrestador> kPrestadorAspec{
    {"InscricaoMunicipal", NFSE_CAMPO(IdentificacaoPrestador.InscricaoMunicipal)},
};

const TTabelaLeitura<TItemServicoCollectionItem> kItemAspec{
    {"Unidade", NFSE_CAMPO(Unidade)},
    {"Quantidade", NFSE_CAMPO(Quantidade), tcDe6},
    {"ValorUnitario", NFSE_CAMPO(ValorUnitario), tcDe4},
};

}  // namespace

// ---- Provider ---------------------------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderAspec::ConfiguracaoDialeto() const { return &kConfiguracaoAspec; }
const TDialetoWebNFSe* TVORuNFSeProviderAspec::DialetoWeb() const { return &kWebAspec; }

void TVORuNFSeProviderAspec::Configuracao() {
  TVORuNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.ConsultaNFSe = false;
  g.FormatoArqEnvio = g.FormatoArqRetorno = g.FormatoArqEnvioSoap = g.FormatoArqRetornoSoap = g.FormatoArqRecibo =
      g.FormatoArqNota = TFormatoArq::tfaJson;
  g.Autenticacao.RequerCertificado = false;
  g.Autenticacao.RequerChaveAutorizacao = true;
  SetXmlNameSpace("");
  ConfigSchemas().Validar = false;
}

std::string TVORuNFSeProviderAspec::AjustarTagRps(const std::string& AXml) { return AXml; }

void TVORuNFSeProviderAspec::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  Response.ArquivoEnvio = Params.Xml;
}

void TVORuNFSeProviderAspec::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  const std::string& retorno = Response.ArquivoRetorno;
  if (retorno.empty()) {
    Response.Erros.NovoCodigo("X201");
    return;
  }
  if (retorno.front() == '[') {
    // An error as one object in brackets; a text that does not read is the
    // error itself.
    std::string texto = retorno;
    if (texto.back() == ']') texto = texto.substr(1, texto.size() - 2);
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    const TJson objeto = TJson::parse(texto, nullptr, false);
    e.Descricao = objeto.is_object() ? RelidoComoUtf8(TextoJson(objeto, "msg")) : retorno;
    Response.Sucesso = false;
    return;
  }
  if (retorno.front() != '{') {
    // A reply that is no JSON (an HTML page of the server) is no issued
    // note: an error, not a success without number.
    Response.Erros.NovoCodigo("X999", "O WebService não retornou um JSON válido: " + retorno.substr(0, 200));
    return;
  }
  const TJson raiz = json::LerObjetoJson(retorno);
  try {
    LerErroAspec(raiz, Response);
    Response.Sucesso = Response.Erros.Count() == 0;
    if (!Response.Sucesso) return;
    Response.NumeroNota = TextoJson(raiz, "numeroNFSe");
    Response.CodigoVerificacao = TextoJson(raiz, "codigoVerificacao");
    if (TextoJson(raiz, "msg").find("AMBIENTE DE TESTE") != std::string::npos) {
      Response.Sucesso = false;
      Response.NumeroNota.clear();
      Response.DescSituacao = "ATENÇÃO! AMBIENTE DE TESTE PARA VALIDAÇÃO DE INTEGRAÇÃO.";
      TNFSeEventoCollectionItem& e = Response.Erros.New();
      e.Codigo = "X999";
      e.Descricao = TextoJson(raiz, "Mensagem");
      e.Correcao = "ENTRAR EM CONTATO COM A PREFEITURA PARA PEDIR A MUDANÇA PARA AMBIENTE EM PRODUÇÃO DO CNPJ DO EMISSOR";
    }
  } catch (const std::exception& e) {
    Response.Sucesso = false;
    Response.Erros.NovoCodigo("X999", e.what());
  }
}

// ---- Reader ------------------------------------------------------------------------------------------

std::string TNFSeR_Aspec::ComQuebras(const std::string& ATexto) const {
  if (FpQuebradeLinha.empty()) return ATexto;
  std::string r;
  std::size_t i = 0, p;
  while ((p = platform::FindText(ATexto, FpQuebradeLinha, i)) != std::string::npos) {
    r += ATexto.substr(i, p - i) + "\r\n";
    i = p + FpQuebradeLinha.size();
  }
  return r + ATexto.substr(i);
}

bool TNFSeR_Aspec::LerXml() {
  FpQuebradeLinha = Provider().ConfigGeral().QuebradeLinha;
  if (Arquivo().empty()) throw dfe::EVORuDFeException("Arquivo Json não carregado.");
  LerParamsTabIni(true);
  // Letters without accents; any other character outside printable ASCII
  // (but the line breaks and the backspace) as a blank.
  std::string texto;
  for (char32_t c : platform::Utf8ToCodePoints(dfe::RetirarAcentos(Arquivo())))
    texto += (c >= 0x20 && c < 0x7F) || c == '\b' || c == '\n' || c == '\r' ? static_cast<char>(c) : ' ';
  const bool nfse = Arquivo().find("DadosNfse") != std::string::npos;
  const TJson raiz = json::LerObjetoJson(texto);
  tpXML = nfse ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
  NFSe().tpXML = tpXML;
  const TJson* obj = json::MembroJson(raiz, nfse ? "DadosNfse" : "DadosNota");
  if (!obj || !obj->is_object()) return false;
  LerDados(*obj, nfse);
  if (nfse) {
    LerPrestador(*obj);
  } else {
    NFSe().Prestador.IdentificacaoPrestador.InscricaoMunicipal = TextoJson(*obj, "Prestador/InscricaoMunicipal");
  }
  LerTomador(*obj);
  LerRps(*obj);
  LerServicos(*obj);
  return true;
}

void TNFSeR_Aspec::LerDados(const TJson& AObjeto, bool ANfse) {
  TNFSe& n = NFSe();
  bool ok = false;
  n.Servico.CodigoMunicipio = TextoJson(AObjeto, "MunicipioPrestacao");
  if (!ANfse) {
    n.NaturezaOperacao = StrToNaturezaOperacao(ok, TextoJson(AObjeto, "NaturezaOperacao"));
    if (const TJson* atividade = json::MembroJson(AObjeto, "Atividade"); atividade && atividade->is_object()) {
      n.Servico.CodigoTributacaoMunicipio = TextoJson(*atividade, "Codigo");
      n.Servico.CodigoCnae = TextoJson(*atividade, "CodigoCnae");
      n.Servico.ItemListaServico = TextoJson(*atividade, "CodigoLc116");
      n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
    }
  } else {
    LerCampos(&AObjeto, n, CamposNotaJson());
    n.Link = platform::ReplaceAll(TextoJson(AObjeto, "LinkNfse"), "&amp;", "&");
    if (const TJson* cancelamento = json::MembroJson(AObjeto, "Cancelamento"); cancelamento && cancelamento->is_object()) {
      n.Situacao = platform::StrToIntDef(TextoJson(AObjeto, "SituacaoNfse"), 0);
      if (n.Situacao == -8) n.SituacaoNfse = TStatusNFSe::snNormal;
      if (n.Situacao == -2) {
        n.SituacaoNfse = TStatusNFSe::snCancelado;
        n.MotivoCancelamento = TextoJson(AObjeto, "Motivo");
      }
    }
  }
  n.OutrasInformacoes = ComQuebras(TextoJson(AObjeto, "Observacoes"));
  const TJson* valores = json::MembroJson(AObjeto, "Valores");
  if (!valores || !valores->is_object()) return;
  TValores& v = n.Servico.Valores;
  v.IssRetido = TextoJson(AObjeto, "IssRetido") == "N" ? TnfseSituacaoTributaria::stNormal
                                                       : TnfseSituacaoTributaria::stRetencao;
  LerCampos(valores, v, CamposValoresJson());
  n.ValorCredito = json::NumeroJson(*valores, "ValorCredito");
  leitura::CalcularTotais(v);
}

void TNFSeR_Aspec::LerEndereco(const TJson& APai, TEndereco& AEndereco) {
  const TJson* endereco = json::MembroJson(APai, "Endereco");
  if (!endereco || !endereco->is_object()) return;
  LerCampos(endereco, AEndereco, CamposEnderecoJson());
  AEndereco.CodigoMunicipio = NormatizarCodigoMunicipio(TextoJson(*endereco, "Municipio"));
  std::string uf;
  AEndereco.xMunicipio = ObterNomeMunicipioUF(platform::StrToIntDef(AEndereco.CodigoMunicipio, 0), uf);
  if (AEndereco.UF.empty()) AEndereco.UF = uf;
}

void TNFSeR_Aspec::LerPrestador(const TJson& AObjeto) {
  const TJson* prestador = json::MembroJson(AObjeto, "Prestador");
  if (!prestador || !prestador->is_object()) return;
  TDadosPrestador& p = NFSe().Prestador;
  LerCampos(prestador, p, CamposPrestadorJson());
  LerCampos(prestador, p, kPrestadorAspec);
  p.IdentificacaoPrestador.CpfCnpj = DocumentoJson(TextoJson(*prestador, "Cnpj"), 14);
  LerEndereco(*prestador, p.Endereco);
}

void TNFSeR_Aspec::LerTomador(const TJson& AObjeto) {
  const TJson* tomador = json::MembroJson(AObjeto, "Tomador");
  if (!tomador || !tomador->is_object()) return;
  TNFSe& n = NFSe();
  TDadosTomador& t = n.Tomador;
  LerCampos(tomador, t, CamposTomadorJson());
  const std::string tipo = TextoJson(*tomador, "TipoPessoa");
  const bool juridica = tipo == "J" || tipo == "2";
  t.IdentificacaoTomador.CpfCnpj = DocumentoJson(TextoJson(*tomador, "NrDocumento"), juridica ? 14 : 11);
  LerEndereco(*tomador, t.Endereco);
  // A natural person stays one; a legal person is of the provider's
  // municipality or of another.
  t.IdentificacaoTomador.Tipo = !juridica ? TTipoPessoa::tpPF
                                : t.Endereco.CodigoMunicipio == n.Prestador.Endereco.CodigoMunicipio
                                    ? TTipoPessoa::tpPJdoMunicipio
                                    : TTipoPessoa::tpPJforaMunicipio;
}

void TNFSeR_Aspec::LerRps(const TJson& AObjeto) {
  const TJson* rps = json::MembroJson(AObjeto, "Rps");
  if (rps && rps->is_object()) LerCampos(rps, NFSe(), CamposRpsJson());
}

void TNFSeR_Aspec::LerServicos(const TJson& AObjeto) {
  const TJson* servicos = json::MembroJson(AObjeto, "Servicos");
  if (!servicos || !servicos->is_array()) return;
  for (const TJson& s : *servicos) {
    if (!s.is_object()) continue;
    TItemServicoCollectionItem& item = NFSe().Servico.ItemServico.New();
    LerCampos(&s, item, kItemAspec);
    item.Descricao = ComQuebras(TextoJson(s, "Descricao"));
    // A fixed-point amount of four places.
    item.ValorUnitario = std::round(item.ValorUnitario * 10000.0) / 10000.0;
    item.ValorTotal = item.ValorUnitario * item.Quantidade;
  }
}

}  // namespace nfse
