/*
 * Builds the Actcon dialect tables for layouts 2.01 and 2.02. OperacaoActcon shapes each operation
 * of the ABRASF 2 binding. Each reply goes through three cleanups, with DeclaracaoSeAusente listed
 * after RemoverDeclaracaoXml. Each provider class builds its table once, on first use, in a
 * function-local static. The 2.01 provider also builds the schema folder from the municipality
 * code and the environment, and the 2.02 provider inherits that because it derives from the 2.01
 * class.
 */
#include "nfse/providers/abrasf2/Actcon.h"

#include "dfe/core/DeclaracaoXml.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

using namespace limpeza;

// The "{SoapAction}" and "{NameSpace}" marks stay in the strings as they are. The answer is read
// under "outputXML", then under the operation's own answer element.
TServicoNFSe OperacaoActcon(const TOperacaoABRASF& o) {
  return {.Acao = "{SoapAction}" + o.Operacao,
          .Corpo = CorpoCabecalhoDados(o.Operacao + "Request",
                                       {.Prefixo = "nfse:", .Atributos = " xmlns:nfse=\"{NameSpace}\""}),
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"outputXML", o.Resposta}};
}

// The UTF-8 declaration in front of a reply that holds none.
std::string DeclaracaoSeAusente(std::string_view texto) {
  // Any "<?" anywhere in the text counts as a declaration, so that reply is returned unchanged.
  // Only text with no "<?" at all gets kDeclaracaoUTF8 in front.
  if (texto.find("<?") != std::string_view::npos) return std::string(texto);
  return std::string(dfe::kDeclaracaoUTF8) + std::string(texto);
}

// Header "versao" 1.00 whatever the data version.
TDialetoABRASFv2 DialetoActcon(const char* versao, const char* schema) {
  return TDialetoABRASFv2{
      .Configuracao = {.Schema = schema,
                       .VersaoDados = versao,
                       .VersaoAtrib = "1.00",
                       .CabecalhoPadrao = true,
                       .ModoEnvio = TmodoEnvio::meLoteAssincrono},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoActcon),
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &DeclaracaoSeAusente}},
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe,
                  &TConfigAssinar::RpsSubstituirNFSe, &TConfigAssinar::SubstituirNFSe},
      .XMLNameSpaceDaTabela = true,
  };
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderActcon201::Dialeto() const {
  // The function-local static is initialized once, on the first call, and C++ makes that
  // initialization thread-safe. The returned reference stays valid for the rest of the program.
  static const TDialetoABRASFv2 d = DialetoActcon("2.01", "nfse_v201.xsd");
  return d;
}

const TDialetoABRASFv2& TVORuNFSeProviderActcon202::Dialeto() const {
  static const TDialetoABRASFv2 d = DialetoActcon("2.02", "nfse_v202.xsd");
  return d;
}

std::string TVORuNFSeProviderActcon201::GetSchemaPath() {
  // Example: municipality code 1234567 in homologation gives the schemas path plus "1234567", then
  // "Homologacao". Each level passes through util::ComSeparador. Any environment other than
  // taProducao selects "Homologacao".
  return util::ComSeparador(util::ComSeparador(Owner().Configuracoes().Arquivos().PathSchemas() + ConfigGeral().CodIBGE) +
                            (ConfigGeral().Ambiente == dfe::TpcnTipoAmbiente::taProducao ? "Producao" : "Homologacao"));
}

}  // namespace nfse
