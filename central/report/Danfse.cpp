/*
 * Reads a service note (NFS-e) from the text of a stored file and draws its DANFSe on one PDF
 * page. LerNotaServico tries the national layout (infNFSe), then ABRASF (InfNfse), then field
 * names in other XML or JSON through LerNFSeGenerica, filling a NotaServicoDanfse. It then fills
 * the gaps from the stored RegistroNFSe row and removes the service description repeated in the
 * complementary text. GerarDanfse draws the filled note, block by block, each block returning the
 * next y. Participantes lists the parties' normalized documents.
 */
#include "central/report/Danfse.h"

#include <algorithm>
#include <cctype>

#include "central/report/DocumentoFiscal.h"
#include "central/report/Formatos.h"
#include "central/report/LayoutRetrato.h"
#include "central/report/NFSeGenerica.h"
#include "central/report/PdfCanvas.h"
#include "central/report/RenderError.h"
#include "central/report/TextosFiscais.h"

namespace central::report {
namespace {

using Parte = ParteDanfse;
using NotaServico = NotaServicoDanfse;

std::string Doc(const XmlNode& n) { return FormatarCnpjCpf(CnpjCpfDe(n)); }

// A link to the note among the elements some layouts carry.
std::string Link(const XmlNode& raiz) {
  // The names are tried in this order. The first descendant whose text starts with "http" is
  // returned, and anything else is passed over.
  for (const char* nome : {"qrCode", "QRCode", "QrCode", "LinkNFSe", "LinkNfse", "linkNFSe", "UrlNfse", "LinkConsulta"})
    if (auto n = raiz.Descendant(nome)) {
      auto t = n.Text();
      if (t.rfind("http", 0) == 0) return t;
    }
  return {};
}

// An absent node gives a Parte with presente false, which BlocoParte prints as not identified.
Parte ParteNacional(const XmlNode& p, const NomeMunicipio& nome) {
  Parte r;
  if (!p) return r;
  r.presente = true;
  r.documento = Doc(p);
  r.inscricaoMunicipal = p.Text("IM");
  r.nome = p.Text("xNome");
  r.fone = FormatarFone(p.Text("fone"));
  r.email = p.Text("email");
  // The issuer has enderNac; taker and intermediary have end (endNac or endExt).
  XmlNode e = p.Child("enderNac") ? p.Child("enderNac") : p.Child("end");
  r.endereco = Juntar({Juntar({e.Text("xLgr"), e.Text("nro")}, ", "), e.Text("xCpl"), e.Text("xBairro")}, " - ");
  // The national address sits in endNac under end; for enderNac the address node itself holds
  // cMun, UF and CEP.
  XmlNode nac = e.Child("endNac") ? e.Child("endNac") : e;
  r.municipio = NomeDoMunicipio(nome, nac.Text("cMun"), nac.Text("UF"));
  // A foreign address replaces the municipality with city, region and country code.
  if (auto ext = e.Child("endExt")) r.municipio = Juntar({ext.Text("xCidade"), ext.Text("xEstProvReg"), ext.Text("cPais")}, " - ");
  r.cep = FormatarCep(nac.Text("CEP"));
  return r;
}

NotaServico LerNacional(const XmlNode& inf, const NomeMunicipio& nome) {
  NotaServico n;
  n.chave = inf.Attr("Id");
  // The Id's "NFS" prefix is dropped to leave the access key.
  if (n.chave.rfind("NFS", 0) == 0) n.chave = n.chave.substr(3);
  auto dps = inf.Child("DPS/infDPS");
  n.numero = inf.Text("nNFSe");
  n.emissao = FormatarDataHora(inf.Text("dhProc"));
  n.competencia = FormatarData(dps.Text("dCompet"));
  n.numeroDps = dps.Text("nDPS");
  n.serieDps = dps.Text("serie");
  n.emissaoDps = FormatarDataHora(dps.Text("dhEmi"));
  n.localEmissao = inf.Text("xLocEmi");
  // Either flag set to "2" marks the note as homologation.
  n.homologacao = dps.Text("tpAmb") == "2" || inf.Text("ambGer") == "2";
  n.prestador = ParteNacional(inf.Child("emit"), nome);
  auto prest = dps.Child("prest");
  // Fields that emit lacks are taken from the DPS's prest. With no emit at all, the whole provider
  // comes from prest.
  if (n.prestador.inscricaoMunicipal.empty()) n.prestador.inscricaoMunicipal = prest.Text("IM");
  if (n.prestador.fone.empty()) n.prestador.fone = FormatarFone(prest.Text("fone"));
  if (n.prestador.email.empty()) n.prestador.email = prest.Text("email");
  if (!n.prestador.presente) n.prestador = ParteNacional(prest, nome);
  n.tomador = ParteNacional(dps.Child("toma"), nome);
  n.intermediario = ParteNacional(dps.Child("interm"), nome);
  auto serv = dps.Child("serv");
  n.codTribNac = serv.Text("cServ/cTribNac");
  n.descTribNac = inf.Text("xTribNac");
  n.codTribMun = Juntar({serv.Text("cServ/cTribMun"), inf.Text("xTribMun")}, " - ");
  n.localPrestacao = inf.Text("xLocPrestacao");
  n.descricao = serv.Text("cServ/xDescServ");
  auto vals = dps.Child("valores");
  auto trib = vals.Child("trib/tribMun");
  n.tributacao = TributacaoIssqn(trib.Text("tribISSQN"));
  n.municipioIncidencia = inf.Text("xLocIncid");
  n.retencao = RetencaoIssqn(trib.Text("tpRetISSQN"));
  n.vServ = vals.Text("vServPrest/vServ");
  n.vDescIncond = vals.Text("vDescCondIncond/vDescIncond");
  n.vDescCond = vals.Text("vDescCondIncond/vDescCond");
  auto tot = inf.Child("valores");
  n.vBC = tot.Text("vBC");
  n.aliquota = tot.Text("pAliqAplic");
  // The rate applied in the note's totals comes first; the DPS's pAliq is the fallback.
  if (n.aliquota.empty()) n.aliquota = trib.Text("pAliq");
  n.vIss = tot.Text("vISSQN");
  n.vRetencoes = tot.Text("vTotalRet");
  n.vLiq = tot.Text("vLiq");
  n.informacoes = Juntar({dps.Text("serv/infoCompl/xInfComp"), inf.Text("xOutInf")}, "\n");
  return n;
}

// Document and municipal registration come from the identification child when there is one,
// otherwise from the party node itself.
Parte ParteAbrasf(const XmlNode& p, const XmlNode& ident, const NomeMunicipio& nome) {
  Parte r;
  if (!p) return r;
  r.presente = true;
  r.documento = Doc(ident ? ident : p);
  r.inscricaoMunicipal = ident ? ident.Text("InscricaoMunicipal") : p.Text("InscricaoMunicipal");
  r.nome = p.Text("RazaoSocial");
  auto e = p.Child("Endereco");
  r.endereco = Juntar({Juntar({e.Text("Endereco"), e.Text("Numero")}, ", "), e.Text("Complemento"), e.Text("Bairro")}, " - ");
  r.municipio = NomeDoMunicipio(nome, e.Text("CodigoMunicipio"), e.Text("Uf"));
  r.cep = FormatarCep(e.Text("Cep"));
  r.fone = FormatarFone(p.Text("Contato/Telefone"));
  r.email = p.Text("Contato/Email");
  return r;
}

NotaServico LerAbrasf(const XmlNode& inf, const NomeMunicipio& nome) {
  NotaServico n;
  n.numero = inf.Text("Numero");
  n.codigoVerificacao = inf.Text("CodigoVerificacao");
  n.emissao = FormatarDataHora(inf.Text("DataEmissao"));
  auto decl = inf.Descendant("InfDeclaracaoPrestacaoServico");
  // The declaration, when present, holds the service, parties and values; otherwise the note's own
  // node is read.
  auto fonte = decl ? decl : inf;
  n.competencia = FormatarData(fonte.Text("Competencia").empty() ? inf.Text("Competencia") : fonte.Text("Competencia"));
  auto rps = inf.Descendant("IdentificacaoRps");
  n.numeroDps = rps.Text("Numero");
  n.serieDps = rps.Text("Serie");
  // The RPS's issue: its own date in the declaration (2.0x), or the note's
  // DataEmissaoRps (1.00).
  std::string emissaoRps = decl.Child("Rps").Text("DataEmissao");
  if (emissaoRps.empty()) emissaoRps = inf.Text("DataEmissaoRps");
  // Last fallback: the issue date of any Rps under the note.
  if (emissaoRps.empty()) emissaoRps = inf.Descendant("Rps").Text("DataEmissao");
  n.emissaoDps = FormatarDataHora(emissaoRps);
  auto prest = inf.Child("PrestadorServico");
  n.prestador = ParteAbrasf(prest, prest.Child("IdentificacaoPrestador"), nome);
  // With no PrestadorServico, the declaration's Prestador is read as both party and
  // identification.
  if (!n.prestador.presente) n.prestador = ParteAbrasf(fonte.Child("Prestador"), fonte.Child("Prestador"), nome);
  // Takers and intermediaries are found under either element name.
  auto toma = fonte.Child("TomadorServico") ? fonte.Child("TomadorServico") : fonte.Child("Tomador");
  n.tomador = ParteAbrasf(toma, toma.Child("IdentificacaoTomador"), nome);
  auto interm = fonte.Child("IntermediarioServico") ? fonte.Child("IntermediarioServico") : fonte.Child("Intermediario");
  n.intermediario = ParteAbrasf(interm, interm.Child("IdentificacaoIntermediario"), nome);
  auto serv = fonte.Child("Servico");
  auto v = serv.Child("Valores");
  n.codTribNac = serv.Text("ItemListaServico");
  n.codTribMun = serv.Text("CodigoTributacaoMunicipio");
  n.localPrestacao = NomeDoMunicipio(nome, serv.Text("CodigoMunicipio"), "");
  n.descricao = serv.Text("Discriminacao");
  n.municipioIncidencia = NomeDoMunicipio(nome, serv.Text("MunicipioIncidencia"), "");
  std::string retido = v.Text("IssRetido").empty() ? serv.Text("IssRetido") : v.Text("IssRetido");
  // "1" maps to Retido, "2" to Não Retido, and any other value to blank.
  n.retencao = retido == "1" ? "Retido" : retido == "2" ? "Não Retido" : "";
  // The taxation of the ISSQN: the service's exigibility (2.0x), or the
  // nature of the operation (1.00).
  if (auto exigibilidade = serv.Text("ExigibilidadeISS"); !exigibilidade.empty())
    n.tributacao = ExigibilidadeIss(exigibilidade);
  else if (auto natureza = inf.Text("NaturezaOperacao"); !natureza.empty())
    n.tributacao = NaturezaOperacaoIss(natureza);
  auto vn = inf.Child("ValoresNfse");
  n.vServ = v.Text("ValorServicos");
  n.vDescIncond = v.Text("DescontoIncondicionado");
  n.vDescCond = v.Text("DescontoCondicionado");
  // The note's ValoresNfse come before the same values in the service's Valores.
  n.vBC = vn.Text("BaseCalculo").empty() ? v.Text("BaseCalculo") : vn.Text("BaseCalculo");
  n.aliquota = vn.Text("Aliquota").empty() ? v.Text("Aliquota") : vn.Text("Aliquota");
  n.vIss = vn.Text("ValorIss").empty() ? v.Text("ValorIss") : vn.Text("ValorIss");
  n.vLiq = vn.Text("ValorLiquidoNfse").empty() ? v.Text("ValorLiquidoNfse") : vn.Text("ValorLiquidoNfse");
  n.vRetencoes = v.Text("ValorIssRetido");
  n.informacoes = inf.Text("OutrasInformacoes");
  return n;
}

// Draws one note on one page. n_ is a reference, so the note must outlive the Danfse.
class Danfse {
 public:
  Danfse(const NotaServico& n, const std::filesystem::path& arquivo) : n_(n), pdf_(arquivo, kA4Largura, kA4Altura) {}

