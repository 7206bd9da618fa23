#pragma once
// What the USB download dialog "从QZ设备中获取数据(通过USB数据线方式)：" shows and does, without
// widgets: its feedback labels, the five steps with their enabled states, the guidance arrow and
// the values kept between the steps. The window Frm_GetDataFromQzViaUsb mirrors this state into
// its controls whenever `changed` is called; tests drive it directly.
//
// Steps: 0 connect, 1 device clock, 2 read, 3 save, 4 next device. While a step runs (its waits
// pump events) the buttons do nothing, so one step at a time talks to the logger. A step holds the
// USB link; asked inside another exchange's waits it is refused the link, does nothing and shows
// "设备正在通讯中，请稍后再读取数据。" in LabHasReadBytes.
//
// LabHasReadBytes shows each step's outcome, except one whose text names a file or a cause (a file
// that could not be written, a read-out file not found, an import that failed or could not take
// the converted file): that would not fit, so the label says it in a short text and a message
// titled "错误发生：" gives the whole text, as every other failed write of the program is told.
#include "device/QzConnection.h"
#include "device/UsbDownload.h"

#include <QColor>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace qz {

// A label as shown: its text, its text colour (nullopt: the window's default) and whether it is
// visible.
struct LabelState {
  QString text;
  std::optional<QColor> color;
  bool visible = true;
  friend bool operator==(const LabelState&, const LabelState&) = default;
};

class UsbDownloadModel {
 public:
  enum Step { kConnect = 0, kDeviceClock = 1, kRead = 2, kSave = 3, kNextDevice = 4 };
  static constexpr int kSteps = 5;

  // `serviceForm`: the program's command line is the access word (steps 1 to 4 enabled at load).
  // The steps tell what they do through `status` (the window passes the status window's).
  explicit UsbDownloadModel(bool serviceForm, OperationStatus& status = NoStatus());

  // The labels; LBL_Huikui: 0 device clock, 1 start, 2 interval, 3 serial, 4 storage,
  // 5 resolution, 6 FAT pointer.
  LabelState LabUSB;
  std::array<LabelState, 7> LBL_Huikui;
  QString storageTag;  // LBL_Huikui(4)'s tag: the block text of the last memory status
  LabelState Lbl_QZ_DevStyle;
  LabelState LabRsLd;
  LabelState Ver_Label;
  LabelState Lbl_Pc_Clock;
  LabelState LabHasReadBytes;
  std::array<bool, kSteps> enabled{};
  int arrow = kConnect;  // the step whose button the arrow points at

  // Kept between the steps for the download: the channel count, and from the last successful
  // memory status the record count, the last-record address and time text, with the serial of
  // the logger they came from.
  int channels = 0;
  int recordCount = 0;
  qint64 lastAddress = 0;
  QString lastRecordTime;
  QString countSerial;

  // Called after every change the window shows.
  std::function<void()> changed;

  bool ServiceForm() const { return serviceForm_; }
  // A step is running (its waits pump events).
  bool Busy() const { return busy_; }

  // Dialog load: the adapter state (this loads and connects the USB link), arrow at step 0.
  void Load();
  // Timer1, every second: the adapter state.
  void Timer1_Timer();
  // A step button (Cmd_(index)); nothing while another step runs or when the step is disabled.
  void Cmd_Click(int index);
  // "关闭设备": the power-down command.
  void CmdMcuShutDown_Click();

  // The facts the download and the save work with.
  QzReadoutFacts Facts() const;

  // What the last read and save steps gave.
  std::optional<QzDownloadResult> lastDownload;
  std::optional<QzSaveResult> lastSave;

 private:
  void Connect();
  void DeviceClock();
  void Read();
  void Save();
  void NextDevice();
  void ClearFeedback();
  void ForgetLogger();
  // A step or command refused the USB link (another exchange is waiting): the busy text.
  void ShowDeviceBusy();
  // A step's outcome in LabHasReadBytes; one with a short text shows that, and `text` in a message
  // unless the step's own message told it whole already (`toldAlready`).
  void ShowOutcome(const QString& text, const QString& shortText, bool toldAlready = false);
  void ShowMemoryStatus(const QzMemoryStatus& status);
  // A memory status of the connected logger gave its record count.
  bool CountKnown() const;
  void ShowClock(const QzClockRead& clock);
  void Changed();

  bool serviceForm_;
  OperationStatus* status_;
  bool busy_ = false;
  // The logger whose memory the last read of this dialog put into the temporary file.
  QString downloadSerial_;
  int downloadChannels_ = 0;
};

// The plug-in instruction of the connect step.
QString UsbPlugInInstruction();

}  // namespace qz
