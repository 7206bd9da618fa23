#include "platform/GbkText.h"

#include "platform/AtomicFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace qz {
namespace {

// iconv descriptor for one direction; opened once per call (cheap compared with file I/O).
struct Iconv {
  iconv_t cd;
  Iconv(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Iconv() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

// Decodes bytes that hold multi-byte characters through iconv, appending to `out`.
void DecodeWithIconv(Iconv& cv, const char* bytes, size_t size, QString& out, QByteArray& buf) {
  char* in = const_cast<char*>(bytes);
  size_t inLeft = size;
  if (buf.size() < static_cast<qsizetype>(size) * 2 + 16) buf.resize(static_cast<qsizetype>(size) * 2 + 16);
  while (inLeft > 0) {
    char* outp = buf.data();
    size_t outLeft = static_cast<size_t>(buf.size());
    const size_t r = iconv(cv.cd, &in, &inLeft, &outp, &outLeft);
    const qsizetype produced = buf.size() - static_cast<qsizetype>(outLeft);
    out.append(reinterpret_cast<const QChar*>(buf.constData()), produced / 2);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: one bad byte becomes a replacement character; go on after it.
      out.append(QChar(0xFFFD));
      ++in;
      --inLeft;
      iconv(cv.cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
}

}  // namespace

QString DecodeGbk(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  Iconv cv("UTF-16LE", "GBK");
  if (!cv.ok()) return QString::fromLatin1(bytes);
  QString out;
  out.reserve(bytes.size());
  QByteArray buf;
  const char* p = bytes.constData();
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  // Bytes below 0x80 are single ASCII characters in GBK; only the runs of multi-byte characters
  // (a byte of 0x80 or more and the byte after it) need the converter.
  while (i < n) {
    qsizetype j = i;
    while (j < n && static_cast<unsigned char>(p[j]) < 0x80) ++j;
    if (j > i) out.append(QLatin1StringView(p + i, j - i));
    i = j;
    while (j < n && static_cast<unsigned char>(p[j]) >= 0x80) j += 2;
    if (j > n) j = n;
    if (j > i) DecodeWithIconv(cv, p + i, static_cast<size_t>(j - i), out, buf);
    i = j;
  }
  return out;
}

QByteArray EncodeGbk(const QString& text) {
  if (text.isEmpty()) return {};
  // Plain ASCII text is the same bytes in GBK and needs no converter.
  if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) return text.toLatin1();
  Iconv cv("GBK", "UTF-16LE");
  if (!cv.ok()) return text.toLatin1();
  QByteArray out;
  out.reserve(text.size() * 2);
  const QByteArray src(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  char* in = const_cast<char*>(src.constData());
  size_t inLeft = static_cast<size_t>(src.size());
  QByteArray buf(src.size() + 16, '\0');
  while (inLeft > 0) {
    char* outp = buf.data();
    size_t outLeft = static_cast<size_t>(buf.size());
    const size_t r = iconv(cv.cd, &in, &inLeft, &outp, &outLeft);
    out.append(buf.constData(), buf.size() - static_cast<qsizetype>(outLeft));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // A character GBK cannot hold (or a lone surrogate): write "?" and skip the whole character.
      out.append('?');
      const char16_t u =
          static_cast<char16_t>(static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8));
      size_t skip = 2;
      if (u >= 0xD800 && u <= 0xDBFF && inLeft >= 4) skip = 4;
      if (skip > inLeft) skip = inLeft;
      in += skip;
      inLeft -= skip;
      iconv(cv.cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

QStringList SplitLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c == '\r' || c == '\n') {
      lines << text.mid(start, i - start);
      if (c == '\r' && i + 1 < n && text.at(i + 1) == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < n) lines << text.mid(start);
  return lines;
}

bool ReadGbkFile(const QString& path, QString* text) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  *text = DecodeGbk(f.readAll());
  return true;
}

bool ReadGbkLines(const QString& path, QStringList* lines) {
  QString text;
  if (!ReadGbkFile(path, &text)) return false;
  *lines = SplitLines(text);
  return true;
}

FileWriteResult WriteGbkLines(const QString& path, const QStringList& lines) {
  QString all;
  for (const QString& l : lines) {
    all += l;
    all += QStringLiteral("\r\n");
  }
  return WriteGbkText(path, all);
}

FileWriteResult WriteGbkText(const QString& path, const QString& text) {
  return WriteFileAtomically(path, EncodeGbk(text));
}

QString CutToGbkBytes(const QString& text, int maxBytes) {
  if (EncodeGbk(text).size() <= maxBytes) return text;
  QString out;
  int used = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    const QString ch = text.mid(i, len);
    const int b = static_cast<int>(EncodeGbk(ch).size());
    if (used + b > maxBytes) break;
    out += ch;
    used += b;
    i += len - 1;
  }
  return out;
}

}  // namespace qz
