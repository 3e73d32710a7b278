/*
 * Feeds small texts to three readers and checks what comes back: the log of a run, the
 * comma-separated estimate table that can hold the same steps, and the table of paving pieces. The
 * readers take streams, so short helpers wrap a string and nothing touches the disk. Good input is
 * compared value by value, and one estimate table is held against a log of the same steps. Bad
 * input must raise log_error with the number of the offending line and, for the tables, a message
 * that says what is wrong.
 */
#include "tools/log_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {
mission_log parse(const std::string& text) {
  std::istringstream in(text);
  return parse_log(in);
}

const std::string header =
    "D\xE9"
    "but\nLocalisation statique\n";

TEST(LogReader, ReadsAllThreeIntervalFormsAndNumbersTheSamples) {
  // Static lines carry no index and are numbered by their order, 0, 1, 2. Dynamic ones take the
  // number after i=, which runs straight into xhat with no space. A bare number is an interval of
  // width 0.
  const mission_log log = parse(header +
                                "xhat=[0, 9] ,  yhat=[0, 5] ,  thetahat=[-0.64823656246063, "
                                "-0.54820828294267] \n"
                                "xhat=3,  yhat=EmptyInterval,  thetahat=[1e-3, 2.5] \n"
                                "xhat=[-inf, inf] ,  yhat=4.25,  thetahat=-0.5\n"
                                "Localisation dynamique\n"
                                "i=3xhat=[1.5, 2.5] ,  yhat=[3, 4] ,  thetahat=[0.5, 0.6] \n"
                                "i=4xhat=[1.6, 2.6] ,  yhat=[3.1, 4.1] ,  thetahat=[0.6, 0.7] \n");
  ASSERT_EQ(log.steps.size(), 5u);
  EXPECT_FALSE(log.lost);

  const logged_step& first = log.steps[0];
  EXPECT_EQ(first.sample, 0);
  EXPECT_FALSE(first.dynamic);
  EXPECT_FALSE(first.x.empty);
  EXPECT_EQ(first.x.lo, 0);
  EXPECT_EQ(first.x.hi, 9);
  // Compared exactly: the text must give the same double as the literal here.
  EXPECT_EQ(first.heading.lo, -0.64823656246063);
  EXPECT_EQ(first.heading.hi, -0.54820828294267);

  const logged_step& second = log.steps[1];
  EXPECT_EQ(second.sample, 1);
  EXPECT_EQ(second.x.lo, 3);
  EXPECT_EQ(second.x.hi, 3);
  EXPECT_EQ(second.x.width(), 0);
  EXPECT_TRUE(second.y.empty);
  // One empty coordinate makes the whole step empty, though x and heading still hold their
  // numbers.
  EXPECT_TRUE(second.empty());
  EXPECT_EQ(second.heading.lo, 1e-3);

  const logged_step& third = log.steps[2];
  EXPECT_EQ(third.sample, 2);
  EXPECT_TRUE(std::isinf(third.x.lo) && third.x.lo < 0 && std::isinf(third.x.hi));
  EXPECT_EQ(third.y.lo, 4.25);
  EXPECT_EQ(third.heading.hi, -0.5);

  EXPECT_EQ(log.steps[3].sample, 3);
  EXPECT_TRUE(log.steps[3].dynamic);
  EXPECT_EQ(log.steps[3].y.hi, 4);
  EXPECT_EQ(log.steps[4].sample, 4);
  EXPECT_EQ(log.steps[4].heading.lo, 0.6);
}

TEST(LogReader, NoSolutionWithoutLineEndMarksTheRunLost) {
  const mission_log log = parse(header +
                                "xhat=[0, 9] ,  yhat=[0, 5] ,  thetahat=[0, 1] \n"
                                "Localisation dynamique\n"
                                "i=1xhat=[0, 9] ,  yhat=[0, 5] ,  thetahat=[0, 1] \n"
                                "No solution");
  // The closing words add no step, so i=1 stays the last one. They must be recognised even though
  // the text stops right after them.
  EXPECT_TRUE(log.lost);
  ASSERT_EQ(log.steps.size(), 2u);
  EXPECT_EQ(log.steps[1].sample, 1);
}

