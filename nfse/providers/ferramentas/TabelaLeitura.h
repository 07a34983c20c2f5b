#pragma once
// The own-layout reader table: a note's element (or member) paths mapped to
// the fields of the note model, each read as its kind. A reader of an own
// layout lists its plain fields in such a table and writes code only for
// what has logic (codes through the provider's conversions, values derived
// from others, fields that depend on one another).
//
//   const TTabelaLeitura<TNFSe> kNota{
//       {"numero", NFSE_CAMPO(Numero)},
//       {"data_fato", NFSE_CAMPO(Competencia), tcDatVcto},
//       {"valores/valor_total", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe2},
//       {"cpfcnpj", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj), tcStr, &util::Digitos},
//   };
//   LerCampos(no, NFSe(), kNota);          // an XML element: paths of child elements
//   LerCampos(&objeto, NFSe(), kNota);     // a JSON object: paths of members
//
// Every path is read below the node given; a missing element or member
// reads as the kind's empty value (an empty text, 0, no date) and is stored
// all the same, while a missing node (nullptr) stores nothing. Elements are
// found by local name (any namespace prefix), first match; texts are
// trimmed; the kinds are those of the DF-e typed reads (XmlReader.h), whose
// failures (a text that is no date) raise.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "dfe/core/ValorCampo.h"
#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlTipos.h"
#include "nfse/framework/JsonNFSe.h"
#include "nfse/framework/NFSe.h"

// The field of a row: NFSE_CAMPO(Servico.Valores.ValorIr) is the function
// that gives that field of the target (a text, a number or date, an integer).
#define NFSE_CAMPO(membro) [](auto& alvo) -> auto& { return alvo.membro; }

namespace nfse::leitura {

// A change of the text read, before its kind is read (digits only, a code
// converted).
using TAjusteLeitura = std::string (*)(std::string_view);

template <class Alvo>
using TDestinoLeitura = std::variant<std::string& (*)(Alvo&), double& (*)(Alvo&), int& (*)(Alvo&)>;

template <class Alvo>
struct TCampoLeitura {
  template <class F>
  TCampoLeitura(std::string ACaminho, F ACampo, dfe::TVORuTipoCampo ATipo = dfe::TVORuTipoCampo::tcStr,
                TAjusteLeitura AAjuste = nullptr)
      : Caminho(std::move(ACaminho)),
        Destino(static_cast<std::remove_cvref_t<decltype(ACampo(std::declval<Alvo&>()))>& (*)(Alvo&)>(ACampo)),
        Tipo(ATipo),
        Ajuste(AAjuste) {}

  std::string Caminho;  // "grupo/elemento"
  TDestinoLeitura<Alvo> Destino;
  dfe::TVORuTipoCampo Tipo;
  TAjusteLeitura Ajuste;
};

template <class Alvo>
using TTabelaLeitura = std::vector<TCampoLeitura<Alvo>>;

// The value at a path, read as its kind (after the text's adjustment).
dfe::TValorCampo ValorDoCampo(const dfe::TVORuXmlNode& ANo, std::string_view ACaminho, dfe::TVORuTipoCampo ATipo,
                              TAjusteLeitura AAjuste);
dfe::TValorCampo ValorDoCampo(const json::TJson& AObjeto, std::string_view ACaminho, dfe::TVORuTipoCampo ATipo,
                              TAjusteLeitura AAjuste);

// Reads the rows of the table below the node into the target.
template <class Origem, class Alvo>
void LerCampos(const Origem* AOrigem, Alvo& AAlvo, const TTabelaLeitura<Alvo>& ATabela) {
  if (!AOrigem) return;
  for (const TCampoLeitura<Alvo>& campo : ATabela) {
    const dfe::TValorCampo valor = ValorDoCampo(*AOrigem, campo.Caminho, campo.Tipo, campo.Ajuste);
    std::visit(
        [&](auto destino) {
          auto& alvo = destino(AAlvo);
          using T = std::remove_cvref_t<decltype(alvo)>;
          if constexpr (std::is_same_v<T, std::string>)
            alvo = valor.AsString();
          else if constexpr (std::is_same_v<T, double>)
            alvo = valor.AsFloat();
          else
            alvo = static_cast<int>(valor.AsInteger());
        },
        campo.Destino);
  }
}

// The totals a note's values imply: the federal withholdings (PIS, COFINS,
// INSS, IR, CSLL), the net value (the services less the withholdings,
// deductions, discounts and the withheld ISS; kept as read with
// ALiquido false) and the note's total (the services less the discounts).
void CalcularTotais(TValores& AValores, bool ALiquido = true);

}  // namespace nfse::leitura
