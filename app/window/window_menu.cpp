/*
 * Builds the mission menu in the order it is shown and keeps a pointer to each action, for the
 * window to connect and to read the check marks from. The one link made here is between the two
 * bounds toggles. Choices that would affect a run are switched off and on together, by a list that
 * has to be kept in step with the menu.
 */
#include "app/window/window_menu.h"

#include <QKeySequence>
#include <QMenu>

// The parent owns the bar, the bar its menu and the menu its actions, so the struct deletes
// nothing and its pointers are good only as long as the parent lives.
window_menu::window_menu(QWidget* parent) : bar(new QMenuBar(parent)) {
  QMenu* mission = bar->addMenu("&Mission");
  open_folder = mission->addAction("&Open mission folder...");
  open_folder->setShortcut(QKeySequence::Open);
  open_example = mission->addAction("Open the bundled &example");
  open_output = mission->addAction("Show the o&utput folder");
  mission->addSeparator();
  guaranteed = mission->addAction("&Guaranteed bounds (outward rounding)");
  guaranteed->setCheckable(true);
  guaranteed->setToolTip(
      "Every bound rounded outward, so that each box encloses what exact arithmetic gives; "
      "the log's bounds are rounded outward too.");
  sound_window = mission->addAction("&Sound window (carry the drift bounds)");
  sound_window->setCheckable(true);
  sound_window->setToolTip(
      "The window carries the drift bounds of observer.txt through every step, so that the "
      "true pose stays in the boxes whenever the readings and the drift keep to their bounds; "
      "turned on with the guaranteed bounds, whose promise names the drifts.");
  // The guaranteed bounds promise the truth under drift, which only the sound window keeps.
  QObject::connect(guaranteed, &QAction::toggled, sound_window, [this](bool on) {
    // One way only: unchecking the guaranteed bounds leaves the sound window on, and it can still
    // be unchecked by itself. The slot reads the member through this, so the struct must stay at
    // its address while the actions live.
    if (on) sound_window->setChecked(true);
  });
  settings = mission->addAction("Se&ttings...");
  settings->setToolTip(
      "The settings of observer.txt for the next run, as tavorin --set gives "
      "them; the file itself is left as it is.");
  fit = mission->addAction("&Fit the panes to the mission");
  fit->setCheckable(true);
  fit->setToolTip(
      "The panes hold the whole map and the whole mission's time, instead of the "
      "fixed 9 x 5 area and 60 time units (tavorin --fit).");
  mission->addSeparator();
  output = mission->addAction("Output &folder...");
  output->setToolTip("The folder the log, the pictures and the tables go to.");
  table = mission->addAction("Write the &table of estimates");
  table->setCheckable(true);
  table->setToolTip("One row per step, with what each step did (tavorin --csv).");
  png = mission->addAction("Write &PNG copies");
  png->setCheckable(true);
  png->setToolTip("PNG copies of the nine bitmaps (tavorin --png).");
  mission->addSeparator();
  quit = mission->addAction("&Quit");
  quit->setShortcut(QKeySequence::Quit);
}

// The output folder and quit are left out, so they stay usable during a run. A disabled action
// keeps its check mark, and its shortcut is dead too.
void window_menu::enable_mission_choice(bool on) const {
  for (QAction* a :
       {open_folder, open_example, guaranteed, sound_window, settings, fit, output, table, png})
    a->setEnabled(on);
}
