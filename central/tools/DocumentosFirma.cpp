/*
 * Builds the compact XML of authorised NF-e and CT-e, NF-e events and taken NFS-e by joining
 * strings, with no XML library. Small helpers wrap text in a tag, format moments in the local zone
 * and add the authorisation protocol block. XmlNFe and XmlCTe take their access key from
 * Nota::Chave, then reuse its first two digits as cUF and its last digit as cDV. Amounts come from
 * Nota::Valor and ItemNota::Total and are formatted through demo::Decimal. Text fields go into the
 * XML verbatim, with no escaping, so names and descriptions must hold no markup characters.
 */
#include "central/tools/DocumentosFirma.h"

#include <cmath>

#include "central/DemoDocuments.h"

namespace central::firma {

namespace {

using demo::Decimal;

const char* const kNsNFe = "http://www.portalfiscal.inf.br/nfe";
const char* const kNsCTe = "http://www.portalfiscal.inf.br/cte";

// Wraps text in a tag that has no attributes, with no escaping. For example, E("nNF", "12") gives
// <nNF>12</nNF>. Empty text still yields both tags.
std::string E(const char* tag, const std::string& texto) {
  return std::string("<") + tag + ">" + texto + "</" + tag + ">";
}

// Converts with the reentrant localtime_r in the process's local zone. The 40-byte buffer fits the
// patterns used in this file; the longest gives 19 characters.
std::string Formata(std::time_t t, const char* formato) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char texto[40];
  std::strftime(texto, sizeof texto, formato, &tm);
  return texto;
}

// The clock fields come from the local zone, but the -03:00 offset is fixed text added after them,
// not computed from that zone.
std::string DataHoraXml(std::time_t t) { return Formata(t, "%Y-%m-%dT%H:%M:%S") + "-03:00"; }

// The receipt time is five seconds after `quando`, so it falls after the emission it answers.
// grupo and campoChave switch the block between the NF-e form (protNFe/chNFe) and the CT-e form
// (protCTe/chCTe).
std::string Protocolo(const char* grupo, const char* campoChave, const std::string& chave, std::time_t quando,
                      const std::string& numero, const char* motivo) {
  return std::string("<") + grupo + " versao=\"4.00\"><infProt>" + E("tpAmb", "1") + E("verAplic", "SVRS2024") +
         E(campoChave, chave) + E("dhRecbto", DataHoraXml(quando + 5)) + E("nProt", numero) + E("cStat", "100") +
         E("xMotivo", motivo) + "</infProt></" + grupo + ">";
}

// Only the municipality code, city name and state are written; the layouts' street fields are left
// out.
std::string Endereco(const Participante& p) {
  return E("cMun", p.municipio) + E("xMun", p.cidade) + E("UF", p.uf);
}

}  // namespace

double ItemNota::Total() const { return demo::Centavos(quantidade * valorUnitario); }

// The model is one of the key's inputs, so the same numbers give different keys for model 55 and
// model 57.
std::string Nota::Chave() const {
  return demo::ChaveAcesso(emitente.uf, emissao, emitente.cnpj, modelo, serie, numero, codigoNumerico);
}

// A CT-e (model 57) takes valorPrestacao and ignores the items. Any other model sums the item
// totals, each already passed through Centavos, and passes the sum through Centavos again. With no
// items the sum is 0.
double Nota::Valor() const {
  if (modelo == 57) return demo::Centavos(valorPrestacao);
  double v = 0;
  for (const auto& i : itens) v += i.Total();
  return demo::Centavos(v);
}

// Uses a space separator and no offset, unlike DataHoraXml's T separator and fixed offset suffix.
std::string DataBanco(std::time_t t) { return Formata(t, "%Y-%m-%d %H:%M:%S"); }

