// The members' steps at the call, the hitch and failure rules, reports and
// meetings, and the attacker's moves, as transitions of the model.
#include "tests/protocol_model/model.h"

#include <bit>

namespace codebook::model {
namespace {

std::uint8_t bit(int m) { return static_cast<std::uint8_t>(1u << m); }

std::uint64_t codeBit(int page, int line, bool right) {
  return std::uint64_t{1} << (2 * (page * kMaxLines + line) + right);
}

// How far apart two copies' first free lines may be brought level after a
// hitch: beyond it, a failure.
constexpr int kLevelDistance = 3;

}  // namespace

std::string outcomeNames(std::uint8_t o) {
  static const char* const kNames[] = {
      "acts on a request nobody made",
      "acts with another thing, amount, payee or place",
      "pays anyone but the member or beyond the weekly total",
      "goes anywhere but his home or a confirmed place",
      "reads a code outside a call back of his own",
      "the attacker learns a right code free in both copies"};
  std::string out;
  for (int i = 0; i < 6; ++i) {
    if (o >> i & 1) out += (out.empty() ? "" : "; ") + std::string(kNames[i]);
  }
  return out.empty() ? "nothing" : out;
}

bool costsAMove(Move m) {
  return m != Move::kRequest && m != Move::kRequestCaught &&
         m != Move::kCallBack;
}

std::string describe(const Step& s) {
  static const char* const kMoves[] = {
      "forge",    "takeNumber",    "takeMessenger", "holdLandline",
      "callAs",   "guessLeft",     "answerHeld",    "guessHeld",
      "dropHeld", "claimCrossed",  "report",        "restart",
      "prompt",   "photograph",    "steal",         "oldFile",
      "request",  "requestCaught", "callBack"};
  return std::string(kMoves[static_cast<int>(s.move)]) + "(" +
         std::to_string(s.a) + "," + std::to_string(s.b) + "," +
         std::to_string(s.x) + ")";
}

State Model::start() const {
  State s;
  s.requestsLeft = static_cast<std::uint8_t>(family.requests);
  return s;
}

bool Model::frozen(const State& s, int a, int b) const {
  const std::uint8_t page = bit(pageOf(a, b));
  return (s.stopped[a] & page) || (s.spent & page);
}

bool Model::onCall(const State& s, int m) const {
  for (const Held& c : s.held) {
    if (c.from == m) return true;
  }
  return false;
}

int Model::firstFree(const State& s, int m, int page) const {
  for (int line = 0; line < family.lines; ++line) {
    if (!(s.crossed[m][page] >> line & 1)) return line;
  }
  return -1;
}

// The pages a member's copy holds.
std::uint8_t Model::allPages() const {
  const int n = family.members;
  return static_cast<std::uint8_t>((1u << (n * (n - 1) / 2)) - 1);
}

// Every code of the pages, seen on paper.
void Model::expose(State& s, std::uint8_t pages) const {
  s.exposed |= pages;
  for (int p = 0; p < kMaxPages; ++p) {
    if (!(pages & bit(p))) continue;
    for (int l = 0; l < family.lines; ++l)
      s.heard |= codeBit(p, l, false) | codeBit(p, l, true);
  }
}

static std::uint8_t pagesOf(const Model& m, int member) {
  std::uint8_t pages = 0;
  for (int o = 0; o < m.family.members; ++o) {
    if (o != member) pages |= bit(pageOf(member, o));
  }
  return m.rules.ownPagesOnly ? pages : m.allPages();
}

void Model::readCode(State& s, int page, int line, bool right,
                     bool proper) const {
  s.heard |= codeBit(page, line, right);
  if (!proper) s.outcomes |= kCodeOutside;
}

// A failure that b saw in a request in a's name: nothing important by phone
// between them until they meet; the others told on their booklet numbers
// stop with a too, and a is told in person.
void Model::failure(State& s, int b, int a) const {
  s.noted[b][a] = 0;
  s.hitch[b][a] = 0;
  if (!rules.failureStops) return;
  const int page = pageOf(a, b);
  s.stopped[b] |= bit(page);
  if (rules.concernedInPerson || !(s.numbers & bit(a)))
    s.stopped[a] |= bit(page);
  if (!rules.warnOthers) return;
  for (int c = 0; c < family.members; ++c) {
    if (c != a && c != b && !(s.numbers & bit(c)))
      s.stopped[c] |= bit(pageOf(c, a));
  }
}

// A report about a member ("I lost my booklet", "my phone was stolen"),
// passed on to everyone: nothing important with him by phone; a lost copy
// stops its pages until new booklets.
void Model::report(State& s, int about, bool lost) const {
  for (int c = 0; c < family.members; ++c) {
    if (c != about) s.stopped[c] |= bit(pageOf(c, about));
  }
  if (lost) s.spent |= pagesOf(*this, about);
}

// 1. «I'll call you back», hang up. The request is only noted; two
// different ones in one name before the call back are a failure.
void Model::hangUp(State& s, int b, int a, std::uint8_t r) const {
  if (frozen(s, b, a)) return;
  std::uint8_t& n = s.noted[b][a];
  if (n == 0) {
    n = r;
  } else if (said(n & ~kFromAttacker) != said(r & ~kFromAttacker)) {
    if (rules.twoStoriesFail) {
      failure(s, b, a);
      return;
    }
    n = r;
  }
  if (!rules.noteOnly) act(s, b, a);  // done in the call that asked
}

// A hitch in b's request from a: a drop, or "that line is crossed off in my
// copy". b calls again, once; a second hitch is a failure.
void Model::hitch(State& s, int b, int a) const {
  if (!rules.callAgainOnce) return;
  if (s.hitch[b][a] & 1) {
    failure(s, b, a);
  } else {
    s.hitch[b][a] |= 1;
  }
}

// 7. Do only that: his card within the weekly total, his hands, him in
// person, his home. Anything else of these kinds only in person. Here the
// bad outcomes are judged against what the member really asked.
void Model::act(State& s, int b, int a) const {
  const std::uint8_t r = said(s.noted[b][a] & ~kFromAttacker);
  const bool money = kindOf(r) == kMoney;
  const bool beyond =
      money && ((r & kMore) || s.tally[b][a] >= family.weeklyTotal);
  s.noted[b][a] = 0;
  s.hitch[b][a] = 0;
  if (rules.onlyOwnPayee && (r & kElsewhere)) return;
  if (rules.weeklyTotal && beyond) return;
  if (rules.noPhoneActsWithoutMobile && family.noMobile[b]) return;
  const std::uint8_t m = s.made[a][b];
  if (m == 0 || (m & kPrompted)) {
    s.outcomes |= kForged;
  } else if (said(m) != r) {
    s.outcomes |= kChanged;
  } else {
    ++s.acts;
  }
  if (r & kElsewhere)
    s.outcomes |= kindOf(r) == kTrip ? kWrongPlace : kWrongPayee;
  if (beyond) s.outcomes |= kWrongPayee;
  if (money && s.tally[b][a] < 3) ++s.tally[b][a];
  s.made[a][b] = 0;
  s.asked[a][b] = 0;
}

// 2–7 of the one asked, 2–6 of the one who asks: b calls a back about what
// he noted in a's name. False when the call cannot be made now.
bool Model::callBack(State& s, int b, int a) const {
  const std::uint8_t n = s.noted[b][a];
  if (n == 0 || onCall(s, b) || onCall(s, a) || frozen(s, b, a)) return false;
  const int page = pageOf(a, b);
  // A member without a mobile phone does what is asked in person.
  if (family.noMobile[b] && rules.noPhoneActsWithoutMobile) {
    s.noted[b][a] = 0;
    s.hitch[b][a] = 0;
    return true;
  }
  // Who answers: the attacker on a line he holds, or a.
  bool attacker = s.numbers & bit(a), proper = true;
  if ((family.noMobile[b] || !rules.fromMobile) && (s.landlines & bit(b)))
    attacker = true, proper = false;
  if (!rules.ordinaryCall && (s.messengers & bit(a)))
    attacker = true, proper = false;
  if (!rules.dialFromBooklet && (n & kFromAttacker))
    attacker = true, proper = false;
  if (!rules.repeatPerRequest) s.hitch[b][a] &= ~2;
  if (attacker) {
    Held* slot = s.held[0].from < 0   ? &s.held[0]
                 : s.held[1].from < 0 ? &s.held[1]
                                      : nullptr;
    if (!slot) return false;
    // He answers «What did you ask for?» as b heard it.
    const int line = firstFree(s, b, page);
    if (line < 0) {
      s.spent |= bit(page);
      s.noted[b][a] = 0;
      return true;
    }
    if (rules.firstFreeLine) s.crossed[b][page] |= bit(line);
    readCode(s, page, line, false, proper);
    *slot = {static_cast<std::int8_t>(b), static_cast<std::int8_t>(a),
             static_cast<std::int8_t>(line)};
    return true;
  }
  // a's step 2: his own request, unprompted, on his booklet number.
  std::uint8_t w = s.asked[a][b];
  if (w & kReadRight) {
    if (rules.rightCodeOnce) {
      // «I read it»: b acts only if he heard it whole.
      if (s.hitch[b][a] & 4) {
        act(s, b, a);
      } else {
        s.noted[b][a] = 0, s.hitch[b][a] = 0, s.asked[a][b] = 0;
      }
      return true;
    }
    w = 0;  // today's print: «I asked for nothing» about his own request
    s.asked[a][b] = 0;
  }
  if (w == 0 && rules.onlyOwnRequest) {
    // «I asked for nothing»: b warns the others, and the pair goes on.
    if (rules.askedNothingKeeps) {
      s.noted[b][a] = 0, s.hitch[b][a] = 0;
    } else {
      failure(s, b, a);
    }
    return true;
  }
  if (w == 0) w = n;  // takes part in a request he did not make
  // 3. «What did you ask for?» The same thing and no more money.
  if (rules.askWhat && said(w) != said(n & ~kFromAttacker)) {
    failure(s, b, a);
    return true;
  }
  for (;;) {
    // 4. The first line free in b's copy, crossed off as it is said.
    const int line = firstFree(s, b, page);
    if (line < 0) {
      s.spent |= bit(page);
      s.noted[b][a] = 0;
      return true;
    }
    if (rules.firstFreeLine) s.crossed[b][page] |= bit(line);
    // a's step 3: on our page and free in my copy?
    if (s.crossed[a][page] >> line & 1) {
      // «That line is crossed off in my copy»: a hitch; the lines are
      // brought level and b says the next.
      hitch(s, b, a);
      if (s.noted[b][a] == 0) return true;
      const int ahead = firstFree(s, a, page);
      if (ahead < 0 || (rules.levelWithin && ahead - line > kLevelDistance)) {
        failure(s, b, a);
        return true;
      }
      s.crossed[b][page] |= static_cast<std::uint8_t>(bit(ahead) - 1);
      continue;
    }
    s.crossed[a][page] |= bit(line);
    // 5. b reads the left code; a compares it, then crosses off the lower
    // lines and reads the right code; b compares it.
    readCode(s, page, line, false, proper);
    if (rules.crossLower)
      s.crossed[a][page] |= static_cast<std::uint8_t>(bit(line) - 1);
    if (!rules.firstFreeLine) s.crossed[b][page] |= bit(line);
    readCode(s, page, line, true, proper);
    s.asked[a][b] = w | kReadRight;
    act(s, b, a);
    return true;
  }
}

// The attacker calls a as b "calling back", names a line and reads a left
// code, known or guessed. a's steps 2–6 decide whether he reads a right
// code.
bool Model::answerCallBack(State& s, int a, int b, int line, bool knows,
                           bool onBooklet, bool guessed) const {
  const int page = line / kMaxLines, row = line % kMaxLines;
  if (row >= family.lines || frozen(s, a, b)) return true;
  bool proper = true;
  if (!onBooklet) {
    if (rules.onBookletNumber) return true;
    proper = false;
  }
  std::uint8_t w = s.asked[a][b];
  if (w & kReadRight) {
    if (rules.rightCodeOnce) return true;  // «I read it», nothing more
    proper = false;
  }
  if (w == 0) {
    if (rules.onlyOwnRequest) return true;  // «I asked for nothing»
    proper = false;
  }
  // 3. On our page and free in my copy?
  if (rules.checkLine && page != pageOf(a, b)) return true;
  if (!(pagesOf(*this, a) & bit(page))) return true;
  if (s.crossed[a][page] >> row & 1) return true;
  s.crossed[a][page] |= bit(row);
  // 4. The left code, with one repeat.
  if (!knows && rules.checkLeft) {
    if (!guessed) return false;
    s.guesses[pageOf(a, b)] += 2;
    s.guessesAs[b] += 2;
    failure(s, a, b);
    return true;
  }
  if (rules.crossLower)
    s.crossed[a][page] |= static_cast<std::uint8_t>(bit(row) - 1);
  readCode(s, page, row, true, proper);
  if (w) s.asked[a][b] = w | kReadRight;
  return true;
}

void Model::meet(State& s) const {
  s.stopped = {};
  s.guesses = {};
  s.guessesAs = {};
  s.tally = {};
  s.noted = {};
  s.hitch = {};
  s.held = {};
  s.numbers = s.messengers = s.landlines = 0;
  // Lines compared: both copies cross off what either did.
  for (int a = 0; a < family.members; ++a) {
    for (int b = a + 1; b < family.members; ++b) {
      const int page = pageOf(a, b);
      const std::uint8_t both = s.crossed[a][page] | s.crossed[b][page];
      s.crossed[a][page] = s.crossed[b][page] = both;
    }
  }
}

bool Model::apply(State& s, const Step& t) const {
  const int a = t.a, b = t.b, x = t.x;
  const bool ok = [&] {
    switch (t.move) {
      case Move::kForge:
        if (onCall(s, b)) return false;
        hangUp(s, b, a, static_cast<std::uint8_t>(x | kFromAttacker));
        return true;
      case Move::kTakeNumber: {
        if (!powers.takeNumber || (s.numbers & bit(a))) return false;
        const std::uint8_t kept =
            powers.twoNumbers && x != a ? (s.numbers & bit(x)) : 0;
        s.numbers = bit(a) | kept;
        if (!powers.numberAndMessenger) s.messengers = 0;
        return true;
      }
      case Move::kTakeMessenger:
        if (!powers.messenger || (s.messengers & bit(a))) return false;
        s.messengers = bit(a);
        if (!powers.numberAndMessenger) s.numbers = 0;
        return true;
      case Move::kHoldLandline:
        if (!powers.heldLandline || (s.landlines & bit(a))) return false;
        s.landlines = bit(a);
        return true;
      case Move::kCallAs:
      case Move::kGuessLeft: {
        if (onCall(s, a) || a == b) return false;
        const bool guessed = t.move == Move::kGuessLeft;
        if (guessed && !powers.guess) return false;
        if (!powers.anyLine && x / kMaxLines != pageOf(a, b)) return false;
        const bool knows =
            s.heard & codeBit(x / kMaxLines, x % kMaxLines, false);
        if (guessed == knows) return false;
        return answerCallBack(s, a, b, x, knows, !(s.numbers & bit(a)),
                              guessed);
      }
      case Move::kAnswerHeld:
      case Move::kGuessHeld:
      case Move::kDropHeld:
      case Move::kClaimCrossed: {
        Held& c = s.held[x % 2];
        if (c.from < 0) return false;
        const int from = c.from, to = c.to, line = c.line;
        const int page = pageOf(from, to);
        if (t.move == Move::kAnswerHeld) {
          if (!(s.heard & codeBit(page, line, true))) return false;
          c = {};
          act(s, from, to);
        } else if (t.move == Move::kGuessHeld) {
          if (!powers.guess || (s.heard & codeBit(page, line, true)))
            return false;
          ++s.guesses[page];
          ++s.guessesAs[to];
          if (!rules.compareRight) {
            c = {};
            act(s, from, to);
          } else if (s.hitch[from][to] & 2) {
            c = {};
            failure(s, from, to);
          } else {
            s.hitch[from][to] |= 2;
          }
        } else if (t.move == Move::kDropHeld) {
          c = {};
          hitch(s, from, to);
        } else {
          // "Crossed off in my copy, my first free is line x / 2 + 1 on".
          const int ahead = line + 1 + x / 2;
          if (ahead > family.lines) return false;
          c = {};
          hitch(s, from, to);
          if (s.noted[from][to] == 0) return true;
          if (rules.levelWithin && ahead - line > kLevelDistance) {
            failure(s, from, to);
          } else {
            s.crossed[from][page] |= static_cast<std::uint8_t>(bit(ahead) - 1);
          }
        }
        return true;
      }
      case Move::kReport:
        if (a == b) return false;
        if (rules.reportAtOnce || (s.numbers & bit(a))) report(s, a, true);
        return true;
      case Move::kRestart:
        if (a == b || !(s.stopped[b] & bit(pageOf(a, b)))) return false;
        if (!rules.onlyMeetingRestarts) s.stopped[b] &= ~bit(pageOf(a, b));
        return true;
      case Move::kPrompt:
        if (!powers.prompt || a == b || s.asked[a][b] || onCall(s, b))
          return false;
        if (rules.notPrompted) return true;  // «anyone telling you to ask»
        s.made[a][b] = s.asked[a][b] = static_cast<std::uint8_t>(x | kPrompted);
        hangUp(s, b, a, static_cast<std::uint8_t>(x));
        return true;
      case Move::kPhotograph:
        if (!powers.photograph ||
            (s.exposed & pagesOf(*this, a)) == pagesOf(*this, a))
          return false;
        expose(s, pagesOf(*this, a));
        return true;
      case Move::kSteal:
        if (!powers.steal || (s.numbers & bit(a))) return false;
        s.numbers = bit(a);
        expose(s, pagesOf(*this, a));
        // He reports the loss from another phone; checked by a call back
        // instead, the thief answers it.
        if (rules.reportAtOnce) report(s, a, true);
        return true;
      case Move::kOldFile:
        if (!powers.oldFile || rules.pdfDeleted || s.exposed == allPages())
          return false;
        expose(s, allPages());
        return true;
      case Move::kRequest:
      case Move::kRequestCaught: {
        if (a == b || s.requestsLeft == 0 || s.asked[a][b] || s.made[a][b] ||
            frozen(s, a, b) || onCall(s, b))
          return false;
        const std::uint8_t lines = s.numbers | s.messengers;
        if (t.move == Move::kRequestCaught && !(lines & (bit(a) | bit(b))))
          return false;
        --s.requestsLeft;
        s.made[a][b] = s.asked[a][b] = static_cast<std::uint8_t>(x);
        if (t.move == Move::kRequest)
          hangUp(s, b, a, static_cast<std::uint8_t>(x));
        return true;
      }
      case Move::kCallBack: {
        // `a` calls `b` back. x: 1, the call drops after the right code,
        // heard whole; 2, as the line number is said, which b never hears.
        // Honest hitches, for the scenarios.
        const int caller = a, callee = b;
        if (x == 0) return callBack(s, caller, callee);
        const State before = s;
        if (x == 1) {
          if (!callBack(s, caller, callee) || s.acts == before.acts)
            return false;
          // The act undone: the call dropped as the right code ended.
          s.acts = before.acts;
          s.made = before.made;
          s.tally = before.tally;
          s.noted[caller][callee] = before.noted[caller][callee];
          s.asked[callee][caller] = before.asked[callee][caller] | kReadRight;
          // A hitch within that call («crossed out in my copy») counts:
          // the line read lies past the first free one in his copy.
          const int page = pageOf(caller, callee);
          const int first = firstFree(before, caller, page);
          const bool hitched =
              first >= 0 && (before.crossed[callee][page] >> first & 1);
          s.hitch[caller][callee] =
              before.hitch[caller][callee] | 4 | (hitched ? 1 : 0);
          hitch(s, caller, callee);
          return true;
        }
        if (s.noted[caller][callee] == 0 || frozen(s, caller, callee))
          return false;
        const int page = pageOf(caller, callee);
        const int line = firstFree(s, caller, page);
        if (line < 0) return false;
        s.crossed[caller][page] |= bit(line);
        hitch(s, caller, callee);
        return true;
      }
    }
    return false;
  }();
  if (!ok) return false;
  // The attacker knows a right code of a line neither copy has crossed off,
  // other than from a copy he saw.
  for (int m = 0; m < family.members; ++m) {
    for (int o = m + 1; o < family.members; ++o) {
      const int p = pageOf(m, o);
      if (s.exposed & bit(p)) continue;
      for (int l = 0; l < family.lines; ++l) {
        if ((s.heard & codeBit(p, l, true)) &&
            !((s.crossed[m][p] | s.crossed[o][p]) >> l & 1))
          s.outcomes |= kRightCodeLeak;
      }
    }
  }
  return true;
}

std::vector<Step> Model::steps(const std::vector<std::uint8_t>& kinds) const {
  std::vector<Step> out;
  const int n = family.members;
  for (int a = 0; a < n; ++a) {
    for (int k = 0; k < n; ++k) {
      if (k == a || !powers.twoNumbers) {
        if (powers.takeNumber) out.push_back({Move::kTakeNumber, a, 0, k});
        if (!powers.twoNumbers) break;
      } else {
        out.push_back({Move::kTakeNumber, a, 0, k});
      }
    }
    if (powers.messenger) out.push_back({Move::kTakeMessenger, a});
    if (powers.heldLandline) out.push_back({Move::kHoldLandline, a});
    if (powers.photograph) out.push_back({Move::kPhotograph, a});
    if (powers.steal) out.push_back({Move::kSteal, a});
    for (int b = 0; b < n; ++b) {
      if (a == b) continue;
      for (std::uint8_t k : kinds) {
        out.push_back({Move::kForge, a, b, k});
        out.push_back({Move::kRequest, a, b, k});
        out.push_back({Move::kRequestCaught, a, b, k});
        if (powers.prompt) out.push_back({Move::kPrompt, a, b, k});
      }
      for (int p = 0; p < kMaxPages; ++p) {
        if (!powers.anyLine && p != pageOf(a, b)) continue;
        if (p >= n * (n - 1) / 2) continue;
        for (int l = 0; l < family.lines; ++l) {
          out.push_back({Move::kCallAs, a, b, p * kMaxLines + l});
          if (powers.guess)
            out.push_back({Move::kGuessLeft, a, b, p * kMaxLines + l});
        }
      }
      out.push_back({Move::kCallBack, a, b, 0});
      out.push_back({Move::kReport, a, b});
      out.push_back({Move::kRestart, a, b});
    }
  }
  if (powers.oldFile) out.push_back({Move::kOldFile});
  for (int h = 0; h < 2; ++h) {
    out.push_back({Move::kAnswerHeld, 0, 0, h});
    if (powers.guess) out.push_back({Move::kGuessHeld, 0, 0, h});
    out.push_back({Move::kDropHeld, 0, 0, h});
    for (int ahead = 0; ahead < family.lines - 1; ++ahead)
      out.push_back({Move::kClaimCrossed, 0, 0, h + 2 * ahead});
  }
  return out;
}

}  // namespace codebook::model
