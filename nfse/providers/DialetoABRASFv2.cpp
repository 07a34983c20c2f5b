#include "nfse/providers/DialetoABRASFv2.h"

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
  return platform::StrToIntDef(platform::Trim(AGeral.Params.ValorParametro("SubVersao")), 0);
}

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
  return ObterConteudo(mensagem::Filho(ANode, FAjustes.ElementoDataCancelamento), FAjustes.DataHoraCancelamento)
      .AsDateTime();
}

void TVORuNFSeProviderDialetoABRASFv2::Configuracao() {
  TVORuNFSeProviderABRASFv2::Configuracao();
  const TDialetoABRASFv2& d = Dialeto();
  TConfigGeral& g = ConfigGeral();
  if (d.QuebradeLinha) g.QuebradeLinha = *d.QuebradeLinha;
  if (d.ConsultaPorFaixaPreencherNumNfseFinal) g.ConsultaPorFaixaPreencherNumNfseFinal = *d.ConsultaPorFaixaPreencherNumNfseFinal;
  if (d.RequerLogin) g.Autenticacao.RequerLogin = *d.RequerLogin;
  const TAjustesLeitorABRASFv2 leitor = AjustesLeitor();
  FpFormatoDataEmissao = leitor.DataEmissao;
  FpFormatoDataHora = leitor.DataHoraCancelamento;
  FpFormatoDataRecebimento = leitor.DataRecebimento;
  if (d.GerarPrestadorLoteRps) ConfigMsgDados().GerarPrestadorLoteRps = true;
  if (d.GerarNSLoteRps) ConfigMsgDados().GerarNSLoteRps = true;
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
  return CriarLeitorNFSe<TNFSeR_DialetoABRASFv2>(shared_from_this(), ANFSe, AjustesLeitor());
}

void TVORuNFSeProviderDialetoABRASFv2::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  TVORuNFSeProviderABRASFv2::ValidarSchema(Response, AMetodo);
  RetirarNameSpace(Response.ArquivoEnvio, Dialeto().RetirarNameSpace);
}

}  // namespace nfse
