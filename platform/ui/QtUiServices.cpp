/*
 * Answers the UiServices calls with modal Qt dialogs, and hands documents and programs to the
 * desktop. InstallQtUi() makes the single instance the default, while an implementation given to
 * SetUi() still takes precedence. The dialogs share one parent, looked up anew for each call.
 * Message and input boxes without a title show the application's name.
 */
#include "platform/ui/QtUiServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QUrl>

namespace qz {
namespace {

// A QPointer becomes null when its widget is destroyed, so Parent() then falls back to the active
// window instead of using a dangling pointer.
QPointer<QWidget> g_parent;

// May return null when no window is active; the dialog then has no parent.
QWidget* Parent() {
  if (g_parent) return g_parent;
  return QApplication::activeWindow();
}

QString TitleOr(const QString& t) { return t.isEmpty() ? QCoreApplication::applicationName() : t; }

class QtUiServices : public UiServices {
 public:
  // The button set becomes a table of Qt button and answer pairs in display-independent order. The
  // same table supplies the buttons, resolves the default index and translates the result, so a
  // new button set needs an entry here only, plus a look at the closing answers at the end.
  Answer MessageBox(const MessageBoxRequest& r) override {
    QMessageBox box(Parent());
    box.setWindowTitle(TitleOr(r.title));
    // Keeps message text that happens to contain markup from being rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(r.text);
    switch (r.icon) {
      case Icon::Information: box.setIcon(QMessageBox::Information); break;
      case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
      case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
      case Icon::Question: box.setIcon(QMessageBox::Question); break;
      case Icon::None: break;
    }
    struct B {
      QMessageBox::StandardButton sb;
      Answer a;
    };
    std::vector<B> buttons;
    switch (r.buttons) {
      case Buttons::Ok: buttons = {{QMessageBox::Ok, Answer::Ok}}; break;
      case Buttons::OkCancel: buttons = {{QMessageBox::Ok, Answer::Ok}, {QMessageBox::Cancel, Answer::Cancel}}; break;
      case Buttons::YesNo: buttons = {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}}; break;
      case Buttons::YesNoCancel:
        buttons = {{QMessageBox::Yes, Answer::Yes},
                   {QMessageBox::No, Answer::No},
                   {QMessageBox::Cancel, Answer::Cancel}};
        break;
      case Buttons::RetryCancel:
        buttons = {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}};
        break;
      case Buttons::AbortRetryIgnore:
        buttons = {{QMessageBox::Abort, Answer::Abort},
                   {QMessageBox::Retry, Answer::Retry},
                   {QMessageBox::Ignore, Answer::Ignore}};
        break;
    }
    QMessageBox::StandardButtons all;
    for (const B& b : buttons) all |= b.sb;
    box.setStandardButtons(all);
    // The index counts in table order: 1 with YesNoCancel selects No. An index outside the table
    // leaves the choice of default to Qt.
    if (r.defaultButton >= 0 && r.defaultButton < static_cast<int>(buttons.size()))
      box.setDefaultButton(buttons[static_cast<size_t>(r.defaultButton)].sb);
    // For standard buttons exec() returns the StandardButton value, which the loop below looks up
    // in the table.
    const int res = box.exec();
    for (const B& b : buttons)
      if (res == b.sb) return b.a;
    // Closed with the window's close button: the cancelling answer.
    if (r.buttons == Buttons::YesNo) return Answer::No;
    if (r.buttons == Buttons::Ok) return Answer::Ok;
    // This also covers AbortRetryIgnore, whose own buttons never give Cancel.
    return Answer::Cancel;
  }

  void Beep() override { QApplication::beep(); }

  std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& def) override {
    bool ok = false;
    const QString s = QInputDialog::getText(Parent(), TitleOr(title), prompt, QLineEdit::Normal, def, &ok);
    // The flag, not the text, tells cancelling apart, so an accepted empty entry is returned as an
    // empty string.
    if (!ok) return std::nullopt;
    return s;
  }

  std::optional<QString> PasswordBox(const QString& prompt, const QString& title, const QString& def) override {
    bool ok = false;
    // Besides masking the text, the hints ask input methods not to store it or offer predictions
    // from it.
    const QString s =
        QInputDialog::getText(Parent(), TitleOr(title), prompt, QLineEdit::Password, def, &ok, Qt::WindowFlags(),
                              Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    if (!ok) return std::nullopt;
    return s;
  }

  QString OpenFileName(const QString& title, const QString& start, const QString& filter) override {
    return QFileDialog::getOpenFileName(Parent(), title, start, filter);
  }

  QString SaveFileName(const QString& title, const QString& proposed, const QString& filter,
                       bool askBeforeOverwrite) override {
    // Qt asks before overwriting by default, so the option has to be set to silence it.
    return QFileDialog::getSaveFileName(Parent(), title, proposed, filter, nullptr,
                                        askBeforeOverwrite ? QFileDialog::Options()
                                                           : QFileDialog::DontConfirmOverwrite);
  }

  bool PrintDialog(QPrinter& printer, const QString& title) override {
    // The dialog works on the caller's printer object, which carries the accepted choices
    // afterwards.
    QPrintDialog dlg(&printer, Parent());
    if (!title.isEmpty()) dlg.setWindowTitle(title);
    return dlg.exec() == QDialog::Accepted;
  }

  bool OpenDocument(const QString& target) override {
    // An existing relative name or anything starting with a slash is taken as a file, so a "#" in
    // "/tmp/a#1.txt" stays part of the name. Other text is parsed as a URL.
    const QUrl url = QFileInfo::exists(target) || target.startsWith('/') ? QUrl::fromLocalFile(target) : QUrl(target);
    return QDesktopServices::openUrl(url);
  }

  bool StartProgram(const QString& program, const QStringList& args, const QString& folder) override {
    return QProcess::startDetached(program, args, folder);
  }
};

}  // namespace

UiServices& QtUi() {
  // Created on the first call and kept until the program exits, so the pointer stored by
  // InstallQtUi() stays valid while the program runs.
  static QtUiServices qt;
  return qt;
}

void InstallQtUi() { SetDefaultUi(&QtUi()); }

// The widget is not owned; passing null returns to the active window.
void SetDialogParent(QWidget* w) { g_parent = w; }

}  // namespace qz
