#include "dfe/nfe/DistribuicaoDFe.h"

#include "dfe/core/VORuDFe.h"
#include "dfe/core/pcnLeitor.h"
#include "dfe/nfe/DistribuicaoComum.h"

namespace dfe::nfe {

namespace {
constexpr TFamiliaDistribuicao kFamiliaNFe{"NFe", kNameSpaceNFe, "nfeDadosMsg", "consChNFe", "chNFe"};
}  // namespace

TDistribuicaoDFe::TDistribuicaoDFe(TVORuDFe& AOwner) : TNFeWebService(AOwner) {
  RegistrarConversoresNFe();
  TDistribuicaoDFe::Clear();
}

void TDistribuicaoDFe::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusVORuNFe::stDistDFeInt;
  FPLayout = TLayOut::LayDistDFeInt;
  FPArqEnv = "con-dist-dfe";
  FPArqResp = "dist-dfe";
  FPBodyElement = "nfeDistDFeInteresse";
  FPHeaderElement.clear();
  FretDistDFeInt = std::make_unique<TRetDistDFeInt>("NFe");
  FListaArqs.clear();
}

void TDistribuicaoDFe::DefinirURL() {
  double versao = VersaoDFToNumero(FPConfiguracoesNFe->Geral().VersaoDF());
  std::string servico, acao;
  FPDFeOwner->LerServicoDeParams(ModeloDFToSigla(ModeloDFPorChave(chNFe)), "AN",
                                 FPConfiguracoesNFe->WebServices().Ambiente(), LayOutToNomeServico(FPLayout), versao,
                                 FPURL, servico, acao);
  FPVersaoServico = FormatarVersaoServico(versao);
}

void TDistribuicaoDFe::DefinirServicoEAction() {
  FPServico = ObterUrlWsdl() + "NFeDistribuicaoDFe";
  FPSoapAction = FPServico + "/nfeDistDFeInteresse";
}

void TDistribuicaoDFe::DefinirDadosMsg() {
  TGeradorOpcoes opcoes;
  CopiarOpcoesGerador(opcoes);
  TPedidoDistribuicao pedido;
  pedido.versao = FPVersaoServico;
  pedido.tpAmb = FPConfiguracoesNFe->WebServices().Ambiente();
  pedido.cUFAutor = cUFAutor;
  pedido.CNPJCPF = CNPJCPF;
  pedido.ultNSU = ultNSU;
  pedido.NSU = NSU;
  pedido.chave = chNFe;
  FPDadosMsg = GerarMensagemDistribuicao(kFamiliaNFe, pedido, opcoes);
}

std::string TDistribuicaoDFe::ObterPastaDocumento(const TdocZipCollectionItem& item) {
  return PastaDocumentoDistribuido(FPConfiguracoesNFe->Arquivos(), item, FPConfiguracoesNFe->Arquivos().EmissaoPathNFe);
}

bool TDistribuicaoDFe::TratarResposta() {
  FPRetWS = ExtrairResultadoSoap(FPRetornoWS, {"nfeDistDFeInteresseResult", "nfeResultMsg"});
  ChecarRespostaVazia();

  FretDistDFeInt->Leitor().Arquivo = DecodificarTextoXML(FPRetWS);
  FretDistDFeInt->LerXml();

  TRegrasDocumentosDistribuicao regras;
  regras.NomeArquivo = NomeArquivoDocumentoNFe;
  regras.Pasta = [this](const TdocZipCollectionItem& item) { return ObterPastaDocumento(item); };
  regras.ListaComPasta = true;
  regras.Salvar = FPConfiguracoesNFe->Arquivos().Salvar;
  regras.SalvarEventos = FPConfiguracoesNFe->Arquivos().SalvarEvento;
  NomearDocumentosDistribuidos(*FretDistDFeInt, *FPDFeOwner, regras, FListaArqs, FNomeArq,
                               [this](const std::string& erro) { FazerLog(erro, false); });

  FPMsg = FretDistDFeInt->xMotivo;
  return FretDistDFeInt->cStat == 137 || FretDistDFeInt->cStat == 138;
}

std::string TDistribuicaoDFe::MontarMsgLog() { return MontarMsgLogDistribuicao(*FretDistDFeInt); }

std::string TDistribuicaoDFe::MontarMsgErro(const std::exception&) { return std::string(kMsgErroDistribuicao); }

}  // namespace dfe::nfe
