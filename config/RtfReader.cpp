/*
 * Turns rich-text bytes into paragraphs of evenly formatted runs in a single forward pass. Braces
 * save and restore the formatting state, backslashes lead to control words and escapes, and other
 * bytes collect in a buffer until the format changes, a break comes or the input ends. The buffer
 * has to be flushed before anything else is added to the document, or text would come out of
 * order. Damaged input is read as far as it makes sense.
 */
#include "config/RtfReader.h"

#include "platform/GbkText.h"

#include <QFile>

#include <algorithm>
#include <climits>

namespace qz {
namespace {

// TextByte compares whole formats to decide when buffered bytes must be flushed. A field added
// here must also be copied into the run by Append.
struct CharFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int halfPoints = 24;
  int colorIndex = 0;
  friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

// Where a group's text goes: into the document, nowhere, or to the colour table, where just the
// semicolons count.
enum class Dest { Text, Skip, ColorTable };

struct GroupState {
  CharFormat fmt;
  RtfParagraph::Align align = RtfParagraph::Align::Left;
  int uc = 1;
  Dest dest = Dest::Text;
};

constexpr int kMaxWordLetters = 32;
// Ten digits fit easily into a long long, so Control can add them up first and clamp to int
// afterwards.
constexpr int kMaxParamDigits = 10;
constexpr int kMinHalfPoints = 2;
constexpr int kMaxHalfPoints = 400;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Groups whose content is never text of the document.
bool IsSkippedDestination(const QByteArray& w) {
  static const char* const kSkipped[] = {"fonttbl",
                                         "stylesheet",
                                         "info",
                                         "pict",
                                         "header",
                                         "headerl",
                                         "headerr",
                                         "headerf",
                                         "footer",
                                         "footerl",
                                         "footerr",
                                         "footerf",
                                         "object",
                                         "fldinst",
                                         "listtable",
                                         "listoverridetable",
                                         "rsidtbl",
                                         "generator",
                                         "xmlnstbl",
                                         "themedata",
                                         "colorschememapping",
                                         "latentstyles",
                                         "datastore",
                                         "filetbl",
                                         "revtbl",
                                         "bkmkstart",
                                         "bkmkend",
                                         "footnote",
                                         "annotation"};
  for (const char* s : kSkipped) {
    if (w == s) return true;
  }
  return false;
}

// Good for one Run: position, stack and colours are not reset. It refers to the caller's bytes,
// which must outlive it.
class Reader {
 public:
  explicit Reader(const QByteArray& in) : in_(in) {}

  RtfDocument Run() {
    RtfDocument doc;
    // The position does not move here, so Step reads the opening brace again and saves the
    // outermost state; the end of the document is recognised by that state being taken off.
    const QByteArray head = in_.left(5);
    if (head != "{\\rtf") return doc;
    doc.isRtf = true;
    doc_ = &doc;
    // Append and SetAlign use the last paragraph without a check, so one must exist from the
    // start.
    doc.paragraphs.emplace_back();
    while (pos_ < in_.size() && !ended_) Step();
    // Closing a group does not flush, so the last text of the document may still be waiting here.
    Flush();
    // A final \par opens a paragraph that gets no text. One such is dropped: "a\par" gives one
    // paragraph, "a\par\par" gives two.
    if (!doc.paragraphs.empty() && doc.paragraphs.back().runs.empty()) doc.paragraphs.pop_back();
    doc_ = nullptr;
    return doc;
  }

 private:
  void Step() {
    const char c = in_.at(pos_++);
    switch (c) {
      case '{': OpenGroup(); break;
      case '}': CloseGroup(); break;
      case '\\': Control(); break;
      case '\r':
      case '\n': break;
      case '\t': Text(QStringLiteral("\t")); break;
      default:
        // Without the cast, a signed char would make GBK bytes from 0x80 up negative, and they
        // would be dropped as control characters.
        if (static_cast<unsigned char>(c) < 0x20) break;
        TextByte(c);
        break;
    }
  }

  void OpenGroup() {
    skip_ = 0;
    if (static_cast<int>(stack_.size()) >= kRtfMaxDepth) {
      // Braces beyond the limit are counted and not saved, so that the matching closing braces
      // take nothing off the stack.
      ++overflow_;
      return;
    }
    stack_.push_back(state_);
  }

  void CloseGroup() {
    skip_ = 0;
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    // A last colour without its semicolon still enters the table.
    if (state_.dest == Dest::ColorTable && colorSet_) EndColor();
    if (stack_.empty()) {
      ended_ = true;
      return;
    }
    // Buffered text is unaffected, since pendingFmt_ holds the format it was read with.
    state_ = stack_.back();
    stack_.pop_back();
    // The outermost group closed: the document ends.
    if (stack_.empty()) ended_ = true;
  }

