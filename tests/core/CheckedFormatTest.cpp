// Localised formats are filled only when their conversions take exactly the
// given arguments; any other text is shown as it is, followed by the arguments,
// and its key is logged once.
#include "core/CheckedFormat.h"

#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Formatted(const char* format, std::initializer_list<FormatArg> args)
{
    return FormatLocalised("#TEST_Format", format, args).c_str();
}

TEST(CheckedFormatTest, AFormatIsFilledOnlyWhenItsConversionsTakeTheArguments)
{
    const struct
    {
        const char* format;
        std::initializer_list<FormatArg> args;
        const char* shown;
    } cases[] = {
        {"Assign %s", {"Leader"}, "Assign Leader"},
        {"100%% %s", {"sure"}, "100% sure"},
        {"no conversion", {}, "no conversion"},
        {"%d/%d %s %s", {150, 200, "a", "b"}, "150/200 a b"},
        {"[%-5s]|%05.1f|%x", {"ab", 2.25, 255}, "[ab   ]|002.2|ff"},
        {"%+d %u", {7, 3}, "+7 3"},
        // Falls back: a conversion of another kind, one too many or too few, or one the formatter
        // does not take.
        {"Assign %d", {"Leader"}, "Assign %d Leader"},
        {"%s %s", {"one"}, "%s %s one"},
        {"Assign", {"Leader"}, "Assign Leader"},
        {"%s%n", {"x"}, "%s%n x"},
        {"%p", {"x"}, "%p x"},
        {"%ls", {"x"}, "%ls x"},
        {"%*s", {"x"}, "%*s x"},
        {"%1$s", {"x"}, "%1$s x"},
        {"%100s", {"x"}, "%100s x"},
        {"%.100f", {1.5}, "%.100f 1.5"},
        {"ends in %", {}, "ends in %"},
        {"%5%", {}, "%5%"},
        {"%f", {3}, "%f 3"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Formatted(row.format, row.args), row.shown) << row.format;
}

class CheckedFormatLogTest : public LogCaptureTest
{
};

TEST_F(CheckedFormatLogTest, AFailingKeyIsLoggedOnce)
{
    for (int i = 0; i < 3; ++i)
        FormatLocalised("#TEST_LoggedOnce", "%d", {"text"});
    FormatLocalised("#TEST_Fine", "%s", {"text"});
    const std::string log = LoggedText();
    const std::string line = "Localised format #TEST_LoggedOnce does not take its arguments";
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("#TEST_Fine"), std::string::npos) << log;
}
} // namespace
