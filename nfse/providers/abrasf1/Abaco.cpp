/*
 * Builds the Abaco dialects through one operation builder. ABRASF 1 versions 1.00 and 1.01 come
 * from one factory and differ only in SemNameSpace; they sign just the batch, identify elements by
 * "id" and leave the URI out of signatures. ABRASF 2.04 uses "A24_" wrappers and removes the XML
 * declaration from replies as well, which 1.00 does not. Each dialect is a function-local static
 * built on first use. GerarIdLote writes the batch identifier as an attribute.
 */
#include "nfse/providers/abrasf1/Abaco.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using namespace limpeza;

// The operation "e:<APrefixo><op>.Execute" and its action.
TServicoNFSe OperacaoAbaco(const std::string& prefixo, const std::string& op, const std::string& resposta) {
  // Prefix "A24_" and op "ConsultarLoteRps" give the element "e:A24_ConsultarLoteRps.Execute" and
  // the action "{NameSpace}action/AA24_CONSULTARLOTERPS.Execute"; with an empty prefix,
  // "RecepcionarLoteRPS" gives "{NameSpace}action/ARECEPCIONARLOTERPS.Execute".
  const std::string elemento = "e:" + prefixo + op + ".Execute";
  return {.Acao = "{NameSpace}action/A" + platform::UpperCase(prefixo + op) + ".Execute",
          .Corpo = "<" + elemento + "><e:Nfsecabecmsg>{cabecalho}</e:Nfsecabecmsg><e:Nfsedadosmsg>{dados}" +
                   "</e:Nfsedadosmsg></" + elemento + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"Outputxml", resposta},
          .Namespaces = {"xmlns:e=\"{NameSpace}\""}};
}

// The batch reception is "RecepcionarLoteRPS".
std::string NomeAbaco(const TOperacaoABRASF& o) {
  // Every other method keeps the operation name from the binding table.
  return o.Metodo == TMetodo::tmRecepcionar ? "RecepcionarLoteRPS" : o.Operacao;
}

// The namespace is taken from the municipality table; semNameSpace true yields the 1.01 dialect.
TDialetoABRASFv1 DialetoAbaco100(bool semNameSpace) {
  return TDialetoABRASFv1{
      .Configuracao = {.Schema = "nfse_v2010.xsd",
                       .VersaoDados = "V2010",
                       .VersaoAtrib = "201001",
                       .CabecalhoPadrao = true,
                       .Identificador = "id",
                       .IncluirURI = false},
      .Web =
          {
              .Transporte = TTransporteNFSe::Soap11,
              .MimeType = "text/xml",
              .UseOuterXml = true,
              .Servicos = BindingABRASFv1(
                  [](const TOperacaoABRASF& o) { return OperacaoAbaco("", NomeAbaco(o), o.Resposta); }),
              .Limpezas = {&DecodificarEntidadesXml, &RetirarEspacosEntreTags},
          },
      .Assinar = {&TConfigAssinar::LoteRps},
      .NameSpaceDaTabela = true,
      .SemNameSpace = semNameSpace,
  };
}

// Asynchronous batch mode, with the synchronous batch and unitary issue taken out of the offered
// ABRASF 2 services.
const TDialetoABRASFv2& DialetoAbaco204() {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.04",
                       .VersaoAtrib = "201001",
                       .CabecalhoPadrao = true,
                       .ModoEnvio = TmodoEnvio::meLoteAssincrono,
                       .Servicos = ServicosABRASFv2Sem({&TVORuNFSeServicosDispobilizados::EnviarLoteSincrono,
                                                         &TVORuNFSeServicosDispobilizados::EnviarUnitario})},
      .Web =
          {
              .Transporte = TTransporteNFSe::Soap11,
              .MimeType = "text/xml",
              .UseOuterXml = true,
              .Servicos = BindingABRASFv2(
                  [](const TOperacaoABRASF& o) {
                    // The range consult answers in "ConsultarNfsePorFaixaResposta".
                    return OperacaoAbaco("A24_", NomeAbaco(o),
                                    o.Metodo == TMetodo::tmConsultarNFSePorFaixa ? "ConsultarNfsePorFaixaResposta"
                                                                                 : o.Resposta);
                  },
                  {TMetodo::tmRecepcionarSincrono, TMetodo::tmGerar}),
              // Line breaks go with the blanks after the decoding: removed
              // before it, they would take the "<" and ">" of a note's text.
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags},
          },
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::CancelarNFSe},
      .GerarPrestadorLoteRps = true,
  };
  return d;
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProviderAbaco::Dialeto() const {
  // 1.00: messages keep the provider's namespace.
  static const TDialetoABRASFv1 d = DialetoAbaco100(false);
  return d;
}

const TDialetoABRASFv1& TVORuNFSeProviderAbaco101::Dialeto() const {
  // 1.01: messages go without a namespace.
  static const TDialetoABRASFv1 d = DialetoAbaco100(true);
  return d;
}

// With Identificador "id" and batch number "15" the result is " id=\"L15\""; an empty identifier
// name gives empty text, so no attribute is written.
std::string TVORuNFSeProviderAbaco::GerarIdLote(const std::string& ANumeroLote) {
  const std::string& nome = ConfigGeral().Identificador;
  if (nome.empty()) return {};
  return " " + nome + "=\"L" + ANumeroLote + "\"";
}

const TDialetoABRASFv2& TVORuNFSeProviderAbaco204::Dialeto() const { return DialetoAbaco204(); }

}  // namespace nfse
