#pragma once
// Documents a company receives, written by us in the public layouts with the
// groups the central server integrates: an authorised NF-e 4.00 with items,
// a referenced note and complementary information, and an authorised CT-e
// whose taker is its recipient. Header-only.
#include <string>
#include <vector>

#include "fakes/FakeDistribuicao.h"
#include "platform/Text.h"

namespace testsupport {

struct ItemNFe {
  std::string codigo, descricao, quantidade, unitario, total, cfop;
  std::string pedido;  // the buyer's purchase order ("": none)
};

inline const std::vector<ItemNFe>& ItensDeExemplo() {
  static const std::vector<ItemNFe> itens = {
      {"AR-5KG", "ARROZ BRANCO TIPO 1 PACOTE 5 KG", "20.0000", "142.5000", "2850.00", "5102", "PC-77"},
      {"FJ-1KG", "FEIJAO CARIOCA TIPO 1 PACOTE 1 KG", "5.0000", "93.6000", "468.00", "5102", ""}};
  return itens;
}

// nfeProc of a 44-digit key (the issuer's CNPJ and the number come from it)
// addressed to `cnpjDestinatario`, issued at `dhEmi` ("2025-05-03T08:15:00-03:00").
inline std::string NFeProcComItens(const std::string& chave, const std::string& cnpjDestinatario,
                                   const std::string& dhEmi, const std::vector<ItemNFe>& itens = ItensDeExemplo(),
                                   const std::string& referenciada = {}, const std::string& cStat = "100") {
  std::string det;
  int n = 0;
  for (const auto& i : itens) {
    const std::string item = std::to_string(++n);
    det += "<det nItem=\"" + item + "\"><prod><cProd>" + i.codigo + "</cProd><cEAN>SEM GTIN</cEAN><xProd>" +
           i.descricao + "</xProd><NCM>10063021</NCM><CFOP>" + i.cfop + "</CFOP><uCom>FD</uCom><qCom>" + i.quantidade +
           "</qCom><vUnCom>" + i.unitario + "</vUnCom><vProd>" + i.total + "</vProd><indTot>1</indTot>" +
           (i.pedido.empty() ? std::string() : "<xPed>" + i.pedido + "</xPed><nItemPed>" + item + "</nItemPed>") +
           "</prod></det>";
  }
  return "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe" + chave +
         "\" versao=\"4.00\"><ide><cUF>" + chave.substr(0, 2) + "</cUF><natOp>VENDA</natOp><mod>55</mod><serie>" +
         std::to_string(std::stoi(chave.substr(22, 3))) + "</serie><nNF>" +
         std::to_string(std::stoi(chave.substr(25, 9))) + "</nNF><dhEmi>" + dhEmi + "</dhEmi><tpNF>1</tpNF>" +
         (referenciada.empty() ? std::string() : "<NFref><refNFe>" + referenciada + "</refNFe></NFref>") +
         "</ide><emit><CNPJ>" + chave.substr(6, 14) +
         "</CNPJ><xNome>DISTRIBUIDORA CAPIXABA DE ALIMENTOS LTDA</xNome></emit><dest><CNPJ>" + cnpjDestinatario +
         "</CNPJ></dest>" + det +
         "<total><ICMSTot><vProd>3318.00</vProd><vNF>3318.00</vNF></ICMSTot></total><infAdic><infCpl>Pedido "
         "PC-77.</infCpl></infAdic></infNFe></NFe><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><chNFe>" +
         chave + "</chNFe><dhRecbto>" + dhEmi + "</dhRecbto><nProt>135250000000001</nProt><cStat>" + cStat +
         "</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>";
}

// cteProc of the carrier `cnpjEmitente` (series 2, number 1234) whose taker
// (toma3 = 3) is its recipient `cnpjDestinatario`.
inline std::string CTeProcTomador(const std::string& chave, const std::string& cnpjEmitente, const std::string& nome,
                                  const std::string& cnpjDestinatario) {
  std::string xml = fakes::XmlCTeProc(chave, cnpjEmitente, nome);
  xml = platform::ReplaceAll(xml, "</dhEmi></ide>", "</dhEmi><toma3><toma>3</toma></toma3></ide>");
  xml = platform::ReplaceAll(xml, "<mod>57</mod>", "<mod>57</mod><serie>2</serie><nCT>1234</nCT>");
  return platform::ReplaceAll(xml, "</emit>", "</emit><dest><CNPJ>" + cnpjDestinatario + "</CNPJ></dest>");
}

}  // namespace testsupport
