// The version of Tavorin and the commit it was built from, which every program's --version
// and every record of a run name. The commit is what `git describe --always --dirty` said
// when the build was configured, or "unknown" for a tree that is no git checkout.
#pragma once

#include <string>

const char* tavorin_version();
const char* tavorin_commit();

// "PROGRAM 0.1.0 (commit 48e77b0c1a2b)", the line --version prints.
std::string version_line(const std::string& program);
// "0.1.0+48e77b0c1a2b": the version and the commit in one word, as the tables carry it.
std::string version_word();
