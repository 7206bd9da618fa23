#pragma once
// The SD-card import: turns an SD-card text file (or the USB download's converted file) into a
// dataset database. No widgets here: the import window shows the progress line through
// SdImportView; the status lines and the messages go to an OperationStatus (without one, no
// status lines show and the messages go through Ui()).
//
// `处理` is callable without the window (the USB download calls it). Rows of one import are
// written in one transaction into a work file in the data folder, which takes the dataset's name
// only once they are committed: an existing dataset is replaced only when the new import completes
// (with the old dataset's journal, never into the new one), and a new dataset appears only with
// its rows. A failure or a crash thus leaves an old dataset as it was and no new one in the list; a
// new dataset keeps the rows stored before a failure that stopped its import. Work files that a
// killed import left go before the next import and at start-up.
#include "device/DatasetFile.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qz {

class OperationStatus;
enum class SdKind;

// The import window's progress line (Label2). Without a view the progress shows only in the
// status window.
class SdImportView {
 public:
  virtual ~SdImportView() = default;
  virtual void ShowProgress(const QString& text) = 0;  // visible, with this text
  virtual void HideProgress() = 0;
};

// What the caller knows of a file that holds only part of a read-out (a USB read that stopped
// part-way): `records` of the logger's `total`. The import then never replaces an existing dataset
// without a plain question whose default is No, and its closing message says the data are
// incomplete.
struct SdIncompleteData {
  int records = 0;
  int total = 0;
};

struct [[nodiscard]] SdImportResult {
  enum class Outcome {
    NotDataFile,      // no kind line: left alone without a message
    Unreadable,       // the file could not be read: the user was told
    BadChannelCount,  // kind-2011 count outside 0..255: nothing created, no message
    NoFormatLine,     // the header never reached its format line: nothing created, no message
    UnsafeName,       // serial or stamp not usable in a file name (or the name too long): refused with a message
    Declined,         // an existing dataset and the answer No: nothing changed
    NoTemplate,       // the template is missing: nothing created, no message (a failed copy of it is Failed)
    Completed,        // the closing message was shown
    Failed,           // stopped with a message that tells the line and what was stored
  };
  Outcome outcome = Outcome::NotDataFile;
  QString datasetPath;         // the dataset's path once it was built from the header
  int recordLines = 0;         // "#" lines read, stored or not (the closing count)
  int stored = 0;              // rows now in the dataset from this import
  int notStored = 0;           // record lines counted but not stored (impossible time, too few values)
  int firstNotStoredLine = 0;  // file line (from 1) of the first of them
  int stopLine = 0;            // file line (from 1) where a failure stopped the import
  QString reason;              // what failed
};

// Imports the file at `path`: tells its kind and runs CopyAndHdl_2009 or CopyAndHandle.
SdImportResult 处理(const QString& path, SdImportView* view = nullptr, OperationStatus* status = nullptr,
                    const std::optional<SdIncompleteData>& incomplete = std::nullopt);
// The import of one file of kind 2010/2011 with N channels (above 32: 32 are imported).
SdImportResult CopyAndHandle(const QString& path, unsigned char n, SdImportView* view = nullptr,
                             OperationStatus* status = nullptr);
// The import of one kind-2009 file (its progress shows only in the view).
SdImportResult CopyAndHdl_2009(const QString& path, SdImportView* view = nullptr, OperationStatus* status = nullptr);

// Description lines of a file, each followed by CR LF; on a read failure the message
// "SD卡被移走，或指定文件有错误。" and an empty text.
QString InfoinSdCardFile(const QString& path);

// A mounted volume as TryGetSdLetter sees it.
struct SdVolume {
  QString root;  // with or without a trailing "/"
  bool removable = false;
  bool ready = false;
};
// The open dialog's preset: for the first removable, ready volume whose root holds a ".txt" file
// with an 8-digit numeric name, that volume's root + "*.txt"; else "".
QString SdPresetFromVolumes(const std::vector<SdVolume>& volumes);
// The mounted volumes of this computer, sorted by mount point, with their removable flag taken
// from /sys/block/<disk>/removable.
std::vector<SdVolume> MountedVolumes();
// SdPresetFromVolumes(MountedVolumes()).
QString TryGetSdLetter();

// What a window tells the user when the template is missing and nothing could be imported.
inline const QString kNoTemplateText = kTemplateMissingText + QStringLiteral("，没有保存任何数据。请重新安装本软件。");

// How often, at most, a long import updates its progress texts and pumps window events.
constexpr int kImportPumpSliceMs = 20;

}  // namespace qz
