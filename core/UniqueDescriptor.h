// An open file descriptor that is closed with the one object that holds it.
#pragma once

#include <unistd.h>

#include <utility>

class UniqueDescriptor {
public:
    UniqueDescriptor() = default;
    explicit UniqueDescriptor(int fd) : mFd(fd) {}
    UniqueDescriptor(UniqueDescriptor&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
    UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept
    {
        if (this != &other) {
            Reset(std::exchange(other.mFd, -1));
        }
        return *this;
    }
    UniqueDescriptor(const UniqueDescriptor&) = delete;
    UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;
    ~UniqueDescriptor() { Reset(-1); }

    // The descriptor, or -1 when none is held.
    int Get() const { return mFd; }
    bool IsOpen() const { return mFd >= 0; }
    // Closes the descriptor held, if any, and holds fd instead.
    void Reset(int fd)
    {
        if (mFd >= 0) {
            close(mFd);
        }
        mFd = fd;
    }

private:
    int mFd = -1;
};
