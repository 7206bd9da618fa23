#pragma once
// The online update, the version history and the version information.
//
// The web root holds "svr2ip.txt", which names the update server; the server holds "NewVer.txt"
// (first line: the newest version; the whole file: the history) and "Update.exe", the separate
// update program. RunUpdate logs every step through an UpdateNotice and, when a newer version is
// offered, the program is fetched, checked (an executable image, the maker's code signature) and,
// once the user agrees, started with the update base address as its only argument; the program
// ends only after that start succeeded.
#include "update/OnlineSite.h"

#include <QString>

#include <functional>
#include <optional>

namespace qz {

struct ProgramVersion {
  int major = 0;
  int minor = 0;
  int revision = 0;
};

// The running program's version.
ProgramVersion RunningVersion();

// Major, minor and revision, each as at least four digits, joined by ".": 1.2.13 gives
// "0001.0002.0013".
QString VersionText(const ProgramVersion& v);

// The text before the first line end (CR LF, or a bare LF), or the whole text when it holds none.
QString FirstLine(const QString& text);

// The version text of a "NewVer.txt": its first line with "," read as ".", the first three parts
// each as at least four digits. nullopt when the line has fewer than three parts or a part is not
// a whole number.
[[nodiscard]] std::optional<QString> OnlineVersionText(const QString& newVerText);

// True when the online version text is greater (as text) than the running one.
bool IsNewer(const QString& onlineText, const QString& runningText);

// The update server's address from "svr2ip.txt": every CR LF and every "SVR2IP=" removed, blanks
// at the ends dropped. Accepted only as a host name or an IPv4 address; nullopt otherwise.
[[nodiscard]] std::optional<QString> ServerAddress(const QString& svr2ipText);
bool IsHostNameOrIPv4(const QString& address);

// "http://" + address + ":" + port + "/updateOnline/QZ_m8Usb".
QString UpdateBaseUrl(const QString& address, int port = kUpdatePort);

// True when the file's 25th byte (offset 24) is 64; a shorter file is not one.
bool IsExeFile(const QString& path);

// Fetches `url` as bytes into `target` (an existing file is deleted first). True when the bytes
// are stored; the file is then left to settle for a few seconds (through the program's clock).
[[nodiscard]] bool DownLoad(const QString& url, const QString& target, const FetchLimits& limits);
inline constexpr int kFileAppearLimitMs = 10000;  // the stored file must be seen within this
inline constexpr int kDownloadSettleMs = 5000;

// Texts of the update dialog's log.
namespace update_text {
inline const QString kInfo = QStringLiteral("信息：");
inline const QString kOffline = QStringLiteral("必须先连接到互联网！升级任务被中断退出。");
inline const QString kServerFound = QStringLiteral("获取升级服务器地址成功；");
inline const QString kCurrent = QStringLiteral("检查当前版本号为：");
inline const QString kFetchingVersion = QStringLiteral("正在获取在线提供的版本号...");
inline const QString kNoVersion = QStringLiteral("没有找到最新的版本信息！升级任务被中断退出。");
inline const QString kOnline = QStringLiteral("在线提供的版本号：");
inline const QString kUpToDate = QStringLiteral("已经是最新版本,无须升级！任务完成！");
inline const QString kNeedsUpdate = QStringLiteral("您使用的软件需要升级！");
inline const QString kFetchingEngine = QStringLiteral("正在获取升级引擎……");
inline const QString kNoEngine = QStringLiteral("没有获取到可用的升级引擎！升级任务被中断退出。");
inline const QString kEngineFound = QStringLiteral("获取到可用的升级引擎！");
inline const QString kAskClose = QStringLiteral("升级引擎需要关闭正在运行的主程序才能执行下一步操作，同意吗？");
inline const QString kDeclined = QStringLiteral("升级任务被中断退出。");
inline const QString kPromptTitle = QStringLiteral("提示：");
}  // namespace update_text

// What a run reports while it goes.
class UpdateNotice {
 public:
  virtual ~UpdateNotice() = default;
  // One line of the log.
  virtual void AddLine(const QString& line) = 0;
  // The question before the program is closed (kAskClose, title kPromptTitle, Yes and No).
  [[nodiscard]] virtual bool AgreeToClose() = 0;
};

struct UpdateRun {
  OnlineSite site;
  ProgramVersion running;
  QString programFolder;             // where "Update.exe" is stored, with a trailing "/"
  QString certificate;               // the maker's certificate; "" refuses every program
  std::function<void()> endProgram;  // ends the program at once after the start
};

// The run as the program makes it: the site and certificate from the settings, the running
// version, the program folder, and an end that leaves the event loops at once.
UpdateRun TheUpdateRun();

enum class UpdateOutcome { Offline, NoVersion, UpToDate, NoEngine, Declined, Started };

[[nodiscard]] UpdateOutcome RunUpdate(const UpdateRun& run, UpdateNotice& notice);

// A message box's text and title.
struct Notice {
  QString text;
  QString title;
};

// The history message: the first 400 characters of "NewVer.txt" (blanks at the ends removed)
// followed by "......(略)", titled with the web root; the offline message when offline.
Notice HistoryMessage(const OnlineSite& site);
inline constexpr int kHistoryChars = 400;

// The version information: "QZ(免驱动USB)，版本：【 1.2.13】" and an empty line, titled "软件版本号：".
Notice VersionInfoMessage(const ProgramVersion& v);

}  // namespace qz
