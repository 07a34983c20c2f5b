#pragma once
// The documents of the scale check's made-up firm (central-gerar-firma,
// central-medir-firma): authorised NF-e and CT-e, NF-e events and taken
// NFS-e in compact XML. Each has the elements of its public layout that the
// stand-in's readers and renderers use (key, parties, items, totals,
// protocol), without signature, addresses beyond the municipality or
// optional groups, so that five years of a large firm fit on one disk.
#include <ctime>
#include <string>
#include <vector>

namespace central::firma {

struct Participante {
  std::string cnpj;  // 14 digits
  std::string nome;
  std::string uf;         // "SP"
  std::string municipio;  // IBGE code
  std::string cidade;
};

struct ItemNota {
  std::string codigo, descricao, ncm, cfop;
  double quantidade = 0, valorUnitario = 0;
  std::string pedido;  // the buyer's order, empty when none
  int itemPedido = 0;
  double Total() const;
};

struct Nota {
  Participante emitente, destinatario;
  int modelo = 55;  // 55 NF-e, 57 CT-e
  int numero = 0, serie = 1, codigoNumerico = 0;
  std::time_t emissao = 0;
  std::vector<ItemNota> itens;               // NF-e
  std::vector<std::string> referenciadas;    // NF-e: keys
  double valorPrestacao = 0;                 // CT-e
  std::string protocolo;                     // 15 digits
  std::string Chave() const;                 // 44 digits
  double Valor() const;                      // the note's total
};

std::string XmlNFe(const Nota& nota);
std::string XmlCTe(const Nota& cte);
// procEventoNFe of an event of the recipient `autor` on the note `chave`.
std::string XmlEventoNFe(const std::string& chave, const std::string& autor, const std::string& codigo,
                         std::time_t quando, const std::string& protocolo);
// A taken NFS-e in the ABRASF 2.02 form.
std::string XmlNFSe(const Participante& prestador, const Participante& tomador, int numero,
                    const std::string& codigoVerificacao, std::time_t emissao, double valor);

// "yyyy-mm-dd hh:nn:ss" of a moment, as the stand-in stores dates.
std::string DataBanco(std::time_t t);

}  // namespace central::firma
