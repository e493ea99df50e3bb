/*
 * Checks where the game looks for its content: first the directory named by an environment
 * variable, then share/sugarloop beside the program's bin directory. Most tests build a scratch
 * tree on disk and pass the variable's value and the program's path as arguments, so the process
 * environment is not changed. The last test asks for the real directory of the running test
 * program.
 */
#include "engine/app/content_dir.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using engine::ContentDirError;
using engine::FindContentDirectory;

namespace {

// A scratch tree with an installed layout (root/bin/prog, root/share/sugarloop) and another
// content directory elsewhere (other/).
class ContentDirLookup : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::path(testing::TempDir()) / "sl-content-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // holds the real path afterwards.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        scratch_ = pattern;
        fs::create_directories(scratch_ / "root/bin");
        program_ = scratch_ / "root/bin/prog";
        // An empty file stands in the program's place; nothing here runs it.
        std::ofstream(program_) << "";
        installed_ = scratch_ / "root/share/sugarloop";
        other_ = scratch_ / "other";
        MakeContent(installed_);
        MakeContent(other_);
        // Exists but has no levels/catalog.json, so it must not be accepted as content.
        fs::create_directories(scratch_ / "empty");
    }
    void TearDown() override { fs::remove_all(scratch_); }

    // Makes the least that passes for content in these tests: a levels directory with a catalog
    // file.
    static void MakeContent(const fs::path& dir) {
        fs::create_directories(dir / "levels");
        std::ofstream(dir / "levels/catalog.json") << "{}";
    }

    // The other three lie below scratch_, so removing that one directory clears them too.
    fs::path scratch_, program_, installed_, other_;
};

}  // namespace

TEST_F(ContentDirLookup, TheVariableWinsThenTheProgramsShareDirectory) {
    struct Case {
        const char* what;
        // nullopt is an unset variable.
        std::optional<std::string> env;
        bool withProgram;
        fs::path expected;
    };
    const Case cases[] = {
        {"variable set", other_.string(), true, other_},
        {"variable set, program unknown", other_.string(), false, other_},
        {"variable unset", std::nullopt, true, installed_},
        {"variable empty counts as unset", std::string(), true, installed_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty path tells the lookup that the program's location is not known.
        EXPECT_EQ(FindContentDirectory(c.env, c.withProgram ? program_ : fs::path()), c.expected);
    }
}

TEST_F(ContentDirLookup, MissingContentIsAnErrorThatSaysWhereItLooked) {
    struct Case {
        const char* what;
        std::optional<std::string> env;
        fs::path program;
        std::string message;
    };
    // Takes the fallback away, so a case with no usable variable has nothing left to find.
    fs::remove_all(installed_);
    const Case cases[] = {
        // A variable that points at no content is refused, not passed over.
        {"variable names a directory without content", (scratch_ / "empty").string(), program_,
         "SUGARLOOP_CONTENT_DIR=" + (scratch_ / "empty").string() + ": not the game's content"},
        {"variable names nothing", "/no/such/dir", program_, "SUGARLOOP_CONTENT_DIR=/no/such/dir"},
        {"nothing beside the program", std::nullopt, program_, installed_.string()},
        {"program unknown", std::nullopt, fs::path(), "the program's own path is unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            FindContentDirectory(c.env, c.program);
            // Reached when the call returns normally; without it a lookup that wrongly succeeds
            // would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const ContentDirError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(ContentDirLookup, AProgramInALinkedBinDirectoryFindsTheContentBesideIt) {
    // The build tree's share/sugarloop is a link to content/; a link resolves as a directory.
    fs::remove_all(installed_);
    // The earlier directory had to go first, as a link cannot be created over it. The result is
    // expected to be the link's own path, not the directory it points to.
    fs::create_directory_symlink(other_, installed_);
    EXPECT_EQ(FindContentDirectory(std::nullopt, program_), installed_);
}

TEST(ContentDirectory, TheTestProgramFindsTheBuildTreesContent) {
    EXPECT_TRUE(engine::IsContentDirectory(engine::ContentDirectory()))
        << engine::ContentDirectory();
}
