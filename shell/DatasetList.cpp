/*
 * Turns the dataset files of the data folder into sorted rows of column texts. CollectDatasets
 * lists the files, cuts their times to the minute, sorts them and then has each name decoded into
 * the texts that SortRows later compares. A header click runs through NextSort, which reads the
 * stored tag with ParseSortTag; SortTag turns the result back into text. RewriteFileList copies
 * finished rows into the template's table and feeds nothing back into them.
 */
#include "shell/DatasetList.h"

#include "device/DatasetFile.h"
#include "platform/Database.h"
#include "platform/LeadingNumber.h"
#include "platform/Paths.h"

#include <QFileInfo>

#include <algorithm>

namespace qz {
namespace {

const QString kPattern = QStringLiteral("Sn_*.mdb");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The digits of `text` from 1-based position `from`, `count` of them; empty unless all are digits.
QString Digits(const QString& text, int from, int count) {
  // A name that ends too early yields a shorter part, which the size check rejects, so callers can
  // cut a non-empty result at fixed offsets.
  const QString part = text.mid(from - 1, count);
  if (part.size() != count) return {};
  for (const QChar c : part)
    if (c < '0' || c > '9') return {};
  return part;
}

// "yyyy-mm-dd hh:nn:ss" of the given fields, or empty when they do not form a valid time.
QString TimeText(int year, int month, int day, int hour, int minute) {
  const QDate d(year, month, day);
  const QTime t(hour, minute, 0);
  // February 30 or hour 24 ends here as an empty text; nothing is rolled over to the next day.
  if (!d.isValid() || !t.isValid()) return {};
  return QDateTime(d, t).toString(kTimeFormat);
}

// Ten digits yyyymmddhh (start of an SD read-out) from position `from`.
QString HourStamp(const QString& name, int from) {
  const QString s = Digits(name, from, 10);
  if (s.isEmpty()) return {};
  // 2024031508 becomes 2024-03-15 08:00:00; the stamp has no minutes, so 0 is passed.
  return TimeText(s.mid(0, 4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt(), s.mid(8, 2).toInt(), 0);
}

// Ten digits yymmddhhnn (a transfer unit's stamp, year 20yy) from position `from`.
QString ShortYearStamp(const QString& name, int from) {
  const QString s = Digits(name, from, 10);
  if (s.isEmpty()) return {};
  // 2403150830 becomes 2024-03-15 08:30:00.
  return TimeText(2000 + s.mid(0, 2).toInt(), s.mid(2, 2).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt(),
                  s.mid(8, 2).toInt());
}

// Twelve digits yyyymmddhhnn (the older direct download) from position `from`.
QString MinuteStamp(const QString& name, int from) {
  const QString s = Digits(name, from, 12);
  if (s.isEmpty()) return {};
  return TimeText(s.mid(0, 4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt(), s.mid(8, 2).toInt(),
                  s.mid(10, 2).toInt());
}

QDateTime ToMinute(const QDateTime& t) {
  if (!t.isValid()) return t;
  // Dropping the seconds makes files of the same minute compare equal, which lets the stable sort
  // in CollectDatasets keep their listing order.
  return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
}

}  // namespace

const std::array<QString, kListColumns>& ListHeaders() {
  static const std::array<QString, kListColumns> h = {QStringLiteral("设备名称"), QStringLiteral("开始记录时间"),
                                                      QStringLiteral("数据上传/转存时间"), QStringLiteral("来源"),
                                                      QStringLiteral("数据刷新")};
  return h;
}

const std::array<int, kListColumns>& ListColumnWidths() {
  static const std::array<int, kListColumns> w = {2000, 2000, 2000, 800, 1200};
  return w;
}

QString ChannelColumnText(const QString& fileName) {
  // For a name ending in "08.mdb", right(6) is "08.mdb" and left(2) is "08"; the number 8 then
  // gives "QZ8,0.1℃", without the leading zero.
  const double nn = LeadingNumber(fileName.right(6).left(2));
  if (nn < 1 || nn > 32) return QStringLiteral("-");
  return QStringLiteral("QZ%1,0.1℃").arg(static_cast<int>(nn));
}

ListColumns DecodeDatasetName(const QString& fileName, const QDateTime& modified) {
  const QString upper = fileName.toUpper();
  const QString fileTime = modified.isValid() ? ToMinute(modified).toString(kTimeFormat) : QString();
  ListColumns c;
  c[0] = QStringLiteral("设备") + DeviceNameFromFile(fileName);
  // The markers are looked for anywhere in the name and the first match wins, so a name holding
  // both XJ and SD counts as XJ. Changing the order of these tests changes how such names are
  // shown.
  if (upper.contains(QLatin1String("XJ"))) {
    c[1] = QStringLiteral("<数据转存>");
    c[2] = ShortYearStamp(fileName, 15);
    c[3] = QStringLiteral("XJ设备");
  } else if (upper.contains(QLatin1String("SD"))) {
    c[1] = HourStamp(fileName, 15);
    c[2] = fileTime;
    c[3] = QStringLiteral("QZ-SD");
  } else if (upper.contains(QLatin1String("SM"))) {
    c[1] = QStringLiteral("<短信数据>");
    c[2] = QStringLiteral("-");
    c[3] = QStringLiteral("GSM短信");
  } else {
    // Without a marker the digits are expected two positions earlier than in the XJ and SD names.
    c[1] = MinuteStamp(fileName, 13);
    c[2] = fileTime;
    c[3] = QStringLiteral("QZ设备");
  }
  c[4] = ChannelColumnText(fileName);
  return c;
}

std::vector<DatasetRow> CollectDatasets() {
  const QString folder = DataFolder();
  std::vector<DatasetRow> rows;
  const QStringList names = ListFiles(folder, kPattern);
  rows.reserve(names.size());
  for (const QString& name : names) {
    DatasetRow r;
    r.fileName = name;
    // The name is appended directly, so the folder text has to end with a separator.
    r.modified = ToMinute(QFileInfo(folder + name).lastModified());
    rows.push_back(std::move(r));
  }
  // Newest minute first; the listing's order (by name) within a minute.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const DatasetRow& a, const DatasetRow& b) { return a.modified > b.modified; });
  // Decoding can wait until after the sort, which looks only at the modification time.
  for (DatasetRow& r : rows) r.columns = DecodeDatasetName(r.fileName, r.modified);
  return rows;
}

bool RewriteFileList(const std::vector<DatasetRow>& rows) {
  auto db = Database::Open(TemplatePath(), Database::Mode::Shared);
  // When Begin fails there is no transaction to undo, so this returns without a Rollback.
  if (!db || !db->Begin()) return false;
  bool ok = db->Execute(QStringLiteral("DELETE FROM [filelist]"));
  auto insert =
      ok ? db->Prepare(QStringLiteral("INSERT INTO [filelist] ([filename], [LmodifyTime]) VALUES (?, ?)")) : nullptr;
  ok = ok && insert;
  for (const DatasetRow& r : rows) {
    if (!ok) break;
    ok = insert->Run({r.fileName, r.modified.toString(QStringLiteral("yyyy-MM-dd hh:mm"))});
  }
  // The prepared statement is released before the transaction ends, so it is no longer open at
  // Commit or Rollback.
  insert.reset();
  if (ok) ok = db->Commit();
  // Also reached when Commit itself failed: the emptying and the inserts take effect together or
  // not at all.
  if (!ok) db->Rollback();
  return ok;
}

bool DataFolderHasDatasets() { return !ListFiles(DataFolder(), kPattern).isEmpty(); }

ListSort ParseSortTag(const QString& tag) {
  const qsizetype comma = tag.indexOf(',');
  if (comma < 0) return {};
  bool okKey = false, okOrder = false;
  const int key = tag.left(comma).toInt(&okKey);
  const int order = tag.mid(comma + 1).toInt(&okOrder);
  if (!okKey || key < 0 || key >= kListColumns) return {};
  // An order other than 1 counts as ascending: "2,1" gives {2, 1}, while "2,7" and "2," give {2,
  // 0}.
  return {key, okOrder && order == 1 ? 1 : 0};
}

QString SortTag(const ListSort& s) {
  if (s.key < 0) return {};
  return QStringLiteral("%1,%2").arg(s.key).arg(s.order);
}

ListSort NextSort(const QString& tag, int column) {
  const ListSort stored = ParseSortTag(tag);
  // ParseSortTag returns only 0 or 1 as order, so 1 - order flips it: with tag "2,0" a click on
  // column 2 gives {2, 1}, one on column 1 gives {1, 0}.
  if (stored.key == column) return {column, 1 - stored.order};
  return {column, 0};
}

void SortRows(std::vector<DatasetRow>& rows, const ListSort& s) {
  if (s.key < 0 || s.key >= kListColumns) return;
  const int k = s.key;
  const bool descending = s.order == 1;
  std::stable_sort(rows.begin(), rows.end(), [k, descending](const DatasetRow& a, const DatasetRow& b) {
    const int c = QString::compare(a.columns[k], b.columns[k], Qt::CaseInsensitive);
    // Both directions use a strict comparison. Negating the ascending result instead would call
    // equal texts "less" both ways, which std::stable_sort does not allow. The time texts run from
    // year to second, so comparing them as text orders them by time.
    return descending ? c > 0 : c < 0;
  });
}

}  // namespace qz
