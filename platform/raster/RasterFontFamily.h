// Font families and their files: the families drawn with one named font, and fontconfig's search.
#pragma once

#include <string>

// A family that texts name and that is drawn with one installed font, whatever fontconfig would
// substitute for the name: the editor's images and screenshots were drawn with that font, so its
// texts look the same on every system that has it.
struct RasterFontFamily {
    const char* named;   // the family texts ask for
    const char* font;    // the family of the font drawn
    const char* package; // the Debian package that installs that font
};

// One row per family drawn with a named font.
inline constexpr RasterFontFamily kRasterFontFamilies[] = {
    {"Verdana", "DejaVu Sans", "fonts-dejavu-core"},
};

// A face's file as fontconfig lists it.
struct RasterFontFile {
    std::string path;
    int index = 0;      // the face within the file
    std::string family; // the face's first family name
};

// The row of a family name, compared as fontconfig does (case ignored); null for a name that no row
// has, or null.
const RasterFontFamily* RasterFindFontFamily(const char* named);

// The file of the row's font in the style nearest the weight (1..1000: below 600 regular, from it
// bold) and slant, of normal width. False when fontconfig lists no face of that family and style;
// the file is then left unchanged.
bool RasterFindNamedFont(const RasterFontFamily& family, int weight, bool italic, RasterFontFile* file);

// The scalable face fontconfig finds nearest the family name (empty: the default sans-serif face),
// weight (1..1000) and slant, whatever its family. False when there is none; the file is then left
// unchanged.
bool RasterFindNearestFont(const std::string& family, int weight, bool italic, RasterFontFile* file);

// "the font DejaVu Sans (bold) is not installed (Debian package fonts-dejavu-core)", for messages of
// a named font that RasterFindNamedFont did not find.
std::string RasterMissingFontText(const RasterFontFamily& family, int weight, bool italic);