  void Gerar() {
    if (n_.homologacao)
      pdf_.MarcaDagua(kA4Largura / 2, kA4Altura / 2, -40, "SEM VALOR FISCAL", Fonte{44, true, false}, 0.85);
    // Beside the homologation mark, when there is one, not across it.
    if (n_.cancelada) MarcaCancelada(pdf_, "NFS-E CANCELADA", n_.homologacao);
    double y = Cabecalho(kMargem);
    y = BlocoParte(y, "EMITENTE DA NFS-E / PRESTADOR DO SERVIÇO", n_.prestador, "PRESTADOR NÃO IDENTIFICADO NA NFS-E");
    y = BlocoParte(y, "TOMADOR DO SERVIÇO", n_.tomador, "TOMADOR DO SERVIÇO NÃO IDENTIFICADO NA NFS-E");
    y = BlocoParte(y, "INTERMEDIÁRIO DO SERVIÇO", n_.intermediario, "INTERMEDIÁRIO DO SERVIÇO NÃO IDENTIFICADO NA NFS-E");
    y = Servico(y);
    y = Tributacao(y);
    y = Totais(y);
    pdf_.TituloBloco(kMargem, y, "INFORMAÇÕES COMPLEMENTARES");
    y += kTitulo;
    // The last box stretches to the bottom of the page and is at least 30 high.
    pdf_.Campo(kMargem, y, kLargura, std::max(30.0, kFundo - y), "", n_.informacoes, Alinhamento::Esquerda,
               Fonte{6.8, false, false}, true);
    pdf_.Concluir();
  }

