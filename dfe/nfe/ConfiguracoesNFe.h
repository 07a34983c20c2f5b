#pragma once
// The configuration tree of the NF-e component: the DF-e tree with the NF-e
// general settings (document model, layout version), the NF-e file settings
// (per-kind folders, the folder of saved event files) and the NF-e service
// table ("VORuNFeServicos").
#include <string>

#include "dfe/core/Configuracoes.h"
#include "dfe/nfe/pcnConversaoNFe.h"
#include "platform/DateTime.h"

namespace dfe::nfe {

enum class TpcnVersaoQrCode { veqr000, veqr100, veqr200, veqr300 };
enum class TForcarGeracaoTag { fgtNunca, fgtSomenteProducao, fgtSomenteHomologacao, fgtSempre };

class TGeralConfNFe : public TGeralConf {
 public:
  explicit TGeralConfNFe(TConfiguracoes& AOwner);

  TpcnModeloDF ModeloDF() const { return FModeloDF; }
  // Also sets ModeloDFCodigo (55 or 65).
  void SetModeloDF(TpcnModeloDF value);
  int ModeloDFCodigo() const { return FModeloDFCodigo; }
  TpcnVersaoDF VersaoDF() const { return FVersaoDF; }
  void SetVersaoDF(TpcnVersaoDF value) { FVersaoDF = value; }

  bool AtualizarXMLCancelado = false;
  std::string IdCSC;
  std::string CSC;
  TpcnVersaoQrCode VersaoQRCode = TpcnVersaoQrCode::veqr200;
  bool CamposFatObrigatorios = true;
  TForcarGeracaoTag ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;
  TForcarGeracaoTag ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtNunca;

 private:
  TpcnModeloDF FModeloDF = TpcnModeloDF::moNFe;
  int FModeloDFCodigo = 55;
  TpcnVersaoDF FVersaoDF = TpcnVersaoDF::ve400;
};

class TArquivosConfNFe : public TArquivosConf {
 public:
  explicit TArquivosConfNFe(TConfiguracoes& AOwner) : TArquivosConf(AOwner) {}

  // The folder of saved event files (created when missing): PathEvento (or
  // PathSalvar) with the levels the folder settings ask for, then, with
  // AdicionarLiteral, the folder of the event type. No trailing separator is
  // added.
  std::string GetPathEvento(TpcnTpEvento tipoEvento, const std::string& CNPJ = {}, const std::string& IE = {},
                            platform::TDateTime Data = 0);

  bool EmissaoPathNFe = false;  // folders by the document's date instead of today's
  bool SalvarEvento = false;    // also save event documents and results
  bool SalvarApenasNFeProcessadas = false;
  bool NormatizarMunicipios = false;
  std::string PathNFe;
  std::string PathInu;
  std::string PathEvento;
  std::string PathArquivoMunicipios;
};

class TConfiguracoesNFe : public TConfiguracoes {
 public:
  explicit TConfiguracoesNFe(TVORuDFe* AOwner = nullptr);

  TGeralConfNFe& Geral();
  const TGeralConfNFe& Geral() const;
  TArquivosConfNFe& Arquivos();
  const TArquivosConfNFe& Arquivos() const;

 protected:
  std::unique_ptr<TGeralConf> CriarGeralConf() override;
  std::unique_ptr<TArquivosConf> CriarArquivosConf() override;
};

// The folder rule of saved event files shared by the NF-e and CT-e trees.
std::string PathEventoDFe(TArquivosConf& arquivos, const std::string& pathEvento, TpcnTpEvento tipoEvento,
                          const std::string& CNPJ, const std::string& IE, platform::TDateTime Data);

}  // namespace dfe::nfe
