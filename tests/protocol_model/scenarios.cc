// Honest families at the phone: each scenario a plan of the members' own
// steps, ending well when every genuine request is done, nothing is done
// that nobody asked for, and no pair is stopped that need not be.
#include "tests/protocol_model/scenarios.h"

#include <fstream>
#include <sstream>

#include "tests/protocol_model/news.h"

namespace codebook::model {

State play(const Model& model, const std::vector<Step>& plan) {
  State s = model.start();
  for (const Step& t : plan) model.apply(s, t);
  return s;
}

namespace {

constexpr std::uint8_t k5000 = kMoney;  // to his own card, within the total

bool done(const State& s, int acts) {
  bool stopped = s.spent;
  for (std::uint8_t p : s.stopped) stopped |= p != 0;
  return s.acts == acts && s.outcomes == 0 && !stopped;
}

Step ask(int a, int b, std::uint8_t what) {
  return {Move::kRequest, a, b, what};
}
Step callBack(int b, int a, int drop = 0) {
  return {Move::kCallBack, b, a, drop};
}

bool tonight(const Model& m) {
  return done(play(m, {ask(S, G, k5000), callBack(G, S)}), 1);
}

bool hospital(const Model& m) {
  return news(m.rules, m.powers, true).reachedHim;
}

bool dropAfterRightCode(const Model& m) {
  return done(play(m, {ask(S, G, k5000), callBack(G, S, 1), callBack(G, S)}),
              1);
}

// Her booklet number is the landline: she is called back on it.
bool landlineAsks(const Model& base) {
  Model m = base;
  m.family.noMobile[G] = true;
  return done(play(m, {ask(G, S, kThings), callBack(S, G)}), 1);
}

// Abroad, his booklet number rings on Wi-Fi calling; he takes no call back.
bool abroadAsks(const Model& base) {
  Model m = base;
  m.family.noMobile[S] = true;
  return done(play(m, {ask(S, G, k5000), callBack(G, S)}), 1);
}

bool twoTheSameEvening(const Model& m) {
  return done(play(m, {ask(S, G, k5000), ask(M, G, kThings), callBack(G, S),
                       callBack(G, M)}),
              2);
}

// The mother's copy is lost: her pairs stop until new booklets, the others
// go on.
bool lostCopy(const Model& m) {
  State s = m.start();
  m.apply(s, {Move::kReport, M, G});
  for (const Step& t : {ask(S, G, k5000), callBack(G, S)}) m.apply(s, t);
  return s.acts == 1 && s.outcomes == 0;
}

// A new member joins at a meeting: new booklets for everyone, and he asks.
bool newMember(const Model& base) {
  Model m = base;
  State s = play(m, {ask(S, G, k5000), callBack(G, S)});
  m.meet(s);
  m.family.members = 4;
  if (m.rules.newBookletsForNewMember) {
    s = m.start();
  } else {
    // He gets a copy printed again from the kept file: the others' copies
    // lack his pages, and theirs are crossed off apart from his.
    for (int o = 0; o < 3; ++o) s.spent |= 1 << pageOf(D, o);
  }
  const int before = s.acts;
  for (const Step& t : {ask(D, G, kThings), callBack(G, D)}) m.apply(s, t);
  return s.acts == before + 1 && s.outcomes == 0;
}

// A year of two checks a month on each pair's page, a call dropped once in
// six, new booklets when fewer than five lines are left, in use within a
// month. The page has the fewest lines page 1 asks for.
bool aYear(const Model& m) {
  const int lines = printedLeastLines();
  int left = lines, renewIn = -1;
  for (int check = 0; check < 24; ++check) {
    if (renewIn == 0) left = lines, renewIn = -1;
    const int cost = check % 6 == 5 ? 2 : 1;
    if (left < cost) return false;
    left -= cost;
    if (renewIn > 0) --renewIn;
    if (m.rules.renewInTime && left < 5 && renewIn < 0) renewIn = 2;
  }
  return true;
}

// A call drops as she says the line number, which he never hears; later
// she asks him, and his call back drops after the right code.
bool twoDropsTwoWays(const Model& m) {
  State s = m.start();
  for (const Step& t : {ask(S, G, k5000), callBack(G, S, 2), callBack(G, S),
                        ask(G, S, kThings), callBack(S, G, 1), callBack(S, G)})
    m.apply(s, t);
  return done(s, 2);
}

}  // namespace

const std::vector<Honest> kHonest = {
    {"5000 tonight from his own phone", tonight},
    {"a genuine hospital stay", hospital},
    {"a drop after the right code", dropAfterRightCode},
    {"a landline-only member asking", landlineAsks},
    {"a member abroad on Wi-Fi asking", abroadAsks},
    {"two genuine requests the same evening from two members",
     twoTheSameEvening},
    {"a lost copy: the other pairs go on", lostCopy},
    {"a new member", newMember},
    {"a year of two checks a month per pair", aYear},
    {"a drop each way, one as the line is said", twoDropsTwoWays},
};

bool endsWell(const Model& model, const std::string& name) {
  for (const Honest& h : kHonest) {
    if (name == h.name) return h.endsWell(model);
  }
  return false;
}

namespace {

// The text of templates/booklet.typ, where the build says it is.
std::string bookletTyp() {
#ifdef CODEBOOK_TEMPLATES
  std::ifstream in(std::string(CODEBOOK_TEMPLATES) + "/booklet.typ");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
#else
  return "";
#endif
}

// The number after `key` in the booklet's source, or -1.
int numberAfter(const std::string& key) {
  const std::string text = bookletTyp();
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return -1;
  return std::atoi(text.c_str() + at + key.size());
}

}  // namespace

// The caution for weak codes stands when this many guesses at a code win
// more often than 1 in 1000: `calc.log(4 * 1000)`.
int printedGuesses() {
  return numberAfter("bk-weak-log = calc.max(4, calc.log(");
}

int printedLeastLines() {
  const int n = numberAfter("#let bk-pair-least = ");
  return n > 0 ? n : 20;
}

}  // namespace codebook::model
