// Limits that a document from outside must keep before the XML library parses it, and its file reader.
#include "core/OutsideDocument.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Utf8Sequence.h"

namespace {

bool IsValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const std::size_t n = Utf8SequenceLength(p, end);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

// Position just past the terminator after from, or npos when it never comes.
std::size_t SkipPast(std::string_view text, std::size_t from, std::string_view terminator)
{
    const std::size_t at = text.find(terminator, from);
    return at == std::string_view::npos ? at : at + terminator.size();
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Past the start tag at i ("<name a="v" ...>" or ".../>"), or npos when the tag is unfinished or
// has more attributes than allowed. Values must be quoted: a tag the parser could read in more
// than one way is refused rather than guessed at. *selfClosing tells "<a/>" from "<a>".
std::size_t SkipStartTag(std::string_view text, std::size_t i, bool* selfClosing)
{
    int attributes = 0;
    char last = 0;
    for (std::size_t k = i + 1; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '>') {
            *selfClosing = last == '/';
            return k + 1;
        }
        if (c == '"' || c == '\'' || c == '<')
            return std::string_view::npos;
        if (c == '=') {
            if (++attributes > OutsideDocument::kMaxAttributes)
                return std::string_view::npos;
            while (k + 1 < text.size() && IsSpace(text[k + 1]))
                ++k;
            if (k + 1 >= text.size() || (text[k + 1] != '"' && text[k + 1] != '\''))
                return std::string_view::npos;
            const std::size_t close = text.find(text[k + 1], k + 2);
            if (close == std::string_view::npos)
                return close;
            k = close;
            last = '"';
        } else if (!IsSpace(c)) {
            last = c;
        }
    }
    return std::string_view::npos;
}

// Nesting and attribute counts, scanned as the parser reads markup. Comments, CDATA and the
// declaration hold no elements; other "<!" constructs (document types) have no place in our
// documents and are refused, as is a "<?" construct whose first ">" does not end it.
bool HasAcceptableShape(std::string_view text)
{
    int depth = 0;
    std::size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("<!--")) {
            i = SkipPast(text, i + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i = SkipPast(text, i + 9, "]]>");
        } else if (rest.starts_with("<!")) {
            return false;
        } else if (rest.starts_with("<?")) {
            i = SkipPast(text, i + 2, ">");
            if (i == std::string_view::npos || text[i - 2] != '?')
                return false;
        } else if (rest.starts_with("</")) {
            depth = depth > 0 ? depth - 1 : 0;
            i = SkipPast(text, i + 2, ">");
        } else {
            bool selfClosing = false;
            i = SkipStartTag(text, i, &selfClosing);
            if (i == std::string_view::npos || (!selfClosing && ++depth > OutsideDocument::kMaxDepth))
                return false;
        }
        if (i == std::string_view::npos)
            return false; // unfinished markup: the parser would refuse it too
    }
    return true;
}

} // namespace

bool OutsideDocument::IsAcceptable(std::string_view text)
{
    return text.size() <= kMaxBytes && IsValidUtf8(text) && HasAcceptableShape(text);
}

OutsideDocument::FileStatus OutsideDocument::Open(const char* path, int* fd)
{
    if (!path || !*path)
        return FileStatus::kMissing;
    const int opened = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (opened < 0) {
        const int reason = errno;
        if (reason == ENOENT || reason == ENOTDIR)
            return FileStatus::kMissing;
        // A socket, say, refuses to open at all.
        if (stat(path, &st) == 0 && !S_ISREG(st.st_mode))
            return FileStatus::kNotRegular;
        errno = reason;
        return FileStatus::kUnreadable;
    }
    FileStatus status = FileStatus::kRead;
    if (fstat(opened, &st) != 0)
        status = FileStatus::kUnreadable;
    else if (!S_ISREG(st.st_mode))
        status = FileStatus::kNotRegular;
    if (status != FileStatus::kRead) {
        const int reason = errno;
        close(opened);
        errno = reason;
        return status;
    }
    *fd = opened;
    return status;
}

OutsideDocument::FileStatus OutsideDocument::ReadFile(const char* path, std::size_t maxBytes,
                                                      std::string* text)
{
    int fd = -1;
    FileStatus status = Open(path, &fd);
    if (status != FileStatus::kRead)
        return status;
    struct stat st {};
    std::string bytes;
    if (fstat(fd, &st) != 0) {
        status = FileStatus::kUnreadable;
    } else if (std::size_t(st.st_size) > maxBytes) {
        status = FileStatus::kTooLarge;
    } else {
        // Read until the end, whatever fstat said; one byte more than allowed tells a file that
        // grew since from one that did not.
        bytes.resize(std::min(maxBytes, std::size_t(st.st_size)) + 1);
        std::size_t got = 0;
        while (true) {
            if (got == bytes.size()) {
                if (got > maxBytes)
                    break;
                bytes.resize(std::min(maxBytes + 1, 2 * got));
            }
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                status = FileStatus::kUnreadable;
                break;
            }
            if (n == 0)
                break;
            got += std::size_t(n);
        }
        if (status == FileStatus::kRead && got > maxBytes)
            status = FileStatus::kTooLarge;
        bytes.resize(got);
    }
    close(fd);
    if (status == FileStatus::kRead)
        *text = std::move(bytes);
    return status;
}

const char* OutsideDocument::Describe(FileStatus status)
{
    switch (status) {
    case FileStatus::kRead:
        return "was read";
    case FileStatus::kMissing:
        return "does not exist";
    case FileStatus::kUnreadable:
        return "cannot be read";
    case FileStatus::kNotRegular:
        return "is not a regular file";
    case FileStatus::kTooLarge:
        return "is too large";
    }
    return "cannot be read";
}
