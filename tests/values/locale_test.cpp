// Every values test runs under the locale the runtime selects at start-up: "English" on
// Windows (its C runtime then reads and writes "." as the decimal point), the "C" locale
// natively. The runtime also copies the locale's decimal point for RealToText.
#include <clocale>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "runtime/values/number_text.h"

namespace {

class RuntimeLocale : public ::testing::Environment {
  public:
    void SetUp() override {
#ifdef _WIN32
        selected_ = std::setlocale(LC_ALL, "English") != nullptr;
#else
        selected_ = std::setlocale(LC_ALL, "C") != nullptr;
#endif
        SetDecimalPoint(std::localeconv()->decimal_point);
    }
    static bool selected_;
};
bool RuntimeLocale::selected_ = false;

[[maybe_unused]] ::testing::Environment* const g_locale =
    ::testing::AddGlobalTestEnvironment(new RuntimeLocale);

TEST(RuntimeLocaleTest, LocaleIsSelectedAndItsDecimalPointIsPoint) {
    ASSERT_TRUE(RuntimeLocale::selected_);
#ifdef _WIN32
    EXPECT_EQ(std::strncmp(std::setlocale(LC_ALL, nullptr), "English", 7), 0)
        << std::setlocale(LC_ALL, nullptr);
#endif
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    // The C library's own reading: a comma ends the number.
    EXPECT_EQ(std::strtod("1,5", nullptr), 1.0);
    EXPECT_EQ(std::strtod("1.5", nullptr), 1.5);
}

}  // namespace
