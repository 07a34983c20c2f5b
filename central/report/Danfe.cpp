/*
 * Renders an NF-e's DANFE into a PDF through PdfCanvas. GerarDanfe finds the infNFe node and
 * builds a Danfe, or sends a summary to the one-page DanfeSimplificado. Danfe::Gerar runs in three
 * steps. MontarItens measures every product row, Paginar splits the rows into pages, and only then
 * is each page drawn. Drawing must wait because Cabecalho prints "FOLHA n/m" from the page count.
 * Paginar predicts where each block ends from fixed heights that must equal what Canhoto,
 * Cabecalho, Destinatario, Fatura, Imposto and Transportador actually advance, so a change to one
 * needs the same change in the other.
 */
#include "central/report/Danfe.h"

#include <algorithm>
#include <vector>

#include "central/report/DocumentoFiscal.h"
#include "central/report/Formatos.h"
#include "central/report/LayoutRetrato.h"
#include "central/report/PdfCanvas.h"
#include "central/report/RenderError.h"
#include "central/report/TextosFiscais.h"

namespace central::report {
namespace {

// Item rows use this size both when MontarItens measures them and when Produtos draws them; if the
// two differ, the text outgrows its row.
constexpr double kFonteItem = 5.8;  // products table

const Fonte kValor{7, false, false};
const Fonte kValorNegrito{7, true, false};

// A column of the products table: heading, width in points, and alignment. Right alignment also
// makes a column numeric for Numerica, which changes how it is measured and drawn.
struct Coluna {
  const char* titulo;
  double largura;
  Alinhamento alinhamento;
};

// Columns of the products table; the widths add up to the page width.
const Coluna kColunas[] = {
    {"CÓDIGO PRODUTO", 50, Alinhamento::Esquerda},      {"DESCRIÇÃO DO PRODUTO / SERVIÇO", 146.72, Alinhamento::Esquerda},
    {"NCM/SH", 38, Alinhamento::Centro},                {"O/CST", 22, Alinhamento::Centro},
    {"CFOP", 22, Alinhamento::Centro},                  {"UN", 20, Alinhamento::Centro},
    {"QUANT.", 38, Alinhamento::Direita},               {"VALOR UNIT.", 40, Alinhamento::Direita},
    {"VALOR TOTAL", 42, Alinhamento::Direita},          {"B.CÁLC ICMS", 38, Alinhamento::Direita},
    {"VALOR ICMS", 34, Alinhamento::Direita},           {"VALOR IPI", 30, Alinhamento::Direita},
    {"ALÍQ. ICMS", 23, Alinhamento::Direita},           {"ALÍQ. IPI", 23, Alinhamento::Direita},
};
// Fourteen columns. Item::celulas uses this as its size, and MontarItens fills indexes 0 to 13 in
// kColunas order.
constexpr int kNumColunas = sizeof(kColunas) / sizeof(kColunas[0]);

// One product row: its cell texts in column order and its measured height. Paginar uses the height
// to fill pages, and Produtos uses it to step down the page.
struct Item {
  std::string celulas[kNumColunas];
  double altura = 0;
};

// A party's CNPJ, CPF or foreign id, masked.
std::string Documento(const XmlNode& n) { return FormatarCnpjCpf(CnpjCpfDe(n)); }

// Lives for one render: build it, then call Gerar once. The canvas opens in the constructor and is
// finished by Gerar's Concluir.
class Danfe {
 public:
  Danfe(const XmlNode& inf, const XmlNode& prot, bool cancelada, const std::filesystem::path& pdf)
      : inf_(inf), prot_(prot), ide_(inf.Child("ide")), emit_(inf.Child("emit")), pdf_(pdf, kA4Largura, kA4Altura),
        cancelada_(cancelada) {
    chave_ = inf.Attr("Id");
    // Starts-with test: an Id of "NFe" followed by the key keeps only the key.
    if (chave_.rfind("NFe", 0) == 0) chave_ = chave_.substr(3);
    // When the Id gives nothing, the key comes from the protocol's chNFe.
    if (chave_.empty()) chave_ = prot.Text("chNFe");
    numero_ = FormatarNumeroDocumento(ide_.Text("nNF"));
    serie_ = ide_.Text("serie");
    // Left-pads the series with zeros to three characters: "1" becomes "001" and "12" becomes
    // "012"; longer values stay unchanged.
    serie_ = std::string(serie_.size() < 3 ? 3 - serie_.size() : 0, '0') + serie_;
    // tpAmb 2 is the NF-e homologation environment, so every page gets the "SEM VALOR FISCAL"
    // watermark.
    homologacao_ = ide_.Text("tpAmb") == "2";
  }

