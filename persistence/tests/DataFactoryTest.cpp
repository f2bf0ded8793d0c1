// The world-state store and its files.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/LogCapture.h"
#include "engine/io/File.h"
#include "persistence/DataFactory.h"
#include "persistence/tests/WorldStateFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// The five separators of the Vaultiq records, then the two marks of the store's own text: one
// follows a key, the other ends a pair.
const char kSeparators[] = "|\u24B6\u24B7\u24B8\u24B9\u00A1\u00BF";
}

TEST(DataFactoryText, ScramblingRoundTripsEveryByteAndEveryPairOfBytes) {
    // Every byte next to every byte: a table entry matching across two byte tokens, or
    // a code found where it wasn't written, would break one of the pairs.
    std::string pairs;
    // Both loops start at 0, so the text also holds zero bytes; it is built character by character
    // because a C string would end at the first of them.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            pairs += static_cast<char>(a);
            pairs += static_cast<char>(b);
        }
    }
    EXPECT_EQ(DataFactory::Decrypt(DataFactory::Encrypt(pairs)), pairs);
    for (const std::string& text :
         {std::string(), std::string(kSeparators),
          std::string("Vaultiq_Loot\u00A1Chest\u24B9(1.5, 0, -2)\u00BF")}) {
        EXPECT_EQ(DataFactory::Decrypt(DataFactory::Encrypt(text)), text);
    }
    const std::string scrambled = DataFactory::Encrypt("Chest");
    EXPECT_EQ(scrambled.find("Chest"), std::string::npos);
}

TEST(DataFactoryText, TextsThatAreNotScrambledDoNotDecode) {
    // A text that can't be decoded gives an empty result, which tests as false. The streamed text
    // names the failing case.
    for (const char* text : {"abc", "256+", "1+x+", "Ak?", "-1+", "1+A+", "Qw\u00BF"}) {
        EXPECT_FALSE(DataFactory::Decrypt(text)) << text;
    }
    // Decoding to an empty string is a success and differs from having no result.
    EXPECT_EQ(DataFactory::Decrypt("+++"), "");
}

TEST(DataFactoryText, ComposeAndParseGiveBackThePairsWithTheirMarksReplaced) {
    // The circled letter in the second value must survive, since the records are stored as values
    // and depend on it. The store's own marks inside a key or value would break the pairs apart,
    // so they come back as "?" and "!".
    const std::map<std::string, std::string> store = {
        {"a", ""}, {"Vaultiq_Loot", "x\u24B8y"}, {"k\u00BFey", "v\u00A1al"}};
    const std::string text = DataFactory::ComposeData(store);
    // An empty value still writes its pair, with the two marks side by side.
    EXPECT_NE(text.find("a\u00A1\u00BF"), std::string::npos);
    const auto back = DataFactory::ParseData(text);
    EXPECT_EQ(back.at("Vaultiq_Loot"), "x\u24B8y");
    EXPECT_EQ(back.at("a"), "");
    EXPECT_EQ(back.at("k?ey"), "v!al");
    // The piece before the first end mark has no key mark, so it is dropped and the pair k, v
    // remains.
    EXPECT_EQ(DataFactory::ParseData("no mark\u00BFk\u00A1v\u00BF").size(), 1u);
    EXPECT_TRUE(DataFactory::ComposeData({}).empty());
}

// Adds nothing to the fixture; it gives the tests that work with files a suite name of their own.
class DataFactoryTest : public WorldStateTest {};

TEST_F(DataFactoryTest, TheDefaultWorldLivesInSavesUnderThePersistentDataFolder) {
    EXPECT_EQ(DataFactory::GetFilePath(DataFactory::WorldID()), WorldFile());
    DataFactory::SetString("k", "v");
    ASSERT_TRUE(DataFactory::SaveData());
    // A successful write empties the store, so values to be kept in the next file must be set or
    // loaded again.
    EXPECT_TRUE(DataFactory::Data.empty());
    EXPECT_EQ(WorldText(), "k\u00A1v\u00BF");
    // The store was emptied by the first write: the second writes an empty world.
    ASSERT_TRUE(DataFactory::SaveData());
    EXPECT_EQ(WorldText(), "");
    // An empty world file counts as read, unlike a file that does not exist.
    EXPECT_EQ(DataFactory::LoadData(), DataFactory::LoadResult::Read);
    EXPECT_TRUE(DataFactory::Data.empty());
}

TEST_F(DataFactoryTest, AFailedWriteIsLoggedAndKeepsTheStoreAndTheOldFile) {
    DataFactory::SetString("k", "old");
    ASSERT_TRUE(DataFactory::SaveData());
    const auto before = File::ReadAllText(WorldFile());
    // A folder full of things where the world's file should be replaced cannot be
    // written over; a saves folder that is a file cannot be written into.
    DataFactory::SetString("k", "new");
    LogCapture log;
    // The target is the Saves folder itself, which already holds the world file written above.
    EXPECT_FALSE(DataFactory::SaveData((dir / "Saves").string()));
    ASSERT_TRUE(File::WriteAllText((dir / "NotAFolder").string(), ""));
    EXPECT_FALSE(DataFactory::SaveData((dir / "NotAFolder" / "DefaultWorld.vaultiq").string()));
    // One error for each of the two failed saves.
    EXPECT_EQ(log.ErrorCount(), 2);
    EXPECT_TRUE(log.Contains("Save file error: "));
    EXPECT_EQ(File::ReadAllText(WorldFile()), before);
    // The store is emptied after a successful write alone, so a failed save can be tried again
    // with the same values.
    EXPECT_EQ(DataFactory::GetString("k"), "new");
}

