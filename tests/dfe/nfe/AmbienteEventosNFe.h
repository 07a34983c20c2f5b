#pragma once
// What the NF-e event and consult exchange tests share: a fresh application
// folder with a service table pointing at the fakes, a schema folder with
// schemas of our own for envEvento and the manifest details, the fake event
// reception and protocol consult services on the loopback mutual-TLS
// server, and an NF-e component configured to reach them with the company
// certificate of the test authority.
#include <filesystem>
#include <string>

#include "dfe/nfe/AmbienteDistribuicao.h"
#include "dfe/nfe/VORuNFe.h"
#include "fakes/FakeEventosNFe.h"
#include "fakes/DFeSSLFacade.h"
#include "fakes/SchemasEventoNFe.h"

namespace testeventos {

// Valid keys (check digit, state, month, issuer CNPJ 11222333000181).
inline const std::string kChaveSP1 = "35240511222333000181550010000001231123456785";
inline const std::string kChaveSP2 = "35240511222333000181550010000001241123456782";
inline const std::string kChaveSP3 = "35240511222333000181550010000001261123456787";
inline const std::string kChavePR = "41240511222333000181550010000001251123456787";
inline const std::string kCNPJEmpresa = "11222333000181";

struct AmbienteEventosNFe {
  AmbienteEventosNFe() {
    using testdist::GravarArquivo;
    GravarArquivo(home.path() / "VORuNFeServicos.ini",
                  "[NFe_AN_H]\nRecepcaoEvento_4.00=" + eventos.Url() + "\n[NFe_SP_H]\nRecepcaoEvento_4.00=" +
                      eventos.Url() + "\nNfeConsultaProtocolo_4.00=" + consulta.Url() +
                      "\n[NFe_PR_H]\nNfeConsultaProtocolo_4.00=" + consultaPR.Url() + "\n");
    GravarArquivo(pastaSchemas / "envEvento_v1.00.xsd", SchemaEnvEvento());
    GravarArquivo(pastaSchemas / "consSitNFe_v4.00.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>");
    GravarArquivo(pastaSchemas / "e210200_v1.00.xsd", SchemaDetalhe("Confirmacao da Operacao", false));
    GravarArquivo(pastaSchemas / "e210210_v1.00.xsd", SchemaDetalhe("Ciencia da Operacao", false));
    GravarArquivo(pastaSchemas / "e210220_v1.00.xsd", SchemaDetalhe("Desconhecimento da Operacao", false));
    GravarArquivo(pastaSchemas / "e210240_v1.00.xsd", SchemaDetalhe("Operacao nao Realizada", true));
    fakes::SharedPki().WriteCaFile((home.path() / "ca.pem").string());

    dfe::nfe::TConfiguracoesNFe& conf = nfe.Configuracoes();
    fakes::ConfigurarCertificadoDeTeste(conf);
    conf.WebServices().SetUF("SP");
    conf.WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
    // The fake checks every signature with a program of its own: give a
    // batch of 20 events time on a busy machine.
    conf.WebServices().SetTimeOut(60000);
    conf.Arquivos().SetPathSchemas(pastaSchemas.string());
    conf.Arquivos().SetPathSalvar(pastaSalvar.string());
    conf.Arquivos().PathEvento = pastaEvento.string();
    nfe.SSL().ArquivoCA = (home.path() / "ca.pem").string();
  }

  // Appends a manifest event of the company for the key.
  dfe::nfe::TInfEvento& Manifestar(const std::string& chave, dfe::TpcnTpEvento tipo) {
    dfe::nfe::TInfEvento& ev = nfe.EventoNFe().Evento.New().InfEvento;
    ev.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
    ev.chNFe = chave;
    ev.CNPJ = "11.222.333/0001-81";
    ev.dhEvento = platform::IncMinute(platform::Now(), -1);
    ev.tpEvento = tipo;
    ev.SetcOrgao(91);
    if (tipo == dfe::TpcnTpEvento::teManifDestOperNaoRealizada)
      ev.detEvento.xJust = " Mercadoria devolvida ao emitente ";
    return ev;
  }

  testsupport::ScopedAppHome home;
  std::filesystem::path pastaSchemas = home.path() / "Schemas";
  std::filesystem::path pastaSalvar = home.path() / "Docs";
  std::filesystem::path pastaEvento = home.path() / "Evento";
  fakes::TlsServer srv{fakes::SharedPki()};
  fakes::FakeEventosNFe eventos{srv, fakes::SharedPki()};
  fakes::FakeConsultaProtocolo consulta{srv};
  fakes::FakeConsultaProtocolo consultaPR{srv, "/ws/pr/consultaprotocolo"};
  dfe::nfe::TVORuNFe nfe;
};

}  // namespace testeventos
