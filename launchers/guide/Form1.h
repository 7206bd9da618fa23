#pragma once
// The start-up guide's window: labels on a drawn background, the entries in the picture box
// `Picture1`. Mouse events go to StartupGuide; the window paints the looks it reports.
#include "launchers/guide/StartupGuide.h"

#include <QWidget>

#include <array>

class QLabel;

namespace qz::guide {

class Form1 : public QWidget {
  Q_OBJECT

 public:
  explicit Form1(const QString& programFolder, QWidget* parent = nullptr);

  StartupGuide& Guide() { return guide_; }
  QLabel* Label1(int index) const { return label1_.at(static_cast<size_t>(index)); }
  QWidget* Picture1() const { return picture1_; }

 signals:
  // The window closed, by its close button or by the leave entry: the guide ends.
  void Closed();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void ShowLooks();

  StartupGuide guide_;
  QWidget* picture1_ = nullptr;
  std::array<QLabel*, kLabel1Count> label1_{};
};

}  // namespace qz::guide
