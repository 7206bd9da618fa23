/*
 * Plays wav files from the program's wav folder through one replaceable player; the two fixed
 * sounds fall back to a beep when the player returns false, while a random pick stays silent.
 */
#include "gsm/Sounds.h"

#include "platform/Paths.h"
#include "platform/UiServices.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSoundEffect>
#include <QUrl>

namespace qz {

namespace {

// Each sound gets its own effect object, deleted when it has played (or failed to).
class DesktopSoundPlayer : public SoundPlayer {
 public:
  bool Play(const QString& path) override {
    if (!QFile::exists(path)) return false;
    // The effect has no parent, so the handlers below must release it; deleteLater is used because
    // they run inside its own signals.
    auto* effect = new QSoundEffect();
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
      if (!effect->isPlaying()) effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
      if (effect->status() == QSoundEffect::Error)
        effect->deleteLater();
      else if (effect->status() == QSoundEffect::Ready)
        effect->play();
    });
    // Set after both connections, so no status change from loading is missed.
    effect->setSource(QUrl::fromLocalFile(path));
    // True means only that the file existed; a later loading error brings no beep.
    return true;
  }
};

// Not owned: a replacement must outlive its use, and null selects the desktop player.
SoundPlayer* g_player = nullptr;
SoundPick g_pick;

QString WavFolder() { return FindFileIgnoringCase(AppPath(), QStringLiteral("wav")) + u'/'; }

void PlayOrBeep(const QString& name) {
  if (!Sounds().Play(FindFileIgnoringCase(WavFolder(), name))) Ui().Beep();
}

}  // namespace

SoundPlayer& Sounds() {
  static DesktopSoundPlayer desktop;
  return g_player ? *g_player : desktop;
}

void SetSoundPlayer(SoundPlayer* player) { g_player = player; }
void SetSoundPick(SoundPick pick) { g_pick = std::move(pick); }

void PlayBeep() { PlayOrBeep(QStringLiteral("beep1.wav")); }
void PlayNotify() { PlayOrBeep(QStringLiteral("notify.wav")); }

void PlayRandomSound() {
  const QStringList files = ListFiles(WavFolder(), QStringLiteral("s??.wav"));
  if (files.isEmpty()) return;
  const int n = static_cast<int>(files.size());
  int k = g_pick ? g_pick(n) : static_cast<int>(QRandomGenerator::global()->bounded(n));
  // A pick outside 0 to n - 1, such as 3 of 3 files, becomes the first file.
  if (k < 0 || k >= n) k = 0;
  Sounds().Play(WavFolder() + files[k]);
}

}  // namespace qz
