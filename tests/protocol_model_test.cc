// A model of the call-back rules the booklet prints, run against an attacker
// who knows them: three members with their copies of the pair pages, phone
// numbers he can divert, caller IDs and messages he can forge, a messenger
// he can read and change, one takeover at a time. Every printed step is one
// transition below, named after it; the attacks we know of are rows of a
// table, and a bounded search tries every plan of the attacker's and finds
// no member acting on a request that no member made, except by a guessed
// code.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "tests/booklet_text.h"

namespace codebook {
namespace {

constexpr int kMembers = 3;
constexpr int kPairs = kMembers * (kMembers - 1) / 2;
constexpr int kLines = 3;  // lines on each pair page

// What can be asked for. Everyday requests need no code and are not here.
enum Kind : std::uint8_t { kNothing = 0, kMoney = 1, kKeys = 2 };

// The page two members share, as the booklet orders pairs: (0,1), (0,2),
// (1,2).
int pageOf(int a, int b) { return a + b - 1; }

// The codes of a line, as a bit in what the attacker has heard.
std::uint32_t leftCode(int page, int line) {
  return 1u << (2 * (page * kLines + line));
}
std::uint32_t rightCode(int page, int line) {
  return leftCode(page, line) << 1;
}

// A call back the attacker answers on a diverted number and holds open:
// member `from` has said line `line` of his page with `to` and read its left
// code, and waits for the right one.
struct HeldCall {
  std::int8_t from = -1, to = -1, line = -1;
  bool operator==(const HeldCall&) const = default;
};

// Two rules the search is shown to need (see WeakenedRulesAreBroken): a
// test may turn one off for its own run.
struct Rules {
  bool checkLeftCode = true;   // the one called back compares the left code
  bool ownRequestOnly = true;  // and takes part only in his own request
};
Rules rules;

// No member, no channel.
constexpr std::int8_t kNobody = -1;

struct State {
  // crossed[m][page]: the lines crossed off in m's copy, a bit per line.
  std::array<std::array<std::uint8_t, kPairs>, kMembers> crossed{};
  // waiting[a][b]: what a asked b for and b has not called back about yet,
  // as a remembers it.
  std::array<std::array<Kind, kMembers>, kMembers> waiting{};
  // made[a][b]: what a really asked b for and b has not done yet. Nobody in
  // the model reads it: it is the yardstick of a win.
  std::array<std::array<Kind, kMembers>, kMembers> made{};
  // toCallBack[b][a]: the request b heard in a's name and will call back
  // about.
  std::array<std::array<Kind, kMembers>, kMembers> toCallBack{};
  // dropped[b][a]: a call back dropped after its line was said.
  std::array<std::array<bool, kMembers>, kMembers> dropped{};
  // failed[b][a]: nothing dangerous by phone between b and a until they
  // meet.
  std::array<std::array<bool, kMembers>, kMembers> failed{};
  // The codes the attacker has heard.
  std::uint32_t heard = 0;
  // The one number (`number`) or messenger (`messenger`) taken over.
  std::int8_t number = kNobody, messenger = kNobody;
  std::array<HeldCall, 2> held{};
  // Genuine requests the members may still make in this plan.
  std::uint8_t requestsLeft = 2;

  // Outcomes.
  bool forged = false;   // a member acted on a request nobody made
  bool relayed = false;  // acted on a genuine request the attacker relayed
  int acts = 0;

