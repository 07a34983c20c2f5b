/*
 * Builds the XML text of a DPS in the national NFS-e layout from the note returned by NFSe() and
 * stores it in Conteudo. The text is one string, concatenated in schema order. Small helpers
 * escape tag values, format two-decimal amounts, pad codes with zeros and choose the CPF or CNPJ
 * element. Optional groups go out only when their source values are non-empty or positive.
 */
#include "nfse/nacional/GeradorPadraoNacional.h"

#include <cstdio>

#include "dfe/core/FusoHorario.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/WebserviceNFSe.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// Only the value is escaped. The tag name is inserted as given, so callers pass plain element
// names.
std::string Tag(const std::string& nome, const std::string& valor) {
  return "<" + nome + ">" + EscaparTextoXml(valor) + "</" + nome + ">";
}
// Only when the value is not empty.
std::string TagOpc(const std::string& nome, const std::string& valor) {
  return valor.empty() ? std::string() : Tag(nome, valor);
}
// Always two decimals, e.g. 1500 gives "1500.00" and 2.5 gives "2.50".
std::string Valor(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}
// Left-pads with zeros, or keeps only the last n characters: Zeros("123", 5) is "00123", and
// Zeros("12345678", 7) is "2345678".
std::string Zeros(const std::string& digitos, std::size_t n) {
  return digitos.size() >= n ? digitos.substr(digitos.size() - n) : std::string(n - digitos.size(), '0') + digitos;
}
// Exactly 14 digits give a CNPJ element. Any other non-empty count gives CPF, and no digits give
// no element at all.
std::string CpfCnpj(const std::string& doc) {
  const std::string d = util::Digitos(doc);
  if (d.empty()) return {};
  return Tag(d.size() == 14 ? "CNPJ" : "CPF", d);
}

}  // namespace

