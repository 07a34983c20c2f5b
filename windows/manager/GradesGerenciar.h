#pragma once
// The columns of the management window's grids and how each cell is drawn:
// the signs (images of the window's image list) and the coloured texts of
// the situation and manifest columns. Column numbers are those the rules
// name (hidden columns count), so the rules read the same here.
#include <cstdint>
#include <string>
#include <vector>

namespace gerenciar {

// Images of the window's image list, by index.
enum TImagem : int {
  icoNenhum = -1,
  icoAlerta = 2,
  icoCheck = 3,
  icoCaminhao = 5,
  icoLikeUp = 6,
  icoLikeDown = 7,
  icoAlertaManifesto = 8,   // a manifest that failed
  icoCheckManifesto = 9,    // a manifest that was recorded
  icoAguardaManifesto = 10, // a manifest waiting to be sent
  icoCentroCustoErro = 11,
  icoCentroCustoOK = 12,
  icoUtilizacao = 13,
  icoUtilizacaoNaoConcluida = 14,
};

struct TColunaGrade {
  const char* Campo;
  const char* Titulo;
  int Largura;
  bool Oculta = false;
  bool Sinal = false;  // drawn as an image only
  bool Documento = false;  // a CNPJ or CPF: shown with its mask
};

// The columns of gridNFe (30), GridCTe (15), GridNFSe and gridEventosNFe.
const std::vector<TColunaGrade>& ColunasNFe();
const std::vector<TColunaGrade>& ColunasCTe();
const std::vector<TColunaGrade>& ColunasNFSe();
const std::vector<TColunaGrade>& ColunasEventos();
// The columns of GridManifesto, the send page's grid: the run state drawn
// as a sign, number, key and issuer.
const std::vector<TColunaGrade>& ColunasManifesto();
// The order in which the NF-e and CT-e grids show their columns (column
// numbers), so that the state columns sit beside the issuer and value.
const std::vector<int>& OrdemVisualNFe();
const std::vector<int>& OrdemVisualCTe();

// Column numbers the rules refer to.
inline constexpr int kColunaSelecionar = 0;
inline constexpr int kColunaRelProdNFe = 1;
inline constexpr int kColunaCentroCustoNFe = 2;
inline constexpr int kColunaTipoItemNFe = 4;
inline constexpr int kColunaSituacaoNFe = 7;
inline constexpr int kColunaManifestoNFe = 15;
inline constexpr int kColunaPelmNFe = 19;
inline constexpr int kColunaCategoriaNFe = 29;
inline constexpr int kColunaTomadorCTe = 3;
inline constexpr int kColunaSituacaoCTe = 6;
inline constexpr int kColunaManifestoCTe = 14;
inline constexpr int kColunaSituacaoNFSe = 2;

enum class TAlinhamento { Padrao, Centro, Fim };

struct TDesenhoCelula {
  int Imagem = icoNenhum;
  std::string Legenda;          // the sign's meaning (a tooltip)
  std::uint32_t CorTexto = 0;   // ARGB; 0 keeps the grid's colour
  bool Negrito = false;
  TAlinhamento Alinhamento = TAlinhamento::Padrao;
};

// `valor`: the cell's text. The NF-e rules need whether the user is a
// client of the firm and whether the window uses cost centres.
TDesenhoCelula DesenhoCelulaNFe(int coluna, const std::string& valor, bool cliente, bool usaCentroCusto);
TDesenhoCelula DesenhoCelulaCTe(int coluna, const std::string& valor);
TDesenhoCelula DesenhoCelulaNFSe(int coluna, const std::string& valor);
// The run state of the send page: "0" waiting, "2" failed, "3" done.
TDesenhoCelula DesenhoCelulaManifesto(int coluna, const std::string& valor);

}  // namespace gerenciar
