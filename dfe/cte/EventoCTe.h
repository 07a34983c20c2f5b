#pragma once
// TEventoCTe: the writer of the "eventoCTe" message, and the CT-e
// component's event batch. GerarXml writes the FIRST event of Evento (one
// message carries one event): its infEvento with the detail of its type
// and, when the event already carries signature data, its Signature. Bad
// values never stop the writing: each adds one line to ListaDeAlertas.
//
//   TEventoCTe ev;
//   auto& e = ev.Evento.New().InfEvento;
//   e.chCTe = chave; e.CNPJ = cnpj; e.tpEvento = TpcnTpEvento::tePrestDesacordo; ...
//   ev.Versao = "4.00";
//   ev.GerarXml();   // ev.XmlEnvio(): <eventoCTe versao="4.00" ...>...</eventoCTe>
#include <cstdint>
#include <memory>
#include <string>

#include "dfe/core/XmlWriter.h"
#include "dfe/cte/InfEventoCTe.h"
#include "dfe/cte/pcnConversaoCTe.h"

namespace dfe::cte {

class TEventoCTe : public TVORuXmlWriter {
 public:
  TEventoCTe() = default;

  int64_t idLote = 0;
  TInfEventoCollection Evento;
  // The layout version text ("4.00"), written as versao and versaoEvento.
  std::string Versao;

  // The version read from Versao by the last GerarXml; a text other than
  // "2.00", "3.00" and "4.00" counts as ve200.
  TVersaoCTe VersaoDF() const { return FVersaoDF; }
  // The message of the last GerarXml: UTF-8, no XML declaration, no line
  // breaks.
  const std::string& XmlEnvio() const { return FXmlEnvio; }

  // Writes the message and stores the generated Id into the first event.
  // Throws the list's index error when Evento is empty.
  bool GerarXml() override;

 protected:
  std::unique_ptr<TVORuXmlWriterOptions> CriarOpcoes() override;

 private:
  std::unique_ptr<TVORuXmlNode> GerarInfEvento(TInfEvento& evento);
  void GerarCNPJCPFAutor(TVORuXmlNode& pai, const TInfEvento& evento);
  std::unique_ptr<TVORuXmlNode> GerarDetEvento(const TInfEvento& evento);
  void GerarPrestDesacordo(TVORuXmlNode& det, const TInfEvento& evento);
  void GerarCCe(TVORuXmlNode& det, const TInfEvento& evento);
  void GerarCancelamento(TVORuXmlNode& det, const TInfEvento& evento);
  void GerarEPEC(TVORuXmlNode& det, const TInfEvento& evento);
  void GerarMultiModal(TVORuXmlNode& det, const TInfEvento& evento);
  void GerarGTV(TVORuXmlNode& det, const TInfEvento& evento);
  void GerarComprEntrega(TVORuXmlNode& det, const TInfEvento& evento);
  void GerarCancComprEntrega(TVORuXmlNode& det, const TInfEvento& evento);
  void GerarCancPrestDesacordo(TVORuXmlNode& det, const TInfEvento& evento);
  void GerarInsucessoEntrega(TVORuXmlNode& det, const TInfEvento& evento);
  void GerarCancInsucessoEntrega(TVORuXmlNode& det, const TInfEvento& evento);

  // Helpers shared by the detail writers.
  void Campo(TVORuXmlNode& pai, TVORuTipoCampo tipo, const char* ID, const char* TAG, int min, int max,
             int ocorrencias, const TValorCampo& valor, std::string_view descricao = {});
  void DescEvento(TVORuXmlNode& grupo, const char* ID, const TInfEvento& evento);
  void UF(TVORuXmlNode& pai, const char* ID, const char* TAG, const std::string& uf, int ocorrencias = 1);
  void IE(TVORuXmlNode& pai, const char* ID, const std::string& ie, const std::string& uf);
  void Parte(TVORuXmlNode& pai, const char* TAG, const TInfRemDest& parte, const char* const (&ids)[5]);
  void Coordenadas(TVORuXmlNode& grupo, const char* idLat, const char* idLon, const TDetEvento& det);
  void Entregas(TVORuXmlNode& grupo, const TDetEvento& det);
  void LimiteOcorrencias(const char* TAG, int quantidade, int maximo);
  // A date-time with the UTC offset of the state; empty for no date.
  std::string DataHoraComFuso(platform::TDateTime valor, const std::string& uf) const;

  TVersaoCTe FVersaoDF = TVersaoCTe::ve200;
  std::string FXmlEnvio;
};

}  // namespace dfe::cte
