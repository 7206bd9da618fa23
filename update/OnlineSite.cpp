/*
 * Fetches a URL while the caller waits in a local event loop, and hands back the body or nullopt.
 * The device lease is taken before the request is made and held until the function returns. Text
 * fetches use the same path and then decode the bytes from GBK.
 */
#include "update/OnlineSite.h"

#include "core/DeviceOwner.h"
#include "core/Waits.h"
#include "core/NetOnline.h"
#include "platform/GbkText.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace qz {

OnlineSite TheOnlineSite() {
  OnlineSite s;
  s.webRoot = WebRoot();
  s.isOnline = [] { return IsNetConnected(); };
  return s;
}

std::optional<QByteArray> FetchBytes(const QString& url, const FetchLimits& limits) {
  const QUrl u(url, QUrl::StrictMode);
  if (!u.isValid() || u.host().isEmpty() ||
      (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https")))
    return std::nullopt;
  // While the fetch waits, no reception pass starts and no exchange started by a handler runs.
  const DeviceLease fetching(SharedDevice::WebFetch);
  if (!fetching) return std::nullopt;

  QNetworkAccessManager nam;
  QNetworkRequest request(u);
  request.setTransferTimeout(limits.stallMs);
  QNetworkReply* reply = nam.get(request);
  bool tooLong = false;
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);
  // The transfer timeout ends a reply that stops moving; this timer caps the whole fetch. With the
  // text limits, a server sending one byte every 10 s stays under the 15 s stall limit but is cut
  // off at 30 s.
  QObject::connect(&limit, &QTimer::timeout, reply, &QNetworkReply::abort);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
    // total is -1 when the server names no length, so the received count is tested as well.
    if (received > limits.maxBytes || total > limits.maxBytes) {
      tooLong = true;
      reply->abort();
    }
  });
  limit.start(limits.totalMs);
  // A reply that has already finished would not emit the signal again, and the loop would have
  // nothing to end it.
  if (!reply->isFinished()) {
    const EventPumpScope pumping;
    const HeldInputScope held(UserInput::Held, 1);
    loop.exec();
  }
  limit.stop();

  std::optional<QByteArray> out;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (reply->error() == QNetworkReply::NoError && status == 200 && !tooLong) {
    QByteArray body = reply->readAll();
    // Checks the body actually read, whatever the progress signals reported.
    if (body.size() <= limits.maxBytes) out = std::move(body);
  }
  delete reply;
  return out;
}

std::optional<QString> FetchText(const QString& url, const FetchLimits& limits) {
  const std::optional<QByteArray> bytes = FetchBytes(url, limits);
  if (!bytes) return std::nullopt;
  return DecodeGbk(*bytes);
}

}  // namespace qz
