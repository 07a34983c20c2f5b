#include "platform/FalhaHttp.h"

#include <openssl/x509_vfy.h>

namespace platform {
namespace {

// libcurl's failures and their codes:
//
// | libcurl result                                   | code  | text                                    |
// |--------------------------------------------------|-------|-----------------------------------------|
// | CURLE_OPERATION_TIMEDOUT (28), pause > TimeOut   | 12002 | TimeOut de Requisição                   |
// | CURLE_COULDNT_RESOLVE_PROXY (5), _HOST (6)       | 12007 | O nome do servidor não pode ser ...     |
// | CURLE_COULDNT_CONNECT (7)                        | 12029 | Conexão com o Servidor falhou           |
// | CURLE_SEND_ERROR (55), CURLE_GOT_NOTHING (52)    | 12030 | A conexão ... redefinida ou encerrada...|
// | CURLE_RECV_ERROR (56)                            | 12031 | A conexão com o servidor foi redefinida |
// | CURLE_PEER_FAILED_VERIFICATION (60)              | 12045 | Certificado raiz não é confiável ...    |
// |   (see CodigoCertificadoRecusado: dates          | 12037 | O certificado do servidor está vencido  |
// |    and name have codes of their own)             | 12038 | O nome do certificado ... endereço      |
// | CURLE_SSL_INVALIDCERTSTATUS (91)                 | 12057 | Revogação do Certificado não pode ...   |
// | CURLE_SSL_CONNECT_ERROR (35), CACERT_BADFILE (77)| 12157 | Erro relacionado ao Canal Seguro        |
// | CURLE_SSL_PINNEDPUBKEYNOTMATCH (90)              | 12175 | Um ou mais erros ... certificado ...    |
// | CURLE_SSL_CERTPROBLEM (58)                       | 12185 | O contexto para o certificado de ...    |
// | CURLE_SSL_ENGINE_* (53, 54, 66)                  | 12186 | Falha ao obter a Chave Privada ...      |
// | CURLE_UNSUPPORTED_PROTOCOL (1)                   | 12006 | O protocolo do endereço não é suportado |
// | CURLE_URL_MALFORMAT (3)                          | 12005 | O endereço é inválido                   |
// | CURLE_WEIRD_SERVER_REPLY (8)                     | 12152 | O servidor enviou uma resposta inválida |
// | CURLE_ABORTED_BY_CALLBACK (42), a stop request   | 12017 | A operação foi cancelada                |
// | a redirect refused (HttpsResult::redirectRefused)| 12156 | O redirecionamento foi recusado ...     |
// | any other                                        | 12004 | Erro interno na comunicação             |
struct CurlParaCodigo {
  int curl;
  int32_t codigo;
};
constexpr CurlParaCodigo kCurlParaCodigo[] = {
    {28, 12002}, {5, 12007},  {6, 12007},  {7, 12029},  {55, 12030}, {52, 12030},
    {56, 12031}, {60, 12045}, {91, 12057}, {35, 12157}, {77, 12157}, {90, 12175},
    {58, 12185}, {53, 12186}, {54, 12186}, {66, 12186}, {1, 12006},  {3, 12005},
    {8, 12152},  {42, 12017},
};

struct TextoDoCodigo {
  int32_t codigo;
  const char* texto;
};
constexpr TextoDoCodigo kTextos[] = {
    {12002, "TimeOut de Requisição"},
    {12004, "Erro interno na comunicação"},
    {12005, "O endereço é inválido"},
    {12006, "O protocolo do endereço não é suportado"},
    {12007, "O nome do servidor não pode ser resolvido"},
    {12017, "A operação foi cancelada"},
    {12029, "Conexão com o Servidor falhou"},
    {12030,
     "A conexão com o servidor foi redefinida ou encerrada, ou um protocolo SSL incompatível foi "
     "encontrado"},
    {12031, "A conexão com o servidor foi redefinida"},
    {12037, "O certificado do servidor está vencido ou ainda não é válido"},
    {12038, "O nome do certificado do servidor não corresponde ao endereço"},
    {12045, "Certificado raiz não é confiável pelo provedor de confiança"},
    {12057,
     "Revogação do Certificado não pode ser verificada porque o servidor de revogação está offline"},
    {12152, "O servidor enviou uma resposta inválida"},
    {12156, "O redirecionamento foi recusado: o novo endereço não usa um protocolo permitido"},
    {12157, "Erro relacionado ao Canal Seguro"},
    {12175,
     "Um ou mais erros foram encontrados no certificado Secure Sockets Layer (SSL) enviado pelo "
     "servidor"},
    {12184, "A resposta do servidor passou do tamanho permitido e foi recusada"},
    {12185,
     "O contexto para o certificado de cliente SSL não tem uma chave privada associada a ele. O "
     "certificado de cliente pode ter sido importado para o computador sem a chave privada"},
    {12186, "Falha ao obter a Chave Privada do Certificado para comunicação segura"},
};

}  // namespace

int32_t CodigoFalhaCurl(int curlCode) {
  for (const auto& m : kCurlParaCodigo)
    if (m.curl == curlCode) return m.codigo;
  return 12004;
}

int32_t CodigoCertificadoRecusado(long erroCadeia) {
  switch (erroCadeia) {
    case X509_V_OK: return 12038;  // the chain passed: the name did not
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID: return 12037;
    default: return 12045;
  }
}

long ErroCadeiaDaFalha(const std::string& textoCurl, long anotado) {
  if (textoCurl.find("certificate problem") == std::string::npos) return X509_V_OK;
  if (anotado != X509_V_OK && anotado != X509_V_ERR_HOSTNAME_MISMATCH && anotado != X509_V_ERR_IP_ADDRESS_MISMATCH)
    return anotado;
  if (textoCurl.find("has expired") != std::string::npos) return X509_V_ERR_CERT_HAS_EXPIRED;
  if (textoCurl.find("not yet valid") != std::string::npos) return X509_V_ERR_CERT_NOT_YET_VALID;
  return X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY;
}

bool VersaoTlsRecusada(const std::string& textoCurl) {
  // OpenSSL's reasons: the peer's alert, or its own refusal of the version
  // the peer offered.
  for (const char* motivo : {"protocol version", "unsupported protocol", "no protocols available",
                             "wrong version number", "version too low", "version too high"})
    if (textoCurl.find(motivo) != std::string::npos) return true;
  return false;
}

std::string TextoCodigoFalha(int32_t codigo) {
  for (const auto& t : kTextos)
    if (t.codigo == codigo) return t.texto;
  return {};
}

std::string TextoFalhaCurl(int curlCode) { return TextoCodigoFalha(CodigoFalhaCurl(curlCode)); }

}  // namespace platform
