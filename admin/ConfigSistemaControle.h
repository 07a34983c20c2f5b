#pragma once
// The per-company configuration window without its widgets: the company's
// CONFIGURACAO row (read, created with defaults the first time, saved),
// the values its controls show and the refresh of the login context after a
// save. The folder lists and product-code rules beside it are in
// ListasConfiguracao.h; the load reads them too.
#include <string>

#include "admin/AlteracoesCadastro.h"
#include "admin/DadosBasico.h"
#include "admin/PerfilUsuario.h"
#include "platform/DateTime.h"
#include "platform/MemTable.h"

namespace admin {

// The values of the settings panel as the controls hold them.
struct TCamposConfiguracao {
  bool AmbienteProducao = false;             // cbkAmbienteWebService
  bool UsaCertificadoCadEmpresa = false;     // cbkUsaCertificadoCadEmpresa
  bool TrabalharComCentroCusto = false;      // cbkTrabalharComCentroCusto
  bool CentroCustoValor = false;             // rbCentroCustoValor
  bool CentroCustoPercentual = false;        // rbCentroCustoPercentual
  bool RelacionarProdutoFornecedor = false;  // cbkRelacionarProdutoFornecedor (by description)
  bool NaoExibeTelaRelacaoItens = false;     // cbkNaoExibeMaisTelaReelacaoItens
  bool RelacionarProdFornecedor = false;     // cbkRelacionarProdFornecedor (by supplier code)
  bool GeraCodProdAuto = false;              // cbkGeraCodProdAuto
  std::string NSUNFe;                        // edtNSUNFe
  std::string UltimoNSUCte;                  // edtUltimoNSUCte
  std::string UltNSUServNacional;            // edtUltNSUServNacional
  platform::TDateTime DataInicio = 0;        // edtDataInicio; 0 when empty
  std::string DirXMLPorFornecedor;           // edtDirXMLPorFornecedor
};

// An NSU as its edit shows it: the whole number without decimals.
std::string TextoNSU(double nsu);

class TConfigSistemaControle {
 public:
  enum class TState { tsInsert, tsEdit, tsVisualizando, tsOutro };

  // `dados` is the login context of the opening; a save refreshes it.
  explicit TConfigSistemaControle(TDadosBasico& dados);

  TDadosBasico& Dados() { return dados_; }

  // Staff of the firm may edit; other users by the edit flag of their
  // profile's configuration option.
  static bool PodeEditar(const TDadosBasico& dados, const TPerfilUsuario* perfil);

  // Reads the company's row into tableConfiguracao; without one, inserts a
  // row with the defaults and reads it again. Sets iState. A read the
  // server does not answer, or an insert it refuses, raises.
  void BuscaConfiguracao();
  // The values the controls show after the load (all off for a user who is
  // not a client user where the option is a client's one).
  TCamposConfiguracao CarregaCampos() const;

  // Writes the settings the user changed (against the row as this opening
  // read it) and updates the row on the server, then reads it back. The
  // other columns keep what the server holds, above all the NSUs a download
  // stores meanwhile, unless the user typed another value. A setting the
  // user changed that was changed on the server too since the opening is
  // not written: the result lists the conflicts and nothing is written
  // until a save comes with the user's answer about them (`decisao`). When
  // the user changed nothing (or keeps the server's values of all that
  // changed), nothing is written and the result says so. Not
  // Ok, with the reason, when a value is not valid or the server does not
  // confirm the update; nothing is refreshed then. Settings a user who is
  // not a client user never sees keep their stored values.
  TResultadoGravacao GravaConfiguracao(const TCamposConfiguracao& campos, const TDecisaoConflitos& decisao = {});
  // How the question about conflicts names the settings and their values.
  static const TApresentacaoCampos& Apresentacao();
  // After a save: the environment, CAPICOM and cost-centre values of the
  // login context from the row read back (UI thread).
  void AtualizaContexto();

  TState iState = TState::tsInsert;
  bool Carregada = false;  // the row was read (or created) by this opening

  platform::TMemTable tableConfiguracao;
  platform::TMemTable tableConfigGravada;  // the row read back after a save

 private:
  // The window's read of the row; `comRevisao`: with the revision the
  // server gave it, as the save compares it.
  void LeConfiguracao(platform::TMemTable& tabela, bool comRevisao = false) const;
  // The values the controls show for a row (as CarregaCampos for a row that exists).
  TCamposConfiguracao CamposDaLinha(const platform::TMemTable& t) const;
  // The columns as the save writes them from the controls' values; raises
  // for an NSU that is not a number.
  TValoresLinha ValoresGravados(const TCamposConfiguracao& c) const;

  TValoresLinha lidos_;  // the row as this opening read it (or last saved it)

  TDadosBasico& dados_;
};

}  // namespace admin
