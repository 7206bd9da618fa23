#pragma once
// The read and save steps of the USB download, without widgets: GetAt24512Dates reads the
// logger's data memory page by page into "TmpDat000.txt" in the program folder, ChangeFileFmt
// rewrites that file in the SD-card text format as AppPath + serial + ".txt" (GBK, CR LF) and
// SaveAsSd hands it to the SD-card import (处理). The dialog, the tests and the benchmark call
// them directly.
//
// The page read: the request, then waits of WaitMs(55) until the page is in. A page is exactly the
// 1024 values after a reply header of this bank and page, so reports of an earlier request that
// arrive late are dropped. A page that gets no byte for usb::kPageStallMs, or is not complete
// within usb::kPageLimitMs, is asked for again; so is a damaged page, after the restart command.
// A page is asked for again at most usb::kPageRetries times; then the download fails.
#include "core/OperationStatus.h"
#include "device/QzSdConversion.h"
#include "device/SdImport.h"

#include <QString>

namespace qz {

// The status texts of the download.
inline const QString kDownloadBeginText = QStringLiteral("正在读取设备内的记录......");
inline const QString kPageStalledText = QStringLiteral("数据传输中丢失，重传中...,请不要操作电脑。");
inline const QString kPageDamagedText = QStringLiteral("数据传输过程出现错误片段，重传中...");
// The download's outcome as LabHasReadBytes shows it.
inline const QString kDownloadCompleteText = QStringLiteral("已成功上传数据，请点击“保存数据”按钮。");
inline const QString kSavedText = QStringLiteral("数据已保存。");
// What LabHasReadBytes shows in place of an outcome whose text names a file or a cause, which
// would not fit it: that text is told whole in a message.
inline const QString kReadNotWrittenText = QStringLiteral("读取数据失败：不能写入临时文件。");
inline const QString kSaveNotWrittenText = QStringLiteral("数据没有保存：不能写入文件。");
inline const QString kNoReadoutFileText = QStringLiteral("数据没有保存：没有找到读取的数据，请先读取数据。");
inline const QString kImportFailedText = QStringLiteral("数据没有完全保存：导入数据库时出错。");
inline const QString kNotImportedText = QStringLiteral("数据没有保存：转换后的文件不能导入。");

// AppPath + "TmpDat000.txt".
QString TmpDatPath();
// AppPath + serial + ".txt".
QString ConvertedFilePath(const QString& serial);

struct [[nodiscard]] QzDownloadResult {
  enum class Outcome {
    Completed,    // every page holding records is in the temporary file
    Refused,      // the facts do not allow a download: no page was asked for
    Failed,       // a page did not come after its repeats: the pages before it are in the file
    NotWritable,  // the temporary file could not be created or written
    Busy,         // another command was running
  };
  Outcome outcome = Outcome::Refused;
  QString text;       // what the dialog shows
  QString shortText;  // set when `text` names a file or a cause: the label shows this, a message `text`
  int pages = 0;      // pages written to the temporary file
  int requests = 0;   // page requests sent, repeats included
};

// The memory download (the dialog's read step) for the logger of `facts`; its progress goes to
// `status` (the dialog passes the status window's).
QzDownloadResult GetAt24512Dates(const QzReadoutFacts& facts, OperationStatus* status = nullptr);

// The progress lines shown before each wait of a page.
QString QzPageProgressText(qint64 b, int bank, int page, int count);
QString QzTimeLeftText(qint64 b, int bank, int page, int count);
// Whether a page arrived damaged: among its bytes that hold records (`recordBytes`, the page's
// share of the b bytes), nearly all are 255 but not all.
bool QzPageDamaged(const QStringList& values, int recordBytes);

struct [[nodiscard]] QzSaveResult {
  enum class Outcome {
    Saved,        // converted completely and imported
    Partial,      // imported, but the temporary file held fewer records than the logger
    Refused,      // the facts do not allow a save: nothing written
    NoData,       // no temporary file, or none of the logger's records in it
    NotWritable,  // the converted file could not be written
    NotImported,  // the import did not complete (declined, no template, failed, ...)
  };
  Outcome outcome = Outcome::Refused;
  QString text;       // what the dialog shows
  QString shortText;  // set when `text` names a file or a cause: the label shows this, a message `text`
  QString path;       // the converted file
  int converted = 0;
  SdImportResult import;
};

// The conversion of "TmpDat000.txt" and its import (the dialog's save step).
// Without records (none on the logger, or no count known) nothing is saved and the text says so.
// A conversion that holds fewer records than the logger's count is imported as incomplete data
// (SdIncompleteData): it never replaces an existing dataset without a plain question.
QzSaveResult ChangeFileFmt(const QzReadoutFacts& facts, OperationStatus* status = nullptr);
// Imports the converted file through the SD-card import, which tells its messages through `status`.
SdImportResult SaveAsSd(const QString& path, OperationStatus* status = nullptr,
                        const std::optional<SdIncompleteData>& incomplete = std::nullopt);

}  // namespace qz
