/*
 * Draws the DACTE of a CT-e onto an A4 PDF from the stored XML. GerarDacte finds infCte together
 * with the protocol and supplement nodes and hands them to the Dacte class. Its Gerar method first
 * lays the watermarks, then draws the blocks from top to bottom. Each block takes the y at which
 * it starts and returns the y below it, so the order of the calls fixes the layout. Concluir ends
 * the PDF only after every block has been drawn.
 */
#include "central/report/Dacte.h"

#include <algorithm>

#include "central/report/DocumentoFiscal.h"
#include "central/report/Formatos.h"
#include "central/report/LayoutRetrato.h"
#include "central/report/PdfCanvas.h"
#include "central/report/RenderError.h"
#include "central/report/TextosFiscais.h"

namespace central::report {
namespace {


// The party's CNPJ or CPF, formatted for print.
std::string Documento(const XmlNode& n) { return FormatarCnpjCpf(CnpjCpfDe(n)); }

// Returns the first child whose name begins with "ender" (rfind at position 0 is a prefix test),
// so the address of any party is found. When there is none, it returns an empty node.
XmlNode Endereco(const XmlNode& parte) {
  for (const auto& c : parte.Children())
    if (c.Name().rfind("ender", 0) == 0) return c;
  return {};
}

class Dacte {
 public:
  // The members are initialized in declaration order; ide_ comes from inf, and pdf_ opens the
  // output file.
  Dacte(const XmlNode& inf, const XmlNode& prot, const XmlNode& supl, bool cancelado,
        const std::filesystem::path& arquivo)
      : inf_(inf), prot_(prot), supl_(supl), ide_(inf.Child("ide")), pdf_(arquivo, kA4Largura, kA4Altura),
        cancelado_(cancelado) {
    // The key comes from the Id attribute with its "CTe" prefix dropped ("CTe123" gives "123");
    // when Id is empty, the protocol's chCTe is used.
    chave_ = inf.Attr("Id");
    if (chave_.rfind("CTe", 0) == 0) chave_ = chave_.substr(3);
    if (chave_.empty()) chave_ = prot.Text("chCTe");
  }

  void Gerar() {
    // tpAmb "2" or a missing protocol both lead to a watermark rotated -40 at the page centre.
    // When both hold, the "SEM VALOR FISCAL" text wins.
    if (ide_.Text("tpAmb") == "2" || !prot_)
      pdf_.MarcaDagua(kA4Largura / 2, kA4Altura / 2, -40,
                      ide_.Text("tpAmb") == "2" ? "SEM VALOR FISCAL" : "SEM PROTOCOLO DE AUTORIZAÇÃO",
                      Fonte{44, true, false}, 0.85);
    // The cancel mark is told whether a watermark is already there; the condition is the same as
    // the one above.
    if (cancelado_) MarcaCancelada(pdf_, "CT-E CANCELADO", ide_.Text("tpAmb") == "2" || !prot_);
    double y = Cabecalho(kMargem);
    y = Prestacao(y);
    y = Partes(y);
    y = Carga(y);
    y = Componentes(y);
    y = Imposto(y);
    y = Documentos(y);
    Observacoes(y);
    pdf_.Concluir();
  }

