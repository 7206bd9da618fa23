/*
 * Turns a menu entry into an address under the web root and opens it, or hands back a message when
 * offline.
 */
#include "update/WebLinks.h"

#include "platform/UiServices.h"

namespace qz {

QString WebEntryPage(WebEntry e, const QString& webRoot) {
  switch (e) {
    case WebEntry::Home: return webRoot;
    case WebEntry::SmsCentre: return webRoot + QStringLiteral("/gsm_center");
    case WebEntry::HelpTopics: return webRoot + QStringLiteral("/qz_sms/");
    case WebEntry::Assistance: return webRoot + QStringLiteral("/netmeeting");
  }
  // Reached only by a value outside the four enumerators, which then gets the root page.
  return webRoot;
}

std::optional<Notice> OpenWebEntry(WebEntry e, const OnlineSite& site) {
  // Home short-circuits the test, so Online() is not even called for it.
  if (e != WebEntry::Home && !site.Online()) {
    const QString text = e == WebEntry::Assistance ? QStringLiteral("必须先连接到互联网,才能使用。")
                                                   : QStringLiteral("必须先连接到互联网,才能查看。");
    return Notice{text, update_text::kPromptTitle};
  }
  Ui().OpenDocument(WebEntryPage(e, site.webRoot));
  return std::nullopt;
}

}  // namespace qz
