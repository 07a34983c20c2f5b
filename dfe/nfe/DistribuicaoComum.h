#pragma once
// Pieces shared by the NF-e and CT-e distribution web services: the request
// text, the cutting of the result out of the SOAP reply, the log and error
// texts, and the names and folders of the documents of a reply.
#include <functional>
#include <initializer_list>
#include <vector>
#include <string>
#include <string_view>

#include "dfe/core/Configuracoes.h"
#include "dfe/core/pcnGerador.h"
#include "dfe/nfe/RetDistDFeInt.h"

namespace dfe {

inline constexpr std::string_view kMsgErroDistribuicao =
    "WebService Distribuição de DFe:\r\n- Inativo ou Inoperante tente novamente.";

// The family-dependent names of a distribution request.
struct TFamiliaDistribuicao {
  std::string_view tpDFe;         // "NFe" / "CTe"
  std::string_view nameSpace;     // namespace URI of the messages
  std::string_view tagGrupoMsg;   // "nfeDadosMsg" / "cteDadosMsg"
  std::string_view tagconsChDFe;  // "consChNFe" / "consChCTe"
  std::string_view tagchDFe;      // "chNFe" / "chCTe"
};

// The inputs of one request.
struct TPedidoDistribuicao {
  std::string versao;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taHomologacao;
  int32_t cUFAutor = 0;
  std::string CNPJCPF;
  std::string ultNSU;
  std::string NSU;
  std::string chave;
};

// The "distDFeInt" message. Throws EVORuDFeException "NSU inválido: [...]"
// when ultNSU or NSU is not a number: such a request is never sent (it
// would either be refused or, read as 0, restart the download).
std::string GerarMensagemDistribuicao(const TFamiliaDistribuicao& familia, const TPedidoDistribuicao& pedido,
                                      const TGeradorOpcoes& opcoes);

// The trimmed content of the first element of the reply whose local name is
// one of `nomes` (tried in order; names compared without regard to case,
// with or without a namespace prefix); empty when none is there.
std::string ExtrairResultadoSoap(std::string_view resposta, std::initializer_list<std::string_view> nomes);

// Reads the result text of a distribution reply (the content of the SOAP
// result element) into `ret`: its character references are decoded and the
// text is read by TRetDistDFeInt::LerXml, whose result is returned.
bool LerResultadoDistribuicao(std::string_view resultado, TRetDistDFeInt& ret);

// The log text of a reply.
std::string MontarMsgLogDistribuicao(const TRetDistDFeInt& ret);

// The decimal digits of a text.
std::string SomenteDigitos(std::string_view texto);

// The file name of a document of the reply: digits taken from the reply
// (key, event code, sequence) and a fixed suffix, so nothing in the reply can
// choose where the file goes. Empty when the schema is not one of the
// family's or the reply gives no digits for the name.
std::string NomeArquivoDocumentoNFe(const TdocZipCollectionItem& item);
std::string NomeArquivoDocumentoCTe(const TdocZipCollectionItem& item);

// True for the event documents of the families.
bool DocumentoDeEvento(TSchemaDFe schema);

// The folder of a document: the download folder of a note or CT-e, the
// download folder of an event for an event; dated by the document when
// porDataDoDocumento, else today.
std::string PastaDocumentoDistribuido(TArquivosConf& arquivos, const TdocZipCollectionItem& item,
                                      bool porDataDoDocumento);

class TVORuDFe;

// How a service names, lists and saves the documents of a reply.
struct TRegrasDocumentosDistribuicao {
  std::function<std::string(const TdocZipCollectionItem&)> NomeArquivo;
  std::function<std::string(const TdocZipCollectionItem&)> Pasta;
  bool ListaComPasta = true;  // the list holds full names, else file names
  bool Salvar = true;         // documents are saved
  bool SalvarEventos = true;  // event documents too
};

// Names every readable document of the reply (its NomeArq and the list),
// saves it through the component when the rules say so, and offers the
// error of every unreadable document to `log`. `nomeArq` ends as the name of
// the last document handled.
void NomearDocumentosDistribuidos(TRetDistDFeInt& ret, TVORuDFe& componente, const TRegrasDocumentosDistribuicao& regras,
                                  std::vector<std::string>& lista, std::string& nomeArq,
                                  const std::function<void(const std::string&)>& log);

// Folder and file joined by the path separator.
std::string JuntarCaminho(const std::string& pasta, const std::string& arquivo);

}  // namespace dfe