TEST(LogReader, AMissionWithoutDynamicLinesIsNotLost) {
  const mission_log log = parse(header +
                                "xhat=[0, 9] ,  yhat=[0, 5] ,  thetahat=[0, 1] \n"
                                "Localisation dynamique\n");
  // What marks a loss is the line No solution, not the lack of steps in the dynamic phase.
  EXPECT_FALSE(log.lost);
  EXPECT_EQ(log.steps.size(), 1u);
}

TEST(LogReader, MalformedLinesAreNamedByNumber) {
  struct bad_line {
    const char* text;
    const char* why;
  };
  // In each case the line to be named is the last one, even where an earlier line makes it wrong,
  // as with a static line that would be fine before the dynamic ones.
  const bad_line cases[] = {
      {"xhat=[1, 2 ,  yhat=[0, 5] ,  thetahat=[0, 1] \n", "unclosed bracket"},
      {"xhat=[1, 2] ,  yhat=[0, 5] \n", "no heading"},
      {"xhat=[1, 2] ,  yhat=[0, 5] ,  thetahat=[0, 1] trailing\n", "text after the heading"},
      {"xhat=Empty,  yhat=[0, 5] ,  thetahat=[0, 1] \n", "a word that is no interval"},
      {"i=xhat=[1, 2] ,  yhat=[0, 5] ,  thetahat=[0, 1] \n", "index missing"},
      {"i=2.5xhat=[1, 2] ,  yhat=[0, 5] ,  thetahat=[0, 1] \n", "index not whole"},
      {"Localisation dynamique\ni=2xhat=[1, 2] ,  yhat=[0, 5] ,  thetahat=[0, 1] \n"
       "xhat=[1, 2] ,  yhat=[0, 5] ,  thetahat=[0, 1] \n",
       "a static line after a dynamic one"},
      {"Localisation dynamique\ni=2xhat=[1, 2] ,  yhat=[0, 5] ,  thetahat=[0, 1] \nNo solution\n"
       "i=3xhat=[1, 2] ,  yhat=[0, 5] ,  thetahat=[0, 1] \n",
       "a line after No solution"},
  };
  for (const bad_line& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string text = header + c.text;
    // Each text ends in a line end, so their count is the number of its last line: two from the
    // header and one from a single bad line give 3. A case without the final line end would expect
    // one too few.
    const int last_line = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    try {
      parse(text);
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const log_error& e) {
      EXPECT_EQ(e.line(), last_line);
    }
  }
}
}  // namespace

