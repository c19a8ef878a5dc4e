// Selects a comma-decimal locale for a scope, so tests can prove number text ignores the locale.
#pragma once

#include <clocale>
#include <cstdio>
#include <string>

class CommaLocale {
public:
    CommaLocale()
    {
        const char* old = std::setlocale(LC_ALL, nullptr);
        mOld = old ? old : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (std::setlocale(LC_ALL, name))
                break;
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        mActive = std::string(probe) == "0,5";
    }
    ~CommaLocale() { std::setlocale(LC_ALL, mOld.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // False when the system has no comma-decimal locale; tests then skip.
    bool Active() const { return mActive; }
    static constexpr const char* kSkipMessage =
        "no comma-decimal locale (de_DE.UTF-8) here; scripts/deps generates it when run as root";

private:
    std::string mOld;
    bool mActive = false;
};
