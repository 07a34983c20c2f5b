// Two notes of one reply are two notes of the list, also when they share an
// RPS number: a services-taken consult returns the notes of many issuers,
// each numbering its RPS on its own, and one issuer may use one number in
// two series. Every class that reads several notes from one reply runs its
// operations (NotasDaLista.h) against a reply with two notes of two issuers
// from RPS 7 series A, and against one with two notes of one issuer from RPS
// 7 in series A and B: afterwards both notes are in the list, each with its
// own XML, its own saved file (where the class saves the notes it reads)
// and, where the class writes summary rows, its own row.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "NotasDaLista.h"

namespace varredura_notas_mesmo_rps {

using namespace notas_da_lista;

const std::vector<std::pair<std::string, TNotasLista>>& Casos() {
  static const std::vector<std::pair<std::string, TNotasLista>> casos{
      {"dois prestadores, mesmo RPS e série",
       {{"7101", "7", "A", "11222333000181", "1001"}, {"7102", "7", "A", "44555666000172", "2002"}}},
      {"um prestador, mesmo número de RPS em duas séries",
       {{"7101", "7", "A", "11222333000181", "1001"}, {"7102", "7", "B", "11222333000181", "1001"}}},
  };
  return casos;
}

// Each note of the reply in the list with its own XML, file and summary
// row; the files are removed afterwards, so that the next operation's are
// its own.
void ConferirNotas(testnfse::AmbienteDialeto& a, const TLinha& ALinha, char AOperacao, const TNotasLista& ANotas) {
  const nfse::TNFSeWebserviceResponse& r = RespostaDaLetra(a.nfse, AOperacao);
  std::set<std::string> arquivos;
  for (const TNotaLista& n : ANotas) {
    SCOPED_TRACE("NFS-e " + n.Numero);
    const nfse::TNotaFiscal* nota = NotaDeNumero(a.nfse, n.Numero);
    if (!nota) {
      ADD_FAILURE() << "nota perdida (" << a.nfse.NotasFiscais().Count() << " notas na lista); erros: "
                    << ::testing::PrintToString(testnfse::Linhas(r.Erros));
      continue;
    }
    const std::string xml = nota->XmlNfse();
    EXPECT_NE(xml.find(n.Numero), std::string::npos) << xml;
    for (const TNotaLista& outra : ANotas)
      if (outra.Numero != n.Numero) {
        EXPECT_EQ(xml.find(outra.Numero), std::string::npos) << "XML de outra nota: " << xml;
      }
    if (ALinha.Grava) {
      EXPECT_NE(ConteudoDaNota(nota->NomeArq).find(n.Numero), std::string::npos) << "arquivo: " << nota->NomeArq;
      EXPECT_TRUE(arquivos.insert(nota->NomeArq).second) << "o arquivo de outra nota: " << nota->NomeArq;
    }
    if (r.Resumos.Count() == 0) continue;
    const nfse::TNFSeResumoCollectionItem* resumo = nullptr;
    for (int i = 0; i < r.Resumos.Count() && !resumo; ++i)
      if (r.Resumos.Items(i).NumeroNota == n.Numero) resumo = &r.Resumos.Items(i);
    if (!resumo) {
      ADD_FAILURE() << "nota sem linha de resumo";
      continue;
    }
    if (!resumo->NomeArq.empty()) {
      EXPECT_EQ(resumo->NomeArq, nota->NomeArq);
    }
  }
  for (const std::string& arquivo : arquivos) {
    std::error_code ec;
    std::filesystem::remove(arquivo, ec);
  }
}

TEST(VarreduraNotasMesmoRps, TabelaNomeiaCadaClasse) {
  std::vector<std::string> nomes;
  for (const TLinha& l : Tabela()) {
    nomes.push_back(l.Classe);
    EXPECT_NE(l.Operacoes.empty(), l.NaoSeAplica.empty()) << l.Classe << ": operações ou o motivo, um dos dois";
  }
  testnfse::ConferirTabelaDaVarredura(nomes);
}

NFSE_VARREDURA(NotasMesmoRps, [](const testnfse::TClasseVarrida& c) {
  VarrerOperacoes(c, [](testnfse::AmbienteDialeto& a, const TLinha& ALinha, char AOperacao) {
    for (const auto& [nome, notas] : Casos()) {
      SCOPED_TRACE(nome);
      if (ExecutarLista(a, ALinha, AOperacao, notas)) ConferirNotas(a, ALinha, AOperacao, notas);
    }
  });
});

}  // namespace varredura_notas_mesmo_rps
