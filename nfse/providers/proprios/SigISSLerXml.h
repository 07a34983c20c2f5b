#pragma once
// TNFSeR_SigISS: one SigISS document: an RPS ("GerarNota", with the groups
// "DadosPrestador" and "DescricaoRps"), the note record of the 1.00/1.01
// consult (a text holding "Nota": group "DadosNota" or the root) or the
// note mirror of the 1.03 consult (a text holding "EspelhoNfse", whatever
// its texts say: "EspelhoNfse"/"Nfse"). The 1.01 and 1.03
// readers read alike.
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_SigISS : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ARaiz) override;
  bool LerXmlEspelho(const dfe::TVORuXmlNode* ARaiz);

  // A date text of the note record: "yyyy-mm-dd" and "dd/mm/yyyy" as the
  // dates they write (read as mail dates they would turn month into day or
  // give 1980); any other text as an Internet-mail style date ("15 Mar
  // 2024"): the first number below 32 is the day, a number is the year when
  // none is known and a month is or the number is above 12, only a month
  // name sets the month; year 1980, month 1 and day 1 when missing.
  static TDateTime DataRfc822(const std::string& ATexto);

 protected:
  TtpXML TipoDoDocumento(const std::string& AXml) const override;

 private:
  void LerDadosPrestador(const dfe::TVORuXmlNode* ANo);
  void LerDescricaoRps(const dfe::TVORuXmlNode* ANo);
};

class TNFSeR_SigISS101 : public TNFSeR_SigISS {
 public:
  using TNFSeR_SigISS::TNFSeR_SigISS;
};

class TNFSeR_SigISS103 : public TNFSeR_SigISS {
 public:
  using TNFSeR_SigISS::TNFSeR_SigISS;
};

}  // namespace nfse
