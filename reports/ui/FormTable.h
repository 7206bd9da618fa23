#pragma once
// The HTML table report window "报表": one page of the selected dataset (CurMdbName) as a table,
// with paging, printing and saving as an HTM file. The markup and the paging rules are built by
// reports/HtmlReport.h; this class holds widgets and wiring.
#include "reports/HtmlReport.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
class QTimer;

namespace qz {

class FormTable : public QDialog {
  Q_OBJECT
 public:
  explicit FormTable(QWidget* parent = nullptr);

  QTextBrowser* WebBrowser1;
  QLabel* Label5;
  QGroupBox* Frame1;
  QLabel* Label2[10];
  QLabel* Label3[2];
  QLineEdit* Text4;
  QComboBox* Combo1;
  QPushButton* Cmd_刷新;
  QPlainTextEdit* Text1;
  QLabel* Lbl_Sn;
  QLabel* Label1[2];
  QLabel* Lab_Sensor[2];
  QFrame* Line2[2];
  QTimer* Timer1;
  QGroupBox* Frame2;
  QPushButton* Cmd2Htm;
  QPushButton* Cmd2Printer;
  QPushButton* cmdExit;

  // Device name from CurMdbName into Lbl_Sn.
  void GetMdbInfo();
  // Builds and shows one page. Ignored while a page is being built.
  void GetData(qint64 page, qint64 rowsPerPage);
  // The markup on show (the table head and the rows appended to it).
  const QString& Body() const { return body_; }

  // The buttons. Print and save are offered only while the window shows a page that was made
  // (the dataset read whole, with records or none): never before the first page, while one is
  // built, or after a dataset that could not be read.
  void ShowChosenPage();
  void Print();
  void SaveAsHtm();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Writes the paging state into the boxes without running their change handlers.
  void ShowPaging();
  // Print and save are offered when `made`.
  void OfferOutputs(bool made);
  TablePaging paging_;
  QString body_;
  bool building_ = false;
  bool made_ = false;  // the window shows a page that was made
};

}  // namespace qz
