/*
 * Composes the sentences of the status bar from the values passed in, keeping no state between
 * calls. Folders go through shown_folder and times through time_text, so that they read alike from
 * one text to the next.
 */
#include "app/window/status_texts.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

#include "app/printable_text.h"
#include "mission/status_text.h"

namespace fs = std::filesystem;

QString shown_text(const std::string& text) { return QString::fromStdString(printable(text)); }

QString shown_folder(const fs::path& path) {
  std::error_code failed;
  fs::path full = fs::absolute(path, failed).lexically_normal();
  // A path that ends in a separator has no filename: "." in /work becomes /work/ once normalised,
  // and its parent is /work. The root has no relative path either, so it is left whole.
  if (!full.has_filename() && full.has_relative_path()) full = full.parent_path();
  // absolute reports an error through failed instead of throwing, and the path is then shown as it
  // was given.
  return shown_text((failed ? path : full).string());
}

char locale_decimal_point() {
  const QString point = QLocale().decimalPoint();
  // The result is a single char, so a point that is longer or outside ASCII gives way to a dot.
  return point.size() == 1 && point[0].unicode() < 128 ? point[0].toLatin1() : '.';
}

QString time_text(double t) {
  // Cut, not rounded: 12.349 gives floor(1234.9) = 1234, and so 12.34.
  return QString::fromStdString(FloatToStr(std::floor(t * 100) * 0.01, locale_decimal_point()));
}

QString ready_text(const fs::path& folder, const fs::path& output) {
  return "Mission " + shown_folder(folder) + ": press Start. The log and the pictures go to " +
         shown_folder(output) + ".";
}

QString progress_text(const fs::path& folder, int sample, int count, double t, int resets,
                      bool paused) {
  // Steps as the summary counts them: every sample but the last ones, which only give the
  // time steps of those before.
  const int steps = std::max(count - samples_left_at_end, sample + 1);
  // Samples count from 0, so sample 41 reads as step 42; the maximum above keeps the total from
  // falling below that number.
  QString text = (paused ? "Paused in the mission of " : "Running the mission of ") +
                 shown_folder(folder) + ": step " + QString::number(sample + 1) + " of " +
                 QString::number(steps) + " (" + QString::number(count) +
                 " samples), t = " + time_text(t);
  if (resets > 0)
    text += QString(", ") + QString::number(resets) + (resets == 1 ? " reset" : " resets") +
            " (no pose agreed with the readings; the state restarted from the initial box)";
  return text;
}

namespace {
// The lines of data.txt that the reading repaired, for the end of a run's text: how many,
// and the first of them in full.
QString warnings_text(const std::vector<input_warning>& warnings) {
  // The text is empty without warnings and otherwise starts with a space, so end_text can append
  // it as it is.
  if (warnings.empty()) return {};
  const QString count = warnings.size() == 1 ? QString("1 warning on data.txt: ")
                                             : QString::number(warnings.size()) +
                                                   " warnings on data.txt, the first: ";
  return " " + count + shown_text(warnings.front().text()) + ".";
}
}  // namespace

QString end_text(const run_summary& s, int last_sample, double last_time, const fs::path& output,
                 double seconds, const fs::path& table, bool png) {
  QString where = "info.txt and the nine pictures were written to " + shown_folder(output) +
                  QString::asprintf(" (%.2f s).", seconds);
  if (png) where += " With PNG copies.";
  if (!table.empty()) where += " The table of estimates: " + shown_folder(table) + ".";
  // last_sample and last_time are used only for a lost run, where the counts are added just when
  // there were resets.
  if (s.lost)
    return "No solution at sample " + QString::number(last_sample) +
           " (t = " + time_text(last_time) + "): " + QString::fromStdString(lost_text(s)) +
           " and the run ended there" +
           (s.resets > 0 ? QString(" (") + QString::fromStdString(counts_text(s)) + ")" : "") +
           ". " + where;
  return "Mission done: " + QString::fromStdString(counts_text(s)) + ". " + where +
         warnings_text(s.warnings);
}