// The ide group writes mod as the fixed text 55, while the key inside the Id and cDV comes from
// n.modelo.
std::string XmlNFe(const Nota& n) {
  const std::string chave = n.Chave();
  std::string ide = E("cUF", chave.substr(0, 2)) + E("natOp", "VENDA") + E("mod", "55") +
                    E("serie", std::to_string(n.serie)) + E("nNF", std::to_string(n.numero)) +
                    E("dhEmi", DataHoraXml(n.emissao)) + E("tpNF", "1") + E("tpEmis", "1") +
                    E("cDV", chave.substr(43)) + E("tpAmb", "1");
  // Each referenced key gets its own NFref group, placed after the other ide fields, in vector
  // order.
  for (const auto& r : n.referenciadas) ide += "<NFref>" + E("refNFe", r) + "</NFref>";
  std::string det;
  // Pre-incremented below, so the det numbering runs 1, 2, 3 in item order.
  int nItem = 0;
  for (const auto& i : n.itens) {
    std::string prod = E("cProd", i.codigo) + E("xProd", i.descricao) + E("NCM", i.ncm) + E("CFOP", i.cfop) +
                       E("uCom", "UN") + E("qCom", Decimal(i.quantidade, 4)) +
                       E("vUnCom", Decimal(i.valorUnitario, 4)) + E("vProd", Decimal(i.Total(), 2));
    // The buyer's order fields appear only when pedido is non-empty; itemPedido is written as a
    // plain integer.
    if (!i.pedido.empty()) prod += E("xPed", i.pedido) + E("nItemPed", std::to_string(i.itemPedido));
    det += "<det nItem=\"" + std::to_string(++nItem) + "\">" + E("prod", prod) + "</det>";
  }
  // The same note value fills both vProd and vNF, because no taxes, freight or discounts are
  // modelled.
  const std::string vNF = Decimal(n.Valor(), 2);
  const std::string inf =
      E("ide", ide) +
      E("emit", E("CNPJ", n.emitente.cnpj) + E("xNome", n.emitente.nome) + E("enderEmit", Endereco(n.emitente))) +
      E("dest", E("CNPJ", n.destinatario.cnpj) + E("xNome", n.destinatario.nome) +
                    E("enderDest", Endereco(n.destinatario))) +
      det + E("total", E("ICMSTot", E("vProd", vNF) + E("vNF", vNF))) + E("transp", E("modFrete", "9"));
  // The infNFe Id is "NFe" followed by the 44-digit key. The protocol block sits after NFe, inside
  // nfeProc.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"") + kNsNFe +
         "\" versao=\"4.00\"><NFe><infNFe Id=\"NFe" + chave + "\" versao=\"4.00\">" + inf + "</infNFe></NFe>" +
         Protocolo("protNFe", "chNFe", chave, n.emissao, n.protocolo, "Autorizado o uso da NF-e") + "</nfeProc>";
}

// The route's start is the issuer's municipality and its end is the recipient's. The issuer also
// fills the rem (sender) group.
std::string XmlCTe(const Nota& c) {
  const std::string chave = c.Chave();
  const std::string ide = E("cUF", chave.substr(0, 2)) + E("CFOP", "5353") + E("mod", "57") +
                          E("serie", std::to_string(c.serie)) + E("nCT", std::to_string(c.numero)) +
                          E("dhEmi", DataHoraXml(c.emissao)) + E("tpEmis", "1") + E("cDV", chave.substr(43)) +
                          E("tpAmb", "1") + E("modal", "01") + E("cMunIni", c.emitente.municipio) +
                          E("xMunIni", c.emitente.cidade) + E("UFIni", c.emitente.uf) +
                          E("cMunFim", c.destinatario.municipio) + E("xMunFim", c.destinatario.cidade) +
                          E("UFFim", c.destinatario.uf) + E("toma3", E("toma", "3"));
  // The same party fields are written under each role; only the name of the address tag changes.
  const auto parte = [](const Participante& p, const char* endereco) {
    return E("CNPJ", p.cnpj) + E("xNome", p.nome) + E(endereco, Endereco(p));
  };
  // vTPrest and vRec carry the same value.
  const std::string valor = Decimal(c.Valor(), 2);
  const std::string inf = E("ide", ide) + E("emit", parte(c.emitente, "enderEmit")) +
                          E("rem", parte(c.emitente, "enderReme")) + E("dest", parte(c.destinatario, "enderDest")) +
                          E("vPrest", E("vTPrest", valor) + E("vRec", valor));
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><cteProc xmlns=\"") + kNsCTe +
         "\" versao=\"4.00\"><CTe><infCte Id=\"CTe" + chave + "\" versao=\"4.00\">" + inf + "</infCte></CTe>" +
         Protocolo("protCTe", "chCTe", chave, c.emissao, c.protocolo, "Autorizado o uso do CT-e") + "</cteProc>";
}

