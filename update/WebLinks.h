#pragma once
// The menu entries that open pages of the maker's web site in the browser. Every page but the
// home page first asks the online check; offline, nothing is opened and the entry's message is
// returned for the window to show (title "提示：", OK).
#include "update/OnlineSite.h"
#include "update/OnlineUpdate.h"

#include <optional>

namespace qz {

enum class WebEntry {
  Home,        // "作者网站(&W)": the web root itself, no online check
  SmsCentre,   // "短信中心在线查询": "/gsm_center"
  HelpTopics,  // "网上在线帮助主题(&N)...": "/qz_sms/"
  Assistance,  // "在线协助(&A)": "/netmeeting"
};

// The page of an entry under the web root.
QString WebEntryPage(WebEntry e, const QString& webRoot);

// Opens the entry's page through the desktop (the result of opening is not looked at); nullopt
// when it was opened, else the offline message.
[[nodiscard]] std::optional<Notice> OpenWebEntry(WebEntry e, const OnlineSite& site);

}  // namespace qz
