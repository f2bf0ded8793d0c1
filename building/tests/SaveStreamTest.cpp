/*
 * Checks the bytes that EdSaveStream writes and reads, first on their own and then through
 * EdSavingManager with a file on disk. Groups makes records with running numbers, Write turns them
 * into bytes, and a separate parser, nrbf_test::Parse, takes these apart, so the writer isn't
 * judged by its own reader alone. The damage test uses the parser's result a second time, as a map
 * of byte positions to patch. Those positions fit only the bytes that were parsed, so each case
 * starts from a fresh copy of the good file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include "building/BaseEdSaveData.h"
#include "building/EdSaveStream.h"
#include "building/EdSavingManager.h"
#include "building/tests/BuildingFixture.h"
#include "building/tests/NrbfTestReader.h"
#include "engine/base/LogCapture.h"
#include "engine/data/Application.h"
#include "engine/data/tests/TempFolder.h"
#include "engine/io/File.h"

using namespace engine;
using namespace Edifex::Core::Saving;

namespace {

using Bytes = std::vector<uint8_t>;
using Records = std::vector<std::shared_ptr<BaseEdSaveData>>;

const std::string kLibrary = "Rolvex, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
const std::string kNs = "Edifex.Core.Saving.";
// Built from kLibrary at start-up, so it has to stay below it: globals of one source file are
// initialised in the order they are defined.
const std::string kList =
    "System.Collections.Generic.List`1[[Edifex.Core.Saving.BuildingSaveData, " + kLibrary + "]]";

/// Groups of the given sizes; every building differs from every other in every field.
Records Groups(const std::vector<int>& sizes) {
    Records records;
    // n runs on across the groups and doesn't restart, so the unique numbers don't repeat anywhere
    // in the file: sizes {5, 2} give 10 to 14 and then 15 and 16.
    int n = 0;
    for (int size : sizes) {
        auto g = std::make_shared<BuildingGroupSaveData>();
        for (int k = 0; k < size; ++k, ++n) {
            BuildingSaveData b;
            b.pos = Vector3(1.5f * n, -0.25f * n, 1000.0f + n);
            b.rot = Quaternion(0.1f * n, 0.2f, -0.3f, 0.9f);
            b.health = 100 - n;
            b.prefabID = 1;
            b.uniqueID = 10 + n;
            // The first building of a group has no support (-1); each later one stands on the one
            // before it, since 9 + n is the previous uniqueID. With sizes {5, 2}, the last
            // building has n = 6, number 16 and support 15, so supports stay within their group.
            b.placedOnUID = k == 0 ? -1 : 9 + n;
            g->buildingsData.push_back(b);
        }
        records.push_back(g);
    }
    return records;
}

// Returns a copy. The cast is to a reference, so a record of another class throws std::bad_cast
// and fails the test.
std::vector<BuildingSaveData> BuildingsOf(const BaseEdSaveData& r) {
    return dynamic_cast<const BuildingGroupSaveData&>(r).buildingsData;
}

// The file, read by our own reader of the published format: the root array of the
// base record class in the game's library; group records with their members in order;
// each list as the system library's generic list with its element array at the list's
// capacity, the unused entries null, its count and change counter; the buildings with
// their vector and rotation objects; one shared empty text; every object written once
// and referred to once. Read back, the records are the same.
TEST(SaveStreamTest, GroupsOf0To9BuildingsAreWrittenInThePublishedFormatAndReadBack) {
    // The sizes sit on both sides of the steps in which the list's array grows: none for an empty
    // list, then 4, doubled to 8 for the fifth building and to 16 for the ninth.
    const std::vector<int> sizes = {0, 1, 2, 5, 9};
    const std::vector<int64_t> capacities = {0, 4, 4, 8, 16};
    const Records records = Groups(sizes);
    const Bytes bytes = EdSaveStream::Write(records);
    const nrbf_test::Stream s = nrbf_test::Parse(bytes);

    EXPECT_EQ(s.headerId, -1);
    EXPECT_EQ(s.major, 1);
    EXPECT_EQ(s.minor, 0);
    ASSERT_EQ(s.libraries.size(), 1u);
    // The library's number is taken from the file, not fixed here; the check above for exactly one
    // library also keeps begin() from being read on an empty map.
    const int32_t lib = s.libraries.begin()->first;
    EXPECT_EQ(s.libraries.begin()->second, kLibrary);

    std::map<int32_t, int> uses;
    // Resolves a reference and counts it. Each reference in the file must be followed exactly once
    // here, because the counts are compared with the expected uses at the end.
    auto follow = [&](const nrbf_test::Value& v) -> const nrbf_test::Object& {
        EXPECT_EQ(v.kind, nrbf_test::Value::Reference);
        ++uses[v.ref];
        return s.Get(v.ref);
    };
    // The names are compared as a sequence, so their order counts too. The code below relies on
    // that order when it picks values by index.
    auto expectMembers = [&](const nrbf_test::Object& o, const std::string& cls, int32_t library,
                             const std::vector<std::string>& names) {
        EXPECT_EQ(o.kind, nrbf_test::Object::Instance);
        EXPECT_EQ(o.className, cls);
        EXPECT_EQ(o.libraryId, library) << cls;
        EXPECT_EQ(o.memberNames, names) << cls;
    };

    const nrbf_test::Object& root = s.Get(s.rootId);
    // The root is named by the header and not by a reference record, so its one use is counted by
    // hand.
    ++uses[s.rootId];
    ASSERT_EQ(root.kind, nrbf_test::Object::Array);
    EXPECT_EQ(root.elementType, kNs + "BaseEdSaveData");
    EXPECT_EQ(root.elementLibrary, lib);
    ASSERT_EQ(root.length, 5);
    std::set<int32_t> guids;
    for (size_t g = 0; g < sizes.size(); ++g) {
        SCOPED_TRACE("group of " + std::to_string(sizes[g]));
        const auto& group = follow(root.elements[g]);
        expectMembers(group, kNs + "BuildingGroupSaveData", lib, {"buildingsData", "GUID"});
        const auto& guid = follow(group.values[1]);
        EXPECT_EQ(guid.kind, nrbf_test::Object::Text);
        EXPECT_EQ(guid.text, "");
        guids.insert(guid.id);

        const auto& list = follow(group.values[0]);
        // The list class belongs to the system library, not to the one library the file names,
        // hence -1 in place of lib.
        expectMembers(list, kList, -1, {"_items", "_size", "_version"});
        EXPECT_EQ(list.values[1].i, sizes[g]);
        // The change counter equals the count, as if the buildings had been added one at a time:
        // both are 5 for the group of five.
        EXPECT_EQ(list.values[2].i, sizes[g]);
        const auto& items = follow(list.values[0]);
        ASSERT_EQ(items.kind, nrbf_test::Object::Array);
        EXPECT_EQ(items.elementType, kNs + "BuildingSaveData");
        EXPECT_EQ(items.elementLibrary, lib);
        ASSERT_EQ(items.length, capacities[g]);
        const auto expected = BuildingsOf(*records[g]);
        for (int64_t k = 0; k < items.length; ++k) {
            // Entries from the count up to the capacity are null: 5, 6 and 7 for five buildings in
            // an array of eight. They refer to nothing, so they are not followed or counted.
            if (k >= sizes[g]) {
                EXPECT_EQ(items.elements[k].kind, nrbf_test::Value::Null);
                continue;
            }
            const BuildingSaveData& e = expected[k];
            const auto& b = follow(items.elements[k]);
            expectMembers(b, kNs + "BuildingSaveData", lib,
                          {"pos", "rot", "health", "prefabID", "uniqueID", "placedOnUID"});
            EXPECT_EQ(b.values[2].i, e.health);
            EXPECT_EQ(b.values[3].i, e.prefabID);
            EXPECT_EQ(b.values[4].i, e.uniqueID);
            EXPECT_EQ(b.values[5].i, e.placedOnUID);
            const auto& pos = follow(b.values[0]);
            expectMembers(pos, kNs + "SerializeableVector3", lib, {"x", "y", "z"});
            EXPECT_EQ(pos.values[0].d, e.pos.x);
            EXPECT_EQ(pos.values[2].d, e.pos.z);
            const auto& rot = follow(b.values[1]);
            expectMembers(rot, kNs + "SerializeableQuaternion", lib, {"x", "y", "z", "w"});
            EXPECT_EQ(rot.values[0].d, e.rot.x);
            EXPECT_EQ(rot.values[3].d, e.rot.w);
        }
    }
    EXPECT_EQ(guids.size(), 1u) << "one empty text shared by every group";
    for (const auto& [id, object] : s.objects) {
        // The shared text is used once by each of the five groups. An object that nothing led to
        // has no entry in uses, reads as 0 here and fails as well.
        const int expectedUses = object.kind == nrbf_test::Object::Text ? 5 : 1;
        EXPECT_EQ(uses[id], expectedUses) << "object " << id;
    }

    std::string error;
    const auto back = EdSaveStream::Read(bytes, error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->size(), records.size());
    for (size_t g = 0; g < records.size(); ++g)
        EXPECT_EQ(BuildingsOf(*(*back)[g]), BuildingsOf(*records[g])) << "group " << g;
}

// A scene without groups: the whole file, byte for byte, as assembled by hand from the
// format's description.
TEST(SaveStreamTest, AnEmptySaveIsAnEmptyArray) {
    Bytes expected;
    // Low byte first: 2 becomes 02 00 00 00 and -1 becomes FF FF FF FF. The shift is done on the
    // unsigned value so that negative numbers give their plain bit pattern.
    auto i32 = [&](int32_t v) {
        for (int k = 0; k < 4; ++k)
            expected.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
    };
    // The length takes one byte only below 128; a longer text would need further length bytes,
    // which this helper doesn't write.
    auto text = [&](const std::string& t) {
        expected.push_back(static_cast<uint8_t>(t.size()));  // both are under 128 bytes
        expected.insert(expected.end(), t.begin(), t.end());
    };
    expected.push_back(0);  // header: root 1, header -1, version 1.0
    i32(1);
    i32(-1);
    i32(1);
    i32(0);
    expected.push_back(12);  // library 2
    i32(2);
    text(kLibrary);
    expected.push_back(7);  // array 1: single, rank 1, length 0, of a class of library 2
    i32(1);
    expected.push_back(0);
    i32(1);
    i32(0);
    // Element kind 4 means a class of a named library, so the class name and the library's number
    // have to follow.
    expected.push_back(4);
    text(kNs + "BaseEdSaveData");
    i32(2);
    expected.push_back(11);  // end
    EXPECT_EQ(EdSaveStream::Write({}), expected);
    std::string error;
    // Reads the hand-made bytes, not Write's output, so the reader is checked independently of the
    // writer.
    const auto back = EdSaveStream::Read(expected, error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(back->empty());
}

// Every cut of a good file is a damaged file.
TEST(SaveStreamTest, EveryTruncationIsDamaged) {
    const Bytes bytes = EdSaveStream::Write(Groups({3, 1}));
    // Starts at 0, so empty input is covered, and stops one byte short of the whole file.
    for (size_t n = 0; n < bytes.size(); ++n) {
        // A new string for each cut, so a message left by an earlier cut can't pass the check
        // below.
        std::string error;
        EXPECT_FALSE(EdSaveStream::Read(std::span(bytes.data(), n), error)) << n << " bytes";
        EXPECT_FALSE(error.empty());
    }
}

// ---- damaged files, loaded the way the game loads them ----

void SetI32(Bytes& b, size_t at, int32_t v) {
    // Overwrites four bytes in place, low byte first, so every later position in the file stays
    // valid. The caller must make sure that all four lie inside b.
    for (int k = 0; k < 4; ++k)
        b[at + k] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k));
}
// Replaces every occurrence. Both texts must have the same length, or the length bytes and later
// positions would no longer fit. A failed ASSERT leaves only this function, and the caller runs
// on.
void Replace(Bytes& b, const std::string& from, const std::string& to) {
    ASSERT_EQ(from.size(), to.size());
    int found = 0;
    for (size_t at = 0; at + from.size() <= b.size(); ++at) {
        if (std::memcmp(b.data() + at, from.data(), from.size()) == 0) {
            std::memcpy(b.data() + at, to.data(), to.size());
            ++found;
        }
    }
    ASSERT_GT(found, 0) << from;
}

class DamagedSaveFileTest : public BuildingFixture {
protected:
    void SetUp() override {
        BuildingFixture::SetUp();
        Application::SetPersistentDataPath(temp.path());
    }
    // Built with the fixture, so the folder exists before SetUp asks for its path and is destroyed
    // only after TearDown.
    TempFolder temp;
};

// Each damage is found before anything is built: the load reports a damaged file,
// builds no group or part, raises no completion, and keeps the file aside unchanged.
// The same file undamaged builds its parts.
TEST_F(DamagedSaveFileTest, EachDamagedFileIsReportedAndBuildsNothing) {
    // Two groups: five foundations (three unused list entries), then two.
    const Bytes good = EdSaveStream::Write(Groups({5, 2}));
    const nrbf_test::Stream s = nrbf_test::Parse(good);
    const auto groups = s.OfClass(kNs + "BuildingGroupSaveData");
    const auto lists = s.OfClass(kList);
    const auto buildings = s.OfClass(kNs + "BuildingSaveData");
    const auto vectors = s.OfClass(kNs + "SerializeableVector3");
    const nrbf_test::Object& root = s.Get(s.rootId);
    // The array of the group of five: eight entries, of which five are used. The numbers in the
    // cases below depend on index 0 being this group.
    const nrbf_test::Object& items0 = s.Get(lists[0]->values[0].ref);
    // A reference is one kind byte followed by the object's number, so the number to patch starts
    // one byte further on.
    auto refAt = [](const nrbf_test::Value& v) { return v.at + 1; };

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // The header is 17 bytes: a kind byte, then root number at 1, header number at 5, major
    // version at 9 and minor version at 13. Some wrong numbers miss by one: root length 3 for two
    // groups, count 9 for an array of eight, count 4 for five buildings, and a run of four nulls
    // from entry 5, which would end at 9. The cases that patch references change only the target,
    // so the records themselves stay well formed.
    const std::vector<Case> cases = {
        {"nothing but a header", [](Bytes& b) { b.resize(17); }},
        {"cut in the middle", [](Bytes& b) { b.resize(b.size() / 2); }},
        {"no end record", [](Bytes& b) { b.pop_back(); }},
        {"bytes after the end", [](Bytes& b) { b.push_back(11); }},
        {"an unknown record kind", [](Bytes& b) { b.back() = 21; }},
        {"a newer format version", [](Bytes& b) { SetI32(b, 9, 2); }},
        {"a root that is no object", [](Bytes& b) { SetI32(b, 1, 999); }},
        {"a class that isn't the file's",
         [](Bytes& b) { Replace(b, "SerializeableVector3", "SerializeableVector9"); }},
        {"a member renamed", [](Bytes& b) { Replace(b, "placedOnUID", "placedOnUIX"); }},
        {"another library", [](Bytes& b) { Replace(b, "Version=0.0.0.0", "Version=6.6.6.6"); }},
        {"a member count that doesn't fit the class",
         [&](Bytes& b) { SetI32(b, vectors[0]->memberCountAt, 4); }},
        {"a member count beyond the file",
         [&](Bytes& b) {
             // The largest possible count, to show that a count is refused when the bytes left
             // could never hold so many members.
             SetI32(b, vectors[0]->memberCountAt, std::numeric_limits<int32_t>::max());
         }},
        {"a root longer than its entries", [&](Bytes& b) { SetI32(b, root.lengthAt, 3); }},
        {"a root length beyond the file",
         [&](Bytes& b) { SetI32(b, root.lengthAt, std::numeric_limits<int32_t>::max()); }},
        {"a negative array length", [&](Bytes& b) { SetI32(b, items0.lengthAt, -1); }},
        {"a list count above its array", [&](Bytes& b) { SetI32(b, lists[0]->values[1].at, 9); }},
        {"a list count below its entries", [&](Bytes& b) { SetI32(b, lists[0]->values[1].at, 4); }},
        {"a run of nulls past the array's end",
         [&](Bytes& b) { b[items0.elements[5].at + 1] = 4; }},
        {"a reference to no object",
         [&](Bytes& b) { SetI32(b, refAt(groups[0]->values[0]), 9999); }},
        {"a position of the wrong class",
         [&](Bytes& b) { SetI32(b, refAt(buildings[0]->values[0]), buildings[0]->values[1].ref); }},
        {"a cycle: a group whose list is itself",
         [&](Bytes& b) { SetI32(b, refAt(groups[0]->values[0]), groups[0]->id); }},
        {"a cycle: an array holding itself",
         [&](Bytes& b) { SetI32(b, refAt(items0.elements[0]), items0.id); }},
        {"a cycle: a position that is its building",
         [&](Bytes& b) { SetI32(b, refAt(buildings[0]->values[0]), buildings[0]->id); }},
        {"a cycle: a group holding the root",
         [&](Bytes& b) { SetI32(b, refAt(groups[1]->values[0]), s.rootId); }},
        {"one list in two groups",
         [&](Bytes& b) { SetI32(b, refAt(groups[1]->values[0]), lists[0]->id); }},
        {"one building twice in a list",
         [&](Bytes& b) { SetI32(b, refAt(items0.elements[1]), items0.elements[0].ref); }},
        {"a position that is not a number",
         [&](Bytes& b) { SetI32(b, vectors[0]->values[0].at, 0x7fc00000); }},
        {"an object defined twice",
         [&](Bytes& b) { SetI32(b, buildings[1]->at + 1, buildings[0]->id); }},
    };

    {
        // The control: 5 + 2 = 7 parts are built from the good bytes, so a refusal below comes
        // from the damage and not from the test data.
        SCOPED_TRACE("the undamaged file");
        ASSERT_TRUE(File::WriteAllBytes(EdSavingManager::dataPath(), good));
        ASSERT_TRUE(EdSavingManager::Load());
        EXPECT_EQ(FindObjectsOfType<BaseBuilding>().size(), 7u);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The control load left seven parts in the scene, and the checks below count on starting
        // without any.
        Clean();
        Application::SetPersistentDataPath(temp.path());
        Bytes bad = good;
        c.damage(bad);
        // Catches a damage that changed nothing, such as a Replace that stopped at its own ASSERT;
        // the good file would load and the case would mislead.
        ASSERT_NE(bad, good);
        const std::string path = EdSavingManager::dataPath();
        ASSERT_TRUE(File::WriteAllBytes(path, bad));
        int completed = 0;
        EdSavingManager::OnLoadingProcessComplete.Add([&] { ++completed; });

        // One capture for each case, so the message of an earlier case can't satisfy this one.
        LogCapture log;
        EXPECT_FALSE(EdSavingManager::Load());
        EXPECT_TRUE(
            log.Contains("--- Edifex : Saving file is corrupted, Removing saving file ---"));
        EXPECT_TRUE(FindObjectsOfType<BaseBuilding>().empty());
        EXPECT_TRUE(BaseBuildingGroup::groups().empty());
        EXPECT_EQ(completed, 0);
        EXPECT_FALSE(EdSavingManager::IsLoading());
        // Whatever the message says about removing, the content survives: the file is gone from
        // its path, and the same bytes are under the new name.
        EXPECT_FALSE(File::Exists(path));
        EXPECT_EQ(File::ReadAllBytes(path + ".corrupt"), bad);
        // Frees the name for the next case, whose file would otherwise be kept under a numbered
        // name while the check above read the old one.
        File::Delete(path + ".corrupt");
    }
}

// A second damaged file doesn't take the place of the first one kept aside.
TEST_F(DamagedSaveFileTest, DamagedFilesKeptAsideAreNeverOverwritten) {
    const std::string path = EdSavingManager::dataPath();
    // Plain words are no valid stream, so each load fails and moves the file away, which leaves
    // the path free for the next text.
    for (const std::string text : {"first", "second", "third"}) {
        ASSERT_TRUE(File::WriteAllText(path, text));
        EXPECT_FALSE(EdSavingManager::Load());
    }
    // The oldest file keeps the plain name and later ones get a number counting up from 1.
    EXPECT_EQ(File::ReadAllText(path + ".corrupt"), "first");
    EXPECT_EQ(File::ReadAllText(path + ".corrupt.1"), "second");
    EXPECT_EQ(File::ReadAllText(path + ".corrupt.2"), "third");
}

}  // namespace
