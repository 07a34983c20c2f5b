/*
 * Reads an Infisc-layout note into the note model, mostly through tables that map a tag to a
 * member and its type, which LerCampos applies. LerXmlNfse finds "infNFSe" and then reads, in this
 * order, the identification, provider, taker, construction work, services, totals and lists. The
 * order matters: the identification sets Competencia before DataEmissao is built from it.
 * LerServicos sets the incidence municipality from the items, and LerTotais may replace it with
 * the taker's municipality, which LerTomador must already have read. An RPS is read by the same
 * path.
 */
#include "nfse/providers/proprios/InfiscLerXml.h"

#include "nfse/framework/NFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "nfse/framework/UtilNFSe.h"
#include "platform/DateTime.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

using campos::Filho;
using campos::Texto;
using dfe::TVORuTipoCampo;
using leitura::LerCampos;
using leitura::TTabelaLeitura;

namespace {

using enum TVORuTipoCampo;

// "dEmi" fills Competencia as a date. LerIdentificacao then builds DataEmissao from that day plus
// "hEmi".
const TTabelaLeitura<TNFSe> kIdentificacaoInfisc{
    {"cNFS-e", NFSE_CAMPO(cNFSe), tcInt},
    {"serie", NFSE_CAMPO(SeriePrestacao)},
    {"nNFS-e", NFSE_CAMPO(Numero)},
    {"dEmi", NFSE_CAMPO(Competencia), tcDat},
    {"refNF", NFSE_CAMPO(refNF)},
    {"cMunFG", NFSE_CAMPO(Servico.CodigoMunicipio)},
    {"mod", NFSE_CAMPO(ModeloNFSe)},
    {"motCanc", NFSE_CAMPO(MotivoCancelamento)},
};

// Shared by the provider's "end" group and the taker's "ender" group.
const TTabelaLeitura<TEndereco> kEnderecoInfisc{
    {"xLgr", NFSE_CAMPO(Endereco)},   {"nro", NFSE_CAMPO(Numero)},      {"xCpl", NFSE_CAMPO(Complemento)},
    {"xBairro", NFSE_CAMPO(Bairro)},  {"cMun", NFSE_CAMPO(CodigoMunicipio)}, {"xMun", NFSE_CAMPO(xMunicipio)},
    {"UF", NFSE_CAMPO(UF)},           {"CEP", NFSE_CAMPO(CEP)},          {"cPais", NFSE_CAMPO(CodigoPais), tcInt},
    {"xPais", NFSE_CAMPO(xPais)},
};

const TTabelaLeitura<TDadosPrestador> kPrestadorInfisc{
    {"xNome", NFSE_CAMPO(RazaoSocial)},
    {"xFant", NFSE_CAMPO(NomeFantasia)},
    {"CNPJ", NFSE_CAMPO(IdentificacaoPrestador.CpfCnpj)},
    {"IM", NFSE_CAMPO(IdentificacaoPrestador.InscricaoMunicipal)},
    {"IE", NFSE_CAMPO(IdentificacaoPrestador.InscricaoEstadual)},
};

const TTabelaLeitura<TContato> kContatoInfisc{
    {"fone", NFSE_CAMPO(Telefone)},
    {"xEmail", NFSE_CAMPO(Email)},
};

// The "Obra"-suffixed tags of "dadosDaObra" fill the construction work's own address and its
// registration numbers.
const TTabelaLeitura<TDadosConstrucaoCivil> kObraInfisc{
    {"xLogObra", NFSE_CAMPO(Endereco.Endereco)},     {"xComplObra", NFSE_CAMPO(Endereco.Complemento)},
    {"vNumeroObra", NFSE_CAMPO(Endereco.Numero)},    {"xBairroObra", NFSE_CAMPO(Endereco.Bairro)},
    {"xCepObra", NFSE_CAMPO(Endereco.CEP)},          {"cCidadeObra", NFSE_CAMPO(Endereco.CodigoMunicipio)},
    {"xCidadeObra", NFSE_CAMPO(Endereco.xMunicipio)}, {"xUfObra", NFSE_CAMPO(Endereco.UF)},
    {"cPaisObra", NFSE_CAMPO(Endereco.CodigoPais), tcInt}, {"xPaisObra", NFSE_CAMPO(Endereco.xPais)},
    {"numeroArt", NFSE_CAMPO(Art)},                  {"numeroCei", NFSE_CAMPO(nCei)},
    {"numeroProj", NFSE_CAMPO(nProj)},               {"numeroMatri", NFSE_CAMPO(nMatri)},
};

// The decimal types give the places each value is read with: 4 for the quantity, 3 for the unit
// and line values, and 2 for the rest.
const TTabelaLeitura<TItemServicoCollectionItem> kServicoInfisc{
    {"cServ", NFSE_CAMPO(CodServ)},
    {"qTrib", NFSE_CAMPO(Quantidade), tcDe4},
    {"vUnit", NFSE_CAMPO(ValorUnitario), tcDe3},
    {"vServ", NFSE_CAMPO(ValorTotal), tcDe3},
    {"vDesc", NFSE_CAMPO(DescontoIncondicionado), tcDe2},
    {"pISS", NFSE_CAMPO(Aliquota), tcDe2},
    {"vISS", NFSE_CAMPO(ValorISS), tcDe2},
    {"vBCISS", NFSE_CAMPO(BaseCalculo), tcDe2},
    {"vRed", NFSE_CAMPO(ValorReducao), tcDe2},
    {"vRetIR", NFSE_CAMPO(ValorIRRF), tcDe2},
    {"pRetIR", NFSE_CAMPO(AliqRetIRRF), tcDe2},
    {"vBCRetIR", NFSE_CAMPO(ValorBCRetIRRF), tcDe2},
    {"pRetPISPASEP", NFSE_CAMPO(AliqRetPIS), tcDe2},
    {"vBCPISPASEP", NFSE_CAMPO(ValorBCPIS), tcDe2},
    {"pRetCOFINS", NFSE_CAMPO(AliqRetCOFINS), tcDe2},
    {"vBCCOFINS", NFSE_CAMPO(ValorBCCOFINS), tcDe2},
    {"pRetCSLL", NFSE_CAMPO(AliqRetCSLL), tcDe2},
    {"vBCCSLL", NFSE_CAMPO(ValorBCCSLL), tcDe2},
    {"vRetINSS", NFSE_CAMPO(ValorINSS), tcDe2},
    {"pRetINSS", NFSE_CAMPO(AliqRetINSS), tcDe2},
    {"vBCINSS", NFSE_CAMPO(ValorBCINSS), tcDe2},
    {"cLCServ", NFSE_CAMPO(CodLCServ)},
    {"totalAproxTribServ", NFSE_CAMPO(totalAproxTribServ), tcDe2},
};

// Applied to an item only when its "det" holds an "ISSST" group, after kServicoInfisc; both tables
// write BaseCalculo.
const TTabelaLeitura<TItemServicoCollectionItem> kSubstituicaoInfisc{
    {"pISSST", NFSE_CAMPO(AliqISSST), tcDe2},
    {"vISSST", NFSE_CAMPO(ValorISSST), tcDe2},
    {"vBCST", NFSE_CAMPO(BaseCalculo), tcDe2},
};

// The "vDesc" here is the note-level unconditional discount, apart from each item's own "vDesc".
const TTabelaLeitura<TValores> kTotal{
    {"vServ", NFSE_CAMPO(ValorServicos), tcDe2},
    {"vDesc", NFSE_CAMPO(DescontoIncondicionado), tcDe2},
    {"vtLiq", NFSE_CAMPO(ValorLiquidoNfse), tcDe2},
    {"vtDespesas", NFSE_CAMPO(ValorDespesasNaoTributaveis), tcDe2},
    {"totalAproxTrib", NFSE_CAMPO(totalAproxTrib), tcDe2},
};

// A positive "vSTISS" is what LerTotais treats as retained ISS.
const TTabelaLeitura<TValores> kIss{
    {"vBCISS", NFSE_CAMPO(BaseCalculo), tcDe2},
    {"vISS", NFSE_CAMPO(ValorIss), tcDe2},
    {"vSTISS", NFSE_CAMPO(ValorIssRetido), tcDe2},
};

// LerTotais sums these five into RetencoesFederais.
const TTabelaLeitura<TValores> kRetencoesInfisc{
    {"vRetIR", NFSE_CAMPO(ValorIr), tcDe2},        {"vRetPISPASEP", NFSE_CAMPO(ValorPis), tcDe2},
    {"vRetCOFINS", NFSE_CAMPO(ValorCofins), tcDe2}, {"vRetCSLL", NFSE_CAMPO(ValorCsll), tcDe2},
    {"vRetINSS", NFSE_CAMPO(ValorInss), tcDe2},
};

const TTabelaLeitura<TDespesaCollectionItem> kDespesa{
    {"nItemDesp", NFSE_CAMPO(nItemDesp)},
    {"xDesp", NFSE_CAMPO(xDesp)},
    {"dDesp", NFSE_CAMPO(dDesp), tcDat},
    {"vDesp", NFSE_CAMPO(vDesp), tcDe2},
};

const TTabelaLeitura<TDadosTransportadora> kTransportadora{
    {"xNomeTrans", NFSE_CAMPO(xNomeTrans)},   {"xCpfCnpjTrans", NFSE_CAMPO(xCpfCnpjTrans)},
    {"xInscEstTrans", NFSE_CAMPO(xInscEstTrans)}, {"xPlacaTrans", NFSE_CAMPO(xPlacaTrans)},
    {"xEndTrans", NFSE_CAMPO(xEndTrans)},     {"cMunTrans", NFSE_CAMPO(cMunTrans), tcInt},
    {"xMunTrans", NFSE_CAMPO(xMunTrans)},     {"xUfTrans", NFSE_CAMPO(xUFTrans)},
    {"cPaisTrans", NFSE_CAMPO(cPaisTrans), tcInt}, {"xPaisTrans", NFSE_CAMPO(xPaisTrans)},
};

const TTabelaLeitura<TParcelasCollectionItem> kFaturaInfisc{
    {"nFat", NFSE_CAMPO(Parcela)},
    {"dVenc", NFSE_CAMPO(DataVencimento), tcDat},
    {"vFat", NFSE_CAMPO(Valor), tcDe2},
};

// A value of the line, else (when it is zero) another.
double ValorOu(const dfe::TVORuXmlNode* ANo, std::string_view APrimeiro, std::string_view ASegundo) {
  // If the first tag reads as zero, the second is used. For example, "vRetLei10833-PIS-PASEP" at 0
  // and "vRetPISPASEP" at 12.50 give 12.50.
  const double v = campos::Decimal(ANo, APrimeiro);
  return v != 0 ? v : campos::Decimal(ANo, ASegundo);
}

}  // namespace

