#pragma once
// The wait overlay and the toast messages shown on any window.
//
// TLoading keeps one overlay and one toast at a time (class-level state):
//   Show(window, text)  darkens the window, spins an arc above the text;
//   Hide()              removes the overlay;
//   ToastMessage(...)   a rounded bar that fades in, stays and fades out,
//                       then removes itself.
// TLoadingPanel puts the same overlay over one area of a window and removes
// it when destroyed. Everything here runs on the UI thread, but
// TAvisoDeProgresso, which a worker calls.
#include <QtGlobal>
#include <QPointer>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

class QWidget;
class QLabel;

namespace ui {

class TLoading {
 public:
  TLoading() = delete;

  // Overlay over the whole of `Frm` (a window or one area of it) with the
  // text `msg`. An overlay still shown from an earlier Show is removed
  // first, so there is never more than one.
  static void Show(QWidget* Frm, const std::string& msg);
  // Removes the overlay; does nothing when none is shown.
  static void Hide();

  // A toast with the text `msg` on `Frm`, placed at the top, the bottom or
  // the centre (Qt::AlignTop, Qt::AlignBottom, otherwise centred), in the
  // given ARGB colours, lasting `duracao` seconds. It frees itself when its
  // fade ends.
  static void ToastMessage(QWidget* Frm, const std::string& msg, Qt::Alignment alinhamento,
                           quint32 cor_fundo, quint32 cor_fonte, int duracao);

  // A line under the overlay's text telling how far the work has gone
  // (empty: none); nothing when no overlay is shown.
  static void Progresso(const std::string& texto);
  // A "Parar" button on the overlay (Esc clicks it) that runs `aoParar` once
  // and then reads "Parando..." until the overlay goes; an empty function
  // removes it. Nothing when no overlay is shown.
  static void BotaoParar(std::function<void()> aoParar);

  // The overlay and the latest toast now shown (nullptr when none).
  static QWidget* Overlay();
  static QWidget* Toast();
};

// Opacity of a toast `decorrido` seconds after its start, for a toast of
// `duracao` seconds: it rises to 3 at half the duration and falls back,
// saturating at 1 (fade-in over the first sixth, fade-out over the last).
double OpacidadeToast(double decorrido, double duracao);

// Hands the progress of a window's work on another thread to the overlay:
// called from that thread as often as it likes, it shows the text under the
// overlay's message on the UI thread at most ten times a second, and never
// after the window is gone.
class TAvisoDeProgresso {
 public:
  explicit TAvisoDeProgresso(QObject* janela);
  void operator()(const std::string& texto);

 private:
  static constexpr std::chrono::milliseconds kIntervalo{100};
  QObject* janela_;
  std::mutex mutex_;
  std::optional<std::chrono::steady_clock::time_point> ultimo_;
};

class TLoadingPanel {
 public:
  explicit TLoadingPanel(QWidget* iRec);
  ~TLoadingPanel();
  TLoadingPanel(const TLoadingPanel&) = delete;
  TLoadingPanel& operator=(const TLoadingPanel&) = delete;

  // Builds the overlay inside the area (replacing one built before).
  void Show(const std::string& msg);
  QWidget* Overlay() const { return Layout; }

 private:
  QPointer<QWidget> FRectangle;
  QPointer<QWidget> Layout;
};

}  // namespace ui
