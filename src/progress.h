// A one-line sign of life for long work on a terminal: it appears once the
// work has taken about a second, shows how far it has come, and is erased
// when the work ends, so that short runs print nothing extra.
#ifndef CODEBOOK_PROGRESS_H_
#define CODEBOOK_PROGRESS_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace codebook {

class ProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Sink = std::function<void(std::string_view)>;

  // label names the work ("выбор кодов"); total is the amount it has to do.
  ProgressLine(std::string label, std::uint64_t total, Clock clock, Sink sink);
  ~ProgressLine() { finish(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Cheap enough to call every few thousand steps: it writes only when the
  // shown percentage changes, and not more often than a few times a second.
  void update(std::uint64_t done);

  // Erases the line if it was shown; later updates show nothing.
  void finish();

 private:
  std::string label_;
  std::uint64_t total_;
  Clock clock_;
  Sink sink_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastShown_;
  int shownPercent_ = -1;
  std::size_t shownWidth_ = 0;  // characters of the line on screen
  bool finished_ = false;
};

}  // namespace codebook

#endif  // CODEBOOK_PROGRESS_H_
