#pragma once
// The SD-card import window "从QZ设备中获取数据：": a checklist, the open step and the progress
// line. The import itself is device/SdImport (no widgets); this window shows its progress line.
#include "core/ui/StepDialog.h"
#include "device/SdImport.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace qz {

class Frm_GetDataFromQzViaSdCard : public StepDialog, public SdImportView {
  Q_OBJECT
 public:
  explicit Frm_GetDataFromQzViaSdCard(QWidget* parent = nullptr);
  ~Frm_GetDataFromQzViaSdCard() override;

  QLabel* Label1_0;
  QLabel* Label1_1;
  QLabel* Label1_2;
  QLabel* Label3;
  QPushButton* Cmd_open;
  QPushButton* CmdExit;
  QFrame* Picture1;  // the box around the progress line
  QLabel* Label2;
  QLabel* Image1;  // its "Tag" property carries the confirm dialog's answer ("ok" or "")

  // The open step: choose a file, confirm its description, import it.
  void Cmd_open_Click();
  void CmdExit_Click();
  // Imports a file with this window's progress line.
  SdImportResult 处理(const QString& path);

  void ShowProgress(const QString& text) override;
  void HideProgress() override;

  // The confirm dialog's answer.
  QString Image1Tag() const;
  void SetImage1Tag(const QString& tag);

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  // Unloading the window also unloads the status window; not while an import runs.
  void Closing() override;
};

// Shows the SD-card import window modally (the transfer-method chooser's SD-card way).
void OpenSdCardImport(QWidget* parent);

}  // namespace qz