  // MontarItens and Paginar must both run before the loop, because the header of page 1 already
  // prints the total page count.
  void Gerar() {
    MontarItens();
    Paginar();
    for (size_t p = 0; p < paginas_.size(); ++p) {
      // Page 1 is drawn on the page the canvas already holds; each later page opens a new one.
      if (p) pdf_.NovaPagina();
      // The watermark is drawn when the note is from homologation or has no protocol node. When
      // both hold, the homologation text is the one used.
      if (homologacao_ || !prot_)
        pdf_.MarcaDagua(kA4Largura / 2, kA4Altura / 2, -40,
                        homologacao_ ? "SEM VALOR FISCAL" : "SEM PROTOCOLO DE AUTORIZAÇÃO", Fonte{44, true, false}, 0.85);
      // The last argument tells MarcaCancelada whether a watermark was drawn just above.
      if (cancelada_) MarcaCancelada(pdf_, "NF-E CANCELADA", homologacao_ || !prot_);
      double y = kMargem;
      // Only page 1 has the receipt stub, so the header of a later page starts at the margin.
      if (p == 0) y = Canhoto(y);
      y = Cabecalho(y, static_cast<int>(p) + 1);
      if (p == 0) {
        y = Destinatario(y);
        y = Fatura(y);
        y = Imposto(y);
        y = Transportador(y);
      }
      // Gets this page's item indexes; primeira chooses where the table frame stops.
      Produtos(y, paginas_[p], p == 0);
      if (p == 0) Adicionais();
    }
    pdf_.Concluir();
  }

 private:
  // The stub is 40 high. Its left part is a text half over two signature fields, and its right
  // part is a 110-wide box with number and series. It returns y + 50, which is the 50 that Paginar
  // adds for page 1.
  double Canhoto(double y) {
    const double h = 40, caixa = 110, w = kLargura - caixa;
    auto dest = inf_.Child("dest");
    auto ender = dest.Child("enderDest");
    std::string recebemos = "RECEBEMOS DE " + emit_.Text("xNome") +
                            " OS PRODUTOS E/OU SERVIÇOS CONSTANTES DA NOTA FISCAL ELETRÔNICA INDICADA AO LADO. "
                            "EMISSÃO: " + FormatarData(Emissao()) +
                            " VALOR TOTAL: R$ " + FormatarValor(inf_.Text("total/ICMSTot/vNF")) +
                            " DESTINATÁRIO: " + dest.Text("xNome") + " - " +
                            Juntar({ender.Text("xLgr"), ender.Text("nro"), ender.Text("xBairro"),
                                    Juntar({ender.Text("xMun"), ender.Text("UF")}, "-")}, " ");
    pdf_.Retangulo(kMargem, y, w, h / 2);
    pdf_.Texto(kMargem + 2, y + 2, w - 4, h / 2 - 3, recebemos, Fonte{5.5, false, false});
    pdf_.Campo(kMargem, y + h / 2, 110, h / 2, "DATA DE RECEBIMENTO", "");
    pdf_.Campo(kMargem + 110, y + h / 2, w - 110, h / 2, "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR", "");
    double x = kMargem + w;
    pdf_.Retangulo(x, y, caixa, h);
    pdf_.Texto(x, y + 4, caixa, 12, "NF-e", Fonte{10, true, false}, Alinhamento::Centro);
    pdf_.Texto(x, y + 17, caixa, 10, "Nº " + numero_, Fonte{8, true, false}, Alinhamento::Centro);
    pdf_.Texto(x, y + 27, caixa, 10, "SÉRIE " + serie_, Fonte{8, true, false}, Alinhamento::Centro);
    pdf_.Linha(kMargem, y + h + 5, kMargem + kLargura, y + h + 5, 0.5, true);
    return y + h + 10;
  }