TEST_F(DataFactoryTest, AnUnreadableWorldFileIsCopiedAsideOnce) {
    fs::create_directories(dir / "Saves");
    ASSERT_TRUE(File::WriteAllText(WorldFile(), "not a world"));
    DataFactory::SetString("left", "over");
    LogCapture log;
    // Starts as true so that the check below fails if the callback is never called.
    bool told = true;
    EXPECT_EQ(DataFactory::LoadData([&](bool read) { told = read; }),
              DataFactory::LoadResult::Unreadable);
    EXPECT_FALSE(told);
    // The value set before the load is gone too: a failed read does not leave an earlier world's
    // values behind.
    EXPECT_TRUE(DataFactory::Data.empty());
    EXPECT_EQ(File::ReadAllText(WorldFile() + ".bak"), "not a world");
    // The same damaged content is already in the .bak file, so loading again makes no second copy.
    EXPECT_EQ(DataFactory::LoadData(), DataFactory::LoadResult::Unreadable);
    EXPECT_FALSE(File::Exists(WorldFile() + ".1.bak"));
    // Different content gets a numbered name, which keeps the first copy from being overwritten.
    ASSERT_TRUE(File::WriteAllText(WorldFile(), "other damage"));
    DataFactory::LoadData();
    EXPECT_EQ(File::ReadAllText(WorldFile() + ".1.bak"), "other damage");
    // A missing file is no error.
    fs::remove(WorldFile());
    // Vaultiq::Load relies on this difference: it gives up on Unreadable, but goes on to clear and
    // restore the scene when the file is Missing.
    EXPECT_EQ(DataFactory::LoadData(), DataFactory::LoadResult::Missing);
}

TEST_F(DataFactoryTest, WorldsShippedWithTheGameAreReadWhenNoSavedOneHasTheirName) {
    fs::create_directories(dir / "app" / "Saves");
    // Written through Encrypt because LoadData expects scrambled text in shipped worlds as well.
    ASSERT_TRUE(File::WriteAllText((dir / "app" / "Saves" / "Isle.vaultiq").string(),
                                   DataFactory::Encrypt("k\u00A1shipped\u00BF")));
    DataFactory::SetWorldID("Isle");
    EXPECT_TRUE(DataFactory::HasSaves("Isle"));
    ASSERT_EQ(DataFactory::LoadData(), DataFactory::LoadResult::Read);
    EXPECT_EQ(DataFactory::GetString("k"), "shipped");
    EXPECT_EQ(DataFactory::GetSaves().count("Isle"), 1u);
    // Saving writes to the persistent folder, which is read from then on.
    DataFactory::SetString("k", "saved");
    ASSERT_TRUE(DataFactory::SaveData());
    // The list maps a world's name to its path, and the saved file has taken the place of the
    // shipped one under the same name.
    EXPECT_EQ(DataFactory::GetSaves().at("Isle"), (dir / "Saves" / "Isle.vaultiq").string());
    DataFactory::LoadData();
    EXPECT_EQ(DataFactory::GetString("k"), "saved");
}

TEST_F(DataFactoryTest, WorldNamesNeverLeaveTheSavesFolder) {
    // Gives the current world a real file, so that a rename which wrongly went ahead would have
    // something to move.
    DataFactory::SetWorldID("Home");
    ASSERT_TRUE(DataFactory::SaveData());
    for (const char* name : {"../escape", "a/b", "..", ".", "", "a\\b", "/tmp/x", "x\ny"}) {
        SCOPED_TRACE(name);
        // An empty path is how a refused name is reported; Vaultiq::Save tests for it before it
        // starts its thread.
        EXPECT_EQ(DataFactory::GetFilePath(name), "");
        EXPECT_FALSE(DataFactory::HasSaves(name));
        LogCapture log;
        bool ok = true;
        DataFactory::Rename(name, [&](bool done) { ok = done; });
        EXPECT_FALSE(ok);
        EXPECT_EQ(DataFactory::WorldID(), "Home");
        EXPECT_TRUE(log.Contains("Save file error: the world name"));
    }
    EXPECT_TRUE(File::Exists((dir / "Saves" / "Home.vaultiq").string()));
    EXPECT_FALSE(File::Exists((dir / "escape.vaultiq").string()));
    // The folder argument is checked like the name: climbing out with ".." and absolute paths are
    // refused for both.
    EXPECT_EQ(DataFactory::GetFilePath("x", "../.."), "");
    EXPECT_EQ(DataFactory::GetFilePath("/etc/x", "Saves"), "");
    EXPECT_EQ(DataFactory::GetFilePath("x", "/etc"), "");
    // An empty folder is allowed and means the data folder itself; the name is then used without
    // an added extension.
    EXPECT_EQ(DataFactory::GetFilePath("x", ""), (dir / "x").string());
}

