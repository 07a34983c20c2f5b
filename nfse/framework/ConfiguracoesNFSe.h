#pragma once
// The configuration tree of the NFS-e component: the DF-e tree with the NFS-e
// general settings (municipality, provider, layout, issuer, what the selected
// provider offers) and the NFS-e file settings (folders of RPS, notes,
// cancellations and events, the service-list table), and the embedded
// municipality table "VORuNFSeServicos".
//
// Writing a non-zero Geral.CodigoMunicipio is what selects the provider: the
// lookup reads the municipality's section of the table (name, state,
// provider, version) and asks the component for the provider of it.
//
// The municipality table (embedded as Windows-1252 INI text; a file named in
// Arquivos.IniServicos replaces it) has one section per 7-digit IBGE code
// with "Nome", "UF", "Provedor" (a TnfseProvedor name without "pro", empty
// when unknown), "Versao" ("1.00" when absent), "Params" and the addresses
// "Pro"/"Hom" + service name, "ProLinkURL", "ProNameSpace",
// "ProXMLNameSpace", "ProSoapAction" (and "Hom" ones); and one section per
// provider with the same keys, serving each municipality of that provider
// whose own section leaves a group empty (TVORuNFSeProvider::CarregarURL).
#include <cstdint>
#include <memory>
#include <string>

#include "dfe/core/Configuracoes.h"
#include "nfse/framework/ConfigProvedor.h"
#include "nfse/framework/Conversao.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"

namespace nfse {

class TVORuNFSe;

// Name of the embedded municipality table.
inline constexpr std::string_view kRecursoMunicipiosNFSe = "VORuNFSeServicos";

struct TDadosEmitente {
  std::string NomeFantasia;
  std::string InscricaoEstadual;
  std::string Endereco;
  std::string Numero;
  std::string CEP;
  std::string Bairro;
  std::string Complemento;
  std::string Municipio;
  std::string UF;
  std::string CodigoMunicipio;
  std::string Telefone;
  std::string Email;
};

// The issuer (the company) and the credentials some providers send.
struct TEmitenteConfNFSe {
  std::string CNPJ;
  std::string InscMun;
  std::string RazSocial;
  std::string WSUser;
  std::string WSSenha;
  std::string WSFraseSecr;
  std::string WSChaveAcesso;
  std::string WSChaveAutoriz;
  TDadosEmitente DadosEmitente;
};

class TGeralConfNFSe : public dfe::TGeralConf {
 public:
  explicit TGeralConfNFSe(dfe::TConfiguracoes& AOwner);

  // Copies the base fields, the NFS-e settings and the issuer, then writes
  // CodigoMunicipio through its setter (so the lookup runs again).
  // Provedor is not copied: the lookup sets it.
  void Assign(const dfe::TGeralConf& Source) override;

  int32_t CodigoMunicipio() const { return FCodigoMunicipio; }
  // Stores the code; a non-zero code runs LerParamsMunicipio.
  void SetCodigoMunicipio(int32_t valor);
  // The lookup of the municipality (see the header comment). Raises
  // EVORuNFSeException for a municipality without provider ("CodIBGE/
  // Município: [...] não está associado a nenhum Provedor.") and for a code
  // or provider name that is not found ("Código do Município [...] não
  // Encontrado."). Does nothing when the configuration has no component.
  void LerParamsMunicipio();

  const std::string& xProvedor() const { return FxProvedor; }
  const std::string& xMunicipio() const { return FxMunicipio; }
  const std::string& xUF() const { return FxUF; }
  TLayout Layout() const { return FLayout; }

  platform::TMemIniFile PIniParams;  // the municipality table, copied in at each lookup
  TnfseProvedor Provedor = TnfseProvedor::proNenhum;
  TVersaoNFSe Versao = TVersaoNFSe::ve100;
  std::string CNPJPrefeitura;
  bool ConsultaLoteAposEnvio = true;
  bool ConsultaAposCancelar = true;
  TEmitenteConfNFSe Emitente;
  bool MontarPathSchema = true;
  TLayoutNFSe LayoutNFSe = TLayoutNFSe::lnfsProvedor;
  TAssinaturas Assinaturas = TAssinaturas::taConfigProvedor;
  TAutenticacao Autenticacao;
  TServicosDispobilizados ServicosDisponibilizados;
  TFormatoDiscriminacao FormatoDiscriminacao = TFormatoDiscriminacao::fdNenhum;
  TParticularidades Particularidades;

 private:
  int32_t FCodigoMunicipio = 0;
  std::string FxProvedor;
  std::string FxMunicipio;
  std::string FxUF;
  TLayout FLayout = TLayout::loABRASF;
};

class TArquivosConfNFSe : public dfe::TArquivosConf {
 public:
  explicit TArquivosConfNFSe(dfe::TConfiguracoes& AOwner) : dfe::TArquivosConf(AOwner) {}

  // The base fields, EmissaoPathNFSe, the four folders, NomeLongoNFSe and
  // (through its setter) TabServicosExt; IniTabServicos is not copied.
  void Assign(const dfe::TArquivosConf& Source) override;

  // Folders of each file kind (created when missing): the specific folder
  // with its literal ("Recibos", "Notas", "Can", "Eventos"), or, when that
  // folder is empty, the general NFS-e folder (PathGer with literal "NFSe")
  // with that sub-folder. Events follow the notes' folder.
  std::string GetPathGer(platform::TDateTime Data = 0, const std::string& CNPJ = {}, const std::string& IE = {});
  std::string GetPathRPS(platform::TDateTime Data = 0, const std::string& CNPJ = {}, const std::string& IE = {});
  std::string GetPathNFSe(platform::TDateTime Data = 0, const std::string& CNPJ = {}, const std::string& IE = {});
  std::string GetPathCan(platform::TDateTime Data = 0, const std::string& CNPJ = {}, const std::string& IE = {});
  std::string GetPathEvento(platform::TDateTime Data = 0, const std::string& CNPJ = {}, const std::string& IE = {});

  bool TabServicosExt() const { return FTabServicosExt; }
  // Also sets the selected provider's ConfigGeral.TabServicosExt.
  void SetTabServicosExt(bool valor);
  // Empty: the application folder followed by "TabServicos.ini" (the value
  // is then kept).
  std::string IniTabServicos() const;
  void SetIniTabServicos(const std::string& valor) { FIniTabServicos = valor; }

  bool EmissaoPathNFSe = false;
  std::string PathGer;
  std::string PathRPS;
  std::string PathNFSe;
  std::string PathCan;
  bool NomeLongoNFSe = false;

 private:
  std::string PastaDoTipo(const std::string& especifica, const std::string& literal, platform::TDateTime Data,
                          const std::string& CNPJ, const std::string& IE);

  bool FTabServicosExt = false;
  mutable std::string FIniTabServicos;
};

class TConfiguracoesNFSe : public dfe::TConfiguracoes {
 public:
  explicit TConfiguracoesNFSe(dfe::TVORuDFe* AOwner = nullptr);

  TGeralConfNFSe& Geral();
  const TGeralConfNFSe& Geral() const;
  TArquivosConfNFSe& Arquivos();
  const TArquivosConfNFSe& Arquivos() const;

  // Files, general settings (the lookup runs again), web services and
  // certificate, in that order.
  void Assign(const dfe::TConfiguracoes& Source) override;

 protected:
  std::unique_ptr<dfe::TGeralConf> CriarGeralConf() override;
  std::unique_ptr<dfe::TArquivosConf> CriarArquivosConf() override;
};

}  // namespace nfse
