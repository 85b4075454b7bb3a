// A sign of life for long work: it appears once the work has taken about a
// second and shows how far it has come, so that short runs print nothing
// extra. On a terminal it is one line rewritten in place and erased when the
// work ends; elsewhere (a log, a pipe) it is whole lines, a few seconds
// apart.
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

  enum class Style { kInPlace, kLines };

  // label names the work ("выбор кодов"); total is the amount it has to do.
  ProgressLine(std::string label, std::uint64_t total, Clock clock, Sink sink,
               Style style = Style::kInPlace);
  ~ProgressLine() { finish(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Cheap enough to call every few thousand steps: it writes only when the
  // shown percentage changes, and not more often than a few times a second.
  void update(std::uint64_t done);

  // Erases the line if it was shown in place; later updates show nothing.
  void finish();

 private:
  std::string label_;
  std::uint64_t total_;
  Clock clock_;
  Sink sink_;
  Style style_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastShown_;
  int shownPercent_ = -1;
  std::size_t shownWidth_ = 0;  // characters of the line on screen
  bool finished_ = false;
};

}  // namespace codebook

#endif  // CODEBOOK_PROGRESS_H_
