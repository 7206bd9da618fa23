#pragma once
// Value rules shared by the text report, the HTML table report and the Excel workbook.
//
// All three read the selected dataset the same way: the channel count and the device name come
// from the file name, the records of 测量数据 are read oldest first ("order by val(MyId)"), and
// every record becomes a time text, a serial value and one cell text per channel. Numbers are
// read and written by our own code with a point as decimal separator whatever the system locale,
// and rounding is decimal with halves going away from zero.
#include "device/DatasetFile.h"
#include "platform/Database.h"

#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <optional>

namespace qz {

// The cell text of a sensor fault: text and HTML reports, and the Excel workbook.
inline const QString kReportFaultText = QStringLiteral("-----");
inline const QString kExcelFaultText = QStringLiteral("---");

// What the reports say about a dataset without records.
inline const QString kNoDataText = QStringLiteral("该站点在设定的时间段内尚无数据！");
inline const QString kHasDataText = QStringLiteral("该站点在设定的时间段内有数据存在！");
// Resolution shown beside the channel count.
inline const QString kResolutionText = QStringLiteral("0.1℃");

// The channel count of a dataset file name, limited to 0..32: a name whose count reads above 32
// shows channels 1 to 32, one that reads below 0 shows none.
int ReportChannelCount(const QString& fileName);
// The two characters of the name that give the channel count, as they stand ("08").
QString ReportChannelCountText(const QString& fileName);
// The first 11 characters of the name ("SN_" + serial).
QString ReportDeviceName(const QString& fileName);

// "yyyy-mm-dd hh:nn:00" from the first 12 characters of a time key; the seconds are always 00.
QString ReportTimeText(const QString& myId);
// The date part "yyyy-mm-dd" and the time part "hh:nn:00" of the same.
QString ReportDateText(const QString& myId);
QString ReportClockText(const QString& myId);

// The cell text of channel k (1..32) for a stored value: a value holding "E" in either letter
// case, or reading above 153, gives the fault text; 0 or more gives "000.0", a negative value
// "-00.0"; channels 10 and above get one blank in front.
QString ReportCellText(QStringView stored, int k, const QString& faultText);

// A cell with the value its text shows (23.44 shows 023.4, the value 23.4); a fault has none.
struct ReportCell {
  QString text;
  bool hasValue = false;
  double value = 0;
};
void MakeReportCell(QStringView stored, int k, const QString& faultText, ReportCell* cell);

// The serial value of a 主地址 text: its leading number, 0 when there is none.
double ReportSerialValue(const QString& text);
// The serial with at least eight digits, leading zeros added ("00012345").
QString SerialEightDigits(double serial);
// The serial as plain decimal digits ("12345").
QString SerialPlainDigits(double serial);

// A decimal number read from text, kept as its digits so rounding stays decimal.
struct DecimalText {
  bool negative = false;
  QString whole;     // digits before the point, no leading zeros ("" for 0)
  QString fraction;  // digits after the point as read
  bool IsZero() const;
};

// The number at the start of `text` by the cell rule: blanks skipped, an optional minus sign,
// digits with one decimal point; reading stops at the first character that cannot belong to it.
// A text without digits reads as 0.
DecimalText ReadLeadingDecimal(QStringView text);
// True when `text`, blanks around it aside, is wholly one decimal number ("023.4", "-05.3").
[[nodiscard]] bool ReadsWhollyAsDecimal(QStringView text, DecimalText* value = nullptr);
// The value rounded to `decimals` places (halves away from zero) with at least `minWhole` digits
// before the point and a minus sign in front of a negative value.
QString FormatDecimal(const DecimalText& value, int minWhole, int decimals);

// Where the reports find the selected dataset and what its name tells.
struct ReportDataset {
  QString fileName;    // CurMdbName
  QString path;        // CurMdbPath: the data folder + the file name
  QString deviceName;  // first 11 characters
  QString countText;   // the two channel-count characters
  int channels = 0;    // N, 0..32
};

// What a report of the dataset `fileName` needs from the name (the file need not exist).
ReportDataset BeginReportDataset(const QString& fileName);
// Makes `d` the dataset the program reports on: CurMdbPath and SensorCount. The report windows
// and the Excel export call it after BeginReportDataset.
void UseReportDataset(const ReportDataset& d);

// The record query of the reports over one dataset: all rows of 测量数据 ordered by the numeric
// value of MyId, read-only.
class ReportReader {
 public:
  ReportReader();
  ~ReportReader();
  ReportReader(const ReportReader&) = delete;
  ReportReader& operator=(const ReportReader&) = delete;

  // Opens the dataset and runs the query: Row on the first record, End when the file holds no
  // record, Failed when it cannot be read (Error() tells why). The reader is closed unless Row.
  [[nodiscard]] RowStep Open(const QString& path);
  void Close();
  // Why a step of the reading failed (opening, the query, or a record part-way), in the words the
  // reports show; empty while none has.
  QString Error() const { return error_; }

  qint64 Count() const { return count_; }
  // Index of the current record from 0.
  qint64 Position() const;
  RowStep Next();
  // Moves to record `index` (from 0): End when there is no such record.
  RowStep MoveTo(qint64 index);

  // Fields of the current record.
  QString MyId() const;
  QString SerialText() const;
  // The stored value of channel k (1..32), empty when missing.
  QString Value(int k) const;
  // MyId of the last record; nothing when it cannot be read (Error() then tells why).
  [[nodiscard]] std::optional<QString> LastMyId() const;

 private:
  RowStep NoRows() const;  // a step without rows: the end, or the failure that left none
  RowStep Kept(RowStep step) const;
  std::unique_ptr<Database> db_;
  std::unique_ptr<RowSet> rows_;
  mutable QString error_;
  qint64 count_ = 0;
  int myIdColumn_ = -1;
  int serialColumn_ = -1;
  std::array<int, kMaxChannels + 1> channelColumn_{};
};

// What a report says about its dataset when a step of reading it failed:
// "数据文件“<name>”无法读取：<reason>。"
QString ReportFailureText(const ReportDataset& dataset, const ReportReader& reader);

// The 32 cells of the current record with the given fault text (entries 1..N filled, N + 1..32
// empty; entry 0 unused).
using ReportCells = std::array<ReportCell, kMaxChannels + 1>;
void ReadReportCells(const ReportReader& reader, int channels, const QString& faultText, ReportCells* cells);

}  // namespace qz
