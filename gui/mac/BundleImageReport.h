// What the editor lacks of its images in the plug-in bundle, and why: the lines said on standard error
// as the editor opens, each cause once in the process.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class BundleImageReport {
public:
    // One reason for images missing, with the line that says it.
    struct Cause {
        std::string key; // the same for the same cause, whatever the images and counts
        std::string line;
    };

    // At most this many images are named in a line; the rest are counted.
    static constexpr std::size_t kNamesShown = 5;

    // Why the images named (as the editor loads them, "resources/img/fader.png") are not drawn, of
    // asked images in all, looked up in resourceFolder by ResourcePngLookup: the library outside any
    // bundle (resourceFolder empty), a folder on the way to them missing or closed, or, grouped by
    // folder and reason, files missing, unreadable, or not PNG images the editor reads (no valid
    // header, or pixels that do not decode: SharedImage::Drawable, the process's image asked). An
    // image that is found and can be drawn now is left out. Empty when nothing is missing.
    static std::vector<Cause> Explain(const std::string& library, const std::string& resourceFolder,
                                      const std::vector<std::string>& notDrawn, std::size_t asked);

    // Writes to stream the line of each cause not written before in this process.
    static void TellOnce(const std::vector<Cause>& causes, std::FILE* stream);
};
