/*
 * Reads a national-layout NFS-e, or the DPS it carries, into the note model. LerXml normalises the
 * text, parses it, chooses NFS-e or DPS by a text search, dispatches, then releases the parsed
 * tree. For an NFS-e the envelope comes first (emitter, values the system computed), then the
 * embedded DPS, then derived values and IBS/CBS totals. Later steps rely on that order: the
 * provider is filled only where the emitter left gaps, and retained ISS and the service
 * description reuse envelope values. Typed readers wrap ObterConteudo over a child found by Filho,
 * which tolerates a null parent so lookups chain.
 */
#include "nfse/nacional/LeitorPadraoNacional.h"

#include "dfe/core/ReformaTributaria.h"
#include "nfse/framework/EntidadesXml.h"
#include "nfse/framework/Paises.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using dfe::TVORuTipoCampo;
using TNo = dfe::TVORuXmlNode;

// Null in, null out. Filho(Filho(a, "x"), "y") gives null when either level is missing, so callers
// test only the final node.
TNo* Filho(TNo* pai, const char* nome) { return pai ? pai->Childrens().FindAnyNs(nome) : nullptr; }

std::string DigitosDoId(TNo* no) {
  // An absent node gives an empty string rather than an error.
  return no ? util::Digitos(dfe::ObterConteudoDoAtributo(no->Attributes().GetItem("Id"))) : std::string();
}

// A code through one of the framework's tables (first value when unknown).
template <typename Conversao>
auto Codigo(Conversao conversao, const std::string& texto) {
  // The success flag is dropped, so callers cannot tell an unknown code from a known one.
  bool ok = false;
  return conversao(ok, texto);
}

// The field takes the value, or, with AApenasVazios, only when it is empty.
void Atribuir(std::string& campo, std::string valor, bool apenasVazios) {
  // Without apenasVazios, an empty value overwrites a filled field. With it, a filled field stays
  // even when the document carries a different value.
  if (!apenasVazios || campo.empty()) campo = std::move(valor);
}

}  // namespace

// ---- Typed reads ----------------------------------------------------------------------------------

std::string TNFSeR_PadraoNacional::Texto(TNo* APai, const char* ANome) const {
  // When the element is absent, the null node goes straight to ObterConteudo; the other readers
  // differ only in the field kind (integer, two-decimal, date, date-time).
  return ObterConteudo(Filho(APai, ANome), TVORuTipoCampo::tcStr).AsString();
}
int TNFSeR_PadraoNacional::Inteiro(TNo* APai, const char* ANome) const {
  return static_cast<int>(ObterConteudo(Filho(APai, ANome), TVORuTipoCampo::tcInt).AsInteger());
}
double TNFSeR_PadraoNacional::Decimal(TNo* APai, const char* ANome) const {
  return ObterConteudo(Filho(APai, ANome), TVORuTipoCampo::tcDe2).AsFloat();
}
TDateTime TNFSeR_PadraoNacional::Data(TNo* APai, const char* ANome) const {
  return ObterConteudo(Filho(APai, ANome), TVORuTipoCampo::tcDat).AsDateTime();
}
TDateTime TNFSeR_PadraoNacional::DataHora(TNo* APai, const char* ANome) const {
  return ObterConteudo(Filho(APai, ANome), TVORuTipoCampo::tcDatHor).AsDateTime();
}

void TNFSeR_PadraoNacional::NomeMunicipio(TEndereco& AEndereco) {
  std::string uf;
  // A non-numeric code becomes 0 before the lookup. The looked-up name always replaces xMunicipio,
  // while the looked-up UF fills UF only when the document gave none.
  AEndereco.xMunicipio = ObterNomeMunicipioUF(platform::StrToIntDef(AEndereco.CodigoMunicipio, 0), uf);
  if (AEndereco.UF.empty()) AEndereco.UF = uf;
}

// ---- Entry points ---------------------------------------------------------------------------------

bool TNFSeR_PadraoNacional::LerXml() {
  FpQuebradeLinha = Provider().ConfigGeral().QuebradeLinha;
  // An empty loaded text raises before any parsing is attempted.
  if (Arquivo().empty()) throw dfe::EVORuDFeException("Arquivo xml não carregado.");
  LerParamsTabIni(true);
  // Line breaks go from this reader's copy (the note keeps its document as
  // the service sent it); an escaped text of a note ("&amp;lt;", a "&lt;"
  // typed in it) stays for the parser, which decodes it once.
  SetArquivo(entidades::RetirarQuebrasDeLinhaXml(NormatizarXml(Arquivo())));
  // The document object is created on first use and cleared each time, so a second call does not
  // see nodes from an earlier file.
  if (!FDocument) FDocument = std::make_unique<dfe::TVORuXmlDocument>();
  FDocument->Clear();
  FDocument->LoadFromXml(Arquivo());
  // The type comes from a case-sensitive text search. "<NFSe xmlns=..." contains "NFSe " and is
  // read as a note. "<DPS xmlns=\"...nfse\">" does not, and is read as a DPS.
  const TtpXML tipo = Arquivo().find("NFSe ") != std::string::npos ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
  TNo* raiz = FDocument->Root();
  // The type is stored in the reader and in the note only after the root check, so an empty
  // document leaves both as they were.
  if (!raiz) throw dfe::EVORuDFeException("Arquivo xml vazio.");
  tpXML = tipo;
  NFSe().tpXML = tipo;
  const bool lido = tipo == TtpXML::txmlNFSe ? LerXmlNfse(raiz) : LerXmlRps(raiz);
  // The tree is freed here. Node pointers handed to the readers below are not valid after this
  // call returns.
  FDocument.reset();
  return lido;
}

