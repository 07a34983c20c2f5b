/*
 * Runs one NF-e distribution call on top of the shared distribution model. Clear resets the
 * status, the layout and the shared call state. DefinirURL finds the address in the parameter
 * table, and DefinirDadosMsg builds the request with chNFe as the key. TratarResposta reads the
 * SOAP result, then names and saves its documents under the NF-e file settings.
 */
#include "dfe/nfe/DistribuicaoDFe.h"

#include "dfe/core/VORuDFe.h"
#include "dfe/nfe/DistribuicaoComum.h"

namespace dfe::nfe {

namespace {
constexpr TFamiliaDistribuicao kFamiliaNFe{"NFe", kNameSpaceNFe, "nfeDadosMsg", "consChNFe", "chNFe"};
}  // namespace

TDistribuicaoDFe::TDistribuicaoDFe(TVORuDFe& AOwner) : TDistribuicaoDFeModelo(AOwner) {
  RegistrarConversoresNFe();
  // The qualified call runs this class's Clear, so a new object starts with this status and layout
  // and an empty reply.
  TDistribuicaoDFe::Clear();
}

void TDistribuicaoDFe::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusVORuNFe::stDistDFeInt;
  FPLayout = TLayOut::LayDistDFeInt;
  LimparDistribuicao("NFe", "nfeDistDFeInteresse");
}

void TDistribuicaoDFe::DefinirURL() {
  double versao = VersaoDFToNumero(FPConfiguracoesNFe->Geral().VersaoDF());
  std::string servico, acao;
  // The model used for the parameter lookup is read from chNFe, next to "AN", the environment and
  // the layout's service name.
  FPDFeOwner->LerServicoDeParams(ModeloDFToSigla(ModeloDFPorChave(chNFe)), "AN",
                                 FPConfiguracoesNFe->WebServices().Ambiente(), LayOutToNomeServico(FPLayout), versao,
                                 FPURL, servico, acao);
  FPVersaoServico = FormatarVersaoServico(versao);
}

void TDistribuicaoDFe::DefinirServicoEAction() {
  FPServico = ObterUrlWsdl() + "NFeDistribuicaoDFe";
  FPSoapAction = FPServico + "/nfeDistDFeInteresse";
}

void TDistribuicaoDFe::DefinirDadosMsg() { FPDadosMsg = GerarMensagem(kFamiliaNFe, chNFe); }

bool TDistribuicaoDFe::TratarResposta() {
  // The reply body is taken from under either of the two result element names.
  FPRetWS = ExtrairResultadoSoap(FPRetornoWS, {"nfeDistDFeInteresseResult", "nfeResultMsg"});
  ChecarRespostaVazia();

  TArquivosConfNFe& arquivos = FPConfiguracoesNFe->Arquivos();
  TRegrasDocumentosDistribuicao regras;
  regras.NomeArquivo = NomeArquivoDocumentoNFe;
  regras.Pasta = [&arquivos](const TdocZipCollectionItem& item) {
    return PastaDocumentoDistribuido(arquivos, item, arquivos.EmissaoPathNFe);
  };
  regras.ListaComPasta = true;
  regras.Salvar = arquivos.Salvar;
  regras.SalvarEventos = arquivos.SalvarEvento;
  return LerDocumentosDistribuidos(regras);
}

}  // namespace dfe::nfe
