// Where the running program's own file lies, found without /proc where it is not mounted.
#pragma once

#include <string>

class ProgramLocation {
public:
    // The program's file, absolute and with every link resolved: /proc/self/exe where /proc is
    // mounted, else the name the program was started by (the kernel keeps it for the process, as
    // AT_EXECFN), taken from the folder the process works in, which must then be the one it started
    // in. "" when neither leads to a file (a program whose file was deleted since it started).
    static std::string ProgramFile();
    // The file a name given to exec leads to from the folder: absolute and with every link resolved,
    // "" when it leads to none.
    static std::string FileOfStartName(const std::string& name, const std::string& folder);
};
