// The search: 0-1 breadth first over packed states, with the parent of each
// state kept so that a bad outcome comes with its plan.
#include "tests/protocol_model/search.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>
#include <unordered_map>

namespace codebook::model {
namespace {

// A state as bytes, without what the search does not tell apart (acts on
// genuine requests).
using Packed = std::array<std::uint8_t, 160>;

// Fields go in a fixed order, so equal states give equal bytes; the array starts zeroed, so unused
// bytes at the end cannot tell two states apart. The fields must fit in its 160 bytes, as nothing
// here checks `at`.
Packed pack(const State& s) {
  Packed out{};
  std::size_t at = 0;
  auto put = [&out, &at](const auto& rows) {
    for (const auto& row : rows) {
      for (std::uint8_t v : row) out[at++] = v;
    }
  };
  put(s.crossed), put(s.made), put(s.asked), put(s.noted), put(s.hitch),
      put(s.tally);
  for (std::uint8_t v : s.stopped) out[at++] = v;
  for (std::uint8_t v : s.guesses) out[at++] = v;
  for (std::uint8_t v : s.guessesAs) out[at++] = v;
  // Low byte first: 0x0102 becomes 2, 1 and six zeros.
  for (int i = 0; i < 8; ++i)
    out[at++] = static_cast<std::uint8_t>(s.heard >> 8 * i);
  for (std::uint8_t v : {s.spent, s.numbers, s.messengers, s.landlines,
                         s.exposed, s.requestsLeft, s.outcomes})
    out[at++] = v;
  for (const Held& h : s.held) {
    // A negative `from` wraps, -1 to 255, and so stays distinct from small member numbers.
    out[at++] = static_cast<std::uint8_t>(h.from);
    out[at++] = static_cast<std::uint8_t>(h.to);
    out[at++] = static_cast<std::uint8_t>(h.line);
  }
  return out;
}

struct PackedHash {
  std::size_t operator()(const Packed& p) const {
    std::uint64_t h = 1469598103934665603ull;
    // Reads eight bytes at a time, so the array's size must stay a multiple of 8.
    for (std::size_t i = 0; i < p.size(); i += 8) {
      std::uint64_t w = 0;
      for (std::size_t j = 0; j < 8; ++j) w |= std::uint64_t{p[i + j]} << 8 * j;
      h = (h ^ w) * 1099511628211ull;
      // Multiplying carries changes only upwards; the shift brings high bits back down to the low
      // ones.
      h ^= h >> 29;
    }
    return h;
  }
};

// Codes of a line crossed off in both copies are of no more use, unless a
// held call waits for that very line: forgotten, so that states that differ
// only in them are one.
void forgetDeadCodes(const Model& m, State& s) {
  for (int a = 0; a < m.family.members; ++a) {
    for (int b = a + 1; b < m.family.members; ++b) {
      const int page = pageOf(a, b);
      const int dead = s.crossed[a][page] & s.crossed[b][page];
      for (int line = 0; line < m.family.lines; ++line) {
        if (!(dead >> line & 1)) continue;
        bool waitedFor = false;
        for (const Held& c : s.held) {
          waitedFor |=
              c.from >= 0 && pageOf(c.from, c.to) == page && c.line == line;
        }
        if (!waitedFor)
          s.heard &= ~(std::uint64_t{3} << 2 * (page * kMaxLines + line));
      }
    }
  }
}

// Whether the members' pages are stopped: a pair, one member's every pair,
// or every pair; and whether until new booklets.
bool frozenPage(const Model& m, const State& s, int page, bool untilNew) {
  // A spent page counts for both spans, a stop in one member's copy only for the shorter one.
  if (s.spent >> page & 1) return true;
  if (untilNew) return false;
  for (int a = 0; a < m.family.members; ++a) {
    if (s.stopped[a] >> page & 1) return true;
  }
  return false;
}

}  // namespace

// Takes states off the front of a deque, measures each, then tries every allowed step from it.
// Free steps queue at the front and attacker moves at the back, which keeps the queue in order of
// cost.
SearchResult Search::run() const {
  const auto start = std::chrono::steady_clock::now();
  SearchResult out;
  const std::vector<Step> all = model.steps(kinds);
  std::vector<Step> steps;
  for (const Step& t : all) {
    if ((withReports || t.move != Move::kReport) && (!only || only(t)))
      steps.push_back(t);
  }
  struct Seen {
    int cost;
    std::size_t parent;  // index into `nodes`
    Step step;
  };
  // `nodes` and `info` run in parallel, and `index` maps packed bytes to the position in both;
  // position 0 is the start.
  std::vector<State> nodes;
  std::vector<Seen> info;
  std::unordered_map<Packed, std::size_t, PackedHash> index;
  std::deque<std::size_t> queue;
  nodes.push_back(from ? *from : model.start());
  info.push_back({0, 0, {}});
  index.emplace(pack(nodes[0]), 0);
  queue.push_back(0);
  const int n = model.family.members;
  std::vector<int> pages(n);  // member 0's pages
  for (int o = 1; o < n; ++o) pages[o] = pageOf(0, o);
  const int allPages = n * (n - 1) / 2;
  bool grew = false;  // a state past the bound was left out
  while (!queue.empty()) {
    const std::size_t i = queue.front();
    queue.pop_front();
    // Read when taken out, not when queued: a state queued twice is handled at its lowest cost
    // both times, and the second pass improves nothing.
    const int cost = info[i].cost;
    out.depth = std::max(out.depth, cost);
    {
      // This reference must not outlive the block, since adding to `nodes` below may move its
      // elements.
      const State& s = nodes[i];
      for (int p = 0; p < allPages; ++p)
        out.guessesPerPair = std::max<int>(out.guessesPerPair, s.guesses[p]);
      for (int m = 0; m < n; ++m)
        out.guessesPerMember =
            std::max<int>(out.guessesPerMember, s.guessesAs[m]);
      // `u` follows Until: 0 is until they meet, 1 until new booklets.
      for (int u = 0; u < 2; ++u) {
        auto frozen = [&](int p) { return frozenPage(model, s, p, u); };
        int& pair = out.freeze[kPair][u];
        if (frozen(pageOf(0, 1))) pair = std::min(pair, cost);
        bool member = true, family = true;
        for (int o = 1; o < n; ++o) member &= frozen(pages[o]);
        for (int p = 0; p < allPages; ++p) family &= frozen(p);
        if (member)
          out.freeze[kMember][u] = std::min(out.freeze[kMember][u], cost);
        if (family)
          out.freeze[kFamily][u] = std::min(out.freeze[kFamily][u], cost);
      }
    }
    for (const Step& t : steps) {
      // Works on a copy, so a refused step leaves the stored state as it was.
      State after = nodes[i];
      if (!model.apply(after, t) || after == nodes[i]) continue;
      const int c = cost + costsAMove(t.move);
      after.acts = 0;
      forgetDeadCodes(model, after);
      if (c > depth) {
        // A step past the bound matters only if it leads to a state not yet known; otherwise the
        // search can still be complete.
        if (!grew) grew = !index.contains(pack(after));
        continue;
      }
      auto [it, fresh] = index.emplace(pack(after), nodes.size());
      if (!fresh) {
        // Only a strictly cheaper way replaces the recorded parent and queues the state again;
        // equal costs stop here, so loops of free steps end.
        if (info[it->second].cost <= c) continue;
        info[it->second] = {c, i, t};
      } else {
        nodes.push_back(after);
        info.push_back({c, i, t});
      }
      const std::size_t j = it->second;
      out.outcomesSeen |= after.outcomes;
      // With `stopAt` 0 this never holds, and the search goes on to measure guesses and freezes.
      if (after.outcomes & stopAt) {
        out.outcome = after.outcomes;
        out.movesToOutcome = c;
        // Walks the parents back to the start, inserting in front: 7 from 3 from 0 gives the step
        // into 3, then the step into 7.
        for (std::size_t k = j; k != 0; k = info[k].parent)
          out.plan.insert(out.plan.begin(), info[k].step);
        out.states = nodes.size();
        out.seconds = std::chrono::duration<double>(
                          std::chrono::steady_clock::now() - start)
                          .count();
        return out;
      }
      if (c == cost) {
        queue.push_front(j);
      } else {
        queue.push_back(j);
      }
      // Clearing the queue ends the outer loop, and the break keeps further steps from refilling
      // it. The figures gathered so far are still returned, marked incomplete.
      if (nodes.size() > stateLimit) {
        grew = true;
        queue.clear();
        break;
      }
    }
  }
  out.complete = !grew;
  out.states = nodes.size();
  out.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  return out;
}

}  // namespace codebook::model
