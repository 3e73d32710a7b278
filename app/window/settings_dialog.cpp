/*
 * Builds a form with a text field for each setting and turns the edits back into NAME=VALUE
 * overrides. names_, file_values_ and fields_ are filled together in the constructor and share one
 * index, which the lookup, the overrides and the reset button rely on. A check passes the
 * overrides read from the fields to effective_observer, so OK closes the dialog only when that
 * call does not throw.
 */
#include "app/window/settings_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "interval/shortest_text.h"
#include "mission/effective_observer.h"
#include "observer/observer_file.h"

namespace {
// integer and real are pointers to members of observer_settings; a null integer means that real is
// the one to read.
std::string value_text(const observer_settings& s, const setting& field) {
  return field.integer ? std::to_string(s.*(field.integer)) : shortest_text(s.*(field.real));
}
}  // namespace

settings_dialog::settings_dialog(const std::filesystem::path& folder,
                                 const std::vector<std::string>& overrides, QWidget* parent)
    : QDialog(parent), folder_(folder) {
  setWindowTitle("Settings of the next run");
  // Stands outside the try below, so a failure to read the file leaves the constructor as an
  // exception.
  const observer_settings file = read_observer_file(folder / "observer.txt").settings;
  observer_settings shown = file;
  run_record run;
  run.input_folder = folder;
  run.overrides = overrides;
  try {
    // shown is assigned only if the call returns; after a throw it still holds the file's values.
    shown = effective_observer(run).settings;
  } catch (const std::exception&) {
    // Overrides that no longer apply to the mission are shown as observer.txt has it.
  }
  auto* form = new QFormLayout;
  for (const setting& s : settings_in_file_order) {
    names_.push_back(s.name);
    file_values_.push_back(value_text(file, s));
    auto* edit = new QLineEdit(QString::fromStdString(value_text(shown, s)), this);
    edit->setObjectName(s.name);
    edit->setToolTip("observer.txt: " + QString::fromStdString(file_values_.back()));
    fields_.push_back(edit);
    form->addRow(QString::fromStdString(s.name), edit);
  }
  fault_ = new QLabel(this);
  fault_->setWordWrap(true);
  fault_->setStyleSheet("color: #b00000");
  auto* buttons =
      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  // A button with the reset role emits neither accepted nor rejected, so the dialog stays open.
  QPushButton* as_in_file = buttons->addButton("As in observer.txt", QDialogButtonBox::ResetRole);
  // QDialog::accept is virtual, so this reaches the override below, with its check.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(as_in_file, &QPushButton::clicked, this, [this] {
    for (std::size_t k = 0; k < fields_.size(); ++k)
      fields_[k]->setText(QString::fromStdString(file_values_[k]));
    fault_->clear();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("The mission's observer.txt, with the values of the next run:"));
  layout->addLayout(form);
  layout->addWidget(fault_);
  layout->addWidget(buttons);
}

QLineEdit* settings_dialog::field(const std::string& name) const {
  for (std::size_t k = 0; k < names_.size(); ++k)
    if (names_[k] == name) return fields_[k];
  return nullptr;
}

std::vector<std::string> settings_dialog::overrides() const {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < names_.size(); ++k) {
    const std::string value = fields_[k]->text().trimmed().toStdString();
    // Compared as text: with 0.5 in the file, a typed 0.50 is an override, while blanks around 0.5
    // are trimmed and make none.
    if (value != file_values_[k]) out.push_back(names_[k] + "=" + value);
  }
  return out;
}

bool settings_dialog::check() {
  run_record run;
  run.input_folder = folder_;
  run.overrides = overrides();
  try {
    effective_observer(run);
  } catch (const std::exception& e) {
    fault_->setText(QString::fromStdString(e.what()));
    return false;
  }
  fault_->clear();
  return true;
}

void settings_dialog::accept() {
  if (check()) QDialog::accept();
}
