// A search over every plan of the attacker's: breadth first by his moves,
// the members' own moves (genuine requests, call backs at whatever moment
// is worst for them) free, each state visited once at its fewest moves.
#ifndef CODEBOOK_TESTS_PROTOCOL_MODEL_SEARCH_H_
#define CODEBOOK_TESTS_PROTOCOL_MODEL_SEARCH_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/protocol_model/model.h"

namespace codebook::model {

// What a freeze holds and until when.
enum Target { kPair, kMember, kFamily };
enum Until { kUntilMeeting, kUntilNewBooklets };
constexpr int kNever = 99;

struct SearchResult {
  std::size_t states = 0;
  bool complete = false;  // a fixed point: no new state within the bound
  int depth = 0;          // the deepest layer searched
  double seconds = 0;
  // The first bad outcome found in `stopAt`, at the fewest moves, and the
  // plan that reaches it.
  std::uint8_t outcome = 0;
  int movesToOutcome = kNever;
  std::vector<Step> plan;
  // The most guesses any pair's codes took between two meetings.
  int guessesPerPair = 0;
  // And in any one member's name.
  int guessesPerMember = 0;
  // freeze[target][until]: the fewest attacker moves that stop pair (0,1),
  // member 0 or every pair, until the pair meets or until new booklets.
  std::array<std::array<int, 2>, 3> freeze{
      {{kNever, kNever}, {kNever, kNever}, {kNever, kNever}}};
  std::uint8_t outcomesSeen = 0;  // every bad outcome reached
};

struct Search {
  Model model;
  std::vector<std::uint8_t> kinds = {kMoney};
  int depth = 8;               // attacker moves
  std::uint8_t stopAt = 0xff;  // outcomes that end the search
  bool withReports = true;     // whether he may send false reports
  std::size_t stateLimit = 3000000;
  // The steps tried, if not all; the state searched from, if not the start.
  std::function<bool(const Step&)> only;
  const State* from = nullptr;

  SearchResult run() const;
};

}  // namespace codebook::model

#endif  // CODEBOOK_TESTS_PROTOCOL_MODEL_SEARCH_H_
