#pragma once
// A cell of a texture in texture space (0..1): the four corners top-left
// (u1, v1), top-right (u2, v1), bottom-left (u1, v2) and bottom-right (u2, v2).
// Also the readers of ".tuv" cell files.

#include <cstddef>
#include <vector>

struct TexRect
{
    float u1 = 0, v1 = 0; // top-left
    float u2 = 1, v2 = 0; // top-right
    float u3 = 0, v3 = 1; // bottom-left
    float u4 = 1, v4 = 1; // bottom-right

    // The rectangle (left, top) to (right, bottom) with its corners in the order above.
    void Set(float left, float top, float right, float bottom);
    // Cell i of a grid of cells cellU x cellV over totalU x totalV, counted row by row; true
    // when i is inside the grid, else the rectangle becomes (0, 0)-(totalU, totalV) and false.
    bool SetGridCell(int i, float cellU, float cellV, float totalU, float totalV);
};

// Reads the cells of a ".tuv" file held in memory ("TUVTXT" text or "TUVBIN" binary form);
// false for another first word, a malformed line or a count the data cannot hold. The
// array is resized to the count only when it is above 0.
bool ParseTUV(std::vector<TexRect>& cells, const char* data, size_t size);
// Reads a ".tuv" file through the virtual file system; false, with "LoadTUV error: cant open
// file %s\n" when it cannot be opened, or as ParseTUV.
bool LoadTUV(std::vector<TexRect>& cells, const char* path);
