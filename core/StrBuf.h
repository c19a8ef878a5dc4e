// Growable, always zero-terminated string that the plug-in records are built from.
#pragma once

#include <cstddef>
#include <string>

class StrBuf {
public:
    StrBuf() = default;
    StrBuf(const char* text) { Set(text); }

    // Copies the text; a null text empties the string. maxLength >= 0 keeps at most that many bytes.
    void Set(const char* text, int maxLength = -1);
    void Append(const char* text);
    void Clear() { mText.clear(); }

    // Replaces the contents with printf-style output (C locale, so numbers always use '.').
    void SetFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* Get() const { return mText.c_str(); }
    int GetLength() const { return static_cast<int>(mText.size()); }
    bool Empty() const { return mText.empty(); }
    bool Equals(const char* text) const { return text && mText == text; }

private:
    std::string mText;
};