TEST_F(DataFactoryTest, RenameMovesTheFileAndAFailedOneKeepsTheCurrentWorld) {
    const auto world = [&](const char* name) { return (dir / "Saves" / name).string(); };
    DataFactory::SetWorldID("Forest");
    DataFactory::SetString("k", "forest");
    ASSERT_TRUE(DataFactory::SaveData());
    DataFactory::SetWorldID("Town");
    // The save above emptied the store, so Forest and Town each hold their own value of k.
    DataFactory::SetString("k", "town");
    ASSERT_TRUE(DataFactory::SaveData());

    bool ok = false;
    DataFactory::Rename("Village", [&](bool done) { ok = done; });
    EXPECT_TRUE(ok);
    EXPECT_EQ(DataFactory::WorldID(), "Village");
    EXPECT_FALSE(File::Exists(world("Town.vaultiq")));

    // Onto a world that exists: both stay, and so does the current world.
    LogCapture log;
    // ok is still true from the first rename, so the check below shows that the callback reported
    // the failure.
    DataFactory::Rename("Forest", [&](bool done) { ok = done; });
    EXPECT_FALSE(ok);
    EXPECT_EQ(DataFactory::WorldID(), "Village");
    EXPECT_TRUE(File::Exists(world("Village.vaultiq")));
    // Reads the target's content back to show that the refused rename did not replace it.
    DataFactory::SetWorldID("Forest");
    DataFactory::LoadData();
    EXPECT_EQ(DataFactory::GetString("k"), "forest");

    // A new world of an existing name selects it, file unchanged; a new name without
    // a file writes the store under it.
    DataFactory::Rename("Forest", [&](bool done) { ok = done; });
    EXPECT_TRUE(ok);
    DataFactory::SetWorldID("Meadow");
    DataFactory::SetString("k", "meadow");
    DataFactory::Rename("Meadow", [&](bool done) { ok = done; });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(File::Exists(world("Meadow.vaultiq")));
}

TEST_F(DataFactoryTest, SavesListsOneEntryPerWorldAndDeleteForgetsTheWorld) {
    fs::create_directories(dir / "Saves");
    // Of the three, just the first ends in .vaultiq; a backup and a longer ending must not show up
    // as worlds.
    for (const char* name : {"Forest.vaultiq", "Forest.bak", "Town.vaultiq.meta"})
        ASSERT_TRUE(File::WriteAllText((dir / "Saves" / name).string(), ""));
    const auto worlds = DataFactory::GetSaves();
    ASSERT_EQ(worlds.size(), 1u);
    EXPECT_EQ(worlds.count("Forest"), 1u);

    bool ok = false;
    // This world has no file, yet deleting it reports success and clears the current name, so a
    // world has to be chosen again before the next delete.
    DataFactory::SetWorldID("Never");
    DataFactory::Delete([&](bool done) { ok = done; });
    EXPECT_TRUE(ok);
    EXPECT_EQ(DataFactory::world_id, "");
    DataFactory::SetWorldID("Forest");
    DataFactory::Delete();
    EXPECT_FALSE(File::Exists((dir / "Saves" / "Forest.vaultiq").string()));
}

TEST_F(DataFactoryTest, TypedValuesComeBackOrFallBackWithALogLine) {
    DataFactory::SetInt("i", -3);
    DataFactory::SetFloat("f", 0.1f);
    DataFactory::SetBool("b", true);
    DataFactory::SetVector3("v", Vector3(1, -2.5f, 1e7f));
    DataFactory::SetVector2("w", Vector2(0.5f, 2));
    // Stored vectors are joined with "|", the same character that ends a field entry in a record.
    EXPECT_EQ(DataFactory::GetString("v"), "1|-2.5|1E+07");
    EXPECT_EQ(DataFactory::GetInt("i"), -3);
    // Exact equality is intended: the text form has to give back the very same float.
    EXPECT_EQ(DataFactory::GetFloat("f"), 0.1f);
    EXPECT_TRUE(DataFactory::GetBool("b"));
    EXPECT_EQ(DataFactory::GetVector3("v"), Vector3(1, -2.5f, 1e7f));
    EXPECT_EQ(DataFactory::GetVector2("w"), Vector2(0.5f, 2));
    EXPECT_EQ(DataFactory::GetInt("missing", 9), 9);
    LogCapture log;
    // "f" holds 0.1, which is no int, and "v" has three numbers where two are wanted. Each call
    // returns its fallback and logs one error.
    EXPECT_EQ(DataFactory::GetInt("f", 4), 4);
    EXPECT_EQ(DataFactory::GetVector2("v", Vector2(7, 7)), Vector2(7, 7));
    EXPECT_EQ(log.ErrorCount(), 2);
    EXPECT_TRUE(log.Contains("DataFactory: "));
    // The bracketed form contains no "|", so CutSeparators leaves it whole inside a record.
    EXPECT_EQ(DataFactory::StringVector2(Vector2(1.5f, 0)), "(1.5, 0)");
}
