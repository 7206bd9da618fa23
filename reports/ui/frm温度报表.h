#pragma once
// The text report window "温度报表": the report of the selected dataset (CurMdbName) in a text
// area with column bars over it, printed in landscape pages or saved as a TXT file.
// The report itself is built by reports/TextReport.h; this class holds widgets and wiring.
#include "reports/TextReport.h"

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
  // Writes the report of CurMdbName to `path`, fills the labels and shows in Text1 what came of
  // it: the data found, none, or why no report was made (a working file that could not be
  // written is also told in a message).
  TextReportResult GetData(const QString& path);
  // Places bars 0 to N over the text area.
  void SetColumnBars(int channels);

  // The buttons. A refresh, print or save asked for while a refresh runs is ignored. Print and
  // save are offered only while the text area holds a report that was made: never before the
  // first refresh, during one, or after one that made none.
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
  // Print and save are offered when `made`.
  void OfferOutputs(bool made);

  QWidget* headingStrip_;
  QVector<int> barX_;  // bar places from the text's left edge
  QString deviceName_;
  QString heading_;
  bool refreshing_ = false;
  bool made_ = false;  // the text area holds a report that was made
};

}  // namespace qz
