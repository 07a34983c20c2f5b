/*
 * Checks generated texts before they leave. ConteudoGerado strips a UTF-8 byte-order mark, an XML
 * declaration and the blanks around them. FalhaDoTextoGerado judges what remains by its first
 * character, and ConferirMensagemGerada applies that judgment to each note's RPS and then to the
 * message.
 */
#include "nfse/framework/MensagemGerada.h"

#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/XmlDocument.h"
#include "nfse/framework/JsonNFSe.h"

namespace nfse {

namespace {

// The text without a byte-order mark, an XML declaration and the blanks
// around it.
std::string_view ConteudoGerado(std::string_view ATexto) {
  if (ATexto.substr(0, 3) == "\xEF\xBB\xBF") ATexto.remove_prefix(3);
  const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!ATexto.empty() && branco(ATexto.front())) ATexto.remove_prefix(1);
  if (ATexto.substr(0, 5) == "<?xml") {
    const std::size_t fim = ATexto.find("?>");
    // A declaration with no "?>" consumes the whole text, which is then reported as empty.
    ATexto.remove_prefix(fim == std::string_view::npos ? ATexto.size() : fim + 2);
  }
  while (!ATexto.empty() && branco(ATexto.front())) ATexto.remove_prefix(1);
  while (!ATexto.empty() && branco(ATexto.back())) ATexto.remove_suffix(1);
  return ATexto;
}

}  // namespace

std::string FalhaDoTextoGerado(const std::string& ATexto) {
  const std::string_view conteudo = ConteudoGerado(ATexto);
  if (conteudo.empty()) return "está vazio";
  if (conteudo.front() == '<') {
    // One element, or several one after the other (the RPS a layout joins
    // into its message), each well formed.
    try {
      dfe::TVORuXmlDocument documento;
      // Wrapping the text in <m> lets several sibling elements parse as one document; zero
      // children means no element remained.
      documento.LoadFromXml("<m>" + std::string(conteudo) + "</m>");
      if (!documento.Root() || documento.Root()->Childrens().Count() == 0) return "não tem elemento";
    } catch (const std::exception& e) {
      return std::string("não é um XML bem formado (") + e.what() + ")";
    }
  } else if (conteudo.front() == '{' || conteudo.front() == '[') {
    // Parsed without a callback and without exceptions, so invalid JSON comes back marked as
    // discarded instead of throwing.
    if (json::TJson::parse(conteudo, nullptr, false).is_discarded()) return "não é um JSON válido";
  }
  return {};
}

void ConferirMensagemGerada(TNFSeWebserviceResponse& Response, TNotasFiscais* ANotas, const std::string& AProvedor,
                            const std::string& AEtapa) {
  const std::string origem = "provedor " + AProvedor + ", etapa " + AEtapa + ": ";
  for (int i = 0; ANotas && i < ANotas->Count(); ++i) {
    TNotaFiscal& nota = ANotas->Items(i);
    const std::string falha = FalhaDoTextoGerado(nota.XmlRps);
    if (!falha.empty()) {
      Response.Erros.NovoCodigo("X803",
                                origem + "o RPS " + nota.NFSe().IdentificacaoRps.Numero + " gerado " + falha + ".");
      // The first failing RPS stops the check, so the message itself is not checked and only one
      // X803 row is added.
      return;
    }
  }
  const std::string falha = FalhaDoTextoGerado(Response.ArquivoEnvio);
  if (!falha.empty()) Response.Erros.NovoCodigo("X803", origem + "a mensagem gerada " + falha + ".");
}

}  // namespace nfse
