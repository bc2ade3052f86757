#pragma once
// Shared pieces of the path tests: texts in UTF-8 for readable failures, and a
// fixture that puts a fixed volume list in place of the system's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MoxFileRef.h"
#include "MoxSeams.h"

inline ucstring U8(const std::string& text)
{
    return ucstringFromUTF8String(text, false);
}

inline std::string utf8(const ucstring& text)
{
    return ucstringToUTF8String(text);
}

// Items joined by "|", so a whole list compares (and prints) as one text.
inline std::string joined(const ucstringlist& items)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += "|";
        out += utf8(items[i]);
    }
    return out;
}

inline ucstringlist listOf(const std::vector<std::string>& items)
{
    ucstringlist out;
    for (const std::string& item : items)
        out.push_back(U8(item));
    return out;
}

inline MoxFileRef refWithItems(const std::vector<std::string>& items, const std::string& protocol = "")
{
    MoxFileRef ref;
    ref.mutablePathList() = listOf(items);
    ref.mutableProtocol() = U8(protocol);
    ref.setDefined(true);
    return ref;
}

// A start-up volume Boot (listed first and again among the volumes, with an
// empty mount path), Data at /Volumes/Data and "My Disk" at /Volumes/MyDisk.
class InjectedVolumesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setMoxVolumeSource([this](ucstringlist* out) -> short {
            ++enumerations;
            if (failEnumeration)
                return 0;
            if (out)
                *out = listOf(volumes);
            return static_cast<short>(volumes.size() - 1);
        });
    }
    void TearDown() override
    {
        setMoxVolumeSource(nullptr);
        setMoxRelativePathAnchors(nullptr, nullptr);
    }

    std::vector<std::string> volumes{"Boot=", "Boot=", "Data=/Volumes/Data", "My Disk=/Volumes/MyDisk",
                                     "Caf\xC3\xA9=/Volumes/Cafe"};
    int enumerations = 0;
    bool failEnumeration = false;
};
