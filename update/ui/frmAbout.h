#pragma once
// The About box: the program's title, picture and version line, the maker's notice, contact and
// trademark lines, a warning paragraph, "系统信息 (&S)..." (the desktop's system-information tool)
// and "确定".
#include "update/OnlineUpdate.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace qz {

class frmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit frmAbout(QWidget* parent = nullptr, const ProgramVersion& version = RunningVersion());

  QLabel* picIcon;
  QLabel* lblTitle;
  QLabel* Label2_[2];
  QLabel* lblVersion_[2];
  QLabel* lblDescription_[2];
  QLabel* Label1_0;
  QLabel* lblDisclaimer;
  QPushButton* cmdSysInfo;
  QPushButton* cmdOK;

  // Starts the system-information tool, or says that none is available.
  void StartSysInfo();
};

}  // namespace qz
