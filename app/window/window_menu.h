// The window's menu: the mission menu with its actions, which the window connects. A new
// action or a toggle goes into the menu here, beside the others.
#pragma once

#include <QAction>
#include <QMenuBar>

struct window_menu {
  explicit window_menu(QWidget* parent);

  QMenuBar* bar;
  QAction* open_folder;   // choose a mission folder
  QAction* open_example;  // the bundled example mission
  QAction* open_output;   // show the folder the log and the pictures go to
  QAction* guaranteed;    // checked: the next run rounds every bound outward
  QAction* quit;
};
