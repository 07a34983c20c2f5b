#include "nfse/providers/abrasf2/SysISS.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// The procedure's name in capitals (the batch as "ENVIARLOTERPS", the
// consult by RPS as "CONSULTARNFSERPS", the range as "CONSULTARNFSEFAIXA").
std::string Procedimento(const TOperacaoABRASF& o) {
  switch (o.Metodo) {
    case TMetodo::tmRecepcionar: return "ENVIARLOTERPS";
    case TMetodo::tmRecepcionarSincrono: return "ENVIARLOTERPSSINCRONO";
    case TMetodo::tmConsultarNFSePorRps: return "CONSULTARNFSERPS";
    default: return platform::UpperCase(OperacaoFaixa(o));
  }
}

// "ws:ws.<PROC>" holding "ws:<Proc>in" with the escaped message; the answer
// in "<Proc>out".
TServicoNFSe OperacaoSysISS(const TOperacaoABRASF& o) {
  const std::string proc = Procedimento(o);
  const std::string nome = proc.substr(0, 1) + platform::LowerCase(proc.substr(1));
  return {.Acao = "wsaction/AWS." + proc,
          .Corpo = "<ws:ws." + proc + "><ws:" + nome + "in>{dados}</ws:" + nome + "in></ws:ws." + proc + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {nome + "out", o.Resposta},
          .Namespaces = {"xmlns:ws=\"ws\""}};
}

// Decoded once with every bare "&" escaped again, trimmed.
std::string DecodificarEAparar(std::string_view texto) {
  return platform::Trim(limpeza::DecodificarTudoEscaparSolto(texto));
}

}  // namespace

// The header is not sent (it keeps the base's version).
const TDialetoABRASFv2& TVORuNFSeProviderSysISS202::Dialeto() const {
  using namespace limpeza;
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.02", .VersaoAtrib = "2.02", .AtribVerLote = "versao"},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoSysISS),
              .Limpezas = {&DecodificarEAparar, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags,
                           &RetirarQuebrasDeLinha}},
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = {&TConfigAssinar::LoteRps},
  };
  return d;
}

}  // namespace nfse
