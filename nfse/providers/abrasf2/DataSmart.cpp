/*
 * Implements DataSmart's transport and reply reading. ServicoDataSmart builds four operations;
 * each operation element points by "#1" to an element with id "1" that carries the header, the
 * message and the "{DadosUsuario}" mark, which MarcasDoCliente fills with credentials and the
 * municipality database. Each reply handler runs inside LerRetorno and first calls
 * SemRespostaDeErro. A "gerarNfseResponse" element under the root means the service answered with
 * messages; they are read and the handling ends. Otherwise the "CompNfse" elements are read and
 * GuardarNota loads each one into the note of its RPS.
 */
#include "nfse/providers/abrasf2/DataSmart.h"

#include "dfe/core/XmlReader.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

using dfe::TVORuTipoCampo;
using dfe::TVORuXmlNode;
using mensagem::Filho;
using mensagem::Texto;

// The operation element refers to the element that carries the data. The
// service namespace ("dat", base of the actions) is the municipality
// table's "NameSpace".
TServicoNFSe ServicoDataSmart(const std::string& AOperacao, const std::string& AEnvio, std::vector<std::string> ACaminho) {
  // For "CancelarNfse" the action is the table's NameSpace followed by "CancelarNfse". The body is
  // "<dat:CancelarNfse><parameters href="#1"/></dat:CancelarNfse>" followed by the referenced
  // element, so the href and the id attribute must keep the same value.
  return {.Acao = "{NameSpace}" + AOperacao,
          .Corpo = "<dat:" + AOperacao + "><parameters href=\"#1\"/></dat:" + AOperacao + ">" +
                   CorpoCabecalhoDados(AEnvio, {.Prefixo = "nfse:", .Atributos = " id=\"1\"", .Sufixo = "{DadosUsuario}"}),
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = std::move(ACaminho),
          .Namespaces = {"xmlns:dat=\"{NameSpace}\"",
                         "xmlns:nfse=\"" + std::string(kNameSpaceABRASFv2) + "\""}};
}

}  // namespace

std::string TVORuNFSeWebserviceDataSmart202::DadosUsuario() const {
  using mensagem::Elemento;
  using mensagem::Escapar;
  const TEmitenteConfNFSe& e = FPConfiguracoes->Geral().Emitente;
  const TConfigGeral* provedor = ConfigProvedor();
  // Any environment other than code 1 uses the demonstration database. In production without a
  // provider configuration the alias is empty.
  const std::string alias = FPConfiguracoes->WebServices().AmbienteCodigo() != 1 ? "BANCO_DEMONSTRACAO"
                            : provedor ? provedor->Params.ValorParametro("AliasCidade")
                                       : std::string();
  return Elemento("Username", Escapar(e.WSUser)) + Elemento("Password", Escapar(e.WSSenha)) +
         Elemento("Prefeitura", Escapar(alias));
}

std::vector<std::pair<std::string, std::string>> TVORuNFSeWebserviceDataSmart202::MarcasDoCliente() const {
  return {{"{DadosUsuario}", DadosUsuario()}};
}

const TDialetoABRASFv2& TVORuNFSeProviderDataSmart202::Dialeto() const {
  using S = TVORuNFSeServicosDispobilizados;
  // Only generation, the range consult, the by-RPS consult and cancellation get a web entry,
  // matching what ServicosABRASFv2Sem leaves after removing the batches, the prestado and tomado
  // consults and substitution. RPS are sent one at a time. The range consult's reply path goes two
  // levels deeper, through "gerarNfseResponse" and "GerarNfseResposta".
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.02",
                       .VersaoAtrib = "2.02",
                       .CabecalhoPadrao = true,
                       .ModoEnvio = TmodoEnvio::meUnitario,
                       .UseCertificateHTTP = false,
                       .Servicos = ServicosABRASFv2Sem({&S::EnviarLoteAssincrono, &S::EnviarLoteSincrono,
                                                        &S::ConsultarLote, &S::ConsultarServicoPrestado,
                                                        &S::ConsultarServicoTomado, &S::SubstituirNfse}),
                       .Particularidades = TVORuNFSeParticularidades{.PermiteTagOutrasInformacoes = true}},
      .Web = {.Servicos = {{TMetodo::tmGerar, ServicoDataSmart("GerarNfse", "GerarNfseEnvio", {"return", "outputXML"})},
                           {TMetodo::tmConsultarNFSePorFaixa,
                            ServicoDataSmart("ConsultarNfseFaixa", "ConsultarNfseFaixaEnvio",
                                    {"return", "outputXML", "gerarNfseResponse", "GerarNfseResposta"})},
                           {TMetodo::tmConsultarNFSePorRps,
                            ServicoDataSmart("ConsultarNfsePorRps", "ConsultarNfsePorRpsEnvio", {"return", "outputXML"})},
                           {TMetodo::tmCancelarNFSe,
                            ServicoDataSmart("CancelarNfse", "CancelarNfseEnvio", {"return", "outputXML"})}},
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml}},
      .Autenticacao = TVORuNFSeAutenticacao{.RequerLogin = true},
  };
  return d;
}

bool TVORuNFSeProviderDataSmart202::SemRespostaDeErro(TVORuXmlNode* ARaiz, TNFSeWebserviceResponse& Response) {
  // Only a direct child of the root is looked for. When it is present, its "GerarNfseResposta" is
  // read as required, its messages go to Response, and the caller stops.
  TVORuXmlNode* erro = Filho(ARaiz, "gerarNfseResponse");
  if (!erro) return true;
  LerMensagensRetorno(FilhoObrigatorio(erro, "GerarNfseResposta"), Response);
  return false;
}

