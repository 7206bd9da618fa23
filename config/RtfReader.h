#pragma once
// A reader for the small part of the rich-text format that the shipped keypad help uses: groups,
// the font and colour tables, paragraphs (\par, \pard, \qc, \ql, \qr), line breaks and tabs,
// bold, italic, underline, font size and colour (\b \i \ul \fs \cf \plain), GBK text as raw bytes
// or \'hh escapes, \uN with its \ucN fallback, and the escaped characters \\ \{ \} \~.
// Everything else is skipped: unknown control words, ignorable destinations ({\*...}), pictures,
// headers, the information group and binary data. The reader never fails on bad input; it reads
// what it understands.
#include <QByteArray>
#include <QColor>
#include <QString>

#include <vector>

namespace qz {

struct RtfRun {
  QString text;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int halfPoints = 24;  // \fs: font size in half points
  QColor color;         // invalid: the default text colour
  friend bool operator==(const RtfRun&, const RtfRun&) = default;
};

struct RtfParagraph {
  enum class Align { Left, Centre, Right };
  Align align = Align::Left;
  std::vector<RtfRun> runs;
  QString Text() const;
};

struct RtfDocument {
  bool isRtf = false;  // the bytes begin with "{\rtf"
  std::vector<RtfParagraph> paragraphs;
  // The text, paragraphs joined by "\n"; a \line inside a paragraph is "\n" as well.
  QString PlainText() const;
};

// Groups nested deeper than this are read as text of their parent, without their formatting.
inline constexpr int kRtfMaxDepth = 100;

RtfDocument ReadRtf(const QByteArray& bytes);

// Reads the file; false when it cannot be opened or is no rich text.
[[nodiscard]] bool ReadRtfFile(const QString& path, RtfDocument* doc);

}  // namespace qz
