#pragma once

#include "core/ByteBuffer.h"
#include "core/VFS.h"
#include "engine/TexRect.h"
#include "gui/GUITexture.h"
#include "gui/GUITextureRect.h"
#include "platform/d3dx/D3DX9.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The built demo tree holds the picture an interface asks for: the DDS of the first part has the
// given size, and its coordinate file holds the part's cell.
inline void ExpectDemoPicture(VFS& vfs, const GUITextureRect& picture, uint32_t size)
{
    const GUITexture* texture = picture.GetPart(0).GetTexture();
    ASSERT_NE(texture, nullptr);
    ByteBuffer bytes;
    ASSERT_TRUE(vfs.ReadWholeFile(
        ("DATA\\TEXTURE\\" + std::string(texture->GetTextureFile().c_str())).c_str(), bytes))
        << texture->GetTextureFile().c_str();
    D3DXIMAGE_INFO info;
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(bytes.GetData(), static_cast<UINT>(bytes.GetSize()), &info),
              D3D_OK);
    EXPECT_EQ(info.Width, size);
    EXPECT_EQ(info.Height, size);
    std::vector<TexRect> cells;
    ASSERT_TRUE(LoadTUV(cells, ("DATA\\TEXTURE\\" + std::string(texture->GetCoordFile().c_str())).c_str()));
    EXPECT_LT(static_cast<size_t>(picture.GetPartCell(0)), cells.size());
}