// The RPS number comes from the note's RPS identification. The whole "CompNfse" text is stored, so
// a cancellation inside it is kept along with the note.
void TVORuNFSeProviderDataSmart202::GuardarNota(TVORuXmlNode* AComp, TVORuXmlNode* AInfNfse) {
  // A note issued without RPS is read as a new note.
  CarregarNotaDoRps(Texto(IdentificacaoRpsDaNota(AInfNfse), "Numero"), AComp->OuterXml());
}

void TVORuNFSeProviderDataSmart202::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    if (!SemRespostaDeErro(raiz, Response)) return;
    const auto comps = raiz->Childrens().FindAllAnyNs("CompNfse");
    // An empty list records "X203" but does not return; the loop then reads nothing.
    if (comps.empty()) Response.Erros.NovoCodigo("X203");
    // posicao counts from 1, so the first "CompNfse" is passed to NotaDoNfse as position 1.
    int posicao = 0;
    for (TVORuXmlNode* comp : comps) {
      LerNotaDoRetorno(Response, NotaDoNfse(Filho(comp, "Nfse"), ++posicao), [&] {
        TVORuXmlNode* inf = FilhoObrigatorio(FilhoObrigatorio(comp, "Nfse"), "InfNfse");
        // These fields are overwritten for each note, so with several notes Response ends holding
        // those of the last one.
        Response.NumeroNota = Texto(inf, "Numero");
        Response.CodigoVerificacao = Texto(inf, "CodigoVerificacao");
        Response.Data = dfe::ObterConteudoDoNo(Filho(inf, "DataEmissao"), TVORuTipoCampo::tcDat).AsDateTime();
        GuardarNota(comp, inf);
      });
    }
  });
}

// The list is cleared before the reply is parsed, so an error reply or one without notes leaves it
// empty.
void TVORuNFSeProviderDataSmart202::TratarRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) {
  // The list holds exactly the notes of this reply.
  Owner().NotasFiscais().Clear();
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    if (!SemRespostaDeErro(raiz, Response)) return;
    const auto comps = raiz->Childrens().FindAllAnyNs("CompNfse");
    if (comps.empty()) Response.Erros.NovoCodigo("X203");
    int posicao = 0;
    // Unlike issuing, only the note is loaded here; no number, code or date is copied to Response.
    for (TVORuXmlNode* comp : comps)
      LerNotaDoRetorno(Response, NotaDoNfse(Filho(comp, "Nfse"), ++posicao),
                       [&] { GuardarNota(comp, FilhoObrigatorio(FilhoObrigatorio(comp, "Nfse"), "InfNfse")); });
  });
}

void TVORuNFSeProviderDataSmart202::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    if (!SemRespostaDeErro(raiz, Response)) return;
    // Only the first "CompNfse" under the root is read; any later ones are ignored.
    TVORuXmlNode* comp = Filho(raiz, "CompNfse");
    if (!comp) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    // A cancellation inside the note sets the cancellation date-time and description. The note's
    // data below is read either way.
    if (TVORuXmlNode* cancelamento = Filho(comp, "NfseCancelamento")) {
      Response.DataCanc = dfe::ObterConteudoDoNo(Filho(FilhoObrigatorio(cancelamento, "Confirmacao"), "DataHora"),
                                                 TVORuTipoCampo::tcDatHor)
                              .AsDateTime();
      Response.DescSituacao = "Nota Cancelada";
    }
    TVORuXmlNode* inf = FilhoObrigatorio(FilhoObrigatorio(comp, "Nfse"), "InfNfse");
    Response.NumeroNota = Texto(inf, "Numero");
    Response.CodigoVerificacao = Texto(inf, "CodigoVerificacao");
    Response.Data = dfe::ObterConteudoDoNo(Filho(inf, "DataEmissao"), TVORuTipoCampo::tcDat).AsDateTime();
    GuardarNota(comp, inf);
  });
}

void TVORuNFSeProviderDataSmart202::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    if (!SemRespostaDeErro(raiz, Response)) return;
    // Each missing level ends the handling with its own code: no "cancelarNfseResponse" gives
    // X209, no "NfseCancelamento" gives X210 and no "Confirmacao" gives X204.
    TVORuXmlNode* retorno = Filho(raiz, "cancelarNfseResponse");
    if (!retorno) {
      Response.Erros.NovoCodigo("X209");
      return;
    }
    // Between those checks, "CancelarNfseResposta" and "RetCancelamento" are taken as required
    // children instead of being tested.
    TVORuXmlNode* ret = FilhoObrigatorio(FilhoObrigatorio(retorno, "CancelarNfseResposta"), "RetCancelamento");
    TVORuXmlNode* nfse = Filho(ret, "NfseCancelamento");
    if (!nfse) {
      Response.Erros.NovoCodigo("X210");
      return;
    }
    TVORuXmlNode* confirmacao = Filho(nfse, "Confirmacao");
    if (!confirmacao) {
      Response.Erros.NovoCodigo("X204");
      return;
    }
    LerConfirmacaoCancelamento(confirmacao, Response.RetCancelamento);
  });
}

}  // namespace nfse