 private:
  double Cabecalho(double y) {
    const double h = 78;
    // The QR code holds the link when there is one, otherwise the key. With neither, no QR is
    // drawn and the title box takes the full width.
    std::string qr = n_.link.empty() ? n_.chave : n_.link;
    double wTitulo = qr.empty() ? kLargura : kLargura - h;
    pdf_.Retangulo(kMargem, y, wTitulo, h);
    pdf_.Texto(kMargem, y + 8, wTitulo, 20, "DANFSe", Fonte{16, true, false}, Alinhamento::Centro);
    pdf_.Texto(kMargem, y + 28, wTitulo, 12, "Documento Auxiliar da Nota Fiscal de Serviço Eletrônica",
               Fonte{8, false, false}, Alinhamento::Centro);
    if (!n_.localEmissao.empty())
      pdf_.Texto(kMargem, y + 42, wTitulo, 12, "Município emissor: " + n_.localEmissao, Fonte{7.5, false, false},
                 Alinhamento::Centro);
    // Homologation takes that line; the cancelled notice shows there only outside homologation.
    if (n_.homologacao)
      pdf_.Texto(kMargem, y + 52, wTitulo, 10, "NFS-E EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL",
                 Fonte{7, true, false}, Alinhamento::Centro);
    else if (n_.cancelada)
      pdf_.Texto(kMargem, y + 52, wTitulo, 10, "NFS-E CANCELADA", Fonte{7, true, false}, Alinhamento::Centro);
    if (!qr.empty()) {
      pdf_.Retangulo(kMargem + wTitulo, y, h, h);
      pdf_.CodigoBarras(kMargem + wTitulo + 5, y + 5, h - 10, h - 10, QrCode(qr));
      pdf_.Texto(kMargem, y + 60, wTitulo, 16,
                 n_.link.empty() ? "O código QR traz a chave de acesso da NFS-e."
                                 : "O código QR leva à consulta da NFS-e.",
                 Fonte{6, false, true}, Alinhamento::Centro);
    }
    y += h;
    // The key row appears only when the note has a key, so headers without one are a row shorter.
    if (!n_.chave.empty()) {
      pdf_.Campo(kMargem, y, kLargura, kLinha, "CHAVE DE ACESSO DA NFS-E", FormatarChave(n_.chave), Alinhamento::Centro,
                 Fonte{8, true, false});
      y += kLinha;
    }
    const double w = kLargura / 4;
    pdf_.Campo(kMargem, y, w, kLinha, "NÚMERO DA NFS-E", n_.numero, Alinhamento::Centro, Fonte{8, true, false});
    pdf_.Campo(kMargem + w, y, w, kLinha, "COMPETÊNCIA DA NFS-E", n_.competencia, Alinhamento::Centro);
    pdf_.Campo(kMargem + 2 * w, y, w, kLinha, "DATA E HORA DA EMISSÃO DA NFS-E", n_.emissao, Alinhamento::Centro);
    pdf_.Campo(kMargem + 3 * w, y, w, kLinha, "CÓDIGO DE VERIFICAÇÃO", n_.codigoVerificacao, Alinhamento::Centro);
    y += kLinha;
    pdf_.Campo(kMargem, y, w, kLinha, "NÚMERO DA DPS / RPS", n_.numeroDps, Alinhamento::Centro);
    pdf_.Campo(kMargem + w, y, w, kLinha, "SÉRIE DA DPS / RPS", n_.serieDps, Alinhamento::Centro);
    pdf_.Campo(kMargem + 2 * w, y, 2 * w, kLinha, "DATA E HORA DA EMISSÃO DA DPS", n_.emissaoDps, Alinhamento::Centro);
    return y + kLinha + 2;
  }

