#pragma once
// The curve window: the temperature curves of the dataset selected in the main list, with the
// start date, day count, scale and sensors, panning, printing in strips and saving as BMP.
#include "reports/CurveSurface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <array>

namespace qz {

// Opens the curve window for the dataset in CurMdbName, modally.
void OpenCurveWindow(QWidget* parent);

// The picture box: keeps the drawing as a persistent picture and shows it through a viewport at
// an offset, so no widget is ever as wide as the drawing.
class CurvePictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit CurvePictureBox(QWidget* parent);

  PictureSurface& Surface() { return surface_; }
  const QImage& Picture() { return surface_.Image(); }
  // The picture's width (twips) and its left edge relative to the viewport (twips).
  int PictureWidth() const { return surface_.Width(); }
  int PictureLeft() const { return left_; }
  void SetPictureLeft(int twips);
  void SetPictureWidth(int twips);

 signals:
  void Pressed(QPoint pos);
  void Released(QPoint pos, Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  PictureSurface surface_;
  int left_ = 0;
};

// No Q_OBJECT here: the meta-object compiler cannot read the window's name, and the window needs
// no signals or slots of its own (its handlers are connected as member functions).
class frm温度曲线 : public QDialog {
 public:
  explicit frm温度曲线(QWidget* parent = nullptr);
  ~frm温度曲线() override;

  QFrame* Frame3;
  CurvePictureBox* Picture1;
  QLabel* Label3;
  QLabel* Image1;
  QLabel* Image2;
  QScrollBar* HScroll1;
  QFrame* FrameBoot;
  QGroupBox* Frame1;
  QDateTimeEdit* DTPicker1;
  QComboBox* Combo1;
  QComboBox* Combo2;
  std::array<QCheckBox*, 32> Check1{};
  std::array<QLabel*, 2> Lab_Sensor{};
  QLabel* Lbl_Sn;
  QPlainTextEdit* Text1;
  QPushButton* Cmd_刷新;
  QTimer* Timer1;
  QPushButton* cmdExit;
  QGroupBox* Frame2;
  QPushButton* CmdPrn;
  QPushButton* cmdPrnHalf;
  QPushButton* cmd2Bmp;

  // Event handlers, public so tests can run them as the events would. Printing and saving are
  // offered only while the picture shows a drawing of the dataset, with curves or none: never
  // before the first drawing or after one whose dataset could not be read.
  void Timer1_Timer();
  void Redraw();
  void HScroll1_Change();
  void Picture1_MouseDown(QPoint pos);
  void Picture1_MouseUp(QPoint pos, Qt::MouseButton button);
  void CmdPrn_Click();
  void cmdPrnHalf_Click();
  void cmd2Bmp_Click();

  // The day count and sensor count of the last drawing.
  qint16 DayCount() const { return dayCount_; }
  quint8 SensorCountOfDrawing() const { return sensorCount_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void BuildControls();
  void Print(bool halfWidth);
  // Printing and saving are offered when `made`.
  void OfferOutputs(bool made);
  // The viewport's width in the picture's twips.
  int FrameWidth() const;

  qint16 dayCount_ = 0;
  quint8 sensorCount_ = 0;
  bool made_ = false;  // the picture shows a drawing of the dataset
  QString deviceName_;
  QPoint pressPos_;
  // The time of day the start date carries: the date picker shows only the date.
  QTime startTimeOfDay_;
};

}  // namespace qz
