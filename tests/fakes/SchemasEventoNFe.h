/*
 * Produces XML Schema texts in the NF-e namespace for the tests to write to disk: one for the
 * envEvento batch, and one detEvento schema built per manifest event. The batch schema checks the
 * fields of infEvento but skips whatever detEvento holds, so the detail schema validates that part
 * on its own. Both schemas require versao fixed at 1.00.
 */
#pragma once
// Schemas of our own for the NF-e event messages, written by the tests into
// a schema folder: the envEvento message and the manifest event details.
#include <string>

namespace testeventos {

// The envEvento message: the shape the services publish, with the detail
// left to the detail schemas.
inline std::string SchemaEnvEvento() {
  // A batch takes one to twenty evento elements, checked by digit patterns only. idLote has up to
  // 15 digits, chNFe exactly 44, and nSeqEvento runs from 1 to 99 with no leading zero. tpEvento
  // has five or six digits with an optional minus, and dhEvento needs seconds and an offset, as in
  // 2024-01-02T10:00:00-03:00. The author is CNPJ or CPF, never both. Id must be "ID", an optional
  // minus, then 51 or 52 digits. One element of the XML signature namespace follows infEvento and
  // is not checked.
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
  // descricao becomes the only enumeration value, so descEvento must equal it exactly. It is
  // pasted into the schema text as is, so it must hold no double quote or markup.
  std::string s = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="http://www.portalfiscal.inf.br/nfe"
 targetNamespace="http://www.portalfiscal.inf.br/nfe" elementFormDefault="qualified">
 <xs:element name="detEvento"><xs:complexType><xs:sequence>
  <xs:element name="descEvento"><xs:simpleType><xs:restriction base="xs:string"><xs:enumeration value=")" +
                  descricao + R"("/></xs:restriction></xs:simpleType></xs:element>)";
  // With comJustificativa, xJust becomes a required element after descEvento, of 15 to 255
  // characters; without it, detEvento holds descEvento alone.
  if (comJustificativa)
    s += R"(<xs:element name="xJust"><xs:simpleType><xs:restriction base="xs:string"><xs:minLength value="15"/><xs:maxLength value="255"/></xs:restriction></xs:simpleType></xs:element>)";
  // The closing part ends the sequence and requires versao "1.00" on detEvento, as the batch
  // schema does for the event.
  return s + R"(</xs:sequence><xs:attribute name="versao" type="xs:string" use="required" fixed="1.00"/></xs:complexType></xs:element>
</xs:schema>)";
}

}  // namespace testeventos