TtpXML TNFSeR_Infisc::TipoDoDocumento(const std::string& AXml) const {
  // The search is case-sensitive and covers the whole text, so "NFS-e" anywhere, even inside a
  // value, makes the document a note.
  return AXml.find("NFS-e") != std::string::npos ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
}

bool TNFSeR_Infisc::LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) {
  // The note's groups are in "infNFSe": below the root "NFS-e", or below the
  // "NFS-e" a document holds.
  const dfe::TVORuXmlNode* no = Filho(ARaiz, "NFS-e");
  // Descends into "infNFSe" only when the "NFS-e" element holds one; otherwise reading starts from
  // "NFS-e" itself.
  if (no && Filho(no, "infNFSe")) no = Filho(no, "infNFSe");
  // Covers a root that holds "infNFSe" directly.
  if (!no) no = Filho(ARaiz, "infNFSe");
  // When neither element is found, the note is left untouched and the reading still reports
  // success.
  if (!no) return true;
  LerIdentificacao(no);
  LerPrestador(no);
  LerTomador(no);
  if (const dfe::TVORuXmlNode* obra = Filho(no, "dadosDaObra")) LerCampos(obra, NFSe().ConstrucaoCivil, kObraInfisc);
  LerServicos(no);
  LerTotais(no);
  LerListas(no);
  LerCampoLink();
  return true;
}

