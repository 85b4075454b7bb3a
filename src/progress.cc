#include "src/progress.h"

#include <utility>

#include "base/strings.h"

namespace codebook {

namespace {

// Long enough that an ordinary run never shows the line, short enough that
// a long one is not mistaken for a hang.
constexpr std::chrono::milliseconds kQuietFor{1000};
constexpr std::chrono::milliseconds kRedrawAfter{200};
// Lines stay in a log: few enough that a long run leaves a screenful.
constexpr std::chrono::milliseconds kNextLineAfter{5000};

std::size_t characters(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

ProgressLine::ProgressLine(std::string label, std::uint64_t total, Clock clock,
                           Sink sink, Style style)
    : label_(std::move(label)),
      total_(total),
      clock_(std::move(clock)),
      sink_(std::move(sink)),
      style_(style),
      start_(clock_()) {}

void ProgressLine::update(std::uint64_t done) {
  if (finished_ || total_ == 0) return;
  const auto now = clock_();
  if (now - start_ < kQuietFor) return;
  const auto gap = style_ == Style::kInPlace ? kRedrawAfter : kNextLineAfter;
  if (shownPercent_ >= 0 && now - lastShown_ < gap) return;
  const int percent =
      static_cast<int>(done >= total_ ? 100
                                      : static_cast<double>(done) * 100 /
                                            static_cast<double>(total_));
  if (percent == shownPercent_) return;
  const std::string line = label_ + ": " + std::to_string(percent) + "%";
  if (style_ == Style::kLines) {
    sink_(line + "\n");
    shownPercent_ = percent;
    lastShown_ = now;
    return;
  }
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
  // Lines stay as written: the end may be a failure, not 100 %.
  if (style_ == Style::kLines) return;
  sink_(concat("\r", std::string(shownWidth_, ' '), "\r"));
}

}  // namespace codebook
