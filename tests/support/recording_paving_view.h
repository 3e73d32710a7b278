// A paving view that keeps every report, in order, with the boxes as they stood when
// reported. It needs only the sets, so the sets tests use it too.
#pragma once

#include <string>
#include <vector>

#include "sets/paving.h"

struct paving_report {
  std::string kind;  // "started", "taken", "kept" or "result"
  box piece;
};

class recording_paving_view : public paving_view {
 public:
  void started(const box& start) override { reports.push_back({"started", start}); }
  void piece_taken(const box& piece) override { reports.push_back({"taken", piece}); }
  void piece_kept(const box& piece) override { reports.push_back({"kept", piece}); }
  void result(const box& hull) override { reports.push_back({"result", hull}); }

  int count(const std::string& kind) const {
    int n = 0;
    for (const paving_report& r : reports) n += r.kind == kind;
    return n;
  }

  std::vector<paving_report> reports;
};