bool TNFSeR_PadraoNacional::LerXmlNfse(TNo* ANode) {
  // A null node counts as a successful read that fills nothing.
  if (!ANode) return true;
  LerInfNFSe(Filho(ANode, "infNFSe"));
  LerCampoLink();
  return true;
}

bool TNFSeR_PadraoNacional::LerXmlRps(TNo* ANode) {
  if (!ANode) return true;
  LerInfDPS(Filho(ANode, "infDPS"));
  return true;
}

// ---- The NFS-e envelope ---------------------------------------------------------------------------

void TNFSeR_PadraoNacional::LerInfNFSe(TNo* AInf) {
  if (!AInf) return;
  TNFSe& n = NFSe();
  TinfNFSe& i = n.infNFSe;
  // These Id digits later become the note's CodigoVerificacao.
  i.ID = DigitosDoId(AInf);
  i.xLocEmi = Texto(AInf, "xLocEmi");
  i.xLocPrestacao = Texto(AInf, "xLocPrestacao");
  i.nNFSe = Texto(AInf, "nNFSe");
  i.cLocIncid = Inteiro(AInf, "cLocIncid");
  i.xLocIncid = Texto(AInf, "xLocIncid");
  i.xTribNac = Texto(AInf, "xTribNac");
  i.xTribMun = Texto(AInf, "xTribMun");
  i.xNBS = Texto(AInf, "xNBS");
  i.verAplic = Texto(AInf, "verAplic");
  i.ambGer = Codigo(StrToambGer, Texto(AInf, "ambGer"));
  i.tpEmis = Codigo(StrTotpEmis, Texto(AInf, "tpEmis"));
  i.procEmi = Codigo(StrToprocEmi, Texto(AInf, "procEmi"));
  i.cStat = Inteiro(AInf, "cStat");
  i.dhProc = DataHora(AInf, "dhProc");
  i.nDFSe = Texto(AInf, "nDFSe");

  // The incidence municipality is mirrored into the service data so it sits beside the values read
  // from the DPS.
  n.Servico.MunicipioIncidencia = i.cLocIncid;
  n.Servico.xMunicipioIncidencia = i.xLocIncid;

  // Order matters. The emitter is read before the DPS so the DPS provider only fills gaps. Values
  // come before it so LerTributosMunicipais can take ValorIss as the retained ISS. xTribNac, read
  // above, feeds LerServico's description. CalcularValores runs last because it needs the DPS
  // amounts.
  LerEmitente(Filho(AInf, "emit"));
  LerValoresNFSe(Filho(AInf, "valores"));
  LerInfDPS(Filho(Filho(AInf, "DPS"), "infDPS"));
  n.Numero = i.nNFSe;
  n.CodigoVerificacao = i.ID;
  CalcularValores();
  LerIBSCBSNfse(Filho(AInf, "IBSCBS"));
}

void TNFSeR_PadraoNacional::LerEmitente(TNo* AEmit) {
  if (!AEmit) return;
  TNFSe& n = NFSe();
  TDadosPessoa& e = n.infNFSe.emit;
  e.Identificacao.CpfCnpj = ObterCNPJCPF(AEmit);
  e.Identificacao.InscricaoMunicipal = Texto(AEmit, "IM");
  e.RazaoSocial = Texto(AEmit, "xNome");
  e.NomeFantasia = Texto(AEmit, "xFant");
  // Only the national address is read here. Its municipality name comes from the code, and a UF
  // given in the document is kept.
  if (TNo* end = Filho(AEmit, "enderNac")) {
    e.Endereco.Endereco = Texto(end, "xLgr");
    e.Endereco.Numero = Texto(end, "nro");
    e.Endereco.Complemento = Texto(end, "xCpl");
    e.Endereco.Bairro = Texto(end, "xBairro");
    e.Endereco.CodigoMunicipio = Texto(end, "cMun");
    e.Endereco.UF = Texto(end, "UF");
    e.Endereco.CEP = Texto(end, "CEP");
    NomeMunicipio(e.Endereco);
  }
  e.Contato.Telefone = Texto(AEmit, "fone");
  e.Contato.Email = Texto(AEmit, "email");

  // Copied field by field into Prestador. LerInfDPS then reads the DPS provider with apenasVazios,
  // so these values win over the DPS copy.
  TDadosPrestador& p = n.Prestador;
  p.IdentificacaoPrestador.CpfCnpj = e.Identificacao.CpfCnpj;
  p.IdentificacaoPrestador.InscricaoMunicipal = e.Identificacao.InscricaoMunicipal;
  p.RazaoSocial = e.RazaoSocial;
  p.NomeFantasia = e.NomeFantasia;
  p.Endereco.Endereco = e.Endereco.Endereco;
  p.Endereco.Numero = e.Endereco.Numero;
  p.Endereco.Complemento = e.Endereco.Complemento;
  p.Endereco.Bairro = e.Endereco.Bairro;
  p.Endereco.UF = e.Endereco.UF;
  p.Endereco.CEP = e.Endereco.CEP;
  p.Endereco.CodigoMunicipio = e.Endereco.CodigoMunicipio;
  p.Endereco.xMunicipio = e.Endereco.xMunicipio;
  p.Contato.Telefone = e.Contato.Telefone;
  p.Contato.Email = e.Contato.Email;
}

