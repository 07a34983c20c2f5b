#pragma once
// A component configured for one municipality of the dialects of
// nfse/providers, its services on the fake NFS-e service: the municipality
// table of the test holds São Paulo (3550308) and Barueri (3505708) with the
// fake's address, and São Paulo's schemas are open schemas of its namespace.
#include <string>
#include <vector>

#include "dfe/core/pcnLeitor.h"
#include "nfse/framework/AmbienteNFSe.h"
#include "nfse/framework/WebserviceNFSe.h"
#include "nfse/providers/proprios/ISSBarueri.h"
#include "nfse/providers/proprios/ISSSaoPaulo.h"
#include "nfse/providers/RegistroProvedores.h"
#include "platform/Text.h"
#include "support/Fixtures.h"

namespace testnfse {

inline constexpr int kIbgeSaoPaulo = 3550308;
inline constexpr int kIbgeBarueri = 3505708;
inline const std::string kPathSaoPaulo = "/ws/lotenfe.asmx";
inline const std::string kPathBarueri = "/nfeservice/wsrps.asmx";

inline std::string Ns(std::string_view ns) { return std::string(ns); }

struct AmbienteProvedores : AmbienteNFSe {
  // ABarueri: more lines of Barueri's section ("ProDocumentoNFe=...\n"),
  // "{servico}" standing for the fake service's address.
  explicit AmbienteProvedores(int ibge, const std::string& ABarueri = {}) {
    nfse::RegistrarProvedoresNFSe();
    GravarTabelaMunicipios(home.path(), "[3550308]\nNome=São Paulo\nUF=SP\nProvedor=ISSSaoPaulo\nVersao=1.00\n"
                                        "ProRecepcionar=" + servico.Url(kPathSaoPaulo) +
                                            "\n\n[3505708]\nNome=Barueri\nUF=SP\nProvedor=ISSBarueri\nVersao=1.00\n"
                                            "ProRecepcionar=" + servico.Url(kPathBarueri) + "\n" +
                                            platform::ReplaceAll(ABarueri, "{servico}", servico.Url("")) +
                                            "\n[3509502]\nNome=Campinas\nUF=SP\n");
    for (const char* raiz : {"PedidoConsultaNFePeriodo", "PedidoConsultaNFe", "PedidoConsultaLote",
                             "PedidoInformacoesLote", "PedidoCancelamentoNFe", "PedidoEnvioLoteRPS",
                             "PedidoEnvioRPS"})
      GravarTexto(pastaSchemas / "ISSSaoPaulo" / "1.00" / (std::string(raiz) + "_v01.xsd"),
                  SchemaAberto(Ns(nfse::kNameSpaceSaoPaulo), {raiz}));
    Configurar(nfse);
    nfse.Configuracoes().Geral().SetCodigoMunicipio(ibge);
  }

  // The NFS-e numbers of the notes list, in order.
  std::vector<std::string> Numeros() {
    std::vector<std::string> r;
    for (int i = 0; i < nfse.NotasFiscais().Count(); ++i) r.push_back(nfse.NotasFiscais().Items(i).NFSe().Numero);
    return r;
  }

  nfse::TVORuNFSe nfse;
};

// The text of the fixture file below tests/fixtures/nfse/.
inline std::string Fixture(const std::string& relativo) {
  return testsupport::ReadFileBytes(testsupport::Fixture("nfse/" + relativo));
}

// The message a SOAP request carried inside "MensagemXML", as XML (escaped
// text decoded, CDATA markers dropped).
inline std::string MensagemEnviada(const std::string& envelope) {
  const std::string abre = "<nfe:MensagemXML>", fecha = "</nfe:MensagemXML>";
  const auto i = envelope.find(abre), f = envelope.find(fecha);
  if (i == std::string::npos || f == std::string::npos) return {};
  std::string m = envelope.substr(i + abre.size(), f - i - abre.size());
  if (m.rfind("<![CDATA[", 0) == 0) return m.substr(9, m.size() - 12);
  return dfe::DecodificarTextoXML(m);
}

// The codes of a list of rows, in order.
inline std::vector<std::string> Codigos(const nfse::TNFSeEventoCollection& ALista) {
  std::vector<std::string> r;
  for (int i = 0; i < ALista.Count(); ++i) r.push_back(ALista.Items(i).Codigo);
  return r;
}

// The message without its XML signature (from "<Signature" to "</Signature>").
inline std::string SemAssinatura(const std::string& xml) {
  const auto i = xml.find("<Signature"), f = xml.find("</Signature>");
  if (i == std::string::npos || f == std::string::npos) return xml;
  return xml.substr(0, i) + xml.substr(f + 12);
}

}  // namespace testnfse