  double Cabecalho(double y, int folha) {
    const double h = 96, we = 220, wd = 104, wk = kLargura - we - wd;
    auto ender = emit_.Child("enderEmit");
    // Issuer.
    pdf_.Retangulo(kMargem, y, we, h);
    pdf_.Texto(kMargem + 2, y + 2, we - 4, 7, "IDENTIFICAÇÃO DO EMITENTE", Fonte{4.8, false, false});
    double ty = y + 12;
    // Texto's return value is added as the height the wrapped name took, so the address starts 4
    // points below it.
    ty += pdf_.Texto(kMargem + 4, ty, we - 8, 26, emit_.Text("xNome"), Fonte{9, true, false}, Alinhamento::Centro) + 4;
    std::string endereco = Juntar({Juntar({ender.Text("xLgr"), ender.Text("nro")}, ", "), ender.Text("xCpl")}, " - ") +
                           "\n" + Juntar({ender.Text("xBairro"), "CEP " + FormatarCep(ender.Text("CEP"))}, " - ") +
                           "\n" + Juntar({ender.Text("xMun"), ender.Text("UF")}, " - ");
    if (auto fone = ender.Text("fone"); !fone.empty()) endereco += "\nFone: " + FormatarFone(fone);
    pdf_.Texto(kMargem + 4, ty, we - 8, y + h - ty - 2, endereco, Fonte{7, false, false}, Alinhamento::Centro);

    // The DANFE box.
    double x = kMargem + we;
    pdf_.Retangulo(x, y, wd, h);
    pdf_.Texto(x, y + 4, wd, 14, "DANFE", Fonte{13, true, false}, Alinhamento::Centro);
    pdf_.Texto(x + 4, y + 19, wd - 8, 16, "DOCUMENTO AUXILIAR DA NOTA FISCAL ELETRÔNICA", Fonte{6, false, false},
               Alinhamento::Centro);
    pdf_.Texto(x + 10, y + 40, 50, 16, "0 - ENTRADA\n1 - SAÍDA", Fonte{6.5, false, false});
    pdf_.Retangulo(x + 70, y + 40, 18, 16);
    pdf_.Texto(x + 70, y + 42, 18, 14, ide_.Text("tpNF"), Fonte{10, true, false}, Alinhamento::Centro);
    pdf_.Texto(x, y + 60, wd, 10, "Nº " + numero_, Fonte{8, true, false}, Alinhamento::Centro);
    pdf_.Texto(x, y + 70, wd, 10, "SÉRIE " + serie_, Fonte{8, true, false}, Alinhamento::Centro);
    // paginas_.size() is the total only after Paginar has run.
    pdf_.Texto(x, y + 81, wd, 10, "FOLHA " + std::to_string(folha) + "/" + std::to_string(paginas_.size()),
               Fonte{7, false, false}, Alinhamento::Centro);

    // Barcode, key and consult notice.
    x += wd;
    pdf_.Retangulo(x, y, wk, 36);
    pdf_.CodigoBarras(x + 2, y + 4, wk - 4, 28, Code128(chave_));
    pdf_.Campo(x, y + 36, wk, 22, "CHAVE DE ACESSO", FormatarChave(chave_), Alinhamento::Centro, Fonte{6.8, true, false});
    pdf_.Retangulo(x, y + 58, wk, h - 58);
    // A cancelled note shows the mark in the consult box, and the notice moves down in a smaller
    // font to make room.
    if (cancelada_) {
      pdf_.Texto(x + 4, y + 61, wk - 8, 11, "NF-E CANCELADA", Fonte{9, true, false}, Alinhamento::Centro);
      pdf_.Texto(x + 4, y + 73, wk - 8, h - 74, kConsultaNFe, Fonte{6, false, false}, Alinhamento::Centro);
    } else {
      pdf_.Texto(x + 4, y + 64, wk - 8, h - 64, kConsultaNFe, Fonte{7, false, false}, Alinhamento::Centro);
    }
    y += h;

    // Nature of the operation and protocol.
    std::string protocolo;
    // With no infProt the protocol field stays empty.
    if (prot_) protocolo = Juntar({prot_.Text("nProt"), FormatarDataHora(prot_.Text("dhRecbto"))}, " - ");
    pdf_.Campo(kMargem, y, we + wd, kLinha, "NATUREZA DA OPERAÇÃO", ide_.Text("natOp"));
    pdf_.Campo(kMargem + we + wd, y, wk, kLinha, "PROTOCOLO DE AUTORIZAÇÃO DE USO", protocolo, Alinhamento::Centro,
               kValorNegrito);
    y += kLinha;
    double t = kLargura / 3;
    pdf_.Campo(kMargem, y, t, kLinha, "INSCRIÇÃO ESTADUAL", emit_.Text("IE"));
    pdf_.Campo(kMargem + t, y, t, kLinha, "INSCRIÇÃO ESTADUAL DO SUBST. TRIBUT.", emit_.Text("IEST"));
    pdf_.Campo(kMargem + 2 * t, y, t, kLinha, "CNPJ / CPF", Documento(emit_));
    // Returns y + 96 + 2 * kLinha + 2 from the top of the header, which is the cab constant in
    // Paginar.
    return y + kLinha + 2;
  }

  std::string Emissao() const {
    auto d = ide_.Text("dhEmi");
    // Uses dEmi when dhEmi is empty.
    return d.empty() ? ide_.Text("dEmi") : d;
  }

