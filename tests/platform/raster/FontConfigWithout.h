// A fontconfig configuration of this system's fonts with some faces rejected, in a private folder: a
// process that loads it (FONTCONFIG_FILE) sees a system where those faces are not installed.
#pragma once

#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace ostrel::test {

// What a configuration rejects, as the body of fontconfig's <rejectfont> element.
constexpr const char* kRejectDejaVuSans =
    "<pattern><patelt name=\"family\"><string>DejaVu Sans</string></patelt></pattern>";
constexpr const char* kRejectDejaVuSansBold =
    "<pattern><patelt name=\"family\"><string>DejaVu Sans</string></patelt>"
    "<patelt name=\"weight\"><const>bold</const></patelt></pattern>";
constexpr const char* kRejectEveryFont = "<glob>*</glob>";
constexpr const char* kRejectNothing = "<glob>/no/such/font/folder/*</glob>";

class FontConfigWithout {
public:
    explicit FontConfigWithout(const std::string& rejected) : mFolder("fontconfig")
    {
        // The system's own configuration, where Debian keeps it, then the faces taken out of it.
        std::ofstream(File()) << "<?xml version=\"1.0\"?>\n"
                                 "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                 "<fontconfig>\n"
                                 "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                                 "  <selectfont><rejectfont>"
                              << rejected << "</rejectfont></selectfont>\n"
                              << "</fontconfig>\n";
    }

    std::string File() const { return mFolder.File("fonts.conf"); }

private:
    TempDir mFolder;
};

} // namespace ostrel::test
