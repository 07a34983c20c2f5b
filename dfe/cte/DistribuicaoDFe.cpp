/*
 * Binds the shared distribution template to CT-e. The CT-e family record supplies the message
 * names, the service address is read from the national "AN" section, and the reply's documents are
 * named and placed in folders by the CT-e file settings. Clear resets the request through the
 * template before each new call.
 */
#include "dfe/cte/DistribuicaoDFe.h"

#include "dfe/core/VORuDFe.h"
#include "dfe/nfe/DistribuicaoComum.h"

namespace dfe::cte {

namespace {
// Holds what GerarMensagem needs to write a CT-e request: the family's prefix, its namespace, the
// message element and the by-key query and key element names.
constexpr TFamiliaDistribuicao kFamiliaCTe{"CTe", kNameSpaceCTe, "cteDadosMsg", "consChCTe", "chCTe"};
}  // namespace

TDistribuicaoDFe::TDistribuicaoDFe(TVORuDFe& AOwner) : TDistribuicaoDFeModelo(AOwner) {
  // The CT-e converters are registered before Clear resets the request state.
  RegistrarConversoresCTe();
  TDistribuicaoDFe::Clear();
}

void TDistribuicaoDFe::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusVORuCTe::stCTeDistDFeInt;
  FPLayout = TLayOutCTe::LayCTeDistDFeInt;
  LimparDistribuicao("CTe", "cteDistDFeInteresse");
}

void TDistribuicaoDFe::DefinirURL() {
  // Layout versions from 4.00 on send no SOAP header element; older ones send cteCabecMsg.
  FPHeaderElement = FPConfiguracoesCTe->Geral().VersaoDF() >= TVersaoCTe::ve400 ? "" : "cteCabecMsg";
  double versao = VersaoCTeToNumero(FPConfiguracoesCTe->Geral().VersaoDF());
  // The service always comes from the national "AN" section, whatever state is configured.
  FPDFeOwner->LerServicoDeParams(FPDFeOwner->GetNomeModeloDFe(), "AN", FPConfiguracoesCTe->WebServices().Ambiente(),
                                 LayOutCTeToNomeServico(FPLayout), versao, FPURL);
  FPVersaoServico = FormatarVersaoServico(versao);
}

void TDistribuicaoDFe::DefinirServicoEAction() {
  FPServico = ObterUrlWsdl() + "CTeDistribuicaoDFe";
  FPSoapAction = FPServico + "/cteDistDFeInteresse";
}

void TDistribuicaoDFe::DefinirDadosMsg() { FPDadosMsg = GerarMensagem(kFamiliaCTe, chCTe); }

bool TDistribuicaoDFe::TratarResposta() {
  FPRetWS = ExtrairResultadoSoap(FPRetornoWS, {"cteDistDFeInteresseResult"});

  TArquivosConfCTe& arquivos = FPConfiguracoesCTe->Arquivos();
  TRegrasDocumentosDistribuicao regras;
  regras.NomeArquivo = NomeArquivoDocumentoCTe;
  // Folders follow EmissaoPathCTe, which means the document's own date instead of today's.
  regras.Pasta = [&arquivos](const TdocZipCollectionItem& item) {
    return PastaDocumentoDistribuido(arquivos, item, arquivos.EmissaoPathCTe);
  };
  // ListaArqs receives bare file names, with no folder.
  regras.ListaComPasta = false;
  regras.Salvar = arquivos.Salvar;
  // Events found in the reply are saved along with the documents.
  regras.SalvarEventos = true;
  return LerDocumentosDistribuidos(regras);
}

}  // namespace dfe::cte