 private:
  // Three columns of height 118 side by side: the emitter (200), the document's identity (120),
  // and the key and protocol, which take what is left of kLargura.
  double Cabecalho(double y) {
    const double h = 118, we = 200, wd = 120, wk = kLargura - we - wd;
    auto emit = inf_.Child("emit");
    auto e = emit.Child("enderEmit");
    pdf_.Retangulo(kMargem, y, we, h);
    pdf_.Texto(kMargem + 2, y + 2, we - 4, 7, "IDENTIFICAÇÃO DO EMITENTE", Fonte{4.8, false, false});
    double ty = y + 12;
    // Texto returns the height it used, so the address starts 4 points below however many lines
    // the name took.
    ty += pdf_.Texto(kMargem + 4, ty, we - 8, 26, emit.Text("xNome"), Fonte{9, true, false}, Alinhamento::Centro) + 4;
    // The complement, with its " - ", appears only when xCpl is present.
    std::string t = e.Text("xLgr") + ", " + e.Text("nro") + (e.Text("xCpl").empty() ? "" : " - " + e.Text("xCpl")) +
                    "\n" + e.Text("xBairro") + " - CEP " + FormatarCep(e.Text("CEP")) + "\n" + e.Text("xMun") + " - " +
                    e.Text("UF") + "\nCNPJ: " + FormatarCnpjCpf(emit.Text("CNPJ")) + "   IE: " + emit.Text("IE");
    if (!e.Text("fone").empty()) t += "\nFone: " + FormatarFone(e.Text("fone"));
    pdf_.Texto(kMargem + 4, ty, we - 8, y + h - ty - 2, t, Fonte{6.8, false, false}, Alinhamento::Centro);

    double x = kMargem + we;
    pdf_.Retangulo(x, y, wd, 56);
    pdf_.Texto(x, y + 4, wd, 14, "DACTE", Fonte{13, true, false}, Alinhamento::Centro);
    pdf_.Texto(x + 4, y + 20, wd - 8, 24, "DOCUMENTO AUXILIAR DO CONHECIMENTO DE TRANSPORTE ELETRÔNICO",
               Fonte{6, false, false}, Alinhamento::Centro);
    pdf_.Campo(x, y + 56, wd, 20, "MODAL", ModalCTe(ide_.Text("modal")), Alinhamento::Centro, Fonte{7, true, false});
    // c is a quarter of 120, so 30: model and series take 30 each and the number takes 60.
    const double c = wd / 4;
    pdf_.Campo(x, y + 76, c, 20, "MODELO", ide_.Text("mod"), Alinhamento::Centro);
    pdf_.Campo(x + c, y + 76, c, 20, "SÉRIE", ide_.Text("serie"), Alinhamento::Centro);
    pdf_.Campo(x + 2 * c, y + 76, 2 * c, 20, "NÚMERO", FormatarNumeroDocumento(ide_.Text("nCT")), Alinhamento::Centro,
               Fonte{7, true, false});
    // The sheet count is fixed because everything is drawn on one page.
    pdf_.Campo(x, y + 96, c, 22, "FL", "1/1", Alinhamento::Centro);
    pdf_.Campo(x + c, y + 96, 3 * c, 22, "DATA E HORA DE EMISSÃO", FormatarDataHora(ide_.Text("dhEmi")),
               Alinhamento::Centro);

    x += wd;
    pdf_.Retangulo(x, y, wk, 40);
    // Code128 throws RenderError when libzint refuses the key, and that aborts the whole render.
    pdf_.CodigoBarras(x + 2, y + 5, wk - 4, 30, Code128(chave_));
    pdf_.Campo(x, y + 40, wk, 22, "CHAVE DE ACESSO", FormatarChave(chave_), Alinhamento::Centro, Fonte{6.6, true, false});
    std::string protocolo;
    if (prot_) protocolo = prot_.Text("nProt") + " - " + FormatarDataHora(prot_.Text("dhRecbto"));
    pdf_.Campo(x, y + 62, wk, 22, "PROTOCOLO DE AUTORIZAÇÃO DE USO", protocolo, Alinhamento::Centro,
               Fonte{7, true, false});
    // The lower box of the right column is 34 high (118 - 84). When cancelled, the consultation
    // text moves down and shrinks to leave room for the title.
    pdf_.Retangulo(x, y + 84, wk, h - 84);
    if (cancelado_) {
      pdf_.Texto(x + 4, y + 86, wk - 8, 11, "CT-E CANCELADO", Fonte{9, true, false}, Alinhamento::Centro);
      pdf_.Texto(x + 4, y + 98, wk - 8, h - 99, kConsultaCTe, Fonte{5.5, false, false}, Alinhamento::Centro);
    } else {
      pdf_.Texto(x + 4, y + 88, wk - 8, h - 90, kConsultaCTe, Fonte{6.5, false, false}, Alinhamento::Centro);
    }
    y += h;

    // The taker's code is read from toma3 and, when that is empty, from toma4.
    std::string toma = ide_.Text("toma3/toma");
    if (toma.empty()) toma = ide_.Text("toma4/toma");
    const double w3 = kLargura / 3;
    pdf_.Campo(kMargem, y, w3, kLinha, "TIPO DO CT-E", TipoCTe(ide_.Text("tpCTe")), Alinhamento::Centro);
    pdf_.Campo(kMargem + w3, y, w3, kLinha, "TIPO DO SERVIÇO", TipoServicoCTe(ide_.Text("tpServ")), Alinhamento::Centro);
    pdf_.Campo(kMargem + 2 * w3, y, w3, kLinha, "TOMADOR DO SERVIÇO", TomadorCTe(toma), Alinhamento::Centro);
    return y + kLinha;
  }

