#pragma once
// What the start-up guide does, without its window: the hover colours of the label array
// `Label1` and the action behind each entry. The window Form1 feeds it mouse events and paints
// what it says; tests drive it directly.
#include <QColor>
#include <QString>

#include <array>

namespace qz::guide {

// `Label1`(0) to (2) are the entries; (3) to (6) are star labels sharing the array.
inline constexpr int kLabel1Count = 7;
inline constexpr int kEntryCount = 3;
enum Entry { kInstall = 0, kManual = 1, kLeave = 2 };

inline const QColor kEntryBlue{0x00, 0x00, 0xFF};
inline const QColor kHoverRed{0xFF, 0x00, 0x00};
inline const QColor kStarOrange{0xFF, 0x80, 0x00};

inline const QString kInstaller = QStringLiteral("setup.exe");
inline const QString kManualFolder = QStringLiteral("说明书/");

struct LabelLook {
  QColor colour;
  bool underlined = false;
  bool operator==(const LabelLook&) const = default;
};

// The guide's folder: `programFolder` with a trailing "/" unless it already ends with one
// (as the root "/" does).
QString GuideFolder(const QString& programFolder);

class StartupGuide {
 public:
  // Takes the guide's folder once, as the window does when it loads.
  explicit StartupGuide(const QString& programFolder);

  const QString& Folder() const { return folder_; }

  // The pointer moves over the window's background or the entries' picture box: the three
  // entries become blue and not underlined. Star labels keep whatever they have.
  void MouseOverBackground();
  // The pointer moves over `Label1`(index): that label becomes red and underlined.
  void MouseOverLabel(int index);
  const LabelLook& Look(int index) const { return looks_.at(static_cast<size_t>(index)); }

  // A mouse button is released over `Label1`(index). Starts the installer or opens the two
  // folders through Ui(); a program or folder that cannot be opened is ignored. Returns true when
  // the guide must end.
  [[nodiscard]] bool MouseReleased(int index);

 private:
  QString folder_;
  std::array<LabelLook, kLabel1Count> looks_;
};

}  // namespace qz::guide
