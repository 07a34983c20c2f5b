#include "nfse/providers/proprios/Smart4LerXml.h"

#include "dfe/core/Exceptions.h"
#include "nfse/framework/NFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "nfse/providers/proprios/NotaPlana.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

using campos::Filho;
using campos::Texto;
using leitura::LerCampos;

namespace {

// A date and a time joined when the time has a digit, read as
// "DD/MM/YYYY hh:nn:ss"; the field unchanged without any digit.
TDateTime DataHoraSmart4(const std::string& AData, const std::string& AHora, TDateTime AAtual) {
  std::string texto = AData;
  if (campos::TemDigito(AHora)) texto += " " + AHora;
  return campos::TemDigito(texto) ? campos::DataHoraDDMMAAAA(texto) : AAtual;
}

}  // namespace

TtpXML TNFSeR_Smart4::TipoDoDocumento(const std::string& AXml) const {
  return AXml.find("NOTA") != std::string::npos ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
}

bool TNFSeR_Smart4::LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) {
  if (!ARaiz) return true;
  const dfe::TVORuXmlNode* no = Filho(ARaiz, "NOTA");
  LerNotaPlana(no ? no : ARaiz, NFSe(), *this,
               {.DataEmissao = &DataHoraSmart4, .DataCancelamento = &DataHoraSmart4, .CompetenciaInvalidaFalha = true});
  return true;
}

bool TNFSeR_Smart4::LerXmlRps(const dfe::TVORuXmlNode* ARaiz) {
  if (!ARaiz) return true;
  TNFSe& n = NFSe();
  LerCampos(ARaiz, n, CamposRpsPlano());
  // The issue date and time of an RPS never fail: no date instead.
  try {
    n.DataEmissao = campos::DataHoraDDMMAAAA(Texto(ARaiz, "DATAEMISSAO") + " " + Texto(ARaiz, "HORAEMISSAO"));
  } catch (const dfe::EVORuDFeException&) {
    n.DataEmissao = 0;
  }
  n.Servico.Discriminacao = ComQuebras(Texto(ARaiz, "OBSERVACAO"));
  n.Servico.Valores.IssRetido =
      Texto(ARaiz, "RETIDO") == "S" ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
  LerServicosPlanos(ARaiz, false, *this, n.Servico.ItemServico);
  return true;
}

}  // namespace nfse