  double Prestacao(double y) {
    pdf_.Campo(kMargem, y, kLargura, kLinha, "CFOP - NATUREZA DA PRESTAÇÃO", ide_.Text("CFOP") + " - " + ide_.Text("natOp"));
    y += kLinha;
    const double w = kLargura / 2;
    pdf_.Campo(kMargem, y, w, kLinha, "INÍCIO DA PRESTAÇÃO", ide_.Text("xMunIni") + " - " + ide_.Text("UFIni"));
    pdf_.Campo(kMargem + w, y, w, kLinha, "TÉRMINO DA PRESTAÇÃO", ide_.Text("xMunFim") + " - " + ide_.Text("UFFim"));
    // Each block returns 2 points below its last row to leave a gap before the next one.
    return y + kLinha + 2;
  }

  // The box and its title are always drawn, while the party's text appears only when the node
  // exists.
  void Parte(double x, double y, double w, double h, const char* titulo, const XmlNode& p) {
    pdf_.Retangulo(x, y, w, h);
    pdf_.Texto(x + 2, y + 1.5, w - 4, 7, titulo, Fonte{5.5, true, false});
    if (!p) return;
    auto e = Endereco(p);
    std::string t = p.Text("xNome") + "\n" + Juntar({Juntar({e.Text("xLgr"), e.Text("nro")}, ", "), e.Text("xCpl"),
                                                      e.Text("xBairro")},
                                                     " - ") +
                    "\n" + e.Text("xMun") + " - " +
                    e.Text("UF") + (e.Text("CEP").empty() ? "" : "   CEP " + FormatarCep(e.Text("CEP"))) +
                    "\nCNPJ/CPF: " + Documento(p) + "   IE: " + p.Text("IE");
    if (!p.Text("fone").empty()) t += "   Fone: " + FormatarFone(p.Text("fone"));
    pdf_.Texto(x + 3, y + 9, w - 6, h - 10, t, Fonte{6.4, false, false});
  }

  // toma4 carries the taker's own data and is returned as it is. Otherwise toma3's digit from 0 to
  // 3 picks rem, exped, receb or dest: "2" gives receb. Any other value gives an empty node, and
  // the box stays blank.
  XmlNode Tomador() const {
    if (auto t4 = ide_.Child("toma4")) return t4;
    std::string toma = ide_.Text("toma3/toma");
    const char* nomes[] = {"rem", "exped", "receb", "dest"};
    if (toma.size() == 1 && toma[0] >= '0' && toma[0] <= '3') return inf_.Child(nomes[toma[0] - '0']);
    return {};
  }

  double Partes(double y) {
    // A 2x2 grid of boxes 48 high, then a full-width box 40 high for the taker: 138 in all, plus a
    // 2-point gap.
    const double w = kLargura / 2, h = 48;
    Parte(kMargem, y, w, h, "REMETENTE", inf_.Child("rem"));
    Parte(kMargem + w, y, w, h, "DESTINATÁRIO", inf_.Child("dest"));
    y += h;
    Parte(kMargem, y, w, h, "EXPEDIDOR", inf_.Child("exped"));
    Parte(kMargem + w, y, w, h, "RECEBEDOR", inf_.Child("receb"));
    y += h;
    Parte(kMargem, y, kLargura, 40, "TOMADOR DO SERVIÇO", Tomador());
    return y + 42;
  }

  double Carga(double y) {
    auto carga = inf_.Child("infCTeNorm/infCarga");
    const double w1 = 220, w2 = kLargura - 220 - 110;
    pdf_.Campo(kMargem, y, w1, kLinha, "PRODUTO PREDOMINANTE", carga.Text("proPred"));
    pdf_.Campo(kMargem + w1, y, w2, kLinha, "OUTRAS CARACTERÍSTICAS DA CARGA", carga.Text("xOutCat"));
    pdf_.Campo(kMargem + w1 + w2, y, 110, kLinha, "VALOR TOTAL DA CARGA", FormatarValor(carga.Text("vCarga")),
               Alinhamento::Direita);
    y += kLinha;
    auto qs = carga.Children("infQ");
    // Five cells are always drawn. A quantity beyond the fifth is not shown, and an empty cell
    // keeps the plain "QUANTIDADE" label.
    const int n = 5;
    const double w = kLargura / n;
    for (int i = 0; i < n; ++i) {
      std::string rotulo = "QUANTIDADE", valor;
      if (i < static_cast<int>(qs.size())) {
        rotulo = "QTDE. / " + qs[i].Text("tpMed");
        // The quantity with the places the CT-e gives it and its unit.
        valor = Juntar({FormatarComoNoDocumento(qs[i].Text("qCarga"), 0), UnidadeCargaCTe(qs[i].Text("cUnid"))}, " ");
      }
      pdf_.Campo(kMargem + i * w, y, w, kLinha, rotulo, valor, Alinhamento::Direita);
    }
    return y + kLinha + 2;
  }

