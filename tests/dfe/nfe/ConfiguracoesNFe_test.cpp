/*
 * Checks the NF-e configuration defaults and how the events folder is chosen. The folder comes
 * either from PathEvento as given or, when that is empty, from the save folder with a separator
 * added. With AdicionarLiteral set, a subfolder named after the event is added. The chosen folder
 * is created on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/nfe/ConfiguracoesNFe.h"
#include "support/TempDir.h"

namespace {

using namespace dfe;
using namespace dfe::nfe;
namespace fs = std::filesystem;
// The save-folder fallback ends in the platform's own separator, so the expected text is built
// with it on every system.
constexpr char kSep = static_cast<char>(fs::path::preferred_separator);

TEST(ConfiguracoesNFe, Padroes) {
  TConfiguracoesNFe conf;
  EXPECT_EQ(conf.Geral().ModeloDF(), TpcnModeloDF::moNFe);
  EXPECT_EQ(conf.Geral().ModeloDFCodigo(), 55);
  EXPECT_EQ(conf.Geral().VersaoDF(), TpcnVersaoDF::ve400);
  EXPECT_EQ(conf.WebServices().ResourceName(), "VORuNFeServicos");
  EXPECT_FALSE(conf.Arquivos().SalvarEvento);
  EXPECT_FALSE(conf.Arquivos().EmissaoPathNFe);
  conf.Geral().SetModeloDF(TpcnModeloDF::moNFCe);
  // Switching the model to NFC-e changes the numeric code from 55 to 65.
  EXPECT_EQ(conf.Geral().ModeloDFCodigo(), 65);
}

TEST(ConfiguracoesNFe, PastaDeEventos) {
  testsupport::TempDir dir;
  TConfiguracoesNFe conf;
  auto& arq = conf.Arquivos();

  const std::string semBarra = (dir.path() / "eventos").string();
  arq.PathEvento = semBarra;
  // A PathEvento with no trailing separator comes back exactly as given, and the call creates that
  // folder.
  EXPECT_EQ(arq.GetPathEvento(TpcnTpEvento::teManifDestCiencia, "11222333000181"), semBarra);
  EXPECT_TRUE(fs::is_directory(semBarra));

  arq.PathEvento.clear();
  arq.SetPathSalvar((dir.path() / "salvos").string());
  // With PathEvento empty, the save folder is used and a separator is appended.
  EXPECT_EQ(arq.GetPathEvento(TpcnTpEvento::teManifDestCiencia), (dir.path() / "salvos").string() + kSep);
}

TEST(ConfiguracoesNFe, LiteralDeEventoNaoSeRepete) {
  testsupport::TempDir dir;
  TConfiguracoesNFe conf;
  auto& arq = conf.Arquivos();
  arq.AdicionarLiteral = true;
  arq.PathEvento = (dir.path() / "Evento").string();
  const std::string pasta = arq.GetPathEvento(TpcnTpEvento::teManifDestCiencia);
  // The literal is the event name without its te prefix: teManifDestCiencia gives the subfolder
  // ManifDestCiencia.
  EXPECT_EQ(pasta, arq.PathEvento + kSep + "ManifDestCiencia");
  EXPECT_TRUE(fs::is_directory(pasta));
}

}  // namespace
