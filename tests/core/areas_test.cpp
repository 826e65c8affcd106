// Memory areas. Whether a block is still allocated is read from the C run-time's heap, so a
// block that should have been freed (or kept) is seen as such.
#include <gtest/gtest.h>
#include <malloc.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "runtime/core/areas.h"

namespace {

// True when `block` is a busy block of the C run-time's heap.
bool IsAllocated(RtWord block) {
    HANDLE heap = reinterpret_cast<HANDLE>(_get_heap_handle());
    bool found = false;
    HeapLock(heap);
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heap, &entry)) {
        if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) &&
            reinterpret_cast<RtWord>(entry.lpData) == block) {
            found = true;
            break;
        }
    }
    HeapUnlock(heap);
    return found;
}

class AreaTest : public testing::Test {
  protected:
    void TearDown() override {
        FreeArea(&variable);
        FreeArea(&other);
    }
    RtWord variable = 0;
    RtWord other = 0;
};

TEST_F(AreaTest, NewAreaIsZeroFilledAndStoredInTheVariable) {
    AllocArea(&variable, 8);
    ASSERT_NE(variable, 0);
    EXPECT_TRUE(IsAllocated(variable));
    const unsigned char zero[8] = {};
    EXPECT_EQ(std::memcmp(reinterpret_cast<void*>(variable), zero, 8), 0);
}

TEST_F(AreaTest, SecondAreaFreesTheFirst) {
    AllocArea(&variable, 8);
    RtWord first = variable;
    AllocArea(&variable, 16);
    EXPECT_NE(variable, 0);
    EXPECT_TRUE(IsAllocated(variable));
    EXPECT_FALSE(IsAllocated(first));
}

TEST_F(AreaTest, FreeAreaFreesTheBlockAndClearsTheVariable) {
    AllocArea(&variable, 8);
    RtWord block = variable;
    FreeArea(&variable);
    EXPECT_EQ(variable, 0);
    EXPECT_FALSE(IsAllocated(block));
    FreeArea(&variable);  // twice: nothing is registered any more
    EXPECT_EQ(variable, 0);
}

TEST_F(AreaTest, VariablesHaveTheirOwnAreas) {
    AllocArea(&variable, 8);
    AllocArea(&other, 8);
    FreeArea(&other);
    EXPECT_TRUE(IsAllocated(variable));
}

TEST_F(AreaTest, MemoryThatWasNotMadeForTheVariableIsNotFreed) {
    void* foreign = std::malloc(8);
    ASSERT_NE(foreign, nullptr);
    variable = reinterpret_cast<RtWord>(foreign);
    FreeArea(&variable);
    EXPECT_EQ(variable, 0);
    EXPECT_TRUE(IsAllocated(reinterpret_cast<RtWord>(foreign)));
    std::free(foreign);
}

TEST_F(AreaTest, SizeZeroRegistersWhatCallocGives) {
    AllocArea(&variable, 0);
    RtWord block = variable;
    if (block != 0) {
        EXPECT_TRUE(IsAllocated(block));
    }
    FreeArea(&variable);
    EXPECT_EQ(variable, 0);
    if (block != 0) {
        EXPECT_FALSE(IsAllocated(block));
    }
}

TEST_F(AreaTest, NegativeSizeFailsLikeAnAllocationWithoutMemory) {
    AllocArea(&variable, 8);
    RtWord first = variable;
    for (std::int32_t size : {-1, INT32_MIN}) {
        AllocArea(&variable, size);
        EXPECT_EQ(variable, 0) << size;
    }
    EXPECT_FALSE(IsAllocated(first));
    AllocArea(&variable, 8);  // the variable can have an area again
    EXPECT_NE(variable, 0);
}

TEST_F(AreaTest, ClearingTheRegistryForgetsWithoutFreeing) {
    AllocArea(&variable, 8);
    RtWord block = variable;
    ClearAreaRegistry();
    FreeArea(&variable);
    EXPECT_EQ(variable, 0);
    EXPECT_TRUE(IsAllocated(block));
    std::free(reinterpret_cast<void*>(block));
}

}  // namespace
