#pragma once
// The text report window "温度报表": the report of the selected dataset (CurMdbName) in a text
// area with column bars over it, printed in landscape pages or saved as a TXT file.
// The report itself is built by reports/TextReport.h; this class holds widgets and wiring.
#include <QDialog>
#include <QVector>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace qz {

class frm温度报表 : public QDialog {
 public:
  explicit frm温度报表(QWidget* parent = nullptr);

  QPlainTextEdit* Txt_Dats;
  QVector<QWidget*>
      Picture1;       // column bars on the text's viewport; element 0 from the start, 1 to 32 made on first use
  QWidget* Picture2;  // row marker
  QLabel* Image4;     // the heading strip, in a strip under the text area that scrolls with the text
  QLabel* Image3;
  QPushButton* Cmd2Printer;
  QPushButton* cmdExit;
  QGroupBox* Frame1;
  QPushButton* Cmd_刷新;
  QPlainTextEdit* Text1;
  QLabel* Label2[6];
  QLabel* Lbl_Sn;
  QLabel* Label1[2];
  QLabel* Lab_Sensor[2];
  QTimer* Timer1;
  QGroupBox* Frame2;
  QPushButton* Cmd2txt;

  // Device name from CurMdbName into Lbl_Sn.
  void GetMdbInfo();
  // Writes the report of CurMdbName to `path` and fills the labels.
  // False when the working file could not be written (told here).
  bool GetData(const QString& path);
  // Places bars 0 to N over the text area.
  void SetColumnBars(int channels);

  // The buttons. A refresh, print or save asked for while a refresh runs is ignored.
  void Refresh();
  void Print();
  void SaveAsTxt();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Widens the dataset panel's boxes for their values and moves what stands right of them.
  void FitDatasetPanel();
  // The right edge of the frames and buttons plus a margin.
  int ControlsRight() const;
  // Moves the bars and the heading strip to the text's columns as it is scrolled now.
  void PlaceBarsAndHeading();

  QWidget* headingStrip_;
  QVector<int> barX_;  // bar places from the text's left edge
  QString deviceName_;
  QString heading_;
  bool refreshing_ = false;
};

}  // namespace qz
