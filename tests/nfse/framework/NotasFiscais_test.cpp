#include "nfse/framework/NotasFiscais.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "dfe/core/VORuDFe.h"
#include "dfe/core/XmlDocument.h"
#include "nfse/framework/Exceptions.h"
#include "platform/Codepage.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace nfse {
namespace {

namespace fs = std::filesystem;

// A reader that takes the note number, RPS number and series and the
// issuer's document from the tags of the same names; a document whose root is
// "CompNfse" or "Nfse" is a note, "Espelho" a mirror, anything else an RPS.
// A text holding "ilegivel" cannot be read.
class TProvedorTeste : public IVORuNFSeProviderNotas {
 public:
  bool LerXML(const std::string& aXML, TNFSe& aNFSe, TtpXML& ATipo, std::string& aXmlTratado) override {
    ++leituras;
    if (aXML.find("ilegivel") != std::string::npos) throw dfe::EVORuDFeException("XML ilegível");
    aNFSe.Clear();
    aNFSe.Numero = ExtrairTagXml(aXML, "Numero", false, true);
    aNFSe.IdentificacaoRps.Numero = ExtrairTagXml(aXML, "NumeroRps", false, true);
    aNFSe.IdentificacaoRps.Serie = ExtrairTagXml(aXML, "Serie", false, true);
    aNFSe.Prestador.IdentificacaoPrestador.CpfCnpj = ExtrairTagXml(aXML, "Cnpj", false, true);
    if (aXML.rfind("<CompNfse", 0) == 0 || aXML.rfind("<Nfse", 0) == 0)
      ATipo = TtpXML::txmlNFSe;
    else if (aXML.rfind("<Espelho", 0) == 0)
      ATipo = TtpXML::txmlEspelho;
    aXmlTratado = aXML;
    return true;
  }
  bool GerarXml(TNFSe& aNFSe, std::string& aXml, std::string& aAlerts) override {
    aXml = "<Rps><NumeroRps>" + aNFSe.IdentificacaoRps.Numero + "</NumeroRps></Rps>";
    aAlerts = "alerta";
    return true;
  }
  int leituras = 0;
};

// The NFS-e component as the notes list sees it.
class TComponenteTeste : public dfe::TVORuDFe, public IVORuNFSeDonoNotas {
 public:
  IVORuNFSeProviderNotas* ProviderNotas() override { return comProvedor ? &provedor : nullptr; }
  std::string GetNumID(const TNFSe& n) override {
    return n.Numero.empty() ? n.IdentificacaoRps.Numero + n.IdentificacaoRps.Serie : n.Numero;
  }
  std::string GetPathRPS(TDateTime, const std::string& cnpj, const std::string&) override {
    return pastaRps + "/" + cnpj;
  }
  bool EmissaoPathNFSe() override { return false; }

  TProvedorTeste provedor;
  bool comProvedor = true;
  std::string pastaRps;
};

class NotasFiscais : public ::testing::Test {
 protected:
  TComponenteTeste componente;
  TNotasFiscais notas{&componente};

