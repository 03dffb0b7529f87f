#pragma once
// For one pixel format, the formats to try in its place: upward (same or higher
// precision) and downward (same or lower), each starting with the format itself.

#include <vector>

class FormatAlternatives
{
public:
    // Fills both lists for the code; false (and the code stays -1) outside 0-15.
    bool Build(int code);
    int GetCode() const { return m_code; }
    const std::vector<int>& GetUpward() const { return m_upward; }
    const std::vector<int>& GetDownward() const { return m_downward; }

private:
    int m_code = -1;
    std::vector<int> m_upward;
    std::vector<int> m_downward;
};
