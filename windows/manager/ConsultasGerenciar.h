#pragma once
// The selects of the management window: the received NF-e and CT-e lists,
// the taken NFS-e list, the confirmed-notes report, the events and the
// stored XML of one note, and the company configuration. Each is built from
// the values of the filter controls, taken on the UI thread into the plain
// filter records below, so that a background thread only sends the text.
// The texts are returned as built; the reader escapes them for the address
// (TCNUtils::adjustParameter) before they are sent.
#include <string>
#include <vector>

#include "platform/DateTime.h"

namespace gerenciar {

// Items of the filter controls, in the order the controls list them.
enum class TCampoPesquisa { Numero, Chave, Emitente };
enum class TOrdem { Numero, Chave, Emitente, DataEmissao };
enum class TTipoData { Emissao, Confirmacao, Ciencia, Download };
enum class TManifestoNFe {
  Todas,
  SemManifestacao,
  Ciencia,
  Desconhecimento,
  OperacaoNaoRealizada,
  Confirmadas,
  SemManifestacaoOuCiencia,
};
enum class TSituacaoDocumento { Todas, Autorizado, Cancelado, Denegado };
enum class TUtilizacao { Todas, Pendente, Concluida };
enum class TManifestoCTe { Todas, SemManifestacao, Desacordo, ConfirmacaoCTe };
enum class TCampoPesquisaNFSe { Numero, CNPJPrestador, RazaoPrestador };
enum class TOrdemNFSe { Numero, RazaoPrestador };

// The NF-e page's filters; the defaults are the choices of a new window.
struct TFiltroNFe {
  TCampoPesquisa CampoPesquisa = TCampoPesquisa::Numero;
  std::string Pesquisa;  // as typed (the control keeps it in upper case)
  TOrdem Ordem = TOrdem::DataEmissao;
  TTipoData TipoData = TTipoData::Emissao;
  platform::TDateTime De = 0;
  platform::TDateTime Ate = 0;
  TManifestoNFe Manifesto = TManifestoNFe::SemManifestacaoOuCiencia;
  TSituacaoDocumento Situacao = TSituacaoDocumento::Autorizado;
  TUtilizacao Utilizacao = TUtilizacao::Todas;
  // CAT_ID of each ticked category found in the company's category table.
  std::vector<std::string> Categorias;
};

struct TFiltroCTe {
  TCampoPesquisa CampoPesquisa = TCampoPesquisa::Numero;
  std::string Pesquisa;
  TOrdem Ordem = TOrdem::DataEmissao;
  platform::TDateTime De = 0;
  platform::TDateTime Ate = 0;
  bool SomenteTomados = false;
  // The extra filters count only while their panel is shown.
  bool FiltrosExtras = false;
  TSituacaoDocumento Situacao = TSituacaoDocumento::Todas;
  TManifestoCTe Manifesto = TManifestoCTe::Todas;
};

struct TFiltroNFSe {
  TCampoPesquisaNFSe CampoPesquisa = TCampoPesquisaNFSe::Numero;
  std::string Pesquisa;
  TOrdemNFSe Ordem = TOrdemNFSe::Numero;
  platform::TDateTime De = 0;
  platform::TDateTime Ate = 0;
};

// A period bound: 'dd.mm.yyyy 00:00:00' (start) or 'dd.mm.yyyy 23:59:59' (end).
std::string DataSQL(platform::TDateTime data, bool fimDoDia);

// The NF-e list. The date kind "Data de Confirmação" turns the manifest
// choice to "Confirmadas" and "Data da Ciência" to "Ciência Operação", and
// "Confirmadas" with another date kind turns the date kind to "Data de
// Confirmação": `filtro` comes back with those choices changed, for the
// window to show them.
std::string MontaSQLNFe(TFiltroNFe& filtro, const std::string& idEmpresa);
std::string MontaSQLCTe(const TFiltroCTe& filtro, const std::string& idEmpresa);
std::string MontaSQLNFSe(const TFiltroNFSe& filtro, const std::string& idEmpresa);
// The confirmed notes of the NF-e period (confirmed-notes report).
std::string MontaSQLConfirmadas(const TFiltroNFe& filtro, const std::string& idEmpresa);
// The report is the confirmed-notes one for the date kind "Data de
// Confirmação" or the manifest choice "Confirmadas".
bool RelatorioConfirmadas(const TFiltroNFe& filtro);

// The events of a note, newest first ("0" for an empty id).
std::string SQLEventosNota(const std::string& idNota);
// The note's stored XML of kind "1".
std::string SQLXMLNota(const std::string& idNota);
// The company configuration joined with the company row.
std::string SQLConfiguracaoEmpresa(const std::string& idEmpresa);

// A company, note or category id put unquoted into a select: raises
// EVORuException unless it is digits only.
void ExigeId(const std::string& id, const char* oque);

}  // namespace gerenciar