  // Three field rows. In each row the first width is kLargura minus the other widths, so the row
  // spans the page. The block takes kTitulo + 3 * kLinha + 2, as Paginar expects.
  double Destinatario(double y) {
    auto dest = inf_.Child("dest");
    auto e = dest.Child("enderDest");
    pdf_.TituloBloco(kMargem, y, "DESTINATÁRIO / REMETENTE");
    y += kTitulo;
    LinhaDeCampos campo(pdf_, kMargem, y, kLinha);
    std::string saida = ide_.Text("dhSaiEnt");
    // Separate date and time fields are joined as "date" + "T" + "time", so FormatarData and
    // FormatarHora below can read them like a dhSaiEnt value.
    if (saida.empty() && !ide_.Text("dSaiEnt").empty()) saida = ide_.Text("dSaiEnt") + "T" + ide_.Text("hSaiEnt");
    const double wData = 90;
    campo(kLargura - 130 - wData, "NOME / RAZÃO SOCIAL", dest.Text("xNome"));
    campo(130, "CNPJ / CPF", Documento(dest), Alinhamento::Centro);
    campo(wData, "DATA DA EMISSÃO", FormatarData(Emissao()), Alinhamento::Centro);
    y += kLinha;
    // A new LinhaDeCampos starts the next row at the left margin on the new y.
    campo = LinhaDeCampos(pdf_, kMargem, y, kLinha);
    campo(kLargura - 130 - 70 - wData, "ENDEREÇO", Juntar({Juntar({e.Text("xLgr"), e.Text("nro")}, ", "), e.Text("xCpl")}, " - "));
    campo(130, "BAIRRO / DISTRITO", e.Text("xBairro"));
    campo(70, "CEP", FormatarCep(e.Text("CEP")), Alinhamento::Centro);
    campo(wData, "DATA DA SAÍDA/ENTRADA", FormatarData(saida), Alinhamento::Centro);
    y += kLinha;
    campo = LinhaDeCampos(pdf_, kMargem, y, kLinha);
    campo(kLargura - 100 - 24 - 106 - wData, "MUNICÍPIO", e.Text("xMun"));
    campo(100, "FONE / FAX", FormatarFone(e.Text("fone")));
    campo(24, "UF", e.Text("UF"), Alinhamento::Centro);
    campo(106, "INSCRIÇÃO ESTADUAL", dest.Text("IE"));
    campo(wData, "HORA DA SAÍDA/ENTRADA", FormatarHora(saida), Alinhamento::Centro);
    return y + kLinha + 2;
  }

  double Fatura(double y) {
    auto cobr = inf_.Child("cobr");
    // With no cobr element the block is skipped and y comes back unchanged, which matches Paginar
    // adding nothing.
    if (!cobr) return y;
    pdf_.TituloBloco(kMargem, y, "FATURA / DUPLICATAS");
    y += kTitulo;
    auto dups = cobr.Children("dup");
    // With no duplicates, one 14-high line gives the invoice totals, and the block advances 16.
    if (dups.empty()) {
      auto fat = cobr.Child("fat");
      std::string t = "Fatura: " + fat.Text("nFat") + "   Valor original: R$ " + FormatarValor(fat.Text("vOrig")) +
                      "   Desconto: R$ " + FormatarValor(fat.Text("vDesc")) +
                      "   Valor líquido: R$ " + FormatarValor(fat.Text("vLiq"));
      pdf_.Retangulo(kMargem, y, kLargura, 14);
      pdf_.Texto(kMargem + 3, y + 3, kLargura - 6, 10, t, kValor, Alinhamento::Esquerda, false);
      return y + 16;
    }
    const int porLinha = 8;
    const double w = kLargura / porLinha, h = 24;
    for (size_t i = 0; i < dups.size(); ++i) {
      // Eight boxes per row, each 24 high. Index 9 goes to column 1 of row 1.
      double x = kMargem + (i % porLinha) * w, yy = y + (i / porLinha) * h;
      pdf_.Retangulo(x, yy, w, h);
      std::string t = "Núm.: " + dups[i].Text("nDup") + "\nVenc.: " + FormatarData(dups[i].Text("dVenc")) +
                      "\nValor: R$ " + FormatarValor(dups[i].Text("vDup"));
      pdf_.Texto(x + 2, yy + 1.5, w - 4, h - 2, t, Fonte{5.8, false, false});
    }
    // Rounds the row count up: 10 duplicates give (10 + 7) / 8 = 2 rows, so y + 48 + 2. Paginar
    // uses the same formula.
    return y + ((dups.size() + porLinha - 1) / porLinha) * h + 2;
  }

  double Imposto(double y) {
    auto t = inf_.Child("total/ICMSTot");
    pdf_.TituloBloco(kMargem, y, "CÁLCULO DO IMPOSTO");
    y += kTitulo;
    // Two rows of nine label and ICMSTot tag pairs, drawn as equal-width fields. An empty tag
    // prints as zero, and the note's total (row 1, column 8) is bold.
    const std::pair<const char*, const char*> linhas[2][9] = {
        {{"BASE DE CÁLC. DO ICMS", "vBC"}, {"VALOR DO ICMS", "vICMS"}, {"BASE DE CÁLC. ICMS S.T.", "vBCST"},
         {"VALOR DO ICMS SUBST.", "vST"}, {"V. IMP. IMPORTAÇÃO", "vII"}, {"V. ICMS UF REMET.", "vICMSUFRemet"},
         {"V. FCP UF DEST.", "vFCPUFDest"}, {"VALOR DO PIS", "vPIS"}, {"V. TOTAL PRODUTOS", "vProd"}},
        {{"VALOR DO FRETE", "vFrete"}, {"VALOR DO SEGURO", "vSeg"}, {"DESCONTO", "vDesc"},
         {"OUTRAS DESPESAS", "vOutro"}, {"VALOR TOTAL IPI", "vIPI"}, {"V. ICMS UF DEST.", "vICMSUFDest"},
         {"V. TOT. TRIB.", "vTotTrib"}, {"VALOR DA COFINS", "vCOFINS"}, {"V. TOTAL DA NOTA", "vNF"}}};
    const double w = kLargura / 9;
    for (int l = 0; l < 2; ++l) {
      for (int c = 0; c < 9; ++c) {
        std::string v = t.Text(linhas[l][c].second);
        pdf_.Campo(kMargem + c * w, y, w, kLinha, linhas[l][c].first, FormatarValor(v.empty() ? "0" : v),
                   Alinhamento::Direita, l == 1 && c == 8 ? kValorNegrito : kValor);
      }
      y += kLinha;
    }
    return y + 2;
  }

