/*
 * Turns a certificate store listing into display lines (holder and issuer common names, validity
 * dates, an out-of-validity flag), shows them in a modal single-selection grid and gives back the
 * serial number of the chosen line. FLinhas keeps the lines in grid row order, so a selected row
 * index is also the index into FLinhas; NumeroSerieSelecionado, SelecionarNumeroSerie and the
 * double-click handler all rely on that. EscolherCertificado runs the picker through Synchronize,
 * parented to JanelaDosDialogos(), and InstalarSeletorCertificado registers it with TDFeWinCrypt.
 */
#include "ui/CertificatePicker.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/Text.h"
#include "ui/Application.h"
#include "ui/Synchronize.h"

namespace ui {

namespace {

// A zero date means the certificate carries no date, so the cell stays blank instead of showing
// the zero date.
std::string DataOuVazio(platform::TDateTime data) { return data == 0 ? std::string() : platform::DateToStr(data); }

// Column titles and the text of a line for each, in the grid's order.
struct Coluna {
  const char* titulo;
  std::string TLinhaCertificado::*campo;
};
const Coluna kColunas[] = {
    {"Emitido para", &TLinhaCertificado::Titular},
    {"Emitido por", &TLinhaCertificado::Emissor},
    {"Válido desde", &TLinhaCertificado::ValidoDesde},
    {"Válido até", &TLinhaCertificado::ValidoAte},
    {"Número de série", &TLinhaCertificado::NumeroSerie},
};
constexpr int kNumColunas = static_cast<int>(std::size(kColunas));

}  // namespace

// Walks key=value pairs separated by commas and returns the value of the first key that reads CN
// in any case. Example: for O=x, CN="a""b" the first pair gives key O and value x, then the key CN
// has a quoted value where the doubled quote becomes one, so the result is a"b.
std::string NomeComumDe(const std::string& nomeX500) {
  size_t i = 0;
  const size_t n = nomeX500.size();
  while (i < n) {
    while (i < n && nomeX500[i] == ' ') ++i;
    size_t igual = nomeX500.find('=', i);
    // No '=' left means no further pair, so no CN is found, even if earlier pairs were parsed.
    if (igual == std::string::npos) return {};
    std::string chave = platform::Trim(nomeX500.substr(i, igual - i));
    i = igual + 1;
    std::string valor;
    if (i < n && nomeX500[i] == '"') {
      // Quoted value: a doubled quote stands for one quote.
      for (++i; i < n; ++i) {
        if (nomeX500[i] == '"') {
          if (i + 1 < n && nomeX500[i + 1] == '"') {
            valor += '"';
            ++i;
          } else {
            ++i;
            break;
          }
        } else {
          valor += nomeX500[i];
        }
      }
      // Anything after the closing quote up to the next comma is dropped; an unclosed quote takes
      // the rest of the text as the value.
      size_t virgula = nomeX500.find(',', i);
      i = virgula == std::string::npos ? n : virgula + 1;
    } else {
      size_t virgula = nomeX500.find(',', i);
      size_t fim = virgula == std::string::npos ? n : virgula;
      valor = platform::Trim(nomeX500.substr(i, fim - i));
      i = virgula == std::string::npos ? n : virgula + 1;
    }
    // Upper-casing the key lets cn= and Cn= match as well.
    if (platform::UpperCase(chave) == "CN") return valor;
  }
  return {};
}

std::vector<TLinhaCertificado> LinhasCertificados(const dfe::TListaCertificados& lista, platform::TDateTime agora) {
  // Names with no CN, or an empty one, show the whole name text instead of a blank cell.
  auto nomeComum = [](const std::string& nome) {
    std::string cn = NomeComumDe(nome);
    return cn.empty() ? nome : cn;
  };
  std::vector<TLinhaCertificado> linhas;
  linhas.reserve(static_cast<size_t>(lista.Count()));
  for (int i = 0; i < lista.Count(); ++i) {
    const dfe::TDadosCertificado& c = lista[i];
    TLinhaCertificado l;
    l.Titular = nomeComum(c.SubjectName());
    l.Emissor = nomeComum(c.IssuerName());
    l.ValidoDesde = DataOuVazio(c.DataInicioValidade);
    l.ValidoAte = DataOuVazio(c.DataVenc);
    l.NumeroSerie = c.NumeroSerie;
    // A zero date on either end skips that side's check. Example: with DataVenc before agora the
    // line is expired; with both dates zero it is never out of validity.
    l.ForaDaValidade = (c.DataVenc != 0 && agora > c.DataVenc) ||
                       (c.DataInicioValidade != 0 && agora < c.DataInicioValidade);
    linhas.push_back(std::move(l));
  }
  return linhas;
}

CertificatePicker::CertificatePicker(const dfe::TListaCertificados& lista, const std::string& titulo,
                                     const std::string& texto, QWidget* parent)
    : TForm(parent), FLinhas(LinhasCertificados(lista)) {
  SetCaption(titulo);
  setModal(true);
  resize(760, 360);

  lblTexto = new QLabel(QString::fromStdString(texto), this);
  lblTexto->setObjectName("lblTexto");

  // One grid row per line of FLinhas, in the same order.
  gridCertificados = new QTableWidget(static_cast<int>(FLinhas.size()), kNumColunas, this);
  gridCertificados->setObjectName("gridCertificados");
  gridCertificados->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridCertificados->setSelectionMode(QAbstractItemView::SingleSelection);
  gridCertificados->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridCertificados->verticalHeader()->hide();
  gridCertificados->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  QStringList titulos;
  for (const Coluna& col : kColunas) titulos << QString::fromUtf8(col.titulo);
  gridCertificados->setHorizontalHeaderLabels(titulos);
  // Lines out of validity are shown in the disabled text colour with a tooltip, but they can still
  // be selected and chosen.
  const QBrush apagado = palette().brush(QPalette::Disabled, QPalette::Text);
  for (int linha = 0; linha < static_cast<int>(FLinhas.size()); ++linha) {
    const TLinhaCertificado& l = FLinhas[static_cast<size_t>(linha)];
    for (int coluna = 0; coluna < kNumColunas; ++coluna) {
      auto* item = new QTableWidgetItem(QString::fromStdString(l.*kColunas[coluna].campo));
      if (l.ForaDaValidade) {
        item->setForeground(apagado);
        item->setToolTip(QString::fromUtf8("Certificado fora do prazo de validade"));
      }
      gridCertificados->setItem(linha, coluna, item);
    }
  }
  gridCertificados->resizeColumnsToContents();
  // The stretch is applied again after sizing the columns to their contents, so the holder column
  // takes the spare width.
  gridCertificados->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

  botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  btnOK = botoes->button(QDialogButtonBox::Ok);
  btnOK->setObjectName("btnOK");
  // The texts are set here so the buttons read OK and Cancelar even when Qt's translations are
  // missing.
  btnOK->setText("OK");
  btnCancelar = botoes->button(QDialogButtonBox::Cancel);
  btnCancelar->setObjectName("btnCancelar");
  btnCancelar->setText("Cancelar");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTexto);
  layout->addWidget(gridCertificados);
  layout->addWidget(botoes);

