#pragma once
// The confirm dialog of the SD-card import: shows a file's description lines and lets the user
// confirm or cancel the copy. Its answer goes into the import window's Image1 "Tag" ("ok" or "").
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qz {

class Frm_SdFileInfo : public QDialog {
  Q_OBJECT
 public:
  // `answerHolder` is the import window's Image1, whose "Tag" property receives the answer.
  Frm_SdFileInfo(QWidget* owner, QLabel* answerHolder);

  QPlainTextEdit* Text1;
  QPushButton* Cmd_ok;
  QPushButton* Cmd_cancle;

  void Cmd_ok_Click();
  void Cmd_cancle_Click();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QLabel* answerHolder_;
};

}  // namespace qz
