// The texts of the window's status bar: a mission waiting for Start, a run as it goes, how
// it ended; with the counts the command line's summary gives (steps, samples, resets).
#pragma once

#include <QString>
#include <filesystem>
#include <string>

#include "mission/mission.h"

// A text as the window shows it: printable, and a folder as a full name, so that "." says
// where the files went.
QString shown_text(const std::string& text);
QString shown_folder(const std::filesystem::path& path);

// The decimal point of the user's locale, for the status texts.
char locale_decimal_point();
// The time as the status field shows it in the dynamic phase, cut to hundredths.
QString time_text(double t);

// A mission read and waiting for Start.
QString ready_text(const std::filesystem::path& folder, const std::filesystem::path& output);
// A run going: after sample, of count samples in data.txt, at time t, with the resets so far.
QString progress_text(const std::filesystem::path& folder, int sample, int count, double t,
                      int resets, bool paused);
// A run that ended with its files written to output, in seconds; table and png: the table of
// estimates (empty for none) and the PNG copies it wrote besides.
QString end_text(const run_summary& s, int last_sample, double last_time,
                 const std::filesystem::path& output, double seconds,
                 const std::filesystem::path& table, bool png);
