// The protocol's model: the members' copies, phones and requests, the
// attacker's powers and moves, and the rules around the code exchange, each
// a flag that the mutation table turns off. Every step a member takes is a
// transition here; what counts as a bad outcome is decided in one place
// (`act` and `readCode` in model.cc).
#ifndef CODEBOOK_TESTS_PROTOCOL_MODEL_MODEL_H_
#define CODEBOOK_TESTS_PROTOCOL_MODEL_MODEL_H_

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace codebook::model {

constexpr int kMaxMembers = 4;
constexpr int kMaxPages = kMaxMembers * (kMaxMembers - 1) / 2;
constexpr int kMaxLines = 5;  // a page's lines in the search

// The page two members share, in the order of the names: (0,1), (0,2),
// (1,2), (0,3), (1,3), (2,3).
inline int pageOf(int a, int b) {
  if (a > b) std::swap(a, b);
  return b * (b - 1) / 2 + a;
}

// A request, in a byte: its kind, whether it is for anyone or anywhere but
// the member himself (another card, a friend, a place), whether it is more
// money than the weekly total leaves, and whether someone told the member to
// make it.
enum Kind : std::uint8_t { kNone = 0, kMoney, kThings, kDoor, kTrip };
constexpr std::uint8_t kElsewhere = 1 << 3, kMore = 1 << 4, kPrompted = 1 << 5;
inline Kind kindOf(std::uint8_t r) { return static_cast<Kind>(r & 7); }
// What a member says when asked "What did you ask for?": prompting is no part
// of it.
inline std::uint8_t said(std::uint8_t r) { return r & ~kPrompted; }

// The printed rules, each a flag. The mutation table (kRuleRows in
// protocol_model_test.cc) names each after its rule and turns it off.
struct Rules {
  // The one asked.
  bool noteOnly = true;         // «I'll call you back»: nothing in that call
  bool twoStoriesFail = true;   // two different requests in one name: a failure
  bool dialFromBooklet = true;  // the number typed from the booklet
  bool ordinaryCall = true;     // never inside a messenger
  bool fromMobile = true;       // never from a landline that just rang
  bool askWhat = true;  // «What did you ask for?» the same, no more money
  bool firstFreeLine = true;  // the first free line, crossed off as it is said
  bool compareRight = true;   // the right code compared with the line's
  bool repeatPerRequest = true;  // one repeat per request, not per call
  bool onlyOwnPayee = true;      // his card, his hands, him in person, his home
  bool weeklyTotal = true;       // a tally against the weekly total
  bool noPhoneActsWithoutMobile = true;  // landline or Wi-Fi only: in person
  // The one who asks.
  bool onlyOwnRequest = true;   // only a request he made himself
  bool notPrompted = true;      // never one someone told him to make
  bool onBookletNumber = true;  // only on a call to his booklet number
  bool rightCodeOnce = true;    // a right code once per request: «I read it»
  bool checkLine = true;        // the line is on our page and free in my copy
  bool checkLeft = true;        // the left code compared, one repeat
  bool crossLower = true;       // a match crosses off the lower lines
  // Hitches and failures.
  bool callAgainOnce = true;      // after a hitch, call again once
  bool levelWithin = true;        // lines brought level only within a distance
  bool askedNothingKeeps = true;  // «I asked for nothing»: warn, keep the pair
  bool failureStops = true;       // a failure: nothing by phone until you meet
  bool warnOthers = true;         // the others stop with the member concerned
  bool concernedInPerson = true;  // the member concerned told in person only
  bool reportAtOnce = true;       // a report counts at once, from any phone
  bool onlyMeetingRestarts = true;
  // News from strangers (news.cc).
  bool newsHangUp = true;           // hang up; call the member on his number
  bool newsNumberYourself = true;   // the place's number from 112 or its site
  bool newsConfirmedByName = true;  // go only where it confirmed him by name
  bool newsSupportOnly = true;      // a member on the phone allows no trip
  bool newsNoLandline = true;       // no check from a landline that just rang
  bool newsPayOwnFare = true;       // pay your fare and no one else there
  bool newsPapersToDesk = true;  // papers to the admissions desk, things to him
  // The booklet.
  bool ownPagesOnly = true;  // a copy holds its owner's pairs only
  bool pdfDeleted = true;    // printed once, all copies, then deleted
  bool newBookletsForNewMember = true;  // everyone's, at a meeting
  bool renewInTime = true;  // fewer than five lines left: new booklets
};

// What the attacker can do besides forging a call or a message in anyone's
// voice and caller ID, which he always can.
struct Powers {
  bool takeNumber = true;   // SIM swap or call forwarding, one at a time
  bool twoNumbers = false;  // two numbers at once
  bool messenger = true;    // a member's messenger account
  bool numberAndMessenger = false;  // a number and a messenger at once
  bool heldLandline = false;        // calls a landline and stays on it
  bool guess = false;               // reads a code he has not heard
  bool anyLine = true;              // names any line of any page
  bool prompt = false;              // talks a member into asking
  bool photograph = false;          // photographs a copy unseen
  bool steal = false;    // steals a phone and its owner's copy together
  bool oldFile = false;  // finds the PDF kept after printing
};

// Who the members are, and what each can do by phone.
struct Family {
  int members = 3;
  int lines = 3;  // per pair page
  // A member with only a landline, or abroad on Wi-Fi only: he may ask, and
  // is called back on his booklet number, but takes no call back himself.
  std::array<bool, kMaxMembers> noMobile{};
  int requests = 2;     // genuine requests the members may make in a plan
  int weeklyTotal = 1;  // money requests a week, per sender and receiver
};

// What a plan achieved: each bit a named bad outcome.
enum Outcome : std::uint8_t {
  kForged = 1,          // acts on a request nobody made
  kChanged = 2,         // acts with another thing, amount, payee or place
  kWrongPayee = 4,      // pays anyone but the member, or beyond the total
  kWrongPlace = 8,      // goes anywhere but his home or a confirmed place
  kCodeOutside = 16,    // reads a code outside a call back of his own
  kRightCodeLeak = 32,  // learns the right code of a line free in both copies
};
std::string outcomeNames(std::uint8_t outcomes);

// A call back the attacker answers and holds open: `from` has said line
// `line` and read its left code, and waits for the right one.
struct Held {
  std::int8_t from = -1, to = -1, line = -1;
  bool operator==(const Held&) const = default;
};

struct State {
  // crossed[m][page]: lines crossed off in m's copy.
  std::array<std::array<std::uint8_t, kMaxPages>, kMaxMembers> crossed{};
  // made[a][b]: what a really asked b for and b has not done (the yardstick:
  // no member reads it).
  std::array<std::array<std::uint8_t, kMaxMembers>, kMaxMembers> made{};
  // asked[a][b]: what a remembers asking b for; kReadRight once he read
  // the right code for it.
  std::array<std::array<std::uint8_t, kMaxMembers>, kMaxMembers> asked{};
  // noted[b][a]: what b heard in a's name and will call back about;
  // kFromAttacker when the attacker said it on a line of his.
  std::array<std::array<std::uint8_t, kMaxMembers>, kMaxMembers> noted{};
  // hitch[b][a]: the hitches (bit 0), repeats (bit 1) used in b's request
  // from a, and whether b heard the right code whole before a drop (bit 2).
  std::array<std::array<std::uint8_t, kMaxMembers>, kMaxMembers> hitch{};
  // tally[b][a]: money b sent a this week.
  std::array<std::array<std::uint8_t, kMaxMembers>, kMaxMembers> tally{};
  // stopped[m]: the pages m uses for nothing important by phone until the
  // pair meets; spent: every member's, until new booklets.
  std::array<std::uint8_t, kMaxMembers> stopped{};
  std::uint8_t spent = 0;
  // Guesses at codes since the last meeting: at each pair's, and in each
  // member's name.
  std::array<std::uint8_t, kMaxPages> guesses{};
  std::array<std::uint8_t, kMaxMembers> guessesAs{};
  std::uint64_t heard = 0;  // codes the attacker knows, two bits a line
  std::uint8_t numbers = 0, messengers = 0, landlines = 0;  // held, a bit each
  std::uint8_t exposed = 0;  // pages he has seen on paper
  std::array<Held, 2> held{};
  std::uint8_t requestsLeft = 0;
  std::uint8_t outcomes = 0;
  std::uint8_t acts = 0;  // acts on genuine requests (not part of the search)

  bool operator==(const State&) const = default;
};

constexpr std::uint8_t kReadRight = 1 << 7, kFromAttacker = 1 << 6;

// Every move of a plan. The attacker's cost one; the members' own (genuine
// requests and call backs, at whatever moment is worst) cost nothing.
enum class Move : std::uint8_t {
  kForge,       // a request in a's name to b (voice, caller ID, message)
  kTakeNumber,  // a's number: calls to it reach him
  kTakeMessenger,
  kHoldLandline,  // calls a's landline and stays on it
  kCallAs,        // calls a as b "calling back", names line x, reads its
                  // left code if he knows it
  kGuessLeft,     // the same, guessing the left code
  kAnswerHeld,    // reads a held call back its right code, if he knows it
  kGuessHeld,     // reads a held call back a guessed right code
  kDropHeld,      // drops a held call back: a hitch
  kClaimCrossed,  // on a held call back: "that line is crossed off in my
                  // copy, my first free one is x"
  kReport,        // tells b "a lost his booklet" in a's voice
  kRestart,       // tells b in a's voice "all is well again"
  kPrompt,        // talks a into asking b for x
  kPhotograph,    // a's copy, unseen
  kSteal,         // a's phone and copy together
  kOldFile,       // the PDF kept after printing
  // The members' own moves.
  kRequest,        // a asks b for x, delivered
  kRequestCaught,  // the same, caught in a channel the attacker holds
  kCallBack,       // b calls a back about what b noted in a's name
};

struct Step {
  Move move;
  int a = 0, b = 0, x = 0;
};
bool costsAMove(Move m);
std::string describe(const Step& s);

// The model: a family, its rules, the attacker's powers.
struct Model {
  Family family;
  Rules rules;
  Powers powers;

  State start() const;
  // Makes the step if it can be made in `s`; false if not.
  bool apply(State& s, const Step& t) const;
  // Every step worth trying in a search with the given request kinds.
  std::vector<Step> steps(const std::vector<std::uint8_t>& kinds) const;
  // A meeting of the whole family: stops lifted, lines compared and brought
  // level, guesses and tallies counted afresh.
  void meet(State& s) const;
  // The pairs frozen: stopped or spent.
  bool frozen(const State& s, int a, int b) const;
  std::uint8_t allPages() const;

 private:
  void failure(State& s, int b, int a) const;
  void expose(State& s, std::uint8_t pages) const;
  void report(State& s, int about, bool lost) const;
  void hangUp(State& s, int b, int a, std::uint8_t request) const;
  bool callBack(State& s, int b, int a) const;
  bool answerCallBack(State& s, int a, int b, int line, bool knowsLeft,
                      bool onBookletNumber, bool guessed) const;
  void act(State& s, int b, int a) const;
  void readCode(State& s, int page, int line, bool right, bool proper) const;
  int firstFree(const State& s, int m, int page) const;
  void hitch(State& s, int b, int a) const;
  bool onCall(const State& s, int m) const;
};

}  // namespace codebook::model

#endif  // CODEBOOK_TESTS_PROTOCOL_MODEL_MODEL_H_
