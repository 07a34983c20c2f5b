#include "nfse/providers/abrasf2/Tributus.h"

#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

namespace {

constexpr const char* kServicoTributus = "https://www.tributosmunicipais.com.br/nfse/api/";
constexpr const char* kNameSpaceXmlDSig = "http://www.w3.org/2000/09/xmldsig#";

// "api:<op>Request" with header and message in CDATA; the consults, the
// cancellation and the substitution also declare "xd".
TServicoNFSe OperacaoTributus(const TOperacaoABRASF& o) {
  std::vector<std::string> ns{"xmlns:api=\"" + std::string(kServicoTributus) + "\""};
  if (o.Metodo != TMetodo::tmRecepcionar && o.Metodo != TMetodo::tmRecepcionarSincrono && o.Metodo != TMetodo::tmGerar)
    ns.push_back("xmlns:xd=\"" + std::string(kNameSpaceXmlDSig) + "\"");
  return {.Acao = std::string(kServicoTributus) + o.Operacao,
          .Corpo = CorpoCabecalhoDados(o.Operacao + "Request", {.Prefixo = "api:"}),
          .Embutir = TEmbutirMensagem::emCDATA,
          .CaminhoResposta = {"outputXML", o.Resposta},
          .Namespaces = std::move(ns)};
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderTributus204::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.04", .VersaoAtrib = "2.04", .CabecalhoPadrao = true, .Identificador = "id"},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoTributus)},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe},
      .GerarPrestadorLoteRps = true,
      .Autenticacao = TVORuNFSeAutenticacao{.RequerCertificado = true, .RequerChaveAutorizacao = true},
  };
  return d;
}

std::unique_ptr<TVORuNFSeWebservice> TVORuNFSeProviderTributus204::CriarServiceClient(TMetodo AMetodo) {
  const std::string chave = platform::Trim(Owner().Configuracoes().Geral().Emitente.WSChaveAutoriz);
  // An address written with a key query of its own (a placeholder) takes
  // the configured key in its place instead of a second query. The key is
  // percent-encoded, so that a "&", "#" or blank in it stays part of the
  // key instead of ending the query.
  std::string url = URLObrigatoria(AMetodo);
  if (const std::size_t p = url.find("?tokenAuth="); p != std::string::npos) url.erase(p);
  return CriarClienteDialeto<TVORuNFSeWebserviceTributus204>(AMetodo,
                                                             url + "?tokenAuth=" + platform::PercentEncode(chave));
}

}  // namespace nfse
