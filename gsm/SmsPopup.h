#pragma once
// The new-message pop-up's texts and motion, without its window: it rises from below the
// screen's bottom-right corner in steps of 200 twips, rests, and sinks the same way.
#include <QString>

namespace qz {

inline constexpr int kPopupStepTw = 200;        // each rising or sinking step
inline constexpr int kPopupStepMs = 200;        // time between steps
inline constexpr int kPopupRestSecs = 5;        // rest at the top
inline constexpr int kPopupSoundDelayMs = 100;  // the arrival sound after loading
inline constexpr int kPopupRightGapTw = 200;    // gap to the screen's right edge

// The texts the pop-up shows: the messages of the last handled listing ("无内容" when there are
// none) and the count of data messages among them ("3条").
struct SmsPopupTexts {
  QString text;
  QString count;
};
SmsPopupTexts PopupTexts(const QString& messages, int dataMessages);

// Offset of the window's top above the screen's bottom edge, in twips.
class SmsPopupMotion {
 public:
  explicit SmsPopupMotion(int windowHeightTw) : height_(windowHeightTw) {}
  int Offset() const { return offset_; }
  // One rising step: the window goes to the current offset, which then grows. True when the rise
  // is over (the offset reached the window height + 600).
  [[nodiscard]] bool Rise(int* placeAt);
  // One sinking step: the offset shrinks and the window goes there. True when it is back down.
  [[nodiscard]] bool Sink(int* placeAt);
  void Reset() { offset_ = 0; }

 private:
  int height_;
  int offset_ = 0;
};

}  // namespace qz
