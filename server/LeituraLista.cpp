#include "server/LeituraLista.h"

#include "platform/Text.h"
#include "server/CNUtils.h"
#include "server/RestEntityTrelvano.h"

namespace {

// The facade's prefixes of a failed read: its own ("ERRO. ", and "ERRO GET"
// variants for what escaped its connection) and the rendered-document ones.
constexpr const char* kPrefixosFalhaLeitura[] = {
    "ERRO GET DOWNLOAD PENDENTE: ", "ERRO GETULTIMACONSULTA: ", "ERRO GET: ", "ERRO. ", "ERRO: ", "ERRO ",
};

bool ComecaComLeitura(const std::string& texto, const char* prefixo) { return texto.rfind(prefixo, 0) == 0; }

}  // namespace

bool RespostaDeFalha(const std::string& resposta) { return ComecaComLeitura(resposta, "ERRO"); }

std::string MotivoDaFalhaLeitura(const std::string& resposta) {
  // The blank after the text lets a prefix match a failure text without a cause ("ERRO. ").
  std::string motivo = platform::Trim(resposta) + " ";
  for (const char* prefixo : kPrefixosFalhaLeitura)
    if (ComecaComLeitura(motivo, prefixo)) {
      motivo.erase(0, std::string(prefixo).size());
      break;
    }
  motivo = platform::Trim(motivo);
  return motivo.empty() ? "o servidor não respondeu." : motivo;
}

TTipoFalhaLeitura TipoDaFalhaLeitura(const std::string& motivo) {
  // The connection's texts: "HTTP <status>[: <server's text>]" for an
  // answer with an error status, the table reader's own texts for a reply
  // that is not a table, the transport's texts (Portuguese, naming the
  // server) for everything that kept the request from being answered.
  if (ComecaComLeitura(motivo, "HTTP ")) return TTipoFalhaLeitura::Recusada;
  for (const char* ilegivel : {"Resposta JSON inválida", "Valor inválido para o campo"})
    if (ComecaComLeitura(motivo, ilegivel)) return TTipoFalhaLeitura::RespostaIlegivel;
  return TTipoFalhaLeitura::SemComunicacao;
}

std::string TextoFalhaLeitura(const std::string& resposta) {
  const std::string motivo = MotivoDaFalhaLeitura(resposta);
  const char* oque = "Não estamos conseguindo comunicação com o servidor.";
  switch (TipoDaFalhaLeitura(motivo)) {
    case TTipoFalhaLeitura::SemComunicacao: break;
    case TTipoFalhaLeitura::Recusada: oque = "O servidor recusou a leitura."; break;
    case TTipoFalhaLeitura::RespostaIlegivel: oque = "O servidor enviou uma resposta que não pôde ser lida."; break;
  }
  return std::string("Não foi possível carregar a lista.\n") + oque + "\nPor favor tente novamente mais tarde.\nMotivo: " +
         motivo;
}

EFalhaLeitura::EFalhaLeitura(const std::string& resposta)
    : EVORuException(TextoFalhaLeitura(resposta)),
      tipo_(TipoDaFalhaLeitura(MotivoDaFalhaLeitura(resposta))),
      motivo_(MotivoDaFalhaLeitura(resposta)) {}

void ExigeLeitura(const std::string& resposta) {
  if (RespostaDeFalha(resposta)) throw EFalhaLeitura(resposta);
}

void LeListaCentral(platform::TMemTable& tabela, const std::string& sql, const platform::TAoProgredirLeitura& progresso) {
  TRestEntityTrelvano rest("", "", false);
  ExigeLeitura(rest.getLista(tabela, TCNUtils::adjustParameter(sql), progresso));
}
