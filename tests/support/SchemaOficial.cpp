/*
 * Builds the path of a schema under the source tree's Schemas folder and validates an XML text
 * against one with libxml2, returning the gathered messages. An empty result means the document is
 * valid.
 */
#include "support/SchemaOficial.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include "support/Caminhos.h"

namespace testsupport {

namespace {

// Appends each message straight after the previous one, with no separator.
template <typename Erro>
void JuntaErroDeSchema(void* destino, Erro* erro) {
  auto* texto = static_cast<std::string*>(destino);
  if (erro && erro->message) *texto += std::string(erro->message);
}

}  // namespace

std::string SchemaOficial(const std::string& pasta, const std::string& arquivo) {
  return std::string(TRELVANO_SOURCE_DIR) + "/resources/data/Schemas/" + pasta + "/" + arquivo;
}

std::string ErrosDeSchema(const std::string& xml, const std::string& xsd) {
  std::string erros;
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(xsd.c_str());
  // A parser context that could not be created gives no schema, and the schema's path is reported.
  xmlSchemaPtr schema = parser ? xmlSchemaParse(parser) : nullptr;
  if (!schema) {
    if (parser) xmlSchemaFreeParserCtxt(parser);
    return "schema não carregado: " + xsd;
  }
  // XML_PARSE_NONET keeps the parser from fetching anything over the network.
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "doc.xml", nullptr, XML_PARSE_NONET);
  if (!doc) {
    erros = "documento mal formado";
  } else {
    xmlSchemaValidCtxtPtr v = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(v, JuntaErroDeSchema, &erros);
    // A failed validation that reported no message still yields a non-empty result.
    if (xmlSchemaValidateDoc(v, doc) != 0 && erros.empty()) erros = "inválido";
    xmlSchemaFreeValidCtxt(v);
    xmlFreeDoc(doc);
  }
  xmlSchemaFree(schema);
  xmlSchemaFreeParserCtxt(parser);
  return erros;
}

}  // namespace testsupport
