// News from strangers: a caller says a member is in hospital or with the
// police and asks the one called to come, pay or bring papers. A small
// model of its own: the member's checks and the attacker's ways to answer
// them.
#ifndef CODEBOOK_TESTS_PROTOCOL_MODEL_NEWS_H_
#define CODEBOOK_TESTS_PROTOCOL_MODEL_NEWS_H_

#include <cstdint>

#include "tests/protocol_model/model.h"

namespace codebook::model {

struct NewsResult {
  std::uint8_t outcomes = 0;  // over every plan of the attacker's
  int movesToOutcome = 99;    // the fewest of his moves that reach one
  bool reachedHim = false;    // the honest case: she finds him
};

// Every plan of the attacker's for a hoax (the member is at home), or the
// honest case (he is really in the hospital the caller names) when
// `genuine`.
NewsResult news(const Rules& rules, const Powers& powers, bool genuine);

}  // namespace codebook::model

#endif  // CODEBOOK_TESTS_PROTOCOL_MODEL_NEWS_H_
