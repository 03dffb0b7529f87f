#pragma once
// The errors the demo mission's log may hold at its end.

#include <sstream>
#include <string>
#include <vector>

// When the raiders' leader dies before his wingmen, each wingman left asks once for his place in
// the formation before the flight elects its next leader at its next update, and that is logged.
inline constexpr const char* kLeaderlessLine =
    "(ERROR) FlightAIControl(flight=R1)::WhereIsMyPosition(raider_a) - нет лидера в звене!";

// The log's "(ERROR)" lines but the raiders' leaderless one.
inline std::vector<std::string> ErrorsButTheLeaderless(const std::string& log)
{
    std::vector<std::string> errors;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("(ERROR)") != std::string::npos && line != kLeaderlessLine)
            errors.push_back(line);
    return errors;
}
