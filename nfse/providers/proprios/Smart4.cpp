#include "nfse/providers/proprios/Smart4.h"

#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlTexto.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposFixos.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "platform/Codepage.h"
#include "platform/Hash.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using mensagem::Elemento;
using mensagem::ElementoTexto;

const TDialetoWebNFSe kWebSmart4{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmRecepcionarSincrono, {}},
                 {TMetodo::tmConsultarLote, {}},
                 {TMetodo::tmConsultarNFSePorRps, {}},
                 {TMetodo::tmCancelarNFSe, {}}},
    .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml, &limpeza::RetirarQuebrasDeLinha},
};

const TConfiguracaoDialetoNFSe kConfiguracaoSmart4{
    .NameSpace = std::string(),
    .ModoEnvio = TmodoEnvio::meLoteSincrono,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteSincrono = true,
                                                .ConsultarLote = true,
                                                .ConsultarRps = true,
                                                .CancelarNfse = true},
    .DetalharServico = true,
    .Particularidades = TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true},
    .QuebradeLinha = std::string("\r\n"),
    .Autenticacao = TVORuNFSeAutenticacao{.RequerLogin = true},
    .UsarNumLoteConsLote = true,
    .ValidarSchemas = false,
};

}  // namespace

// ---- Client ----------------------------------------------------------------------------------------

// The municipality's host for the service's namespaces: the table's
// namespace of the environment, else the service address's host.
std::string TVORuNFSeWebserviceSmart4::DadosUsuario() const {
  const TEmitenteConfNFSe& e = FPConfiguracoes->Geral().Emitente;
  return ElementoTexto("nfse:Usuario", e.WSUser) +
         Elemento("nfse:Senha", platform::Md5Hex(platform::Utf8ToCp1252(e.WSSenha)));
}

std::string TVORuNFSeWebserviceSmart4::Enviar(const std::string& ACodigo, const std::string& AMSG) {
  FPMsgOrig = AMSG;
  const std::string corpo = "<nfse:ExecuteRequest>" + Elemento("nfse:Operacao", ACodigo) + DadosUsuario() +
                            Elemento("nfse:Webxml", EscaparTextoXml(AMSG)) + "</nfse:ExecuteRequest>";
  return Executar("", corpo, {}, {"xmlns:nfse=\"" + HospedeiroDoNameSpace() + "webservices/nfse\""});
}

std::string TVORuNFSeWebserviceSmart4::RecepcionarSincrono(const std::string&, const std::string& AMSG) {
  return Enviar("1", AMSG);
}
std::string TVORuNFSeWebserviceSmart4::ConsultarLote(const std::string&, const std::string& AMSG) {
  return Enviar("3", AMSG);
}
std::string TVORuNFSeWebserviceSmart4::ConsultarNFSePorRps(const std::string&, const std::string& AMSG) {
  return Enviar("3", AMSG);
}
std::string TVORuNFSeWebserviceSmart4::Cancelar(const std::string&, const std::string& AMSG) {
  return Enviar("2", AMSG);
}

// ---- Provider ----------------------------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderSmart4::ConfiguracaoDialeto() const { return &kConfiguracaoSmart4; }
const TDialetoWebNFSe* TVORuNFSeProviderSmart4::DialetoWeb() const { return &kWebSmart4; }

std::string TVORuNFSeProviderSmart4::Pedido(const std::string& AConteudo) {
  return "<NFSE><IDENTIFICACAO>" + ElementoTexto("INSCRICAO", Owner().Configuracoes().Geral().Emitente.InscMun) +
         AConteudo + "</IDENTIFICACAO></NFSE>";
}

// ---- Issuing ---------------------------------------------------------------------------------------

std::string TVORuNFSeProviderSmart4::AjustarTagRps(const std::string& AXml) {
  return campos::ElementoRefeito(AXml, "NOTA");
}

void TVORuNFSeProviderSmart4::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  // "dd/MM/yyyy": the month at characters 4-5, the year at 7-10.
  const std::string data = limpeza::ExtrairConteudoElemento(Params.Xml, "DATAEMISSAO");
  const int mes = campos::NumeroPorPosicao(data, 4, 2), ano = campos::NumeroPorPosicao(data, 7, 4);
  if (mes < 0 || ano < 0)
    throw dfe::EVORuDFeException("'" + data + "' não é uma data de emissão válida (dd/mm/aaaa).");
  Response.ArquivoEnvio = "<NFSE><IDENTIFICACAO>" + Elemento("MESCOMP", campos::ZerosAEsquerda(std::to_string(mes), 2)) +
                          Elemento("ANOCOMP", campos::ZerosAEsquerda(std::to_string(ano), 4)) +
                          ElementoTexto("INSCRICAO", Owner().Configuracoes().Geral().Emitente.InscMun) +
                          "<VERSAO>1.00</VERSAO></IDENTIFICACAO><NOTAS>" + Params.Xml + "</NOTAS></NFSE>";
}

