#include <gtest/gtest.h>

#include <string>

#include "platform/OpenDocument.h"

// What the desktop's opener is handed: a file as a file address, a web address as it is.
TEST(OpenDocument, HandsFilesAsFileAddressesAndWebAddressesAsThemselves)
{
    struct Case {
        const char* target;
        const char* handedOver;
    };
    const Case cases[] = {
        {"/home/clinic/VelmorinExchange/SettingsReport.txt",
         "file:///home/clinic/VelmorinExchange/SettingsReport.txt"},
        {"/home/clinic/a b#1.pdf", "file:///home/clinic/a%20b%231.pdf"},
        {"https://www.example.org/de/index.html", "https://www.example.org/de/index.html"},
        {"HTTP://www.example.org/", "http://www.example.org/"},
        // A name that starts like an option stays a file address.
        {"/tmp/--help", "file:///tmp/--help"},
    };
    const bool wasRecording = platform::IsRecordingOpenedDocuments();
    platform::RecordOpenedDocuments(true);
    platform::TakeOpenedDocuments();
    for (const Case& c : cases) {
        EXPECT_TRUE(platform::OpenDocument(c.target, "/tmp"));
        const auto opened = platform::TakeOpenedDocuments();
        ASSERT_EQ(opened.size(), 1u) << c.target;
        EXPECT_EQ(opened[0].path, c.target);
        EXPECT_EQ(opened[0].workingFolder, "/tmp");
        EXPECT_EQ(opened[0].url, c.handedOver) << c.target;
    }
    platform::RecordOpenedDocuments(wasRecording);
}
