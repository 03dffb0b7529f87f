#pragma once
// An object with a destructor for native functions to hold while a script error
// passes through them: counts the live ones and the destructions.

inline int g_guardsAlive = 0;
inline int g_guardsDestroyed = 0;

struct Guard
{
    Guard() { ++g_guardsAlive; }
    ~Guard()
    {
        --g_guardsAlive;
        ++g_guardsDestroyed;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};