void TVORuNFSeProviderSmart4::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  const bool inconsistente = Response.ArquivoRetorno.find("<INCONSISTENCIA>") != std::string::npos;
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    dfe::TVORuXmlNode* mensagem = Filho(raiz, "Mensagem");
    if (inconsistente) {
      if (!mensagem) throw dfe::EVORuDFeException("Retorno sem o elemento Mensagem.");
      LerMensagensRetorno(mensagem, Response, "NFSE", "INCONSISTENCIA");
    } else {
      Response.Protocolo = mensagem ? platform::Trim(mensagem->Content()) : std::string();
    }
    Response.Sucesso = Response.Erros.Count() == 0;
  });
}

// ---- Consults and cancellation ---------------------------------------------------------------------------

void TVORuNFSeProviderSmart4::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  if (Response.NumeroLote.empty()) {
    Response.Erros.NovoCodigo("X111");
    return;
  }
  Response.ArquivoEnvio = Pedido(ElementoTexto("LOTE", Response.NumeroLote));
}

void TVORuNFSeProviderSmart4::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  LerNotas(Response);
}

void TVORuNFSeProviderSmart4::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  if (Response.NumeroLote.empty()) Response.Erros.NovoCodigo("X111");
  else if (Response.NumeroRps.empty()) Response.Erros.NovoCodigo("X102");
  if (Response.Erros.Count() > 0) return;
  Response.ArquivoEnvio =
      Pedido(ElementoTexto("LOTE", Response.NumeroLote) + ElementoTexto("RPS", Response.NumeroRps));
}

void TVORuNFSeProviderSmart4::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerNotas(Response);
}

void TVORuNFSeProviderSmart4::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  if (c.NumeroRps == 0) Response.Erros.NovoCodigo("X102");
  else if (c.NumeroLote.empty()) Response.Erros.NovoCodigo("X111");
  if (Response.Erros.Count() > 0) return;
  Response.ArquivoEnvio = Pedido(ElementoTexto("LOTE", c.NumeroLote) + Elemento("RPS", std::to_string(c.NumeroRps)));
}

void TVORuNFSeProviderSmart4::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    if (dfe::TVORuXmlNode* mensagem = Filho(raiz, "Mensagem")) {
      LerMensagensRetorno(mensagem, Response, "NFSE", "INCONSISTENCIA");
      Response.Sucesso = Response.Erros.Count() == 0;
    }
  });
}

// ---- Replies ---------------------------------------------------------------------------------------

void TVORuNFSeProviderSmart4::LerNotas(TNFSeWebserviceResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    dfe::TVORuXmlNode* mensagem = Filho(raiz, "Mensagem");
    if (!mensagem) throw dfe::EVORuDFeException("Retorno sem o elemento Mensagem.");
    const dfe::TVORuXmlNode* lista = Filho(mensagem, "NFSE");
    const auto notas = lista ? lista->Childrens().FindAllAnyNs("NOTA") : dfe::TVORuXmlNodeArray{};
    // A list of notes carries no inconsistency: its text is no message.
    if (notas.empty() || lista->Childrens().FindAnyNs("INCONSISTENCIA"))
      LerMensagensRetorno(mensagem, Response, "NFSE", "INCONSISTENCIA");
    Response.Sucesso = Response.Erros.Count() == 0;
    if (notas.empty()) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    int posicao = 0;
    for (const dfe::TVORuXmlNode* no : notas) {
      LerNotaDoRetorno(Response, {Texto(no, "COD"), {}, ++posicao}, [&] {
        TNotaFiscal* nota = CarregarXmlNfse(Owner().NotasFiscais().FindByNFSe(Texto(no, "COD")), no->OuterXml());
        if (nota) SalvarXmlNfse(*nota);
      });
    }
  });
}

void TVORuNFSeProviderSmart4::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                  const std::string& AListTag, const std::string& AMessageTag) {
  const dfe::TVORuXmlNode* lista = Filho(RootNode, AListTag);
  if (!lista) lista = RootNode;
  const auto itens = lista->Childrens().FindAllAnyNs(AMessageTag);
  for (const dfe::TVORuXmlNode* item : itens) Response.Erros.New().Descricao = Texto(item, "ERRO");
  if (itens.empty()) {
    const dfe::TVORuXmlNode* nfse = Filho(RootNode, "NFSE");
    Response.Erros.New().Descricao = nfse ? platform::Trim(nfse->Content()) : std::string();
  }
}

}  // namespace nfse
