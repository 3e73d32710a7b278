/*
 * Ties the form's controls to one run of a mission at a time. While worker_ is set a run goes, and
 * opening a mission, choosing folders and editing settings are refused. Button1Click gathers the
 * choices, clears the panes and starts the worker; from then on a timer has show_progress fetch
 * pictures and progress on the window's thread. The run's end is queued to end_run, which joins
 * the thread, drops the worker and then shows the outcome or closes the window.
 */
#include "app/window/main_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/bundled_example.h"
#include "app/mission_frames.h"
#include "app/printable_text.h"
#include "app/stop_signals.h"
#include "app/window/form_layout.h"
#include "app/window/settings_dialog.h"
#include "app/window/status_texts.h"
#include "mission/effective_observer.h"
#include "mission/status_text.h"
#include "observer/data_file.h"
#include "observer/observer_file.h"

namespace fs = std::filesystem;

namespace {
// About the screen's refresh rate: drawing that comes faster is shown together.
constexpr int screen_pace_ms = 16;
// The status field before a run.
constexpr const char* idle_text = "Press Start";

// The background of the window: a click there, not on a pane or control, is the form's.
class form_background : public QWidget {
 public:
  form_background(TForm1& form) : form_(form) {}

 protected:
  // Qt hands a press to the parent when a child ignores it, so the presses that panes accept do
  // not arrive here.
  void mousePressEvent(QMouseEvent* event) override {
    form_.FormClick();
    event->accept();
  }

 private:
  TForm1& form_;
};

constexpr const char* last_folder_key = "last_mission_folder";
}  // namespace

TForm1::TForm1(fs::path folder, int threads, fs::path output) : threads_(threads), menu_(this) {
  setWindowTitle("Form1");
  resize(943, 546);
  move(243, 135);
  QFont font("MS Sans Serif");
  font.setPixelSize(11);
  setFont(font);

  auto* content = new form_background(*this);
  content_ = content;
  content->setFixedSize(content_size());
  for (int i = 0; i < pane_count; ++i) {
    // The pane comes first: its widget keeps a reference to it and copies its picture while being
    // constructed.
    panes_[i] = std::make_unique<live_pane>(pane_layouts[i].width, pane_layouts[i].height);
    images[i] = new pane_widget(*panes_[i], content);
    images[i]->move(pane_positions[i]);
    auto* title = new QLabel(pane_titles[i], content);
    title->setGeometry(pane_positions[i].x(), pane_positions[i].y() - title_height,
                       pane_layouts[i].width, title_height);
  }
  Edit1 = new QLineEdit(idle_text, content);
  Edit1->setGeometry(672, 8, 105, 21);
  Button1 = new QPushButton("Start", content);
  Button1->setGeometry(696, 40, 57, 25);
  QWidget::setTabOrder(Button1, Edit1);
  Button1->setFocus();
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

  auto* scroll = new QScrollArea(this);
  scroll->setWidget(content);
  scroll->setFrameShape(QFrame::NoFrame);
  bar_ = new run_bar(this);
  // Takes images and the bar, so both have to be filled in by now.
  inspector_ = std::make_unique<run_inspector>(images, *bar_);
  bar_->pause_asked = [this] { pause(); };
  bar_->one_step_asked = [this] { one_step(); };
  bar_->resume_asked = [this] { resume(); };
  auto* status_bar = new QStatusBar(this);
  status_bar_ = status_bar;
  status_ = new QLabel(status_bar);
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  status_bar->addWidget(status_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(menu_.bar);
  layout->addWidget(bar_);
  layout->addWidget(scroll, 1);
  layout->addWidget(status_bar);

  connect(menu_.open_folder, &QAction::triggered, this, [this] { choose_folder(); });
  connect(menu_.open_example, &QAction::triggered, this, [this] { open_bundled_example(); });
  connect(menu_.open_output, &QAction::triggered, this, [this] { show_output_folder(); });
  connect(menu_.output, &QAction::triggered, this, [this] { choose_output_folder(); });
  connect(menu_.settings, &QAction::triggered, this, [this] { edit_settings(); });
  connect(menu_.quit, &QAction::triggered, this, [this] { close(); });
  connect(&screen_pace_, &QTimer::timeout, this, [this] { show_progress(); });
  screen_pace_.setInterval(screen_pace_ms);

  // Read both files at start-up, so that a broken mission shows before Start.
  folder_ = std::move(folder);
  // folder has been moved from by now, so the fallback has to read folder_.
  output_ = output.empty() ? folder_ : std::move(output);
  // A failed check has already shown its error, which the ready text would replace.
  if (check(folder_)) show_status(ready_text(folder_, output_));
}

// Blocks until the run has returned, since the worker's destructor asks it to stop and joins its
// thread. An end_run still queued by then is dropped by Qt along with the window.
TForm1::~TForm1() {
  // The run draws on the panes and the mission: it ends before they go.
  worker_.reset();
}

QSize TForm1::sizeHint() const {
  return content_->size() + QSize(0, menu_.bar->sizeHint().height() + bar_->sizeHint().height() +
                                         status_bar_->sizeHint().height());
}

// A bad file shows itself by an exception from one of these calls. The objects read are dropped
// again: a run is given the folder, not what was parsed here.
bool TForm1::check(const fs::path& folder) {
  try {
    check_mission_folder(folder);
    const observer_file settings_and_map = read_observer_file(folder / "observer.txt");
    const auv vehicle(folder / "data.txt");
    return true;
  } catch (const std::exception& e) {
    show_error(e.what());
    return false;
  }
}

// Nothing is assigned before the check has passed, so a refused folder leaves the present mission
// and output in place. The field and its tooltip are reset because they may still hold an earlier
// error or the end of a run.
bool TForm1::open_mission(const fs::path& folder, const fs::path& output) {
  if (running()) return false;
  if (!check(folder)) return false;
  folder_ = folder;
  output_ = output.empty() ? folder : output;
  Edit1->setText(idle_text);
  Edit1->setToolTip({});
  Button1->show();
  show_status(ready_text(folder_, output_));
  return true;
}

bool TForm1::open_bundled_example() {
  const fs::path example = find_example("pool");
  if (example.empty()) {
    show_error("the bundled example mission was not found");
    return false;
  }
  return open_mission(example, fs::current_path());
}

void TForm1::choose_folder() {
  if (running()) return;
  QSettings settings;
  const QString start = settings.value(last_folder_key, shown_folder(folder_)).toString();
  const QString chosen = QFileDialog::getExistingDirectory(this, "Open mission folder", start);
  if (chosen.isEmpty()) return;
  // Remembered before the mission is checked, so the next dialog starts here even if this folder
  // is refused.
  settings.setValue(last_folder_key, chosen);
  open_mission(chosen.toStdString());
}

// The choice lasts until another mission is opened, which sets the output folder anew.
void TForm1::choose_output_folder() {
  if (running()) return;
  const QString chosen =
      QFileDialog::getExistingDirectory(this, "Output folder", shown_folder(output_));
  if (chosen.isEmpty()) return;
  output_ = chosen.toStdString();
  show_status(ready_text(folder_, output_));
}

void TForm1::edit_settings() {
  if (running()) return;
  try {
    // Building the dialog is inside the try as well, so an exception from it is shown as an error
    // and overrides_ keeps its old value.
    settings_dialog dialog(folder_, overrides_, this);
    if (dialog.exec() == QDialog::Accepted) overrides_ = dialog.overrides();
  } catch (const std::exception& e) {
    show_error(e.what());
  }
}

void TForm1::show_output_folder() {
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(shown_folder(output_))))
    show_status("The output folder " + shown_folder(output_) + " could not be opened here.");
}

