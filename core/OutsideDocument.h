// Limits that a document from outside (host state, state file, preset file) must keep before the XML
// library parses it, and the one way such a file is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class OutsideDocument {
public:
    // Our documents are three levels deep with at most four attributes per element and some tens
    // of kilobytes long; these limits refuse no good document and keep the parser away from input
    // that would exhaust its stack or its time.
    static constexpr std::size_t kMaxBytes = std::size_t(1) << 20;
    static constexpr int kMaxDepth = 16;
    static constexpr int kMaxAttributes = 16;

    // Whether the text is at most kMaxBytes long, valid UTF-8 throughout, nests no element deeper
    // than kMaxDepth and gives no element more than kMaxAttributes attributes. Well-formedness is
    // left to the parser.
    static bool IsAcceptable(std::string_view text);

    enum class FileStatus { kRead, kMissing, kUnreadable, kNotRegular, kTooLarge };
    // Opens a regular file for reading without blocking; *fd is the caller's to close. On any
    // status but kRead, no file stays open and *fd is unchanged; on kUnreadable, errno holds the
    // system's reason (EACCES for a file or a folder on its path the user may not read or pass).
    static FileStatus Open(const char* path, int* fd);
    // Reads a regular file of at most maxBytes whole. The file is opened without blocking, so a
    // FIFO or a device is refused as kNotRegular rather than waited on or read without end. On any
    // status but kRead, *text is unchanged.
    static FileStatus ReadFile(const char* path, std::size_t maxBytes, std::string* text);
    // The words for a status other than kRead, e.g. "is not a regular file".
    static const char* Describe(FileStatus status);
};
