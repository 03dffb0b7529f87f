/*
 * Checks streams that read and write through a File, opened either by path or from a file object
 * handed over by the caller. A record written by path is compared byte for byte with the file in
 * the mounted folder, then read back in the same order. Streams with no file behind them, and
 * files too short for the value asked, must fail without changing the caller's variables.
 */
#include "core/FileStream.h"
#include "core/MemoryFile.h"
#include "core/MountedFolder.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace
{
using StreamFileTest = MountedRootTest;

TEST_F(StreamFileTest, RecordsRoundTripThroughTheFileSystem)
{
    ASSERT_TRUE(m_vfs.MakeDir("Save"));
    {
        // The inner scope destroys the output stream before the file is examined or opened again.
        FileStreamOut out("Save\\slot.sav");
        ASSERT_TRUE(out.IsOpen());
        EXPECT_TRUE(out.WriteInt32(INT32_MIN));
        EXPECT_TRUE(out.WriteString(String("abc")));
        EXPECT_TRUE(out.WriteFloat(-1.5f));
    }
    // The length is explicit because the record holds zero bytes: 4 for the integer, 4 + 3 for the
    // string, 4 for the float (0xBFC00000). The literal is split because a, b and c would continue
    // the hex escape.
    EXPECT_EQ(m_folder.ReadFile("Save/slot.sav"), std::string("\x00\x00\x00\x80\x03\x00\x00\x00"
                                                              "abc\x00\x00\xC0\xBF",
                                                              15));

    // Other case and the other slash than when writing, yet the same file.
    FileStreamIn in("save/SLOT.sav");
    ASSERT_TRUE(in.IsOpen());
    EXPECT_EQ(in.Size(), 15);
    int32_t i = 0;
    String text;
    float f = 0;
    ASSERT_TRUE(in.ReadInt32(i));
    EXPECT_EQ(in.Tell(), 4);
    EXPECT_EQ(in.BytesLeft(), 11);
    ASSERT_TRUE(in.ReadString(text));
    ASSERT_TRUE(in.ReadFloat(f));
    EXPECT_EQ(i, INT32_MIN);
    EXPECT_TRUE(text == "abc");
    EXPECT_EQ(f, -1.5f);
    EXPECT_EQ(in.Size(), 15); // the whole file, not what is left
    EXPECT_FALSE(in.ReadInt32(i));
}

TEST_F(StreamFileTest, StreamsWithoutAFileFailEverything)
{
    FileStreamIn missing("no/such.sav");
    FileStreamIn none(std::unique_ptr<File>{});
    for (FileStreamIn* in : {&missing, &none})
    {
        unsigned char byte = 0;
        String text("kept");
        EXPECT_FALSE(in->IsOpen());
        EXPECT_FALSE(in->Read(&byte, 1));
        // Without a file even a zero-byte read fails, whereas an open MemoryStream accepts one.
        EXPECT_FALSE(in->Read(&byte, 0));
        EXPECT_FALSE(in->ReadString(text));
        EXPECT_TRUE(text == "kept");
        EXPECT_EQ(in->Tell(), 0);
        EXPECT_EQ(in->Size(), 0);
        EXPECT_EQ(in->BytesLeft(), 0);
    }
    FileStreamOut refused("no/such/folder/x.sav");
    FileStreamOut noFile(std::unique_ptr<File>{});
    for (FileStreamOut* out : {&refused, &noFile})
    {
        EXPECT_FALSE(out->IsOpen());
        EXPECT_FALSE(out->WriteInt32(1));
        EXPECT_FALSE(out->Write("", 0));
    }
}

TEST_F(StreamFileTest, HandedOverFileIsReadAndLengthsAreCheckedAgainstWhatIsLeft)
{
    std::string bytes("\x05\x00\x00\x00hello\xE8\x03\x00\x00"
                      "abc",
                      16);
    auto file = std::make_unique<MemoryFile>();
    ASSERT_TRUE(file->OpenBuffer(bytes.data(), static_cast<int32_t>(bytes.size()), kFileRead));

    FileStreamIn in(std::move(file));
    String text;
    ASSERT_TRUE(in.ReadString(text));
    EXPECT_TRUE(text == "hello");
    EXPECT_EQ(in.BytesLeft(), 7);
    // A length of 1000 with three bytes left is refused before anything is allocated.
    String kept("kept");
    EXPECT_FALSE(in.ReadString(kept));
    EXPECT_TRUE(kept == "kept");
    // The refused length itself stays consumed: 7 - 4 leaves 3.
    EXPECT_EQ(in.BytesLeft(), 3);
}

TEST_F(StreamFileTest, ShortFileReadFails)
{
    m_folder.WriteFile("short.bin", std::string("\x01\x02\x03", 3));
    FileStreamIn in("short.bin");
    ASSERT_TRUE(in.IsOpen());
    int32_t value = 99;
    EXPECT_FALSE(in.ReadInt32(value));
    EXPECT_EQ(value, 99);
}
} // namespace
