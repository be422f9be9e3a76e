// The summary rows every benchmark program prints beside its own output: one
// tab-separated line per figure, starting with "@row", which run.sh gathers
// into the final table.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace bench
{

// 1234567.8 -> "1,234,568" (decimals = 0), 12.345 -> "12.35" (decimals = 2).
inline std::string number(double value, int decimals)
{
    char digits[64];
    const int length = std::snprintf(digits, sizeof digits, "%.*f", decimals, value);
    int whole = 0;
    while (whole < length && digits[whole] != '.')
        ++whole;
    const int first = digits[0] == '-' ? 1 : 0;
    std::string text;
    for (int i = 0; i < length; ++i) {
        text += digits[i];
        const int left = whole - 1 - i; // digits still to come before the point
        if (i >= first && left > 0 && left % 3 == 0)
            text += ',';
    }
    return text;
}

enum class Better { Lower, Higher };

// A figure with a goal. `ours` and `baseline` are shown with their unit;
// the ratio is ours / baseline unless it is given (as for paired runs).
inline void printRow(const std::string &figure, double ours, double baseline,
                     const std::string &unit, int decimals, Better better, double goal,
                     bool goalIsRatio, const std::string &baselineName,
                     std::optional<double> givenRatio = std::nullopt)
{
    const double ratio = givenRatio.value_or(ours / baseline);
    const double judged = goalIsRatio ? ratio : ours;
    const bool met = better == Better::Lower ? judged <= goal : judged >= goal;
    const std::string sign = better == Better::Lower ? "<= " : ">= ";
    const std::string goalText =
        goalIsRatio ? sign + number(goal, 2) + "x" : sign + number(goal, 0) + " " + unit;
    std::printf("@row\t%s\t%s %s\t%s %s (%s)\t%sx\t%s\t%s\n", figure.c_str(),
                number(ours, decimals).c_str(), unit.c_str(), number(baseline, decimals).c_str(),
                unit.c_str(), baselineName.c_str(), number(ratio, 2).c_str(), goalText.c_str(),
                met ? "met" : "MISSED");
    std::fflush(stdout);
}

// A figure shown for information, without a goal.
inline void printInfo(const std::string &figure, double ours, double baseline,
                      const std::string &unit, int decimals, const std::string &baselineName)
{
    std::printf("@row\t%s\t%s %s\t%s %s (%s)\t%sx\t-\t-\n", figure.c_str(),
                number(ours, decimals).c_str(), unit.c_str(), number(baseline, decimals).c_str(),
                unit.c_str(), baselineName.c_str(), number(ours / baseline, 2).c_str());
    std::fflush(stdout);
}

} // namespace bench
