/*
 * Reads a rich-text help file once, in the dialog's constructor, and replays its paragraphs and
 * runs through a text cursor into a read-only box. The dialog lives on the stack of its opening
 * function for the length of exec(), so the file is read anew at every opening. Placing the window
 * waits for the show event.
 */
#include "config/ui/Frm_Set2EquipmentByHand.h"

#include "config/RtfReader.h"
#include "platform/ui/Controls.h"
#include "platform/Paths.h"
#include "platform/Twips.h"

#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace qz {
namespace {
constexpr int kWidth = 13530;
constexpr int kHeight = 8340;

// Puts the document into the box as formatted text (never parsed as markup).
void Show(QTextEdit* box, const RtfDocument& doc) {
  box->clear();
  QTextCursor c(box->document());
  bool first = true;
  for (const RtfParagraph& p : doc.paragraphs) {
    QTextBlockFormat block;
    block.setAlignment(p.align == RtfParagraph::Align::Centre  ? Qt::AlignHCenter
                       : p.align == RtfParagraph::Align::Right ? Qt::AlignRight
                                                               : Qt::AlignLeft);
    // A cleared document still holds one empty block. The first paragraph formats that block;
    // inserting one for it too would leave a blank line on top.
    if (first) {
      c.setBlockFormat(block);
      first = false;
    } else {
      c.insertBlock(block);
    }
    for (const RtfRun& r : p.runs) {
      QTextCharFormat f;
      f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
      f.setFontItalic(r.italic);
      f.setFontUnderline(r.underline);
      // Sizes arrive in half points: 21 becomes 10.5 pt.
      f.setFontPointSize(r.halfPoints / 2.0);
      if (r.color.isValid()) f.setForeground(r.color);
      QString text = r.text;
      // insertText starts a new block at a newline. A line separator breaks the line but keeps the
      // run inside its paragraph.
      text.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
      c.insertText(text, f);
    }
  }
  box->moveCursor(QTextCursor::Start);
}
}  // namespace

Frm_Set2EquipmentByHand::Frm_Set2EquipmentByHand(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Frm_Set2EquipmentByHand"));
  setWindowTitle(QStringLiteral("如何通过ＱＺ设备上的按键，来进行设备参数的设置："));
  resize(Tw(kWidth), Tw(kHeight));

  RichTextBox1 = new QTextEdit(this);
  RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
  RichTextBox1->setReadOnly(true);
  RichTextBox1->setAcceptRichText(false);
  // The box ends at 120 + 7200 = 7320 and the button starts at 8340 - 900 = 7440, so a change to
  // either height must keep this gap.
  RichTextBox1->setGeometry(Tw(120), Tw(120), Tw(kWidth - 360), Tw(kHeight - 1140));
  Cmd_Exit =
      MakeButton(this, QStringLiteral("Cmd_Exit"), QStringLiteral("退 出"), kWidth - 1800, kHeight - 900, 1440, 450);
  connect(Cmd_Exit, &QPushButton::clicked, this, [this] { accept(); });

  RtfDocument doc;
  if (ReadRtfFile(FindFileIgnoringCase(AppPath(), kKeypadHelpFile), &doc)) Show(RichTextBox1, doc);
}

void Frm_Set2EquipmentByHand::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentreOnScreen(this, CentreOver::FreeArea, CentreBox::InsideSizeAtFrame);
}

void OpenKeypadHelp(QWidget* parent) {
  Frm_Set2EquipmentByHand help(parent);
  help.exec();
}

}  // namespace qz
