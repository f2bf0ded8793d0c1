/*
 * Checks the preference store against a file in a temporary folder: kinds and values across Save
 * and Reload, loss of unsaved changes, and the handling of damaged files. Two tests follow the
 * copies kept of damaged files, which are numbered so that an older copy isn't written over. The
 * Application tests cover the choice of the persistent data folder and Quit, which saves the
 * preferences; both change process-wide state and put it back at the end.
 */
#include "engine/data/Preferences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/base/LogCapture.h"
#include "engine/data/Application.h"
#include "engine/data/tests/TempFolder.h"
#include "engine/io/File.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

// GoogleTest builds a new fixture for each test, so every test gets its own folder_ and starts
// with no prefs.json.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { Preferences::SetFilePath(folder_.At("prefs.json")); }
    TempFolder folder_;
};

TEST_F(PreferencesTest, KindsAndValuesSurviveARestartOfTheStore) {
    Preferences::SetInt("timesDied", 3);
    // 0.1 has no exact binary form, so the text written must lead back to the same float.
    Preferences::SetFloat("CamSens", 0.1f);
    Preferences::SetFloat("whole", 2.0f);
    // The smallest float above 1, about 1.00000012; a store that rounds to six digits would return
    // 1.
    Preferences::SetFloat("odd", std::nextafter(1.0f, 2.0f));
    Preferences::SetFloat("inf", INFINITY);
    Preferences::SetString("Player_CurrentLevel", "Crypt \"1\"\n\xc3\xa9");
    // Set and deleted before the save, so the key must not turn up in the file.
    Preferences::SetInt("gone", 1);
    Preferences::DeleteKey("gone");
    ASSERT_TRUE(Preferences::Save());

    // From here on the values come from the file, not from memory.
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("timesDied"), 3);
    EXPECT_EQ(Preferences::GetFloat("CamSens", 0.5f), 0.1f);
    EXPECT_EQ(Preferences::GetFloat("whole"), 2.0f);
    EXPECT_EQ(Preferences::GetInt("whole", -1), -1);  // a float stays a float
    EXPECT_EQ(Preferences::GetFloat("odd"), std::nextafter(1.0f, 2.0f));
    EXPECT_EQ(Preferences::GetFloat("inf"), INFINITY);
    EXPECT_EQ(Preferences::GetString("Player_CurrentLevel"), "Crypt \"1\"\n\xc3\xa9");
    EXPECT_EQ(Preferences::GetFloat("timesDied", 9), 9);  // an int stays an int
    EXPECT_EQ(Preferences::GetString("timesDied", "x"), "x");
    EXPECT_FALSE(Preferences::HasKey("gone"));
    EXPECT_EQ(Preferences::GetInt("missing", 42), 42);
    EXPECT_EQ(Preferences::GetString("missing"), "");

    // Writing a key with another kind changes its kind.
    Preferences::SetString("timesDied", "many");
    EXPECT_EQ(Preferences::GetInt("timesDied", -1), -1);

    // The emptied store is saved and reloaded too, to show that the deletion reaches the file.
    Preferences::DeleteAll();
    Preferences::Save();
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("CamSens"));
}

TEST_F(PreferencesTest, UnsavedChangesDoNotReachTheFile) {
    Preferences::SetInt("a", 1);
    Preferences::Save();
    Preferences::SetInt("a", 2);
    // Returns to the last saved state: 1 was saved, 2 was not.
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("a"), 1);
}

TEST_F(PreferencesTest, EveryUnreadableFileIsReportedKeptAsideAndTreatedAsEmpty) {
    const std::string file = folder_.At("prefs.json");
    // A cut-off object, valid JSON of the wrong shape, an empty file, control bytes, and 5000
    // opening brackets, which test very deep nesting.
    const std::string texts[] = {"{\"entries\": {\"a\": {\"int\": 1}", "[1, 2]", "",
                                 "\x01\x02garbage", std::string(5000, '[')};
    for (const std::string& text : texts) {
        ASSERT_TRUE(File::WriteAllText(file, text));
        Preferences::Reload();
        // Created after Reload, so the error counted below has to come from the first access,
        // which reads the file. The second access adds none.
        LogCapture log;
        EXPECT_FALSE(Preferences::HasKey("a")) << text;
        EXPECT_EQ(Preferences::GetInt("a", 7), 7);
        EXPECT_EQ(log.ErrorCount(), 1) << text;
        EXPECT_TRUE(log.Contains("prefs.json")) << text;
        // Saving a new value replaces the bad file, so each round leaves one more copy aside.
        Preferences::SetInt("b", 2);
        EXPECT_TRUE(Preferences::Save());
        Preferences::Reload();
        EXPECT_EQ(Preferences::GetInt("b"), 2);
    }
    // Each bad file has a copy of its own, numbered; none was written over.
    const std::string kept[] = {".corrupt", ".corrupt.2", ".corrupt.3", ".corrupt.4", ".corrupt.5"};
    // The first copy has no number and the second is .corrupt.2, so texts[0] is in .corrupt and
    // texts[4] in .corrupt.5.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(File::ReadAllText(file + kept[i]).value_or("?"), texts[i]) << kept[i];
    // Five bad files give five copies; the good files saved in between give none.
    EXPECT_FALSE(File::Exists(file + ".corrupt.6"));
}

