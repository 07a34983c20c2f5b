#pragma once
// The reader of the distribution replies, shared by the NF-e and CT-e
// targets. The first byte chooses how the rest is used:
//   even  the rest is the SOAP reply as received: the result is cut out of
//         the envelope as the service does and read;
//   odd   the rest holds documents separated by 0xFF bytes; each piece's
//         first byte chooses the schema attribute, the compression (bits
//         4-5; bit 7 makes the ZIP one of several entries) and line breaks
//         in the Base64 text (bit 6), the remainder is the document. They are compressed, encoded and put in
//         a well-formed reply, so the fuzzer reaches the document readers
//         without having to find valid compressed data.
// Invariants: a docZip whose content decodes and inflates is never reported
// as an error (and one that does not is), unless the reply's documents
// together pass their limit; the documents we compressed are all read, with
// their NSU and without error; an item's XML carries the declaration; a file
// name comes only from digits and a fixed suffix; a document read, sent
// again alone, reads the same.
#include <string>
#include <string_view>

#include "Alvo.h"
#include "Compressao.h"
#include "dfe/core/Exceptions.h"
#include "dfe/nfe/Descompactacao.h"
#include "dfe/nfe/DistribuicaoComum.h"
#include "dfe/nfe/NSU.h"
#include "dfe/nfe/RetDistDFeInt.h"
#include "platform/Base64.h"

namespace fuzz {

inline void ExigirNomeSeguro(const std::string& nome) {
  if (nome.empty()) return;
  const std::size_t traco = nome.find('-');
  EXIGIR(traco != std::string::npos && traco > 0, "nome de arquivo sem dígitos: " + nome);
  for (std::size_t i = 0; i < traco; ++i) EXIGIR(nome[i] >= '0' && nome[i] <= '9', "nome com não dígitos: " + nome);
  EXIGIR(nome.find_first_of("/\\", traco) == std::string::npos, "nome com separador de pasta: " + nome);
}

// `interrompida`: the reading raised; the item it was reading then is left
// half-filled (not decoded), as the reader documents.
inline void VerificarItens(const dfe::TRetDistDFeInt& ret, bool interrompida) {
  std::size_t decodificados = 0;  // the reply's documents inflated so far
  for (int i = 0; i < ret.docZip.Count() - (interrompida ? 1 : 0); ++i) {
    const dfe::TdocZipCollectionItem& item = ret.docZip.Items(i);
    std::size_t tamanho = 0;
    bool inflou = true;
    try {
      tamanho = dfe::DecodificarDocZip(item.InfZip).size();
    } catch (const dfe::EVORuDFeException&) {
      inflou = false;
    }
    // A document within its own limit may still be refused when the
    // reply's documents together pass theirs.
    const bool somaPassou = decodificados + tamanho > dfe::kMaiorRespostaDescompactada;
    EXIGIR(inflou == item.Erro.empty() || (inflou && somaPassou),
           "docZip NSU " + item.NSU + ": erro [" + item.Erro + "]");
    if (item.Erro.empty()) decodificados += tamanho;
    if (!item.Erro.empty()) EXIGIR(item.XML.empty(), "documento ilegível com XML");
    if (!item.XML.empty()) EXIGIR(item.XML.rfind("<?xml ", 0) == 0, "XML do documento sem declaração");
    ExigirNomeSeguro(ret.tpDFe() == "NFe" ? dfe::NomeArquivoDocumentoNFe(item) : dfe::NomeArquivoDocumentoCTe(item));
  }
  (void)dfe::MontarMsgLogDistribuicao(ret);
  for (const std::string* nsu : {&ret.ultNSU, &ret.maxNSU}) {
    const auto lido = dfe::LerNSU(*nsu);
    if (lido) EXIGIR(dfe::FormatarNSU(*lido).size() == 15, "NSU formatado fora de 15 dígitos");
  }
}

inline std::string RespostaMontada(const std::string& tpDFe, const std::string& docZips) {
  const std::string ns = tpDFe == "NFe" ? "http://www.portalfiscal.inf.br/nfe" : "http://www.portalfiscal.inf.br/cte";
  return "<retDistDFeInt xmlns=\"" + ns +
         "\" versao=\"1.01\"><tpAmb>2</tpAmb><verAplic>1.7.6</verAplic><cStat>138</cStat><xMotivo>Documento(s)"
         " localizado(s)</xMotivo><dhResp>2024-05-10T14:03:00-03:00</dhResp><ultNSU>000000000000001</ultNSU>"
         "<maxNSU>000000000000009</maxNSU><loteDistDFeInt>" +
         docZips + "</loteDistDFeInt></retDistDFeInt>";
}

inline std::string DocZipMontado(int nsu, const std::string& schema, const std::string& base64) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "%015d", nsu);
  return "<docZip NSU=\"" + std::string(texto) + "\" schema=\"" + schema + "\">" + base64 + "</docZip>";
}

