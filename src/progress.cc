#include "src/progress.h"

#include <utility>

#include "base/strings.h"

namespace codebook {

namespace {

// Long enough that an ordinary run never shows the line, short enough that
// a long one is not mistaken for a hang.
constexpr std::chrono::milliseconds kQuietFor{1000};
constexpr std::chrono::milliseconds kRedrawAfter{200};

std::size_t characters(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

ProgressLine::ProgressLine(std::string label, std::uint64_t total, Clock clock,
                           Sink sink)
    : label_(std::move(label)),
      total_(total),
      clock_(std::move(clock)),
      sink_(std::move(sink)),
      start_(clock_()) {}

void ProgressLine::update(std::uint64_t done) {
  if (finished_ || total_ == 0) return;
  const auto now = clock_();
  if (now - start_ < kQuietFor) return;
  if (shownPercent_ >= 0 && now - lastShown_ < kRedrawAfter) return;
  const int percent =
      static_cast<int>(done >= total_ ? 100
                                      : static_cast<double>(done) * 100 /
                                            static_cast<double>(total_));
  if (percent == shownPercent_) return;
  const std::string line = label_ + ": " + std::to_string(percent) + "%";
  // Carriage return only: the line is rewritten in place, and a longer one
  // always covers a shorter one since the percentage only grows.
  sink_("\r" + line);
  shownPercent_ = percent;
  shownWidth_ = characters(line);
  lastShown_ = now;
}

void ProgressLine::finish() {
  if (finished_) return;
  finished_ = true;
  if (shownPercent_ < 0) return;
  sink_(concat("\r", std::string(shownWidth_, ' '), "\r"));
}

}  // namespace codebook
