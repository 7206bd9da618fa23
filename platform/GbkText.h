#pragma once
// The system's text files are GBK with CR LF line ends.
//
// Reading never fails on bad bytes: an invalid or truncated sequence becomes U+FFFD and decoding
// goes on. Writing turns characters GBK cannot hold into "?".
#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qz {

QString DecodeGbk(const QByteArray& bytes);
QByteArray EncodeGbk(const QString& text);

// Splits decoded text into lines; CR LF, a bare LF and a bare CR all end a line. A last line
// without an end is kept; the empty piece after a final line end is not.
QStringList SplitLines(const QString& text);

// Reads a whole GBK file. Returns false when the file cannot be opened.
[[nodiscard]] bool ReadGbkFile(const QString& path, QString* text);
[[nodiscard]] bool ReadGbkLines(const QString& path, QStringList* lines);

// Writes the lines as GBK, each followed by CR LF, through a temporary file renamed over the target;
// the result names the failed step's error.
[[nodiscard]] FileWriteResult WriteGbkLines(const QString& path, const QStringList& lines);
// Writes text as GBK unchanged (the caller puts in the CR LF line ends), atomically.
[[nodiscard]] FileWriteResult WriteGbkText(const QString& path, const QString& text);

// Cuts `text` so that its GBK form has at most `maxBytes` bytes, never splitting a character.
QString CutToGbkBytes(const QString& text, int maxBytes);

}  // namespace qz
