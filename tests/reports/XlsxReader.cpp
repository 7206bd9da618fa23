/*
 * Runs unzip once per part and stream-parses the XML it prints. Styles come first because a cell
 * carries only an index into the cell formats, then shared strings because a cell may hold only an
 * index into those too; the sheet is read last and resolves both on the way. A workbook without
 * styles or sheet1 fails with a message, while one without shared strings reads on with an empty
 * list.
 */
#include "tests/reports/XlsxReader.h"

#include <QProcess>
#include <QVector>
#include <QXmlStreamReader>

namespace qz::testing {
namespace {

// With -p unzip prints the part to standard output. A part that is not in the archive gives a
// non-zero exit code, so *ok turns false.
QByteArray Part(const QString& path, const QString& part, bool* ok) {
  QProcess unzip;
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, part});
  *ok = unzip.waitForFinished(30000) && unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
  return unzip.readAllStandardOutput();
}

struct Font {
  double size = 11;
  bool bold = false;
};
struct Xf {
  int font = 0;
  int numFmt = 0;
  QString align;
};

}  // namespace

bool ReadXlsx(const QString& path, XlsxSheet* sheet, QString* error) {
  bool ok = false;
  const QByteArray styles = Part(path, QStringLiteral("xl/styles.xml"), &ok);
  if (!ok) {
    if (error) *error = QStringLiteral("no styles in ") + path;
    return false;
  }
  // Format 0 is built in and needs no numFmt element. Another id that the styles do not declare is
  // reported as its number in text, such as "2".
  QMap<int, QString> formats{{0, QStringLiteral("General")}};
  QVector<Font> fonts;
  QVector<Xf> xfs;
  {
    QXmlStreamReader x(styles);
    // The styles part may also hold xf elements under cellStyleXfs; counting those would shift the
    // indexes that cells refer to.
    bool inCellXfs = false;
    while (!x.atEnd()) {
      x.readNext();
      const auto name = x.name();
      if (x.isStartElement()) {
        const auto a = x.attributes();
        if (name == u"numFmt") formats[a.value("numFmtId").toInt()] = a.value("formatCode").toString();
        if (name == u"font") fonts.append(Font{});
        if (name == u"sz" && !fonts.isEmpty()) fonts.last().size = a.value("val").toDouble();
        if (name == u"b" && !fonts.isEmpty()) fonts.last().bold = true;
        if (name == u"cellXfs") inCellXfs = true;
        if (name == u"xf" && inCellXfs) xfs.append(Xf{a.value("fontId").toInt(), a.value("numFmtId").toInt(), {}});
        if (name == u"alignment" && inCellXfs && !xfs.isEmpty()) xfs.last().align = a.value("horizontal").toString();
      } else if (x.isEndElement() && name == u"cellXfs") {
        inCellXfs = false;
      }
    }
  }
  QStringList shared;
  {
    bool haveShared = false;
    const QByteArray sst = Part(path, QStringLiteral("xl/sharedStrings.xml"), &haveShared);
    QXmlStreamReader x(sst);
    while (haveShared && !x.atEnd()) {
      x.readNext();
      if (x.isStartElement() && x.name() == u"si") shared << QString();
      // A string with mixed formatting has one t per run; joining them keeps one entry per si, as
      // the cell indexes expect.
      if (x.isStartElement() && x.name() == u"t" && !shared.isEmpty()) shared.last() += x.readElementText();
    }
  }
  const QByteArray xml = Part(path, QStringLiteral("xl/worksheets/sheet1.xml"), &ok);
  if (!ok) {
    if (error) *error = QStringLiteral("no sheet1 in ") + path;
    return false;
  }
  QXmlStreamReader x(xml);
  QString ref, type;
  XlsxCell cell;
  while (!x.atEnd()) {
    x.readNext();
    const auto name = x.name();
    if (x.isStartElement()) {
      const auto a = x.attributes();
      if (name == u"row") sheet->rows << a.value("r").toString();
      if (name == u"col") sheet->columnWidths[a.value("min").toInt()] = a.value("width").toDouble();
      if (name == u"mergeCell") sheet->merges << a.value("ref").toString();
      if (name == u"c") {
        ref = a.value("r").toString();
        type = a.value("t").toString();
        cell = XlsxCell{};
        const int s = a.value("s").toInt();
        // A cell without s reads as style 0. An index past the list falls back to font 0 and
        // format 0.
        const Xf xf = s < xfs.size() ? xfs[s] : Xf{};
        const Font font = xf.font < fonts.size() ? fonts[xf.font] : Font{};
        cell.fontSize = font.size;
        cell.bold = font.bold;
        cell.align = xf.align;
        cell.numberFormat = formats.value(xf.numFmt, QString::number(xf.numFmt));
      }
      if (name == u"f") cell.isFormula = true;
      if (name == u"v") {
        const QString v = x.readElementText();
        // A cell without a type is a number by default in this format.
        cell.isNumber = type.isEmpty() || type == u"n";
        cell.text = type == u"s" ? shared.value(v.toInt()) : v;
      }
      if (name == u"t" && type == u"inlineStr") cell.text += x.readElementText();
    } else if (x.isEndElement() && name == u"c") {
      // Stored at the end tag, once the value and formula mark are gathered.
      sheet->cells[ref] = cell;
    }
  }
  // Cells read before the error stay in *sheet.
  if (x.hasError()) {
    if (error) *error = x.errorString();
    return false;
  }
  return true;
}

}  // namespace qz::testing
