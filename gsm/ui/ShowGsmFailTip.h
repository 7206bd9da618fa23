#pragma once
// Shows the modem-failure balloon beside the main window's GSM panel and returns when it has
// closed (after 60 s, or earlier when the user clicks it).
namespace qz {

void ShowGsmFailTip();

}  // namespace qz
