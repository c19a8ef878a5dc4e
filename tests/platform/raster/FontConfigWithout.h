// A fontconfig configuration of this system's DejaVu fonts alone, with some faces rejected, in a private
// folder: a process that loads it (FONTCONFIG_FILE) sees a system where those faces are not installed
// and no other font is, whatever else the machine has.
#pragma once

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/TempDir.h"

namespace ostrel::test {

// What a configuration rejects, as the body of fontconfig's <rejectfont> element.
constexpr const char* kRejectDejaVuSans =
    "<pattern><patelt name=\"family\"><string>DejaVu Sans</string></patelt></pattern>";
constexpr const char* kRejectDejaVuSansBold =
    "<pattern><patelt name=\"family\"><string>DejaVu Sans</string></patelt>"
    "<patelt name=\"weight\"><const>bold</const></patelt></pattern>";
// A pattern of no property matches every font.
constexpr const char* kRejectEveryFont = "<pattern></pattern>";
constexpr const char* kRejectNothing = "<glob>/no/such/font/folder/*</glob>";

class FontConfigWithout {
public:
    // The configuration fontconfig itself loads here (FONTCONFIG_FILE, else the system's), its rules
    // and folders, with every font file but the DejaVu families' taken out, then the rejected faces:
    // which font is nearest to one missing then depends on the DejaVu fonts alone, not on the Noto or
    // Liberation fonts a desktop has too.
    explicit FontConfigWithout(const std::string& rejected) : mFolder("fontconfig")
    {
        std::ofstream(File()) << "<?xml version=\"1.0\"?>\n"
                                 "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                 "<fontconfig>\n"
                                 "  <include ignore_missing=\"yes\">"
                              << Escaped(LoadedConfiguration()) << "</include>\n"
                              << "  <selectfont>\n    <acceptfont>" << DejaVuGlobs() << "</acceptfont>\n"
                              << "    <rejectfont><glob>*</glob>" << rejected << "</rejectfont>\n"
                              << "  </selectfont>\n"
                              << "</fontconfig>\n";
    }

    std::string File() const { return mFolder.File("fonts.conf"); }

private:
    static std::string LoadedConfiguration()
    {
        FcChar8* named = FcConfigGetFilename(nullptr, nullptr);
        const std::string file = named ? reinterpret_cast<const char*>(named) : "/etc/fonts/fonts.conf";
        FcStrFree(named);
        return file;
    }

    // The files of every family named DejaVu that fontconfig lists, and the folders that lead to
    // them: a folder that a glob rejects is not searched.
    static std::string DejaVuGlobs()
    {
        std::set<std::string> accepted;
        FcPattern* any = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, nullptr);
        FcFontSet* fonts = any && objects ? FcFontList(nullptr, any, objects) : nullptr;
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            FcChar8* file = nullptr;
            if (IsDejaVu(fonts->fonts[i]) &&
                FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
                for (std::filesystem::path p = reinterpret_cast<const char*>(file); p != p.parent_path();
                     p = p.parent_path()) {
                    accepted.insert(p.string());
                }
            }
        }
        if (fonts) {
            FcFontSetDestroy(fonts);
        }
        if (objects) {
            FcObjectSetDestroy(objects);
        }
        if (any) {
            FcPatternDestroy(any);
        }
        std::string globs;
        for (const std::string& path : accepted) {
            globs += "<glob>" + Escaped(path) + "</glob>";
        }
        return globs;
    }

    static bool IsDejaVu(FcPattern* font)
    {
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            if (std::string(reinterpret_cast<const char*>(family)).starts_with("DejaVu")) {
                return true;
            }
        }
        return false;
    }

    // Text as XML character data.
    static std::string Escaped(const std::string& text)
    {
        std::string escaped;
        for (const char c : text) {
            escaped += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
        }
        return escaped;
    }

    TempDir mFolder;
};

} // namespace ostrel::test
