// One note of a reply whose issue date cannot be read does not cost the
// others: every class that reads several notes from one reply runs its
// operations (NotasDaLista.h) against a reply with three notes, the middle
// one's date written in a form the class's reader refuses. The first and
// the third are read into the list and saved; an error row names the
// middle note and the value that could not be read. A layout whose notes
// carry no date, and a reader that takes a date it cannot read as none,
// read all three.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NotasDaLista.h"

namespace varredura_nota_ilegivel {

using namespace notas_da_lista;

const TNotasLista& Notas() {
  static const TNotasLista notas{{"7201", "21", "A", "11222333000181", "1001"},
                                 {"7202", "22", "A", "11222333000181", "1001", true},
                                 {"7203", "23", "A", "11222333000181", "1001"}};
  return notas;
}

// The first and the third note read (and saved, where the class saves its
// notes); the middle one too where nothing in it is unreadable to its class.
void ConferirNotas(testnfse::AmbienteDialeto& a, const TLinha& ALinha, char AOperacao) {
  if (!ExecutarLista(a, ALinha, AOperacao, Notas())) return;
  const nfse::TNFSeWebserviceResponse& r = RespostaDaLetra(a.nfse, AOperacao);
  const std::vector<std::string> erros = testnfse::Linhas(r.Erros);
  // A layout without dates, and a reader that takes an unreadable date as
  // none, read the middle note too.
  const bool lidaAssim = ALinha.Datas.Ilegivel.empty() || ALinha.DataToleravel;
  std::vector<std::string> lidas{"7201", "7203"};
  if (lidaAssim) lidas.insert(lidas.begin() + 1, "7202");
  for (const std::string& numero : lidas) {
    const nfse::TNotaFiscal* nota = NotaDeNumero(a.nfse, numero);
    if (!nota) {
      ADD_FAILURE() << "nota " << numero << " perdida; erros: " << ::testing::PrintToString(erros);
      continue;
    }
    if (ALinha.Grava) {
      EXPECT_NE(ConteudoDaNota(nota->NomeArq).find(numero), std::string::npos)
          << "nota " << numero << " não gravada: " << nota->NomeArq;
    }
  }
  if (lidaAssim) {
    EXPECT_EQ(erros, std::vector<std::string>{});
    return;
  }
  bool nomeada = false;
  for (int i = 0; i < r.Erros.Count(); ++i) {
    const std::string& d = r.Erros.Items(i).Descricao;
    nomeada = nomeada || (d.find("7202") != std::string::npos && d.find(ALinha.Datas.Ilegivel) != std::string::npos);
  }
  EXPECT_TRUE(nomeada) << "nenhuma linha de erro nomeia a nota 7202 e o valor \"" << ALinha.Datas.Ilegivel << "\": "
                       << ::testing::PrintToString(erros);
}

NFSE_VARREDURA(NotaIlegivel, [](const testnfse::TClasseVarrida& c) { VarrerOperacoes(c, &ConferirNotas); });

}  // namespace varredura_nota_ilegivel
