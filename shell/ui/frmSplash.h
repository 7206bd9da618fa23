#pragma once
// The splash window shown while the program starts: version, feature lines, drawn background.
// It has no caption and does not react to the user.
#include <QLabel>
#include <QWidget>

namespace qz {

class frmSplash : public QWidget {
  Q_OBJECT
 public:
  explicit frmSplash(QWidget* parent = nullptr);

  QLabel* lblVersion;

  // "版本： " + major.minor.revision of the program.
  static QString VersionText();

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace qz