  // Three rows, ending at y + kTitulo + 3 * kLinha + 2, as Paginar counts for this block.
  double Transportador(double y) {
    auto tr = inf_.Child("transp");
    auto ta = tr.Child("transporta");
    auto veic = tr.Child("veicTransp");
    pdf_.TituloBloco(kMargem, y, "TRANSPORTADOR / VOLUMES TRANSPORTADOS");
    y += kTitulo;
    LinhaDeCampos campo(pdf_, kMargem, y, kLinha);
    campo(kLargura - 96 - 64 - 64 - 24 - 118, "NOME / RAZÃO SOCIAL", ta.Text("xNome"));
    campo(96, "FRETE POR CONTA", ModalidadeFrete(tr.Text("modFrete")));
    campo(64, "CÓDIGO ANTT", veic.Text("RNTC"));
    campo(64, "PLACA DO VEÍCULO", veic.Text("placa"));
    campo(24, "UF", veic.Text("UF"), Alinhamento::Centro);
    campo(118, "CNPJ / CPF", Documento(ta), Alinhamento::Centro);
    y += kLinha;
    campo = LinhaDeCampos(pdf_, kMargem, y, kLinha);
    campo(kLargura - 160 - 24 - 118, "ENDEREÇO", ta.Text("xEnder"));
    campo(160, "MUNICÍPIO", ta.Text("xMun"));
    campo(24, "UF", ta.Text("UF"), Alinhamento::Centro);
    campo(118, "INSCRIÇÃO ESTADUAL", ta.Text("IE"));
    y += kLinha;
    campo = LinhaDeCampos(pdf_, kMargem, y, kLinha);
    // Volumes: quantities and weights summed, the other fields of the first.
    double qVol = 0, pesoB = 0, pesoL = 0;
    bool temQ = false, temB = false, temL = false;
    auto vols = tr.Children("vol");
    for (const auto& v : vols) {
      double d = 0;
      // A value is added only when LerDecimal accepts it. The flag keeps the field blank, not
      // zero, when no volume gave one. For example, qVol 2 and 3 give 5, printed with 0 places.
      if (LerDecimal(v.Text("qVol"), d)) qVol += d, temQ = true;
      if (LerDecimal(v.Text("pesoB"), d)) pesoB += d, temB = true;
      if (LerDecimal(v.Text("pesoL"), d)) pesoL += d, temL = true;
    }
    // Espécie, marca and numeração come from the first volume only; with no volumes they come from
    // an empty node.
    XmlNode v1 = vols.empty() ? XmlNode() : vols.front();
    const double w = kLargura / 6;
    campo(w, "QUANTIDADE", temQ ? FormatarQuantidade(std::to_string(qVol), 0) : "", Alinhamento::Direita);
    campo(w, "ESPÉCIE", v1.Text("esp"));
    campo(w, "MARCA", v1.Text("marca"));
    campo(w, "NUMERAÇÃO", v1.Text("nVol"));
    campo(w, "PESO BRUTO", temB ? FormatarValor(std::to_string(pesoB), 3) : "", Alinhamento::Direita);
    campo(w, "PESO LÍQUIDO", temL ? FormatarValor(std::to_string(pesoL), 3) : "", Alinhamento::Direita);
    return y + kLinha + 2;
  }