  // OK accepts only while a line is selected; with none selected the window stays open.
  connect(botoes, &QDialogButtonBox::accepted, this, [this] {
    if (!NumeroSerieSelecionado().empty()) accept();
  });
  connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The double-clicked row is selected before accept(), so NumeroSerieSelecionado reads that row.
  connect(gridCertificados, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
    gridCertificados->selectRow(linha);
    accept();
  });
  connect(gridCertificados, &QTableWidget::itemSelectionChanged, this, [this] { AtualizarBotoes(); });

  // Selecting the first line lets OK work at once; AtualizarBotoes is still called so that with an
  // empty list, where no selection signal fires, OK starts disabled.
  if (!FLinhas.empty()) gridCertificados->selectRow(0);
  AtualizarBotoes();
}

void CertificatePicker::AtualizarBotoes() { btnOK->setEnabled(!NumeroSerieSelecionado().empty()); }

bool CertificatePicker::SelecionarNumeroSerie(const std::string& numeroSerie) {
  // The first line with that serial number is selected; later duplicates are never reached.
  for (size_t i = 0; i < FLinhas.size(); ++i) {
    if (FLinhas[i].NumeroSerie == numeroSerie) {
      gridCertificados->selectRow(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

std::string CertificatePicker::NumeroSerieSelecionado() const {
  // Single selection leaves at most one selected row, so the first is the chosen one; the bounds
  // check returns empty for a row that has no line.
  const QList<QModelIndex> linhas = gridCertificados->selectionModel()->selectedRows();
  if (linhas.isEmpty()) return {};
  const int linha = linhas.front().row();
  if (linha < 0 || linha >= static_cast<int>(FLinhas.size())) return {};
  return FLinhas[static_cast<size_t>(linha)].NumeroSerie;
}

std::string CertificatePicker::Escolher() {
  // A rejected or closed window gives back an empty string even when a line was selected.
  return ShowModal() == QDialog::Accepted ? NumeroSerieSelecionado() : std::string();
}

std::string EscolherCertificado(const dfe::TListaCertificados& lista, const std::string& titulo,
                                const std::string& texto) {
  // Without a widget application (a console run) there is no one to ask:
  // the choice counts as cancelled.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
  std::string serie;
  // serie is written inside the lambda and read only after Synchronize returns.
  Synchronize([&] {
    CertificatePicker picker(lista, titulo, texto, JanelaDosDialogos());
    serie = picker.Escolher();
  });
  return serie;
}

dfe::TDFeWinCrypt::TSeletorCertificado InstalarSeletorCertificado() {
  // The caller can keep the returned selector to put it back later.
  return dfe::TDFeWinCrypt::SetSeletorCertificado(&EscolherCertificado);
}

}  // namespace ui
