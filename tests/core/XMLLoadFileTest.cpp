/*
 * Checks how XMLDocument::LoadFile finds a file through the mounted file system, which error it
 * leaves when it fails, and what a second load does to the result of the first. The fixture writes
 * a handful of sample files, and each test loads some of them into documents of its own.
 */
#include "core/MountedFolder.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
// A program folder mounted as the root's file system.
class XMLLoadFileTest : public MountedRootTest
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder.Path() / "DATA" / "XML");
        m_folder.WriteFile("DATA/XML/ships.xml",
                           "<?xml version='1.0'?>\r\n<Ships><Ship Name='Hawk'/></Ships>\r\n");
        m_folder.WriteFile("DATA/XML/other.xml", "<Other/>");
        m_folder.WriteFile("DATA/XML/empty.xml", "");
        m_folder.WriteFile("DATA/XML/blank.xml", " \r\n\t\r\n");
        m_folder.WriteFile("DATA/XML/broken.xml", "<Ships><Ship></Ships>");
        // The length is needed because a string made from the bare literal would stop at the NUL:
        // 4 + 1 + 4 = 9 bytes.
        m_folder.WriteFile("DATA/XML/nul.xml", std::string("<a/>\0<b/>", 9));
        // The base mounts the folder last, so the files already exist when the file system first
        // sees it.
        MountedRootTest::SetUp();
    }
};

TEST_F(XMLLoadFileTest, LoadsThroughTheFileSystemInAnySpelling)
{
    XML::XMLDocument document;
    ASSERT_TRUE(document.LoadFile("data\\xml\\SHIPS.xml"));
    EXPECT_EQ(document.GetError(), 0);
    // The document's value is the name as passed in, not the spelling on disk.
    EXPECT_STREQ(document.GetValue().c_str(), "data\\xml\\SHIPS.xml");
    // The declaration and Ships. The line ends between and after them make no nodes.
    ASSERT_EQ(document.GetChildCount(), 2);
    // The false asks for a search without regard to case, so "ships" finds Ships.
    const XML::XMLElement* ship = document.FindChildElement("ships", false)->FirstChildElement();
    ASSERT_NE(ship, nullptr);
    EXPECT_STREQ(ship->FindAttribute("name", false)->GetValue().c_str(), "Hawk");
}

TEST_F(XMLLoadFileTest, FilesThatCannotBeReadGiveError2)
{
    // A missing file and the name of a folder end in the same error, so callers cannot tell them
    // apart by number.
    for (const char* name : {"DATA/XML/missing.xml", "DATA/XML/empty.xml", "", "DATA/XML"})
    {
        SCOPED_TRACE(name);
        XML::XMLDocument document;
        EXPECT_FALSE(document.LoadFile(name));
        EXPECT_EQ(document.GetError(), 2);
        EXPECT_STREQ(document.GetErrorText(), "Failed to open file");
    }
    // LoadFile without an argument uses the document's own name, and this one was never given any.
    XML::XMLDocument unnamed;
    EXPECT_FALSE(unnamed.LoadFile());
    EXPECT_EQ(unnamed.GetError(), 2);
}

TEST_F(XMLLoadFileTest, WhitespaceOnlyFileLoadsEmpty)
{
    XML::XMLDocument document;
    EXPECT_TRUE(document.LoadFile("DATA/XML/blank.xml"));
    EXPECT_EQ(document.GetChildCount(), 0);
}

TEST_F(XMLLoadFileTest, TextEndsAtTheFirstNul)
{
    XML::XMLDocument document;
    EXPECT_TRUE(document.LoadFile("DATA/XML/nul.xml"));
    // Only the element before the NUL counts. The second one lies behind it.
    EXPECT_EQ(document.GetChildCount(), 1);
}

TEST_F(XMLLoadFileTest, ReloadReplacesTheTreeAndTheError)
{
    XML::XMLDocument document("DATA/XML/broken.xml");
    // Loads the name given to the constructor. Error 9 is the end tag error: Ships is closed while
    // Ship is still open.
    EXPECT_FALSE(document.LoadFile());
    EXPECT_EQ(document.GetError(), 9);
    ASSERT_TRUE(document.LoadFile("DATA/XML/other.xml"));
    EXPECT_EQ(document.GetError(), 0);
    // Nothing of the broken Ships tree may be left beside the new root.
    ASSERT_EQ(document.GetChildCount(), 1);
    EXPECT_STREQ(document.FirstChildElement()->GetName().c_str(), "Other");
    // The new name is remembered.
    ASSERT_TRUE(document.LoadFile());
    // Still 1, since loading again replaces the children and does not append to them.
    EXPECT_EQ(document.GetChildCount(), 1);
}
} // namespace