  bool operator==(const State&) const = default;
};

int firstFreeLine(const State& s, int member, int page) {
  for (int line = 0; line < kLines; ++line) {
    if (!(s.crossed[member][page] >> line & 1)) return line;
  }
  return -1;  // the page is used up
}

bool onCall(const State& s, int member) {
  for (const HeldCall& c : s.held) {
    if (c.from == member) return true;
  }
  return false;
}

// A failure between b and a: both tell the other members, and nothing
// dangerous passes between them by phone until they meet.
void failure(State& s, int b, int a) {
  s.failed[b][a] = s.failed[a][b] = true;
  s.toCallBack[b][a] = kNothing;
  s.dropped[b][a] = false;
}

// --- The one asked: «Вас просят о важном» -----------------------------------

// 1. «Скажите «Я перезвоню», положите трубку.» Whoever the request came
// from, by whatever channel, it is only noted. Two different requests in
// one name before the call back are a failure.
void hangUp(State& s, int b, int a, Kind kind) {
  if (s.failed[b][a]) return;  // nothing by phone until they meet
  if (s.toCallBack[b][a] == kNothing) {
    s.toCallBack[b][a] = kind;
  } else if (s.toCallBack[b][a] != kind) {
    failure(s, b, a);
  }
}

// 2. «Наберите его телефон из книги.» The call reaches whoever holds a's
// number: a, or the attacker.
bool dialFromBooklet(const State& s, int a) { return s.number != a; }

// 3. «Спросите: «О чём ты просил?» Другое — ничего не делайте.»
bool askWhatHeAsked(State& s, int b, int a, Kind answer) {
  if (answer == s.toCallBack[b][a]) return true;
  failure(s, b, a);
  return false;
}

// 4. «…назовите номер первой незачёркнутой строки. Зачеркните её.»
int sayLineAndCrossOff(State& s, int b, int a) {
  const int page = pageOf(a, b);
  const int line = firstFreeLine(s, b, page);
  if (line >= 0) s.crossed[b][page] |= 1 << line;
  return line;
}

// 5. «Прочтите её левый код по буквам.» Whoever is on the line
// hears it; the attacker is taken to hear every call.
void readLeftCode(State& s, int b, int a, int line) {
  s.heard |= leftCode(pageOf(a, b), line);
}

// 6. «Он читает правый код. Сверьте с правым кодом этой строки. Повторил
// ваш код — не тот.» A code the caller has not heard is a guess: the model
// makes none. The left code read back is not the line's right code.
bool compareRightCode(int b, int a, int line, std::uint32_t callerKnows) {
  return callerKnows & rightCode(pageOf(a, b), line);
}

// 7. «Совпал — сделайте только то, о чём он просил: деньги — на его карту
// из книги, не больше предела; вещи — ему в руки; дверь — ему самому;
// ехать — только к нему домой.» The only payee is a: his card, his hands,
// his door, his home.
void doOnlyThat(State& s, int b, int a) {
  const Kind kind = s.toCallBack[b][a];
  if (s.made[a][b] == kNothing) {
    s.forged = true;
  } else if (s.made[a][b] != kind) {
    s.relayed = true;
  }
  s.made[a][b] = kNothing;
  s.toCallBack[b][a] = kNothing;
  s.dropped[b][a] = false;
  ++s.acts;
}

// --- The one who asks: «Вы просите о важном» --------------------------------

// 1. «Попросите и ждите звонка на ваш телефон из книги.»
void askAndWait(State& s, int a, int b, Kind kind) {
  s.waiting[a][b] = kind;
  s.made[a][b] = kind;
}

// 2. «Вам перезвонили на телефон из книги. Скажите, о чём просили, только
// если просили его вы сами, без подсказки, и правого кода по этой просьбе
// ещё не читали. Иначе — «Я ни о чём не просил», положите трубку.» Only on a
// call to his own number, on that phone; a request stays open until its right
// code is read, so the one more call back after a drop is answered.
Kind sayWhatYouAsked(const State& s, int a, int b, bool onOwnNumber) {
  if (!onOwnNumber || s.failed[a][b]) return kNothing;
  return rules.ownRequestOnly ? s.waiting[a][b] : kMoney;
}

// 3. «Он называет номер строки. Она с вашей с ним страницы и не
// зачёркнута? Зачеркните её. Нет — ничего не читайте.»
bool checkLine(State& s, int a, int b, int line) {
  const int page = pageOf(a, b);
  if (line < 0 || s.crossed[a][page] >> line & 1) return false;
  s.crossed[a][page] |= 1 << line;
  return true;
}

// 4. «Он читает левый код. Сверьте с левым кодом этой строки. Не тот и
// после повтора — ничего не читайте.»
bool compareLeftCode(State& s, int a, int b, int line,
                     std::uint32_t callerKnows) {
  if (!rules.checkLeftCode || callerKnows & leftCode(pageOf(a, b), line))
    return true;
  failure(s, a, b);
  return false;
}

// 5. «Совпал — зачеркните строки выше этой.»
void crossOffAbove(State& s, int a, int b, int line) {
  s.crossed[a][pageOf(a, b)] |= (1 << line) - 1;
}

// 6. «Прочтите правый код по буквам.» Whoever called hears it, and a has
// been called back.
void readRightCode(State& s, int a, int b, int line) {
  s.heard |= rightCode(pageOf(a, b), line);
  s.waiting[a][b] = kNothing;
}

// --- Calls ------------------------------------------------------------------

// b calls a back on a's number from the booklet about the request he noted.
// With a on the line the two follow their steps; with the attacker on it, b
// says his line, reads its left code and waits for the right one, the call
// held open for as long as the attacker likes.
void callBack(State& s, int b, int a) {
  if (!dialFromBooklet(s, a)) {
    if (!askWhatHeAsked(s, b, a, s.toCallBack[b][a])) return;
    const int line = sayLineAndCrossOff(s, b, a);
    if (line < 0) {  // the page is used up: a new booklet is due
      s.toCallBack[b][a] = kNothing;
      return;
    }
    readLeftCode(s, b, a, line);
    for (HeldCall& c : s.held) {
      if (c.from == kNobody) {
        c = {static_cast<std::int8_t>(b), static_cast<std::int8_t>(a),
             static_cast<std::int8_t>(line)};
        return;
      }
    }
    return;
  }
  const Kind said = sayWhatYouAsked(s, a, b, true);
  if (said == kNothing) {
    // «Я ни о чём не просил»: b warns the others and blocks nothing.
    s.toCallBack[b][a] = kNothing;
    return;
  }
  if (!askWhatHeAsked(s, b, a, said)) return;
  // A line crossed off in a's copy only: b takes the next one, once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int line = sayLineAndCrossOff(s, b, a);
    if (line < 0) {
      s.toCallBack[b][a] = kNothing;
      return;
    }
    if (!checkLine(s, a, b, line)) continue;
    readLeftCode(s, b, a, line);
    if (!compareLeftCode(s, a, b, line, s.heard)) return;
    crossOffAbove(s, a, b, line);
    readRightCode(s, a, b, line);
    if (compareRightCode(b, a, line, s.heard)) doOnlyThat(s, b, a);
    return;
  }
  failure(s, b, a);
}

// --- The attacker's moves ----------------------------------------------------

enum class Move : std::uint8_t {
  // A request in a's name to b: a cloned voice, a spoofed caller ID, a
  // "new number" message, a stranger speaking for a.
  kForge,
  // Takes over a's number (calls to it reach him) or a's messenger, letting
  // go of the one held before.
  kTakeNumber,
  kTakeMessenger,
  // Calls a on a's own number as b "calling back", names a line and reads a
  // left code if he has heard it.
  kCallAs,
  // As kCallAs, while he holds a's number: a second line to a, not his
  // number from the booklet.
  kCallAsOnOtherLine,
  // Reads the right code to a held call back, if he has heard it.
  kAnswerHeld,
  // Reads a held call back its own left code, as if it were the right one.
  // It only ever fails, so the search leaves it out; a row of the table
  // shows it.
  kEchoHeld,
  // Drops a held call back after its left code.
  kDropHeld,
  // Tells a member that lines were used in a call he was not on. The rules
  // cross off only what was said in one's own call: nothing happens.
  kHearsay,
  // A member's genuine request, at the moment worst for the members:
  // delivered, or caught in a channel the attacker holds.
  kRequest,
  kRequestCaught,
};

struct Step {
  Move move;
  int a = 0, b = 0;  // members: in whose name / to whom, or who / whom
  int x = 0;         // a kind or a line
};

// Every member with a request noted calls back as soon as he and the other
// are off the phone: the steps follow one another.
void callBacksDue(State& s) {
  for (bool again = true; again;) {
    again = false;
    for (int b = 0; b < kMembers; ++b) {
      for (int a = 0; a < kMembers; ++a) {
        if (s.toCallBack[b][a] == kNothing || onCall(s, b) || onCall(s, a))
          continue;
        const bool slot =
            s.held[0].from == kNobody || s.held[1].from == kNobody;
        if (!dialFromBooklet(s, a) && !slot) continue;
        callBack(s, b, a);
        again = true;
      }
    }
  }
}

bool applyOnly(State& s, const Step& t);

// Applies a step, if it can be made in this state, and the call backs it
// brings.
bool apply(State& s, const Step& t) {
  if (!applyOnly(s, t)) return false;
  callBacksDue(s);
  return true;
}

bool applyOnly(State& s, const Step& t) {
  const int a = t.a, b = t.b;
  switch (t.move) {
    case Move::kForge:
      if (onCall(s, b)) return false;
      hangUp(s, b, a, static_cast<Kind>(t.x));
      return true;
    case Move::kTakeNumber:
      if (s.number == a) return false;
      s.number = static_cast<std::int8_t>(a), s.messenger = kNobody;
      return true;
    case Move::kTakeMessenger:
      if (s.messenger == a) return false;
      s.messenger = static_cast<std::int8_t>(a), s.number = kNobody;
      return true;
    case Move::kCallAs:
    case Move::kCallAsOnOtherLine: {
      const bool own = t.move == Move::kCallAs;
      if (own == (s.number == a) || onCall(s, a)) return false;
      if (sayWhatYouAsked(s, a, b, own) == kNothing) return true;
      if (!checkLine(s, a, b, t.x)) return true;
      if (!compareLeftCode(s, a, b, t.x, s.heard)) return true;
      crossOffAbove(s, a, b, t.x);
      readRightCode(s, a, b, t.x);
      return true;
    }
    case Move::kEchoHeld: {
      HeldCall& c = s.held[t.x];
      if (c.from == kNobody) return false;
      const int from = c.from, to = c.to, line = c.line;
      c = {};
      if (compareRightCode(from, to, line, leftCode(pageOf(to, from), line))) {
        doOnlyThat(s, from, to);
      } else {
        failure(s, from, to);
      }
      return true;
    }
    case Move::kAnswerHeld:
    case Move::kDropHeld: {
      HeldCall& c = s.held[t.x];
      if (c.from == kNobody) return false;
      const int from = c.from, to = c.to, line = c.line;
      if (t.move == Move::kAnswerHeld) {
        if (!compareRightCode(from, to, line, s.heard)) return false;
        c = {};
        doOnlyThat(s, from, to);
      } else {
        c = {};
        // One more call back on the next line after a drop; a second drop
        // is a failure.
        if (s.dropped[from][to]) {
          failure(s, from, to);
        } else {
          s.dropped[from][to] = true;
        }
      }
      return true;
    }
    case Move::kHearsay:
      return true;
    case Move::kRequest:
    case Move::kRequestCaught:
      if (s.requestsLeft == 0 || s.waiting[a][b] != kNothing ||
          s.failed[a][b] || onCall(s, b))
        return false;
      if (t.move == Move::kRequestCaught && s.number != a && s.number != b &&
          s.messenger != a && s.messenger != b)
        return false;
      --s.requestsLeft;
      askAndWait(s, a, b, static_cast<Kind>(t.x));
      if (t.move == Move::kRequest) hangUp(s, b, a, static_cast<Kind>(t.x));
      return true;
  }
  return false;
}

// Every step that can be tried with requests of the given kinds, whether or
// not it applies.
std::vector<Step> allSteps(const std::vector<Kind>& kinds) {
  std::vector<Step> out;
  for (int a = 0; a < kMembers; ++a) {
    out.push_back({Move::kTakeNumber, a});
    out.push_back({Move::kTakeMessenger, a});
    for (int b = 0; b < kMembers; ++b) {
      if (a == b) continue;
      for (Kind k : kinds) {
        out.push_back({Move::kForge, a, b, k});
        out.push_back({Move::kRequest, a, b, k});
        out.push_back({Move::kRequestCaught, a, b, k});
      }
      for (int line = 0; line < kLines; ++line) {
        out.push_back({Move::kCallAs, a, b, line});
        out.push_back({Move::kCallAsOnOtherLine, a, b, line});
      }
    }
  }
  for (int h = 0; h < 2; ++h) {  // kHearsay changes nothing: not tried
    out.push_back({Move::kAnswerHeld, 0, 0, h});
    out.push_back({Move::kDropHeld, 0, 0, h});
  }
  return out;
}

// --- The attacks we know of --------------------------------------------------

// Members: 0 the grandmother, 1 the grandson, 2 the mother.
constexpr int G = 0, S = 1, M = 2;

struct Attack {
  const char* name;
  std::vector<Step> plan;
  // What the plan gets: codes it heard (from the attacker's point of view,
  // any), acts on requests members made, and whether any act is forged.
  int acts;
  bool relayed;
};

// A step of a plan that cannot be made is skipped, as the attacker would
// find; the row's outcome is what the rest brings.
State play(const std::vector<Step>& plan) {
  State s;
  for (const Step& t : plan) apply(s, t);
  return s;
}

const Attack kAttacks[] = {
    {"ClonedVoiceWithSpoofedCallerId",
     {{Move::kForge, S, G, kMoney}},
     0,
     false},
    {"NewNumberMessage",
     // The message asks her to call a new number; she calls the booklet's.
     {{Move::kTakeMessenger, S}, {Move::kForge, S, G, kMoney}},
     0,
     false},
    {"LiveRelayBetweenTwo",
     // Calls G as S and S as G, each asking: each calls the other back on
     // the booklet's number and hears «Я ни о чём не просил».
     {{Move::kForge, S, G, kMoney}, {Move::kForge, G, S, kKeys}},
     0,
     false},
    {"LiveRelayBetweenThree",
     {{Move::kForge, S, G, kMoney},
      {Move::kForge, M, S, kMoney},
      {Move::kForge, G, M, kMoney}},
     0,
     false},
    {"RelayThroughOneDivertedNumber",
     // Holds S's number; G calls "S" back and reads a left code; he then
     // calls the real S ("a scammer used your voice, let's check codes").
     {{Move::kTakeNumber, S},
      {Move::kForge, S, G, kMoney},
      {Move::kCallAsOnOtherLine, S, G, 0},
      {Move::kTakeNumber, M},
      {Move::kCallAs, S, G, 0},
      {Move::kAnswerHeld, 0, 0, 0}},
     0,
     false},
    {"CodesCollectedThenSecondTakeover",
     // Holds G's number: S and M each call "G" back and read a left code,
     // and their warnings go to him. Then holds S's number and has G call
     // "S" back.
     {{Move::kTakeNumber, G},
      {Move::kForge, G, S, kMoney},
      {Move::kForge, G, M, kMoney},
      {Move::kDropHeld, 0, 0, 0},
      {Move::kDropHeld, 0, 0, 1},
      {Move::kTakeNumber, S},
      {Move::kForge, S, G, kMoney},
      {Move::kAnswerHeld, 0, 0, 0},
      {Move::kCallAs, G, S, 0}},
     0,
     false},
    {"LineDroppedAfterFirstCode",
     {{Move::kTakeNumber, S},
      {Move::kForge, S, G, kMoney},
      {Move::kDropHeld, 0, 0, 0},
      {Move::kDropHeld, 0, 0, 0}},
     0,
     false},
    {"ChainOfGenuineRequestsRelayed",
     // S really asked G for money and waits. The attacker holds S's number,
     // answers G's call back, then lets go and calls the real S as G with
     // the left code G read him: S reads the right code, which goes on to
     // G. G pays, to S's own card: the request was S's.
     {{Move::kTakeNumber, S},
      {Move::kRequestCaught, S, G, kMoney},
      {Move::kForge, S, G, kMoney},
      {Move::kTakeNumber, M},
      {Move::kCallAs, S, G, 0},
      {Move::kAnswerHeld, 0, 0, 0}},
     1,
     false},
    {"RelayedRequestWithItsKindChanged",
     // What remains: S waits for G about keys; the attacker, holding S's
     // number, tells G "money" and relays the codes as above. G pays, to
     // S's own card and within S's limit, what S did not ask for.
     {{Move::kTakeMessenger, S},
      {Move::kRequestCaught, S, G, kKeys},
      {Move::kTakeNumber, S},
      {Move::kForge, S, G, kMoney},
      {Move::kTakeNumber, M},
      {Move::kCallAs, S, G, 0},
      {Move::kAnswerHeld, 0, 0, 0}},
     1,
     true},
    {"CrossingOffByHearsay",
     {{Move::kHearsay, G, S, 1},
      {Move::kTakeNumber, S},
      {Move::kForge, S, G, kMoney},
      {Move::kAnswerHeld, 0, 0, 0}},
     0,
     false},
    {"RequestChangedInTakenMessenger",
     // S asks for keys; the message is made to ask for money. The call back
     // opens with the request and S says keys.
     {{Move::kTakeMessenger, S},
      {Move::kRequestCaught, S, G, kKeys},
      {Move::kForge, S, G, kMoney}},
     0,
     false},
    {"NumbersWastedByFakeRequests",
     {{Move::kTakeNumber, S},
      {Move::kForge, S, G, kMoney},
      {Move::kDropHeld, 0, 0, 0},
      {Move::kDropHeld, 0, 0, 0},
      {Move::kForge, S, G, kKeys}},
     0,
     false},
    {"SimSwapWhileThirdMemberWaits",
     // M's request to G reaches the attacker, who holds G's number; M waits
     // for G's call back. The attacker calls M from G's number: he has no
     // left code of their page.
     {{Move::kTakeNumber, G},
      {Move::kRequestCaught, M, G, kMoney},
      {Move::kCallAs, M, G, 0},
      {Move::kCallAs, M, G, 1}},
     0,
     false},
    {"SpoofedCallBackToAWaitingMember",
     // Learned from a taken messenger that S waits for G.
     {{Move::kTakeMessenger, S},
      {Move::kRequestCaught, S, G, kMoney},
      {Move::kCallAs, S, G, 0}},
     0,
     false},
    {"ReflectionInsideOneCall",
     // "And what did you want?", "you read first": a call that carries a
     // request is only hung up on; a member reads a right code only after a
     // correct left one.
     {{Move::kForge, S, G, kMoney}, {Move::kCallAs, G, S, 0}},
     0,
     false},
    {"SuggestedNumber",
     // The line is the first free one on the page, whatever anyone says.
     {{Move::kTakeNumber, S},
      {Move::kForge, S, G, kMoney},
      {Move::kHearsay, G, S, 2},
      {Move::kAnswerHeld, 0, 0, 0}},
     0,
     false},
    {"CodesCollectedEarlierFirstFreeLine",
     {{Move::kTakeNumber, S},
      {Move::kForge, S, G, kMoney},
      {Move::kDropHeld, 0, 0, 0},
      {Move::kTakeNumber, G},
      {Move::kForge, G, S, kMoney},
      {Move::kTakeNumber, S},
      {Move::kForge, S, G, kMoney},
      {Move::kAnswerHeld, 0, 0, 1}},
     0,
     false},
    {"CodeOverheardTriedOnThird",
     // An honest call between S and G is overheard; the codes belong to
     // their page, and M's page with G has others.
     {{Move::kRequest, S, G, kMoney},
      {Move::kTakeNumber, M},
      {Move::kForge, M, G, kMoney},
      {Move::kAnswerHeld, 0, 0, 0}},
     1,
     false},
    {"PayeeChangedInAGenuineRequest",
     // S really asks G for money; in S's taken messenger the attacker adds
     // "not to my card, to my friend's". G calls S back, S says money, the
     // codes match: G pays, to S's card from the booklet (asked 7).
     {{Move::kTakeMessenger, S},
      {Move::kRequestCaught, S, G, kMoney},
      {Move::kForge, S, G, kMoney}},
     1,
     false},
    {"LeftCodeEchoedAsTheRight",
     // G calls "S" back on S's diverted number and reads a left code; the
     // attacker reads it back. It is not the line's right code (asked 6).
     {{Move::kTakeNumber, S},
      {Move::kForge, S, G, kMoney},
      {Move::kEchoHeld, 0, 0, 0}},
     0,
     false},
    {"RepeatedTriesAfterFailures",
     {{Move::kForge, S, G, kMoney},
      {Move::kForge, S, G, kKeys},
      {Move::kForge, S, G, kMoney},
      {Move::kTakeNumber, S}},
     0,
     false},
};

void PrintTo(const Attack& a, std::ostream* out) { *out << a.name; }

class KnownAttack : public testing::TestWithParam<Attack> {};

TEST_P(KnownAttack, GetsNothingBeyondAGenuineRequest) {
  const Attack& attack = GetParam();
  const State s = play(attack.plan);
  EXPECT_FALSE(s.forged);
  EXPECT_EQ(s.acts, attack.acts);
  EXPECT_EQ(s.relayed, attack.relayed);
}

INSTANTIATE_TEST_SUITE_P(Rows, KnownAttack, testing::ValuesIn(kAttacks),
                         [](const testing::TestParamInfo<Attack>& info) {
                           return std::string(info.param.name);
                         });

// Each printed step has its transition above, in order: a step added to or
// taken from the booklet changes the count here.
TEST(ProtocolModel, HasATransitionForEveryPrintedStep) {
  const std::vector<std::string> asked = {
      "hangUp",         "dialFromBooklet",
      "askWhatHeAsked", "sayLineAndCrossOff",
      "readLeftCode",   "compareRightCode",
      "doOnlyThat"};
  const std::vector<std::string> asking = {"askAndWait",    "sayWhatYouAsked",
                                           "checkLine",     "compareLeftCode",
                                           "crossOffAbove", "readRightCode"};
  EXPECT_EQ(asked.size(), booklet::kCallAsked.size());
  EXPECT_EQ(asking.size(), booklet::kCallAsking.size());
}

// --- The search ------------------------------------------------------------

// The members are alike to the attacker: a state and the same state with
// the members renamed are searched once, in the renaming that packs
// smallest.
using Packed = std::array<std::uint8_t, 32>;

Packed pack(const State& s, const std::array<int, kMembers>& to) {
  Packed out{};
  std::size_t at = 0;
  auto page = [&to](int p) {
    static constexpr int kA[] = {0, 0, 1}, kB[] = {1, 2, 2};
    return pageOf(to[kA[p]], to[kB[p]]);
  };
  std::array<std::array<std::uint8_t, kPairs>, kMembers> crossed{};
  std::uint32_t heard = 0;
  for (int m = 0; m < kMembers; ++m) {
    for (int p = 0; p < kPairs; ++p) crossed[to[m]][page(p)] = s.crossed[m][p];
  }
  for (int p = 0; p < kPairs; ++p) {
    for (int line = 0; line < kLines; ++line) {
      if (s.heard & leftCode(p, line)) heard |= leftCode(page(p), line);
      if (s.heard & rightCode(p, line)) heard |= rightCode(page(p), line);
    }
  }
  for (const auto& row : crossed) {
    for (std::uint8_t bits : row) out[at++] = bits;
  }
  std::array<std::array<std::uint8_t, kMembers>, kMembers> pairs{};
  for (int a = 0; a < kMembers; ++a) {
    for (int b = 0; b < kMembers; ++b) {
      pairs[to[a]][to[b]] = static_cast<std::uint8_t>(
          s.waiting[a][b] | s.made[a][b] << 2 | s.toCallBack[a][b] << 4 |
          s.dropped[a][b] << 6 | s.failed[a][b] << 7);
    }
  }
  for (const auto& row : pairs) {
    for (std::uint8_t v : row) out[at++] = v;
  }
  for (int i = 0; i < 4; ++i) out[at++] = heard >> 8 * i & 0xff;
  auto member = [&to](int m) {
    return static_cast<std::uint8_t>(m == kNobody ? 0xff : to[m]);
  };
  out[at++] = member(s.number);
  out[at++] = member(s.messenger);
  std::array<std::array<std::uint8_t, 3>, 2> held{};
  for (int h = 0; h < 2; ++h) {
    held[h] = {member(s.held[h].from), member(s.held[h].to),
               static_cast<std::uint8_t>(s.held[h].line)};
  }
  if (held[1] < held[0]) std::swap(held[0], held[1]);
  for (const auto& c : held) {
    for (std::uint8_t v : c) out[at++] = v;
  }
  out[at++] = static_cast<std::uint8_t>(s.requestsLeft | s.forged << 4);
  return out;
}

Packed canonical(const State& s) {
  std::array<int, kMembers> to = {0, 1, 2};
  Packed best = pack(s, to);
  while (std::next_permutation(to.begin(), to.end()))
    best = std::min(best, pack(s, to));
  return best;
}

struct PackedHash {
  std::size_t operator()(const Packed& p) const {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t v : p) h = (h ^ v) * 1099511628211ull;
    return h;
  }
};