// A document read, sent again alone in a reply of its own, reads the same:
// the same XML, key and event.
inline void ExigirReleituraIgual(const dfe::TdocZipCollectionItem& item, const std::string& tpDFe) {
  if (item.XML.empty() || !item.Erro.empty()) return;
  dfe::TRetDistDFeInt ret(tpDFe);
  ret.Leitor().Arquivo = RespostaMontada(
      tpDFe, DocZipMontado(1, dfe::SchemaDFeToNome(item.schema).substr(3) + "_v1.00.xsd",
                           platform::EncodeBase64(Comprimir(item.XML, Formato::Gzip))));
  try {
    ret.LerXml();
  } catch (const dfe::EVORuException& e) {
    EXIGIR(false, std::string("o documento lido não se lê de novo sozinho: ") + e.what());
  }
  EXIGIR(ret.docZip.Count() == 1, "o documento lido não se lê de novo sozinho");
  const dfe::TdocZipCollectionItem& outra = ret.docZip.Items(0);
  EXIGIR(outra.XML == item.XML, "o XML lido de novo é outro");
  const bool evento = item.XML.find("<procEvento") != std::string::npos || item.XML.find("<resEvento") != std::string::npos;
  EXIGIR(evento || outra.resDFe.chDFe == item.resDFe.chDFe, "a chave lida de novo é outra");
  EXIGIR(outra.procEvento.Id == item.procEvento.Id && outra.procEvento.tpEvento == item.procEvento.tpEvento &&
             outra.procEvento.nSeqEvento == item.procEvento.nSeqEvento,
         "o evento lido de novo é outro");
}

inline const char* const kSchemasNFe[] = {"resNFe_v1.01.xsd", "procNFe_v4.00.xsd", "resEvento_v1.01.xsd",
                                          "procEventoNFe_v1.00.xsd"};
inline const char* const kSchemasCTe[] = {"procCTe_v4.00.xsd", "procCTeOS_v4.00.xsd", "procGTVe_v4.00.xsd",
                                          "procCTeSimp_v4.00.xsd", "procEventoCTe_v4.00.xsd"};

inline void FuzzDistribuicao(std::string_view dados, const std::string& tpDFe) {
  if (dados.empty()) return;
  const bool nfe = tpDFe == "NFe";
  const bool montada = (static_cast<unsigned char>(dados[0]) & 1) != 0;
  dados.remove_prefix(1);

  std::string resultado;
  int documentos = 0;
  if (!montada) {
    // As the service: the result is cut out of the envelope, then read
    // (LerResultadoDistribuicao decodes its character references).
    resultado = dfe::ExtrairResultadoSoap(dados, nfe ? std::initializer_list<std::string_view>{"nfeDistDFeInteresseResult",
                                                                                                 "nfeResultMsg"}
                                                     : std::initializer_list<std::string_view>{"cteDistDFeInteresseResult"});
  } else {
    std::string docZips;
    for (std::string_view parte : Partes(dados)) {
      if (parte.empty()) continue;
      const unsigned escolha = static_cast<unsigned char>(parte[0]);
      parte.remove_prefix(1);
      const std::string schema = nfe ? kSchemasNFe[escolha % 4] : kSchemasCTe[escolha % 5];
      std::string base64 = platform::EncodeBase64(Comprimir(parte, FormatoEscolhido(escolha >> 4, escolha & 0x80)));
      if (escolha & 0x40)  // some services break the Base64 text in lines
        for (std::size_t p = 76; p < base64.size(); p += 78) base64.insert(p, "\r\n");
      docZips += DocZipMontado(++documentos, schema, base64);
    }
    resultado = RespostaMontada(tpDFe, docZips);
  }

  dfe::TRetDistDFeInt ret(tpDFe);
  bool lido = false;
  bool falhou = false;
  try {
    lido = dfe::LerResultadoDistribuicao(resultado, ret);
  } catch (const dfe::EVORuException&) {
    falhou = true;  // a malformed date or an unknown schema ends the reading
  }
  if (montada) {
    EXIGIR(lido || falhou, "resposta montada não reconhecida");
    if (!falhou) EXIGIR(ret.docZip.Count() == documentos, "documentos perdidos na leitura");
    for (int i = 0; i < ret.docZip.Count(); ++i) {
      EXIGIR(ret.docZip.Items(i).Erro.empty(), "documento compactado por nós dado como erro: " + ret.docZip.Items(i).Erro);
      EXIGIR(dfe::LerNSU(ret.docZip.Items(i).NSU) == i + 1, "NSU lido errado");
    }
  }
  if (!falhou && !lido) EXIGIR(ret.docZip.Count() == 0 && ret.cStat == 0, "resposta não reconhecida com campos lidos");
  VerificarItens(ret, falhou);
  for (int i = 0; i < ret.docZip.Count() - (falhou ? 1 : 0); ++i) ExigirReleituraIgual(ret.docZip.Items(i), tpDFe);
}

}  // namespace fuzz
