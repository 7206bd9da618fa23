#pragma once
// The three sounds of the reception: the start of a pass, the arrival without the pop-up, and an
// arrival sound picked at random for the pop-up. Each starts playing and returns at once; a file
// that cannot be played gives the desktop's default sound (the random one gives nothing), and no
// missing file or audio device ever stops the program or shows a message.
#include <QString>

#include <functional>

namespace qz {

// Plays one WAV file without waiting for its end; false when it cannot be played.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  [[nodiscard]] virtual bool Play(const QString& path) = 0;
};

// The player in use: the desktop's sound output unless a test installed another.
SoundPlayer& Sounds();
// Installs `player` (not owned); nullptr goes back to the desktop's sound output.
void SetSoundPlayer(SoundPlayer* player);

// Chooses one of n candidates (0 to n - 1); the default draws each equally likely.
using SoundPick = std::function<int(int n)>;
void SetSoundPick(SoundPick pick);

void PlayBeep();         // wav/beep1.wav
void PlayNotify();       // wav/notify.wav
void PlayRandomSound();  // one of wav/s??.wav, nothing when there is none

}  // namespace qz
