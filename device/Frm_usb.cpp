/*
 * Holds the single adapter link, made on first use, and the functions through which other code
 * reaches it. Transport signals run the handlers: plugging, unplugging and failure update the
 * status, Changed turns on reading, and input reports are appended to the receive buffer. In the
 * other direction, text becomes a nine-byte report that goes out through WriteEx.
 */
#include "device/Frm_usb.h"

#include "device/UsbTiming.h"
#include "platform/LeadingNumber.h"
#include "core/MainWindowPort.h"
#include "core/Waits.h"

#include <QStringList>

#include <cmath>
#include <memory>

namespace qz {
namespace {
const HidDevice kAdapter{usb::kVendorId, usb::kProductId};

std::unique_ptr<Frm_usb> g_link;
HidTransport* g_testTransport = nullptr;
}  // namespace

void UsbStatusNotice::SetText(const QString& text) {
  text_ = text;
  emit TextChanged(text);
}

UsbStatusNotice& UsbStatus() {
  static UsbStatusNotice notice;
  return notice;
}

bool BuildOutputReport(const QString& text, HidOutputReport* report) {
  const QStringList fields = text.split(QLatin1Char(','));
  if (fields.size() < usb::kReportSize) return false;
  HidOutputReport r{};
  r[0] = 0;
  for (int k = 0; k < usb::kReportSize; ++k) {
    const double v = std::nearbyint(LeadingNumber(fields.at(k)));
    // Negating the range test makes NaN fail too. Rounding comes first: 255.4 becomes 255 and
    // passes, 256 does not. On failure the caller's report stays untouched.
    if (!(v >= 0 && v <= 255)) return false;
    r[static_cast<size_t>(k) + 1] = static_cast<unsigned char>(v);
  }
  *report = r;
  return true;
}

Frm_usb::Frm_usb(HidTransport* transport, bool owned) : transport_(transport), owned_(owned) {
  setObjectName(QStringLiteral("Frm_usb"));
  // The signals are wired before Connect so that no announcement is missed.
  connect(transport_, &HidTransport::Plugged, this, &Frm_usb::OnPlugged);
  connect(transport_, &HidTransport::Unplugged, this, &Frm_usb::OnUnplugged);
  connect(transport_, &HidTransport::Changed, this, &Frm_usb::OnChanged);
  connect(transport_, &HidTransport::InputReport, this, &Frm_usb::OnRead);
  connect(transport_, &HidTransport::Failed, this, &Frm_usb::OnFailed);
  connected_ = true;
  transport_->Connect();
}

Frm_usb::~Frm_usb() {
  HidDisconnect();
  disconnect(transport_, nullptr, this, nullptr);
  if (owned_) delete transport_;
}

void Frm_usb::HidDisconnect() {
  if (!connected_) return;
  // Nothing sets this again, so a stopped link stays stopped; unloading it and calling UsbLink()
  // gives a connected one.
  connected_ = false;
  transport_->Disconnect();
}

bool Frm_usb::Send2Usb(const QString& text) {
  HidOutputReport report;
  if (!BuildOutputReport(text, &report)) return false;
  return transport_->WriteEx(kAdapter, report);
}

void Frm_usb::SetState(const QString& caption, const QString& statusText) {
  labelConnect_ = caption;
  emit Label_ConnectChanged(caption);
  UsbStatus().SetText(statusText);
  if (MainWindowPort* w = TheMainWindow()) w->SetUsbStateText(statusText);
  // Pumping can deliver further queued notifications, so another handler may run before this
  // returns; the new state is already stored by then.
  PumpEvents();
}

void Frm_usb::OnPlugged(HidDevice device) {
  if (!(device == kAdapter)) return;
  SetState(QStringLiteral("已连接"), QStringLiteral("USB数据通讯器已连接"));
}

void Frm_usb::OnUnplugged(HidDevice device) {
  if (!(device == kAdapter)) return;
  SetState(QStringLiteral("已断开"), QStringLiteral("USB数据通讯器已断开"));
}

void Frm_usb::OnFailed(const QString& reason) {
  const QString text = reason.isEmpty() ? QStringLiteral("USB数据通讯器无法使用")
                                        : QStringLiteral("USB数据通讯器无法使用：%1").arg(reason);
  qWarning("%s", qUtf8Printable(text));
  SetState(labelConnect_, text);
}

// A plug switches read notification off before Changed is emitted, so this call is what lets
// reports through after each plug.
void Frm_usb::OnChanged() { transport_->SetReadNotify(kAdapter); }

void Frm_usb::OnRead(HidDevice, const QByteArray& report) {
  // Adding exactly eight bytes per report keeps the buffer in whole reports, which the commands'
  // reply search relies on.
  if (report.size() < usb::kReportSize) return;
  recv_ += report.left(usb::kReportSize);
}

int UsbRecvCount() { return g_link ? static_cast<int>(g_link->RecvBytes().size()) : 0; }

QString UsbRecvText() {
  QString text;
  if (!g_link) return text;
  const QByteArray& bytes = g_link->RecvBytes();
  text.reserve(bytes.size() * 4);
  for (const char b : bytes) {
    // The cast keeps byte 0xFF as 255; a signed char would give -1.
    text += QString::number(static_cast<unsigned char>(b));
    text += QLatin1Char(',');
  }
  return text;
}

void ClearUsbRecv() {
  if (g_link) g_link->ClearRecv();
}

Frm_usb& UsbLink() {
  if (!g_link) {
    if (g_testTransport) {
      g_link = std::make_unique<Frm_usb>(g_testTransport, false);
    } else {
      // The link takes over the released pointer and deletes it in its destructor, as owned is
      // true.
      g_link = std::make_unique<Frm_usb>(MakeDefaultHidTransport().release(), true);
    }
  }
  return *g_link;
}

bool UsbLinkLoaded() { return g_link != nullptr; }

void HidDisconnect() {
  if (g_link) g_link->HidDisconnect();
}

void UnloadUsbLink() { g_link.reset(); }

void UseHidTransport(HidTransport* transport) { g_testTransport = transport; }

}  // namespace qz
