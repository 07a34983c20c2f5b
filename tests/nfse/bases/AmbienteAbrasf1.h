#pragma once
// A component on an ABRASF 1.00 municipality of a test table: 9999103
// ("Betha" 1.00, a row whose class builds the ABRASF 1.00 base, here a
// subclass that opens the base's steps to the tests), 9999101 (CIGA) and
// 9999102 (BHISS), both served by the fake NFS-e service; 3106200 only
// names a city for the readers.
#include <string>
#include <vector>

#include "nfse/bases/ProvedorABRASFv1.h"
#include "nfse/bases/RegistroBases.h"
#include "nfse/framework/AmbienteNFSe.h"

namespace testnfse {

inline constexpr const char* kNsAbrasf1 = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
inline constexpr const char* kNsAbrasfNfse = "http://www.abrasf.org.br/nfse.xsd";

// The base with its steps reachable by the tests.
class TProvedorAbrasf1Aberto : public nfse::TVORuNFSeProviderABRASFv1 {
 public:
  using TVORuNFSeProviderABRASFv1::TVORuNFSeProviderABRASFv1;
  using TVORuNFSeProviderABRASFv1::PrepararCancelaNFSe;
  using TVORuNFSeProviderABRASFv1::PrepararConsultaLoteRps;
  using TVORuNFSeProviderABRASFv1::PrepararConsultaNFSe;
  using TVORuNFSeProviderABRASFv1::PrepararConsultaNFSeporRps;
  using TVORuNFSeProviderABRASFv1::PrepararConsultaSituacao;
  using TVORuNFSeProviderABRASFv1::PrepararEmitir;
  using TVORuNFSeProviderABRASFv1::TratarRetornoCancelaNFSe;
  using TVORuNFSeProviderABRASFv1::TratarRetornoConsultaLoteRps;
  using TVORuNFSeProviderABRASFv1::TratarRetornoConsultaNFSe;
  using TVORuNFSeProviderABRASFv1::TratarRetornoConsultaNFSeporRps;
  using TVORuNFSeProviderABRASFv1::TratarRetornoConsultaSituacao;
  using TVORuNFSeProviderABRASFv1::TratarRetornoEmitir;
};

struct AmbienteAbrasf1 : AmbienteNFSe {
  AmbienteAbrasf1() {
    nfse::RegistrarBasesNFSe();
    GravarTabelaMunicipios(home.path(),
                           "[9999101]\nNome=Cidade Ciga\nUF=SC\nProvedor=CIGA\nVersao=1.00\nProRecepcionar=" +
                               servico.Url("/ciga") +
                               "\n\n[9999102]\nNome=Cidade Bhiss\nUF=MG\nProvedor=BHISS\nVersao=1.00\nProRecepcionar=" +
                               servico.Url("/bhiss") +
                               "\nProNameSpace=http://ns.teste/bhiss"
                               "\n\n[9999103]\nNome=Cidade Base\nUF=SP\nProvedor=Betha\nVersao=1.00\n"
                               "\n[3106200]\nNome=Belo Horizonte\nUF=MG\n");
    Configurar(nfse);
  }
  // Selects the municipality (and so the provider).
  void Municipio(int codigo) { nfse.Configuracoes().Geral().SetCodigoMunicipio(codigo); }
  TProvedorAbrasf1Aberto& Base() {
    Municipio(9999103);
    return dynamic_cast<TProvedorAbrasf1Aberto&>(*nfse.Provider());
  }

  RegistroTemporario registro{"TVORuNFSeProviderBetha", &nfse::CriadorDeProvedor<TProvedorAbrasf1Aberto>};
  nfse::TVORuNFSe nfse;
};

}  // namespace testnfse
