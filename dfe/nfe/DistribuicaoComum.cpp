/*
 * Shared steps of the NF-e and CT-e distribution services. GerarMensagemDistribuicao checks the
 * NSUs and fills a TDistDFeInt. ExtrairResultadoSoap finds the result element by scanning the SOAP
 * text, and LerResultadoDistribuicao decodes and reads it into a TRetDistDFeInt.
 * NomearDocumentosDistribuidos then walks the reply's documents. It names each one through the
 * rule functions the caller supplies, such as NomeArquivoDocumentoNFe and
 * PastaDocumentoDistribuido, and saves it through the component.
 */
#include "dfe/nfe/DistribuicaoComum.h"

#include <cstdio>
#include <filesystem>

#include "dfe/core/VORuDFe.h"
#include "dfe/nfe/DistDFeInt.h"
#include "dfe/nfe/NSU.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace dfe {

namespace {

// The preferred separator only: on a platform that prefers another, a folder ending in '/' still
// gets a separator appended.
constexpr char kSep = static_cast<char>(std::filesystem::path::preferred_separator);

// ASCII only; bytes of accented letters are left as they are, so they end a name in the scan
// below.
char Minuscula(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool CaractereDeNome(char c) {
  c = Minuscula(c);
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

// Position just after the start tag of the first element `nome` (lower
// case; any prefix; letters compared without regard to case) in the text,
// and the tag's qualified name in lower case; npos when none.
std::size_t InicioDoConteudo(std::string_view texto, std::string_view nome, std::string& qualificado, bool& vazio) {
  // Each '<' is tried as a possible start tag; the name run and an optional prefix run are
  // measured before comparing.
  std::size_t p = 0;
  while ((p = texto.find('<', p)) != std::string_view::npos) {
    std::size_t q = p + 1;
    while (q < texto.size() && CaractereDeNome(texto[q])) ++q;
    // Without a colon the local name starts right after '<'; with one, the run before it is the
    // prefix and the local name follows.
    std::size_t local = p + 1;
    if (q < texto.size() && texto[q] == ':') {
      local = q + 1;
      q = local;
      while (q < texto.size() && CaractereDeNome(texto[q])) ++q;
    }
    // Example, searching "retdistdfeint" in "<ns:retDistDFeInt versao=...>": the prefix run stops
    // at ':', the local run stops at the space, and the lengths match. The texts match without
    // regard to case, and the space is an accepted end, so qualificado becomes "ns:retdistdfeint".
    if (q - local == nome.size() && q < texto.size() && platform::SameText(texto.substr(local, q - local), nome) &&
        (texto[q] == '>' || texto[q] == '/' || texto[q] == ' ' || texto[q] == '\t' || texto[q] == '\r' ||
         texto[q] == '\n')) {
      // A matching tag with no closing '>' ends the whole search rather than trying later '<'.
      const std::size_t fim = texto.find('>', q);
      if (fim == std::string_view::npos) return std::string_view::npos;
      qualificado = platform::LowerCase(texto.substr(p + 1, q - p - 1));
      // vazio marks a self-closed "<x/>", which has no content for the caller to cut.
      vazio = texto[fim - 1] == '/';
      return fim + 1;
    }
    // Moving one past '<' lets end tags, comments and other names be skipped without special
    // cases.
    ++p;
  }
  return std::string_view::npos;
}

}  // namespace

std::string GerarMensagemDistribuicao(const TFamiliaDistribuicao& familia, const TPedidoDistribuicao& pedido,
                                      const TGeradorOpcoes& opcoes) {
  // The converted values are discarded; these calls are here for their failure on a text that is
  // not a number, so such a request is never written.
  NSUParaInteiro(pedido.ultNSU);
  NSUParaInteiro(pedido.NSU);
  TDistDFeInt d(pedido.versao, "xmlns=\"" + std::string(familia.nameSpace) + "\"", std::string(familia.tagGrupoMsg),
                std::string(familia.tagconsChDFe), std::string(familia.tagchDFe), true);
  d.tpAmb = pedido.tpAmb;
  d.cUFAutor = pedido.cUFAutor;
  d.CNPJCPF = pedido.CNPJCPF;
  // Trimmed here so that an NSU or key made only of blanks counts as not set when GerarXML picks
  // the query group.
  d.ultNSU = platform::Trim(pedido.ultNSU);
  d.NSU = platform::Trim(pedido.NSU);
  d.Chave = platform::Trim(pedido.chave);
  d.Gerador().Opcoes = opcoes;
  d.GerarXML();  // alerts never stop the request
  return d.Gerador().ArquivoFormatoXML;
}

std::string ExtrairResultadoSoap(std::string_view resposta, std::initializer_list<std::string_view> nomes) {
  for (std::string_view nome : nomes) {
    std::string qualificado;
    bool vazio = false;
    const std::size_t de = InicioDoConteudo(resposta, platform::LowerCase(nome), qualificado, vazio);
    if (de == std::string_view::npos || vazio) continue;
    // The end tag is sought with the start tag's own prefix, from the content's start; an empty
    // element or one without an end moves on to the next name.
    const std::size_t ate = platform::FindText(resposta, "</" + qualificado, de);
    if (ate == std::string_view::npos) continue;
    const std::string_view conteudo = platform::TrimmedView(resposta.substr(de, ate - de));
    // Content made only of whitespace also falls through to the next name.
    if (!conteudo.empty()) return std::string(conteudo);
  }
  return {};
}

bool LerResultadoDistribuicao(std::string_view resultado, TRetDistDFeInt& ret) {
  // Character references in the result are decoded before reading, so escaped markup becomes XML
  // the reader can parse.
  ret.Leitor().Arquivo = DecodificarTextoXML(resultado);
  return ret.LerXml();
}

std::string MontarMsgLogDistribuicao(const TRetDistDFeInt& ret) {
  // A reply with no dhResp shows an empty time instead of formatting the zero date.
  const std::string dhResp = ret.dhResp == 0 ? "" : platform::FormatDateTime("dd/mm/yyyy hh:nn:ss", ret.dhResp);
  return "Versão Layout: " + ret.versao + " \r\nAmbiente: " + TipoAmbienteToTexto(ret.tpAmb) +
         " \r\nVersão Aplicativo: " + ret.verAplic + " \r\nStatus Código: " + std::to_string(ret.cStat) +
         " \r\nStatus Descrição: " + ret.xMotivo + " \r\nResposta: " + dhResp + " \r\nÚltimo NSU: " + ret.ultNSU +
         " \r\nMáximo NSU: " + ret.maxNSU + " \r\n";
}

std::string SomenteDigitos(std::string_view texto) {
  std::string r;
  for (char c : texto)
    if (c >= '0' && c <= '9') r += c;
  return r;
}

namespace {
// Keeps the name empty when no digits were found, so the suffix alone never becomes a file name.
std::string ComSufixo(const std::string& digitos, std::string_view sufixo) {
  return digitos.empty() ? std::string() : digitos + std::string(sufixo);
}
}  // namespace

std::string NomeArquivoDocumentoNFe(const TdocZipCollectionItem& item) {
  switch (item.schema) {
    case TSchemaDFe::schresNFe: return ComSufixo(SomenteDigitos(item.resDFe.chDFe), "-resNFe.xml");
    case TSchemaDFe::schprocNFe: return ComSufixo(SomenteDigitos(item.resDFe.chDFe), "-nfe.xml");
    case TSchemaDFe::schresEvento: {
      // The name is the event code, then the key, then a two-digit sequence (1 gives "01"). The
      // whole is filtered to digits again, so any non-digit in the code drops out.
      const std::string chave = SomenteDigitos(item.resEvento.chDFe);
      if (chave.empty()) return {};
      char seq[16];
      std::snprintf(seq, sizeof seq, "%.2d", static_cast<int>(item.resEvento.nSeqEvento));
      return ComSufixo(SomenteDigitos(TpEventoToCodigo(item.resEvento.tpEvento) + chave + seq),
                       "-resEventoNFe.xml");
    }
    // Only the Id's digits are kept, so any letters around the number drop out of the name.
    case TSchemaDFe::schprocEventoNFe: return ComSufixo(SomenteDigitos(item.procEvento.Id), "-procEventoNFe.xml");
    default: return {};
  }
}

std::string NomeArquivoDocumentoCTe(const TdocZipCollectionItem& item) {
  switch (item.schema) {
    case TSchemaDFe::schprocCTe:
    case TSchemaDFe::schprocCTeOS:
    case TSchemaDFe::schprocGTVe:
    case TSchemaDFe::schprocCTeSimp: return ComSufixo(SomenteDigitos(item.resDFe.chDFe), "-cte.xml");
    case TSchemaDFe::schprocEventoCTe: return ComSufixo(SomenteDigitos(item.procEvento.Id), "-procEventoCTe.xml");
    default: return {};
  }
}

bool DocumentoDeEvento(TSchemaDFe schema) {
  return schema == TSchemaDFe::schresEvento || schema == TSchemaDFe::schprocEventoNFe ||
         schema == TSchemaDFe::schprocEventoCTe;
}

std::string PastaDocumentoDistribuido(TArquivosConf& arquivos, const TdocZipCollectionItem& item,
                                      bool porDataDoDocumento) {
  // The date is the first nonzero of the summary's emission, the summary event's time and the
  // processed event's time; it stays 0 when porDataDoDocumento is false or all are unset.
  platform::TDateTime data = 0;
  if (porDataDoDocumento) {
    data = item.resDFe.dhEmi;
    if (data == 0) data = item.resEvento.dhEvento;
    if (data == 0) data = item.procEvento.dhEvento;
  }
  // Events take their type and author from their own record, while the name and IE still come from
  // resDFe.
  if (item.schema == TSchemaDFe::schresEvento)
    return arquivos.GetPathDownloadEvento(item.resEvento.tpEvento, item.resDFe.xNome, item.resEvento.CNPJCPF,
                                          item.resDFe.IE, data);
  if (item.schema == TSchemaDFe::schprocEventoNFe || item.schema == TSchemaDFe::schprocEventoCTe)
    return arquivos.GetPathDownloadEvento(item.procEvento.tpEvento, item.resDFe.xNome, item.procEvento.CNPJ,
                                          item.resDFe.IE, data);
  return arquivos.GetPathDownload(item.resDFe.xNome, item.resDFe.CNPJCPF, item.resDFe.IE, data);
}

void NomearDocumentosDistribuidos(TRetDistDFeInt& ret, TVORuDFe& componente, const TRegrasDocumentosDistribuicao& regras,
                                  std::vector<std::string>& lista, std::string& nomeArq,
                                  const std::function<void(const std::string&)>& log) {
  for (int i = 0; i < ret.docZip.Count(); ++i) {
    TdocZipCollectionItem& item = ret.docZip.Items(i);
    // A document with Erro is only logged, and one with no XML is skipped silently; neither
    // touches nomeArq or the list.
    if (!item.Erro.empty()) {
      log(item.Erro);
      continue;
    }
    if (item.XML.empty()) continue;

    const std::string nome = regras.NomeArquivo(item);
    const std::string pasta = regras.Pasta(item);
    // nomeArq is overwritten for each document reaching here, and cleared when its name is empty,
    // so after the loop it belongs to the last such document.
    nomeArq = nome.empty() ? std::string() : JuntarCaminho(pasta, nome);
    item.NomeArq = nomeArq;
    if (nome.empty()) continue;
    lista.push_back(regras.ListaComPasta ? nomeArq : nome);
    // Event documents are still listed when SalvarEventos is false; they are only not saved.
    if (regras.Salvar && (regras.SalvarEventos || !DocumentoDeEvento(item.schema)))
      componente.Gravar(nome, item.XML, pasta, true);
  }
}

std::string JuntarCaminho(const std::string& pasta, const std::string& arquivo) {
  // An empty folder yields the bare file name, and a folder ending in the separator is not given a
  // second one. For example, "dir" and "x.xml" give "dir", the separator, then "x.xml".
  if (pasta.empty() || pasta.back() == kSep) return pasta + arquivo;
  return pasta + kSep + arquivo;
}

}  // namespace dfe
