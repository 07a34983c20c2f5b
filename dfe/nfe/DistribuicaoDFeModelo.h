#pragma once
// TDistribuicaoDFeModelo: what the NF-e and CT-e distribution services
// (TDistribuicaoDFe of each family) share on top of their model's web
// service base: the inputs and outputs of a call, the request built from
// them, the reading of the reply with the naming and saving of its
// documents, and the log and error texts.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/core/VORuDFe.h"
#include "dfe/core/pcnGerador.h"
#include "dfe/core/pcnLeitor.h"
#include "dfe/nfe/DistribuicaoComum.h"
#include "dfe/nfe/RetDistDFeInt.h"

namespace dfe {

template <typename TBaseWebService>
class TDistribuicaoDFeModelo : public TBaseWebService {
 public:
  explicit TDistribuicaoDFeModelo(TVORuDFe& AOwner) : TBaseWebService(AOwner) {}

  // Inputs, set before each call (the family's service adds the key).
  int32_t cUFAutor = 0;
  std::string CNPJCPF;
  std::string ultNSU;
  std::string NSU;

  // Outputs of the last call.
  const std::string& NomeArq() const { return FNomeArq; }
  // The names of the documents that received a name: full names (folder
  // and file) or file names, as the family's rules say.
  const std::vector<std::string>& ListaArqs() const { return FListaArqs; }
  TRetDistDFeInt& retDistDFeInt() { return *FretDistDFeInt; }

 protected:
  // The state of a fresh call: the request and reply file names, the SOAP
  // body element without header, an empty reply of the family and no names.
  void LimparDistribuicao(std::string_view tpDFe, std::string_view bodyElement) {
    this->FPArqEnv = "con-dist-dfe";
    this->FPArqResp = "dist-dfe";
    this->FPBodyElement = std::string(bodyElement);
    this->FPHeaderElement.clear();
    FretDistDFeInt = std::make_unique<TRetDistDFeInt>(std::string(tpDFe));
    FListaArqs.clear();
  }

  // The request of the inputs, with `chave` as the access key.
  std::string GerarMensagem(const TFamiliaDistribuicao& familia, const std::string& chave) {
    TGeradorOpcoes opcoes;
    this->CopiarOpcoesGerador(opcoes);
    TPedidoDistribuicao pedido;
    pedido.versao = this->FPVersaoServico;
    pedido.tpAmb = this->FPConfiguracoesModelo->WebServices().Ambiente();
    pedido.cUFAutor = cUFAutor;
    pedido.CNPJCPF = CNPJCPF;
    pedido.ultNSU = ultNSU;
    pedido.NSU = NSU;
    pedido.chave = chave;
    return GerarMensagemDistribuicao(familia, pedido, opcoes);
  }

  // Reads the reply's result (FPRetWS), names and saves its documents by
  // the rules (an unreadable document goes to the log) and keeps the reply's
  // reason as the message; true for the statuses of a reply with documents
  // (138) or without new ones (137).
  bool LerDocumentosDistribuidos(const TRegrasDocumentosDistribuicao& regras) {
    LerResultadoDistribuicao(this->FPRetWS, *FretDistDFeInt);
    NomearDocumentosDistribuidos(*FretDistDFeInt, *this->FPDFeOwner, regras, FListaArqs, FNomeArq,
                                 [this](const std::string& erro) { this->FazerLog(erro, false); });
    this->FPMsg = FretDistDFeInt->xMotivo;
    return FretDistDFeInt->cStat == 137 || FretDistDFeInt->cStat == 138;
  }

  std::string MontarMsgLog() override { return MontarMsgLogDistribuicao(*FretDistDFeInt); }
  std::string MontarMsgErro(const std::exception&) override { return std::string(kMsgErroDistribuicao); }

 private:
  std::string FNomeArq;
  std::vector<std::string> FListaArqs;
  std::unique_ptr<TRetDistDFeInt> FretDistDFeInt;
};

}  // namespace dfe
