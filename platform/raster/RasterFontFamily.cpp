// Font files through fontconfig: a named font's face checked to be of that family and style, or
// fontconfig's nearest face for any other family.
#include "platform/raster/RasterFontFamily.h"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <utility>

namespace {

// The OpenType weight from which a named font is drawn bold, and the weights of its two styles.
constexpr int kBoldFrom = 600;
constexpr int kRegularWeight = 400;
constexpr int kBoldWeight = 700;

// fontconfig's configuration is loaded on first use; that, and every match, is made one at a time.
std::mutex& MatchLock()
{
    static std::mutex lock;
    return lock;
}

bool SameName(const char* a, const char* b)
{
    return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(a), reinterpret_cast<const FcChar8*>(b)) == 0;
}

// One value of the match, or the fallback where it has none.
int IntegerOf(FcPattern* match, const char* object, int fallback)
{
    int value = fallback;
    return FcPatternGetInteger(match, object, 0, &value) == FcResultMatch ? value : fallback;
}

// Whether the family lists the face at the path and index in that weight, slant and normal width as
// its own: a match's values can be fontconfig's synthetic ones (a regular face to be emboldened or
// slanted for the style asked), and its family the nearest one installed.
bool IsOwnFace(const char* family, int weight, bool italic, const std::string& path, int index)
{
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_SLANT, FC_WIDTH, nullptr);
    FcFontSet* faces = nullptr;
    if (pattern && objects) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
        std::lock_guard<std::mutex> hold(MatchLock());
        faces = FcFontList(nullptr, pattern, objects);
    }
    bool own = false;
    for (int i = 0; faces && i < faces->nfont && !own; ++i) {
        FcPattern* face = faces->fonts[i];
        FcChar8* file = nullptr;
        own = FcPatternGetString(face, FC_FILE, 0, &file) == FcResultMatch &&
              path == reinterpret_cast<const char*>(file) && IntegerOf(face, FC_INDEX, 0) == index &&
              (IntegerOf(face, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN) == italic &&
              IntegerOf(face, FC_WIDTH, FC_WIDTH_NORMAL) == FC_WIDTH_NORMAL;
    }
    if (faces) {
        FcFontSetDestroy(faces);
    }
    if (objects) {
        FcObjectSetDestroy(objects);
    }
    if (pattern) {
        FcPatternDestroy(pattern);
    }
    return own;
}

// fontconfig's best scalable face for the family, weight and slant, as it would be rendered; null when
// there is none. The caller destroys the match.
FcPattern* BestMatch(const char* family, int weight, bool italic)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) {
        return nullptr;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPattern* match = nullptr;
    std::lock_guard<std::mutex> hold(MatchLock());
    if (FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        match = FcFontMatch(nullptr, pattern, &result);
    }
    FcPatternDestroy(pattern);
    return match;
}

// The match's file; false, with the file unchanged, when it names none.
bool FileOf(FcPattern* match, RasterFontFile* file)
{
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) != FcResultMatch || !path) {
        return false;
    }
    FcChar8* family = nullptr;
    file->path = reinterpret_cast<const char*>(path);
    file->index = IntegerOf(match, FC_INDEX, 0);
    const bool named = FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family;
    file->family = named ? reinterpret_cast<const char*>(family) : "";
    return true;
}

} // namespace

// fontconfig loses a few hundred bytes for good while it parses its configuration files; a
// program that uses the font layer under LeakSanitizer would otherwise fail at exit for it. Weak,
// so that a program with its own list keeps it.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

const RasterFontFamily* RasterFindFontFamily(const char* named)
{
    if (!named) {
        return nullptr;
    }
    for (const RasterFontFamily& family : kRasterFontFamilies) {
        if (SameName(family.named, named)) {
            return &family;
        }
    }
    return nullptr;
}

bool RasterFindNamedFont(const RasterFontFamily& family, int weight, bool italic, RasterFontFile* file)
{
    const int styleWeight = weight >= kBoldFrom ? kBoldWeight : kRegularWeight;
    FcPattern* match = BestMatch(family.font, styleWeight, italic);
    if (!match) {
        return false;
    }
    // fontconfig answers its nearest face whatever is installed: only the font's own face will do.
    RasterFontFile found;
    const bool own =
        FileOf(match, &found) && IsOwnFace(family.font, styleWeight, italic, found.path, found.index);
    if (own) {
        *file = std::move(found);
    }
    FcPatternDestroy(match);
    return own;
}

bool RasterFindNearestFont(const std::string& family, int weight, bool italic, RasterFontFile* file)
{
    FcPattern* match = BestMatch(family.empty() ? "sans-serif" : family.c_str(), weight, italic);
    if (!match) {
        return false;
    }
    const bool found = FileOf(match, file);
    FcPatternDestroy(match);
    return found;
}

std::string RasterMissingFontText(const RasterFontFamily& family, int weight, bool italic)
{
    const bool bold = weight >= kBoldFrom;
    const char* style = bold && italic ? " (bold italic)" : bold ? " (bold)" : italic ? " (italic)" : "";
    return std::string("the font ") + family.font + style + " is not installed (Debian package " +
           family.package + ")";
}
