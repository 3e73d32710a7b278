/*
 * Writes the JSON record of a run and reads it back to replay the run. provenance_of notes the
 * time, the host and the hashes of the inputs as they are when it is called, and run_json_text
 * joins these with the run record, the settings and the summary. read_run_json takes back just the
 * "run" object and the two hashes, checking each field through record_reader; the rest is for
 * people and other tools. record_to_replay then puts in new folders where given and refuses inputs
 * whose hashes differ from the recorded ones. An empty path or hash in memory is null in the file,
 * except for the two folders, which are texts.
 */
#include "mission/run_json.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "files/build_version.h"
#include "mission/sha256.h"
#include "mission/step_list.h"
#include "observer/data_file.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {
std::string utc_now() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  // gmtime_r fills the local utc, where gmtime would use a buffer shared by the whole process.
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string host_name() {
  // Zeroed, and the call is given one byte less, so the name ends in a 0 even when it is cut to
  // fit without one.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

std::string absolute_text(const fs::path& p) {
  // An empty path means none was given and has to stay empty rather than turn into a folder.
  if (p.empty()) return "";
  std::error_code ec;
  const fs::path full = fs::absolute(p, ec);
  // When the absolute path cannot be found, the path is kept as given. The tidying works on the
  // text alone: "/a/b/../c" becomes "/a/c" without a look at the disk.
  return (ec ? p : full).lexically_normal().string();
}

json path_or_null(const fs::path& p) { return p.empty() ? json(nullptr) : json(absolute_text(p)); }

json hash_or_null(const std::string& hash) { return hash.empty() ? json(nullptr) : json(hash); }

json settings_json(const observer_settings& s) {
  json settings = json::object();
  for (const setting& field : settings_in_file_order) {
    // A setting points to either an integer or a real member of observer_settings; the integer
    // pointer, null for a real one, tells which.
    if (field.integer)
      settings[field.name] = s.*(field.integer);
    else
      settings[field.name] = s.*(field.real);
  }
  return settings;
}

json record_json(const run_record& run) {
  // read_record looks these fields up by the same names, so a change here needs one there.
  // sound_window is null when the run did not choose; run_json_text writes what carries_drift
  // makes of it as a separate field.
  return {{"input_folder", absolute_text(run.input_folder)},
          {"output_folder", absolute_text(run.output_folder)},
          {"overrides", run.overrides},
          {"threads", run.threads},
          {"guaranteed", run.guaranteed},
          {"sound_window", run.sound_window ? json(*run.sound_window) : json(nullptr)},
          {"draw", run.draw},
          {"png", run.png},
          {"csv", path_or_null(run.csv)},
          {"smooth", path_or_null(run.smooth)},
          {"paving", path_or_null(run.paving)},
          {"paving_steps", step_list_text(run.paving_steps)},
          {"outliers", run.outliers},
          {"step_times", run.step_times},
          {"fit", run.fit}};
}

// The reading of a run.json: each field taken with its kind checked, a fault named by the
// field's place in the file.
class record_reader {
 public:
  // doc is kept by reference and must outlive the reader; read_run_json holds both until it
  // returns.
  record_reader(const fs::path& file, const json& doc) : file_(file), doc_(doc) {}

  const json& field(const json& in, const char* name, const std::string& where) const {
    // fail never returns, so at() is reached only for a field that exists. where is the prefix for
    // the message, as in "run.csv is missing".
    if (!in.is_object() || !in.contains(name)) fail(where + name + " is missing");
    return in.at(name);
  }
  bool flag(const json& in, const char* name) const {
    const json& v = field(in, name, "run.");
    if (!v.is_boolean()) fail(std::string("run.") + name + " is true or false");
    return v.get<bool>();
  }
  std::string text(const json& in, const char* name, const std::string& where) const {
    const json& v = field(in, name, where);
    if (!v.is_string()) fail(where + name + " is a text");
    return v.get<std::string>();
  }
  // A field that records of earlier builds do not have: false when it is missing.
  bool later_flag(const json& in, const char* name) const {
    // Only a missing field counts as false; one that is there but is no boolean still fails in
    // flag.
    return in.is_object() && in.contains(name) && flag(in, name);
  }
  fs::path optional_path(const json& in, const char* name) const {
    const json& v = field(in, name, "run.");
    // The counterpart of path_or_null: null comes back as the empty path.
    if (v.is_null()) return {};
    if (!v.is_string()) fail(std::string("run.") + name + " is a path or null");
    return v.get<std::string>();
  }
  std::string hash(const char* input) const {
    const json& v = field(field(doc_, "inputs", ""), input, "inputs.");
    // Null means that no hash was recorded, and check_input then accepts the file as it is.
    if (v.is_null()) return "";
    if (!v.is_string()) fail(std::string("inputs.") + input + " is a SHA-256 or null");
    return v.get<std::string>();
  }
  [[noreturn]] void fail(const std::string& what) const { throw input_error(file_, 0, what); }

 private:
  fs::path file_;
  const json& doc_;
};

run_record read_record(const record_reader& r, const json& in) {
  run_record run;
  run.input_folder = r.text(in, "input_folder", "run.");
  run.output_folder = r.text(in, "output_folder", "run.");
  const json& overrides = r.field(in, "overrides", "run.");
  if (!overrides.is_array()) r.fail("run.overrides is a list of NAME=VALUE texts");
  for (const json& o : overrides) {
    if (!o.is_string()) r.fail("run.overrides is a list of NAME=VALUE texts");
    run.overrides.push_back(o.get<std::string>());
  }
  const json& threads = r.field(in, "threads", "run.");
  // The parser stores a whole number without a minus sign as unsigned, so -1 and 2.0 are both
  // refused. The bound is tested in the wide type, before the conversion to int, so that
  // 5000000000 is refused and not cut to some other number.
  if (!threads.is_number_unsigned() || threads.get<unsigned long long>() > 100000)
    r.fail("run.threads is a whole number of 0 or more");
  run.threads = threads.get<int>();
  run.guaranteed = r.flag(in, "guaranteed");
  const json& sound = r.field(in, "sound_window", "run.");
  if (!sound.is_null() && !sound.is_boolean()) r.fail("run.sound_window is true, false or null");
  // Null leaves the optional unset, which is not the same as a recorded false.
  if (sound.is_boolean()) run.sound_window = sound.get<bool>();
  run.draw = r.flag(in, "draw");
  run.png = r.flag(in, "png");
  run.csv = r.optional_path(in, "csv");
  run.smooth = r.optional_path(in, "smooth");
  // The fields that came later; a record without them ran without them.
  if (in.contains("paving")) run.paving = r.optional_path(in, "paving");
  if (in.contains("paving_steps")) {
    try {
      const std::string steps = r.text(in, "paving_steps", "run.");
      // An empty text leaves the list empty, which stands for every step, so it is not given to
      // the parser.
      if (!steps.empty()) run.paving_steps = parse_step_list(steps);
    } catch (const std::invalid_argument& e) {
      r.fail(std::string("run.paving_steps: ") + e.what());
    }
  }
  run.outliers = r.later_flag(in, "outliers");
  run.step_times = r.later_flag(in, "step_times");
  run.fit = r.later_flag(in, "fit");
  return run;
}

// Where a table goes when the replay writes into a new output folder.
fs::path moved_table(const fs::path& table, const fs::path& recorded_output,
                     const fs::path& output) {
  if (table.empty()) return table;
  const fs::path relative = table.lexically_relative(recorded_output);
  // With recorded output /a/out and new output /b, /a/out/t/x.csv moves to /b/t/x.csv, keeping its
  // subfolder, while /c/x.csv lies outside and moves to /b/x.csv. An empty relative path means
  // that the two cannot be related, which counts as outside.
  const bool inside = !relative.empty() && *relative.begin() != "..";
  return output / (inside ? relative : table.filename());
}

void check_input(const fs::path& file, const std::string& recorded) {
  const std::string now = sha256_of_file(file);
  // A file that cannot be read hashes to "", which differs from a recorded hash and so stops the
  // replay.
  if (recorded.empty() || now == recorded) return;
  throw std::runtime_error(file.string() + ": is not the file the run read (its SHA-256 is " +
                           (now.empty() ? "unknown: it cannot be read" : now) +
                           ", run.json names " + recorded +
                           "); a replay on it would not give the same log");
}
}  // namespace

