// A folder of one fuzzing process under the system's temporary directory, where each input
// is written as the file a reader opens: the readers take a path, not a buffer. The folder
// is made on first use and removed when the process ends normally; a run that crashes leaves
// it behind, so scripts/fuzz.sh points TMPDIR into its build folder.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

class fuzz_folder {
 public:
  explicit fuzz_folder(const std::string& target) {
    std::string name =
        (std::filesystem::temp_directory_path() / ("tavorin-fuzz-" + target + "-XXXXXX")).string();
    if (mkdtemp(name.data()) == nullptr) {
      std::perror(name.c_str());
      std::abort();
    }
    path_ = name;
  }
  ~fuzz_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  fuzz_folder(const fuzz_folder&) = delete;
  fuzz_folder& operator=(const fuzz_folder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes the bytes, as they are, to the file of that name in the folder.
  std::filesystem::path write(const std::string& name, const std::uint8_t* data,
                              std::size_t size) const {
    const std::filesystem::path file = path_ / name;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) {
      std::perror(file.c_str());
      std::abort();
    }
    return file;
  }

 private:
  std::filesystem::path path_;
};
