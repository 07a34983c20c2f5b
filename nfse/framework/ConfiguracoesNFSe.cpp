/*
 * Implements the NFS-e configuration tree: the general part, whose municipality code drives the
 * provider lookup; the file part, which works out a folder for each kind of file; and the root,
 * which creates both parts and copies them. Setting a non-zero code, directly or through Assign,
 * loads the municipality table into the component and reads the section of that code. It then
 * settles Provedor, Versao and the name fields, asks the component to select the provider and
 * takes that provider's layout. The file part mirrors TabServicosExt into the selected provider,
 * and its folder getters fall back to sub-folders of the general NFS-e folder.
 */
#include "nfse/framework/ConfiguracoesNFSe.h"

#include <filesystem>
#include <system_error>

#include "nfse/framework/Exceptions.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/AppFolder.h"
#include "platform/ArquivoSecreto.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// Used only by PastaDoTipo's fallback branch; the branch with a specific folder leaves the folder
// to GetPath.
void CriarPasta(const std::string& pasta) { platform::CriarPastasPrivadas(util::Caminho(pasta)); }

}  // namespace

// ---- TGeralConfNFSe -----------------------------------------------------------------

TGeralConfNFSe::TGeralConfNFSe(dfe::TConfiguracoes& AOwner) : dfe::TGeralConf(AOwner) {}

void TGeralConfNFSe::Assign(const dfe::TGeralConf& Source) {
  dfe::TGeralConf::Assign(Source);
  // A source of any other kind stops here, so only the base fields are copied.
  const auto* origem = dynamic_cast<const TGeralConfNFSe*>(&Source);
  if (!origem) return;
  // For a non-zero code, the lookup at the end overwrites Versao, FxProvedor, FxMunicipio, FxUF
  // and FLayout, so these copies last only when the code is zero.
  Versao = origem->Versao;
  FxProvedor = origem->FxProvedor;
  FxMunicipio = origem->FxMunicipio;
  FxUF = origem->FxUF;
  CNPJPrefeitura = origem->CNPJPrefeitura;
  ConsultaLoteAposEnvio = origem->ConsultaLoteAposEnvio;
  ConsultaAposCancelar = origem->ConsultaAposCancelar;
  MontarPathSchema = origem->MontarPathSchema;
  FLayout = origem->FLayout;
  LayoutNFSe = origem->LayoutNFSe;
  Assinaturas = origem->Assinaturas;
  FormatoDiscriminacao = origem->FormatoDiscriminacao;
  Emitente = origem->Emitente;
  // Kept last because the lookup reads LayoutNFSe, which must already hold the source's value.
  SetCodigoMunicipio(origem->FCodigoMunicipio);
}

// A zero code leaves Provedor, the names and the selected provider as they were.
void TGeralConfNFSe::SetCodigoMunicipio(int32_t valor) {
  FCodigoMunicipio = valor;
  if (valor != 0) LerParamsMunicipio();
}

void TGeralConfNFSe::LerParamsMunicipio() {
  auto* componente = dynamic_cast<TVORuNFSe*>(fpConfiguracoes.Owner());
  if (!componente) return;
  // Loads the table before copying it, so PIniParams holds the current table. The section name is
  // the code in decimal: code 1234567 reads [1234567].
  componente->LerCidades();
  PIniParams = componente->Servicos().IniParams();

  const std::string secao = std::to_string(FCodigoMunicipio);
  FxMunicipio = PIniParams.ReadString(secao, "Nome", "");
  FxUF = PIniParams.ReadString(secao, "UF", "");
  FxProvedor = PIniParams.ReadString(secao, "Provedor", "");
  // The ok flag is not checked; an absent "Versao" reads as "1.00" and converts to ve100.
  bool ok = false;
  Versao = TextoToVersaoNFSe(ok, PIniParams.ReadString(secao, "Versao", "1.00"));

  // Raised only in the provider layout, for a section that exists (it has a Nome) but no Provedor;
  // a code without a section falls through to the proNenhum check below.
  if (!FxMunicipio.empty() && FxProvedor.empty() && LayoutNFSe == TLayoutNFSe::lnfsProvedor)
    throw EVORuNFSeException("CodIBGE/Município: [" + secao + "/" + FxMunicipio +
                             "] não está associado a nenhum Provedor.");

  Provedor = NomeToProvedor(FxProvedor);
  // The national layout replaces whatever the table said, so a municipality without a provider
  // still passes the check below.
  if (LayoutNFSe == TLayoutNFSe::lnfsPadraoNacionalv1) {
    FxProvedor = "PadraoNacional";
    Versao = TVersaoNFSe::ve100;
    Provedor = TnfseProvedor::proPadraoNacional;
  }
  // Reached for an unknown code: the empty provider name maps to proNenhum in NomeToProvedor.
  if (Provedor == TnfseProvedor::proNenhum)
    throw EVORuNFSeException("Código do Município [" + secao + "] não Encontrado.");

  // Provedor must be set before this call; the layout is then taken from the provider just
  // selected.
  componente->SetProvider();
  if (const auto& provedor = componente->Provider()) FLayout = provedor->ConfigGeral().Layout;
}

// ---- TArquivosConfNFSe -----------------------------------------------------------------

