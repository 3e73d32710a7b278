/*
 * Writes a row for each kept piece while the run goes on. For each step, sample advances the step
 * number, paving then sends the pieces either here or to no_paving_view, started sets the piece
 * count back to 0, and piece_kept writes the row.
 */
#include "mission/paving_table.h"

#include <locale>
#include <string>
#include <utility>

#include "interval/shortest_text.h"

paving_table::paving_table(std::ostream& out, std::vector<step_span> steps)
    : out_(out), steps_(std::move(steps)) {
  out_.imbue(std::locale::classic());
  out_ << paving_table_header << '\n';
}

// Every step reports its sample first, so the samples count the steps.
void paving_table::sample(double, double) { ++step_; }

paving_view& paving_table::paving() {
  if (holds_step(steps_, step_)) return *this;
  return no_paving_view();
}

void paving_table::started(const box&) { piece_ = 0; }

void paving_table::piece_kept(const box& piece) {
  std::string line = std::to_string(step_) + ',' + std::to_string(piece_++);
  for (int k = 1; k <= 3; ++k)
    line += ',' + shortest_text(piece[k].inf) + ',' + shortest_text(piece[k].sup);
  out_ << line << '\n';
}