run_provenance provenance_of(const run_record& run) {
  run_provenance p;
  p.started = utc_now();
  p.host = host_name();
  std::error_code ec;
  // With ec a working directory that cannot be found is left empty instead of throwing.
  p.working_directory = fs::current_path(ec);
  p.observer_sha256 = sha256_of_file(run.input_folder / "observer.txt");
  p.data_sha256 = sha256_of_file(run.input_folder / "data.txt");
  return p;
}

std::string run_json_text(const run_record& run, const run_provenance& p,
                          const observer_settings& settings, int threads_used,
                          const run_summary& summary) {
  // The ordered json type keeps the fields in the order written here. threads_used stands beside
  // the threads asked for in "run", and of the warnings only their number is kept.
  const json doc = {{"tavorin", {{"version", tavorin_version()}, {"commit", tavorin_commit()}}},
                    {"command", run.command},
                    {"working_directory", p.working_directory.string()},
                    {"host", p.host},
                    {"started", p.started},
                    {"inputs",
                     {{"observer.txt", hash_or_null(p.observer_sha256)},
                      {"data.txt", hash_or_null(p.data_sha256)}}},
                    {"run", record_json(run)},
                    {"rounding", run.guaranteed ? "outward" : "nearest"},
                    {"sound_window", carries_drift(run)},
                    {"threads_used", threads_used},
                    {"settings", settings_json(settings)},
                    {"summary",
                     {{"samples", summary.samples},
                      {"static_steps", summary.static_steps},
                      {"dynamic_steps", summary.dynamic_steps},
                      {"lost", summary.lost},
                      {"warnings", summary.warnings.size()}}}};
  // A path that is no UTF-8 keeps its readable bytes; the others become U+FFFD.
  return doc.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

recorded_run read_run_json(const fs::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) throw input_error(file, 0, "cannot be opened for reading");
  std::string text;
  char chunk[4096];
  while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, f)) text.append(chunk, n);
  std::fclose(f);
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    throw input_error(file, 0, std::string("is not the JSON of a run: ") + e.what());
  }
  const record_reader r(file, doc);
  recorded_run recorded;
  recorded.run = read_record(r, r.field(doc, "run", ""));
  recorded.observer_sha256 = r.hash("observer.txt");
  recorded.data_sha256 = r.hash("data.txt");
  return recorded;
}