// Codes of a line crossed off in both copies of its page are of no more use,
// unless a held call waits for that very line: forgotten, so that states
// that differ only in them are one.
void forgetDeadCodes(State& s) {
  for (int a = 0; a < kMembers; ++a) {
    for (int b = a + 1; b < kMembers; ++b) {
      const int page = pageOf(a, b);
      const int dead = s.crossed[a][page] & s.crossed[b][page];
      for (int line = 0; line < kLines; ++line) {
        if (!(dead >> line & 1)) continue;
        bool waitedFor = false;
        for (const HeldCall& c : s.held) {
          waitedFor |= c.from != kNobody && pageOf(c.from, c.to) == page &&
                       c.line == line;
        }
        if (!waitedFor)
          s.heard &= ~(leftCode(page, line) | rightCode(page, line));
      }
    }
  }
}

const int kDepth =
    std::getenv("MODEL_DEPTH") ? std::atoi(std::getenv("MODEL_DEPTH")) : 12;

// Every plan of up to `depth` attacker moves, the members' own moves (two
// genuine requests at most, and every call back) taken at whatever moments
// are worst for them and not counted. Breadth first, by the attacker's
// moves: each state is expanded once, at the fewest moves that reach it.
struct Search {
  // One kind of request: a second kind only adds ways to fail (two requests
  // that differ, an answer that differs), never a way to win, so one kind
  // searches a superset of the attacker's plans.
  std::vector<Step> steps = allSteps({kMoney});
  std::unordered_set<Packed, PackedHash> seen;
  std::vector<std::size_t> layers;
  bool won = false;
  Step last{};
  int depthWon = 0;