void TNFSeR_Infisc::LerIdentificacao(const dfe::TVORuXmlNode* AInf) {
  const dfe::TVORuXmlNode* id = Filho(AInf, "Id");
  if (!id) return;
  TNFSe& n = NFSe();
  LerCampos(id, n, kIdentificacaoInfisc);
  // The verification code is the cNFSe number as text, and the ID keeps its digits. For example,
  // 1234 gives "1234" for both, while -5 gives "-5" and "5".
  n.CodigoVerificacao = std::to_string(n.cNFSe);
  n.infNFSe.ID = util::Digitos(n.CodigoVerificacao);
  bool ok = false;
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, Texto(id, "natOp"));
  // The time of issue on the date of the competence.
  const std::string hora = Texto(id, "hEmi");
  // For "14:35" the hour is 14 and the minutes come from the two characters after the separator,
  // 35. A text of three characters or fewer gives 0 minutes, and non-numeric parts give 0.
  const int h = platform::StrToIntDef(hora.substr(0, 2), 0), m = hora.size() > 3 ? platform::StrToIntDef(hora.substr(3, 2), 0) : 0;
  TDateTime tempo = 0;
  platform::TryEncodeTime(h, m, 0, 0, tempo);
  // Competencia is cut to its whole day before the time fraction is added. For example, day 45000
  // at 12:00 gives 45000.5.
  n.DataEmissao = static_cast<int>(n.Competencia) + tempo;
  // Only the exact text "S" marks the note cancelled; anything else, absent included, leaves it
  // normal.
  n.SituacaoNfse = Texto(id, "cancelada") == "S" ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
  n.Producao = Texto(id, "ambienteEmi") == "1" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  n.EmpreitadaGlobal =
      Texto(id, "empreitadaGlobal") == "1" ? TEmpreitadaGlobal::EgConstrucaoCivil : TEmpreitadaGlobal::EgOutros;
}

