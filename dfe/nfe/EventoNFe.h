#pragma once
// TEventoNFe: a batch of NF-e events, the writer of its "envEvento" request
// and the reading of stored event documents back into the batch.
//
// GerarXml leaves in XmlEnvio one line without XML declaration: the
// envEvento element, and in it one "<evento " element per event, each
// declaring the NF-e namespace itself and holding an infEvento whose Id the
// signature will refer to; each item's InfEvento.id receives that Id.
// Content rule breaches become alert lines (ListaDeAlertas); the message is
// built all the same and schema validation decides before sending.
#include <cstdint>
#include <memory>
#include <string>

#include "dfe/core/XmlWriter.h"
#include "dfe/nfe/InfEvento.h"

namespace dfe::nfe {

// Date and time as "YYYY-MM-DDThh:nn:ss" followed by the UTC offset of the
// computer's time zone in force now ("-03:00").
std::string DataHoraComFuso(platform::TDateTime valor);

class TEventoNFe : public TVORuXmlWriter {
 public:
  TEventoNFe();

  int64_t idLote = 0;
  TInfEventoCollection Evento;
  std::string Versao;
  const std::string& XmlEnvio() const { return FXmlEnvio; }

  bool GerarXml() override;
  // Reads an event document (procEventoNFe, envEvento, evento, retEnvEvento)
  // from a file into a new item; raises EVORuException when the file cannot
  // be read.
  bool LerXML(const std::string& CaminhoArquivo);
  // The same from a text. The item is appended whatever the result.
  bool LerXMLFromString(const std::string& AXML);

 protected:
  std::unique_ptr<TVORuXmlWriterOptions> CriarOpcoes() override;

 private:
  std::unique_ptr<TVORuXmlNode> GerarEvento(TInfEventoCollectionItem& item);
  std::unique_ptr<TVORuXmlNode> GerarInfEvento(TInfEvento& ev);
  std::unique_ptr<TVORuXmlNode> GerarDetEvento(const TInfEvento& ev);
  void GerarDetalheOutros(TVORuXmlNode& det, const TInfEvento& ev);
  void GerarDestinatario(TVORuXmlNode& det, const TInfEvento& ev);
  // Appends a field to the element (nothing when the writer left it out).
  void Campo(TVORuXmlNode& pai, TVORuTipoCampo tipo, std::string_view id, std::string_view tag, int min, int max,
             int ocorrencias, const TValorCampo& valor, std::string_view descricao = {});
  // Records the list-limit alert when count exceeds max.
  void AlertaLimite(std::string_view tag, int count, int max);

  std::string FXmlEnvio;
};

}  // namespace dfe::nfe
