// The host library's failure, raised as an exception inside the library and answered as its status code.
#pragma once

#include <stdexcept>

// Status codes at the host boundary.
constexpr int kStatusOK = 0;
constexpr int kStatusBadChunk = -7157;    // foreign chunk, unreadable or oversized state
constexpr int kStatusNoGroup = -7003;     // the bundle made no plug-in group
constexpr int kStatusFailed = -7401;      // any other failure
constexpr int kStatusBadArgument = -7402; // a host call with an unknown process, index or pointer

class LibraryError : public std::runtime_error {
public:
    LibraryError(int code, const char* what) : std::runtime_error(what), mCode(code) {}
    int Code() const { return mCode; }

private:
    int mCode;
};
