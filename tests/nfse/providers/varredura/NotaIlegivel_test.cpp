// One note of a reply whose issue date cannot be read does not cost the
// others: every class that reads several notes from one reply runs its
// operations (NotasDaLista.h) against a reply with three notes, the middle
// one's date written in a form the class's reader refuses. The first and
// the third are read into the list and saved; an error row names the
// middle note and the value that could not be read. A layout whose notes
// carry no date, and a reader that takes a date it cannot read as none,
// read all three.
//
// And no date a layout may write costs a note: where its dates are xsd:date
// or xsd:dateTime values, the same operations get a reply whose notes write
// their dates in every lexical form of those (a zone after the date or the
// time, fractional seconds of any length); each note is read, without an
// error row, its dates the day (and the time, where the reader keeps one)
// as written.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NotasDaLista.h"
#include "platform/DateTime.h"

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

// A date as xsd writes it and the moment it stands for, as written (the
// zone not applied).
struct TDataXsd {
  std::string Texto;
  platform::TDateTime Valor;
};
const std::vector<TDataXsd>& DatasXsd() {
  using platform::EncodeDate;
  using platform::EncodeDateTime;
  static const std::vector<TDataXsd> datas{
      {"2016-08-12", EncodeDate(2016, 8, 12)},
      {"2016-08-12Z", EncodeDate(2016, 8, 12)},
      {"2016-08-12-03:00", EncodeDate(2016, 8, 12)},
      {"2016-08-12+00:00", EncodeDate(2016, 8, 12)},
      {"2016-08-12T10:20:30", EncodeDateTime(2016, 8, 12, 10, 20, 30)},
      {"2016-08-12T10:20:30Z", EncodeDateTime(2016, 8, 12, 10, 20, 30)},
      {"2016-08-12T10:20:30-03:00", EncodeDateTime(2016, 8, 12, 10, 20, 30)},
      {"2016-08-12T10:20:30+14:00", EncodeDateTime(2016, 8, 12, 10, 20, 30)},
      {"2016-08-12T10:20:30.5", EncodeDateTime(2016, 8, 12, 10, 20, 30, 500)},
      {"2016-08-12T10:20:30.1234567-03:00", EncodeDateTime(2016, 8, 12, 10, 20, 30, 123)},
  };
  return datas;
}

// A date read as the one written: the day, with the time written or none
// (a reader of the day alone); 0 where the reader reads no such date.
bool ComoEscrita(platform::TDateTime ALida, const TDataXsd& AEscrita, bool APodeFaltar) {
  if (ALida == 0) return APodeFaltar;
  if (std::floor(ALida) != std::floor(AEscrita.Valor)) return false;
  return ALida == std::floor(ALida) || std::fabs(ALida - AEscrita.Valor) < 0.5 / platform::MSecsPerDay;
}

void ConferirDatasXsd(testnfse::AmbienteDialeto& a, const TLinha& ALinha, char AOperacao) {
  TNotasLista notas;
  for (std::size_t i = 0; i < DatasXsd().size(); ++i)
    notas.push_back({.Numero = std::to_string(7301 + i), .Rps = std::to_string(31 + i), .Serie = "A",
                     .Cnpj = "11222333000181", .InscricaoMunicipal = "1001", .Data = DatasXsd()[i].Texto});
  if (!ExecutarLista(a, ALinha, AOperacao, notas)) return;
  const std::vector<std::string> erros = testnfse::Linhas(RespostaDaLetra(a.nfse, AOperacao).Erros);
  // A reader that keeps the issue date of a note reads it for every form:
  // the plain date-time (the fifth form) tells whether this one does.
  const nfse::TNotaFiscal* simples = NotaDeNumero(a.nfse, notas[4].Numero);
  const bool leEmissao = simples && simples->NFSe().DataEmissao != 0;
  for (std::size_t i = 0; i < notas.size(); ++i) {
    const TDataXsd& data = DatasXsd()[i];
    SCOPED_TRACE("data " + data.Texto);
    for (const std::string& e : erros) {
      EXPECT_TRUE(e.find(notas[i].Numero) == std::string::npos && e.find(data.Texto) == std::string::npos)
          << "erro da nota: " << e;
    }
    const nfse::TNotaFiscal* nota = NotaDeNumero(a.nfse, notas[i].Numero);
    if (!nota) {
      ADD_FAILURE() << "nota " << notas[i].Numero << " perdida";
      continue;
    }
    const nfse::TNFSe& n = nota->NFSe();
    const auto texto = [](platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", d); };
    EXPECT_TRUE(ComoEscrita(n.DataEmissao, data, !leEmissao)) << "emissão lida " << texto(n.DataEmissao);
    EXPECT_TRUE(ComoEscrita(n.Competencia, data, true)) << "competência lida " << texto(n.Competencia);
    EXPECT_TRUE(ComoEscrita(n.DataEmissaoRps, data, true)) << "emissão do RPS lida " << texto(n.DataEmissaoRps);
  }
}

NFSE_VARREDURA(DatasXsd, [](const testnfse::TClasseVarrida& c) {
  const TLinha* linha = LinhaDe(c.Classe);
  ASSERT_TRUE(linha) << "classe sem linha na tabela";
  if (linha->Datas.Xsd) VarrerOperacoes(c, &ConferirDatasXsd);
});

}  // namespace varredura_nota_ilegivel
