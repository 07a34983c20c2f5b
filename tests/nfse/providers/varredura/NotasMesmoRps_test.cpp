// Two notes of one reply are two notes of the list, also when they share an
// RPS number: a services-taken consult returns the notes of many issuers,
// each numbering its RPS on its own, and one issuer may use one number in
// two series. Every class that reads several notes from one reply runs its
// operations (NotasDaLista.h) against a reply with two notes of two issuers
// from RPS 7 series A, and against one with two notes of one issuer from RPS
// 7 in series A and B: afterwards both notes are in the list, each with its
// own XML, its own saved file (where the class saves the notes it reads)
// and, where the class writes summary rows, its own row. Each class that
// consults the services taken runs that consult against a reply with note 15
// series A of two suppliers (the Itatiba case): two suppliers' notes of one
// number, each with its own file.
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

// Note 15 of two suppliers: a services-taken reply lists the notes of many
// suppliers, each numbering its notes on its own.
const TNotasLista& MesmoNumero() {
  static const TNotasLista notas{{"15", "7", "A", "33444555000166", "1001"}, {"15", "8", "A", "44555666000177", "2002"}};
  return notas;
}

// The note of the list of that number and issuer (as read, or as its XML
// names it), or nullptr.
const nfse::TNotaFiscal* NotaDoPrestador(nfse::TVORuNFSe& n, const TNotaLista& ANota) {
  for (int i = 0; i < n.NotasFiscais().Count(); ++i) {
    const nfse::TNotaFiscal& nota = n.NotasFiscais().Items(i);
    if (nota.NFSe().Numero == ANota.Numero &&
        (nota.NFSe().Prestador.IdentificacaoPrestador.CpfCnpj == ANota.Cnpj ||
         nota.XmlNfse().find(ANota.Cnpj) != std::string::npos))
      return &nota;
  }
  return nullptr;
}

// Each supplier's note in the list with its own XML and its own file, and
// its own summary row where the class writes them.
void ConferirMesmoNumero(testnfse::AmbienteDialeto& a, const TLinha& ALinha, const TNotasLista& ANotas) {
  const nfse::TNFSeWebserviceResponse& r = RespostaDaLetra(a.nfse, 'T');
  std::set<std::string> arquivos;
  for (const TNotaLista& n : ANotas) {
    SCOPED_TRACE("NFS-e " + n.Numero + " de " + n.Cnpj);
    const nfse::TNotaFiscal* nota = NotaDoPrestador(a.nfse, n);
    if (!nota) {
      ADD_FAILURE() << "nota perdida (" << a.nfse.NotasFiscais().Count() << " notas na lista); erros: "
                    << ::testing::PrintToString(testnfse::Linhas(r.Erros));
      continue;
    }
    for (const TNotaLista& outra : ANotas) {
      if (outra.Cnpj == n.Cnpj) continue;
      EXPECT_EQ(nota->XmlNfse().find(outra.Cnpj), std::string::npos) << "XML de outra nota: " << nota->XmlNfse();
      if (ALinha.Grava) {
        EXPECT_EQ(ConteudoDaNota(nota->NomeArq).find(outra.Cnpj), std::string::npos)
            << "o arquivo guarda a nota do outro prestador: " << nota->NomeArq;
      }
    }
    if (ALinha.Grava) {
      EXPECT_NE(ConteudoDaNota(nota->NomeArq).find(n.Cnpj), std::string::npos) << "arquivo: " << nota->NomeArq;
      EXPECT_TRUE(arquivos.insert(nota->NomeArq).second) << "o arquivo de outra nota: " << nota->NomeArq;
    }
  }
  if (ALinha.Grava && r.Resumos.Count() > 0) {
    std::set<std::string> dosResumos;
    for (int i = 0; i < r.Resumos.Count(); ++i)
      if (r.Resumos.Items(i).NumeroNota == ANotas.front().Numero && !r.Resumos.Items(i).NomeArq.empty())
        dosResumos.insert(r.Resumos.Items(i).NomeArq);
    if (!dosResumos.empty()) {
      EXPECT_EQ(dosResumos, arquivos) << "cada nota com a sua linha de resumo";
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
    if (AOperacao != 'T') return;
    SCOPED_TRACE("dois prestadores, mesmo número de NFS-e e série");
    if (ExecutarLista(a, ALinha, AOperacao, MesmoNumero())) ConferirMesmoNumero(a, ALinha, MesmoNumero());
  });
});

}  // namespace varredura_notas_mesmo_rps
