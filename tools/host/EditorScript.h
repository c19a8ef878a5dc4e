// The script language of "ostrel-host editor": one command per line ("#" starts a comment), run
// one step per turn of the host's loop, so that it goes on while the plug-in sits in a modal menu,
// dialog or text entry. Input goes through the X server's test extension. The commands ("verbs")
// are one table; the usage text and the messages about a badly written line come from it.
#pragma once

#include <string>
#include <vector>

class EditorSession;

class EditorScript {
public:
    // Reads the file; false with a message when it cannot be read.
    bool Load(const std::string& path, std::string* error);
    void SetLines(std::vector<std::string> lines) { mLines = std::move(lines); }

    // One step: runs the next line, or goes on with a line that waits (for a menu, an alert, the
    // plug-in's events to arrive). Answers false once the script has ended or failed.
    bool Step(EditorSession& session);
    bool Done() const { return mLine >= mLines.size(); }
    bool Failed() const { return !mError.empty(); }
    // "line N: what went wrong".
    const std::string& Error() const { return mError; }

    // Every verb, one line each: two spaces, the verb with its arguments, at least two spaces, its
    // one-line help.
    static std::string Usage();

private:
    bool Fail(const std::string& message);

    std::vector<std::string> mLines;
    std::size_t mLine = 0;
    std::string mError;
    // Progress inside a waiting line.
    int mPart = 0;
    int mWaited = 0;
};

// Splits a line into words; a double-quoted word keeps its spaces (quotes removed, and *quoted set
// for each word that was quoted).
std::vector<std::string> SplitScriptWords(const std::string& line, std::vector<bool>* quoted);
