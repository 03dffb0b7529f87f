#pragma once
// What the demo mission's log must not hold at its end: an error or a script's error.

#include <sstream>
#include <string>
#include <vector>

// The log's "(ERROR)" and "[ScriptError]" lines.
inline std::vector<std::string> FaultLines(const std::string& log)
{
    std::vector<std::string> faults;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("(ERROR)") != std::string::npos || line.find("[ScriptError]") != std::string::npos)
            faults.push_back(line);
    return faults;
}
