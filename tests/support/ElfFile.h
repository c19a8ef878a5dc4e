// What a test needs of a built program's or library's ELF headers: the program headers and the
// dynamic loader the program names, read with the system's own definitions of the format.
#pragma once

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace ostrel::test {

struct ElfFile {
    Elf64_Ehdr header{};
    std::vector<Elf64_Phdr> segments; // every program header, in the file's order
    std::string interpreter;          // PT_INTERP's path, "" for none

    // Where the program headers end in the file.
    std::uint64_t HeadersEnd() const
    {
        return header.e_phoff + std::uint64_t(header.e_phnum) * header.e_phentsize;
    }
    // The loaded segments (PT_LOAD) in the file's order.
    std::vector<Elf64_Phdr> Loaded() const
    {
        std::vector<Elf64_Phdr> loaded;
        std::copy_if(segments.begin(), segments.end(), std::back_inserter(loaded),
                     [](const Elf64_Phdr& s) { return s.p_type == PT_LOAD; });
        return loaded;
    }
    // Where the last byte the loader maps from the file lies, plus one.
    std::uint64_t LoadedEnd() const
    {
        std::uint64_t end = 0;
        for (const Elf64_Phdr& s : Loaded()) {
            end = std::max<std::uint64_t>(end, s.p_offset + s.p_filesz);
        }
        return end;
    }
};

// The headers of a 64-bit ELF file; an ElfFile with no segments when the file is none.
inline ElfFile ReadElfFile(const std::string& path)
{
    ElfFile elf;
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(&elf.header), sizeof elf.header) ||
        std::memcmp(elf.header.e_ident, ELFMAG, SELFMAG) != 0 || elf.header.e_ident[EI_CLASS] != ELFCLASS64 ||
        elf.header.e_phentsize != sizeof(Elf64_Phdr)) {
        return {};
    }
    elf.segments.resize(elf.header.e_phnum);
    in.seekg(std::streamoff(elf.header.e_phoff));
    if (!in.read(reinterpret_cast<char*>(elf.segments.data()),
                 std::streamsize(elf.segments.size() * sizeof(Elf64_Phdr)))) {
        return {};
    }
    for (const Elf64_Phdr& s : elf.segments) {
        if (s.p_type == PT_INTERP) {
            std::string path(s.p_filesz, '\0');
            in.seekg(std::streamoff(s.p_offset));
            in.read(path.data(), std::streamsize(path.size()));
            elf.interpreter = path.c_str(); // without its closing zero
        }
    }
    return elf;
}

} // namespace ostrel::test
