/*
 * Builds the pieces that ABRASF 2 dialect tables are made of, such as service bodies, the standard
 * binding and the standard web side, and applies a TDialetoABRASFv2 table to the provider.
 * Configuracao runs the base setup, then overrides only what the table holds. In that order,
 * signing depends on the loaded parameters and the header is built after the namespaces are set.
 * The reader from CriarLeitorXml and the provider's date formats both come from AjustesLeitor, so
 * they read dates alike. A code fixed by the dialect as an alert is kept out of the errors.
 */
#include "nfse/providers/DialetoABRASFv2.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

// Example with prefix "nfse" and request "GerarNfseRequest":
// "<nfse:GerarNfseRequest><nfseCabecMsg>{cabecalho}</nfseCabecMsg><nfseDadosMsg>{dados}</nfseDadosMsg></nfse:GerarNfseRequest>",
// with the prefix declared once in Namespaces.
TServicoNFSe ServicoCabecalhoEDados(const std::string& APrefixo, const std::string& ANameSpace,
                                    const std::string& ARequest, std::string AAcao,
                                    std::vector<std::string> ACaminhoResposta) {
  TServicoNFSe s;
  s.Acao = std::move(AAcao);
  s.Corpo = "<" + APrefixo + ":" + ARequest + "><nfseCabecMsg>{cabecalho}</nfseCabecMsg><nfseDadosMsg>{dados}" +
            "</nfseDadosMsg></" + APrefixo + ":" + ARequest + ">";
  s.Embutir = TEmbutirMensagem::emTexto;
  s.CaminhoResposta = std::move(ACaminhoResposta);
  s.Namespaces = {"xmlns:" + APrefixo + "=\"" + ANameSpace + "\""};
  return s;
}

// Example: ("Op", "Dados", " a=\"1\"") gives "<Op a="1"><Dados>{dados}</Dados></Op>"; AAtributos
// must bring its own leading space.
std::string CorpoEmElemento(const std::string& AOperacao, const std::string& AElemento, const std::string& AAtributos) {
  return "<" + AOperacao + AAtributos + "><" + AElemento + ">{dados}</" + AElemento + "></" + AOperacao + ">";
}

TServicoNFSe ServicoPadraoABRASFv2(const std::string& AOperacao, const std::string& ARequest,
                                   const std::string& AResposta) {
  return ServicoCabecalhoEDados("nfse", kServicoABRASFv2, ARequest, std::string(kServicoABRASFv2) + "/" + AOperacao,
                                {"outputXML", AResposta});
}

std::map<TMetodo, TServicoNFSe> BindingPadraoABRASFv2() {
  return BindingABRASFv2([](const TOperacaoABRASF& o) {
    return ServicoPadraoABRASFv2(o.Operacao, o.Operacao + "Request", o.Resposta);
  });
}

TDialetoWebNFSe WebPadraoABRASFv2() {
  return TDialetoWebNFSe{
      .Transporte = TTransporteNFSe::Soap11,
      .MimeType = "text/xml",
      .MetodoHttp = "POST",
      .UseOuterXml = true,
      .Servicos = BindingPadraoABRASFv2(),
      .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml, &limpeza::RetirarPrefixosPadrao},
  };
}

TDialetoWebNFSe WebPadraoABRASFv2(std::vector<TLimpezaRetorno> ALimpezas) {
  TDialetoWebNFSe web = WebPadraoABRASFv2();
  web.Limpezas = std::move(ALimpezas);
  return web;
}

// Example: ("nfse", "GerarNfse", "", "GerarNfseResposta", ns) gives the body
// "<nfse:GerarNfse>{dados}</nfse:GerarNfse>", the action "GerarNfse" and the answer read at
// "GerarNfseResposta".
TServicoNFSe ServicoXmlDireto(const std::string& APrefixo, const std::string& AOperacao, const std::string& ASufixo,
                              const std::string& AResposta, std::vector<std::string> ANamespaces) {
  TServicoNFSe s;
  s.Acao = AOperacao;
  s.Corpo = "<" + APrefixo + ":" + AOperacao + ">{dados}" + ASufixo + "</" + APrefixo + ":" + AOperacao + ">";
  s.Embutir = TEmbutirMensagem::emXml;
  s.CaminhoResposta = {AResposta};
  s.Namespaces = std::move(ANamespaces);
  return s;
}

int SubVersaoMunicipio(const TConfigGeral& AGeral) {
  // The value is trimmed before conversion, so " 3 " gives 3, while an empty or non-numeric value
  // gives the default 0.
  return platform::StrToIntDef(platform::Trim(AGeral.Params.ValorParametro("SubVersao")), 0);
}

// Each date is read with its own kind from FAjustes; a note's DataEmissao and an RPS's DataEmissao
// share the element name but may use different kinds.
platform::TDateTime TNFSeR_DialetoABRASFv2::LerDataEmissao(dfe::TVORuXmlNode* ANode) {
  return ObterConteudo(mensagem::Filho(ANode, "DataEmissao"), FAjustes.DataEmissao).AsDateTime();
}
platform::TDateTime TNFSeR_DialetoABRASFv2::LerCompetencia(dfe::TVORuXmlNode* ANode) {
  return ObterConteudo(mensagem::Filho(ANode, "Competencia"), FAjustes.Competencia).AsDateTime();
}
platform::TDateTime TNFSeR_DialetoABRASFv2::LerDataEmissaoRps(dfe::TVORuXmlNode* ANode) {
  return ObterConteudo(mensagem::Filho(ANode, "DataEmissao"), FAjustes.DataEmissaoRps).AsDateTime();
}
platform::TDateTime TNFSeR_DialetoABRASFv2::LerDataHoraCancelamento(dfe::TVORuXmlNode* ANode) {
  // The element name itself comes from the tweaks, which is "DataHora" unless a dialect changes
  // it.
  return ObterConteudo(mensagem::Filho(ANode, FAjustes.ElementoDataCancelamento), FAjustes.DataHoraCancelamento)
      .AsDateTime();
}
platform::TDateTime TNFSeR_DialetoABRASFv2::LerDataHora(dfe::TVORuXmlNode* ANode) {
  return ObterConteudo(mensagem::Filho(ANode, "DataHora"), FAjustes.DataHora).AsDateTime();
}

