// The settings of observer.txt for the next run of the window, each in a field of its own:
// what --set NAME=VALUE does on the command line. A field left as observer.txt has it
// overrides nothing; the values are held to the limits a run holds them to, and the dialog
// is not left with OK while one breaks them: the fault shows in the dialog.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>
#include <string>
#include <vector>

class settings_dialog : public QDialog {
 public:
  // The settings of folder's observer.txt with overrides applied. Throws as reading
  // observer.txt does.
  settings_dialog(const std::filesystem::path& folder, const std::vector<std::string>& overrides,
                  QWidget* parent);

  // The field of the setting of that name, nullptr for none.
  QLineEdit* field(const std::string& name) const;
  // One NAME=VALUE for each field that differs from observer.txt, in file order.
  std::vector<std::string> overrides() const;
  // Checks the fields as a run checks its overrides; shows what is wrong and returns false
  // when something is.
  bool check();
  QString fault() const { return fault_->text(); }

 protected:
  void accept() override;

 private:
  std::filesystem::path folder_;
  std::vector<std::string> names_;
  std::vector<std::string> file_values_;
  std::vector<QLineEdit*> fields_;
  QLabel* fault_ = nullptr;
};
