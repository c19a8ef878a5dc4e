// The length an ELF file's loaded segments need, from its header and program headers alone.
#include "tools/host/ElfExtent.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace {
constexpr bool kWide = sizeof(void*) == 8;
using Header = std::conditional_t<kWide, Elf64_Ehdr, Elf32_Ehdr>;
using ProgramHeader = std::conditional_t<kWide, Elf64_Phdr, Elf32_Phdr>;

// The start of the identity that this machine's loader takes: the magic number, the class and the
// byte order.
constexpr unsigned char kIdentity[] = {ELFMAG0,
                                       ELFMAG1,
                                       ELFMAG2,
                                       ELFMAG3,
                                       kWide ? ELFCLASS64 : ELFCLASS32,
                                       std::endian::native == std::endian::little ? ELFDATA2LSB
                                                                                  : ELFDATA2MSB};

// Reads up to count bytes at the offset: the count read, short only at the file's end; -1 when the
// read fails or the offset lies beyond what a file can have.
ssize_t ReadAt(int fd, void* bytes, std::size_t count, std::uint64_t at)
{
    if (at > std::uint64_t(std::numeric_limits<off_t>::max())) {
        return -1;
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, static_cast<char*>(bytes) + done, count - done, off_t(at + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += std::size_t(n);
    }
    return ssize_t(done);
}

// Where a run of bytes ends, the largest length there is when the sum would wrap.
std::uint64_t EndOf(std::uint64_t offset, std::uint64_t size)
{
    return size > std::numeric_limits<std::uint64_t>::max() - offset
               ? std::numeric_limits<std::uint64_t>::max()
               : offset + size;
}

// The end of the last segment the table loads, and never less than the headers' end.
std::uint64_t LoadedEnd(const std::vector<ProgramHeader>& table, std::uint64_t headersEnd)
{
    std::uint64_t end = headersEnd;
    for (const ProgramHeader& segment : table) {
        if (segment.p_type == PT_LOAD) {
            end = std::max(end, EndOf(segment.p_offset, segment.p_filesz));
        }
    }
    return end;
}
} // namespace

ElfExtent ElfExtent::Of(int fd)
{
    ElfExtent extent;
    struct stat info {};
    Header header{};
    if (fstat(fd, &info) != 0) {
        return extent;
    }
    extent.length = std::uint64_t(info.st_size);
    const ssize_t held = ReadAt(fd, &header, sizeof header, 0);
    if (held <= 0 || std::memcmp(&header, kIdentity, std::min(std::size_t(held), sizeof kIdentity)) != 0) {
        return extent;
    }
    if (std::size_t(held) < sizeof header) {
        extent.needed = sizeof header;
        return extent;
    }
    if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == PN_XNUM) {
        return extent;
    }
    const std::size_t tableBytes = std::size_t(header.e_phnum) * sizeof(ProgramHeader);
    const std::uint64_t headersEnd =
        std::max<std::uint64_t>(sizeof header, EndOf(header.e_phoff, tableBytes));
    if (extent.length < headersEnd) {
        extent.needed = headersEnd;
        return extent;
    }
    std::vector<ProgramHeader> table(header.e_phnum);
    if (ReadAt(fd, table.data(), tableBytes, header.e_phoff) != ssize_t(tableBytes)) {
        return extent;
    }
    extent.needed = LoadedEnd(table, headersEnd);
    return extent;
}