void TForm1::set_table(const fs::path& table) {
  table_ = table;
  menu_.table->setChecked(!table.empty());
}

// The menu's tick decides first: without it the result is empty even when a path was given. With
// the tick, no path given and output_ being "out", it is "out/estimates.csv".
fs::path TForm1::table() const {
  if (!menu_.table->isChecked()) return {};
  return table_.empty() ? output_ / "estimates.csv" : table_;
}

void TForm1::pause() {
  if (worker_) worker_->pause();
}

void TForm1::one_step() {
  if (worker_) worker_->one_step();
}

void TForm1::resume() {
  inspector_->choose(-1);
  if (worker_) worker_->resume();
}

void TForm1::Button1Click() {
  if (running()) return;
  Button1->hide();
  Edit1->setText("Begin the mission");
  Edit1->setToolTip({});
  show_status("Running the mission of " + shown_folder(folder_) + "...");
  // Stays off until end_run turns it on again.
  menu_.enable_mission_choice(false);
  run_record run;
  run.input_folder = folder_;
  run.output_folder = output_;
  run.threads = threads_;
  run.guaranteed = guaranteed();
  run.sound_window = sound_window();
  run.overrides = overrides_;
  run.png = menu_.png->isChecked();
  run.csv = table();
  run.fit = menu_.fit->isChecked();
  run.outliers = true;
  // What the inspector draws with; a mission that cannot be read fails in the run, which
  // says why.
  history_ = std::make_shared<step_history>();
  try {
    const observer_file file = effective_observer(run);
    inspector_->start(history_, file.map, mission_frames(run), file.settings.window_size);
  } catch (const std::exception&) {
    inspector_->start(history_, {}, default_ranges(), 1);
  }
  pane_refs refs{};
  for (int i = 0; i < pane_count; ++i) {
    // Needs that no run is going, which the test at the top ensures. The raw pointers in refs stay
    // valid for the whole run, as the panes are made once and the destructor ends the run before
    // they go.
    panes_[i]->start_afresh();
    refs[i] = panes_[i].get();
  }
  // After each step the panes hand their drawing over to the screen; at the end the window
  // takes the run's outcome on its own thread.
  const auto hand_over = [this] {
    for (const auto& pane : panes_) pane->hand_over();
  };
  // Called on the run's thread, which cannot call end_run itself: end_run joins that very thread.
  // The queued call runs it from the window's event loop instead.
  const auto ended = [this] {
    QMetaObject::invokeMethod(
        this, [this] { end_run(); }, Qt::QueuedConnection);
  };
  // The thread starts inside this constructor, so the panes, the history and the inspector must be
  // ready before it. Even a run that ends at once finds worker_ set in end_run, because the queued
  // call waits until this method has returned to the event loop.
  worker_ = std::make_unique<mission_worker>(run, refs, locale_decimal_point(), hand_over, ended,
                                             history_);
  bar_->set_running(true, false);
  screen_pace_.start();
  run_clock_.start();
}

