// The honest scenarios that must end well, and a family's plan played step
// by step: shared by the honest rows and the mutation table.
#ifndef CODEBOOK_TESTS_PROTOCOL_MODEL_SCENARIOS_H_
#define CODEBOOK_TESTS_PROTOCOL_MODEL_SCENARIOS_H_

#include <string>
#include <vector>

#include "tests/protocol_model/model.h"

namespace codebook::model {

// Members: 0 the grandmother, 1 the grandson, 2 the mother, 3 a new member.
constexpr int G = 0, S = 1, M = 2, D = 3;

// Plays the steps in order; a step that cannot be made is skipped, as a
// family or an attacker would find.
State play(const Model& model, const std::vector<Step>& plan);

struct Honest {
  const char* name;
  // Whether it ends well under the model's rules.
  bool (*endsWell)(const Model&);
};
extern const std::vector<Honest> kHonest;
bool endsWell(const Model& model, const std::string& name);

// The booklet's own figures, read from templates/booklet.typ: the guesses
// a caller is taken to have at a code, and the fewest lines a pair should
// have.
int printedGuesses();
int printedLeastLines();

}  // namespace codebook::model

#endif  // CODEBOOK_TESTS_PROTOCOL_MODEL_SCENARIOS_H_
