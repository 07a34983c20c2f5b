#include "nfse/providers/DialetoABRASFv2.h"

#include <algorithm>

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

TServicoNFSe ServicoPadraoABRASFv2(const std::string& AOperacao, const std::string& ARequest,
                                   const std::string& AResposta) {
  TServicoNFSe s;
  s.Acao = std::string(kServicoABRASFv2) + "/" + AOperacao;
  s.Corpo = "<nfse:" + ARequest + "><nfseCabecMsg>{cabecalho}</nfseCabecMsg><nfseDadosMsg>{dados}</nfseDadosMsg></nfse:" +
            ARequest + ">";
  s.Embutir = TEmbutirMensagem::emTexto;
  s.CaminhoResposta = {"outputXML", AResposta};
  s.Namespaces = {"xmlns:nfse=\"" + std::string(kServicoABRASFv2) + "\""};
  return s;
}

std::map<TMetodo, TServicoNFSe> BindingPadraoABRASFv2() {
  auto s = [](const char* op, const char* req, const char* resp) { return ServicoPadraoABRASFv2(op, req, resp); };
  return {
      {TMetodo::tmRecepcionar, s("RecepcionarLoteRps", "RecepcionarLoteRpsRequest", "EnviarLoteRpsResposta")},
      {TMetodo::tmRecepcionarSincrono,
       s("RecepcionarLoteRpsSincrono", "RecepcionarLoteRpsSincronoRequest", "EnviarLoteRpsSincronoResposta")},
      {TMetodo::tmGerar, s("GerarNfse", "GerarNfseRequest", "GerarNfseResposta")},
      {TMetodo::tmConsultarLote, s("ConsultarLoteRps", "ConsultarLoteRpsRequest", "ConsultarLoteRpsResposta")},
      {TMetodo::tmConsultarNFSePorFaixa,
       s("ConsultarNfsePorFaixa", "ConsultarNfsePorFaixaRequest", "ConsultarNfseFaixaResposta")},
      {TMetodo::tmConsultarNFSePorRps, s("ConsultarNfsePorRps", "ConsultarNfsePorRpsRequest", "ConsultarNfseRpsResposta")},
      {TMetodo::tmConsultarNFSeServicoPrestado,
       s("ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoRequest", "ConsultarNfseServicoPrestadoResposta")},
      {TMetodo::tmConsultarNFSeServicoTomado,
       s("ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoRequest", "ConsultarNfseServicoTomadoResposta")},
      {TMetodo::tmCancelarNFSe, s("CancelarNfse", "CancelarNfseRequest", "CancelarNfseResposta")},
      {TMetodo::tmSubstituirNFSe, s("SubstituirNfse", "SubstituirNfseRequest", "SubstituirNfseResposta")},
  };
}

std::map<TMetodo, TServicoNFSe> BindingABRASFv2(const std::function<TServicoNFSe(const TOperacaoABRASFv2&)>& AServico,
                                                const std::vector<TMetodo>& AFora) {
  static const std::vector<TOperacaoABRASFv2> operacoes{
      {TMetodo::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
      {TMetodo::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
      {TMetodo::tmGerar, "GerarNfse", "GerarNfseResposta"},
      {TMetodo::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
      {TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfseFaixaResposta"},
      {TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
      {TMetodo::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
      {TMetodo::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
      {TMetodo::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
      {TMetodo::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"},
  };
  std::map<TMetodo, TServicoNFSe> r;
  for (const TOperacaoABRASFv2& o : operacoes)
    if (std::find(AFora.begin(), AFora.end(), o.Metodo) == AFora.end()) r.emplace(o.Metodo, AServico(o));
  return r;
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

std::map<TMetodo, TServicoNFSe> BindingPorOperacao(
    const std::function<TServicoNFSe(const std::string& AOperacao, const std::string& AResposta)>& op) {
  return {
      {TMetodo::tmRecepcionar, op("RecepcionarLoteRps", "EnviarLoteRpsResposta")},
      {TMetodo::tmRecepcionarSincrono, op("RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta")},
      {TMetodo::tmGerar, op("GerarNfse", "GerarNfseResposta")},
      {TMetodo::tmConsultarLote, op("ConsultarLoteRps", "ConsultarLoteRpsResposta")},
      {TMetodo::tmConsultarNFSePorRps, op("ConsultarNfsePorRps", "ConsultarNfseRpsResposta")},
      {TMetodo::tmConsultarNFSePorFaixa, op("ConsultarNfseFaixa", "ConsultarNfseFaixaResposta")},
      {TMetodo::tmConsultarNFSeServicoPrestado,
       op("ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta")},
      {TMetodo::tmConsultarNFSeServicoTomado, op("ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta")},
      {TMetodo::tmCancelarNFSe, op("CancelarNfse", "CancelarNfseResposta")},
      {TMetodo::tmSubstituirNFSe, op("SubstituirNfse", "SubstituirNfseResposta")},
  };
}

int SubVersaoMunicipio(const TConfigGeral& AGeral) {
  return platform::StrToIntDef(platform::Trim(AGeral.Params.ValorParametro("SubVersao")), 0);
}

platform::TDateTime TNFSeR_DialetoABRASFv2::LerDataEmissao(dfe::TVORuXmlNode* ANode) {
  return ObterConteudo(mensagem::Filho(ANode, "DataEmissao"), FAjustes.DataEmissao).AsDateTime();
}
platform::TDateTime TNFSeR_DialetoABRASFv2::LerCompetencia(dfe::TVORuXmlNode* ANode) {
  return ObterConteudo(mensagem::Filho(ANode, "Competencia"), FAjustes.Competencia).AsDateTime();
}

void TVORuNFSeProviderDialetoABRASFv2::Configuracao() {
  TVORuNFSeProviderABRASFv2::Configuracao();
  const TDialetoABRASFv2& d = Dialeto();
  TConfigGeral& g = ConfigGeral();
  if (d.QuebradeLinha) g.QuebradeLinha = *d.QuebradeLinha;
  if (d.ConsultaPorFaixaPreencherNumNfseFinal) g.ConsultaPorFaixaPreencherNumNfseFinal = *d.ConsultaPorFaixaPreencherNumNfseFinal;
  if (d.RequerLogin) g.Autenticacao.RequerLogin = *d.RequerLogin;
  FpFormatoDataEmissao = d.Leitor.DataEmissao;
  if (d.GerarPrestadorLoteRps) ConfigMsgDados().GerarPrestadorLoteRps = true;
  if (d.SemNameSpace) SetXmlNameSpace("");
  bool assinar = true;
  if (d.CondicaoAssinar == TCondicaoAssinatura::ConfigProvedorSalvoNaoAssinar)
    assinar = ConfigAssinar().Assinaturas == TAssinaturas::taConfigProvedor &&
              !g.Params.ParamTemValor("Assinar", "NaoAssinar");
  if (assinar)
    for (bool TConfigAssinar::*flag : d.Assinar) ConfigAssinar().*flag = true;
}

void TVORuNFSeProviderDialetoSubVersao::Configuracao() {
  TVORuNFSeProviderDialetoABRASFv2::Configuracao();
  FSubVersao = SubVersaoMunicipio(ConfigGeral());
}

std::unique_ptr<TNFSeRClass> TVORuNFSeProviderDialetoABRASFv2::CriarLeitorXml(TNFSe& ANFSe) {
  return CriarLeitorNFSe<TNFSeR_DialetoABRASFv2>(shared_from_this(), ANFSe, Dialeto().Leitor);
}

}  // namespace nfse
