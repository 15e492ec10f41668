// Which tomec the reader hands a file to show over to.
#include "platform/book_compiler.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

void MakeProgram(const TempFolder& folder, const std::string& path, bool executable) {
  fs::create_directories(fs::path(folder.Path(path)).parent_path());
  TempFolder::Write(folder.Path(path), "#!/bin/sh\n");
  fs::permissions(folder.Path(path), executable ? fs::perms::owner_all : fs::perms::owner_read);
}

TEST(BookCompiler, TheOneBesideTheReaderComesFirstThenPath) {
  TempFolder folder;
  MakeProgram(folder, "reader/tomec", true);
  MakeProgram(folder, "bin/tomec", true);
  MakeProgram(folder, "plain/tomec", false);
  ScopedEnv path("PATH", folder.Path("plain") + "::" + folder.Path("bin"));
  EXPECT_EQ(FindBookCompiler(folder.Path("reader")), folder.Path("reader/tomec"));
  EXPECT_EQ(FindBookCompiler(folder.Path("none")), folder.Path("bin/tomec"));
  ScopedEnv nowhere("PATH", folder.Path("plain"));
  EXPECT_EQ(FindBookCompiler(folder.Path("none")), "");
}

}  // namespace
}  // namespace tome