  // One Item per det, in document order. Each item's height is measured here, before any page
  // exists.
  void MontarItens() {
    for (const auto& det : inf_.Children("det")) {
      auto prod = det.Child("prod");
      auto imp = det.Child("imposto");
      // The ICMS group's element name varies, so the first child of ICMS is taken as the group.
      auto icmsGrupos = imp.Child("ICMS").Children();
      XmlNode icms = icmsGrupos.empty() ? XmlNode() : icmsGrupos.front();
      auto ipi = imp.Child("IPI/IPITrib");
      Item it;
      it.celulas[0] = prod.Text("cProd");
      it.celulas[1] = prod.Text("xProd");
      if (auto ad = det.Text("infAdProd"); !ad.empty()) it.celulas[1] += "\n" + ad;
      it.celulas[2] = prod.Text("NCM");
      // CSOSN is used when CST is empty. The O/CST cell joins orig and the code, so orig "0" and
      // CST "00" give "000".
      std::string cst = icms.Text("CST").empty() ? icms.Text("CSOSN") : icms.Text("CST");
      it.celulas[3] = icms.Text("orig") + cst;
      it.celulas[4] = prod.Text("CFOP");
      it.celulas[5] = prod.Text("uCom");
      // Quantity and unit value with the places the note gives them (up
      // to four and ten), never rounded.
      it.celulas[6] = FormatarComoNoDocumento(prod.Text("qCom"));
      it.celulas[7] = FormatarComoNoDocumento(prod.Text("vUnCom"));
      it.celulas[8] = FormatarValor(prod.Text("vProd"));
      it.celulas[9] = FormatarValor(icms.Text("vBC"));
      it.celulas[10] = FormatarValor(icms.Text("vICMS"));
      it.celulas[11] = FormatarValor(ipi.Text("vIPI"));
      it.celulas[12] = FormatarValor(icms.Text("pICMS"));
      it.celulas[13] = FormatarValor(ipi.Text("pIPI"));
      double h = 0;
      // Numeric cells are measured at the full page width, so they count as one line, since they
      // are drawn whole. Text cells are measured at the column width minus the 3 points of
      // padding.
      for (int c = 0; c < kNumColunas; ++c)
        h = std::max(h, Numerica(c) ? pdf_.AlturaTexto(kA4Largura, it.celulas[c], Fonte{kFonteItem, false, false})
                                    : pdf_.AlturaTexto(kColunas[c].largura - 3, it.celulas[c],
                                                       Fonte{kFonteItem, false, false}));
      // Capped at 120 so one very long description cannot fill the table, plus 3 points of
      // padding: a measured height of 14 gives 17.
      it.altura = std::min(h, 120.0) + 3;
      itens_.push_back(std::move(it));
    }
  }

  // Page 1 holds the items between the carrier block and the additional
  // information; later pages hold them below the repeated header.
  void Paginar() {
    // cab is the header height from Cabecalho, and tabela is the products title plus the 16-high
    // column headings. inicio1 adds the 50 of the stub and the heights of Destinatario, Imposto
    // and Transportador.
    const double cab = 96 + 2 * kLinha + 2;
    const double tabela = kTitulo + 16;
    double inicio1 = kMargem + 50 + cab + (kTitulo + 3 * kLinha + 2) + (kTitulo + 2 * kLinha + 2) +
                     (kTitulo + 3 * kLinha + 2) + tabela;
    if (auto cobr = inf_.Child("cobr")) {
      auto n = cobr.Children("dup").size();
      // Same height as Fatura: n duplicates take rows of 8, each 24 high, plus 2; with none, the
      // 16 of the totals line.
      inicio1 += kTitulo + (n ? ((n + 7) / 8) * 24 + 2 : 16);
    }
    double fim1 = TopoAdicionais();
    double inicioN = kMargem + cab + tabela;
    paginas_.emplace_back();
    double livre = fim1 - inicio1;
    for (size_t i = 0; i < itens_.size(); ++i) {
      // An item moves to a new page only when it does not fit and the current page already has
      // items. So an oversized item still lands on a page and is never pushed on forever. For
      // example, with 30 free an item of 17 fits and leaves 13; the next 17 starts a page with
      // kFundo - inicioN free.
      if (itens_[i].altura > livre && !paginas_.back().empty()) {
        paginas_.emplace_back();
        livre = kFundo - inicioN;
      }
      paginas_.back().push_back(i);
      livre -= itens_[i].altura;
    }
  }

  // Top of the additional data: the bottom minus its title and 78-high box, minus the ISSQN block
  // when ISSQNtot exists, minus 2. Paginar, Produtos and Adicionais all call this, so the three
  // agree.
  double TopoAdicionais() const {
    double h = kTitulo + kAlturaAdicionais;
    if (inf_.Child("total/ISSQNtot")) h += kTitulo + kLinha + 2;
    return kFundo - h - 2;
  }