// A missing group leaves the address as it was. The municipality name is looked up from the code
// only when the group gave none, and the UF from that lookup is used only when the group gave no
// UF either.
void TNFSeR_Infisc::LerEndereco(const dfe::TVORuXmlNode* AGrupo, TEndereco& AEndereco) {
  if (!AGrupo) return;
  LerCampos(AGrupo, AEndereco, kEnderecoInfisc);
  if (!AEndereco.xMunicipio.empty()) return;
  std::string uf;
  // A non-numeric municipality code is looked up as 0.
  AEndereco.xMunicipio = ObterNomeMunicipioUF(platform::StrToIntDef(AEndereco.CodigoMunicipio, 0), uf);
  if (AEndereco.UF.empty()) AEndereco.UF = uf;
}

void TNFSeR_Infisc::LerPrestador(const dfe::TVORuXmlNode* AInf) {
  const dfe::TVORuXmlNode* grupo = Filho(AInf, "emit");
  // "emit" is read when present; the generator writes "prest".
  if (!grupo) grupo = Filho(AInf, "prest");
  if (!grupo) return;
  TNFSe& n = NFSe();
  LerCampos(grupo, n.Prestador, kPrestadorInfisc);
  LerEndereco(Filho(grupo, "end"), n.Prestador.Endereco);
  const std::string regime = Texto(grupo, "regimeTrib");
  // An empty or non-numeric regime counts as 1, Simples Nacional. A regime of 2 means
  // micro-entrepreneur, and any other number, such as 3, means Lucro Real.
  switch (regime.empty() ? 1 : platform::StrToIntDef(regime, 1)) {
    case 1: n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retSimplesNacional; break;
    case 2: n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retMicroempresarioEmpresaPP; break;
    default: n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retLucroReal; break;
  }
  LerCampos(grupo, n.Prestador.Contato, kContatoInfisc);
  // The site is not in the contact table, so it is read on its own.
  n.Prestador.Contato.xSite = Texto(grupo, "xSite");
}

void TNFSeR_Infisc::LerTomador(const dfe::TVORuXmlNode* AInf) {
  const dfe::TVORuXmlNode* grupo = Filho(AInf, "TomS");
  if (!grupo) return;
  TDadosTomador& t = NFSe().Tomador;
  t.RazaoSocial = Texto(grupo, "xNome");
  t.IdentificacaoTomador.CpfCnpj = ObterCNPJCPF(grupo);
  t.IdentificacaoTomador.InscricaoMunicipal = Texto(grupo, "IM");
  t.IdentificacaoTomador.InscricaoEstadual = Texto(grupo, "IE");
  // The taker's address group is "ender", while the provider's is "end".
  LerEndereco(Filho(grupo, "ender"), t.Endereco);
  LerCampos(grupo, t.Contato, kContatoInfisc);
}

