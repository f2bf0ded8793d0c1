/*
 * Pins down how native arrays, slices and lists share memory, and how they refuse bad lengths and
 * ranges. Copies, subarrays, slices and reinterpreted views write through to the same storage,
 * while ToArray gives an independent copy. Refused copies are checked twice, for the exception and
 * for an untouched destination, because the bounds have to be tested before the first write.
 * Mismatched lengths and overlapping elements raise invalid_argument, and ranges beyond a buffer
 * raise out_of_range.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/jobs/NativeArray.h"
#include "engine/jobs/NativeList.h"

using namespace engine;

namespace {

// Two four-byte fields make a record of 8 bytes, so in a view of the same memory as int32_t the id
// of record k is element 2k + 1.
struct Record {
    float value;
    int32_t id;
};

TEST(NativeArrayTest, CopiesAliasAndDisposeEndsEveryAlias) {
    NativeArray<int> a(4, Allocator::Persistent);
    EXPECT_EQ(a.ToArray(), (std::vector<int>{0, 0, 0, 0})) << "cleared by default";
    NativeArray<int> alias = a;
    alias[2] = 5;
    EXPECT_EQ(a[2], 5);
    NativeArray<int> tail = a.GetSubArray(2, 2);
    tail[1] = 9;
    EXPECT_EQ(a[3], 9);

    a.Dispose();
    EXPECT_FALSE(a.IsCreated());
    EXPECT_EQ(a.Length(), 0);
    // The alias was never disposed itself; it learns of the disposal through state shared with the
    // original.
    EXPECT_FALSE(alias.IsCreated());
    a.Dispose();  // twice is harmless
}

TEST(NativeArrayTest, ReinterpretSeesBytesAsRecordsOnlyWhenTheyDivide) {
    const std::array<Record, 3> records{{{1.5f, 10}, {2.5f, 20}, {-1.0f, 30}}};
    NativeArray<std::byte> bytes(static_cast<int>(sizeof(records)), Allocator::Temp);
    std::memcpy(bytes.data(), records.data(), sizeof(records));

    NativeArray<Record> view = bytes.Reinterpret<Record>();
    ASSERT_EQ(view.Length(), 3);
    EXPECT_EQ(view[1].id, 20);
    EXPECT_EQ(view[2].value, -1.0f);
    view[0].id = 11;  // an alias, not a copy
    EXPECT_EQ(bytes.Reinterpret<int32_t>()[1], 11);

    // Ten bytes hold one whole record and two bytes over, so the view is refused instead of being
    // rounded down.
    NativeArray<std::byte> truncated = bytes.GetSubArray(0, 10);
    EXPECT_THROW((void)truncated.Reinterpret<Record>(), std::invalid_argument);
    EXPECT_EQ(NativeArray<std::byte>(0, Allocator::Temp).Reinterpret<Record>().Length(), 0);
}

TEST(NativeArrayTest, CopiesRefuseMismatchedLengthsAndLeaveTheTargetAlone) {
    NativeArray<int> a(std::vector<int>{1, 2, 3}, Allocator::Temp);
    std::vector<int> shorter(2, -1);
    try {
        a.CopyTo(shorter);
        FAIL() << "copy into a shorter array was not refused";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Source and destination arrays must have the same length");
    }
    EXPECT_EQ(shorter, (std::vector<int>{-1, -1}));
    EXPECT_THROW(a.CopyFrom(std::vector<int>{1, 2, 3, 4}), std::invalid_argument);

    std::vector<int> same(3);
    a.CopyTo(same);
    EXPECT_EQ(same, (std::vector<int>{1, 2, 3}));

    NativeArray<int> b(5, Allocator::Temp);
    // Arguments run source, source start, destination, destination start, count: elements 1 and 2
    // of a land in slots 3 and 4 of b.
    NativeArray<int>::Copy(a, 1, b, 3, 2);
    EXPECT_EQ(b.ToArray(), (std::vector<int>{0, 0, 0, 2, 3}));
    // The first refusal needs source elements up to 2 + 2 = 4 of 3, the second destination
    // elements up to 4 + 2 = 6 of 5, and the third starts below zero.
    EXPECT_THROW(NativeArray<int>::Copy(a, 2, b, 0, 2), std::out_of_range);
    EXPECT_THROW(NativeArray<int>::Copy(a, 0, b, 4, 2), std::out_of_range);
    EXPECT_THROW(NativeArray<int>::Copy(a, -1, b, 0, 1), std::out_of_range);
    EXPECT_EQ(b.ToArray(), (std::vector<int>{0, 0, 0, 2, 3}));
}

TEST(NativeArrayTest, StridedSliceReadsOneFieldOfEachRecord) {
    NativeArray<Record> records(std::vector<Record>{{1, 7}, {2, 8}, {3, 9}}, Allocator::Temp);
    // The slice starts at the id of the first record and steps by a whole record, so it skips each
    // value field without copying anything.
    NativeSlice<int32_t> ids = records.Slice().SliceWithStride<int32_t>(offsetof(Record, id));
    EXPECT_EQ(ids.Stride(), static_cast<int>(sizeof(Record)));
    EXPECT_EQ(ids.ToArray(), (std::vector<int32_t>{7, 8, 9}));
    ids[1] = 80;
    EXPECT_EQ(records[1].id, 80);

    std::vector<int32_t> wrong(2);
    EXPECT_THROW(ids.CopyTo(wrong), std::invalid_argument);
    ids.CopyFrom(std::vector<int32_t>{1, 2, 3});
    EXPECT_EQ(records[2].id, 3);
    EXPECT_EQ(records[2].value, 3.0f) << "the other field is untouched";
    // A slice from record 1 has that record as its element 0, and the copy above set its id to 2.
    EXPECT_EQ(records.Slice(1, 2).ToArray()[0].id, 2);
}

TEST(NativeArrayTest, StridedCopyRefusesToRunPastEitherBuffer) {
    struct Case {
        const char* what;
        size_t srcOffset, srcStride, dstOffset, dstStride, element, count;
        bool fits;
    };
    // A 16-byte source and a 12-byte destination.
    const Case cases[] = {
        {"exact fit both sides", 0, 4, 0, 3, 3, 4, true},
        {"last element ends at source end", 4, 4, 0, 4, 4, 3, true},
        {"one byte past source", 5, 4, 0, 4, 4, 3, false},
        {"one byte past destination", 0, 4, 1, 4, 4, 3, false},
        {"offset past source, nothing to copy", 17, 4, 0, 4, 4, 0, false},
        {"nothing to copy at the end", 16, 4, 12, 4, 4, 0, true},
        {"count that overflows", 0, 4, 0, 4, 4, std::numeric_limits<size_t>::max(), false},
        {"stride that overflows", 0, std::numeric_limits<size_t>::max(), 0, 4, 4, 2, false},
        {"element bigger than buffer", 0, 32, 0, 32, 32, 1, false},
    };
    for (const Case& c : cases) {
        std::vector<std::byte> src(16);
        for (size_t i = 0; i < src.size(); ++i)
            src[i] = std::byte(i + 1);
        std::vector<std::byte> dst(12);
        const auto copy = [&] {
            CopyStrided(src, c.srcOffset, c.srcStride, dst, c.dstOffset, c.dstStride, c.element,
                        c.count);
        };
        if (c.fits) {
            EXPECT_NO_THROW(copy()) << c.what;
        } else {
            EXPECT_THROW(copy(), std::out_of_range) << c.what;
            EXPECT_EQ(dst, std::vector<std::byte>(12)) << c.what << ": nothing may be copied";
        }
    }

    std::vector<std::byte> src{std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}};
    std::vector<std::byte> dst(4);
    // Reads source bytes 0 and 2 and writes them side by side from destination byte 1, leaving
    // both ends at zero.
    CopyStrided(src, 0, 2, dst, 1, 1, 1, 2);  // gather every other byte
    EXPECT_EQ(dst,
              (std::vector<std::byte>{std::byte{0}, std::byte{1}, std::byte{3}, std::byte{0}}));
    // Both ranges fit in four bytes, so what is refused here is the source stride of 1, smaller
    // than the 2-byte element.
    EXPECT_THROW(CopyStrided(src, 0, 1, dst, 0, 2, 2, 2), std::invalid_argument)
        << "overlapping source elements";
}

TEST(NativeListTest, GrowsRemovesAndCopiesOut) {
    // A capacity of 2 forces the list to grow during the five additions.
    NativeList<int> list(2, Allocator::Persistent);
    for (int i = 0; i < 5; ++i)
        list.Add(i * 10);
    NativeList<int> alias = list;
    // The last element, 40, moves into the freed slot 1, so removal does not keep the order: 0,
    // 10, 20, 30, 40 becomes 0, 40, 20, 30.
    alias.RemoveAtSwapBack(1);
    EXPECT_EQ(list.Length(), 4);
    EXPECT_EQ(list[1], 40);
    NativeArray<int> fixed = list.ToArray(Allocator::Temp);
    list.Clear();
    EXPECT_EQ(fixed.ToArray(), (std::vector<int>{0, 40, 20, 30}));
    list.Dispose();
    EXPECT_FALSE(alias.IsCreated());
}

TEST(NativeArrayDeathTest, IndexOutsideTheArrayIsABug) {
    // In this style the child process runs the test binary afresh instead of continuing from a
    // bare fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    NativeArray<int> a(3, Allocator::Temp);
    EXPECT_DEBUG_DEATH((void)a[3], "out of range");
    EXPECT_DEBUG_DEATH((void)a[-1], "out of range");
    NativeArray<int> alias = a;
    a.Dispose();
    // Index 0 was valid before the disposal, so this must be caught by the shared disposed state
    // and not by the alias's own bounds.
    EXPECT_DEBUG_DEATH((void)alias[0], "after Dispose");
}

}  // namespace