void TVORuNFSeProviderDialetoABRASFv2::Configuracao() {
  TVORuNFSeProviderABRASFv2::Configuracao();
  const TDialetoABRASFv2& d = Dialeto();
  TConfigGeral& g = ConfigGeral();
  if (d.QuebradeLinha) g.QuebradeLinha = *d.QuebradeLinha;
  if (d.ConsultaPorFaixaPreencherNumNfseFinal) g.ConsultaPorFaixaPreencherNumNfseFinal = *d.ConsultaPorFaixaPreencherNumNfseFinal;
  if (d.RequerLogin) g.Autenticacao.RequerLogin = *d.RequerLogin;
  // Read after the base configuration, so a dialect that picks its tweaks by municipality sees the
  // loaded parameters; read once and reused for all three formats.
  const TAjustesLeitorABRASFv2 leitor = AjustesLeitor();
  FpFormatoDataEmissao = leitor.DataEmissao;
  FpFormatoDataHora = leitor.DataHoraCancelamento;
  FpFormatoDataRecebimento = leitor.DataRecebimento;
  if (d.GerarPrestadorLoteRps) ConfigMsgDados().GerarPrestadorLoteRps = true;
  if (d.SemNameSpace) SetXmlNameSpace("");
  // Signing starts on; under ConfigProvedorSalvoNaoAssinar it needs the provider-chosen mode and
  // no "NaoAssinar" in "Assinar". When it is off, the listed flags keep the base's values.
  bool assinar = true;
  if (d.CondicaoAssinar == TCondicaoAssinatura::ConfigProvedorSalvoNaoAssinar)
    assinar = ConfigAssinar().Assinaturas == TAssinaturas::taConfigProvedor &&
              !g.Params.ParamTemValor("Assinar", "NaoAssinar");
  if (assinar)
    for (bool TConfigAssinar::*flag : d.Assinar) ConfigAssinar().*flag = true;
  if (d.ConsultaNFSe) g.ConsultaNFSe = *d.ConsultaNFSe;
  if (d.CancPreencherMotivo) g.CancPreencherMotivo = *d.CancPreencherMotivo;
  if (d.ImprimirOptanteSN) g.ImprimirOptanteSN = *d.ImprimirOptanteSN;
  if (d.RequerFraseSecreta) g.Autenticacao.RequerFraseSecreta = *d.RequerFraseSecreta;
  if (d.RequerChaveAutorizacao) g.Autenticacao.RequerChaveAutorizacao = *d.RequerChaveAutorizacao;
  // These run after SemNameSpace, so a table can clear every namespace and still give single
  // messages their own; the header is built after both.
  for (const auto& [elemento, ns] : d.NameSpacesMensagens) (ConfigMsgDados().*elemento).xmlns = ns;
  for (const auto& [elemento, doc] : d.DocElementos) (ConfigMsgDados().*elemento).DocElemento = doc;
  if (!d.NameSpaceCabecalho.empty()) ConfigMsgDados().DadosCabecalho = GerarCabecalho(d.NameSpaceCabecalho);
  if (d.ValidarSchemas) ConfigSchemas().Validar = *d.ValidarSchemas;
}

// A code equal to the dialect's CodigoAlerta counts as an alert whatever the base decides; an
// empty CodigoAlerta matches no code.
bool TVORuNFSeProviderDialetoABRASFv2::VerificarAlerta(const std::string& ACodigo, const std::string& AMensagem,
                                                       const std::string& ACorrecao) {
  const std::string& sempre = Dialeto().CodigoAlerta;
  return (!sempre.empty() && ACodigo == sempre) ||
         TVORuNFSeProviderABRASFv2::VerificarAlerta(ACodigo, AMensagem, ACorrecao);
}

// The mirror of VerificarAlerta: that code is never an error, and every other code is left to the
// base.
bool TVORuNFSeProviderDialetoABRASFv2::VerificarErro(const std::string& ACodigo, const std::string& AMensagem,
                                                     const std::string& ACorrecao) {
  const std::string& sempre = Dialeto().CodigoAlerta;
  return !(!sempre.empty() && ACodigo == sempre) &&
         TVORuNFSeProviderABRASFv2::VerificarErro(ACodigo, AMensagem, ACorrecao);
}

// Read after the base configuration, which loads the parameter; SubVersao() returns 0 until this
// has run.
void TVORuNFSeProviderDialetoSubVersao::Configuracao() {
  TVORuNFSeProviderDialetoABRASFv2::Configuracao();
  FSubVersao = SubVersaoMunicipio(ConfigGeral());
}

std::unique_ptr<TNFSeRClass> TVORuNFSeProviderDialetoABRASFv2::CriarLeitorXml(TNFSe& ANFSe) {
  return CriarLeitorNFSe<TNFSeR_DialetoABRASFv2>(shared_from_this(), ANFSe, AjustesLeitor());
}

void TVORuNFSeProviderDialetoABRASFv2::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  TVORuNFSeProviderABRASFv2::ValidarSchema(Response, AMetodo);
  RetirarNameSpace(Response.ArquivoEnvio, Dialeto().RetirarNameSpace);
}

}  // namespace nfse
