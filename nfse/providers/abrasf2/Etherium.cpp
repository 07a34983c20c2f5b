#include "nfse/providers/abrasf2/Etherium.h"

#include "dfe/core/XmlReader.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"

namespace nfse {

namespace {

using namespace limpeza;

// 2.03: the synchronous batch and the range consult answer under an element
// named as the operation. The service namespace (default namespace of the
// operations, base of the SOAP actions and namespace of the header) is the
// municipality table's "NameSpace".
TServicoNFSe Operacao203Etherium(const TOperacaoABRASF& o) {
  const bool comoOperacao =
      o.Metodo == TMetodo::tmRecepcionarSincrono || o.Metodo == TMetodo::tmConsultarNFSePorFaixa;
  return {.Acao = "{NameSpace}" + o.Operacao,
          .Corpo = CorpoCabecalhoDados(o.Operacao),
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {o.Operacao + "Result", comoOperacao ? o.Operacao : o.Resposta},
          .Namespaces = {"xmlns=\"{NameSpace}\""}};
}

// 2.03: the synchronous batch's answer, named as the asynchronous one, is
// renamed so that its response tag finds it.
std::string RespostaDoLoteSincrono(std::string_view texto) {
  if (texto.find("RecepcionarLoteRpsSincronoResult") == std::string_view::npos) return std::string(texto);
  return SubstituirTexto<"EnviarLoteRpsResposta", "RecepcionarLoteRpsSincrono">(texto);
}

// 2.04: "ws:<op>" with the message alone; the range consult as "ConsultarNfseFaixa".
TServicoNFSe Operacao204Etherium(const TOperacaoABRASF& o) {
  const std::string op = OperacaoFaixa(o);
  return {.Acao = "{NameSpace}#" + op,
          .Corpo = "<ws:" + op + "><xml>{dados}</xml></ws:" + op + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {op + "Result", o.Resposta},
          .Namespaces = {"xmlns:ws=\"{NameSpace}\""}};
}

// A date of a note as the ABRASF 2 reader reads it (ALer); when that
// reading refuses it, the element's date written month first.
template <class F>
platform::TDateTime DataEtherium203(F ALer, const dfe::TVORuXmlNode* ANo, std::string_view AElemento) {
  try {
    return ALer();
  } catch (const std::exception&) {
    return dfe::ObterConteudoDoNo(mensagem::Filho(ANo, AElemento), dfe::TVORuTipoCampo::tcDatUSA).AsDateTime();
  }
}

}  // namespace

platform::TDateTime TNFSeR_Etherium203::LerDataHoraCancelamento(dfe::TVORuXmlNode* N) {
  return DataEtherium203([&] { return TNFSeR_ABRASFv2::LerDataHoraCancelamento(N); }, N, "DataHora");
}
platform::TDateTime TNFSeR_Etherium203::LerDataHora(dfe::TVORuXmlNode* N) {
  return DataEtherium203([&] { return TNFSeR_ABRASFv2::LerDataHora(N); }, N, "DataHora");
}
platform::TDateTime TNFSeR_Etherium203::LerDataEmissao(dfe::TVORuXmlNode* N) {
  return DataEtherium203([&] { return TNFSeR_ABRASFv2::LerDataEmissao(N); }, N, "DataEmissao");
}
platform::TDateTime TNFSeR_Etherium203::LerDataEmissaoRps(dfe::TVORuXmlNode* N) {
  return DataEtherium203([&] { return TNFSeR_ABRASFv2::LerDataEmissaoRps(N); }, N, "DataEmissao");
}
platform::TDateTime TNFSeR_Etherium203::LerCompetencia(dfe::TVORuXmlNode* N) {
  return DataEtherium203([&] { return TNFSeR_ABRASFv2::LerCompetencia(N); }, N, "Competencia");
}

const TDialetoABRASFv2& TVORuNFSeProviderEtherium203::Dialeto() const {
  using S = TVORuNFSeServicosDispobilizados;
  using dfe::TVORuTipoCampo;
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.03",
                       .VersaoAtrib = "2.03",
                       .Servicos = ServicosABRASFv2Sem({&S::ConsultarServicoPrestado, &S::ConsultarServicoTomado})},
      .Web = {.Servicos = BindingABRASFv2(&Operacao203Etherium, {TMetodo::tmConsultarNFSeServicoPrestado,
                                                         TMetodo::tmConsultarNFSeServicoTomado}),
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RespostaDoLoteSincrono}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe},
      .Leitor = {.DataEmissao = TVORuTipoCampo::tcDatUSA,
                 .DataHoraCancelamento = TVORuTipoCampo::tcDatUSA,
                 .DataRecebimento = TVORuTipoCampo::tcDatUSA},
  };
  return d;
}

// The header in the service namespace of the environment in use.
void TVORuNFSeProviderEtherium203::Configuracao() {
  TVORuNFSeProviderComClasses::Configuracao();
  ConfigMsgDados().DadosCabecalho = "<cabecalho versao=\"2.03\" xmlns=\"" + mensagem::Escapar(InfoAmbiente().NameSpace) +
                                    "\"><versaoDados>2.03</versaoDados></cabecalho>";
}

const TDialetoABRASFv2& TVORuNFSeProviderEtherium204::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.04", .VersaoAtrib = "2.04", .CabecalhoPadrao = true},
      .Web = {.Servicos = BindingABRASFv2(&Operacao204Etherium),
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarQuebrasDeLinha}},
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::SubstituirNFSe},
      .GerarPrestadorLoteRps = true,
  };
  return d;
}

}  // namespace nfse