  double BlocoParte(double y, const char* titulo, const Parte& p, const char* ausente) {
    pdf_.TituloBloco(kMargem, y, titulo);
    y += kTitulo;
    // An absent party gets one 14-high notice line, and the block advances 16.
    if (!p.presente) {
      pdf_.Retangulo(kMargem, y, kLargura, 14);
      pdf_.Texto(kMargem, y + 3, kLargura, 10, ausente, Fonte{6.5, false, false}, Alinhamento::Centro);
      return y + 16;
    }
    const double w = kLargura / 3;
    pdf_.Campo(kMargem, y, w, kLinha, "CNPJ / CPF / NIF", p.documento);
    pdf_.Campo(kMargem + w, y, w, kLinha, "INSCRIÇÃO MUNICIPAL", p.inscricaoMunicipal);
    pdf_.Campo(kMargem + 2 * w, y, w, kLinha, "TELEFONE", p.fone);
    y += kLinha;
    pdf_.Campo(kMargem, y, 2 * w, kLinha, "NOME / NOME EMPRESARIAL", p.nome, Alinhamento::Esquerda, Fonte{7, true, false});
    pdf_.Campo(kMargem + 2 * w, y, w, kLinha, "E-MAIL", p.email);
    y += kLinha;
    // The address is 70 narrower to make room for CEP: (2w - 70) + w + 70 = 3w, the full width.
    pdf_.Campo(kMargem, y, 2 * w - 70, kLinha, "ENDEREÇO", p.endereco);
    pdf_.Campo(kMargem + 2 * w - 70, y, w, kLinha, "MUNICÍPIO", p.municipio);
    pdf_.Campo(kMargem + 3 * w - 70, y, 70, kLinha, "CEP", p.cep, Alinhamento::Centro);
    return y + kLinha + 2;
  }