  double Componentes(double y) {
    auto vp = inf_.Child("vPrest");
    pdf_.TituloBloco(kMargem, y, "COMPONENTES DO VALOR DA PRESTAÇÃO DO SERVIÇO");
    y += kTitulo;
    auto comps = vp.Children("Comp");
    const int porLinha = 4;
    const double wTot = 130, w = (kLargura - wTot) / porLinha, h = 12;
    // Between 3 and 4 rows of four: 6 components need 2 rows but still get 3, while 17 need 5 and
    // get 4, so only the first 16 are drawn.
    int linhas = std::max<int>(3, static_cast<int>((comps.size() + porLinha - 1) / porLinha));
    linhas = std::min(linhas, 4);
    pdf_.Retangulo(kMargem, y, kLargura - wTot, linhas * h);
    for (size_t i = 0; i < comps.size() && i < static_cast<size_t>(linhas * porLinha); ++i) {
      double x = kMargem + (i % porLinha) * w, yy = y + (i / porLinha) * h;
      // In each cell the name takes 60% of the width and the value the other 40%. Both are drawn
      // without wrapping.
      pdf_.Texto(x + 3, yy + 2, w * 0.6, h, comps[i].Text("xNome"), Fonte{6.5, false, false}, Alinhamento::Esquerda, false);
      pdf_.Texto(x + w * 0.6, yy + 2, w * 0.4 - 4, h, FormatarValor(comps[i].Text("vComp")), Fonte{6.5, false, false},
                 Alinhamento::Direita, false);
    }
    // The total column is split into two equal halves of the box height: with 3 rows of 12, each
    // half is 18.
    double ht = linhas * h / 2;
    pdf_.Campo(kMargem + kLargura - wTot, y, wTot, ht, "VALOR TOTAL DO SERVIÇO", FormatarValor(vp.Text("vTPrest")),
               Alinhamento::Direita, Fonte{7.5, true, false});
    pdf_.Campo(kMargem + kLargura - wTot, y + ht, wTot, ht, "VALOR A RECEBER", FormatarValor(vp.Text("vRec")),
               Alinhamento::Direita, Fonte{7.5, true, false});
    return y + linhas * h + 2;
  }

  double Imposto(double y) {
    // The first child of imp/ICMS is taken as the tax group. With no children the node is empty.
    auto grupos = inf_.Child("imp/ICMS").Children();
    XmlNode icms = grupos.empty() ? XmlNode() : grupos.front();
    pdf_.TituloBloco(kMargem, y, "INFORMAÇÕES RELATIVAS AO IMPOSTO");
    y += kTitulo;
    std::string cst = icms.Text("CST");
    // When CST is empty under ICMSSN, that group is named instead of a code.
    if (cst.empty() && icms.Name() == "ICMSSN") cst = "Simples Nacional";
    // Six equal columns.
    const double w = kLargura / 6;
    pdf_.Campo(kMargem, y, w, kLinha, "SITUAÇÃO TRIBUTÁRIA", cst);
    pdf_.Campo(kMargem + w, y, w, kLinha, "BASE DE CÁLCULO", FormatarValor(icms.Text("vBC")), Alinhamento::Direita);
    pdf_.Campo(kMargem + 2 * w, y, w, kLinha, "ALÍQ. ICMS", FormatarValor(icms.Text("pICMS")), Alinhamento::Direita);
    pdf_.Campo(kMargem + 3 * w, y, w, kLinha, "VALOR ICMS", FormatarValor(icms.Text("vICMS")), Alinhamento::Direita);
    pdf_.Campo(kMargem + 4 * w, y, w, kLinha, "% RED. BC. CALC.", FormatarValor(icms.Text("pRedBC")), Alinhamento::Direita);
    pdf_.Campo(kMargem + 5 * w, y, w, kLinha, "ICMS ST", FormatarValor(icms.Text("vICMSSTRet")), Alinhamento::Direita);
    return y + kLinha + 2;
  }