void TNFSeR_PadraoNacional::LerValoresNFSe(TNo* AValores) {
  if (!AValores) return;
  TNFSe& n = NFSe();
  TValoresNfse& v = n.infNFSe.valores;
  v.vCalcDR = Decimal(AValores, "vCalcDR");
  v.tpBM = Texto(AValores, "tpBM");
  v.vCalcBM = Decimal(AValores, "vCalcBM");
  v.BaseCalculo = Decimal(AValores, "vBC");
  v.Aliquota = Decimal(AValores, "pAliqAplic");
  v.ValorIss = Decimal(AValores, "vISSQN");
  v.vTotalRet = Decimal(AValores, "vTotalRet");
  v.ValorLiquidoNfse = Decimal(AValores, "vLiq");
  // xOutInf replaces OutrasInformacoes. The substitution line read from the DPS afterwards is
  // appended to it.
  n.OutrasInformacoes = ComQuebras(Texto(AValores, "xOutInf"));
  // Mirrored for the service values. ValorIss becomes ValorIssRetido when the DPS marks the ISS as
  // retained.
  n.Servico.Valores.Aliquota = v.Aliquota;
  n.Servico.Valores.ValorIss = v.ValorIss;
}

// The values the documents do not carry as such, from what the DPS filled.
// The net value is the one the national system computed for the note
// ("vLiq"), as the legal document states it; computed here only for a note
// that gives none.
void TNFSeR_PadraoNacional::CalcularValores() {
  TValores& v = NFSe().Servico.Valores;
  // Example: ValorServicos 1000, ValorDeducoes 100 and DescontoIncondicionado 50 give a
  // BaseCalculo of 850.
  v.BaseCalculo = v.ValorServicos - v.ValorDeducoes - v.DescontoIncondicionado;
  v.RetencoesFederais = v.ValorInss + v.ValorIr + v.ValorCsll;
  // Example: INSS 11, IR 15 and CSLL 10 give 36. When PIS/COFINS are retained, PIS 6.5 and COFINS
  // 30 raise the total to 72.5.
  if (v.tribFed.tpRetPisCofins != TtpRetPisCofins::trpcNaoRetido)
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  const double liquido = NFSe().infNFSe.valores.ValorLiquidoNfse;
  // Only an exact zero triggers the computation. With the 36 above, ISS retained 20, no other
  // retentions and the 50 unconditional discount, the result is 1000 - 36 - 0 - 20 - 50 - 0 = 894.
  v.ValorLiquidoNfse = liquido != 0 ? liquido
                                    : v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                                          v.DescontoIncondicionado - v.DescontoCondicionado;
  // Example: 1000 - 0 - 50 gives a total of 950. Deductions do not reduce the total, only the
  // base.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

void TNFSeR_PadraoNacional::LerIBSCBSNfse(TNo* AGrupo) {
  if (!AGrupo) return;
  TIBSCBSNfse& g = NFSe().infNFSe.IBSCBS;
  g.xLocalidadeIncid = Texto(AGrupo, "xLocalidadeIncid");
  g.xCSTIBSCBS = Texto(AGrupo, "xCSTIBSCBS");
  g.xClassTribIBSCBS = Texto(AGrupo, "xClassTribIBSCBS");
  // When compGov is present, a pRedutor placed directly in the group is not read.
  if (TNo* comp = Filho(AGrupo, "compGov")) {
    g.CompGov.tpCompraGov = dfe::TextoToTtpEnteGov(Texto(comp, "tpCompraGov"));
    g.CompGov.pRedutor = Decimal(comp, "pRedutor");
  } else if (Filho(AGrupo, "pRedutor")) {
    // Layout 1.01 writes the government-purchase reduction in the group itself.
    g.CompGov.pRedutor = Decimal(AGrupo, "pRedutor");
  }
  if (TNo* val = Filho(AGrupo, "valores")) {
    TvaloresIBSCBS& v = g.valores;
    v.vBC = Decimal(val, "vBC");
    if (TNo* uf = Filho(val, "uf")) {
      v.pIBSUF = Decimal(uf, "pIBSUF");
      v.pRedAliqUF = Decimal(uf, "pRedAliqUF");
      v.pAliqEfetUF = Decimal(uf, "pAliqEfetUF");
      v.vTribOpUF = Decimal(uf, "vTribOpUF");
    }
    if (TNo* mun = Filho(val, "mun")) {
      v.pIBSMun = Decimal(mun, "pIBSMun");
      v.pRedAliqMun = Decimal(mun, "pRedAliqMun");
      v.pAliqEfetMun = Decimal(mun, "pAliqEfetMun");
      v.vTribOpMun = Decimal(mun, "vTribOpMun");
    }
    if (TNo* fed = Filho(val, "fed")) {
      v.pCBS = Decimal(fed, "pCBS");
      v.pRedAliqCBS = Decimal(fed, "pRedAliqCBS");
      v.pAliqEfetCBS = Decimal(fed, "pAliqEfetCBS");
      v.vTribOpCBS = Decimal(fed, "vTribOpCBS");
    }
  }
  // The totals: "totCIBS" in the national layout 1.01, "totCIBSSel" in
  // earlier drafts of the group. The presumed credits sit in a group of
  // their own in 1.01 ("gIBSCredPres", "gCBSCredPres").
  TNo* tot = Filho(AGrupo, "totCIBS");
  if (!tot) tot = Filho(AGrupo, "totCIBSSel");
  if (tot) {
    TtotCIBS& t = g.totCIBS;
    t.vTotNF = Decimal(tot, "vTotNF");
    if (TNo* ibs = Filho(tot, "gIBS")) {
      TNo* credito = Filho(ibs, "gIBSCredPres");
      // The credit is taken from gIBSCredPres when that group exists, otherwise directly from
      // gIBS. The same fallback applies to CBS below.
      t.gIBS.vCredPresIBS = Decimal(credito ? credito : ibs, "vCredPresIBS");
      if (TNo* uf = Filho(ibs, "gIBSUFTot")) {
        t.gIBS.vDifUF = Decimal(uf, "vDifUF");
        t.gIBS.vDesonUF = Decimal(uf, "vDesonUF");
        t.gIBS.vIBSUF = Decimal(uf, "vIBSUF");
      }
      if (TNo* mun = Filho(ibs, "gIBSMunTot")) {
        t.gIBS.vDifMun = Decimal(mun, "vDifMun");
        t.gIBS.vDesonMun = Decimal(mun, "vDesonMun");
        t.gIBS.vIBSMun = Decimal(mun, "vIBSMun");
      }
      t.gIBS.vIBSTot = Decimal(ibs, "vIBSTot");
    }
    if (TNo* cbs = Filho(tot, "gCBS")) {
      TNo* credito = Filho(cbs, "gCBSCredPres");
      t.gCBS.vCredPresCBS = Decimal(credito ? credito : cbs, "vCredPresCBS");
      t.gCBS.vDifCBS = Decimal(cbs, "vDifCBS");
      t.gCBS.vDesonCBS = Decimal(cbs, "vDesonCBS");
      t.gCBS.vCBS = Decimal(cbs, "vCBS");
    }
  }
}

// ---- The DPS --------------------------------------------------------------------------------------

void TNFSeR_PadraoNacional::LerInfDPS(TNo* AInf) {
  if (!AInf) return;
  TNFSe& n = NFSe();
  // The DPS Id digits go into InfID, separate from the envelope Id that became CodigoVerificacao.
  n.InfID.ID = DigitosDoId(AInf);
  n.DataEmissao = DataHora(AInf, "dhEmi");
  n.verAplic = Texto(AInf, "verAplic");
  n.IdentificacaoRps.Serie = Texto(AInf, "serie");
  n.IdentificacaoRps.Numero = Texto(AInf, "nDPS");
  n.Competencia = Data(AInf, "dCompet");
  n.tpEmit = Codigo(StrTotpEmit, Texto(AInf, "tpEmit"));

  LerSubstituicao(Filho(AInf, "subst"));
  if (TNo* prest = Filho(AInf, "prest")) {
    // Provider fields use apenasVazios. After an NFS-e envelope they keep the emitter's data; for
    // a bare DPS every field is empty, so all values are taken. The taker and intermediary below
    // overwrite instead.
    LerParte(prest, n.Prestador.IdentificacaoPrestador, n.Prestador.RazaoSocial, n.Prestador.Endereco,
             n.Prestador.Contato, true, true);
    LerRegimeTributacao(Filho(prest, "regTrib"));
  }
  LerParte(Filho(AInf, "toma"), n.Tomador.IdentificacaoTomador, n.Tomador.RazaoSocial, n.Tomador.Endereco,
           n.Tomador.Contato, false, true);
  LerParte(Filho(AInf, "interm"), n.Intermediario.Identificacao, n.Intermediario.RazaoSocial,
           n.Intermediario.Endereco, n.Intermediario.Contato, false, true);
  LerServico(Filho(AInf, "serv"));
  LerValores(Filho(AInf, "valores"));
  LerIBSCBSDps(Filho(AInf, "IBSCBS"));
}

void TNFSeR_PadraoNacional::LerSubstituicao(TNo* AGrupo) {
  if (!AGrupo) return;
  TNFSe& n = NFSe();
  n.subst.chSubstda = Texto(AGrupo, "chSubstda");
  n.subst.cMotivo = Codigo(StrTocMotivo, Texto(AGrupo, "cMotivo"));
  n.subst.xMotivo = Texto(AGrupo, "xMotivo");
  // Characters 24 to 36 of the 50-digit access key: the note's number.
  n.NfseSubstituida = n.subst.chSubstda.size() > 23 ? n.subst.chSubstda.substr(23, 13) : std::string();
  // Appended with a leading CR LF even when OutrasInformacoes is empty, and even when chSubstda is
  // empty.
  n.OutrasInformacoes += "\r\nChave da NFSe Substituida: " + n.subst.chSubstda;
}

void TNFSeR_PadraoNacional::LerParte(TNo* AGrupo, TIdentificacao& AId, std::string& ARazaoSocial,
                                     TEndereco& AEndereco, TContato& AContato, bool AApenasVazios,
                                     bool AComNomeMunicipio) {
  if (!AGrupo) return;
  // The CPF/CNPJ is settled first. NIF is read only if no CPF/CNPJ remains, and cNaoNIF only if
  // NIF ends up empty. So a party with a CNPJ keeps its prior NIF, and a party with a NIF keeps
  // its prior cNaoNIF. CAEPF is always overwritten.
  Atribuir(AId.CpfCnpj, ObterCNPJCPF(AGrupo), AApenasVazios);
  if (AId.CpfCnpj.empty()) AId.Nif = Texto(AGrupo, "NIF");
  if (AId.Nif.empty()) AId.cNaoNIF = Codigo(StrToNaoNIF, Texto(AGrupo, "cNaoNIF"));
  AId.CAEPF = Texto(AGrupo, "CAEPF");
  Atribuir(AId.InscricaoMunicipal, Texto(AGrupo, "IM"), AApenasVazios);
  Atribuir(ARazaoSocial, Texto(AGrupo, "xNome"), AApenasVazios);
  LerEnderecoParte(Filho(AGrupo, "end"), AEndereco, AApenasVazios, AComNomeMunicipio);
  Atribuir(AContato.Telefone, Texto(AGrupo, "fone"), AApenasVazios);
  Atribuir(AContato.Email, Texto(AGrupo, "email"), AApenasVazios);
}

void TNFSeR_PadraoNacional::LerEnderecoParte(TNo* AEnd, TEndereco& AEndereco, bool AApenasVazios,
                                             bool AComNomeMunicipio) {
  if (!AEnd) return;
  // The national part is read before the foreign one. With apenasVazios false, foreign CEP, city
  // and region replace what the national part set.
  if (TNo* nac = Filho(AEnd, "endNac")) {
    Atribuir(AEndereco.CodigoMunicipio, Texto(nac, "cMun"), AApenasVazios);
    Atribuir(AEndereco.CEP, Texto(nac, "CEP"), AApenasVazios);
    // The name lookup runs even under apenasVazios and replaces xMunicipio. With apenasVazios, a
    // later xCidade therefore does not land when a name was found.
    if (AComNomeMunicipio) NomeMunicipio(AEndereco);
  }
  if (TNo* ext = Filho(AEnd, "endExt")) {
    const int pais = SiglaPaisToCodigoPais(Texto(ext, "cPais"));
    // A country code of 0 counts as empty.
    if (!AApenasVazios || AEndereco.CodigoPais == 0) AEndereco.CodigoPais = pais;
    Atribuir(AEndereco.CEP, Texto(ext, "cEndPost"), AApenasVazios);
    Atribuir(AEndereco.xMunicipio, Texto(ext, "xCidade"), AApenasVazios);
    Atribuir(AEndereco.UF, Texto(ext, "xEstProvReg"), AApenasVazios);
  }
  Atribuir(AEndereco.Endereco, Texto(AEnd, "xLgr"), AApenasVazios);
  Atribuir(AEndereco.Numero, Texto(AEnd, "nro"), AApenasVazios);
  Atribuir(AEndereco.Complemento, Texto(AEnd, "xCpl"), AApenasVazios);
  Atribuir(AEndereco.Bairro, Texto(AEnd, "xBairro"), AApenasVazios);
}

void TNFSeR_PadraoNacional::LerEnderecoLocal(TNo* AEnd, TEndereco& AEndereco) {
  if (!AEnd) return;
  // Every field is overwritten. The CEP directly under end is replaced by cEndPost when endExt
  // exists. No municipality code is read for these local addresses.
  AEndereco.CEP = Texto(AEnd, "CEP");
  if (TNo* ext = Filho(AEnd, "endExt")) {
    AEndereco.CEP = Texto(ext, "cEndPost");
    AEndereco.xMunicipio = Texto(ext, "xCidade");
    AEndereco.UF = Texto(ext, "xEstProvReg");
  }
  AEndereco.Endereco = Texto(AEnd, "xLgr");
  AEndereco.Numero = Texto(AEnd, "nro");
  AEndereco.Complemento = Texto(AEnd, "xCpl");
  AEndereco.Bairro = Texto(AEnd, "xBairro");
}

void TNFSeR_PadraoNacional::LerRegimeTributacao(TNo* AGrupo) {
  if (!AGrupo) return;
  TNFSe& n = NFSe();
  n.OptanteSN = Codigo(StrToOptanteSN, Texto(AGrupo, "opSimpNac"));
  n.RegimeApuracaoSN = Codigo(StrToRegimeApuracaoSN, Texto(AGrupo, "regApTribSN"));
  bool ok = false;
  // The special regime goes through the provider's own conversion, matching the writer, which
  // converts it through its owner.
  n.RegimeEspecialTributacao = Provider().StrToRegimeEspecialTributacao(ok, Texto(AGrupo, "regEspTrib"));
}

void TNFSeR_PadraoNacional::LerServico(TNo* AServ) {
  if (!AServ) return;
  TNFSe& n = NFSe();
  TDadosServico& s = n.Servico;
  if (TNo* loc = Filho(AServ, "locPrest")) {
    s.CodigoMunicipio = Texto(loc, "cLocPrestacao");
    s.CodigoPais = SiglaPaisToCodigoPais(Texto(loc, "cPaisPrestacao"));
    std::string uf;
    const std::string nome = ObterNomeMunicipioUF(platform::StrToIntDef(s.CodigoMunicipio, 0), uf);
    // Stored as name, slash, UF. A non-numeric code is looked up as 0.
    s.MunicipioPrestacaoServico = nome + "/" + uf;
  }
  if (TNo* cod = Filho(AServ, "cServ")) {
    s.ItemListaServico = Texto(cod, "cTribNac");
    // Prefers the envelope's xTribNac, which is read before the DPS. A bare DPS always takes the
    // description from the table by code.
    s.xItemListaServico =
        !n.infNFSe.xTribNac.empty() ? n.infNFSe.xTribNac : ItemListaServicoDescricao(s.ItemListaServico);
    s.CodigoTributacaoMunicipio = Texto(cod, "cTribMun");
    // The text passes through ComQuebras before LerItensDiscriminacao parses it.
    s.Discriminacao = ComQuebras(Texto(cod, "xDescServ"));
    LerItensDiscriminacao(s.Discriminacao);
    s.CodigoNBS = Texto(cod, "cNBS");
    s.CodigoInterContr = Texto(cod, "cIntContrib");
  }
  if (TNo* ext = Filho(AServ, "comExt")) {
    TComExterior& c = s.comExt;
    c.mdPrestacao = Codigo(StrTomdPrestacao, Texto(ext, "mdPrestacao"));
    c.vincPrest = Codigo(StrTovincPrest, Texto(ext, "vincPrest"));
    c.tpMoeda = Inteiro(ext, "tpMoeda");
    c.vServMoeda = Decimal(ext, "vServMoeda");
    c.mecAFComexP = Codigo(StrTomecAFComexP, Texto(ext, "mecAFComexP"));
    c.mecAFComexT = Codigo(StrTomecAFComexT, Texto(ext, "mecAFComexT"));
    c.movTempBens = Codigo(StrToMovTempBens, Texto(ext, "movTempBens"));
    c.nDI = Texto(ext, "nDI");
    c.nRE = Texto(ext, "nRE");
    c.mdic = Inteiro(ext, "mdic");
  }
  if (TNo* loc = Filho(AServ, "lsadppu")) {
    s.Locacao.categ = Codigo(StrTocateg, Texto(loc, "categ"));
    s.Locacao.objeto = Codigo(StrToobjeto, Texto(loc, "objeto"));
    s.Locacao.extensao = Texto(loc, "extensao");
    s.Locacao.nPostes = Inteiro(loc, "nPostes");
  }
  if (TNo* obra = Filho(AServ, "obra")) {
    n.ConstrucaoCivil.CodigoObra = Texto(obra, "cObra");
    n.ConstrucaoCivil.inscImobFisc = Texto(obra, "inscImobFisc");
    LerEnderecoLocal(Filho(obra, "end"), n.ConstrucaoCivil.Endereco);
  }
  if (TNo* evento = Filho(AServ, "atvEvento")) {
    s.Evento.xNome = Texto(evento, "xNome");
    s.Evento.dtIni = Data(evento, "dtIni");
    s.Evento.dtFim = Data(evento, "dtFim");
    s.Evento.idAtvEvt = Texto(evento, "idAtvEvt");
    LerEnderecoLocal(Filho(evento, "end"), s.Evento.Endereco);
  }
  if (TNo* rod = Filho(AServ, "explRod")) {
    TExplRod& r = s.ExplRod;
    r.categVeic = Codigo(StrTocategVeic, Texto(rod, "categVeic"));
    r.nEixos = Inteiro(rod, "nEixos");
    r.rodagem = Codigo(StrTorodagem, Texto(rod, "rodagem"));
    r.sentido = Texto(rod, "sentido");
    r.placa = Texto(rod, "placa");
    r.codAcessoPed = Texto(rod, "codAcessoPed");
    r.codContrato = Texto(rod, "codContrato");
  }
  if (TNo* info = Filho(AServ, "infoCompl")) {
    s.infoCompl.idDocTec = Texto(info, "idDocTec");
    s.infoCompl.docRef = Texto(info, "docRef");
    s.infoCompl.xInfComp = Texto(info, "xInfComp");
  }
}

void TNFSeR_PadraoNacional::LerValores(TNo* AValores) {
  if (!AValores) return;
  TValores& v = NFSe().Servico.Valores;
  if (TNo* serv = Filho(AValores, "vServPrest")) {
    v.ValorRecebido = Decimal(serv, "vReceb");
    v.ValorServicos = Decimal(serv, "vServ");
  }
  if (TNo* desc = Filho(AValores, "vDescCondIncond")) {
    v.DescontoIncondicionado = Decimal(desc, "vDescIncond");
    v.DescontoCondicionado = Decimal(desc, "vDescCond");
  }
  if (TNo* ded = Filho(AValores, "vDedRed")) {
    v.AliquotaDeducoes = Decimal(ded, "pDR");
    v.ValorDeducoes = Decimal(ded, "vDR");
    if (TNo* docs = Filho(ded, "documentos"))
      for (TNo* doc : docs->Childrens().FindAllAnyNs("docDedRed")) LerDeducao(doc, v.DocDeducao.New());
  }
  if (TNo* trib = Filho(AValores, "trib")) {
    LerTributosMunicipais(Filho(trib, "tribMun"));
    LerTributosFederais(Filho(trib, "tribFed"));
    LerTotalTributos(Filho(trib, "totTrib"));
  }
}

void TNFSeR_PadraoNacional::LerDeducao(TNo* ADoc, TDocDeducaoCollectionItem& AItem) {
  AItem.chNFSe = Texto(ADoc, "chNFSe");
  AItem.chNFe = Texto(ADoc, "chNFe");
  if (TNo* mun = Filho(ADoc, "NFSeMun")) {
    AItem.NFSeMun.cMunNFSeMun = Texto(mun, "cMunNFSeMun");
    AItem.NFSeMun.nNFSeMun = Texto(mun, "nNFSeMun");
    AItem.NFSeMun.cVerifNFSeMun = Texto(mun, "cVerifNFSeMun");
  }
  if (TNo* nf = Filho(ADoc, "NFNFS")) {
    AItem.NFNFS.nNFS = Texto(nf, "nNFS");
    AItem.NFNFS.modNFS = Texto(nf, "modNFS");
    AItem.NFNFS.serieNFS = Texto(nf, "serieNFS");
  }
  AItem.nDocFisc = Texto(ADoc, "nDocFisc");
  AItem.nDoc = Texto(ADoc, "nDoc");
  AItem.tpDedRed = Codigo(StrTotpDedRed, Texto(ADoc, "tpDedRed"));
  AItem.xDescOutDed = Texto(ADoc, "xDescOutDed");
  AItem.dtEmiDoc = Data(ADoc, "dtEmiDoc");
  AItem.vDedutivelRedutivel = Decimal(ADoc, "vDedutivelRedutivel");
  AItem.vDeducaoReducao = Decimal(ADoc, "vDeducaoReducao");
  TInfoPessoa& f = AItem.fornec;
  // Supplier fields are overwritten, and no municipality name lookup is made for them.
  LerParte(Filho(ADoc, "fornec"), f.Identificacao, f.RazaoSocial, f.Endereco, f.Contato, false, false);
}

void TNFSeR_PadraoNacional::LerTributosMunicipais(TNo* AGrupo) {
  if (!AGrupo) return;
  TNFSe& n = NFSe();
  TtribMun& t = n.Servico.Valores.tribMun;
  t.tribISSQN = Codigo(StrTotribISSQN, Texto(AGrupo, "tribISSQN"));
  t.cPaisResult = SiglaPaisToCodigoPais(Texto(AGrupo, "cPaisResult"));
  if (TNo* bm = Filho(AGrupo, "BM")) {
    t.tpBM = Codigo(StrTotpBM, Texto(bm, "tpBM"));
    t.nBM = Texto(bm, "nBM");
    t.vRedBCBM = Decimal(bm, "vRedBCBM");
    t.pRedBCBM = Decimal(bm, "pRedBCBM");
  }
  if (TNo* susp = Filho(AGrupo, "exigSusp")) {
    t.tpSusp = Codigo(StrTotpSusp, Texto(susp, "tpSusp"));
    t.nProcesso = Texto(susp, "nProcesso");
  }
  t.tpImunidade = Codigo(StrTotpImunidade, Texto(AGrupo, "tpImunidade"));
  t.pAliq = Decimal(AGrupo, "pAliq");
  t.tpRetISSQN = Codigo(StrTotpRetISSQN, Texto(AGrupo, "tpRetISSQN"));
  TValores& v = n.Servico.Valores;
  // Any code other than not-retained counts as retained. The retained value is the envelope's
  // vISSQN read earlier; for a bare DPS it is whatever ValorIss already holds.
  if (t.tpRetISSQN == TtpRetISSQN::trNaoRetido) {
    v.IssRetido = TnfseSituacaoTributaria::stNormal;
    v.ValorIssRetido = 0;
  } else {
    v.IssRetido = TnfseSituacaoTributaria::stRetencao;
    v.ValorIssRetido = n.infNFSe.valores.ValorIss;
  }
}

void TNFSeR_PadraoNacional::LerTributosFederais(TNo* AGrupo) {
  if (!AGrupo) return;
  TValores& v = NFSe().Servico.Valores;
  TtribFed& t = v.tribFed;
  // PIS and COFINS reach the service values only when this group exists. IR, CSLL and INSS below
  // are reassigned on every call.
  if (TNo* pc = Filho(AGrupo, "piscofins")) {
    t.CST = Codigo(StrToCST, Texto(pc, "CST"));
    t.vBCPisCofins = Decimal(pc, "vBCPisCofins");
    t.pAliqPis = Decimal(pc, "pAliqPis");
    t.pAliqCofins = Decimal(pc, "pAliqCofins");
    t.vPis = Decimal(pc, "vPis");
    t.vCofins = Decimal(pc, "vCofins");
    t.tpRetPisCofins = Codigo(StrTotpRetPisCofins, Texto(pc, "tpRetPisCofins"));
    v.ValorPis = t.vPis;
    v.ValorCofins = t.vCofins;
  }
  t.vRetCP = Decimal(AGrupo, "vRetCP");
  t.vRetIRRF = Decimal(AGrupo, "vRetIRRF");
  t.vRetCSLL = Decimal(AGrupo, "vRetCSLL");
  v.ValorIr = t.vRetIRRF;
  v.ValorCsll = t.vRetCSLL;
  v.ValorInss = t.vRetCP;
}

void TNFSeR_PadraoNacional::LerTotalTributos(TNo* AGrupo) {
  if (!AGrupo) return;
  TtotTrib& t = NFSe().Servico.Valores.totTrib;
  if (TNo* v = Filho(AGrupo, "vTotTrib")) {
    t.vTotTribFed = Decimal(v, "vTotTribFed");
    t.vTotTribEst = Decimal(v, "vTotTribEst");
    t.vTotTribMun = Decimal(v, "vTotTribMun");
  }
  if (TNo* p = Filho(AGrupo, "pTotTrib")) {
    t.pTotTribFed = Decimal(p, "pTotTribFed");
    t.pTotTribEst = Decimal(p, "pTotTribEst");
    t.pTotTribMun = Decimal(p, "pTotTribMun");
  }
  // The indicator and the Simples percentage sit directly in totTrib, beside the value and
  // percentage groups.
  t.indTotTrib = Codigo(StrToindTotTrib, Texto(AGrupo, "indTotTrib"));
  t.pTotTribSN = Decimal(AGrupo, "pTotTribSN");
}

// ---- IBS/CBS of the DPS -----------------------------------------------------------------------------

void TNFSeR_PadraoNacional::LerIBSCBSDps(TNo* AGrupo) {
  if (!AGrupo) return;
  TIBSCBSDPS& g = NFSe().IBSCBS;
  LerPessoaIBSCBS(Filho(AGrupo, "dest"), g.dest);
  LerPessoaIBSCBS(Filho(AGrupo, "adq"), g.adq);
  if (TNo* serv = Filho(AGrupo, "serv")) {
    g.serv.modoPrestServ = StrTomodoPrestServ(Texto(serv, "modoPrestServ"));
    g.serv.clocalPrestServ = Inteiro(serv, "clocalPrestServ");
    g.serv.cPaisPrestServ = Inteiro(serv, "cPaisPrestServ");
    g.serv.cCIB = Texto(serv, "cCIB");
    if (TNo* compra = Filho(serv, "gCompraGov"))
      g.serv.gCompraGov.indCompGov = StrToindCompGov(Texto(compra, "indCompGov"));
  }
  // Three chained lookups (valores, trib, gIBSCBS). A missing level at any depth ends in null, and
  // LergIBSCBS then returns.
  LergIBSCBS(Filho(Filho(Filho(AGrupo, "valores"), "trib"), "gIBSCBS"), g.valores.trib.gIBSCBS);
}

void TNFSeR_PadraoNacional::LerPessoaIBSCBS(TNo* AGrupo, TDadosdaPessoa& APessoa) {
  if (!AGrupo) return;
  // Unlike LerParte, every field is overwritten, and NIF and cNaoNIF are read regardless of the
  // CPF/CNPJ.
  APessoa.CNPJCPF = ObterCNPJCPF(AGrupo);
  APessoa.NIF = Texto(AGrupo, "NIF");
  APessoa.cNaoNIF = Codigo(StrToNaoNIF, Texto(AGrupo, "cNaoNIF"));
  APessoa.CAEPF = Texto(AGrupo, "CAEPF");
  APessoa.xNome = Texto(AGrupo, "xNome");
  if (TNo* end = Filho(AGrupo, "end")) {
    Tender& e = APessoa.ender;
    if (TNo* nac = Filho(end, "endNac")) {
      // cMun is held as an integer here, where LerEnderecoParte keeps it as text.
      e.endNac.cMun = Inteiro(nac, "cMun");
      e.endNac.CEP = Texto(nac, "CEP");
    }
    if (TNo* ext = Filho(end, "endExt")) {
      e.endExt.cPais = SiglaPaisToCodigoPais(Texto(ext, "cPais"));
      e.endExt.cEndPost = Texto(ext, "cEndPost");
      e.endExt.xCidade = Texto(ext, "xCidade");
      e.endExt.xEstProvReg = Texto(ext, "xEstProvReg");
    }
    e.xLgr = Texto(end, "xLgr");
    e.nro = Texto(end, "nro");
    e.xCpl = Texto(end, "xCpl");
    e.xBairro = Texto(end, "xBairro");
  }
  APessoa.fone = Texto(AGrupo, "fone");
  APessoa.email = Texto(AGrupo, "email");
}

void TNFSeR_PadraoNacional::LergIBSCBS(TNo* AGrupo, TgIBSCBS& AValores) {
  if (!AGrupo) return;
  AValores.cstIBSCBS = dfe::TextoToCSTIBSCBS(Texto(AGrupo, "cstIBSCBS"));
  AValores.cClassTribIBSCBS = dfe::TextoTocClassTrib(Texto(AGrupo, "cClassTribIBSCBS"));
  // The IBS presumed credit sits at group level under gIBSCredPres. The CBS one sits inside gCBS
  // under gCredPres.
  if (TNo* cp = Filho(AGrupo, "gIBSCredPres")) {
    AValores.gIBSCredPres.cCredPresIBS = dfe::TextoTocCredPres(Texto(cp, "cCredPresIBS"));
    AValores.gIBSCredPres.pCredPresIBS = Decimal(cp, "pCredPresIBS");
  }
  if (TNo* uf = Filho(AGrupo, "gIBSUF")) {
    TgIBSUFValores& u = AValores.gIBSUF;
    // Each sub-group is read only when present. Absent ones leave the earlier values of their
    // fields untouched.
    if (TNo* dif = Filho(uf, "gDif")) u.pDifUF = Decimal(dif, "pDifUF");
    if (TNo* dev = Filho(uf, "gDevTrib")) u.vDevTribUF = Decimal(dev, "vDevTribUF");
    if (TNo* des = Filho(uf, "gDeson")) {
      u.cstUFDeson = dfe::TextoToCSTIBSCBS(Texto(des, "cstUFDeson"));
      u.cClassTribUFDeson = dfe::TextoTocClassTrib(Texto(des, "cClassTribUFDeson"));
      u.pAliqUFDeson = Decimal(des, "pAliqUFDeson");
    }
  }
  if (TNo* mun = Filho(AGrupo, "gIBSMun")) {
    TgIBSMunValores& m = AValores.gIBSMun;
    if (TNo* dif = Filho(mun, "gDif")) m.pDifMun = Decimal(dif, "pDifMun");
    if (TNo* dev = Filho(mun, "gDevTrib")) m.vDevTribMun = Decimal(dev, "vDevTribMun");
    if (TNo* des = Filho(mun, "gDeson")) {
      m.cstMunDeson = dfe::TextoToCSTIBSCBS(Texto(des, "cstMunDeson"));
      m.cClassTribMunDeson = dfe::TextoTocClassTrib(Texto(des, "cClassTribMunDeson"));
      m.pAliqMunDeson = Decimal(des, "pAliqMunDeson");
    }
  }
  if (TNo* cbs = Filho(AGrupo, "gCBS")) {
    TgCBSValores& c = AValores.gCBS;
    if (TNo* cp = Filho(cbs, "gCredPres")) {
      c.cCredPresCBS = dfe::TextoTocCredPres(Texto(cp, "cCredPresCBS"));
      c.pCredPresCBS = Decimal(cp, "pCredPresCBS");
    }
    if (TNo* dif = Filho(cbs, "gDif")) c.pDifCBS = Decimal(dif, "pDifCBS");
    if (TNo* dev = Filho(cbs, "gDevTrib")) c.vDevTribCBS = Decimal(dev, "vDevTribCBS");
    if (TNo* des = Filho(cbs, "gDeson")) {
      c.cstCBSDeson = dfe::TextoToCSTIBSCBS(Texto(des, "cstCBSDeson"));
      c.cClassTribCBSDeson = dfe::TextoTocClassTrib(Texto(des, "cClassTribCBSDeson"));
      c.pAliqCBSDeson = Decimal(des, "pAliqCBSDeson");
    }
  }
}

}  // namespace nfse
