// The national reader on NFS-e and DPS documents written from the public
// layout: one table of field checks over a full NFS-e (envelope, DPS
// groups, parties, addresses, deductions, taxes, both IBS/CBS groups, the
// NFS-e's in layout 1.01, and the derived values), the NFS-e's IBS/CBS group
// in its earlier form, and the cases where a group changes what the others
// read.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "AmbienteNacional.h"
#include "nfse/framework/Paises.h"
#include "platform/DateTime.h"

namespace nfse {
namespace {

using testnfse::AmbienteNacional;
using testnfse::ChaveNacional;

// Two decimals in fixed notation, so a value read as 2.5 compares as 2.50 and the checks compare
// text instead of doubles.
std::string D(double v) {
  char b[32];
  // snprintf never writes past the 32 bytes, truncating a longer result.
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}
// An enumerator as its underlying integer, so an enum field and the expected enumerator compare as
// text and a mismatch prints both numbers.
template <typename E>
std::string E_(E v) {
  return std::to_string(static_cast<int>(v));
}
// Date and time to the second, so a time part expected at midnight is checked too.
std::string Data(TDateTime v) { return platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", v); }

// One row of a check table: the field's label, printed on failure, the getter and the expected
// text.
struct Checagem {
  const char* campo;
  std::function<std::string(const TNFSe&)> valor;
  std::string esperado;
};

// Reads the text into a fresh note through the provider, as a note loading
// its XML does.
TNFSe Ler(AmbienteNacional& a, const std::string& xml, TtpXML* tipo = nullptr) {
  // A fresh note on each call, so nothing read earlier leaks into the checks.
  TNFSe n;
  TtpXML t{};
  std::string tratado;
  // LerXML fills the note, the kind of document found and a treated text, which these tests do not
  // use.
  a.nfse.Provider()->LerXML(xml, n, t, tratado);
  // The kind is handed out only when a pointer is given.
  if (tipo) *tipo = t;
  return n;
}

void Conferir(const TNFSe& n, const std::vector<Checagem>& tabela) {
  // Each row is its own EXPECT, so one run reports every wrong field with its label instead of
  // stopping at the first.
  for (const Checagem& c : tabela) EXPECT_EQ(c.valor(n), c.esperado) << c.campo;
}

// The NFS-e's IBS/CBS group of the fixture (layout 1.01) replaced by the
// group in its earlier form, which the reader still takes: the totals as
// "totCIBSSel", the presumed credits in "gIBS" and "gCBS" themselves, the
// government purchase in "compGov", the descriptions of the codes and the
// amounts of the operation.
std::string ComGrupoAnterior(const std::string& xml) {
  // The earlier group holds descriptions of the CST and the class, compGov, values with uf and fed
  // but no mun group, and totCIBSSel with the presumed credits inside gIBS and gCBS. Its figures
  // differ from the 1.01 group's (vTotNF 993.96 against 950.00, vIBSTot 0.36 against 0.90), so a
  // check shows which form was read.
  const std::string grupo =
      "<IBSCBS><xLocalidadeIncid>São Paulo</xLocalidadeIncid><xCSTIBSCBS>Tributação com redução</xCSTIBSCBS>"
      "<xClassTribIBSCBS>Redução de 60%</xClassTribIBSCBS>"
      "<compGov><tpCompraGov>4</tpCompraGov><pRedutor>3.5</pRedutor></compGov>"
      "<valores><vBC>990.00</vBC>"
      "<uf><pIBSUF>0.10</pIBSUF><pRedAliqUF>60.00</pRedAliqUF><pAliqEfetUF>0.04</pAliqEfetUF>"
      "<vTribOpUF>0.40</vTribOpUF></uf>"
      "<fed><pCBS>0.90</pCBS><pRedAliqCBS>60.00</pRedAliqCBS><pAliqEfetCBS>0.36</pAliqEfetCBS>"
      "<vTribOpCBS>3.56</vTribOpCBS></fed>"
      "</valores>"
      "<totCIBSSel><vTotNF>993.96</vTotNF><gIBS><vCredPresIBS>0.10</vCredPresIBS>"
      "<gIBSUFTot><vDifUF>0.04</vDifUF><vDesonUF>0.01</vDesonUF><vIBSUF>0.36</vIBSUF></gIBSUFTot>"
      "<vIBSTot>0.36</vIBSTot></gIBS>"
      "<gCBS><vCredPresCBS>0.02</vCredPresCBS><vDifCBS>0.18</vDifCBS><vDesonCBS>0.00</vDesonCBS><vCBS>3.38</vCBS></gCBS>"
      "</totCIBSSel></IBSCBS>";
  // The opening is matched together with the line break, indentation and cLocalidadeIncid that
  // follow it in the text from NFSeNacional, so this depends on that text's layout.
  const auto ini = xml.find("<IBSCBS>\n      <cLocalidadeIncid>");
  // Plus 9, the length of </IBSCBS>, so the closing tag is removed as well.
  const auto fim = xml.find("</IBSCBS>", ini) + 9;
  // The text before the group, the earlier group, then the rest.
  return xml.substr(0, ini) + grupo + xml.substr(fim);
}

TEST(LeitorNacional, NFSeCompletaCampoACampo) {
  AmbienteNacional a;
  const std::string k = ChaveNacional(123);
  TtpXML tipo{};
  // NFSeNacional(key, 123, 7): 123 comes back as Numero and 7 as the RPS number.
  const TNFSe n = Ler(a, testnfse::NFSeNacional(k, 123, 7), &tipo);
  // An NFS-e root is reported as txmlNFSe; a bare DPS gives txmlRPS.
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  using P = TNFSe;
  // The rows hold three kinds of value: fields copied as written (CodigoVerificacao and infNFSe.ID
  // are both the key), defaults where the XML gives nothing, and values the reader derives. Rows
  // marked absent pin the defaults: rodagem trSimples, pRedAliqMun 0.00, ValorDeducoes 0.00 though
  // its group is present, an empty cClassTribCBSDeson ctNenhum. Deduction 1's supplier gets no
  // city name, an alphabetic cPaisPrestServ reads as 0, and the intermediary's country goes
  // through SiglaPaisToCodigoPais so its row follows the country table.
  const std::vector<Checagem> tabela{
      // The envelope.
      {"tpXML", [](const P& n) { return E_(n.tpXML); }, E_(TtpXML::txmlNFSe)},
      {"Numero", [](const P& n) { return n.Numero; }, "123"},
      {"CodigoVerificacao", [](const P& n) { return n.CodigoVerificacao; }, k},
      {"infNFSe.ID", [](const P& n) { return n.infNFSe.ID; }, k},
      {"infNFSe.xLocEmi", [](const P& n) { return n.infNFSe.xLocEmi; }, "São Paulo"},
      {"infNFSe.cLocIncid", [](const P& n) { return std::to_string(n.infNFSe.cLocIncid); }, "3550308"},
      {"infNFSe.xTribMun", [](const P& n) { return n.infNFSe.xTribMun; }, "Programação"},
      {"infNFSe.verAplic", [](const P& n) { return n.infNFSe.verAplic; }, "SefinNac_1.4"},
      {"infNFSe.ambGer", [](const P& n) { return E_(n.infNFSe.ambGer); }, E_(TambGer::agSistemaNacional)},
      {"infNFSe.cStat", [](const P& n) { return std::to_string(n.infNFSe.cStat); }, "100"},
      {"infNFSe.dhProc", [](const P& n) { return Data(n.infNFSe.dhProc); }, "2026-03-10 10:15:00"},
      {"infNFSe.nDFSe", [](const P& n) { return n.infNFSe.nDFSe; }, "987654"},
      {"Servico.MunicipioIncidencia", [](const P& n) { return std::to_string(n.Servico.MunicipioIncidencia); },
       "3550308"},
      {"Servico.xMunicipioIncidencia", [](const P& n) { return n.Servico.xMunicipioIncidencia; }, "São Paulo"},
      {"infNFSe.valores.BaseCalculo", [](const P& n) { return D(n.infNFSe.valores.BaseCalculo); }, "990.00"},
      {"infNFSe.valores.vTotalRet", [](const P& n) { return D(n.infNFSe.valores.vTotalRet); }, "35.00"},
      {"Servico.Valores.Aliquota", [](const P& n) { return D(n.Servico.Valores.Aliquota); }, "2.00"},
      {"Servico.Valores.ValorIss", [](const P& n) { return D(n.Servico.Valores.ValorIss); }, "20.00"},
      {"OutrasInformacoes", [](const P& n) { return n.OutrasInformacoes; },
       "Primeira linha\r\nSegunda linha\r\nConsulte em http://nfse.exemplo.test/n/123"},
      {"Link", [](const P& n) { return n.Link; }, "http://nfse.exemplo.test/n/123"},
      // The issuer prevails; the DPS provider group fills only what is empty.
      {"emit.RazaoSocial", [](const P& n) { return n.infNFSe.emit.RazaoSocial; }, "Oficina São João & Filhos Ltda"},
      {"emit.Endereco.xMunicipio", [](const P& n) { return n.infNFSe.emit.Endereco.xMunicipio; }, "São Paulo"},
      {"Prestador.CpfCnpj", [](const P& n) { return n.Prestador.IdentificacaoPrestador.CpfCnpj; }, "33444555000166"},
      {"Prestador.InscricaoMunicipal", [](const P& n) { return n.Prestador.IdentificacaoPrestador.InscricaoMunicipal; },
       "778899"},
      {"Prestador.RazaoSocial", [](const P& n) { return n.Prestador.RazaoSocial; }, "Oficina São João & Filhos Ltda"},
      {"Prestador.NomeFantasia", [](const P& n) { return n.Prestador.NomeFantasia; }, "Oficina SJ"},
      {"Prestador.Endereco.Endereco", [](const P& n) { return n.Prestador.Endereco.Endereco; }, "Rua das Flores"},
      {"Prestador.Endereco.CEP", [](const P& n) { return n.Prestador.Endereco.CEP; }, "01001000"},
      {"Prestador.Endereco.UF", [](const P& n) { return n.Prestador.Endereco.UF; }, "SP"},
      {"Prestador.Contato.Telefone", [](const P& n) { return n.Prestador.Contato.Telefone; }, "1133334444"},
      {"Prestador.Contato.Email (from the DPS)", [](const P& n) { return n.Prestador.Contato.Email; },
       "fiscal@oficina.test"},
      {"OptanteSN", [](const P& n) { return E_(n.OptanteSN); }, E_(TOptanteSN::osnOptanteMEEPP)},
      {"RegimeApuracaoSN", [](const P& n) { return E_(n.RegimeApuracaoSN); }, E_(TRegimeApuracaoSN::raFederaisSN)},
      {"RegimeEspecialTributacao", [](const P& n) { return E_(n.RegimeEspecialTributacao); },
       E_(TnfseRegimeEspecialTributacao::retNotarioRegistrador)},
      // The DPS identification.
      {"InfID.ID", [](const P& n) { return n.InfID.ID; }, "355030813344455500016600001" "000000000000007"},
      {"DataEmissao", [](const P& n) { return Data(n.DataEmissao); }, "2026-03-10 09:00:00"},
      {"verAplic", [](const P& n) { return n.verAplic; }, "Emissor 2.1"},
      {"IdentificacaoRps.Serie", [](const P& n) { return n.IdentificacaoRps.Serie; }, "1"},
      {"IdentificacaoRps.Numero", [](const P& n) { return n.IdentificacaoRps.Numero; }, "7"},
      {"Competencia", [](const P& n) { return Data(n.Competencia); }, "2026-03-09 00:00:00"},
      {"tpEmit", [](const P& n) { return E_(n.tpEmit); }, E_(TtpEmit::tePrestador)},
      // The taker and its national address with the city name.
      {"Tomador.CpfCnpj", [](const P& n) { return n.Tomador.IdentificacaoTomador.CpfCnpj; }, "11222333000181"},
      {"Tomador.InscricaoMunicipal", [](const P& n) { return n.Tomador.IdentificacaoTomador.InscricaoMunicipal; },
       "12345"},
      {"Tomador.RazaoSocial", [](const P& n) { return n.Tomador.RazaoSocial; }, "Empresa Teste Ltda"},
      {"Tomador.Endereco.CodigoMunicipio", [](const P& n) { return n.Tomador.Endereco.CodigoMunicipio; }, "3509502"},
      {"Tomador.Endereco.xMunicipio", [](const P& n) { return n.Tomador.Endereco.xMunicipio; }, "Campinas"},
      {"Tomador.Endereco.UF", [](const P& n) { return n.Tomador.Endereco.UF; }, "SP"},
      {"Tomador.Endereco.Complemento", [](const P& n) { return n.Tomador.Endereco.Complemento; }, "Bloco B"},
      {"Tomador.Contato.Email", [](const P& n) { return n.Tomador.Contato.Email; }, "compras@empresa.test"},
      // The intermediary abroad: NIF and the foreign address.
      {"Intermediario.Nif", [](const P& n) { return n.Intermediario.Identificacao.Nif; }, "US-7788"},
      {"Intermediario.cNaoNIF", [](const P& n) { return E_(n.Intermediario.Identificacao.cNaoNIF); },
       E_(TNaoNIF::tnnNaoInformado)},
      {"Intermediario.Endereco.CodigoPais", [](const P& n) { return std::to_string(n.Intermediario.Endereco.CodigoPais); },
       std::to_string(SiglaPaisToCodigoPais("US"))},
      {"Intermediario.Endereco.CEP", [](const P& n) { return n.Intermediario.Endereco.CEP; }, "10001"},
      {"Intermediario.Endereco.xMunicipio", [](const P& n) { return n.Intermediario.Endereco.xMunicipio; },
       "New York"},
      {"Intermediario.Endereco.UF", [](const P& n) { return n.Intermediario.Endereco.UF; }, "NY"},
      // The service.
      {"Servico.CodigoMunicipio", [](const P& n) { return n.Servico.CodigoMunicipio; }, "3550308"},
      {"Servico.MunicipioPrestacaoServico", [](const P& n) { return n.Servico.MunicipioPrestacaoServico; },
       "São Paulo/SP"},
      {"Servico.ItemListaServico", [](const P& n) { return n.Servico.ItemListaServico; }, "010101"},
      {"Servico.xItemListaServico", [](const P& n) { return n.Servico.xItemListaServico; },
       "Análise e desenvolvimento de sistemas."},
      {"Servico.CodigoTributacaoMunicipio", [](const P& n) { return n.Servico.CodigoTributacaoMunicipio; }, "001"},
      {"Servico.Discriminacao", [](const P& n) { return n.Servico.Discriminacao; },
       "Desenvolvimento do módulo\r\nManutenção mensal"},
      {"Servico.CodigoNBS", [](const P& n) { return n.Servico.CodigoNBS; }, "115022000"},
      // The construction work abroad fills its own address only.
      {"ConstrucaoCivil.CodigoObra", [](const P& n) { return n.ConstrucaoCivil.CodigoObra; }, "OB-77"},
      {"ConstrucaoCivil.Endereco.CEP", [](const P& n) { return n.ConstrucaoCivil.Endereco.CEP; }, "K1A0A9"},
      {"ConstrucaoCivil.Endereco.xMunicipio", [](const P& n) { return n.ConstrucaoCivil.Endereco.xMunicipio; },
       "Ottawa"},
      {"ConstrucaoCivil.Endereco.UF", [](const P& n) { return n.ConstrucaoCivil.Endereco.UF; }, "ON"},
      {"ExplRod.categVeic", [](const P& n) { return E_(n.Servico.ExplRod.categVeic); }, E_(TcategVeic::cvCaminhao)},
      {"ExplRod.rodagem (absent)", [](const P& n) { return E_(n.Servico.ExplRod.rodagem); }, E_(Trodagem::trSimples)},
      {"ExplRod.nEixos", [](const P& n) { return std::to_string(n.Servico.ExplRod.nEixos); }, "3"},
      // Values, deductions and taxes.
      {"ValorServicos", [](const P& n) { return D(n.Servico.Valores.ValorServicos); }, "1000.00"},
      {"DescontoIncondicionado", [](const P& n) { return D(n.Servico.Valores.DescontoIncondicionado); }, "10.00"},
      {"DescontoCondicionado", [](const P& n) { return D(n.Servico.Valores.DescontoCondicionado); }, "5.00"},
      {"ValorDeducoes (absent in a present group)", [](const P& n) { return D(n.Servico.Valores.ValorDeducoes); },
       "0.00"},
      {"DocDeducao.Count", [](const P& n) { return std::to_string(n.Servico.Valores.DocDeducao.Count()); }, "3"},
      {"DocDeducao[0].tpDedRed", [](const P& n) { return E_(n.Servico.Valores.DocDeducao.Items(0).tpDedRed); },
       E_(TtpDedRed::drAlimentacao)},
      {"DocDeducao[0].dtEmiDoc", [](const P& n) { return Data(n.Servico.Valores.DocDeducao.Items(0).dtEmiDoc); },
       "2026-02-01 00:00:00"},
      {"DocDeducao[1].NFSeMun.nNFSeMun", [](const P& n) { return n.Servico.Valores.DocDeducao.Items(1).NFSeMun.nNFSeMun; },
       "55"},
      {"DocDeducao[1].vDeducaoReducao",
       [](const P& n) { return D(n.Servico.Valores.DocDeducao.Items(1).vDeducaoReducao); }, "25.50"},
      {"DocDeducao[1].fornec.CpfCnpj",
       [](const P& n) { return n.Servico.Valores.DocDeducao.Items(1).fornec.Identificacao.CpfCnpj; }, "12345678909"},
      {"DocDeducao[1].fornec.Endereco.xMunicipio (no lookup)",
       [](const P& n) { return n.Servico.Valores.DocDeducao.Items(1).fornec.Endereco.xMunicipio; }, ""},
      {"DocDeducao[2].tpDedRed", [](const P& n) { return E_(n.Servico.Valores.DocDeducao.Items(2).tpDedRed); },
       E_(TtpDedRed::drOutrasDeducoes)},
      {"tribMun.tpRetISSQN", [](const P& n) { return E_(n.Servico.Valores.tribMun.tpRetISSQN); },
       E_(TtpRetISSQN::trRetidoPeloTomador)},
      {"IssRetido", [](const P& n) { return E_(n.Servico.Valores.IssRetido); },
       E_(TnfseSituacaoTributaria::stRetencao)},
      {"ValorIssRetido", [](const P& n) { return D(n.Servico.Valores.ValorIssRetido); }, "20.00"},
      {"ValorIr", [](const P& n) { return D(n.Servico.Valores.ValorIr); }, "15.00"},
      {"totTrib.vTotTribFed", [](const P& n) { return D(n.Servico.Valores.totTrib.vTotTribFed); }, "31.10"},
      {"BaseCalculo", [](const P& n) { return D(n.Servico.Valores.BaseCalculo); }, "990.00"},
      {"RetencoesFederais", [](const P& n) { return D(n.Servico.Valores.RetencoesFederais); }, "15.00"},
      {"ValorLiquidoNfse", [](const P& n) { return D(n.Servico.Valores.ValorLiquidoNfse); }, "950.00"},
      {"ValorTotalNotaFiscal", [](const P& n) { return D(n.Servico.Valores.ValorTotalNotaFiscal); }, "985.00"},
      // IBS/CBS of the DPS.
      {"IBSCBS.dest.CNPJCPF", [](const P& n) { return n.IBSCBS.dest.CNPJCPF; }, "11222333000181"},
      {"IBSCBS.dest.ender.endNac.cMun", [](const P& n) { return std::to_string(n.IBSCBS.dest.ender.endNac.cMun); },
       "3509502"},
      {"IBSCBS.dest.ender.xLgr", [](const P& n) { return n.IBSCBS.dest.ender.xLgr; }, "Avenida Brasil"},
      {"IBSCBS.serv.modoPrestServ", [](const P& n) { return E_(n.IBSCBS.serv.modoPrestServ); },
       E_(TmodoPrestServ::mpsNaoPresencial)},
      {"IBSCBS.serv.cPaisPrestServ (alpha code)", [](const P& n) { return std::to_string(n.IBSCBS.serv.cPaisPrestServ); },
       "0"},
      {"IBSCBS.serv.gCompraGov", [](const P& n) { return E_(n.IBSCBS.serv.gCompraGov.indCompGov); },
       E_(TindCompGov::icgSim)},
      {"gIBSCBS.cstIBSCBS", [](const P& n) { return E_(n.IBSCBS.valores.trib.gIBSCBS.cstIBSCBS); },
       E_(TCSTIBSCBS::cst200)},
      {"gIBSCBS.cClassTribIBSCBS", [](const P& n) { return E_(n.IBSCBS.valores.trib.gIBSCBS.cClassTribIBSCBS); },
       E_(TcClassTrib::ct200001)},
      {"gIBSCBS.gIBSCredPres.cCredPresIBS",
       [](const P& n) { return E_(n.IBSCBS.valores.trib.gIBSCBS.gIBSCredPres.cCredPresIBS); }, E_(TcCredPres::cp00)},
      {"gIBSCBS.gIBSUF.pDifUF", [](const P& n) { return D(n.IBSCBS.valores.trib.gIBSCBS.gIBSUF.pDifUF); }, "10.00"},
      {"gIBSCBS.gIBSUF.vDevTribUF", [](const P& n) { return D(n.IBSCBS.valores.trib.gIBSCBS.gIBSUF.vDevTribUF); },
       "2.25"},
      {"gIBSCBS.gCBS.cstCBSDeson", [](const P& n) { return E_(n.IBSCBS.valores.trib.gIBSCBS.gCBS.cstCBSDeson); },
       E_(TCSTIBSCBS::cst410)},
      {"gIBSCBS.gCBS.cClassTribCBSDeson (empty)",
       [](const P& n) { return E_(n.IBSCBS.valores.trib.gIBSCBS.gCBS.cClassTribCBSDeson); }, E_(TcClassTrib::ctNenhum)},
      {"gIBSCBS.gCBS.pAliqCBSDeson", [](const P& n) { return D(n.IBSCBS.valores.trib.gIBSCBS.gCBS.pAliqCBSDeson); },
       "0.90"},
      // IBS/CBS of the NFS-e, layout 1.01, read whole: the reduction of a
      // government purchase in the group itself, the totals in "totCIBS", the
      // presumed credits in groups of their own.
      {"infNFSe.IBSCBS.xLocalidadeIncid", [](const P& n) { return n.infNFSe.IBSCBS.xLocalidadeIncid; }, "São Paulo"},
      {"infNFSe.IBSCBS.CompGov.pRedutor", [](const P& n) { return D(n.infNFSe.IBSCBS.CompGov.pRedutor); }, "3.50"},
      {"infNFSe.IBSCBS.valores.vBC", [](const P& n) { return D(n.infNFSe.IBSCBS.valores.vBC); }, "990.00"},
      {"infNFSe.IBSCBS.valores.pIBSUF", [](const P& n) { return D(n.infNFSe.IBSCBS.valores.pIBSUF); }, "0.10"},
      {"infNFSe.IBSCBS.valores.pRedAliqUF", [](const P& n) { return D(n.infNFSe.IBSCBS.valores.pRedAliqUF); },
       "60.00"},
      {"infNFSe.IBSCBS.valores.pAliqEfetUF", [](const P& n) { return D(n.infNFSe.IBSCBS.valores.pAliqEfetUF); },
       "0.04"},
      {"infNFSe.IBSCBS.valores.pIBSMun", [](const P& n) { return D(n.infNFSe.IBSCBS.valores.pIBSMun); }, "0.05"},
      {"infNFSe.IBSCBS.valores.pRedAliqMun (absent)",
       [](const P& n) { return D(n.infNFSe.IBSCBS.valores.pRedAliqMun); }, "0.00"},
      {"infNFSe.IBSCBS.valores.pAliqEfetMun", [](const P& n) { return D(n.infNFSe.IBSCBS.valores.pAliqEfetMun); },
       "0.05"},
      {"infNFSe.IBSCBS.valores.pCBS", [](const P& n) { return D(n.infNFSe.IBSCBS.valores.pCBS); }, "0.90"},
      {"infNFSe.IBSCBS.valores.pRedAliqCBS", [](const P& n) { return D(n.infNFSe.IBSCBS.valores.pRedAliqCBS); },
       "60.00"},
      {"infNFSe.IBSCBS.valores.pAliqEfetCBS", [](const P& n) { return D(n.infNFSe.IBSCBS.valores.pAliqEfetCBS); },
       "0.36"},
      {"infNFSe.IBSCBS.totCIBS.vTotNF", [](const P& n) { return D(n.infNFSe.IBSCBS.totCIBS.vTotNF); }, "950.00"},
      {"infNFSe.IBSCBS.totCIBS.gIBS.vIBSTot", [](const P& n) { return D(n.infNFSe.IBSCBS.totCIBS.gIBS.vIBSTot); },
       "0.90"},
      {"infNFSe.IBSCBS.totCIBS.gIBS.vCredPresIBS",
       [](const P& n) { return D(n.infNFSe.IBSCBS.totCIBS.gIBS.vCredPresIBS); }, "0.10"},
      {"infNFSe.IBSCBS.totCIBS.gIBS.vDifUF", [](const P& n) { return D(n.infNFSe.IBSCBS.totCIBS.gIBS.vDifUF); },
       "0.04"},
      {"infNFSe.IBSCBS.totCIBS.gIBS.vIBSUF", [](const P& n) { return D(n.infNFSe.IBSCBS.totCIBS.gIBS.vIBSUF); },
       "0.40"},
      {"infNFSe.IBSCBS.totCIBS.gIBS.vDifMun", [](const P& n) { return D(n.infNFSe.IBSCBS.totCIBS.gIBS.vDifMun); },
       "0.02"},
      {"infNFSe.IBSCBS.totCIBS.gIBS.vIBSMun", [](const P& n) { return D(n.infNFSe.IBSCBS.totCIBS.gIBS.vIBSMun); },
       "0.50"},
      {"infNFSe.IBSCBS.totCIBS.gCBS.vCredPresCBS",
       [](const P& n) { return D(n.infNFSe.IBSCBS.totCIBS.gCBS.vCredPresCBS); }, "0.05"},
      {"infNFSe.IBSCBS.totCIBS.gCBS.vDifCBS", [](const P& n) { return D(n.infNFSe.IBSCBS.totCIBS.gCBS.vDifCBS); },
       "0.18"},
      {"infNFSe.IBSCBS.totCIBS.gCBS.vCBS", [](const P& n) { return D(n.infNFSe.IBSCBS.totCIBS.gCBS.vCBS); }, "3.56"},
  };
  // The derived amounts fit the read ones: BaseCalculo 990 = 1000 − 10 unconditional discount;
  // ValorTotalNotaFiscal 985 = 1000 − 10 − 5; vTotalRet 35 = 20 retained ISS + 15 IR, while
  // RetencoesFederais is the 15 of IR alone; ValorLiquidoNfse 950 = 1000 − 10 − 5 − 20 − 15.
  // ValorIssRetido needs the envelope: read from a DPS alone it stays 0.00.
  Conferir(n, tabela);
}

// The DPS alone (root "DPS"): the provider comes from its group, nothing
// of an envelope is derived.
TEST(LeitorNacional, DPSSemEnvelope) {
  AmbienteNacional a;
  const std::string nfse = testnfse::NFSeNacional(ChaveNacional(1), 1, 42);
  // Cuts the DPS element out of a full NFS-e; plus 6 is the length of </DPS>.
  const auto ini = nfse.find("<DPS ");
  const auto fim = nfse.find("</DPS>") + 6;
  std::string dps = nfse.substr(ini, fim - ini);
  // Position 4 is just past <DPS, so the standalone DPS carries the default namespace as its first
  // attribute.
  dps.insert(4, " xmlns=\"http://www.sped.fazenda.gov.br/nfse\"");
  TtpXML tipo{};
  const TNFSe n = Ler(a, dps, &tipo);
  // A DPS root is reported as txmlRPS.
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  using P = TNFSe;
  // With no envelope Numero stays empty and the provider comes from the DPS's own group, which
  // here names a provider other than the envelope's issuer; the retained ISS and the base are not
  // derived, while ValorServicos is read as usual.
  Conferir(n, {
                  {"Numero", [](const P& n) { return n.Numero; }, ""},
                  {"IdentificacaoRps.Numero", [](const P& n) { return n.IdentificacaoRps.Numero; }, "42"},
                  {"Prestador.CpfCnpj", [](const P& n) { return n.Prestador.IdentificacaoPrestador.CpfCnpj; },
                   "99888777000155"},
                  {"Prestador.RazaoSocial", [](const P& n) { return n.Prestador.RazaoSocial; }, "Nome da declaração"},
                  {"Prestador.Endereco.CEP", [](const P& n) { return n.Prestador.Endereco.CEP; }, "09999999"},
                  {"Prestador.Endereco.xMunicipio", [](const P& n) { return n.Prestador.Endereco.xMunicipio; },
                   "São Paulo"},
                  {"ValorIssRetido (no envelope)", [](const P& n) { return D(n.Servico.Valores.ValorIssRetido); },
                   "0.00"},
                  {"BaseCalculo (not derived)", [](const P& n) { return D(n.Servico.Valores.BaseCalculo); }, "0.00"},
                  {"ValorServicos", [](const P& n) { return D(n.Servico.Valores.ValorServicos); }, "1000.00"},
              });
}

// Groups that change what the others hold: the substitution, a taker
// without a document, a service abroad and a note whose link is set.
TEST(LeitorNacional, SubstituicaoTomadorSemDocumentoEServicoNoExterior) {
  AmbienteNacional a;
  const std::string k = ChaveNacional(9);
  // A 50-character key: 37 written digits followed by thirteen 1s.
  const std::string substituida = "3550308213344455500016600000000000777" + std::string(13, '1');
  std::string xml = testnfse::NFSeNacional(k, 9, 9);
  // subst goes in just before prest, with reason code 99 and a text.
  xml = platform::ReplaceAll(xml, "<prest>",
                             "<subst><chSubstda>" + substituida +
                                 "</chSubstda><cMotivo>99</cMotivo><xMotivo>Erro</xMotivo></subst><prest>");
  // The taker's CNPJ and IM lines, matched with their line break and indentation, become cNaoNIF
  // 2.
  xml = platform::ReplaceAll(xml, "<CNPJ>11222333000181</CNPJ>\n          <IM>12345</IM>", "<cNaoNIF>2</cNaoNIF>");
  // The place of service is given by the country code US instead of a municipality.
  xml = platform::ReplaceAll(xml, "<locPrest><cLocPrestacao>3550308</cLocPrestacao></locPrest>",
                             "<locPrest><cPaisPrestacao>US</cPaisPrestacao></locPrest>");
  TNFSe n;
  // A link already in the note before reading.
  n.Link = "https://link.anterior";
  TtpXML tipo{};
  std::string tratado;
  // Read straight into this note through the provider, so the preset link is in place while
  // reading.
  a.nfse.Provider()->LerXML(xml, n, tipo, tratado);
  EXPECT_EQ(n.subst.chSubstda, substituida);
  // Reason 99 reads as cmOutros.
  EXPECT_EQ(n.subst.cMotivo, TcMotivo::cmOutros);
  // NfseSubstituida is the 13 characters from offset 23 of the replaced key.
  EXPECT_EQ(n.NfseSubstituida, substituida.substr(23, 13));
  // The replaced key is appended to OutrasInformacoes after a CR LF, as its last line.
  EXPECT_TRUE(platform::EndsText("\r\nChave da NFSe Substituida: " + substituida, n.OutrasInformacoes))
      << n.OutrasInformacoes;
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "");
  // Without a document CpfCnpj stays empty and cNaoNIF 2 reads as tnnNaoExigencia.
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.cNaoNIF, TNaoNIF::tnnNaoExigencia);
  EXPECT_EQ(n.Servico.CodigoMunicipio, "");
  EXPECT_EQ(n.Servico.CodigoPais, SiglaPaisToCodigoPais("US"));
  // City and UF are both empty abroad, so the joined place is the slash alone, where the full note
  // gives São Paulo/SP.
  EXPECT_EQ(n.Servico.MunicipioPrestacaoServico, "/");
  // The preset link is kept, while a fresh note reading the same text takes its Link from the URL
  // in the other information.
  EXPECT_EQ(n.Link, "https://link.anterior");
}

// The NFS-e's IBS/CBS group in its earlier form: the totals under
// "totCIBSSel", the credits in "gIBS" and "gCBS", the purchase in "compGov".
TEST(LeitorNacional, GrupoIBSCBSDaNFSeNaFormaAnterior) {
  AmbienteNacional a;
  // The text from NFSeNacional with its IBS/CBS group swapped for the earlier form.
  const TNFSe n = Ler(a, ComGrupoAnterior(testnfse::NFSeNacional(ChaveNacional(4), 4, 4)));
  using P = TNFSe;
  // The descriptions are read as text and tpCompraGov 4 as tcgMunicipios; totals and credits land
  // in the same totCIBS fields as layout 1.01, with the earlier figures. Without a mun group
  // pIBSMun stays 0.00.
  Conferir(n, {
                  {"xCSTIBSCBS", [](const P& n) { return n.infNFSe.IBSCBS.xCSTIBSCBS; }, "Tributação com redução"},
                  {"xClassTribIBSCBS", [](const P& n) { return n.infNFSe.IBSCBS.xClassTribIBSCBS; },
                   "Redução de 60%"},
                  {"CompGov.tpCompraGov", [](const P& n) { return E_(n.infNFSe.IBSCBS.CompGov.tpCompraGov); },
                   E_(TtpEnteGov::tcgMunicipios)},
                  {"CompGov.pRedutor", [](const P& n) { return D(n.infNFSe.IBSCBS.CompGov.pRedutor); }, "3.50"},
                  {"valores.vTribOpCBS", [](const P& n) { return D(n.infNFSe.IBSCBS.valores.vTribOpCBS); }, "3.56"},
                  {"valores.pIBSMun (no mun group)", [](const P& n) { return D(n.infNFSe.IBSCBS.valores.pIBSMun); },
                   "0.00"},
                  {"totCIBS.vTotNF", [](const P& n) { return D(n.infNFSe.IBSCBS.totCIBS.vTotNF); }, "993.96"},
                  {"totCIBS.gIBS.vCredPresIBS",
                   [](const P& n) { return D(n.infNFSe.IBSCBS.totCIBS.gIBS.vCredPresIBS); }, "0.10"},
                  {"totCIBS.gIBS.vDesonUF", [](const P& n) { return D(n.infNFSe.IBSCBS.totCIBS.gIBS.vDesonUF); },
                   "0.01"},
                  {"totCIBS.gIBS.vIBSTot", [](const P& n) { return D(n.infNFSe.IBSCBS.totCIBS.gIBS.vIBSTot); }, "0.36"},
                  {"totCIBS.gCBS.vCredPresCBS",
                   [](const P& n) { return D(n.infNFSe.IBSCBS.totCIBS.gCBS.vCredPresCBS); }, "0.02"},
                  {"totCIBS.gCBS.vCBS", [](const P& n) { return D(n.infNFSe.IBSCBS.totCIBS.gCBS.vCBS); }, "3.38"},
              });
}

// Codes the IBS/CBS converters do not know stop the reading with their
// message; absent groups do not.
TEST(LeitorNacional, CodigosIBSCBSDesconhecidos) {
  // One substitution per row: de is the text in the base, para its replacement, mensagem the
  // exception expected.
  struct Caso {
    std::string de, para, mensagem;
  };
  // An empty para removes the element but keeps the group around it, so the converter gets empty
  // text and the message ends after the colon, as for modoPrestServ and tpCompraGov.
  const std::vector<Caso> casos{
      {"<cstIBSCBS>200</cstIBSCBS>", "<cstIBSCBS>999</cstIBSCBS>", "Valor string inválido para TCSTIBSCBS: 999"},
      {"<cClassTribIBSCBS>200001</cClassTribIBSCBS>", "<cClassTribIBSCBS>123456</cClassTribIBSCBS>",
       "Valor string inválido para TcClassTrib: 123456"},
      {"<cCredPresIBS>00</cCredPresIBS>", "<cCredPresIBS>01</cCredPresIBS>",
       "Valor string inválido para TcCredPres: 01"},
      {"<modoPrestServ>2</modoPrestServ>", "", "Valor string inválido para TmodoPrestServ: "},
      {"<tpCompraGov>4</tpCompraGov>", "", "Valor string inválido para TtpEnteGov: "},
      {"<indCompGov>1</indCompGov>", "<indCompGov>7</indCompGov>", "Valor string inválido para TindCompGov: 7"},
  };
  AmbienteNacional a;
  // Built on the earlier form, the one holding compGov with tpCompraGov.
  const std::string base = ComGrupoAnterior(testnfse::NFSeNacional(ChaveNacional(3), 3, 3));
  for (const Caso& c : casos) {
    // Each original text must be in the base; otherwise the replacement would change nothing and
    // the row would test nothing.
    ASSERT_NE(base.find(c.de), std::string::npos) << c.de;
    // A fresh note per row.
    TNFSe n;
    TtpXML tipo{};
    std::string tratado;
    try {
      a.nfse.Provider()->LerXML(platform::ReplaceAll(base, c.de, c.para), n, tipo, tratado);
      // Reached only if LerXML returned without throwing.
      ADD_FAILURE() << "sem exceção: " << c.mensagem;
    } catch (const std::exception& e) {
      // The message is compared whole, converter name and offending value included.
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
  }
  // Without the groups nothing is raised.
  std::string semGrupos = platform::ReplaceAll(base, "<compGov><tpCompraGov>4</tpCompraGov><pRedutor>3.5</pRedutor></compGov>", "");
  // serv is found by its line break and indentation before modoPrestServ; plus 7 is the length of
  // </serv>.
  const auto ini = semGrupos.find("<serv>\n            <modoPrestServ>");
  const auto fim = semGrupos.find("</serv>", ini) + 7;
  semGrupos.erase(ini, fim - ini);
  TNFSe n;
  // A value set before reading; with compGov absent it must survive, so the reader leaves that
  // group's fields alone.
  n.infNFSe.IBSCBS.CompGov.pRedutor = 7;
  TtpXML tipo{};
  std::string tratado;
  EXPECT_NO_THROW(a.nfse.Provider()->LerXML(semGrupos, n, tipo, tratado));
  EXPECT_DOUBLE_EQ(n.infNFSe.IBSCBS.CompGov.pRedutor, 7);
}

// Empty and rootless texts raise the reader's own messages.
TEST(LeitorNacional, ArquivoVazio) {
  AmbienteNacional a;
  TNFSe n;
  TtpXML tipo{};
  std::string tratado;
  try {
    a.nfse.Provider()->LerXML("", n, tipo, tratado);
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Arquivo xml não carregado.");
  }
  // For a text that opens elements and never closes them, only the throw is checked, not its
  // message.
  EXPECT_ANY_THROW(a.nfse.Provider()->LerXML("<NFSe><infNFSe>", n, tipo, tratado));
}

}  // namespace
}  // namespace nfse