void TNFSeR_Infisc::LerServicos(const dfe::TVORuXmlNode* AInf) {
  TDadosServico& s = NFSe().Servico;
  // Reset so that the first item carrying "localTributacao" sets the incidence municipality.
  s.MunicipioIncidencia = 0;
  // Every "det" child is visited in document order. One without "serv" adds no item.
  for (const dfe::TVORuXmlNode* det : AInf->Childrens().FindAllAnyNs("det")) {
    const dfe::TVORuXmlNode* serv = Filho(det, "serv");
    if (!serv) continue;
    TItemServicoCollectionItem& item = s.ItemServico.New();
    LerCampos(serv, item, kServicoInfisc);
    // The code prefixes the description: "0107" and "Consultoria" give "0107 - Consultoria".
    item.Descricao = item.CodServ + " - " + Texto(serv, "xServ");
    item.ValorPIS = ValorOu(serv, "vRetLei10833-PIS-PASEP", "vRetPISPASEP");
    item.ValorCOFINS = ValorOu(serv, "vRetLei10833-COFINS", "vRetCOFINS");
    item.ValorCSLL = ValorOu(serv, "vRetLei10833-CSLL", "vRetCSLL");
    // "ISSST" is looked for beside "serv", inside "det".
    if (const dfe::TVORuXmlNode* st = Filho(det, "ISSST")) LerCampos(st, item, kSubstituicaoInfisc);
    // The first non-zero value is kept, so later items cannot change it. LerTotais may still
    // override it.
    if (s.MunicipioIncidencia == 0) s.MunicipioIncidencia = campos::Inteiro(serv, "localTributacao");
  }
}

void TNFSeR_Infisc::LerTotais(const dfe::TVORuXmlNode* AInf) {
  const dfe::TVORuXmlNode* total = Filho(AInf, "total");
  if (!total) return;
  TNFSe& n = NFSe();
  TValores& v = n.Servico.Valores;
  LerCampos(total, v, kTotal);
  // DescontoCondicionado is not in kTotal, so this uses whatever the model already held. For
  // example, "vServ" 1000, "vDesc" 50 and a conditional discount of 0 give 950.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  if (const dfe::TVORuXmlNode* iss = Filho(total, "ISS")) {
    LerCampos(iss, v, kIss);
    // A retained ISS moves the incidence to the taker's municipality, which relies on LerTomador
    // having run first.
    if (v.ValorIssRetido > 0) {
      v.IssRetido = TnfseSituacaoTributaria::stRetencao;
      n.Servico.MunicipioIncidencia = platform::StrToIntDef(n.Tomador.Endereco.CodigoMunicipio, 0);
    }
  }
  if (const dfe::TVORuXmlNode* ret = Filho(total, "Ret")) {
    LerCampos(ret, v, kRetencoesInfisc);
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  }
}

void TNFSeR_Infisc::LerListas(const dfe::TVORuXmlNode* AInf) {
  TNFSe& n = NFSe();
  // Each "despesas" element adds one expense, in document order.
  for (const dfe::TVORuXmlNode* d : AInf->Childrens().FindAllAnyNs("despesas")) LerCampos(d, n.Despesa.New(), kDespesa);
  if (const dfe::TVORuXmlNode* t = Filho(AInf, "transportadora")) {
    LerCampos(t, n.Transportadora, kTransportadora);
    bool ok = false;
    n.Transportadora.vTipoFreteTrans = StrToFrete(ok, Texto(t, "vTipoFreteTrans"));
  }
  // Only "fat" elements inside "faturas" become installments; one per element.
  if (const dfe::TVORuXmlNode* faturas = Filho(AInf, "faturas"))
    for (const dfe::TVORuXmlNode* f : faturas->Childrens().FindAllAnyNs("fat"))
      LerCampos(f, n.CondicaoPagamento.Parcelas.New(), kFaturaInfisc);
  std::string adicionais;
  // Every "infAdic" element is joined with no separator, and the provider's line-break markers are
  // then turned into CR LF.
  for (const dfe::TVORuXmlNode* a : AInf->Childrens().FindAllAnyNs("infAdic")) adicionais += a->Content();
  n.OutrasInformacoes = ComQuebras(adicionais);
  n.infAdicAT = Texto(AInf, "infAdicAT") == "1" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
}

}  // namespace nfse