  void Control() {
    if (pos_ >= in_.size()) return;
    const char c = in_.at(pos_);
    if (IsLetter(c)) {
      QByteArray word;
      while (pos_ < in_.size() && IsLetter(in_.at(pos_)) && word.size() < kMaxWordLetters) word += in_.at(pos_++);
      while (pos_ < in_.size() && IsLetter(in_.at(pos_))) ++pos_;  // an overlong word is cut
      bool hasParam = false;
      bool negative = false;
      long long param = 0;
      // The minus belongs to the word only when a digit follows; in "\b-" it stays text.
      if (pos_ < in_.size() && in_.at(pos_) == '-' && pos_ + 1 < in_.size() && IsDigit(in_.at(pos_ + 1))) {
        negative = true;
        ++pos_;
      }
      int digits = 0;
      while (pos_ < in_.size() && IsDigit(in_.at(pos_))) {
        // Further digits are consumed but not added, so they neither overflow the number nor turn
        // up as text.
        if (digits++ < kMaxParamDigits) param = param * 10 + (in_.at(pos_) - '0');
        hasParam = true;
        ++pos_;
      }
      // One space ends the control word and is swallowed; a second one is text.
      if (pos_ < in_.size() && in_.at(pos_) == ' ') ++pos_;
      if (negative) param = -param;
      param = std::clamp<long long>(param, INT_MIN, INT_MAX);
      Word(word, hasParam, static_cast<int>(param));
      return;
    }
    ++pos_;
    switch (c) {
      case '\'': {
        if (pos_ + 1 < in_.size()) {
          const int hi = HexValue(in_.at(pos_)), lo = HexValue(in_.at(pos_ + 1));
          // Both characters are consumed even if they are no hex digits, and then give no text.
          pos_ += 2;
          // Going through the byte buffer lets two escapes form one character: \'d6\'d0 is decoded
          // together as "中".
          if (hi >= 0 && lo >= 0) TextByte(static_cast<char>(hi * 16 + lo));
        } else {
          pos_ = in_.size();
        }
        break;
      }
      case '\\':
      case '{':
      case '}': TextByte(c); break;
      case '~': Text(QString(QChar(0x00A0))); break;
      case '_': Text(QStringLiteral("-")); break;
      case '*':
        // The rest of the group is skipped until its brace restores the state. In groups nested
        // too deep, state_ belongs to the parent still open, so it must not change.
        if (overflow_ == 0) state_.dest = Dest::Skip;
        break;
      case '\r':
      case '\n': Paragraph(); break;
      default: break;  // \- (optional hyphen) and symbols this reader does not know
    }
  }

  void Word(const QByteArray& w, bool hasParam, int n) {
    // Inside groups nested too deep only the text and its breaks are read.
    if (overflow_ > 0 && w != "par" && w != "line" && w != "tab" && w != "u") return;
    // Groups nested inside inherit the skipping, because OpenGroup leaves the current state in
    // force.
    if (IsSkippedDestination(w)) {
      state_.dest = Dest::Skip;
      return;
    }
    if (w == "colortbl") {
      state_.dest = Dest::ColorTable;
      colors_.clear();
      red_ = green_ = blue_ = 0;
      colorSet_ = false;
      return;
    }
    if (state_.dest == Dest::ColorTable) {
      int* part = w == "red" ? &red_ : w == "green" ? &green_ : w == "blue" ? &blue_ : nullptr;
      if (part) {
        *part = std::clamp(n, 0, 255);
        colorSet_ = true;
      }
      return;
    }
    if (w == "bin") {
      // Binary data: skipped whole.
      const qsizetype len = hasParam ? std::max(0, n) : 0;
      // The bytes may contain braces or backslashes, which would upset the group count if read.
      // This works inside skipped pictures too, and a length past the end stops at the end.
      pos_ = std::min<qsizetype>(in_.size(), pos_ + len);
      return;
    }
    CharFormat& f = state_.fmt;
    // A switch without a number turns on: \b and \b1 set bold, \b0 clears it.
    const bool on = !hasParam || n != 0;
    if (w == "par")
      Paragraph();
    else if (w == "line")
      Text(QStringLiteral("\n"));
    else if (w == "tab")
      Text(QStringLiteral("\t"));
    else if (w == "pard" || w == "ql")
      SetAlign(RtfParagraph::Align::Left);
    else if (w == "qc")
      SetAlign(RtfParagraph::Align::Centre);
    else if (w == "qr")
      SetAlign(RtfParagraph::Align::Right);
    else if (w == "plain")
      f = CharFormat{};
    else if (w == "b")
      f.bold = on;
    else if (w == "i")
      f.italic = on;
    else if (w == "ul")
      f.underline = on;
    else if (w == "ulnone")
      f.underline = false;
    else if (w == "fs")
      f.halfPoints = hasParam ? std::clamp(n, kMinHalfPoints, kMaxHalfPoints) : 24;
    else if (w == "cf")
      f.colorIndex = hasParam ? std::max(0, n) : 0;
    else if (w == "uc")
      state_.uc = hasParam ? std::clamp(n, 0, 8) : 1;
    else if (w == "u" && hasParam) {
      const int code = n < 0 ? n + 65536 : n;
      if (code >= 0 && code <= 0xFFFF) Text(QString(QChar(static_cast<char16_t>(code))));
      skip_ = state_.uc;
    }
  }

