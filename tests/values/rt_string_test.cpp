/*
 * Tests RtString, a sized byte text that always keeps a NUL after its content, together with
 * Concat, Length, Repeat, Trim and the equality operators. Construction from C text stops at the
 * first NUL, while the (source, offset, count) constructor keeps NULs. Copies and assignments get
 * their own buffer. A text over the size limit ends the process.
 */
#include "runtime/values/rt_string.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string Bytes(const RtString& s) {
    return std::string(s.Data(), s.Size());
}

RtString FromBytes(const std::string& bytes) {
    return RtString(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
}

// Every text keeps a NUL behind its content.
void ExpectTerminated(const RtString& s) {
    ASSERT_NE(s.Data(), nullptr);
    EXPECT_EQ(s.Data()[s.Size()], '\0');
}

// The default text and the one built from null are both empty, with Data pointing at "" rather
// than null.
TEST(RtStringTest, ConstructionFromCTextStopsAtNulAndNullIsEmpty) {
    RtString empty;
    RtString fromNull(static_cast<const char*>(nullptr));
    RtString fromText("ab\0cd");
    for (const RtString* s : {&empty, &fromNull}) {
        EXPECT_EQ(s->Size(), 0u);
        EXPECT_STREQ(s->Data(), "");
    }
    EXPECT_EQ(Bytes(fromText), "ab");
    ExpectTerminated(fromText);
}

// The offset counts from source, so (source, 2, 2) gives "yz". A count of 0 gives the empty text.
TEST(RtStringTest, ConstructionFromBytesKeepsNulsAndRejectsBadSources) {
    const char source[] = "x\0yz";
    RtString all(source, 0, 4);
    EXPECT_EQ(all.Size(), 4u);
    EXPECT_EQ(Bytes(all), std::string("x\0yz", 4));
    ExpectTerminated(all);

    EXPECT_EQ(Bytes(RtString(source, 2, 2)), "yz");
    EXPECT_EQ(Bytes(RtString(source, 1, 0)), "");

    // A null source or a negative offset gives the empty text instead of reading elsewhere.
    for (const RtString& bad :
         {RtString(nullptr, 0, 5), RtString(nullptr, 3, 0), RtString(source + 2, -1, 2)}) {
        EXPECT_EQ(bad.Size(), 0u);
        ExpectTerminated(bad);
    }
}

// Each copy owns its bytes, so changing the original afterwards leaves both the copy and the
// assigned text as they were.
TEST(RtStringTest, CopiesAreDeepAndAssignmentReplacesTheContent) {
    RtString original(std::string("a\0b", 3).data(), 0, 3);
    RtString copy(original);
    EXPECT_NE(copy.Data(), original.Data());
    EXPECT_EQ(Bytes(copy), Bytes(original));

    RtString assigned("old");
    assigned = original;
    EXPECT_NE(assigned.Data(), original.Data());
    EXPECT_EQ(Bytes(assigned), std::string("a\0b", 3));

    original = "changed";
    EXPECT_EQ(Bytes(copy), std::string("a\0b", 3));
    EXPECT_EQ(Bytes(assigned), std::string("a\0b", 3));

    assigned = static_cast<const char*>(nullptr);
    EXPECT_EQ(assigned.Size(), 0u);
    ExpectTerminated(assigned);
}

// Assigning a text to itself must not free the bytes it is copying from.
TEST(RtStringTest, AssigningATextToItselfChangesNothing) {
    RtString text(
        "Ma\xDF"
        "stab");
    RtString& alias = text;
    text = alias;
    EXPECT_EQ(Bytes(text),
              "Ma\xDF"
              "stab");

    // Assigning the own content as C text reads it before the old buffer goes.
    text = text.Data() + 2;
    EXPECT_EQ(Bytes(text),
              "\xDF"
              "stab");
}

// Appending a text to itself doubles it: the 4 bytes "ab\0c" become 8, which holds only if the
// source's size and bytes are read before the buffer grows.
TEST(RtStringTest, AppendAddsAllBytesAlsoToItself) {
    RtString text("ab");
    text.Append(FromBytes(std::string("\0c", 2)));
    EXPECT_EQ(Bytes(text), std::string("ab\0c", 4));
    ExpectTerminated(text);

    text.Append(text);
    EXPECT_EQ(Bytes(text), std::string("ab\0cab\0c", 8));

    text.Append(RtString());
    EXPECT_EQ(text.Size(), 8u);
}

// Length counts every byte, including NULs, so the joined "a\0\0b" has length 4.
TEST(RtStringTest, ConcatJoinsAllBytes) {
    struct Case {
        std::string a, b, joined;
    };
    const Case cases[] = {
        {"", "", ""},
        {"1", "", "1"},
        {"", "km", "km"},
        {"1,", "234", "1,234"},
        {std::string("a\0", 2), std::string("\0b", 2), std::string("a\0\0b", 4)},
    };
    for (const Case& c : cases) {
        const RtString joined = Concat(FromBytes(c.a), FromBytes(c.b));
        EXPECT_EQ(Bytes(joined), c.joined);
        EXPECT_EQ(Length(joined), static_cast<std::int32_t>(c.joined.size()));
        ExpectTerminated(joined);
    }
}

// Any count of 0 or below, INT32_MIN included, gives the empty text rather than an error.
TEST(RtStringTest, RepeatGivesCountCopiesOrNothing) {
    struct Case {
        const char* text;
        std::int32_t count;
        const char* expected;
    };
    const Case cases[] = {
        {"0", 3, "000"},   {"0", 1, "0"}, {"0", 0, ""},         {"0", -1, ""},
        {"ab", 2, "abab"}, {"", 5, ""},   {"x", INT32_MIN, ""},
    };
    for (const Case& c : cases) {
        const RtString repeated = Repeat(c.text, c.count);
        EXPECT_EQ(Bytes(repeated), c.expected) << c.text << " x " << c.count;
        ExpectTerminated(repeated);
    }
}

// Trim returns a new text and leaves its argument alone. It drops tab, space, LF, CR and NUL at
// either end. Blanks between other bytes stay.
TEST(RtStringTest, TrimDropsBlanksAndNulsAtBothEndsOnly) {
    struct Case {
        std::string text, trimmed;
    };
    const Case cases[] = {
        {" \t12\r\n", "12"},
        {"   ", ""},
        {"", ""},
        {"x", "x"},
        {"12 m", "12 m"},
        {std::string("\0 a \0b\n\0", 8), std::string("a \0b", 4)},
        {"\v12\f", "\v12\f"},  // only tab, space, LF, CR and NUL count
        {"\xA0"
         "1\xA0",
         "\xA0"
         "1\xA0"},
    };
    for (const Case& c : cases) {
        const RtString original = FromBytes(c.text);
        const RtString trimmed = Trim(original);
        EXPECT_EQ(Bytes(trimmed), c.trimmed);
        EXPECT_EQ(Bytes(original), c.text);  // the argument is left alone
        ExpectTerminated(trimmed);
    }
}

// Equality stops at the first NUL on either side, so "ab\0x" equals "ab\0y", and "ab" equals
// "ab\0y". Before that point, bytes compare exactly, with no case folding.
TEST(RtStringTest, ComparisonIsByteWiseAndEndsAtTheFirstNul) {
    struct Case {
        std::string a, b;
        bool equal;
    };
    const Case cases[] = {
        {"abc", "abc", true},
        {"abc", "ABC", false},
        {"abc", "abd", false},
        {"abc", "ab", false},
        {"", "", true},
        {"", "0", false},
        {std::string("ab\0x", 4), std::string("ab\0y", 4), true},
        {"ab", std::string("ab\0y", 4), true},
        {"\xE4", "\xC4", false},
        {"\xFF", "\x7F", false},
    };
    for (const Case& c : cases) {
        const RtString a = FromBytes(c.a);
        const RtString b = FromBytes(c.b);
        EXPECT_EQ(a == b, c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(a != b, !c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(b == a, c.equal) << c.b << " / " << c.a;
    }
}

TEST(RtStringDeathTest, ATextLongerThanTheLimitEndsTheProcess) {
    // The threadsafe style runs the dying statement in a freshly started copy of the test program
    // instead of a fork of this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 2 x 2^30 bytes: one more than a text can hold; refused before anything is allocated.
    EXPECT_DEATH(Repeat("ab", 0x40000000), "");
}

}  // namespace