void TArquivosConfNFSe::Assign(const dfe::TArquivosConf& Source) {
  dfe::TArquivosConf::Assign(Source);
  const auto* origem = dynamic_cast<const TArquivosConfNFSe*>(&Source);
  if (!origem) return;
  EmissaoPathNFSe = origem->EmissaoPathNFSe;
  PathGer = origem->PathGer;
  PathRPS = origem->PathRPS;
  PathNFSe = origem->PathNFSe;
  PathCan = origem->PathCan;
  NomeLongoNFSe = origem->NomeLongoNFSe;
  SetTabServicosExt(origem->FTabServicosExt);
}

void TArquivosConfNFSe::SetTabServicosExt(bool valor) {
  FTabServicosExt = valor;
  // Without a component or a selected provider, only the local flag changes.
  if (auto* componente = dynamic_cast<TVORuNFSe*>(fpConfiguracoes.Owner()))
    if (const auto& provedor = componente->Provider()) provedor->ConfigGeral().TabServicosExt = valor;
}

std::string TArquivosConfNFSe::IniTabServicos() const {
  // The default is built on the first read and kept in the mutable field, so later changes of the
  // application folder do not affect it.
  if (FIniTabServicos.empty()) FIniTabServicos = platform::AppFolderText() + "TabServicos.ini";
  return FIniTabServicos;
}

std::string TArquivosConfNFSe::GetPathGer(platform::TDateTime Data, const std::string& CNPJ, const std::string& IE) {
  return GetPath(PathGer, "NFSe", CNPJ, IE, Data);
}

std::string TArquivosConfNFSe::PastaDoTipo(const std::string& especifica, const std::string& literal,
                                           platform::TDateTime Data, const std::string& CNPJ,
                                           const std::string& IE) {
  // A specific folder goes through GetPath with its own literal; only an empty one falls back to
  // "<general folder>/<literal>", which is created here.
  if (!especifica.empty()) return GetPath(especifica, literal, CNPJ, IE, Data);
  std::string pasta = util::ComSeparador(GetPathGer(Data, CNPJ, IE)) + literal;
  CriarPasta(pasta);
  return pasta;
}

std::string TArquivosConfNFSe::GetPathRPS(platform::TDateTime Data, const std::string& CNPJ, const std::string& IE) {
  return PastaDoTipo(PathRPS, "Recibos", Data, CNPJ, IE);
}

std::string TArquivosConfNFSe::GetPathNFSe(platform::TDateTime Data, const std::string& CNPJ, const std::string& IE) {
  return PastaDoTipo(PathNFSe, "Notas", Data, CNPJ, IE);
}

std::string TArquivosConfNFSe::GetPathCan(platform::TDateTime Data, const std::string& CNPJ, const std::string& IE) {
  return PastaDoTipo(PathCan, "Can", Data, CNPJ, IE);
}

std::string TArquivosConfNFSe::GetPathEvento(platform::TDateTime Data, const std::string& CNPJ,
                                             const std::string& IE) {
  // Takes PathNFSe, not a separate events folder, so events sit beside the notes when PathNFSe is
  // set.
  return PastaDoTipo(PathNFSe, "Eventos", Data, CNPJ, IE);
}

// ---- TConfiguracoesNFSe ------------------------------------------------------------------

TConfiguracoesNFSe::TConfiguracoesNFSe(dfe::TVORuDFe* AOwner) : dfe::TConfiguracoes(AOwner) {
  FSessaoIni = "NFSe";
  // The resource name lets the web-services part load the embedded municipality table.
  WebServices().SetResourceName(std::string(kRecursoMunicipiosNFSe));
}

std::unique_ptr<dfe::TGeralConf> TConfiguracoesNFSe::CriarGeralConf() {
  return std::make_unique<TGeralConfNFSe>(*this);
}

std::unique_ptr<dfe::TArquivosConf> TConfiguracoesNFSe::CriarArquivosConf() {
  return std::make_unique<TArquivosConfNFSe>(*this);
}

// The static_casts rely on the factories below, which create the NFS-e types.
TGeralConfNFSe& TConfiguracoesNFSe::Geral() { return static_cast<TGeralConfNFSe&>(dfe::TConfiguracoes::Geral()); }
const TGeralConfNFSe& TConfiguracoesNFSe::Geral() const {
  return static_cast<const TGeralConfNFSe&>(dfe::TConfiguracoes::Geral());
}
TArquivosConfNFSe& TConfiguracoesNFSe::Arquivos() {
  return static_cast<TArquivosConfNFSe&>(dfe::TConfiguracoes::Arquivos());
}
const TArquivosConfNFSe& TConfiguracoesNFSe::Arquivos() const {
  return static_cast<const TArquivosConfNFSe&>(dfe::TConfiguracoes::Arquivos());
}

// Files come first and general settings second, so the lookup run by Geral's Assign finds the
// component's provider and the file settings already copied. Each part's Assign checks the source
// type itself.
void TConfiguracoesNFSe::Assign(const dfe::TConfiguracoes& Source) {
  ChaveCryptINI = Source.ChaveCryptINI;
  Arquivos().Assign(Source.Arquivos());
  Geral().Assign(Source.Geral());
  WebServices().Assign(Source.WebServices());
  Certificados().Assign(Source.Certificados());
}

}  // namespace nfse