namespace {
mission_log parse_table(const std::string& text) {
  std::istringstream in(text);
  return parse_estimate_table(in);
}

// The rows below are written to this order of twelve columns, so a change here shifts the meaning
// of their values. Two blank fields for a pair of bounds, as in 0,5,,,0, stand for an empty
// interval.
const std::string table_header =
    "step,phase,localised_row,data_row,time,x_inf,x_sup,y_inf,y_sup,heading_inf,heading_sup,"
    "lost";

// A table reads as the log of the same steps; columns it does not know, wherever they
// stand, are left out.
TEST(EstimateTable, ReadsTheStepsOfTheLogByTheNamesOfItsColumns) {
  const mission_log table =
      parse_table("extra," + table_header + "\n" + "a,0,static,0,0,0,0,9,0,5,,,0\n" +
                  "b,1,dynamic,3,4,0.5,1.5,2.5,3,4,0.5,0.6,1\n");
  // The sample comes from localised_row, so the second row's 3 matches i=3 here. Its 1 under lost
  // does what No solution does in the log.
  const mission_log log = parse(header +
                                "xhat=[0, 9] ,  yhat=[0, 5] ,  thetahat=EmptyInterval\n"
                                "Localisation dynamique\n"
                                "i=3xhat=[1.5, 2.5] ,  yhat=[3, 4] ,  thetahat=[0.5, 0.6] \n"
                                "No solution");
  ASSERT_EQ(table.steps.size(), log.steps.size());
  EXPECT_EQ(table.lost, log.lost);
  for (std::size_t k = 0; k < log.steps.size(); ++k) {
    const logged_step &a = table.steps[k], &b = log.steps[k];
    EXPECT_EQ(a.sample, b.sample);
    EXPECT_EQ(a.dynamic, b.dynamic);
    for (const auto c : {&logged_step::x, &logged_step::y, &logged_step::heading}) {
      EXPECT_EQ((a.*c).empty, (b.*c).empty);
      // An empty interval has no bounds worth comparing; the flag is enough.
      if ((b.*c).empty) continue;
      EXPECT_EQ((a.*c).lo, (b.*c).lo);
      EXPECT_EQ((a.*c).hi, (b.*c).hi);
    }
  }
}

// What each step did is read when the table says it, in any order of its columns, the wall
// time only when it is there.
TEST(EstimateTable, ReadsWhatEachStepDidWhenTheTableSaysIt) {
  const std::string diagnosed =
      table_header + ",paved,splits,budget,contractions,pieces," + "outliers,reset";
  // The middle row gives 7 splits, a budget of 6, 15 contractions and 8 pieces. The four numbers
  // differ, so two columns taken for each other would show. A blank outlier field means none.
  const mission_log table =
      parse_table(diagnosed + "\n0,static,0,0,0,0,9,0,5,,,0,0,0,0,0,0,,0\n" +
                  "1,dynamic,3,4,0.5,1.5,2.5,3,4,0.5,0.6,0,1,7,6,15,8,1;3,0\n" +
                  "2,dynamic,4,5,0.6,0,9,0,5,-3,3,1,1,0,6,2,0,,1\n");
  ASSERT_TRUE(table.diagnosed);
  EXPECT_FALSE(table.timed);
  ASSERT_EQ(table.steps.size(), 3u);
  const step_diagnostics& one = table.steps[1].did;
  EXPECT_TRUE(one.paved);
  EXPECT_EQ(std::vector<int>({one.splits, one.budget, one.contractions, one.pieces}),
            std::vector<int>({7, 6, 15, 8}));
  EXPECT_EQ(one.outliers, std::vector<int>({1, 3}));
  EXPECT_FALSE(table.steps[0].did.paved);
  EXPECT_TRUE(table.steps[2].did.reset);

  // The same columns in reverse order and ahead of the others, with the wall time first, so a
  // reader that went by position would fail here.
  const mission_log timed = parse_table(
      "wall_time_s,reset,outliers,pieces,contractions,budget,"
      "splits,paved," +
      table_header +
      "\n0.25,1,,0,2,6,0,1,0,static,0,0,0,0,9,0,"
      "5,,,0\n");
  ASSERT_TRUE(timed.timed);
  EXPECT_EQ(timed.steps[0].did.wall_time, 0.25);
  EXPECT_TRUE(timed.steps[0].did.reset);
  // Without the other columns on what a step did, the wall time is not even read: the x in its
  // field raises no error. Beside the full set, a word there is refused, as the last of the bad
  // rows below shows.
  EXPECT_FALSE(parse_table(table_header + ",wall_time_s\n0,static,0,0,0,0,9,0,5,,,0,x\n").timed);
}

// The step, its data row and its time are read when the table has all three.
TEST(EstimateTable, ReadsWhereEachStepStandsWhenTheTableSaysIt) {
  // The second row has localised_row 9 and data_row 10, so taking one for the other would show.
  const mission_log table = parse_table(table_header + "\n0,static,0,0,0,0,9,0,5,,,0\n" +
                                        "1,dynamic,9,10,1.25,0.5,1.5,2.5,3,4,0.5,0\n");
  ASSERT_TRUE(table.placed);
  EXPECT_EQ(table.steps[1].step, 1);
  EXPECT_EQ(table.steps[1].data_row, 10);
  EXPECT_EQ(table.steps[1].time, 1.25);
  // Step, data row and time may all be missing. The table still reads; it is just not placed.
  const std::string unplaced =
      "phase,localised_row,x_inf,x_sup,y_inf,y_sup,heading_inf,"
      "heading_sup,lost\nstatic,0,0,9,0,5,,,0\n";
  EXPECT_FALSE(parse_table(unplaced).placed);
  try {
    parse_table(table_header + "\n0,static,0,-1,0,0,9,0,5,,,0\n");
    ADD_FAILURE() << "a negative data row read";
  } catch (const log_error& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_NE(e.reason().find("data_row whole numbers from 0"), std::string::npos) << e.what();
  }
}

TEST(EstimateTable, RowsThatDoNotFitAreNamedByLine) {
  struct bad {
    std::string text;
    int line;
    const char* says;
  };
  const bad cases[] = {
      {"step,phase\n", 1, "no column localised_row"},
      {table_header + "\n0,static,0,0,0,0,9,0,5,0,1\n", 2, "expected 12 fields"},
      {table_header + "\n0,moving,0,0,0,0,9,0,5,0,1,0\n", 2, "static or dynamic"},
      {table_header + "\n0,static,-1,0,0,0,9,0,5,0,1,0\n", 2, "localised_row"},
      {table_header + "\n0,static,0,0,0,0,,0,5,0,1,0\n", 2, "two numbers or two empty"},
      {table_header + "\n0,static,0,0,0,0,9,0,5,0,1,yes\n", 2, "lost"},
      {table_header + "\n0,static,0,0,0,0,9,0,5,0,1,1\n1,static,1,1,0,0,9,0,5,0,1,0\n", 3,
       "after the one marked lost"},
      {table_header + ",paved,splits,budget,contractions,pieces,outliers,reset\n" +
           "0,static,0,0,0,0,9,0,5,0,1,0,1,-2,6,5,3,,0\n",
       2, "whole numbers from 0"},
      {table_header + ",paved,splits,budget,contractions,pieces,outliers,reset\n" +
           "0,static,0,0,0,0,9,0,5,0,1,0,1,2,6,5,3,4;x,0\n",
       2, "data rows separated by"},
      {table_header + ",paved,splits,budget,contractions,pieces,outliers,reset,wall_time_s\n" +
           "0,static,0,0,0,0,9,0,5,0,1,0,1,2,6,5,3,,0,slow\n",
       2, "wall_time_s"},
  };
  for (const bad& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse_table(c.text);
      ADD_FAILURE() << "read";
    } catch (const log_error& e) {
      EXPECT_EQ(e.line(), c.line);
      // A part of the message is enough, so the wording around it can change without breaking the
      // test.
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}
}  // namespace

namespace {
std::vector<paved_step> parse_paving(const std::string& text) {
  std::istringstream in(text);
  return parse_paving_table(in);
}

// The pieces of each step in the order they were kept, the columns by name; a row whose
// piece does not follow the step's pieces so far, or that lacks a number, is named.
TEST(PavingTable, ReadsEachStepsPiecesInOrderAndNamesARowThatDoesNotFit) {
  // Columns go by name, so piece may stand before step. The two rows of step 9 are gathered into
  // one entry, and step 12 opens the next with its pieces counted from 0 again; step numbers may
  // skip.
  const std::vector<paved_step> steps = parse_paving(
      "piece,step,x_inf,x_sup,y_inf,y_sup,heading_inf,heading_sup\n"
      "0,9,1,2,3,4,5,6\n1,9,1,2,3,4,5,7\n0,12,0,1,0,1,0,1\n");
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].step, 9);
  ASSERT_EQ(steps[0].pieces.size(), 2u);
  // The bounds keep the order x, y, heading, lower before upper. The outer parentheses stop the
  // macro from splitting the braces at their commas.
  EXPECT_EQ(steps[0].pieces[1], (std::array<double, 6>{1, 2, 3, 4, 5, 7}));
  EXPECT_EQ(steps[1].step, 12);
  // Unnamed namespaces in one source file are the same namespace, so this local name hides the
  // log's header text defined above.
  const std::string header = "step,piece,x_inf,x_sup,y_inf,y_sup,heading_inf,heading_sup\n";
  struct bad {
    std::string text;
    int line;
    const char* says;
  };
  const bad cases[] = {
      {"step,x_inf\n", 1, "no column piece"},
      {header + "9,0,1,2,3,4,5,6\n9,2,1,2,3,4,5,6\n", 3, "counted from 0 in each step"},
      {header + "9,1,1,2,3,4,5,6\n", 2, "counted from 0"},
      {header + "9,0,1,2,3,four,5,6\n", 2, "six bounds"},
      {header + "9,0,1,2,3\n", 2, "expected 8 fields"},
  };
  for (const bad& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse_paving(c.text);
      ADD_FAILURE() << "read";
    } catch (const log_error& e) {
      EXPECT_EQ(e.line(), c.line);
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}
}  // namespace
