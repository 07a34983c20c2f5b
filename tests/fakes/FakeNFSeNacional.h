#pragma once
// A fake of the national NFS-e API on the loopback TLS server (client
// certificate of the test authority): the distribution API of the
// contributors below "/contribuintes" (documents by NSU, events of a key)
// and the issuing API below "/SefinNacional" (DPS, NFS-e by key, DANFSe,
// events, municipal parameters below "/parametros_municipais"). Replies are JSON in the national format:
// the distribution batch ("StatusProcessamento", "LoteDFe" with "NSU",
// "ChaveAcesso", "TipoDocumento", "TipoEvento", "ArquivoXml" as Base64 of
// gzip, "Alertas"/"Erros") and the issuing API's lower-case members; HTTP
// 200, 201, 400 and 404 as the API answers them.
//
//   fakes::FakeNFSeNacional api(srv);
//   api.ResponderDFe(1, fakes::FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS",
//                        {fakes::FakeNFSeNacional::NFSe(1, chave, xml)}));
//   ... api.SecaoTabela() in the municipality table ...
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/FakeNFSe.h"

namespace fakes {

// One element of "LoteDFe". `nsu` and `arquivoXml` are written as they are
// (JSON text), so a test can give a non-number or a broken document.
struct DocumentoNacional {
  std::string nsu;
  std::string chave;
  std::string tipo;
  std::string tipoEvento;
  std::string arquivoXml;  // JSON value: a quoted text, or null
};

class FakeNFSeNacional {
 public:
  static constexpr const char* kBaseDistribuicao = "/contribuintes";
  static constexpr const char* kBaseEmissao = "/SefinNacional";

  explicit FakeNFSeNacional(TlsServer& servidor);

  // The "[PadraoNacional]" section of a municipality table pointing both
  // environments at this fake.
  std::string SecaoTabela() const;

  // Replies by NSU (GET /contribuintes/DFe/<nsu>) and for any path below a
  // base (path relative to the base, e.g. "/nfse/<chave>"); the municipal
  // parameters below the issuing API's "/parametros_municipais".
  void ResponderDFe(int64_t nsu, Reply resposta);
  void ResponderDistribuicao(const std::string& path, Reply resposta);
  void ResponderEmissao(const std::string& path, Reply resposta);
  void ResponderParametros(const std::string& path, Reply resposta);

  std::vector<RequisicaoNFSe> Requisicoes() const { return FServico.Requisicoes(); }

  // ---- Documents ----
  // The national test documents (tests/fixtures/nfse/nacional) filled in:
  // the NFS-e with its key, note number and DPS number; the event with the
  // key, the six-digit code and the sequence. Throws when the file is missing.
  static std::string NotaModelo(const std::string& chave, int numero, int dps);
  static std::string EventoModelo(const std::string& chave, const std::string& codigo, int seq);

  // ---- Reply builders ----
  // Base64 of the gzip of the bytes, as the API carries documents.
  static std::string Compactar(std::string_view xml);
  static DocumentoNacional NFSe(int64_t nsu, const std::string& chave, std::string_view xml);
  static DocumentoNacional Evento(int64_t nsu, const std::string& chave, const std::string& tipoEvento,
                                  std::string_view xml);
  // A message of the lists ("Codigo", "Descricao", "Complemento").
  static std::string Mensagem(const std::string& codigo, const std::string& descricao,
                              const std::string& complemento = {});
  // A distribution reply; `erros` and `alertas` are JSON arrays of messages.
  static Reply Lote(const std::string& status, const std::vector<DocumentoNacional>& documentos,
                    const std::string& erros = "null", const std::string& alertas = "null", int http = 200);

 private:
  TlsServer& FServidor;
  FakeNFSe FServico;
};

}  // namespace fakes