void TForm1::show_progress() {
  for (pane_widget* image : images) image->sync();
  if (!worker_) return;
  // waiting() turns true only once the run has reached the pause, while paused(), given to the
  // bar, is true as soon as the pause is asked for. In between, the step that is going still
  // finishes.
  const bool paused = worker_->waiting();
  bar_->set_running(true, worker_->paused());
  inspector_->tick(true);
  const run_progress now = worker_->progress();
  const QString text = QString::fromStdString(now.text);
  // Set only when it differs, since setText drops the selection and moves the cursor, and this
  // runs about every 16 ms.
  if (!now.text.empty() && Edit1->text() != text) Edit1->setText(text);
  // sample is -1 until the first step is done. After a request to close, the message about
  // stopping has to stay and not be replaced at the next tick.
  if (now.sample >= 0 && !close_asked_)
    show_status(
        progress_text(folder_, now.sample, now.count, now.time, history_->resets(), paused));
}

void TForm1::end_run() {
  if (!worker_) return;
  const run_outcome outcome = worker_->finish();
  // Has to come before the close() below: closeEvent refuses to close while worker_ is set.
  worker_.reset();
  screen_pace_.stop();
  // The panes as the run left them: what their bitmaps hold.
  for (pane_widget* image : images) image->sync();
  bar_->set_running(false, false);
  inspector_->tick(false);
  if (!outcome.last.text.empty()) Edit1->setText(QString::fromStdString(outcome.last.text));
  menu_.enable_mission_choice(true);
  // A signal that came after the run's last look at it ends the program all the same.
  const int signal = outcome.signal != 0 ? outcome.signal : stop_signal();
  // The first case that holds wins: a signal goes before a request to close, that before an error,
  // and the ordinary ending comes last. A run stopped by closeEvent carries no signal and no
  // error, so it gets to the second case.
  if (signal != 0) {
    const run_stopped why(signal);
    ended_by_signal_ = true;
    std::cerr << "tavorin-gui: " << why.what()
              << (outcome.stopped ? "; the folder was left as it was" : "") << "\n";
    // Only tells the event loop to return, so run_ended below is still called.
    QCoreApplication::exit(why.exit_code());
  } else if (close_asked_) {
    close();
  } else if (!outcome.error.empty()) {
    show_error(outcome.error);
  } else {
    show_end(outcome);
  }
  if (run_ended) run_ended(outcome);
}

// The seconds include any time spent paused, since run_clock_ is started once in Button1Click and
// not halted: 2500 ms on it are given as 2.5.
void TForm1::show_end(const run_outcome& outcome) {
  show_status(end_text(outcome.summary, outcome.last.sample, outcome.last.time, output_,
                       run_clock_.elapsed() / 1000.0, table(), menu_.png->isChecked()));
}

// Closing during a run takes two rounds. The first only asks the worker to stop and ignores the
// event, so the event loop stays free to receive the run's end; end_run then calls close() again,
// and with worker_ gone the event is accepted. Joining the thread here would freeze the window
// until the step is done.
void TForm1::closeEvent(QCloseEvent* event) {
  if (running()) {
    close_asked_ = true;
    worker_->stop();
    show_status("Stopping the run; the output folder is left as it was...");
    event->ignore();
  } else {
    event->accept();
  }
}

void TForm1::FormClick() {
  if (running()) return;
  Button1->show();
  // So that Enter or the space bar starts the next run.
  Button1->setFocus();
}

void TForm1::show_status(const QString& text) {
  status_->setText(text);
  status_->setToolTip(text);
}

void TForm1::show_error(const std::string& what) {
  std::cerr << "tavorin-gui: " << printable(what) << "\n";
  const QString text = shown_text(what);
  Edit1->setText(text);
  Edit1->setToolTip(text);
  show_status(text);
  // Not modal to the program: the window goes on taking requests and signals while it shows.
  auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(), text,
                              QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  // Shown from the event loop and not at once, because the constructor can get here through check
  // before the window itself is on screen. With box as the context, the call is dropped if the box
  // is deleted first.
  QTimer::singleShot(0, box, [box] { box->show(); });
}
