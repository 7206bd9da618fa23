// Writes the program's sounds into a folder: "beep1.wav" (start of a reception pass), "notify.wav"
// (new messages) and "s01.wav" to "s03.wav" (new messages with the pop-up). Short tones, 16-bit
// mono PCM at 22050 Hz, made here so no sound file of unknown origin ships.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Note {
  double hz;  // 0 = rest
  int ms;
};

std::vector<int16_t> Render(const std::vector<Note>& notes) {
  std::vector<int16_t> pcm;
  for (const Note& n : notes) {
    const int count = kRate * n.ms / 1000;
    for (int i = 0; i < count; ++i) {
      // A short fade at both ends keeps the tones free of clicks.
      const double edge = std::min(1.0, std::min(i, count - 1 - i) / (kRate * 0.005));
      const double v = n.hz > 0 ? std::sin(2 * kPi * n.hz * i / kRate) * 0.45 * edge : 0.0;
      pcm.push_back(static_cast<int16_t>(v * 32767));
    }
  }
  return pcm;
}

void Put32(std::FILE* f, uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}
void Put16(std::FILE* f, uint16_t v) {
  const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}

bool Write(const std::string& path, const std::vector<Note>& notes) {
  const std::vector<int16_t> pcm = Render(notes);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  Put32(f, 36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, 1);  // PCM
  Put16(f, 1);  // mono
  Put32(f, kRate);
  Put32(f, kRate * 2);
  Put16(f, 2);
  Put16(f, 16);
  std::fwrite("data", 1, 4, f);
  Put32(f, bytes);
  for (int16_t s : pcm) Put16(f, static_cast<uint16_t>(s));
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qz_make_wav <folder>\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  const bool ok = Write(dir + "beep1.wav", {{1000, 120}}) &&
                  Write(dir + "notify.wav", {{784, 140}, {0, 40}, {1047, 220}}) &&
                  Write(dir + "s01.wav", {{659, 120}, {784, 120}, {988, 260}}) &&
                  Write(dir + "s02.wav", {{880, 150}, {0, 60}, {880, 150}, {0, 60}, {1175, 240}}) &&
                  Write(dir + "s03.wav", {{523, 110}, {659, 110}, {784, 110}, {1047, 260}});
  return ok ? 0 : 1;
}
