// Where the running program's own file lies, found without /proc where it is not mounted.
#pragma once

#include <string>

class ProgramLocation {
public:
    // The program's file, absolute and with every link resolved: /proc/self/exe where /proc is
    // mounted, else the name the program was started by (the kernel keeps it for the process, as
    // AT_EXECFN), a relative one taken from the folder the process works in, which must then be the
    // one it started in; an absolute one needs none, and holds where that folder was removed. Started
    // through the dynamic loader (ld.so PROGRAM), /proc/self/exe is the loader, and the program's file
    // is the one AT_EXECFN names, which the loader sets to the program's name. "" when none of these
    // leads to a file (a program whose file was deleted since it started, one started by a descriptor
    // without /proc).
    static std::string ProgramFile();
    // The file the kernel started where that is not the program's own: the dynamic loader, absolute
    // and with every link resolved, for a program started through it where /proc is mounted; ""
    // otherwise.
    static std::string LoaderFile();
    // The file a name given to exec leads to from the folder (needed only for a relative name):
    // absolute and with every link resolved, "" when it leads to none.
    static std::string FileOfStartName(const std::string& name, const std::string& folder);
};
