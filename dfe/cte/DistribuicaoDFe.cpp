#include "dfe/cte/DistribuicaoDFe.h"

#include "dfe/core/VORuDFe.h"
#include "dfe/core/pcnLeitor.h"
#include "dfe/nfe/DistribuicaoComum.h"
#include "dfe/nfe/NFeWebService.h"

namespace dfe::cte {

namespace {
constexpr TFamiliaDistribuicao kFamiliaCTe{"CTe", kNameSpaceCTe, "cteDadosMsg", "consChCTe", "chCTe"};
}  // namespace

TDistribuicaoDFe::TDistribuicaoDFe(TVORuDFe& AOwner) : TCTeWebService(AOwner) {
  RegistrarConversoresCTe();
  TDistribuicaoDFe::Clear();
}

void TDistribuicaoDFe::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusVORuCTe::stCTeDistDFeInt;
  FPLayout = TLayOutCTe::LayCTeDistDFeInt;
  FPArqEnv = "con-dist-dfe";
  FPArqResp = "dist-dfe";
  FPBodyElement = "cteDistDFeInteresse";
  FPHeaderElement.clear();
  FretDistDFeInt = std::make_unique<TRetDistDFeInt>("CTe");
  FListaArqs.clear();
}

void TDistribuicaoDFe::DefinirURL() {
  FPHeaderElement = FPConfiguracoesCTe->Geral().VersaoDF() >= TVersaoCTe::ve400 ? "" : "cteCabecMsg";
  double versao = VersaoCTeToNumero(FPConfiguracoesCTe->Geral().VersaoDF());
  FPDFeOwner->LerServicoDeParams(FPDFeOwner->GetNomeModeloDFe(), "AN", FPConfiguracoesCTe->WebServices().Ambiente(),
                                 LayOutCTeToNomeServico(FPLayout), versao, FPURL);
  FPVersaoServico = nfe::FormatarVersaoServico(versao);
}

void TDistribuicaoDFe::DefinirServicoEAction() {
  FPServico = ObterUrlWsdl() + "CTeDistribuicaoDFe";
  FPSoapAction = FPServico + "/cteDistDFeInteresse";
}

void TDistribuicaoDFe::DefinirDadosMsg() {
  TGeradorOpcoes opcoes;
  CopiarOpcoesGerador(opcoes);
  TPedidoDistribuicao pedido;
  pedido.versao = FPVersaoServico;
  pedido.tpAmb = FPConfiguracoesCTe->WebServices().Ambiente();
  pedido.cUFAutor = cUFAutor;
  pedido.CNPJCPF = CNPJCPF;
  pedido.ultNSU = ultNSU;
  pedido.NSU = NSU;
  pedido.chave = chCTe;
  FPDadosMsg = GerarMensagemDistribuicao(kFamiliaCTe, pedido, opcoes);
}

std::string TDistribuicaoDFe::ObterPastaDocumento(const TdocZipCollectionItem& item) {
  return PastaDocumentoDistribuido(FPConfiguracoesCTe->Arquivos(), item, FPConfiguracoesCTe->Arquivos().EmissaoPathCTe);
}

bool TDistribuicaoDFe::TratarResposta() {
  FPRetWS = ExtrairResultadoSoap(FPRetornoWS, {"cteDistDFeInteresseResult"});

  FretDistDFeInt->Leitor().Arquivo = DecodificarTextoXML(FPRetWS);
  FretDistDFeInt->LerXml();

  TRegrasDocumentosDistribuicao regras;
  regras.NomeArquivo = NomeArquivoDocumentoCTe;
  regras.Pasta = [this](const TdocZipCollectionItem& item) { return ObterPastaDocumento(item); };
  regras.ListaComPasta = false;
  regras.Salvar = FPConfiguracoesCTe->Arquivos().Salvar;
  regras.SalvarEventos = true;
  NomearDocumentosDistribuidos(*FretDistDFeInt, *FPDFeOwner, regras, FListaArqs, FNomeArq,
                               [this](const std::string& erro) { FazerLog(erro, false); });

  FPMsg = FretDistDFeInt->xMotivo;
  return FretDistDFeInt->cStat == 137 || FretDistDFeInt->cStat == 138;
}

std::string TDistribuicaoDFe::MontarMsgLog() { return MontarMsgLogDistribuicao(*FretDistDFeInt); }

std::string TDistribuicaoDFe::MontarMsgErro(const std::exception&) { return std::string(kMsgErroDistribuicao); }

}  // namespace dfe::cte
