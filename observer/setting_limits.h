// The values of observer.txt that a run can use. Beyond these limits a run would take
// hours or eat the memory, or its estimate could never be narrow; each limit stands far
// above what a mission needs (the examples use a window of 10 and budgets of 40 and 6).
#pragma once

#include <numbers>
#include <string>

#include "observer/observer_settings.h"

// Every step contracts over the whole window, so its cost grows with the window.
inline constexpr int max_window_size = 10000;
// A paving holds up to twice its budget of pieces at once, and contracts every one.
inline constexpr int max_bisections = 100000;
// Radians per unit of time: more than 150 turns. Wider drifts only spread the heading
// over many turns, which the paving then narrows round after round.
inline constexpr double max_heading_noise = 1000;

// What is wrong with the settings of one record of observer.txt (numbered from 1, as in
// settings_in_file_order), given the records before it; empty when nothing is. Values that
// are not numbers are not judged here.
std::string record_fault(const observer_settings& s, int record);
// The fault of the first record that has one, for settings given whole; empty when none has.
std::string settings_fault(const observer_settings& s);
