// The table of a run's pavings (tavorin --paving): a header line, then one row per kept
// piece of every paving step chosen, in the order the pieces were kept, comma separated, "."
// as the decimal point whatever the locale. step is the step's number, as in the estimate
// table (mission/estimate_table.h), which is also the sample it localised; piece counts the
// step's kept pieces from 0; the six bounds are the piece's x, y and heading, each the
// shortest text that reads back as the same double. The hull of a step's pieces is its
// localised box; a step that kept nothing (a reset) or did not pave has no row.
#pragma once

#include <ostream>
#include <vector>

#include "mission/step_list.h"
#include "observer/localisation_view.h"
#include "sets/paving.h"

inline constexpr const char* paving_table_header =
    "step,piece,x_inf,x_sup,y_inf,y_sup,heading_inf,heading_sup";

// Writes the rows as the run reports its steps, the header at once.
class paving_table : public localisation_view, private paving_view {
 public:
  // steps: those whose pieces go into the table, every one when empty.
  paving_table(std::ostream& out, std::vector<step_span> steps);

  void sample(double elapsed_time, double range) override;
  paving_view& paving() override;

 private:
  void started(const box& start) override;
  void piece_kept(const box& piece) override;

  std::ostream& out_;
  std::vector<step_span> steps_;
  int step_ = -1;
  int piece_ = 0;
};