  double Servico(double y) {
    pdf_.TituloBloco(kMargem, y, "SERVIÇO PRESTADO");
    y += kTitulo;
    const double w = kLargura / 3;
    pdf_.Campo(kMargem, y, w, kLinha + 6, "CÓDIGO DE TRIBUTAÇÃO NACIONAL / ITEM DA LISTA",
               Juntar({n_.codTribNac, n_.descTribNac}, " - "), Alinhamento::Esquerda, Fonte{6.5, false, false}, true);
    pdf_.Campo(kMargem + w, y, w, kLinha + 6, "CÓDIGO DE TRIBUTAÇÃO MUNICIPAL", n_.codTribMun, Alinhamento::Esquerda,
               Fonte{6.5, false, false}, true);
    pdf_.Campo(kMargem + 2 * w, y, w, kLinha + 6, "LOCAL DA PRESTAÇÃO", n_.localPrestacao);
    y += kLinha + 6;
    const double h = 96;
    pdf_.Campo(kMargem, y, kLargura, h, "DESCRIÇÃO DO SERVIÇO", n_.descricao, Alinhamento::Esquerda,
               Fonte{7, false, false}, true);
    return y + h + 2;
  }

  double Tributacao(double y) {
    pdf_.TituloBloco(kMargem, y, "TRIBUTAÇÃO MUNICIPAL");
    y += kTitulo;
    const double w3 = kLargura / 3, w4 = kLargura / 4;
    pdf_.Campo(kMargem, y, w3, kLinha, "TRIBUTAÇÃO DO ISSQN", n_.tributacao);
    pdf_.Campo(kMargem + w3, y, w3, kLinha, "MUNICÍPIO DE INCIDÊNCIA DO ISSQN", n_.municipioIncidencia);
    pdf_.Campo(kMargem + 2 * w3, y, w3, kLinha, "RETENÇÃO DO ISSQN", n_.retencao);
    y += kLinha;
    pdf_.Campo(kMargem, y, w4, kLinha, "VALOR DO SERVIÇO", FormatarValor(n_.vServ), Alinhamento::Direita);
    pdf_.Campo(kMargem + w4, y, w4, kLinha, "BC ISSQN", FormatarValor(n_.vBC), Alinhamento::Direita);
    pdf_.Campo(kMargem + 2 * w4, y, w4, kLinha, "ALÍQUOTA APLICADA (%)", FormatarValor(n_.aliquota), Alinhamento::Direita);
    pdf_.Campo(kMargem + 3 * w4, y, w4, kLinha, "ISSQN APURADO", FormatarValor(n_.vIss), Alinhamento::Direita);
    return y + kLinha + 2;
  }