  // Draws the title, the 16-high headings and this page's rows, then one frame per column from the
  // first row down to the end of the table's area.
  void Produtos(double y, const std::vector<size_t>& linhas, bool primeira) {
    pdf_.TituloBloco(kMargem, y, "DADOS DOS PRODUTOS / SERVIÇOS");
    y += kTitulo;
    double x = kMargem;
    for (const auto& c : kColunas) {
      pdf_.Retangulo(x, y, c.largura, 16);
      pdf_.Texto(x + 1, y + 2, c.largura - 2, 13, c.titulo, Fonte{4.8, false, false}, Alinhamento::Centro);
      x += c.largura;
    }
    y += 16;
    double topo = y;
    for (size_t i : linhas) {
      const auto& it = itens_[i];
      x = kMargem;
      for (int c = 0; c < kNumColunas; ++c) {
        // Both branches fit the cell in the row's height minus 2, inside 1.5 points of padding.
        if (Numerica(c))
          pdf_.TextoInteiro(x + 1.5, y + 1.5, kColunas[c].largura - 3, it.altura - 2, it.celulas[c],
                            Fonte{kFonteItem, false, false}, kColunas[c].alinhamento);
        else
          pdf_.Texto(x + 1.5, y + 1.5, kColunas[c].largura - 3, it.altura - 2, it.celulas[c],
                     Fonte{kFonteItem, false, false}, kColunas[c].alinhamento);
        x += kColunas[c].largura;
      }
      y += it.altura;
      pdf_.Linha(kMargem, y, kMargem + kLargura, y, 0.2);
    }
    // The table's frame runs down to the end of its area.
    double fim = primeira ? TopoAdicionais() - 2 : kFundo;
    x = kMargem;
    for (const auto& c : kColunas) {
      pdf_.Retangulo(x, topo, c.largura, fim - topo);
      x += c.largura;
    }
  }

  // Adds the ISSQN block when ISSQNtot exists, then the complementary text: fisco notes, infCpl,
  // and each obsCont as "xCampo: xTexto" on its own line.
  void Adicionais() {
    double y = TopoAdicionais();
    if (auto iss = inf_.Child("total/ISSQNtot")) {
      pdf_.TituloBloco(kMargem, y, "CÁLCULO DO ISSQN");
      y += kTitulo;
      double w = kLargura / 4;
      pdf_.Campo(kMargem, y, w, kLinha, "INSCRIÇÃO MUNICIPAL", emit_.Text("IM"));
      pdf_.Campo(kMargem + w, y, w, kLinha, "VALOR TOTAL DOS SERVIÇOS", FormatarValor(iss.Text("vServ")), Alinhamento::Direita);
      pdf_.Campo(kMargem + 2 * w, y, w, kLinha, "BASE DE CÁLCULO DO ISSQN", FormatarValor(iss.Text("vBC")), Alinhamento::Direita);
      pdf_.Campo(kMargem + 3 * w, y, w, kLinha, "VALOR DO ISSQN", FormatarValor(iss.Text("vISS")), Alinhamento::Direita);
      y += kLinha + 2;
    }
    pdf_.TituloBloco(kMargem, y, "DADOS ADICIONAIS");
    y += kTitulo;
    auto adic = inf_.Child("infAdic");
    std::string info;
    if (auto f = adic.Text("infAdFisco"); !f.empty()) info = "Inf. fisco: " + f + "\n";
    info += adic.Text("infCpl");
    for (const auto& obs : adic.Children("obsCont"))
      info += "\n" + obs.Attr("xCampo") + ": " + obs.Text("xTexto");
    const double wInfo = kLargura * 0.68;
    pdf_.Campo(kMargem, y, wInfo, kAlturaAdicionais, "INFORMAÇÕES COMPLEMENTARES", info, Alinhamento::Esquerda,
               Fonte{6, false, false}, true);
    pdf_.Campo(kMargem + wInfo, y, kLargura - wInfo, kAlturaAdicionais, "RESERVADO AO FISCO", "");
  }

  // Height of the additional data box, used by both TopoAdicionais and Adicionais.
  static constexpr double kAlturaAdicionais = 78;

  // Amounts, quantities and rates: one line, whole, however long.
  static bool Numerica(int coluna) { return kColunas[coluna].alinhamento == Alinhamento::Direita; }