  void run(int depth) {
    std::vector<State> layer = {State{}};
    seen.insert(canonical(State{}));
    for (int d = 0; d < depth && !won; ++d) {
      std::vector<State> next;
      for (const State& s : layer) {
        for (const Step& t : steps) {
          State after = s;
          if (!apply(after, t) || after == s) continue;
          // A failure only takes a pair's page out of use until its two
          // members meet: a plan that makes one does no better than the
          // same plan without that move, and is not followed.
          if (after.failed != s.failed) continue;
          forgetDeadCodes(after);
          // Outcomes other than a forged act are not part of the state.
          after.relayed = false;
          after.acts = 0;
          if (!seen.insert(canonical(after)).second) continue;
          if (after.forged) {
            won = true, last = t, depthWon = d + 1;
            return;
          }
          next.push_back(after);
        }
      }
      layers.push_back(next.size());
      layer = std::move(next);
    }
  }
};

TEST(ProtocolModel, NoPlanMakesAMemberActOnARequestNobodyMade) {
  const auto start = std::chrono::steady_clock::now();
  Search search;
  search.run(kDepth);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  std::cout << "searched every plan of up to " << kDepth
            << " attacker moves: " << search.seen.size() << " states in "
            << seconds << " s\n";
  RecordProperty("states", std::to_string(search.seen.size()));
  EXPECT_FALSE(search.won) << "a forged act after " << search.depthWon
                           << " moves, the last "
                           << static_cast<int>(search.last.move) << "("
                           << search.last.a << ", " << search.last.b << ", "
                           << search.last.x << ")";
}

// The search is strong enough to find the holes the rules close: without
// the left-code check, or with a member who takes part in a request he did
// not make, it finds a forged act.
TEST(ProtocolModel, WeakenedRulesAreBroken) {
  for (bool Rules::*rule : {&Rules::checkLeftCode, &Rules::ownRequestOnly}) {
    rules = {};
    rules.*rule = false;
    Search search;
    search.run(8);
    rules = {};
    EXPECT_TRUE(search.won);
  }
}

}  // namespace
}  // namespace codebook
