/*
 * Checks that stored preferences keep their values and kinds across Save and Reload, that unsaved
 * changes are lost, and that damaged files are reported and set aside. The fixture points the
 * shared store at a file in its own temporary folder. The Application tests cover which folder is
 * chosen for persistent data and what Quit does; they change process-wide state and put it back at
 * the end.
 */
#include "engine/data/PlayerPrefs.h"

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

// folder_ outlives TearDown, so the store's path is changed while the folder still exists.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::SetFilePath(folder_.At("prefs.json")); }
    void TearDown() override { PlayerPrefs::SetFilePath(""); }
    TempFolder folder_;
};

TEST_F(PlayerPrefsTest, KindsAndValuesSurviveARestartOfTheStore) {
    PlayerPrefs::SetInt("timesDied", 3);
    PlayerPrefs::SetFloat("CamSens", 0.1f);
    PlayerPrefs::SetFloat("whole", 2.0f);
    // The next float above 1, about 1.00000012; it comes back equal only if enough digits are
    // written.
    PlayerPrefs::SetFloat("odd", std::nextafter(1.0f, 2.0f));
    // JSON has no number for infinity, so the store needs a form of its own for it.
    PlayerPrefs::SetFloat("inf", INFINITY);
    // Quotes, a line break and a two-byte UTF-8 character all have to survive the JSON text.
    PlayerPrefs::SetString("Player_CurrentLevel", "Crypt \"1\"\n\xc3\xa9");
    PlayerPrefs::SetInt("gone", 1);
    PlayerPrefs::DeleteKey("gone");
    ASSERT_TRUE(PlayerPrefs::Save());

    // Drops the values in memory, so the checks below see what the file holds.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("timesDied"), 3);
    EXPECT_EQ(PlayerPrefs::GetFloat("CamSens", 0.5f), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetFloat("whole"), 2.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("whole", -1), -1);  // a float stays a float
    EXPECT_EQ(PlayerPrefs::GetFloat("odd"), std::nextafter(1.0f, 2.0f));
    EXPECT_EQ(PlayerPrefs::GetFloat("inf"), INFINITY);
    EXPECT_EQ(PlayerPrefs::GetString("Player_CurrentLevel"), "Crypt \"1\"\n\xc3\xa9");
    EXPECT_EQ(PlayerPrefs::GetFloat("timesDied", 9), 9);  // an int stays an int
    EXPECT_EQ(PlayerPrefs::GetString("timesDied", "x"), "x");
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 42), 42);
    EXPECT_EQ(PlayerPrefs::GetString("missing"), "");

    // Writing a key with another kind changes its kind.
    PlayerPrefs::SetString("timesDied", "many");
    EXPECT_EQ(PlayerPrefs::GetInt("timesDied", -1), -1);

    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("CamSens"));
}

TEST_F(PlayerPrefsTest, UnsavedChangesDoNotReachTheFile) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::Save();
    PlayerPrefs::SetInt("a", 2);
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

// Each text fails in its own way: a cut-off object, valid JSON that isn't an object, an empty file
// and stray control bytes.
TEST_F(PlayerPrefsTest, AnUnreadableFileIsReportedSetAsideAndTreatedAsEmpty) {
    const std::string file = folder_.At("prefs.json");
    for (const char* text :
         {"{\"entries\": {\"a\": {\"int\": 1}", "[1, 2]", "", "\x01\x02garbage"}) {
        ASSERT_TRUE(File::WriteAllText(file, text));
        PlayerPrefs::Reload();
        // Capturing starts after Reload, so the one error counted must come from the first access:
        // the file is read then, and the second access doesn't report it again.
        LogCapture log;
        EXPECT_FALSE(PlayerPrefs::HasKey("a")) << text;
        EXPECT_EQ(PlayerPrefs::GetInt("a", 7), 7);
        EXPECT_EQ(log.ErrorCount(), 1) << text;
        EXPECT_TRUE(log.Contains("prefs.json")) << text;
        // The bad file is kept aside, not written over by the next save.
        EXPECT_EQ(File::ReadAllText(file + ".corrupt").value_or("?"), text);
        // The store has to stay usable after a bad file: a new value can be saved and read back.
        PlayerPrefs::SetInt("b", 2);
        EXPECT_TRUE(PlayerPrefs::Save());
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
    }

    // Entries of the wrong shape are dropped one by one; the rest stays.
    ASSERT_TRUE(File::WriteAllText(
        file, R"({"version": 1, "entries": {"ok": {"int": 5}, "bad": {"int": "x"},
                                              "big": {"int": 99999999999}, "two": {"int": 1, "float": 2}}})"));
    // Of the four entries one is kept. "bad" holds text as an int, "big" exceeds the 32-bit
    // maximum of 2147483647 and "two" names two kinds, hence three errors.
    PlayerPrefs::Reload();
    LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("ok"), 5);
    EXPECT_FALSE(PlayerPrefs::HasKey("bad"));
    EXPECT_FALSE(PlayerPrefs::HasKey("big"));
    EXPECT_FALSE(PlayerPrefs::HasKey("two"));
    EXPECT_EQ(log.ErrorCount(), 3);
}

TEST(ApplicationTest, PersistentFolderFollowsOptionThenEnvironment) {
    TempFolder folder;
    const char* keep[] = {"ROLVEX_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    // had tells a variable that was unset from one set to nothing, so both can be restored
    // exactly.
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(keep[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    struct Case {
        std::string option, dataDir, xdg, home, want;
    };
    const std::string t = folder.path();
    // In order: the option beats everything, ROLVEX_DATA_DIR comes next and loses its trailing
    // slash, then XDG_DATA_HOME, which is passed over when relative or unset in favour of HOME.
    const Case cases[] = {
        {t + "/opt", t + "/env", t + "/xdg", t, t + "/opt"},
        {"", t + "/env/", t + "/xdg", t, t + "/env"},
        {"", "", t + "/xdg", t, t + "/xdg/rolvex"},
        {"", "", "relative/xdg", t, t + "/.local/share/rolvex"},
        {"", "", "", t, t + "/.local/share/rolvex"},
    };
    for (const Case& c : cases) {
        // An empty field removes the variable, so values from the real environment can't leak into
        // a case.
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
        // The chosen folder must also exist afterwards, though the test doesn't create it.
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
    // Clears a quitting state that an earlier test may have left behind.
    Runtime::Get().Reset();
    PlayerPrefs::SetFilePath(folder.At("p.json"));
    int heard = 0;
    const int id = Application::quitting.Add([&] { ++heard; });
    PlayerPrefs::SetInt("k", 4);
    EXPECT_FALSE(Application::isQuitting());
    Application::Quit();
    // The second call must not raise quitting again; heard stays at 1.
    Application::Quit();
    EXPECT_TRUE(Application::isQuitting());
    EXPECT_EQ(heard, 1);
    // The test never calls Save, so the file can only come from Quit.
    EXPECT_TRUE(File::Exists(folder.At("p.json")));
    // The handler refers to the local heard, so it has to go before the test returns.
    Application::quitting.Remove(id);
    PlayerPrefs::SetFilePath("");
    Runtime::Get().Reset();
    EXPECT_FALSE(Application::isQuitting());
}

}  // namespace
}  // namespace engine
