#pragma once
// XTRTecnologia: the JSON dialect of DadosNfseJson.h without substitution;
// its errors are the top-level "message" (the code) and "dados" (the text)
// of a reply that carries no note.
#include <memory>
#include <string>
#include <string_view>

#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/DadosNfseJson.h"

namespace nfse {

class TVORuNFSeWebserviceXTRTecnologia : public TVORuNFSeWebserviceRest {
 public:
  using TVORuNFSeWebserviceRest::TVORuNFSeWebserviceRest;
};

// The RPS writer of the issue path (not written by this system).
class TNFSeW_XTRTecnologia : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
};

// The dialect's reader; an RPS's service code is kept without its
// description.
class TNFSeR_XTRTecnologia : public TNFSeR_DadosNfseJson {
 public:
  using TNFSeR_DadosNfseJson::TNFSeR_DadosNfseJson;

 protected:
  bool DescreverItemListaServico() const override { return false; }
};

class TVORuNFSeProviderXTRTecnologia
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDadosNfseJson, TVORuNFSeWebserviceXTRTecnologia, TNFSeR_XTRTecnologia, TNFSeW_XTRTecnologia> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The tax regime of an RPS: "1" to "4".
  std::string TipoTributacaoRPSToStr(TTipoTributacaoRPS t) const override;
  TTipoTributacaoRPS StrToTipoTributacaoRPS(bool& ok, std::string_view s) const override;

 protected:
  void Configuracao() override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  // An error reply: a non-empty top-level "message" and no "DadosNfse"; one
  // error with "message" as code and "dados" as text, both trimmed.
  void LerErroJson(const json::TJson& ARaiz, TNFSeWebserviceResponse& Response) override;
};

}  // namespace nfse