  // prot_ is an empty node when the document has no infProt; Gerar and Cabecalho test it with
  // !prot_.
  XmlNode inf_, prot_, ide_, emit_;
  PdfCanvas pdf_;
  std::string chave_, numero_, serie_;
  bool homologacao_ = false;
  bool cancelada_ = false;
  std::vector<Item> itens_;
  // For each page, the indexes into itens_ of its rows. Paginar always creates page 1, so a note
  // with no det still gets one page.
  std::vector<std::vector<size_t>> paginas_;
};

// The one-page DANFE of a summary: issuer, key, number and series (read
// from the key), issue date, value, protocol and situation.
void DanfeSimplificado(const XmlNode& res, bool cancelada, const std::filesystem::path& arquivo) {
  PdfCanvas pdf(arquivo, kA4Largura, kA4Altura);
  // A summary with cSitNFe "3" is also marked cancelled. No watermark is drawn here, so the last
  // argument is false.
  if (cancelada || res.Text("cSitNFe") == "3") MarcaCancelada(pdf, "NF-E CANCELADA", false);
  std::string chave = res.Text("chNFe");
  // A 44-character key holds the series at offsets 22 to 24 and the number at 25 to 33. Any other
  // length leaves both blank.
  std::string serie = chave.size() == 44 ? chave.substr(22, 3) : "";
  std::string numero = chave.size() == 44 ? FormatarNumeroDocumento(chave.substr(25, 9)) : "";
  double y = kMargem;
  const double wd = 200, wk = kLargura - wd;
  pdf.Retangulo(kMargem, y, wd, 70);
  pdf.Texto(kMargem, y + 6, wd, 16, "DANFE SIMPLIFICADO", Fonte{12, true, false}, Alinhamento::Centro);
  pdf.Texto(kMargem + 6, y + 24, wd - 12, 20, "DOCUMENTO AUXILIAR DA NOTA FISCAL ELETRÔNICA - RESUMO",
            Fonte{6.5, false, false}, Alinhamento::Centro);
  pdf.Texto(kMargem, y + 46, wd, 10, "Nº " + numero + "   SÉRIE " + serie, Fonte{8, true, false}, Alinhamento::Centro);
  pdf.Texto(kMargem, y + 57, wd, 10, res.Text("tpNF") == "0" ? "0 - ENTRADA" : "1 - SAÍDA", Fonte{7, false, false},
            Alinhamento::Centro);
  double x = kMargem + wd;
  pdf.Retangulo(x, y, wk, 44);
  pdf.CodigoBarras(x + 2, y + 6, wk - 4, 32, Code128(chave));
  pdf.Campo(x, y + 44, wk, 26, "CHAVE DE ACESSO", FormatarChave(chave), Alinhamento::Centro, Fonte{8, true, false});
  y += 74;
  pdf.TituloBloco(kMargem, y, "EMITENTE");
  y += kTitulo;
  pdf.Campo(kMargem, y, kLargura - 260, kLinha, "NOME / RAZÃO SOCIAL", res.Text("xNome"));
  pdf.Campo(kMargem + kLargura - 260, y, 140, kLinha, "CNPJ / CPF", Documento(res), Alinhamento::Centro);
  pdf.Campo(kMargem + kLargura - 120, y, 120, kLinha, "INSCRIÇÃO ESTADUAL", res.Text("IE"), Alinhamento::Centro);
  y += kLinha + 2;
  pdf.TituloBloco(kMargem, y, "DADOS DA NOTA");
  y += kTitulo;
  const double w = kLargura / 4;
  pdf.Campo(kMargem, y, w, kLinha, "DATA DA EMISSÃO", FormatarDataHora(res.Text("dhEmi")), Alinhamento::Centro);
  pdf.Campo(kMargem + w, y, w, kLinha, "VALOR TOTAL DA NOTA", FormatarValor(res.Text("vNF")), Alinhamento::Direita,
            kValorNegrito);
  pdf.Campo(kMargem + 2 * w, y, w, kLinha, "PROTOCOLO DE AUTORIZAÇÃO DE USO",
            Juntar({res.Text("nProt"), FormatarDataHora(res.Text("dhRecbto"))}, " - "), Alinhamento::Centro);
  pdf.Campo(kMargem + 3 * w, y, w, kLinha, "SITUAÇÃO DA NF-E", SituacaoResumo(res.Text("cSitNFe")), Alinhamento::Centro);
  y += kLinha + 2;
  pdf.Campo(kMargem, y, kLargura, kLinha, "DIGEST VALUE DA NF-E", res.Text("digVal"));
  y += kLinha + 8;
  pdf.Texto(kMargem, y, kLargura, 40,
            "Este DANFE foi gerado a partir do resumo da NF-e: os dados do destinatário, dos produtos, dos impostos e "
            "do transporte constam somente do XML completo da nota, ainda não baixado.\n" + std::string(kConsultaNFe),
            Fonte{7, false, true});
  pdf.Concluir();
}

}  // namespace

void GerarDanfe(const XmlNode& documento, const std::filesystem::path& pdf, bool cancelada) {
  // A summary at the root goes straight to the simplified layout.
  if (documento.Name() == "resNFe") return DanfeSimplificado(documento, cancelada, pdf);
  auto inf = documento.Name() == "infNFe" ? documento : documento.Descendant("infNFe");
  // Any infCte in the document discards the infNFe found, so the document is not rendered as an
  // NF-e.
  if (documento.Descendant("infCte")) inf = XmlNode();  // a CT-e's reference to the NF-e it carries
  if (!inf) {
    // With no usable infNFe, a resNFe anywhere in the document still gets the simplified DANFE;
    // otherwise RenderError is thrown.
    if (auto res = documento.Descendant("resNFe")) return DanfeSimplificado(res, cancelada, pdf);
    throw RenderError("o XML armazenado não é de uma NF-e");
  }
  // An empty infProt result means the protocol is missing, which brings the watermark and a blank
  // protocol field.
  Danfe(inf, documento.Descendant("infProt"), cancelada, pdf).Gerar();
}

}  // namespace central::report