// Returns true on every path; nothing is validated before the text is assembled.
bool TNFSeW_PadraoNacional::GerarXml() {
  const TNFSe& n = NFSe();
  const std::string municipio = std::to_string(CodMunEmit);
  // These digits feed both the Id (kind "1" when there are 14 of them, else "2", then padded to
  // 14) and the CPF/CNPJ element of prest. The Id always has 45 characters: "DPS" plus 7+1+14+5+15
  // digits.
  const std::string docPrest = util::Digitos(n.Prestador.IdentificacaoPrestador.CpfCnpj);
  // "DPS", the municipality, the kind of registration (1 CNPJ, 2 CPF), the
  // registration (14 digits), the series (5) and the number (15).
  const std::string id = "DPS" + Zeros(municipio, 7) + (docPrest.size() == 14 ? "1" : "2") + Zeros(docPrest, 14) +
                         Zeros(util::Digitos(n.IdentificacaoRps.Serie), 5) +
                         Zeros(util::Digitos(n.IdentificacaoRps.Numero), 15);
  // The state comes from the leading two digits of the seven-digit municipality code, e.g. 3550308
  // / 100000 = 35. The offset is taken for that state at the emission date.
  const std::string dhEmi = platform::DateToISO8601(
      n.DataEmissao, dfe::GetUTCPorCodigoUF(CodMunEmit / 100000, n.DataEmissao));

  std::string x = "<DPS xmlns=\"http://www.sped.fazenda.gov.br/nfse\" versao=\"1.00\"><infDPS Id=\"" + id + "\">";
  x += Tag("tpAmb", Ambiente == dfe::TpcnTipoAmbiente::taProducao ? "1" : "2");
  x += Tag("dhEmi", dhEmi);
  x += Tag("verAplic", n.verAplic.empty() ? std::string("Trelvano") : n.verAplic);
  x += Tag("serie", n.IdentificacaoRps.Serie);
  // The number as the schema writes it, without leading zeros ("007" is 7),
  // the one the identifier above carries.
  x += Tag("nDPS", util::Numero(n.IdentificacaoRps.Numero));
  // The competence month falls back to the emission date when Competencia is not positive.
  x += Tag("dCompet", platform::FormatDateTime("yyyy-mm-dd", n.Competencia > 0 ? n.Competencia : n.DataEmissao));
  x += Tag("tpEmit", tpEmitToStr(n.tpEmit));
  x += Tag("cLocEmi", municipio);

  // regApTribSN is written only for an ME/EPP Simples optant. regEspTrib is written as "0" when
  // the provider's conversion yields empty text.
  x += "<prest>" + CpfCnpj(docPrest) + TagOpc("IM", n.Prestador.IdentificacaoPrestador.InscricaoMunicipal) +
       TagOpc("fone", util::Digitos(n.Prestador.Contato.Telefone)) + TagOpc("email", n.Prestador.Contato.Email) +
       "<regTrib>" + Tag("opSimpNac", OptanteSNToStr(n.OptanteSN)) +
       (n.OptanteSN == TOptanteSN::osnOptanteMEEPP ? Tag("regApTribSN", RegimeApuracaoSNToStr(n.RegimeApuracaoSN))
                                                   : std::string()) +
       Tag("regEspTrib", FpAOwner->RegimeEspecialTributacaoToStr(n.RegimeEspecialTributacao).empty()
                             ? std::string("0")
                             : FpAOwner->RegimeEspecialTributacaoToStr(n.RegimeEspecialTributacao)) +
       "</regTrib></prest>";

  const std::string docToma = CpfCnpj(n.Tomador.IdentificacaoTomador.CpfCnpj);
  // The taker group is written only when its document has digits. Without one, the taker's name
  // and IM are not sent either.
  if (!docToma.empty())
    x += "<toma>" + docToma + TagOpc("IM", n.Tomador.IdentificacaoTomador.InscricaoMunicipal) +
         Tag("xNome", n.Tomador.RazaoSocial) + TagOpc("email", n.Tomador.Contato.Email) + "</toma>";

  // The place of service defaults to the emitting municipality.
  const std::string local = n.Servico.CodigoMunicipio.empty() ? municipio : n.Servico.CodigoMunicipio;
  // The national code is reduced to its digits and padded or cut to six.
  x += "<serv><locPrest>" + Tag("cLocPrestacao", local) + "</locPrest><cServ>" +
       Tag("cTribNac", Zeros(util::Digitos(n.Servico.ItemListaServico), 6)) +
       TagOpc("cTribMun", n.Servico.CodigoTributacaoMunicipio) + Tag("xDescServ", n.Servico.Discriminacao) +
       TagOpc("cNBS", n.Servico.CodigoNBS) + "</cServ></serv>";

  const TValores& v = n.Servico.Valores;
  x += "<valores><vServPrest>" + Tag("vServ", Valor(v.ValorServicos)) + "</vServPrest>";
  // Both discounts are written when either is positive, so the other one appears as "0.00".
  if (v.DescontoIncondicionado > 0 || v.DescontoCondicionado > 0)
    x += "<vDescCondIncond>" + Tag("vDescIncond", Valor(v.DescontoIncondicionado)) +
         Tag("vDescCond", Valor(v.DescontoCondicionado)) + "</vDescCondIncond>";
  if (v.ValorDeducoes > 0) x += "<vDedRed>" + Tag("vDR", Valor(v.ValorDeducoes)) + "</vDedRed>";
  // pAliq is written only when positive. tpRetISSQN says "retained by the taker" only for
  // stRetencao; every other situation is written as not retained.
  x += "<trib><tribMun>" + Tag("tribISSQN", tribISSQNToStr(v.tribMun.tribISSQN)) +
       (v.tribMun.pAliq > 0 ? Tag("pAliq", Valor(v.tribMun.pAliq)) : std::string()) +
       Tag("tpRetISSQN", tpRetISSQNToStr(v.IssRetido == TnfseSituacaoTributaria::stRetencao
                                             ? TtpRetISSQN::trRetidoPeloTomador
                                             : TtpRetISSQN::trNaoRetido)) +
       "</tribMun>";
  // The federal group appears only if one of the three is positive, and each element only when its
  // own value is positive.
  if (v.ValorIr > 0 || v.ValorCsll > 0 || v.ValorInss > 0)
    x += "<tribFed>" + (v.ValorInss > 0 ? Tag("vRetCP", Valor(v.ValorInss)) : std::string()) +
         (v.ValorIr > 0 ? Tag("vRetIRRF", Valor(v.ValorIr)) : std::string()) +
         (v.ValorCsll > 0 ? Tag("vRetCSLL", Valor(v.ValorCsll)) : std::string()) + "</tribFed>";
  // indTotTrib is fixed at "0", and no tax totals are written.
  x += "<totTrib>" + Tag("indTotTrib", "0") + "</totTrib></trib></valores></infDPS></DPS>";
  Conteudo = x;
  return true;
}

}  // namespace nfse
