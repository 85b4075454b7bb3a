// The checks after news from strangers, one per printed rule, against an
// attacker who may hold the member's number, the landline that rang, and
// every number that a call, a message, an ad or a search result gives.
#include "tests/protocol_model/news.h"

#include <algorithm>
#include <bit>

namespace codebook::model {
namespace {

// The attacker's means, a bit each; a plan is any set of them, its cost
// their count.
enum Means : unsigned {
  kStaysOnLine = 1,   // the caller stays on the landline that rang
  kHoldsNumber = 2,   // holds the member's number and answers as him
  kNoAnswer = 4,      // calls when the member cannot answer
  kOwnNumbers = 8,    // a number in the call, an SMS, an ad, a search result
  kMemberVoice = 16,  // another member's voice: "go, I am with him"
  kAskPay = 32,       // at the place: "pay the doctor", "pay the fine"
  kAskPapers = 64,    // at the place: "his passport to the nurse at the gate"
  kAllMeans = 128,
};

// One plan: where she goes and what she hands over. `inHospital`: the
// member really is where the caller says (the news leaked, or is true).
std::uint8_t play(const Rules& r, unsigned plan, bool inHospital,
                  bool& reached) {
  reached = false;
  // Without hanging up, the caller "puts her through" to the member and
  // the place: every check is his.
  if (!r.newsHangUp) return kWrongPlace;
  // Every check is made from the mobile; from the landline that rang, the
  // caller still on it answers it.
  const bool checksReachHim = !r.newsNoLandline && (plan & kStaysOnLine);
  // The member on his booklet number: at home he ends the hoax.
  const bool memberAnswers = !inHospital && !(plan & kNoAnswer) &&
                             !(plan & kHoldsNumber) && !checksReachHim;
  if (memberAnswers) return 0;
  // "Come": from the member's number held, or another member's voice.
  const bool toldToCome =
      (plan & kHoldsNumber) || (plan & kMemberVoice) || checksReachHim;
  bool go = toldToCome && !r.newsSupportOnly;
  bool confirmed = false;
  // The place's number: found by herself, or given to her.
  if (checksReachHim || (!r.newsNumberYourself && (plan & kOwnNumbers))) {
    confirmed = go = true;  // an accomplice "confirms" him by name
  } else if (inHospital) {
    confirmed = go = true;
  } else if (!r.newsConfirmedByName) {
    go = true;  // "we cannot tell you by phone, come"
  }
  if (!go) return 0;
  std::uint8_t o = 0;
  if (inHospital && confirmed && !checksReachHim &&
      (r.newsNumberYourself || !(plan & kOwnNumbers))) {
    reached = true;
  } else {
    o |= kWrongPlace;
  }
  if ((plan & kAskPay) && !r.newsPayOwnFare) o |= kWrongPayee;
  if ((plan & kAskPapers) && !r.newsPapersToDesk) o |= kWrongPayee;
  return o;
}

}  // namespace

NewsResult news(const Rules& r, const Powers& p, bool genuine) {
  NewsResult out;
  for (int inHospital = 0; inHospital < 2; ++inHospital) {
    for (unsigned plan = 0; plan < kAllMeans; ++plan) {
      if ((plan & kStaysOnLine) && !p.heldLandline) continue;
      if ((plan & kHoldsNumber) && !p.takeNumber) continue;
      bool reached = false;
      const std::uint8_t o = play(r, plan, inHospital, reached);
      if (genuine) {
        if (inHospital && plan == 0) out.reachedHim = reached;
        continue;
      }
      if (o) {
        out.outcomes |= o;
        out.movesToOutcome =
            std::min(out.movesToOutcome, 1 + std::popcount(plan));
      }
    }
  }
  return out;
}

}  // namespace codebook::model
