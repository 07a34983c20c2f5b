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

namespace testeventos {

// Valid keys (check digit, state, month, issuer CNPJ 11222333000181).
inline const std::string kChaveSP1 = "35240511222333000181550010000001231123456785";
inline const std::string kChaveSP2 = "35240511222333000181550010000001241123456782";
inline const std::string kChaveSP3 = "35240511222333000181550010000001261123456787";
inline const std::string kChavePR = "41240511222333000181550010000001251123456787";
inline const std::string kCNPJEmpresa = "11222333000181";

// The envEvento message: the shape the services publish, with the detail
// left to the detail schemas.
inline std::string SchemaEnvEvento() {
  return R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="http://www.portalfiscal.inf.br/nfe"
 targetNamespace="http://www.portalfiscal.inf.br/nfe" elementFormDefault="qualified">
 <xs:simpleType name="Digitos"><xs:restriction base="xs:string"><xs:pattern value="[0-9]+"/></xs:restriction></xs:simpleType>
 <xs:element name="envEvento"><xs:complexType><xs:sequence>
  <xs:element name="idLote"><xs:simpleType><xs:restriction base="xs:string"><xs:pattern value="[0-9]{1,15}"/></xs:restriction></xs:simpleType></xs:element>
  <xs:element name="evento" maxOccurs="20"><xs:complexType><xs:sequence>
   <xs:element name="infEvento"><xs:complexType><xs:sequence>
    <xs:element name="cOrgao"><xs:simpleType><xs:restriction base="xs:string"><xs:pattern value="[0-9]{2}"/></xs:restriction></xs:simpleType></xs:element>
    <xs:element name="tpAmb"><xs:simpleType><xs:restriction base="xs:string"><xs:enumeration value="1"/><xs:enumeration value="2"/></xs:restriction></xs:simpleType></xs:element>
    <xs:choice>
     <xs:element name="CNPJ"><xs:simpleType><xs:restriction base="xs:string"><xs:pattern value="[0-9]{14}"/></xs:restriction></xs:simpleType></xs:element>
     <xs:element name="CPF"><xs:simpleType><xs:restriction base="xs:string"><xs:pattern value="[0-9]{11}"/></xs:restriction></xs:simpleType></xs:element>
    </xs:choice>
    <xs:element name="chNFe"><xs:simpleType><xs:restriction base="xs:string"><xs:pattern value="[0-9]{44}"/></xs:restriction></xs:simpleType></xs:element>
    <xs:element name="dhEvento"><xs:simpleType><xs:restriction base="xs:string"><xs:pattern value="[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[\-+][0-9]{2}:[0-9]{2}"/></xs:restriction></xs:simpleType></xs:element>
    <xs:element name="tpEvento"><xs:simpleType><xs:restriction base="xs:string"><xs:pattern value="-?[0-9]{5,6}"/></xs:restriction></xs:simpleType></xs:element>
    <xs:element name="nSeqEvento"><xs:simpleType><xs:restriction base="xs:string"><xs:pattern value="[1-9][0-9]?"/></xs:restriction></xs:simpleType></xs:element>
    <xs:element name="verEvento" type="xs:string" fixed="1.00"/>
    <xs:element name="detEvento" minOccurs="0"><xs:complexType><xs:sequence>
     <xs:any processContents="skip" maxOccurs="unbounded"/></xs:sequence><xs:anyAttribute processContents="skip"/>
    </xs:complexType></xs:element>
   </xs:sequence>
   <xs:attribute name="Id" use="required"><xs:simpleType><xs:restriction base="xs:ID"><xs:pattern value="ID-?[0-9]{51,52}"/></xs:restriction></xs:simpleType></xs:attribute>
   </xs:complexType></xs:element>
   <xs:any namespace="http://www.w3.org/2000/09/xmldsig#" processContents="skip"/>
  </xs:sequence><xs:attribute name="versao" type="xs:string" use="required" fixed="1.00"/></xs:complexType></xs:element>
 </xs:sequence><xs:attribute name="versao" type="xs:string" use="required" fixed="1.00"/></xs:complexType></xs:element>
</xs:schema>)";
}

// The detail of a manifest event; with xJust for the operation not
// performed.
inline std::string SchemaDetalhe(const std::string& descricao, bool comJustificativa) {
  std::string s = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="http://www.portalfiscal.inf.br/nfe"
 targetNamespace="http://www.portalfiscal.inf.br/nfe" elementFormDefault="qualified">
 <xs:element name="detEvento"><xs:complexType><xs:sequence>
  <xs:element name="descEvento"><xs:simpleType><xs:restriction base="xs:string"><xs:enumeration value=")" +
                  descricao + R"("/></xs:restriction></xs:simpleType></xs:element>)";
  if (comJustificativa)
    s += R"(<xs:element name="xJust"><xs:simpleType><xs:restriction base="xs:string"><xs:minLength value="15"/><xs:maxLength value="255"/></xs:restriction></xs:simpleType></xs:element>)";
  return s + R"(</xs:sequence><xs:attribute name="versao" type="xs:string" use="required" fixed="1.00"/></xs:complexType></xs:element>
</xs:schema>)";
}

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
