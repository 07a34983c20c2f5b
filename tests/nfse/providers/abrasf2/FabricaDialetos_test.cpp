// The factory builds each class of these ABRASF 2 dialects for its
// provider value whatever version the municipality table gives, from a
// table read from the application folder (four of them, ISSJoinville,
// ISSPortoVelho, Link3 and Mitra, are named by no municipality of the
// embedded table).
#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

TEST(FabricaDialetosABRASFv2, ClasseDeCadaProvedorEmQualquerVersao) {
  const std::pair<const char*, const char*> classes[] = {
      {"Giss", "TVORuNFSeProviderGiss204"},
      {"Fisco", "TVORuNFSeProviderFisco203"},
      {"Futurize", "TVORuNFSeProviderFuturize202"},
      {"GestaoISS", "TVORuNFSeProviderGestaoISS202"},
      {"iiBrasil", "TVORuNFSeProvideriiBrasil204"},
      {"Isaneto", "TVORuNFSeProviderIsaneto203"},
      {"ISSCamacari", "TVORuNFSeProviderISSCamacari201"},
      {"ISSDigital", "TVORuNFSeProviderISSDigital200"},
      {"ISSe", "TVORuNFSeProviderISSe201"},
      {"ISSGoiania", "TVORuNFSeProviderISSGoiania200"},
      {"ISSJoinville", "TVORuNFSeProviderISSJoinville204"},
      {"ISSLegal", "TVORuNFSeProviderISSLegal203"},
      {"ISSPortoVelho", "TVORuNFSeProviderISSPortoVelho200"},
      {"ISSVitoria", "TVORuNFSeProviderISSVitoria200"},
      {"Libre", "TVORuNFSeProviderLibre204"},
      {"Link3", "TVORuNFSeProviderLink3200"},
      {"MegaSoft", "TVORuNFSeProviderMegaSoft200"},
      {"Mitra", "TVORuNFSeProviderMitra200"},
      {"ModernizacaoPublica", "TVORuNFSeProviderModernizacaoPublica202"},
      {"NEAInformatica", "TVORuNFSeProviderNEAInformatica200"},
      {"NotaInteligente", "TVORuNFSeProviderNotaInteligente200"},
      {"Prodata", "TVORuNFSeProviderProdata201"},
  };
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  std::string tabela;
  int codigo = 9999101;
  for (const auto& [provedor, classe] : classes)
    for (const char* versao : {"1.00", "2.00", "2.04"})
      tabela += "[" + std::to_string(codigo++) + "]\nNome=C\nUF=SP\nProvedor=" + provedor + "\nVersao=" + versao + "\n";
  testnfse::GravarTabelaMunicipios(home.path(), tabela);
  codigo = 9999101;
  for (const auto& [provedor, classe] : classes)
    for (int i = 0; i < 3; ++i) {
      TVORuNFSe c;
      c.Configuracoes().Geral().SetCodigoMunicipio(codigo);
      ASSERT_TRUE(c.Provider()) << provedor << " " << codigo;
      EXPECT_EQ(c.Provider()->NomeClasse(), classe) << codigo;
      ++codigo;
    }
}

}  // namespace
}  // namespace nfse
