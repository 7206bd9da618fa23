#pragma once
// What every command that reaches the maker's web site shares: the web root, the online check,
// and the fetch of a URL with its time and size limits.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace qz {

// Limits of every fetch. They are real time: a server that stalls must not hold the window for ever.
inline constexpr int kFetchStallMs = 15000;          // no byte for this long ends a fetch
inline constexpr int kTextFetchLimitMs = 30000;      // a whole text ("svr2ip.txt", "NewVer.txt")
inline constexpr int kProgramFetchLimitMs = 300000;  // the whole update program
inline constexpr qint64 kMaxTextBytes = 1 << 20;
inline constexpr qint64 kMaxProgramBytes = qint64(64) << 20;

// The update server's port.
inline constexpr int kUpdatePort = 81;

struct FetchLimits {
  int stallMs = kFetchStallMs;
  int totalMs = kTextFetchLimitMs;
  qint64 maxBytes = kMaxTextBytes;
};

struct OnlineSite {
  QString webRoot;                 // the maker's site, without a trailing "/"
  std::function<bool()> isOnline;  // the online check; never contacts the site
  int updatePort = kUpdatePort;
  FetchLimits text;                                                            // fetches of texts
  FetchLimits program{kFetchStallMs, kProgramFetchLimitMs, kMaxProgramBytes};  // the update program

  bool Online() const { return isOnline && isOnline(); }
};

// The site from the settings, with the computer's online check.
OnlineSite TheOnlineSite();

// GET of `url` (http or https). nullopt on a transfer error, a status other than 200 OK, a stall,
// the time limit, or a body longer than the limit. Events other than user input are handled while
// it waits; it holds the web fetch's lease (core/DeviceOwner.h) meanwhile, so no reception pass
// starts, and it is refused (nullopt) inside the waits of another exchange.
[[nodiscard]] std::optional<QByteArray> FetchBytes(const QString& url, const FetchLimits& limits);
// The same, decoded from GBK.
[[nodiscard]] std::optional<QString> FetchText(const QString& url, const FetchLimits& limits);

}  // namespace qz