  double Totais(double y) {
    pdf_.TituloBloco(kMargem, y, "VALOR TOTAL DA NFS-E");
    y += kTitulo;
    const double w = kLargura / 5;
    pdf_.Campo(kMargem, y, w, kLinha, "VALOR DO SERVIÇO", FormatarValor(n_.vServ), Alinhamento::Direita);
    pdf_.Campo(kMargem + w, y, w, kLinha, "DESCONTO INCONDICIONADO", FormatarValor(n_.vDescIncond), Alinhamento::Direita);
    pdf_.Campo(kMargem + 2 * w, y, w, kLinha, "DESCONTO CONDICIONADO", FormatarValor(n_.vDescCond), Alinhamento::Direita);
    pdf_.Campo(kMargem + 3 * w, y, w, kLinha, "TOTAL DAS RETENÇÕES", FormatarValor(n_.vRetencoes), Alinhamento::Direita);
    // With no net value, the service value is shown.
    pdf_.Campo(kMargem + 4 * w, y, w, kLinha, "VALOR LÍQUIDO DA NFS-E", FormatarValor(n_.vLiq.empty() ? n_.vServ : n_.vLiq),
               Alinhamento::Direita, Fonte{8, true, false});
    return y + kLinha + 2;
  }

  const NotaServico& n_;
  PdfCanvas pdf_;
};

// What the row knows and the file did not say. For a layout read by its
// names the row's number, code and date come first: the provider's own
// reader read them when the note was downloaded.
void Completar(NotaServico& n, const RegistroNFSe& r, const NomeMunicipio& municipio, bool registroPrimeiro) {
  // Copies a non-empty row value into an empty field, or over any field when registroPrimeiro is
  // set. LerNotaServico passes !lido, so the row wins only for notes read generically, from JSON
  // or not read at all.
  auto preenche = [registroPrimeiro](std::string& campo, const std::string& valor) {
    if (!valor.empty() && (campo.empty() || registroPrimeiro)) campo = valor;
  };
  preenche(n.numero, r.numero);
  // The row of a national note keeps its access key there, which the
  // document already shows as the key.
  if (r.codigoVerificacao != n.chave) preenche(n.codigoVerificacao, r.codigoVerificacao);
  preenche(n.emissao, FormatarDataHora(r.emissao));
  // The municipality comes from the code table when the row has a code, otherwise from the row's
  // name and UF.
  const std::string local = r.codigoMunicipio.empty() ? Juntar({r.municipio, r.uf}, " - ")
                                                      : NomeDoMunicipio(municipio, r.codigoMunicipio, r.uf);
  if (n.localEmissao.empty()) n.localEmissao = local;
  if (n.vServ.empty()) n.vServ = r.valor;
  if (n.informacoes.empty()) n.informacoes = Juntar({r.outrasInformacoes, r.informacoesComplementares}, "\n");
  // Situation "C" on the row marks the note cancelled even if the file does not say so.
  if (r.situacao == "C") n.cancelada = true;
  auto parte = [](Parte& p, const std::string& documento, const std::string& nome, const std::string& cidade) {
    if (p.documento.empty()) p.documento = FormatarCnpjCpf(NormalizarDocumento(documento));
    if (p.nome.empty()) p.nome = nome;
    if (p.municipio.empty()) p.municipio = cidade;
    // After filling, a party counts as present when it has a document or a name.
    p.presente = !p.documento.empty() || !p.nome.empty();
  };
  // The provider as the row names it; the taker, when the file names none,
  // is the company that took the note.
  if (!n.prestador.presente || n.prestador.documento.empty())
    parte(n.prestador, r.cnpjPrestador, r.razaoPrestador, local);
  if (!n.tomador.presente) parte(n.tomador, r.cnpjTomador, r.razaoTomador, "");
}

// The complementary information without the service's description, which
// its own block prints already (some layouts and rows repeat it there).
void SemDescricaoRepetida(NotaServico& n) {
  // Trims spaces, tabs and line breaks at both ends; an all-blank text gives an empty string.
  const auto aparado = [](const std::string& t) {
    const auto i = t.find_first_not_of(" \t\r\n");
    return i == std::string::npos ? std::string() : t.substr(i, t.find_last_not_of(" \t\r\n") - i + 1);
  };
  const std::string descricao = aparado(n.descricao);
  if (descricao.empty()) return;
  // Removes every occurrence. The search resumes at the same offset, since after the erase new
  // text sits there.
  for (auto p = n.informacoes.find(descricao); p != std::string::npos; p = n.informacoes.find(descricao, p))
    n.informacoes.erase(p, descricao.size());
  // What is left, without the empty lines the removal leaves.
  std::string resto, linha;
  // Goes one past the end so the last line is flushed, and drops blank lines. For example,
  // "ABC\nDesc\nX" without "Desc" gives "ABC\n\nX", which becomes "ABC\nX".
  for (std::size_t i = 0; i <= n.informacoes.size(); ++i) {
    if (i < n.informacoes.size() && n.informacoes[i] != '\n') {
      linha += n.informacoes[i];
      continue;
    }
    if (!aparado(linha).empty()) resto += (resto.empty() ? "" : "\n") + linha;
    linha.clear();
  }
  n.informacoes = resto;
}

}  // namespace

NotaServicoDanfse LerNotaServico(const std::string& arquivo, const RegistroNFSe& registro,
                                 const NomeMunicipio& municipio) {
  NotaServico nota;
  bool lido = false;
  // After skipping leading whitespace and the other listed bytes, a '<' means XML. Anything else
  // is tried as JSON.
  const auto inicio = arquivo.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (inicio != std::string::npos && arquivo[inicio] == '<') {
    try {
      XmlTree arvore(arquivo);
      const XmlNode documento = arvore.Root();
      // National is tried first, then ABRASF. lido is set only for these two, so the file's values
      // win over the row's in Completar.
      if (auto inf = documento.Name() == "infNFSe" ? documento : documento.Descendant("infNFSe")) {
        nota = LerNacional(inf, municipio);
        lido = true;
      } else if (auto abrasf = documento.Name() == "InfNfse" ? documento : documento.Descendant("InfNfse")) {
        nota = LerAbrasf(abrasf, municipio);
        lido = true;
      } else {
        nota = LerNFSeGenerica(CamposXml(documento), municipio);
      }
      // A link from the document is used only when the reader found none.
      if (nota.link.empty()) nota.link = Link(documento);
    } catch (const RenderError&) {
      // A file that is no XML after all: the row fills the document.
    }
  } else if (auto campos = CamposJson(arquivo); !campos.empty()) {
    nota = LerNFSeGenerica(campos, municipio);
  }
  Completar(nota, registro, municipio, !lido);
  SemDescricaoRepetida(nota);
  return nota;
}

// Normalized documents of the present parties, in provider, taker, intermediary order. Duplicates
// are kept.
std::vector<std::string> Participantes(const NotaServicoDanfse& nota) {
  std::vector<std::string> r;
  for (const Parte* p : {&nota.prestador, &nota.tomador, &nota.intermediario}) {
    const std::string d = NormalizarDocumento(p->documento);
    if (p->presente && !d.empty()) r.push_back(d);
  }
  return r;
}

void GerarDanfse(const NotaServicoDanfse& nota, const std::filesystem::path& pdf) { Danfse(nota, pdf).Gerar(); }

}  // namespace central::report
