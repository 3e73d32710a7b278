// The window's menu: the mission menu with its actions, which the window connects. A new
// action or a toggle goes into the menu here, beside the others.
#pragma once

#include <QAction>
#include <QMenuBar>

struct window_menu {
  explicit window_menu(QWidget* parent);

  // Turns on or off the actions that change the mission or how it runs; a run that goes
  // keeps them off.
  void enable_mission_choice(bool on) const;

  QMenuBar* bar;
  QAction* open_folder;   // choose a mission folder
  QAction* open_example;  // the bundled example mission
  QAction* open_output;   // show the folder the log and the pictures go to
  QAction* guaranteed;    // checked: the next run rounds every bound outward
  QAction* sound_window;  // checked: the next run's window carries the drift bounds
  QAction* settings;      // the settings of observer.txt the next run overrides
  QAction* fit;           // checked: the next run's panes fit the mission
  QAction* output;        // choose the folder the log and the pictures go to
  QAction* table;         // checked: the next run writes the table of estimates
  QAction* png;           // checked: the next run writes PNG copies of the bitmaps
  QAction* quit;
};
