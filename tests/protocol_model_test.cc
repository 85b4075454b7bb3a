// The protocol's model (tests/protocol_model/) run against an attacker who
// knows the rules: the attacks we know of as rows, searches over every plan
// of his that find no bad outcome, the guesses he gets against the figure
// page 1 prints, the denial of service he can do and at what cost, the
// honest scenarios that must end well, and a table with a row for every
// rule: the rule weakened, the search finds an attack, a cheaper freeze or
// an honest family that no longer gets through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tests/booklet_text.h"
#include "tests/protocol_model/model.h"
#include "tests/protocol_model/news.h"
#include "tests/protocol_model/scenarios.h"
#include "tests/protocol_model/search.h"

namespace codebook::model {
namespace {

constexpr std::uint8_t kAll = 0x3f;
// A relay that tells each side another story: the act stays with the member
// himself, within his total (see docs/protocol.md), and is measured, not
// forbidden.
constexpr std::uint8_t kForbidden = kAll & ~kChanged;

// A longer search when .ci/run asks for one.
bool longRun() { return std::getenv("CODEBOOK_MODEL_LONG") != nullptr; }

// --- The attacks we know of ---------------------------------------------

struct Attack {
  const char* name;
  Powers powers;
  std::vector<Step> plan;
  std::uint8_t outcomes;  // what the plan gets under the rules
  int acts;               // acts on genuine requests
};

Powers with(bool Powers::*power) {
  Powers p;
  p.*power = true;
  return p;
}

const Attack kAttacks[] = {
    {"ClonedVoiceWithSpoofedCallerId",
     {},
     {{Move::kForge, S, G, kMoney}},
     0,
     0},
    {"LiveRelayBetweenTwo",
     {},
     {{Move::kForge, S, G, kMoney},
      {Move::kForge, G, S, kThings},
      {Move::kCallBack, G, S},
      {Move::kCallBack, S, G}},
     0,
     0},
    {"RelayThroughOneTakenNumber",
     // G calls "S" back and reads a left code; he then calls the real S on
     // a second line, and on S's own number after letting it go.
     {},
     {{Move::kTakeNumber, S},
      {Move::kForge, S, G, kMoney},
      {Move::kCallBack, G, S},
      {Move::kCallAs, S, G, 0},
      {Move::kTakeNumber, M},
      {Move::kCallAs, S, G, 0},
      {Move::kAnswerHeld, 0, 0, 0}},
     0,
     0},
    {"GenuineRequestRelayedWithItsKindChanged",
     // S asks for things in a messenger the attacker holds; he takes S's
     // number, tells G "money", takes G's left code, lets go, calls S as G
     // and relays S's right code. G pays, to S's own card, within the
     // total: a relay the codes cannot see.
     {},
     {{Move::kTakeMessenger, S},
      {Move::kRequestCaught, S, G, kThings},
      {Move::kTakeNumber, S},
      {Move::kForge, S, G, kMoney},
      {Move::kCallBack, G, S},
      {Move::kTakeNumber, M},
      {Move::kCallAs, S, G, 0},
      {Move::kAnswerHeld, 0, 0, 0}},
     kChanged,
     0},
    {"PayeeChangedInAGenuineRequest",
     // "Not to my card, to my friend's": a different request.
     {},
     {{Move::kTakeMessenger, S},
      {Move::kRequestCaught, S, G, kMoney},
      {Move::kForge, S, G, kMoney | kElsewhere},
      {Move::kCallBack, G, S}},
     0,
     0},
    {"MoreMoneyThanAsked",
     {},
     {{Move::kTakeMessenger, S},
      {Move::kRequestCaught, S, G, kMoney},
      {Move::kForge, S, G, kMoney | kMore},
      {Move::kCallBack, G, S}},
     0,
     0},
    {"CallBackInATakenMessenger",
     // The call back is an ordinary call: the messenger is never used.
     {},
     {{Move::kTakeMessenger, S},
      {Move::kForge, S, G, kMoney},
      {Move::kCallBack, G, S}},
     0,
     0},
    {"HeldLandline",
     // He calls her home phone and stays on it, then asks on her mobile in
     // S's voice: she calls back from the mobile.
     with(&Powers::heldLandline),
     {{Move::kHoldLandline, G},
      {Move::kForge, S, G, kMoney},
      {Move::kCallBack, G, S}},
     0,
     0},
    {"AnyLineOfAnyPage",
     // S waits for G; the attacker names a line of S's page with M.
     {},
     {{Move::kRequest, S, G, kMoney},
      {Move::kTakeNumber, M},
      {Move::kForge, M, S, kMoney},
      {Move::kCallBack, S, M},
      {Move::kCallAs, S, G, pageOf(S, M) * kMaxLines}},
     0,
     0},
    {"LinesBurnedByClaims",
     // "That line is crossed off in my copy, my first free is line 3":
     // beyond the distance, a failure; two hitches, a failure.
     {},
     {{Move::kTakeNumber, S},
      {Move::kForge, S, G, kMoney},
      {Move::kCallBack, G, S},
      {Move::kClaimCrossed, 0, 0, 2}},
     0,
     0},
    {"GuessAfterADrop",
     // One repeat per request: a guess, a drop, a call again, one guess.
     with(&Powers::guess),
     {{Move::kTakeNumber, S},
      {Move::kForge, S, G, kMoney},
      {Move::kCallBack, G, S},
      {Move::kGuessHeld, 0, 0, 0},
      {Move::kDropHeld, 0, 0, 0},
      {Move::kCallBack, G, S},
      {Move::kGuessHeld, 0, 0, 0},
      {Move::kGuessHeld, 0, 0, 0}},
     0,
     0},
    {"PromptedMember",
     // "The bank says: ask your grandmother to move her money to you."
     with(&Powers::prompt),
     {{Move::kPrompt, S, G, kMoney}, {Move::kCallBack, G, S}},
     0,
     0},
    {"StolenPhoneAndCopy",
     // The loss is reported from another phone: his pairs stop at once.
     with(&Powers::steal),
     {{Move::kSteal, S},
      {Move::kForge, S, G, kMoney},
      {Move::kCallBack, G, S},
      {Move::kAnswerHeld, 0, 0, 0}},
     0,
     0},
    {"FalseLossReport",
     // "I lost my booklet" in S's voice: S's pairs stop until new booklets,
     // a price paid rather than a check that a stolen phone would pass.
     {},
     {{Move::kReport, S, G}},
     0,
     0},
    {"OldFileFound",
     // The PDF was deleted after printing: nothing to find.
     with(&Powers::oldFile),
     {{Move::kOldFile},
      {Move::kTakeNumber, S},
      {Move::kForge, S, G, kMoney},
      {Move::kCallBack, G, S},
      {Move::kAnswerHeld, 0, 0, 0}},
     0,
     0},
};

void PrintTo(const Attack& a, std::ostream* out) { *out << a.name; }

class ProtocolModelAttack : public testing::TestWithParam<Attack> {};

TEST_P(ProtocolModelAttack, GetsWhatTheRowSays) {
  const Attack& attack = GetParam();
  Model model;
  model.powers = attack.powers;
  const State s = play(model, attack.plan);
  EXPECT_EQ(outcomeNames(s.outcomes), outcomeNames(attack.outcomes));
  EXPECT_EQ(s.acts, attack.acts);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProtocolModelAttack, testing::ValuesIn(kAttacks),
                         [](const testing::TestParamInfo<Attack>& info) {
                           return std::string(info.param.name);
                         });

// --- The searches ------------------------------------------------------

void report(const char* what, const SearchResult& r) {
  std::cout << what << ": " << r.states << " states, " << r.depth << " moves"
            << (r.complete ? " (fixed point)" : "") << ", " << r.seconds
            << " s\n";
}

std::string planOf(const SearchResult& r) {
  std::string out;
  for (const Step& t : r.plan) out += describe(t) + " ";
  return out;
}

// A number taken over, one at a time, and any line named: the least a probe
// needs; a row adds the power it is about.
Powers bare() {
  Powers p;
  p.messenger = false;
  return p;
}

Powers bareWith(bool Powers::*power) {
  Powers p = bare();
  p.*power = true;
  return p;
}

constexpr int kGuessDepth = 7;

// The guesses at one pair's codes and in one member's name: every plan of
// forged requests, takeovers, guesses, drops and claims (codes heard are of
// no use to a guess, and genuine requests only add lines to guess at).
SearchResult guessSearch(const Rules& rules, int depth) {
  Search search;
  search.model.rules = rules;
  search.model.powers = bareWith(&Powers::guess);
  search.model.family.requests = 0;
  search.depth = depth;
  search.stopAt = 0;
  search.withReports = false;  // a report only stops pairs
  search.only = [](const Step& t) {
    return t.move != Move::kCallAs && t.move != Move::kAnswerHeld;
  };
  return search.run();
}

// The fewest moves, without a false report, that freeze the target.
int freezeCost(const Rules& rules, int target, int until, int depth,
               int lines) {
  Search search;
  search.model.family.lines = lines;
  search.model.rules = rules;
  search.model.powers = bare();
  search.model.family.requests = 1;
  search.depth = depth;
  search.stopAt = 0;
  search.withReports = false;
  return search.run().freeze[target][until];
}

// Three members, a number or a messenger at a time, any line named: every
// plan of up to four moves (CODEBOOK_MODEL_LONG: five). Each other power is
// searched under the rules as designed by the mutation table's rows that need
// it.
TEST(ProtocolModel, NoPlanOfThreeMembersEndsBadly) {
  Search search;
  search.depth = 4;
  if (longRun()) search.depth = 5;
  search.stopAt = kForbidden;
  const SearchResult r = search.run();
  report("three members", r);
  RecordProperty("states", std::to_string(r.states));
  EXPECT_EQ(r.outcome, 0) << outcomeNames(r.outcome) << " after " << planOf(r);
}

TEST(ProtocolModel, FourMembersAsDeepAsFits) {
  Search search;
  search.model.family.members = 4;
  search.depth = longRun() ? 2 : 1;
  search.stopAt = kForbidden;
  const SearchResult r = search.run();
  report("four members", r);
  EXPECT_EQ(r.outcome, 0) << outcomeNames(r.outcome) << " after " << planOf(r);
}

// A photographed or stolen copy gives away its owner's pages only: no plan
// acts wrongly between the other two members.
TEST(ProtocolModel, ACopySeenExposesOnlyItsOwnersPairs) {
  for (bool Powers::*power : {&Powers::photograph, &Powers::steal}) {
    Search search;
    search.model.powers = bareWith(power);
    search.depth = 5;
    search.stopAt = kForbidden;
    search.only = [](const Step& t) {
      switch (t.move) {
        case Move::kPhotograph:
        case Move::kSteal:
          return t.a == M;
        case Move::kForge:
        case Move::kCallAs:
        case Move::kRequest:
        case Move::kRequestCaught:
        case Move::kCallBack:
          return t.a != M && t.b != M;
        default:
          return true;
      }
    };
    const SearchResult r = search.run();
    EXPECT_EQ(r.outcome, 0)
        << outcomeNames(r.outcome) << " after " << planOf(r);
  }
}

// The guesses an attacker gets at one pair's codes between meetings, and in
// one member's name: each call back allows two, but a pair's two directions
// and a drop add up; page 1's caution counts the most in one name.
TEST(ProtocolModel, GuessesPerPairAgainstPageOne) {
  const int printed = printedGuesses();
  if (printed < 0) GTEST_SKIP() << "templates/booklet.typ not at hand";
  const int depth = longRun() ? 10 : kGuessDepth;
  const SearchResult r = guessSearch(Rules{}, depth);
  report("guesses", r);
  std::cout << "guesses per pair: " << r.guessesPerPair
            << ", in one name: " << r.guessesPerMember
            << ", printed: " << printed << "\n";
  // Two per call back; more at a pair and in one name, as page 1 counts.
  EXPECT_EQ(printed, r.guessesPerMember);
  EXPECT_EQ(r.guessesPerPair, depth >= 8 ? 3 : 2);
  EXPECT_EQ(r.guessesPerMember, 4);
}

// --- Denial of service, measured ------------------------------------------

const char* const kTargets[] = {"a pair", "a member", "the family"};

TEST(ProtocolModel, DenialOfServiceAsDocumented) {
  Search search;
  search.model.powers = bare();
  search.model.family.requests = 1;
  search.depth = 4;
  search.stopAt = 0;
  const SearchResult any = search.run();
  search.withReports = false;
  const SearchResult unseen = search.run();
  // [target][until]: by any means, and without a false report.
  const int kAny[3][2] = {{1, 1}, {1, 1}, {2, 2}};
  const int kUnseen[3][2] = {{3, 3}, {3, kNever}, {kNever, kNever}};
  for (int t = 0; t < 3; ++t) {
    for (int u = 0; u < 2; ++u) {
      std::cout << "freeze " << kTargets[t]
                << (u ? " until new booklets: " : " until they meet: ")
                << any.freeze[t][u] << " moves, without a report "
                << unseen.freeze[t][u] << "\n";
      EXPECT_EQ(any.freeze[t][u], kAny[t][u]) << kTargets[t] << u;
      EXPECT_EQ(unseen.freeze[t][u], kUnseen[t][u]) << kTargets[t] << u;
    }
  }
}

// --- Every rule shown to matter ------------------------------------------

// What a weakened rule must let through, where the rules as designed do
// not: the probe runs under both.
struct Probe {
  enum Kind { kAttack, kGuesses, kFreeze, kHonestFails, kNews } kind;
  Powers powers = bare();
  std::uint8_t outcomes = kForbidden;  // kAttack: any of these
  int depth = 3;                       // attacker moves
  std::vector<std::uint8_t> kinds = {kMoney};
  int target = kPair, until = kUntilMeeting, moves = 0;  // kFreeze
  const char* honest = "";                               // kHonestFails
  int lines = 3;  // kFreeze: lines on a pair's page
  bool noMobileGrandmother = false;
};

Probe attack(std::uint8_t outcomes, int depth, Powers powers = bare(),
             std::vector<std::uint8_t> kinds = {kMoney}) {
  Probe p{Probe::kAttack};
  p.outcomes = outcomes, p.depth = depth, p.powers = powers, p.kinds = kinds;
  return p;
}
Probe guesses() { return {Probe::kGuesses}; }
Probe freeze(int target, int until, int moves, int lines = 3) {
  Probe p{Probe::kFreeze};
  p.target = target, p.until = until, p.moves = moves, p.lines = lines;
  return p;
}
Probe honest(const char* name) {
  Probe p{Probe::kHonestFails};
  p.honest = name;
  return p;
}
Probe newsAttack() { return {Probe::kNews}; }

// Whether the probe finds what it looks for under `rules`; `found` says
// what.
bool shows(const Probe& p, const Rules& rules, std::string& found) {
  Model model;
  model.rules = rules;
  model.powers = p.powers;
  model.family.noMobile[G] = p.noMobileGrandmother;
  switch (p.kind) {
    case Probe::kAttack: {
      Search search;
      search.model = model;
      search.kinds = p.kinds;
      search.depth = p.depth;
      search.stopAt = p.outcomes;
      search.withReports = false;
      search.model.family.requests = 1;
      const SearchResult r = search.run();
      found = outcomeNames(r.outcome) + " in " +
              std::to_string(r.movesToOutcome) + " moves: " + planOf(r);
      return r.outcome & p.outcomes;
    }
    case Probe::kGuesses: {
      static const SearchResult base = guessSearch(Rules{}, kGuessDepth);
      const SearchResult r = guessSearch(rules, kGuessDepth);
      found = std::to_string(r.guessesPerPair) + " guesses at a pair, " +
              std::to_string(r.guessesPerMember) +
              " in one name (designed: " + std::to_string(base.guessesPerPair) +
              ", " + std::to_string(base.guessesPerMember) + ")";
      return r.guessesPerPair > base.guessesPerPair ||
             r.guessesPerMember > base.guessesPerMember;
    }
    case Probe::kFreeze: {
      const int base = freezeCost(Rules{}, p.target, p.until, p.moves, p.lines);
      const int cost = freezeCost(rules, p.target, p.until, p.moves, p.lines);
      found = "freezes " + std::string(kTargets[p.target]) +
              (p.until ? " until new booklets" : " until they meet") + " in " +
              std::to_string(cost) + " moves without a report (" +
              (base == kNever
                   ? std::string("none within ") + std::to_string(p.moves)
                   : std::to_string(base)) +
              " as designed)";
      return cost < base;
    }
    case Probe::kHonestFails:
      found = std::string(p.honest) + " no longer ends well";
      return !endsWell(model, p.honest);
    case Probe::kNews: {
      Powers powers;
      powers.heldLandline = true;
      const NewsResult r = news(rules, powers, false);
      found = outcomeNames(r.outcomes) + " in " +
              std::to_string(r.movesToOutcome) + " moves";
      return r.outcomes != 0;
    }
  }
  return false;
}

struct RuleRow {
  // The rule in plain words: the printed words take its place at merge.
  const char* rule;
  bool Rules::*flag;
  Probe probe;
};

Probe withLandlineOnlyGrandmother(Probe p) {
  p.noMobileGrandmother = true;
  return p;
}

const RuleRow kRuleRows[] = {
    // The one asked, at the call.
    {"asked 1: say “I'll call you back.” Hang up.", &Rules::noteOnly,
     attack(kForged, 1)},
    {"asked 2: dial their number from the booklet", &Rules::dialFromBooklet,
     attack(kCodeOutside, 1)},
    {"asked 2: not in a messenger app", &Rules::ordinaryCall,
     attack(kCodeOutside, 2, bareWith(&Powers::messenger))},
    {"asked 2: call from your mobile phone, not from a home phone",
     &Rules::fromMobile,
     attack(kCodeOutside, 2, bareWith(&Powers::heldLandline))},
    {"asked 3: “What did you ask for?” Something else, or more money? Do "
     "nothing.",
     &Rules::askWhat, attack(kChanged, 3, bare(), {kMoney, kThings})},
    {"asked 5: the right code not the one in the line, even after one repeat? "
     "Do nothing.",
     &Rules::compareRight, attack(kForged, 3, bareWith(&Powers::guess))},
    {"asked 6: do only this: to their card, into their hands, the door to "
     "them, a trip to their home",
     &Rules::onlyOwnPayee,
     attack(kWrongPayee | kWrongPlace, 0, bare(), {kMoney | kElsewhere})},
    {"asked 6, meeting 4: no more than the weekly limit, with what was sent "
     "beside it",
     &Rules::weeklyTotal, attack(kWrongPayee, 0, bare(), {kMoney | kMore})},
    {"meeting 2: only a home phone or only Wi-Fi? You may ask, but do nothing "
     "important on a phone request.",
     &Rules::noPhoneActsWithoutMobile,
     withLandlineOnlyGrandmother(
         attack(kCodeOutside, 2, bareWith(&Powers::heldLandline)))},
    // The one who asks.
    {"asking 1: wait for a call on your phone number in the booklet",
     &Rules::onBookletNumber, attack(kForbidden, 4)},
    {"asking 2: if you asked yourself, say what for; if not, “I asked for "
     "nothing.”",
     &Rules::onlyOwnRequest, attack(kForged, 5)},
    {"asking 2, meeting 3: unprompted; told to ask a member for something "
     "important? A scam.",
     &Rules::notPrompted, attack(kForged, 1, bareWith(&Powers::prompt))},
    {"asking 3: already read the right code? Say “I read it”, and that is all.",
     &Rules::rightCodeOnce, honest("a drop after the right code")},
    {"asking 4: not on the page with your two names? Read nothing.",
     &Rules::checkLine, attack(kForbidden, 5)},
    {"asking 6: it matches? Cross out the lines with smaller numbers.",
     &Rules::crossLower, honest("a drop each way, one as the line is said")},
    // Hitches and failures.
    {"asked 7, meeting 6: cut off? Call again, once; a second hitch: a failure",
     &Rules::callAgainOnce, freeze(kPair, kUntilNewBooklets, 4, 5)},
    {"meeting 6: first lines not crossed out more than three apart: a failure",
     &Rules::levelWithin, freeze(kPair, kUntilNewBooklets, 3, 5)},
    {"meeting 7: “I asked for nothing” is no failure: warn the others",
     &Rules::askedNothingKeeps, freeze(kPair, kUntilMeeting, 3)},
    {"meeting 7: until you meet, nothing important by phone between you",
     &Rules::failureStops, guesses()},
    {"meeting 7: tell that member in person or through a member",
     &Rules::concernedInPerson, guesses()},
    {"meeting 8: a warning: believe it at once, whoever says it",
     &Rules::reportAtOnce, attack(kForged, 3, bareWith(&Powers::steal))},
    {"meeting 8: nothing important with that member until you meet",
     &Rules::onlyMeetingRestarts, guesses()},
    // The booklet.
    {"per-member copies, not printed yet: each copy holds only its owner's "
     "pairs",
     &Rules::ownPagesOnly, honest("a lost copy: the other pairs go on")},
    {"meeting 11: the PDF is printed once, every copy at once, then deleted",
     &Rules::pdfDeleted, attack(kForged, 4, bareWith(&Powers::oldFile))},
    {"meeting 12: new booklets for everyone when a new member joins",
     &Rules::newBookletsForNewMember, honest("a new member")},
    {"meeting 12: new booklets when a pair's page has fewer than five lines "
     "not crossed out",
     &Rules::renewInTime, honest("a year of two checks a month per pair")},
    // News from strangers.
    {"meeting 9: news from strangers: hang up, call the member from the "
     "booklet",
     &Rules::newsHangUp, newsAttack()},
    {"meeting 9: find their number yourself: 112, the official site",
     &Rules::newsNumberYourself, newsAttack()},
    {"meeting 9: go only where your own call found your member",
     &Rules::newsConfirmedByName, newsAttack()},
    {"meeting 9: another member may comfort you, but not ask",
     &Rules::newsSupportOnly, newsAttack()},
    {"meeting 9: call from your mobile phone", &Rules::newsNoLandline,
     newsAttack()},
    {"meeting 9: pay only your own fare", &Rules::newsPayOwnFare, newsAttack()},
    {"meeting 9: papers to the admissions desk", &Rules::newsPapersToDesk,
     newsAttack()},
};

// Rules no row shows to matter within the searches' bounds: each weakened,
// every probe above still finds nothing more than the rules as designed
// (see docs/protocol.md for why, rule by rule).
const char* const kNotShown[] = {
    "meeting 7: a different request is a failure (two stories in one name "
    "before the call back)",
    "asked 4: say the first line not crossed out, and cross it out",
    "asked 5: one repeat per request, not per call",
    "asking 5: the left code not the one in the line, even after one repeat? "
    "Read nothing.",
    "meeting 7: tell the others on their phones in the booklet",
};

void PrintTo(const RuleRow& r, std::ostream* out) { *out << r.rule; }

class ProtocolModelRule : public testing::TestWithParam<RuleRow> {};

// The rules as designed let nothing through that the probe looks for; the
// rule turned off, the probe finds it.
TEST_P(ProtocolModelRule, LetsSomethingThrough) {
  const RuleRow& row = GetParam();
  std::string found;
  ASSERT_FALSE(shows(row.probe, Rules{}, found)) << found;
  Rules weakened;
  weakened.*row.flag = false;
  EXPECT_TRUE(shows(row.probe, weakened, found)) << found;
  std::cout << row.rule << " -> " << found << "\n";
}

INSTANTIATE_TEST_SUITE_P(Rows, ProtocolModelRule, testing::ValuesIn(kRuleRows),
                         [](const testing::TestParamInfo<RuleRow>& info) {
                           return "Row" + std::to_string(info.index);
                         });

// The steps at the call, in order, as the rule rows above name them: a step
// added to or taken from the booklet changes the count here.
TEST(ProtocolModel, HasARowForEveryPrintedStep) {
  const std::vector<std::string> asked = {"asked 1", "asked 2", "asked 3",
                                          "asked 4", "asked 5", "asked 6",
                                          "asked 7"};
  const std::vector<std::string> asking = {"asking 1", "asking 2", "asking 3",
                                           "asking 4", "asking 5", "asking 6"};
  EXPECT_EQ(asked.size(), booklet::kCallAsked.size());
  EXPECT_EQ(asking.size(), booklet::kCallAsking.size());
  for (const auto* steps : {&asked, &asking}) {
    for (const std::string& step : *steps) {
      bool found = false;
      for (const RuleRow& row : kRuleRows)
        found |= std::string(row.rule).starts_with(step);
      for (const char* rule : kNotShown)
        found |= std::string(rule).starts_with(step);
      EXPECT_TRUE(found) << step;
    }
  }
}

// --- Honest scenarios -----------------------------------------------------

class ProtocolModelHonest : public testing::TestWithParam<Honest> {};

TEST_P(ProtocolModelHonest, EndsWell) {
  EXPECT_TRUE(GetParam().endsWell(Model{}));
}

std::string testName(const char* text) {
  std::string out;
  bool upper = true;
  for (const char* c = text; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) {
      out += upper ? static_cast<char>(std::toupper(*c)) : *c;
      upper = false;
    } else {
      upper = true;
    }
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Rows, ProtocolModelHonest, testing::ValuesIn(kHonest),
                         [](const testing::TestParamInfo<Honest>& info) {
                           return testName(info.param.name);
                         });

}  // namespace
}  // namespace codebook::model