TEST_F(PreferencesTest, BadEntriesAreDroppedOneByOneAndTheOriginalIsKeptBeforeRewriting) {
    const std::string file = folder_.At("prefs.json");
    // Five entries are good, with low and high at the exact limits of a 32-bit int. Seven are bad:
    // text as an int, 99999999999 and 2^64 - 1 as ints out of range, 1e300 beyond the float
    // maximum of about 3.4e38, two kinds at once, no kind, and a list.
    const std::string original = R"({"version": 1, "entries": {
        "ok": {"int": 5}, "low": {"int": -2147483648}, "high": {"int": 2147483647},
        "f": {"float": 1.5}, "s": {"string": "x"},
        "bad": {"int": "x"}, "big": {"int": 99999999999}, "huge": {"int": 18446744073709551615},
        "wide": {"float": 1e300}, "two": {"int": 1, "float": 2}, "none": {}, "list": [1]}})";
    ASSERT_TRUE(File::WriteAllText(file, original));
    // Takes the first copy name, so the original has to go to .corrupt.2.
    ASSERT_TRUE(File::WriteAllText(file + ".corrupt", "an older copy"));
    Preferences::Reload();
    LogCapture log;
    EXPECT_EQ(Preferences::GetInt("ok"), 5);
    EXPECT_EQ(Preferences::GetInt("low"), INT32_MIN);
    EXPECT_EQ(Preferences::GetInt("high"), INT32_MAX);
    EXPECT_EQ(Preferences::GetFloat("f"), 1.5f);
    EXPECT_EQ(Preferences::GetString("s"), "x");
    for (const char* key : {"bad", "big", "huge", "wide", "two", "none", "list"}) {
        EXPECT_FALSE(Preferences::HasKey(key)) << key;
        // Each dropped entry is reported with its key in quotes, so the log tells which one was
        // lost.
        EXPECT_TRUE(log.Contains("'" + std::string(key) + "'")) << key;
    }
    EXPECT_EQ(log.ErrorCount(), 7);
    EXPECT_EQ(File::ReadAllText(file).value_or("?"), original);  // reading changes nothing

    // The first write keeps the original aside, beside the older copy; later writes don't.
    ASSERT_TRUE(Preferences::Save());
    EXPECT_EQ(File::ReadAllText(file + ".corrupt").value_or("?"), "an older copy");
    EXPECT_EQ(File::ReadAllText(file + ".corrupt.2").value_or("?"), original);
    // By now the file holds good entries alone, so a second save has nothing to set aside.
    Preferences::SetInt("ok", 6);
    ASSERT_TRUE(Preferences::Save());
    EXPECT_FALSE(File::Exists(file + ".corrupt.3"));
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("ok"), 6);
    EXPECT_FALSE(Preferences::HasKey("bad"));
}

TEST(ApplicationTest, PersistentFolderFollowsOptionThenEnvironment) {
    TempFolder folder;
    const char* keep[] = {"ROLVEX_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(keep[i]);
        // Remembers whether the variable existed, since an unset one must be unset again, not set
        // to nothing.
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    struct Case {
        std::string option, dataDir, xdg, home, want;
    };
    const std::string t = folder.path();
    // Each row gives the inputs and the folder wanted. The option wins over the variables, then
    // ROLVEX_DATA_DIR without its trailing slash, then an absolute XDG_DATA_HOME, and last HOME
    // with /.local/share/rolvex.
    const Case cases[] = {
        {t + "/opt", t + "/env", t + "/xdg", t, t + "/opt"},
        {"", t + "/env/", t + "/xdg", t, t + "/env"},
        {"", "", t + "/xdg", t, t + "/xdg/rolvex"},
        {"", "", "relative/xdg", t, t + "/.local/share/rolvex"},
        {"", "", "", t, t + "/.local/share/rolvex"},
    };
    for (const Case& c : cases) {
        // Unsets the variable for an empty field, so each case depends on its own row and not on
        // the one before.
        auto set = [](const char* name, const std::string& v) {
            if (!v.empty()) {
                setenv(name, v.c_str(), 1);
            } else {
                unsetenv(name);
            }
        };
        set("ROLVEX_DATA_DIR", c.dataDir);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        Application::SetPersistentDataPath(c.option);
        EXPECT_EQ(Application::persistentDataPath(), c.want)
            << c.option << "|" << c.dataDir << "|" << c.xdg;
        // HOME and the other paths lie inside the temporary folder, so the folders made here stay
        // out of the user's real home.
        EXPECT_TRUE(std::filesystem::is_directory(c.want));
    }
    for (int i = 0; i < 3; ++i) {
        if (had[i]) {
            setenv(keep[i], saved[i].c_str(), 1);
        } else {
            unsetenv(keep[i]);
        }
    }
    Application::SetPersistentDataPath("");
}

TEST(ApplicationTest, QuitRunsOnceAndSavesPreferences) {
    TempFolder folder;
    // Quitting is remembered by the runtime or application, so the test starts from a reset to see
    // isQuitting() as false.
    Runtime::Get().Reset();
    Preferences::SetFilePath(folder.At("p.json"));
    int heard = 0;
    const int id = Application::quitting.Add([&] { ++heard; });
    Preferences::SetInt("k", 4);
    EXPECT_FALSE(Application::isQuitting());
    Application::Quit();
    // Repeated on purpose: quitting is raised once however often Quit is called.
    Application::Quit();
    EXPECT_TRUE(Application::isQuitting());
    EXPECT_EQ(heard, 1);
    // No Save is called in this test, so Quit must have written the value set above.
    EXPECT_TRUE(File::Exists(folder.At("p.json")));
    // Removed while heard still exists, because the handler holds a reference to it.
    Application::quitting.Remove(id);
    Preferences::SetFilePath("");
    Runtime::Get().Reset();
    EXPECT_FALSE(Application::isQuitting());
}

}  // namespace
}  // namespace engine
