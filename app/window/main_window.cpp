#include "app/window/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>
#include <iostream>
#include <string>

#include "app/printable_text.h"
#include "app/stop_signals.h"
#include "observer/data_file.h"

namespace {
// Pane positions in the window, in pane order.
constexpr std::array<QPoint, pane_count> pane_positions = {{
    {8, 8},
    {8, 424},
    {376, 8},
    {376, 312},
    {376, 368},
    {376, 424},
    {376, 480},
    {376, 536},
    {8, 216},
}};

QString shown(const std::string& text) { return QString::fromStdString(printable(text)); }

// The status field of the window as the driver's status line. Between steps it lets the
// window system's requests through, about twenty times a second, and stops the run once
// the window was asked to close.
class status_field : public mission_status {
 public:
  status_field(QLineEdit& edit, const TForm1& form) : edit_(edit), form_(form) {}
  void show(const std::string& text, bool repaint) override {
    edit_.setText(QString::fromStdString(text));
    if (repaint) edit_.repaint();
  }
  void step_done(int, int, double, const box&) override {
    if (!since_.isValid() || since_.elapsed() >= 50) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      since_.start();
    }
    if (form_.close_asked()) throw run_stopped(0);
  }
  char decimal_point() const override {
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 128 ? point[0].toLatin1() : '.';
  }

 private:
  QLineEdit& edit_;
  const TForm1& form_;
  QElapsedTimer since_;
};

// The background of the window: a click there, not on a pane or control, is the form's.
class form_background : public QWidget {
 public:
  form_background(TForm1& form) : form_(form) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    form_.FormClick();
    event->accept();
  }

 private:
  TForm1& form_;
};
}  // namespace

TForm1::TForm1(std::filesystem::path folder, int threads)
    : folder_(std::move(folder)), threads_(threads), panes_(make_panes()) {
  setWindowTitle("Form1");
  resize(943, 546);
  move(243, 135);
  QFont font("MS Sans Serif");
  font.setPixelSize(11);
  setFont(font);

  auto* content = new form_background(*this);
  content->setFixedSize(1129, 601);
  for (int i = 0; i < pane_count; ++i) {
    images[i] = new pane_widget(*panes_[i], content);
    images[i]->move(pane_positions[i]);
  }
  Edit1 = new QLineEdit("Edit1", content);
  Edit1->setGeometry(672, 8, 105, 21);
  Button1 = new QPushButton("Start", content);
  Button1->setGeometry(696, 40, 57, 25);
  QWidget::setTabOrder(Button1, Edit1);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

  auto* scroll = new QScrollArea(this);
  scroll->setWidget(content);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);

  // Read both files once at start-up, so that a broken mission shows before Start.
  try {
    mission_.obs = observer(folder_ / "observer.txt");
    mission_.vehicle = auv(folder_ / "data.txt");
  } catch (const std::exception& e) {
    std::cerr << "tavorin-gui: " << printable(e.what()) << "\n";
    Edit1->setText(shown(e.what()));
  }
}

void TForm1::Button1Click() {
  if (running_) return;
  Button1->hide();
  Edit1->setText("Begin the mission");
  status_field status(*Edit1, *this);
  running_ = true;
  int signal = 0;
  bool stopped = false;
  std::string error;
  try {
    replay_options options;
    options.input_folder = folder_;
    options.output_folder = folder_;
    options.threads = threads_;
    replay(options, mission_, refs_of(panes_), status);
  } catch (const run_stopped& e) {
    signal = e.signal();
    stopped = true;
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Not running any more before the error shows: a signal while it shows ends the program.
  running_ = false;
  // A signal that came after the run's last look at it ends the program all the same.
  if (signal == 0) signal = stop_signal();
  if (signal != 0) {
    const run_stopped why(signal);
    std::cerr << "tavorin-gui: " << why.what() << (stopped ? "; the folder was left as it was" : "")
              << "\n";
    QCoreApplication::exit(why.exit_code());
  } else if (close_asked_) {
    close();
  } else if (!error.empty()) {
    show_error(error);
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (running_) {
    close_asked_ = true;
    event->ignore();
  } else {
    event->accept();
  }
}

void TForm1::FormClick() { Button1->show(); }

void TForm1::show_error(const std::string& what) {
  std::cerr << "tavorin-gui: " << printable(what) << "\n";
  Edit1->setText(shown(what));
  QMessageBox::warning(this, QApplication::applicationDisplayName(), shown(what));
}