  void SetAlign(RtfParagraph::Align a) {
    state_.align = a;
    // Alignment belongs to the whole paragraph, so it also applies to text already read in it; the
    // state carries it on to the next one.
    if (state_.dest == Dest::Text) doc_->paragraphs.back().align = a;
  }

  // An entry without colour values becomes an invalid colour, meaning the default. The usual
  // leading semicolon thus takes index 0, and the first real colour gets index 1.
  void EndColor() {
    if (colorSet_)
      colors_.push_back(QColor(red_, green_, blue_));
    else
      colors_.push_back(QColor());
    red_ = green_ = blue_ = 0;
    colorSet_ = false;
  }

  void TextByte(char c) {
    // Checked ahead of the destination, so that fallback bytes are used up wherever they stand.
    if (skip_ > 0) {
      --skip_;
      return;
    }
    if (state_.dest == Dest::ColorTable) {
      if (c == ';') EndColor();
      return;
    }
    if (state_.dest != Dest::Text) return;
    // Bytes of one format stay together, which keeps both halves of a GBK character in one
    // decoding.
    if (!(pendingFmt_ == state_.fmt)) Flush();
    pendingFmt_ = state_.fmt;
    pending_ += c;
  }

  void Text(const QString& t) {
    if (state_.dest != Dest::Text) return;
    // Bytes read earlier come before this text and must be added first.
    Flush();
    Append(t, state_.fmt);
  }

  void Paragraph() {
    if (state_.dest != Dest::Text) return;
    Flush();
    doc_->paragraphs.emplace_back();
    doc_->paragraphs.back().align = state_.align;
  }

  void Flush() {
    if (pending_.isEmpty()) return;
    const QString text = DecodeGbk(pending_);
    pending_.clear();
    // The current format may already have moved on, so the one stored with the bytes is used.
    Append(text, pendingFmt_);
  }

  void Append(const QString& raw, const CharFormat& f) {
    QString text;
    text.reserve(raw.size());
    for (QChar ch : raw) {
      if (ch.unicode() < 0x20 && ch != u'\t' && ch != u'\n') continue;
      text += ch;
    }
    if (text.isEmpty()) return;
    RtfRun run;
    run.bold = f.bold;
    run.italic = f.italic;
    run.underline = f.underline;
    run.halfPoints = f.halfPoints;
    // Index 0 and indexes beyond the table leave the colour invalid, so the default text colour
    // applies.
    if (f.colorIndex > 0 && f.colorIndex < static_cast<int>(colors_.size())) run.color = colors_[f.colorIndex];
    std::vector<RtfRun>& runs = doc_->paragraphs.back().runs;
    if (!runs.empty()) {
      RtfRun& last = runs.back();
      RtfRun probe = run;
      probe.text = last.text;
      if (probe == last) {
        last.text += text;
        return;
      }
    }
    run.text = text;
    runs.push_back(std::move(run));
  }

  const QByteArray& in_;
  qsizetype pos_ = 0;
  bool ended_ = false;
  RtfDocument* doc_ = nullptr;
  GroupState state_;
  std::vector<GroupState> stack_;
  int overflow_ = 0;
  int skip_ = 0;
  QByteArray pending_;
  CharFormat pendingFmt_;
  std::vector<QColor> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorSet_ = false;
};

}  // namespace

QString RtfParagraph::Text() const {
  QString t;
  for (const RtfRun& r : runs) t += r.text;
  return t;
}

QString RtfDocument::PlainText() const {
  QStringList lines;
  // An empty paragraph adds an empty line.
  for (const RtfParagraph& p : paragraphs) lines << p.Text();
  return lines.join(QLatin1Char('\n'));
}

RtfDocument ReadRtf(const QByteArray& bytes) { return Reader(bytes).Run(); }

bool ReadRtfFile(const QString& path, RtfDocument* doc) {
  QFile f(path);
  // The caller's document stays untouched when the file cannot be opened, but is replaced when the
  // file is no rich text.
  if (!f.open(QIODevice::ReadOnly)) return false;
  *doc = ReadRtf(f.readAll());
  return doc->isRtf;
}

}  // namespace qz