run_record record_to_replay(const recorded_run& recorded, const fs::path& input_folder,
                            const fs::path& output_folder) {
  run_record run = recorded.run;
  if (!input_folder.empty()) run.input_folder = input_folder;
  // Without a new output folder the tables keep their recorded paths, so the replay writes to the
  // same places as the run did.
  if (!output_folder.empty()) {
    run.csv = moved_table(run.csv, recorded.run.output_folder, output_folder);
    run.smooth = moved_table(run.smooth, recorded.run.output_folder, output_folder);
    run.paving = moved_table(run.paving, recorded.run.output_folder, output_folder);
    run.output_folder = output_folder;
  }
  // Checked after the input folder is replaced, so these are the files the replay will read; a
  // copy in another folder passes when its bytes are the same.
  check_input(run.input_folder / "observer.txt", recorded.observer_sha256);
  check_input(run.input_folder / "data.txt", recorded.data_sha256);
  return run;
}

std::string sha256_of_file(const fs::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return "";
  sha256 hash;
  std::array<unsigned char, 64 * 1024> chunk;
  while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), f))
    hash.add(chunk.data(), n);
  // fread returns 0 both at the end and on an error, so the error flag, read before the file is
  // closed, keeps the hash of a partly read file from passing as the whole file's.
  const bool good = !std::ferror(f);
  std::fclose(f);
  return good ? hash.hex() : "";
}
