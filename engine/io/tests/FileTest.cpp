/*
 * Exercises File, Directory and Path against real files. The fixture gives a test its own root
 * under the system's temporary folder, and At turns a relative name into a path below it. The root
 * is not created up front; it appears when a test first writes a file, since writes create missing
 * parents. The path and pattern checks at the end are tables of plain text cases that need no
 * fixture.
 */
#include "engine/io/File.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/io/Directory.h"
#include "engine/io/Path.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
protected:
    // The process id and the test's name keep tests that run in parallel out of each other's
    // folders. Clearing the root first removes what an earlier, aborted run with the same id may
    // have left.
    void SetUp() override {
        root_ = (fs::temp_directory_path() /
                 ("rolvex-io-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                    .string();
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string At(const std::string& rel) const { return root_ + "/" + rel; }
    std::string root_;
};

TEST_F(FileTest, WritesAtomicallyAndReadsBackWholeFiles) {
    const std::string path = At("deep/er/save.txt");
    ASSERT_TRUE(File::WriteAllText(path, "first"));
    ASSERT_TRUE(File::WriteAllText(path, "second, longer"));
    // The fallback "?" turns a failed read into an ordinary mismatch instead of an exception from
    // value().
    EXPECT_EQ(File::ReadAllText(path).value_or("?"), "second, longer");
    // Nothing but the target is left beside it.
    EXPECT_EQ(Directory::GetFiles(At("deep/er")), std::vector<std::string>{path});

    // Zero bytes at the start and in the middle would expose any step that treats the data as a C
    // string.
    const std::vector<uint8_t> bytes{0, 1, 255, 0, 7};
    ASSERT_TRUE(File::WriteAllBytes(At("b.bin"), bytes));
    EXPECT_EQ(File::ReadAllBytes(At("b.bin")).value(), bytes);
    // An empty file must read back as a present but empty string; a failed read would show up as
    // "?".
    ASSERT_TRUE(File::WriteAllText(At("empty"), ""));
    EXPECT_EQ(File::ReadAllText(At("empty")).value_or("?"), "");
}

TEST_F(FileTest, FailuresNameTheFileAndKeepWhatWasThere) {
    std::string error;
    EXPECT_FALSE(File::ReadAllText(At("missing.txt"), &error).has_value());
    EXPECT_NE(error.find("missing.txt"), std::string::npos);

    ASSERT_TRUE(File::WriteAllText(At("keep.txt"), "old"));
    // A folder where the file should be: the write fails and the folder survives.
    ASSERT_TRUE(Directory::CreateDirectory(At("dir.txt")));
    // The temporary file is written in full here; the rename is what fails, because a file can't
    // replace a folder.
    EXPECT_FALSE(File::WriteAllText(At("dir.txt"), "new", &error));
    EXPECT_TRUE(Directory::Exists(At("dir.txt")));
    EXPECT_FALSE(File::ReadAllText(At("dir.txt"), &error).has_value());
    // A file where a parent folder should be.
    EXPECT_FALSE(File::WriteAllText(At("keep.txt/inner"), "x", &error));
    EXPECT_EQ(File::ReadAllText(At("keep.txt")).value_or("?"), "old");

    // Without overwrite the existing target is enough to refuse the move, and keep.txt stays in
    // place for the next line.
    EXPECT_FALSE(File::Move(At("keep.txt"), At("dir.txt"), false, &error));
    EXPECT_TRUE(File::Move(At("keep.txt"), At("moved.txt"), false, &error)) << error;
    EXPECT_FALSE(File::Exists(At("keep.txt")));
    EXPECT_TRUE(File::Delete(At("moved.txt")));
    EXPECT_TRUE(File::Delete(At("moved.txt")));  // already gone
}

TEST_F(FileTest, FoldersEnumerateByPatternInSortedOrderAndDeleteRecursively) {
    // b/2.json is written before b/1.json, so the order expected below comes from sorting and not
    // from creation. x.json.bak checks that a pattern has to match through to the end of the name.
    for (const char* f : {"b/2.json", "a.json", "b/1.json", "b/c/0.json", "note.txt", "x.json.bak"})
        ASSERT_TRUE(File::WriteAllText(At(f), "{}"));
    EXPECT_EQ(Directory::GetFiles(root_, "*.json"), std::vector<std::string>{At("a.json")});
    // Sorting goes by the whole path, which puts b/c/0.json after b/2.json although its file name
    // is lower.
    EXPECT_EQ(
        Directory::GetFiles(root_, "*.json", true),
        (std::vector<std::string>{At("a.json"), At("b/1.json"), At("b/2.json"), At("b/c/0.json")}));
    EXPECT_EQ(Directory::GetDirectories(root_), std::vector<std::string>{At("b")});
    EXPECT_TRUE(Directory::GetFiles(At("none")).empty());

    // The refused delete must leave the contents alone, as the folder is moved next and only then
    // removed with everything in it.
    EXPECT_FALSE(Directory::Delete(At("b")));  // not empty
    EXPECT_TRUE(Directory::Move(At("b"), At("moved")));
    EXPECT_TRUE(Directory::Delete(At("moved"), true));
    EXPECT_FALSE(Directory::Exists(At("moved")));
}

TEST(PathTest, PatternsAndSafeRelativeNames) {
    struct Match {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // '*' also matches an empty run, so it accepts the empty name, while '?' needs exactly one
    // character and refuses "a" for "a?".
    for (const Match& m :
         {Match{"Chunk_1_2_3.vox3", "Chunk_*.vox3", true}, Match{"a.json", "*.json", true},
          Match{"a.json.bak", "*.json", false}, Match{"ab", "a?", true}, Match{"a", "a?", false},
          Match{"", "*", true}, Match{"abc", "*b*", true}, Match{"abc", "*d*", false}}) {
        EXPECT_EQ(Directory::MatchesPattern(m.name, m.pattern), m.matches)
            << m.name << " ~ " << m.pattern;
    }
    struct Safe {
        const char* path;
        bool safe;
    };
    // "a/.." would lead back only to the base itself but is refused too: any part equal to ".." is
    // enough, wherever it stands.
    for (const Safe& s :
         {Safe{"Items/Sword", true}, Safe{"Town 1", true}, Safe{"a..b", true}, Safe{"", false},
          Safe{"/etc/passwd", false}, Safe{"..", false}, Safe{"Items/../../x", false},
          Safe{"a/..", false}, Safe{"a\\..\\b", false}}) {
        EXPECT_EQ(Path::IsSafeRelative(s.path), s.safe) << s.path;
    }
    EXPECT_EQ(Path::Under("/base", "Templates/Drops/Sword").value_or("?"),
              "/base/Templates/Drops/Sword");
    EXPECT_FALSE(Path::Under("/base", "../x").has_value());
    EXPECT_EQ(Path::GetFileNameWithoutExtension("a/b/Sword.json"), "Sword");
    // The dot belongs to the folder "b.c", so the file "d" has no extension.
    EXPECT_EQ(Path::GetExtension("a/b.c/d"), "");
    EXPECT_EQ(Path::ChangeExtension("a/b.txt", "json"), "a/b.json");
    EXPECT_EQ(Path::GetDirectoryName("a/b/c"), "a/b");
}

}  // namespace
}  // namespace engine