  double Documentos(double y) {
    auto doc = inf_.Child("infCTeNorm/infDoc");
    pdf_.TituloBloco(kMargem, y, "DOCUMENTOS ORIGINÁRIOS");
    y += kTitulo;
    std::vector<std::string> linhas;
    // Each infNFe, infNF or infOutros child becomes one line, and children of any other kind are
    // skipped.
    for (const auto& n : doc.Children()) {
      if (n.Name() == "infNFe") linhas.push_back("NF-e  " + FormatarChave(n.Text("chave")));
      else if (n.Name() == "infNF") linhas.push_back("NF  " + n.Text("serie") + " / " + n.Text("nDoc") + "  " + FormatarData(n.Text("dEmi")));
      else if (n.Name() == "infOutros") linhas.push_back("Outros  " + n.Text("nDoc") + "  " + n.Text("descOutros"));
    }
    const double h = 60, w = kLargura / 2, lh = 9;
    // 2 * floor((60 - 2) / 9) = 2 * 6 = 12 lines in two columns.
    const size_t cabe = 2 * static_cast<size_t>((h - 2) / lh);
    pdf_.Retangulo(kMargem, y, kLargura, h);
    for (size_t i = 0; i < linhas.size() && i < cabe; ++i) {
      std::string t = linhas[i];
      // When more lines exist than fit, the last slot counts what was left out, itself included:
      // with 15 documents, 11 are drawn and then "... e mais 4 documento(s)".
      if (i + 1 == cabe && linhas.size() > cabe) t = "... e mais " + std::to_string(linhas.size() - cabe + 1) + " documento(s)";
      // i % 2 picks the column and i / 2 the row, so the lines fill left to right and then
      // downward.
      pdf_.Texto(kMargem + 3 + (i % 2) * w, y + 2 + (i / 2) * lh, w - 6, lh, t, Fonte{6.5, false, false},
                 Alinhamento::Esquerda, false);
    }
    return y + h + 2;
  }

  void Observacoes(double y) {
    pdf_.TituloBloco(kMargem, y, "OBSERVAÇÕES");
    y += kTitulo;
    auto compl_ = inf_.Child("compl");
    std::string obs = compl_.Text("xObs");
    // Each ObsCont and ObsFisco entry adds a "field: text" line below xObs.
    for (const auto& o : compl_.Children("ObsCont")) obs += "\n" + o.Attr("xCampo") + ": " + o.Text("xTexto");
    for (const auto& o : compl_.Children("ObsFisco")) obs += "\n" + o.Attr("xCampo") + ": " + o.Text("xTexto");
    std::string rntrc = inf_.Text("infCTeNorm/infModal/rodo/RNTRC");
    // A row for the RNTRC is reserved under the box only when the RNTRC is present.
    const double hRodo = rntrc.empty() ? 0 : kLinha + 2;
    std::string qr = supl_.Text("qrCodCTe");
    // The box reaches down to kFundo less that row, but it is never under 40: when only 25 remain,
    // it is still 40.
    double h = std::max(40.0, kFundo - y - hRodo);
    const double lado = std::min(h, 110.0);  // the QR code of the consult page
    // With a QR code, the observations narrow by the side of the QR square.
    double wObs = qr.empty() ? kLargura : kLargura - lado;
    pdf_.Campo(kMargem, y, wObs, h, "", obs, Alinhamento::Esquerda, Fonte{6.5, false, false}, true);
    if (!qr.empty()) {
      pdf_.Retangulo(kMargem + wObs, y, lado, h);
      // The QR code sits 5 points inside its square on each side.
      pdf_.CodigoBarras(kMargem + wObs + 5, y + 5, lado - 10, lado - 10, QrCode(qr));
    }
    if (!rntrc.empty()) pdf_.Campo(kMargem, y + h + 2, kLargura / 3, kLinha, "RNTRC DA EMPRESA", rntrc);
  }

  XmlNode inf_, prot_, supl_, ide_;
  PdfCanvas pdf_;
  std::string chave_;
  bool cancelado_ = false;
};

}  // namespace

// Accepts either the infCte node itself or a document that holds one; anything else throws
// RenderError. infProt and infCTeSupl are searched across the whole document, not only under
// infCte. The Dacte is built, drawn and dropped within a single statement.
void GerarDacte(const XmlNode& documento, const std::filesystem::path& pdf, bool cancelado) {
  auto inf = documento.Name() == "infCte" ? documento : documento.Descendant("infCte");
  if (!inf) throw RenderError("o XML armazenado não é de um CT-e");
  Dacte(inf, documento.Descendant("infProt"), documento.Descendant("infCTeSupl"), cancelado, pdf).Gerar();
}

}  // namespace central::report