  TNotaFiscal& Nota(const std::string& numero, const std::string& rps, const std::string& serie = "1",
                    const std::string& cnpj = "") {
    TNotaFiscal& n = notas.New();
    n.NFSe().Numero = numero;
    n.NFSe().IdentificacaoRps.Numero = rps;
    n.NFSe().IdentificacaoRps.Serie = serie;
    n.NFSe().Prestador.IdentificacaoPrestador.CpfCnpj = cnpj;
    return n;
  }
};

TEST_F(NotasFiscais, DonoPrecisaSerOComponenteNFSe) {
  dfe::TVORuDFe outro;
  const auto mensagem = [](auto criar) {
    try {
      criar();
    } catch (const EVORuNFSeException& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(mensagem([&] { TNotasFiscais lista(&outro); }), "AOwner deve ser do tipo TVORuNFSe");
  EXPECT_EQ(mensagem([&] { TNotaFiscal nota(&outro); }), "AOwner deve ser do tipo TVORuNFSe");
  EXPECT_EQ(mensagem([&] { TNotaFiscal nota(nullptr); }), "AOwner deve ser do tipo TVORuNFSe");
  EXPECT_EQ(notas.VORuNFSe(), &componente);
  EXPECT_EQ(notas.New().VORuNFSe, &componente);
}

TEST_F(NotasFiscais, FindByRpsComparaComoInteiros) {
  Nota("300", "30");
  Nota("100", "10");
  Nota("200", "20");
  TNotaFiscal* achada = notas.FindByRps("0010");
  ASSERT_NE(achada, nullptr);
  EXPECT_EQ(achada->NFSe().Numero, "100");
  EXPECT_EQ(notas.FindByRps("30")->NFSe().Numero, "300");
  EXPECT_EQ(notas.FindByRps("31"), nullptr);
  EXPECT_EQ(notas.FindByRps("9"), nullptr);
  // The search sorted the list by RPS number.
  EXPECT_EQ(notas.Items(0).NFSe().IdentificacaoRps.Numero, "10");
  EXPECT_EQ(notas.Items(2).NFSe().IdentificacaoRps.Numero, "30");
}

// ABRASF's RPS numbers take 15 digits: a number beyond 32 bits, or beyond
// 64, is compared exactly, and one that differs from it in a last digit
// past those bits is another.
TEST_F(NotasFiscais, FindByRpsDeQuinzeDigitosOuMais) {
  Nota("400", "3000000000");
  Nota("500", "999999999999999");
  Nota("600", "123456789012345678901234567890");
  Nota("700", "3000000001");
  EXPECT_EQ(notas.FindByRps("3000000000")->NFSe().Numero, "400");
  EXPECT_EQ(notas.FindByRps("0003000000001")->NFSe().Numero, "700");
  EXPECT_EQ(notas.FindByRps("999999999999999")->NFSe().Numero, "500");
  EXPECT_EQ(notas.FindByRps("000123456789012345678901234567890")->NFSe().Numero, "600");
  EXPECT_EQ(notas.FindByRps("123456789012345678901234567891"), nullptr);
  EXPECT_EQ(notas.FindByRps("2147483648"), nullptr);
  EXPECT_TRUE(TNotasFiscais::TemNumeroRps("3000000000"));
  EXPECT_FALSE(TNotasFiscais::TemNumeroRps("000"));
  EXPECT_FALSE(TNotasFiscais::TemNumeroRps("12a"));
}

TEST_F(NotasFiscais, FindAlternandoChaves) {
  Nota("7", "3");
  Nota("5", "1");
  Nota("6", "2");
  Nota("9999999999", "4");  // beyond 32 bits
  EXPECT_EQ(notas.FindByNFSe("5")->NFSe().IdentificacaoRps.Numero, "1");
  EXPECT_EQ(notas.FindByRps("3")->NFSe().Numero, "7");
  EXPECT_EQ(notas.FindByNFSe("0006")->NFSe().IdentificacaoRps.Numero, "2");
  EXPECT_EQ(notas.FindByNFSe("9999999999")->NFSe().IdentificacaoRps.Numero, "4");
  EXPECT_EQ(notas.FindByRps("2")->NFSe().Numero, "6");
  EXPECT_EQ(notas.FindByNFSe("8"), nullptr);
}

// A reply note without a number must not land on a note of the list that
// has none either (it would overwrite it): the probe without a number finds
// nothing, whatever the list holds.
TEST_F(NotasFiscais, FindSemNumeroNaoAchaNotaSemNumero) {
  Nota("", "");
  Nota("", "7");
  Nota("8", "");
  for (const char* sem : {"", " ", "0", "abc"}) {
    EXPECT_EQ(notas.FindByRps(sem), nullptr) << '"' << sem << '"';
    EXPECT_EQ(notas.FindByNFSe(sem), nullptr) << '"' << sem << '"';
  }
  EXPECT_EQ(notas.FindByRps("7")->NFSe().Numero, "");
  EXPECT_EQ(notas.FindByNFSe("8")->NFSe().IdentificacaoRps.Numero, "");
}

TEST_F(NotasFiscais, FindComChavesRepetidasDaOPrimeira) {
  EXPECT_EQ(notas.FindByRps("1"), nullptr);  // empty list
  Nota("1", "5").NomeArq = "primeira";
  Nota("2", "5").NomeArq = "segunda";
  Nota("3", "1");
  Nota("4", "5").NomeArq = "terceira";
  EXPECT_EQ(notas.FindByRps("5")->NomeArq, "primeira");
  // Numbers that are no integers count as no number, and find nothing.
  Nota("", "abc").NomeArq = "sem numero";
  EXPECT_EQ(notas.FindByRps("xyz"), nullptr);
  EXPECT_EQ(notas.FindByRps("0"), nullptr);
}

// Each search leaves the list as a stable sort by its key leaves it (notes
// of equal keys in the order they had) and finds the first note of the key,
// whatever the list held before: sorted by the key already, sorted but for a
// few notes added after, sorted by another key, changed or taken out in
// between. The numbers have three digits, so that their order is the same as
// texts and as integers.
TEST_F(NotasFiscais, BuscasOrdenamComoUmaOrdenacaoEstavel) {
  std::mt19937 sorteio(2024);
  const auto numero = [&] { return std::to_string(100 + sorteio() % 40); };
  const auto cnpj = [&] { return std::string(sorteio() % 2 ? "11222333000181" : "44555666000172"); };
  const auto serie = [&] { return std::string(1, static_cast<char>('A' + sorteio() % 2)); };
  using TChave = std::tuple<std::string, std::string, std::string>;
  const std::vector<std::function<TChave(const TNFSe&)>> chaves{
      [](const TNFSe& n) { return TChave{n.IdentificacaoRps.Numero, "", ""}; },
      [](const TNFSe& n) { return TChave{n.Numero, "", ""}; },
      [](const TNFSe& n) {
        return TChave{n.Prestador.IdentificacaoPrestador.CpfCnpj, n.IdentificacaoRps.Serie, n.IdentificacaoRps.Numero};
      },
  };
  std::vector<TNotaFiscal*> esperada;  // the list as the searches must leave it
  for (int passo = 0; passo < 400; ++passo) {
    SCOPED_TRACE(passo);
    const unsigned acao = sorteio() % 10;
    if (acao < 4 || esperada.empty()) {
      // One note added, or a batch of them (more than the few put in place
      // one by one).
      const int novas = sorteio() % 8 == 0 ? 25 : 1;
      for (int k = 0; k < novas; ++k) esperada.push_back(&Nota(numero(), numero(), serie(), cnpj()));
    } else if (acao < 5) {
      TNFSe& n = esperada[sorteio() % esperada.size()]->NFSe();
      (sorteio() % 2 ? n.Numero : n.IdentificacaoRps.Numero) = numero();
    } else if (acao < 6) {
      // A note taken out of the list; the next one added may take its memory.
      const std::size_t i = sorteio() % esperada.size();
      notas.Delete(static_cast<int>(i));
      esperada.erase(esperada.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      const std::size_t qual = sorteio() % chaves.size();
      TNFSe sonda;
      sonda.Numero = sonda.IdentificacaoRps.Numero = numero();
      sonda.IdentificacaoRps.Serie = serie();
      sonda.Prestador.IdentificacaoPrestador.CpfCnpj = cnpj();
      const auto& chave = chaves[qual];
      std::stable_sort(esperada.begin(), esperada.end(),
                       [&](TNotaFiscal* a, TNotaFiscal* b) { return chave(a->NFSe()) < chave(b->NFSe()); });
      const auto primeira = std::find_if(esperada.begin(), esperada.end(),
                                         [&](TNotaFiscal* n) { return chave(n->NFSe()) == chave(sonda); });
      const TNotaFiscal* achada =
          qual == 0 ? notas.FindByRps(sonda.IdentificacaoRps.Numero)
          : qual == 1 ? notas.FindByNFSe(sonda.Numero)
                      : notas.FindByCnpjCpfSerieRps(sonda.Prestador.IdentificacaoPrestador.CpfCnpj,
                                                    sonda.IdentificacaoRps.Serie, sonda.IdentificacaoRps.Numero);
      EXPECT_EQ(achada, primeira == esperada.end() ? nullptr : *primeira) << "busca " << qual;
    }
    ASSERT_EQ(notas.Count(), static_cast<int>(esperada.size()));
    for (int i = 0; i < notas.Count(); ++i) ASSERT_EQ(&notas.Items(i), esperada[static_cast<std::size_t>(i)]) << i;
  }
}

TEST_F(NotasFiscais, FindByCnpjCpfSerieRps) {
  Nota("1", "10", "A", "11111111000111");
  Nota("2", "10", "A", "22222222000122");
  Nota("3", "10", "B", "11111111000111");
  EXPECT_EQ(notas.FindByCnpjCpfSerieRps("22222222000122", "A", "10")->NFSe().Numero, "2");
  EXPECT_EQ(notas.FindByCnpjCpfSerieRps("11111111000111", "A", "10")->NFSe().Numero, "1");
  EXPECT_EQ(notas.FindByCnpjCpfSerieRps("11111111000111", "B", "10")->NFSe().Numero, "3");
  EXPECT_EQ(notas.FindByCnpjCpfSerieRps("11111111000111", "C", "10"), nullptr);
  // The values are padded with zeros, so leading zeros do not count.
  EXPECT_EQ(notas.FindByCnpjCpfSerieRps("011111111000111", "0A", "010"), nullptr);  // too long: cut to 14
  EXPECT_EQ(notas.FindByCnpjCpfSerieRps("11111111000111", "0A", "0010")->NFSe().Numero, "1");
}

// A returned note is the note of the list only when no key both give
// differs: an RPS number alone does not tell a note, since a reply lists the
// notes of many issuers and one issuer numbers each series on its own.
TEST_F(NotasFiscais, MesmaNotaPelasChavesQueAmbasDao) {
  struct TCaso {
    const char* Nome;
    std::vector<std::string> Lista;      // NFS-e, RPS, series, CPF/CNPJ, municipal registration
    std::vector<std::string> Devolvida;
    bool Mesma;
  };
  const std::vector<TCaso> casos{
      {"o RPS enviado", {"", "7", "A", "11222333000181", "1001"}, {"101", "7", "A", "11222333000181", "1001"}, true},
      {"outro prestador", {"101", "7", "A", "11222333000181", ""}, {"102", "7", "A", "44555666000172", ""}, false},
      {"outro prestador, sem número", {"", "7", "A", "11222333000181", ""}, {"", "7", "A", "44555666000172", ""},
       false},
      {"outra série", {"", "7", "A", "11222333000181", ""}, {"102", "7", "B", "11222333000181", ""}, false},
      {"outra NFS-e", {"101", "7", "", "", ""}, {"102", "7", "", "", ""}, false},
      {"outra inscrição", {"", "7", "A", "", "1001"}, {"", "7", "A", "", "2002"}, false},
      {"zeros à esquerda e máscaras", {"0101", "007", "a", "11.222.333/0001-81", "1.001"},
       {"101", "7", "A", "11222333000181", "0001001"}, true},
      {"chaves que só uma dá", {"101", "", "", "", ""}, {"101", "7", "A", "11222333000181", "1001"}, true},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    auto nota = [](const std::vector<std::string>& v) {
      TNFSe n;
      n.Numero = v[0];
      n.IdentificacaoRps.Numero = v[1];
      n.IdentificacaoRps.Serie = v[2];
      n.Prestador.IdentificacaoPrestador.CpfCnpj = v[3];
      n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = v[4];
      return n;
    };
    EXPECT_EQ(TNotasFiscais::MesmaNota(nota(c.Lista), nota(c.Devolvida)), c.Mesma);
  }
}

// The note a returned note goes into: the candidate the reply step found
// when it is the same note, else another note of the list that is, else
// none (a new note); the list's order is kept.
TEST_F(NotasFiscais, NotaDaDevolvida) {
  TNotaFiscal& a = Nota("101", "7", "A", "11222333000181");
  TNotaFiscal& b = Nota("102", "7", "A", "44555666000172");
  TNotaFiscal& rps = Nota("", "8", "A", "11222333000181");
  TNotaFiscal& devolvida = Nota("102", "7", "A", "44555666000172");
  EXPECT_EQ(notas.NotaDaDevolvida(&b, devolvida), &b);
  EXPECT_EQ(notas.NotaDaDevolvida(&a, devolvida), &b);  // a shares the RPS, b is the note
  EXPECT_EQ(notas.NotaDaDevolvida(nullptr, devolvida), nullptr);
  EXPECT_EQ(notas.NotaDaDevolvida(&devolvida, devolvida), nullptr);
  TNotaFiscal& outra = Nota("103", "7", "A", "77888999000100");
  EXPECT_EQ(notas.NotaDaDevolvida(&a, outra), nullptr);
  TNotaFiscal& doRps = Nota("104", "8", "A", "11222333000181");
  EXPECT_EQ(notas.NotaDaDevolvida(&rps, doRps), &rps);
  EXPECT_EQ(&notas.Items(0), &a);
  EXPECT_EQ(&notas.Items(2), &rps);
}

// A returned note that names no issuer may be several notes of the list:
// it is the one of the request's issuer; where that tells none apart (no
// note of it, or two), it is none, and the list says so.
TEST_F(NotasFiscais, DevolvidaSemPrestadorEhADoEmitente) {
  TNotaFiscal& a = Nota("2024000123", "", "", "11222333000181");
  TNotaFiscal& b = Nota("2024000123", "", "", "44555666000172");
  TNotaFiscal& devolvida = Nota("2024000123", "");
  TIdentificacao emitente;
  bool indistinta = true;
  for (TNotaFiscal* candidata : {&a, &b}) {
    emitente.CpfCnpj = "44.555.666/0001-72";
    EXPECT_EQ(notas.NotaDaDevolvida(candidata, devolvida, &emitente, &indistinta), &b);
    EXPECT_FALSE(indistinta);
    emitente.CpfCnpj = "11222333000181";
    EXPECT_EQ(notas.NotaDaDevolvida(candidata, devolvida, &emitente, &indistinta), &a);
    emitente.CpfCnpj = "99888777000166";
    EXPECT_EQ(notas.NotaDaDevolvida(candidata, devolvida, &emitente, &indistinta), nullptr);
    EXPECT_TRUE(indistinta);
    EXPECT_EQ(notas.NotaDaDevolvida(candidata, devolvida), nullptr);
  }
  // By the municipal registration where the notes give no CNPJ; two notes of
  // the issuer cannot be told apart.
  a.NFSe().Prestador.IdentificacaoPrestador.CpfCnpj.clear();
  a.NFSe().Prestador.IdentificacaoPrestador.InscricaoMunicipal = "12345";
  emitente.CpfCnpj = "11222333000181";
  emitente.InscricaoMunicipal = "12345";
  EXPECT_EQ(notas.NotaDaDevolvida(&b, devolvida, &emitente, &indistinta), &a);
  b.NFSe().Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  EXPECT_EQ(notas.NotaDaDevolvida(&b, devolvida, &emitente, &indistinta), nullptr);
  EXPECT_TRUE(indistinta);
  // A returned note that names its issuer is told apart by it.
  devolvida.NFSe().Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  EXPECT_EQ(notas.NotaDaDevolvida(&b, devolvida, &emitente, &indistinta), &b);
  EXPECT_FALSE(indistinta);
}

// A search takes again the key of a note whose number changed, or that took
// the place of another (the list cleared and filled again), and of a number
// too long to be kept beside its key.
TEST_F(NotasFiscais, BuscaDepoisDeTrocarAsNotas) {
  Nota("1", "10");
  TNotaFiscal& segunda = Nota("2", "20");
  ASSERT_EQ(notas.FindByRps("20")->NFSe().Numero, "2");
  segunda.NFSe().IdentificacaoRps.Numero = "25";
  EXPECT_EQ(notas.FindByRps("20"), nullptr);
  EXPECT_EQ(notas.FindByRps("25")->NFSe().Numero, "2");
  for (int volta = 0; volta < 3; ++volta) {
    SCOPED_TRACE(volta);
    notas.Clear();
    const std::string rps = std::to_string(30 + volta);
    TNotaFiscal& primeira = Nota("1", rps);
    Nota("2", "0000000000000000000000" + rps);
    Nota("3", "5");
    EXPECT_EQ(notas.FindByRps("10"), nullptr);
    EXPECT_EQ(notas.FindByRps(rps)->NFSe().Numero, "1");
    primeira.NFSe().IdentificacaoRps.Numero = "0000000000000000000000099";
    EXPECT_EQ(notas.FindByRps(rps)->NFSe().Numero, "2");
    EXPECT_EQ(notas.FindByRps("99")->NFSe().Numero, "1");
  }
}

// A note whose number changed goes among the notes of its new number where
// the list holds it, before a note of that number further on: the first one
// found is the one that came first.
TEST_F(NotasFiscais, NumeroTrocadoVaiPeloLugarNaLista) {
  TNotaFiscal& primeira = Nota("1", "1");
  Nota("2", "2");
  Nota("3", "3");
  ASSERT_EQ(notas.FindByRps("1"), &primeira);
  primeira.NFSe().IdentificacaoRps.Numero = "3";
  EXPECT_EQ(notas.FindByRps("3"), &primeira);
  ASSERT_EQ(notas.Count(), 3);
  EXPECT_EQ(notas.Items(0).NFSe().Numero, "2");
  EXPECT_EQ(notas.Items(1).NFSe().Numero, "1");
  EXPECT_EQ(notas.Items(2).NFSe().Numero, "3");
}

// The note of the list that shares a key with the returned one: keys are
// compared by their letters and digits, in upper case, without leading
// zeros, and a key neither gives never matches.
TEST_F(NotasFiscais, NotaDaDevolvidaPelasChavesNormalizadas) {
  struct TCaso {
    const char* Numero;     // the list's note
    const char* Rps;
    const char* NumeroDevolvida;
    const char* RpsDevolvida;
    bool Achada;
  };
  const TCaso casos[] = {
      {"0102", "", "102", "", true},    {"1.02", "", "102", "", true},  {"-0102", "", "102", "", true},
      {"10-2", "", "0102", "", true},   {"", "a7", "", "A7", true},     {"", "", "", "", false},
      {"1020", "", "102", "", false},   {"102a", "", "102", "", false}, {"", "0", "", "0", false},
      {"", "7b", "9", "7B", true},      {"x-1", "", "X1", "", true},    {"", "", "102", "7", false},
      {"102-", "", "102", "", true},    {"", "7b.", "", "7B", true},    {"1020-", "", "102", "", false},
      {"00", "", "0", "", false},       {"", "12", "", "2", false},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(std::string(c.Numero) + "/" + c.Rps + " e " + c.NumeroDevolvida + "/" + c.RpsDevolvida);
    notas.Clear();
    TNotaFiscal& outra = Nota("999", "999", "A", "44555666000172");
    TNotaFiscal& daLista = Nota(c.Numero, c.Rps, "A", "11222333000181");
    TNotaFiscal& devolvida = Nota(c.NumeroDevolvida, c.RpsDevolvida, "A", "11222333000181");
    EXPECT_EQ(notas.NotaDaDevolvida(&outra, devolvida), c.Achada ? &daLista : nullptr);
  }
}

TEST_F(NotasFiscais, LerXMLGuardaOTextoPeloTipo) {
  TNotaFiscal& nfse = notas.New();
  EXPECT_TRUE(nfse.LerXML("<CompNfse><Numero>12</Numero></CompNfse>"));
  EXPECT_EQ(nfse.NFSe().Numero, "12");
  EXPECT_EQ(nfse.XmlNfse(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CompNfse><Numero>12</Numero></CompNfse>");
  EXPECT_EQ(nfse.XmlRps, "");
  TNotaFiscal& rps = notas.New();
  rps.LerXML("<Rps><NumeroRps>3</NumeroRps></Rps>");
  EXPECT_EQ(rps.XmlRps, "<Rps><NumeroRps>3</NumeroRps></Rps>");
  EXPECT_EQ(rps.XmlNfse(), "");
  TNotaFiscal& espelho = notas.New();
  espelho.LerXML("<Espelho/>");
  EXPECT_EQ(espelho.XmlEspelho, "<Espelho/>");

  // Writing XmlNfse reads it and keeps it whatever the kind.
  rps.SetXmlNfse("<?xml version=\"1.0\" encoding=\"utf-8\"?><Rps><Numero>77</Numero></Rps>");
  EXPECT_EQ(rps.NFSe().Numero, "77");
  EXPECT_EQ(rps.XmlNfse(), "<?xml version=\"1.0\" encoding=\"utf-8\"?><Rps><Numero>77</Numero></Rps>");
  // A text that declares another encoding gets the UTF-8 declaration in
  // place of its own, its letters as UTF-8: one declaration, still XML.
  rps.SetXmlNfse(platform::Utf8ToCp1252(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Rps><Numero>78</Numero><Obs>ação</Obs></Rps>"));
  EXPECT_EQ(rps.XmlNfse(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Rps><Numero>78</Numero><Obs>ação</Obs></Rps>");
  dfe::TVORuXmlDocument documento;
  EXPECT_NO_THROW(documento.LoadFromXml(rps.XmlNfse()));

  componente.comProvedor = false;
  try {
    rps.LerXML("<Rps/>");
    FAIL() << "sem provedor";
  } catch (const EVORuNFSeException& e) {
    EXPECT_STREQ(e.what(), "Nenhum provedor selecionado");
  }
  EXPECT_THROW(rps.GerarXML(), EVORuNFSeException);
}

TEST_F(NotasFiscais, GerarXMLPeloProvedor) {
  Nota("", "8");
  Nota("", "9");
  notas.GerarNFSe();
  EXPECT_EQ(notas.Items(0).XmlRps, "<Rps><NumeroRps>8</NumeroRps></Rps>");
  EXPECT_EQ(notas.Items(1).XmlRps, "<Rps><NumeroRps>9</NumeroRps></Rps>");
  EXPECT_EQ(notas.Items(1).Alertas(), "alerta");
}

TEST_F(NotasFiscais, LoadFromStringNaoDeixaNotaVaziaQuandoALeituraFalha) {
  EXPECT_TRUE(notas.LoadFromString("<CompNfse><Numero>1</Numero></CompNfse>"));
  EXPECT_THROW(notas.LoadFromString("<CompNfse>ilegivel</CompNfse>"), dfe::EVORuDFeException);
  EXPECT_EQ(notas.Count(), 1);
  EXPECT_TRUE(notas.LoadFromString("<Rps><NumeroRps>2</NumeroRps></Rps>", true));
  EXPECT_EQ(notas.Items(1).XmlRps, "<Rps><NumeroRps>2</NumeroRps></Rps>");
  std::istringstream fluxo("<Nfse><Numero>3</Numero></Nfse>");
  fluxo.get();  // read from the start whatever the position
  EXPECT_TRUE(notas.LoadFromStream(fluxo));
  EXPECT_EQ(notas.Items(2).NFSe().Numero, "3");
  componente.comProvedor = false;
  EXPECT_THROW(notas.LoadFromString("<Nfse/>"), EVORuNFSeException);
  EXPECT_EQ(notas.Count(), 3);
}

TEST_F(NotasFiscais, LoadFromFileNomeiaAsNotas) {
  testsupport::TempDir dir;
  const fs::path nfse = dir.path() / "123-nfse.xml";
  const fs::path rps = dir.path() / "9-rps.xml";
  testsupport::WriteFileBytes(nfse, "<CompNfse><Numero>123</Numero></CompNfse>");
  testsupport::WriteFileBytes(rps, "<Rps><NumeroRps>9</NumeroRps></Rps>");
  EXPECT_TRUE(notas.LoadFromFile(nfse.string()));
  EXPECT_TRUE(notas.LoadFromFile(rps.string()));
  EXPECT_EQ(notas.Items(0).NomeArq, nfse.string());
  EXPECT_EQ(notas.Items(1).NomeArqRps, rps.string());
  EXPECT_EQ(notas.Items(1).NomeArq, "");
  EXPECT_THROW(notas.LoadFromFile((dir.path() / "nao-existe.xml").string()), EVORuNFSeException);
}

TEST_F(NotasFiscais, LoteComTresNotas) {
  const std::string lote =
      "<?xml version=\"1.0\"?><ConsultarNfseResposta xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
      "<ListaNfse><CompNfse><Numero>1</Numero></CompNfse>\r\n"
      "<CompNfse><Numero>2</Numero></CompNfse>  <CompNfse><Numero>3</Numero></CompNfse></ListaNfse>"
      "</ConsultarNfseResposta>";
  EXPECT_TRUE(notas.LoadFromLoteNfse(lote));
  ASSERT_EQ(notas.Count(), 3);
  EXPECT_EQ(componente.provedor.leituras, 3);
  for (int i = 0; i < 3; ++i) {
    const std::string numero = std::to_string(i + 1);
    EXPECT_EQ(notas.Items(i).NFSe().Numero, numero);
    EXPECT_EQ(notas.Items(i).NomeArq, numero + "-nfse.xml");  // not a file: named by the identifier
  }
  // The text before the first block is dropped.
  EXPECT_EQ(notas.Items(0).XmlNfse(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CompNfse><Numero>1</Numero></CompNfse>");
}

// A batch of many notes used to be searched and copied again, whole, for
// every note it held: time growing with the square of its size (the
// program froze on a large batch). It is read in one pass now.
TEST_F(NotasFiscais, LoteLongoLidoEmUmaPassada) {
  constexpr int kNotas = 5000;  // about 5 MB
  std::string lote = "<ListaNfse>";
  for (int i = 1; i <= kNotas; ++i)
    lote += "<Nota><Numero>" + std::to_string(i) + "</Numero><Obs>" + std::string(1000, 'x') + "</Obs></Nota>\r\n";
  lote += "</ListaNfse>";
  const std::clock_t inicio = std::clock();
  EXPECT_TRUE(notas.LoadFromLoteNfse(lote));
  const double segundos = static_cast<double>(std::clock() - inicio) / CLOCKS_PER_SEC;
  ASSERT_EQ(notas.Count(), kNotas);
  EXPECT_EQ(notas.Items(0).NFSe().Numero, "1");
  EXPECT_EQ(notas.Items(kNotas - 1).NFSe().Numero, std::to_string(kNotas));
  // Generous: a pass takes a small fraction of this; the square took minutes.
  EXPECT_LT(segundos, 10.0);
}

TEST_F(NotasFiscais, LoteNosLimites) {
  EXPECT_FALSE(notas.LoadFromLoteNfse(""));
  EXPECT_FALSE(notas.LoadFromLoteNfse("<ListaNfse><CompNfse><Numero>1</Numero></ListaNfse>"));  // never closed
  EXPECT_EQ(notas.Count(), 0);
  // A single block exactly.
  EXPECT_TRUE(notas.LoadFromLoteNfse("<Nfse><Numero>5</Numero></Nfse>"));
  EXPECT_EQ(notas.Count(), 1);
  // The closing tags are tried by their place in the list: "</Nota>" comes
  // before "</tcCompNfse>", so the text is cut there first.
  notas.Clear();
  EXPECT_TRUE(notas.LoadFromLoteNfse(
      "<tcCompNfse><Numero>1</Numero><Obs>ver </Nota></Obs></tcCompNfse><tcCompNfse><Numero>2</Numero></tcCompNfse>"));
  ASSERT_EQ(notas.Count(), 3);
  EXPECT_EQ(notas.Items(0).NFSe().Numero, "1");
  EXPECT_EQ(notas.Items(2).NFSe().Numero, "2");
}

TEST_F(NotasFiscais, LoteDeArquivoENomeSeguro) {
  testsupport::TempDir dir;
  const fs::path arquivo = dir.path() / "lote.xml";
  testsupport::WriteFileBytes(arquivo, "<Lista><Nfse><Numero>1</Numero></Nfse><Nfse><Numero>2</Numero></Nfse></Lista>");
  EXPECT_TRUE(notas.LoadFromLoteNfse(arquivo.string()));
  ASSERT_EQ(notas.Count(), 2);
  EXPECT_EQ(notas.Items(0).NomeArq, arquivo.string());
  EXPECT_EQ(notas.Items(1).NomeArq, arquivo.string());
  // An identifier from the reply becomes a file name by the program's one
  // rule: one that cannot be a name gives the note none.
  EXPECT_TRUE(notas.LoadFromLoteNfse("<Nfse><Numero>../../etc/x\\y:1</Numero></Nfse>"));
  EXPECT_EQ(notas.Items(2).NomeArq, "");
  EXPECT_TRUE(notas.LoadFromLoteNfse("<Nfse><Numero>x:1</Numero></Nfse>"));
  EXPECT_EQ(notas.Items(3).NomeArq, "x%3A1-nfse.xml");
  EXPECT_EQ(NomeArquivoSeguro("A-1_b.c:*?\"<>| é "), "A-1_b.c%3A%2A%3F%22%3C%3E%7C é%20");
  const std::vector<std::string> recusados{"A-1/b", "a\\b", "", "CON", std::string("1\0", 2), "\xFF",
                                           std::string(201, '1')};
  for (const std::string& recusado : recusados) {
    try {
      NomeArquivoSeguro(recusado);
      ADD_FAILURE() << "aceito: " << recusado;
    } catch (const EVORuNFSeException& e) {
      EXPECT_NE(std::string(e.what()).find("não serve de nome de arquivo"), std::string::npos) << e.what();
    }
  }
}

TEST_F(NotasFiscais, GravarXMLComNomeSeguro) {
  testsupport::TempDir dir;
  componente.Configuracoes().Arquivos().SetPathSalvar(dir.str());
  TNotaFiscal& nota = Nota("1234", "");
  nota.SetXmlNfse("<Nfse><Numero>1234</Numero></Nfse>");
  EXPECT_TRUE(nota.GravarXML({}, dir.str(), TtpXML::txmlNFSe));
  EXPECT_EQ(nota.NomeArq, "1234-nfse.xml");
  EXPECT_EQ(testsupport::ReadFileBytes(dir.path() / "1234-nfse.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Nfse><Numero>1234</Numero></Nfse>");
  // A number that would lead elsewhere names no file: the saving raises,
  // naming it, and writes nothing.
  TNotaFiscal& barra = Nota("12/34", "");
  barra.SetXmlNfse("<Nfse><Numero>12/34</Numero></Nfse>");
  EXPECT_THROW(barra.GravarXML({}, dir.str(), TtpXML::txmlNFSe), EVORuNFSeException);
  EXPECT_FALSE(fs::exists(dir.path() / "12"));
  int arquivos = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) arquivos += e.is_regular_file();
  EXPECT_EQ(arquivos, 1);

  // The RPS file: name from the identifier, folder from the configuration.
  componente.pastaRps = dir.str();
  TNotaFiscal& rps = Nota("", "55", "A", "12345678000195");
  EXPECT_EQ(rps.CalcularNomeArquivoCompleto(), dir.str() + "/12345678000195/55A-rps.xml");
  EXPECT_TRUE(rps.GravarXML());
  EXPECT_EQ(rps.NomeArqRps, dir.str() + "/12345678000195/55A-rps.xml");
  EXPECT_EQ(testsupport::ReadFileBytes(rps.NomeArqRps),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Rps><NumeroRps>55</NumeroRps></Rps>");
  EXPECT_EQ(rps.CalcularNomeArquivoCompleto("x.xml", "/pasta"), "/pasta/x.xml");

  TNotaFiscal& semId = Nota("", "", "");
  try {
    semId.CalcularNomeArquivoCompleto();
    FAIL() << "sem identificador";
  } catch (const EVORuNFSeException& e) {
    EXPECT_STREQ(e.what(), "ID Inválido. Impossível Salvar XML");
  }
  EXPECT_THROW(Nota("/", "").CalcularNomeArquivoCompleto(), EVORuNFSeException);

  std::stringstream fluxo("antigo conteúdo que sai");
  TNotaFiscal& outra = Nota("", "66");
  EXPECT_TRUE(outra.GravarStream(fluxo));
  EXPECT_EQ(fluxo.str(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Rps><NumeroRps>66</NumeroRps></Rps>");
}

TEST_F(NotasFiscais, GravarTodas) {
  testsupport::TempDir dir;
  Nota("1", "").SetXmlNfse("<Nfse><Numero>1</Numero></Nfse>");
  Nota("2", "").SetXmlNfse("<Nfse><Numero>2</Numero></Nfse>");
  EXPECT_TRUE(notas.GravarXML((dir.path() / "").string()));
  EXPECT_TRUE(fs::exists(dir.path() / "1-nfse.xml"));
  EXPECT_TRUE(fs::exists(dir.path() / "2-nfse.xml"));
}

}  // namespace
}  // namespace nfse
