#include "update/ui/FrmUpdate.h"

#include "gsm/ui/StepOutsideReception.h"
#include "platform/ui/Controls.h"
#include "platform/Twips.h"
#include "platform/UiServices.h"

#include <QListWidget>
#include <QPushButton>

namespace qz {

FrmUpdate::FrmUpdate(QWidget* parent) : FrmUpdate(parent, TheUpdateRun()) {}

FrmUpdate::FrmUpdate(QWidget* parent, UpdateRun run)
    : StepDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowCloseButtonHint),
      run_(std::move(run)) {
  setObjectName(QStringLiteral("FrmUpdate"));
  setWindowTitle(QStringLiteral("在线升级："));
  setFixedSize(Tw(4800), Tw(3195));

  List1 = new QListWidget(this);
  List1->setObjectName(QStringLiteral("List1"));
  List1->setGeometry(Tw(120), Tw(120), Tw(4455), Tw(2055));
  List1->setSelectionMode(QAbstractItemView::SingleSelection);

  CmdDo = MakeButton(this, QStringLiteral("CmdDo"), QStringLiteral("开始进行"), 480, 2340, 1575, 420);
  CmdDo->setDefault(true);
  CmdExit = MakeButton(this, QStringLiteral("CmdExit"), QStringLiteral("退  出"), 2640, 2340, 1575, 420);
  connect(CmdDo, &QPushButton::clicked, this, &FrmUpdate::CmdDo_Click);
  connect(CmdExit, &QPushButton::clicked, this, &QDialog::reject);

  List1->clear();
  List1->addItem(update_text::kInfo);
}

void FrmUpdate::CmdDo_Click() {
  CmdDo->setEnabled(false);
  CmdDo->setText(QStringLiteral("执行中。。。"));
  // The check fetches from the web site: asked while a reception pass runs under the window, it
  // runs once the pass has ended, never refused inside the pass's wait. The window refuses its
  // close from here until the check has ended.
  RunStepOutsideReception(*this, [this] {
    outcome_ = RunUpdate(run_, *this);
    CmdDo->setText(QStringLiteral("执行完毕。"));
  });
}

void FrmUpdate::AddLine(const QString& line) {
  List1->addItem(line);  // items are plain text
  List1->scrollToBottom();
}

bool FrmUpdate::AgreeToClose() {
  return Ui().Message(update_text::kAskClose, update_text::kPromptTitle, Buttons::YesNo) == Answer::Yes;
}

}  // namespace qz