std::string XmlEventoNFe(const std::string& chave, const std::string& autor, const std::string& codigo,
                         std::time_t quando, const std::string& protocolo) {
  // With codigo "210210", the Id is "ID", six code digits, the 44-digit key and "01", 54
  // characters in all. The trailing 01 matches nSeqEvento 1.
  const std::string id = "ID" + codigo + chave + "01";
  // The event and its return sit in one procEventoNFe. The return is registered two seconds after
  // the event time.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe xmlns=\"") + kNsNFe +
         "\" versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"" + id + "\">" + E("cOrgao", "91") +
         E("tpAmb", "1") + E("CNPJ", autor) + E("chNFe", chave) + E("dhEvento", DataHoraXml(quando)) +
         E("tpEvento", codigo) + E("nSeqEvento", "1") + E("verEvento", "1.00") +
         "</infEvento></evento><retEvento versao=\"1.00\"><infEvento>" + E("tpAmb", "1") + E("cStat", "135") +
         E("chNFe", chave) + E("tpEvento", codigo) + E("dhRegEvento", DataHoraXml(quando + 2)) +
         E("nProt", protocolo) + "</infEvento></retEvento></procEventoNFe>";
}

// DataEmissao uses the local clock with no offset. The single value fills BaseCalculo,
// ValorLiquidoNfse and ValorServicos.
std::string XmlNFSe(const Participante& prestador, const Participante& tomador, int numero,
                    const std::string& codigoVerificacao, std::time_t emissao, double valor) {
  const std::string v = Decimal(valor, 2);
  // Both parties are identified only by CNPJ, nested as CpfCnpj/Cnpj.
  const auto cnpj = [](const std::string& c) { return E("CpfCnpj", E("Cnpj", c)); };
  const std::string inf =
      E("Numero", std::to_string(numero)) + E("CodigoVerificacao", codigoVerificacao) +
      E("DataEmissao", Formata(emissao, "%Y-%m-%dT%H:%M:%S")) +
      E("ValoresNfse", E("BaseCalculo", v) + E("ValorLiquidoNfse", v)) +
      E("PrestadorServico", E("IdentificacaoPrestador", cnpj(prestador.cnpj)) + E("RazaoSocial", prestador.nome) +
                                E("Endereco", E("CodigoMunicipio", prestador.municipio) + E("Uf", prestador.uf))) +
      E("DeclaracaoPrestacaoServico",
        E("InfDeclaracaoPrestacaoServico",
          E("Servico", E("Valores", E("ValorServicos", v)) + E("ItemListaServico", "17.01") +
                           E("Discriminacao", "SERVICOS DE CONSULTORIA") +
                           E("CodigoMunicipio", prestador.municipio)) +
              E("TomadorServico", E("IdentificacaoTomador", cnpj(tomador.cnpj)) + E("RazaoSocial", tomador.nome))));
  // The InfNfse Id is "nfse" followed by the number, so it has no leading zeros.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CompNfse xmlns=\"http://www.abrasf.org.br/nfse.xsd\">"
         "<Nfse versao=\"2.02\"><InfNfse Id=\"nfse" +
         std::to_string(numero) + "\">" + inf + "</InfNfse></Nfse></CompNfse>";
}

}  // namespace central::firma
