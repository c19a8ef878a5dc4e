// A record as the host passed it: every field is reached through its size, the host's own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/bundle/HostProtocol.h"
#include "platform/rtas/LibraryError.h"

// A host built with an earlier layout of a record passes a shorter one, so no field is assumed to be
// there: a field the call reads must lie wholly within the host's size (or the call is refused before
// anything is written), and a field of the answer that does not is left out. Fields are copied in and
// out by bytes, never through a Record of this build's size over the host's memory.
template <typename Record> class HostRecord {
public:
    // Throws LibraryError(kStatusBadArgument) for a null record or one without its size (size 0).
    explicit HostRecord(void* record) : mBytes(static_cast<unsigned char*>(record))
    {
        static_assert(offsetof(Record, size) == 0, "every record begins with its size");
        if (!mBytes) {
            throw LibraryError(kStatusBadArgument, "no record");
        }
        std::memcpy(&mSize, mBytes, sizeof mSize);
        if (mSize < sizeof mSize) {
            throw LibraryError(kStatusBadArgument, "a record without its size");
        }
    }

    // The field's value; throws LibraryError(kStatusBadArgument) when the record ends before it.
    template <typename T> T In(T Record::*field) const
    {
        Need(field);
        T value;
        std::memcpy(&value, mBytes + OffsetOf(field), sizeof value);
        return value;
    }

    // Refuses the call (as In does) unless the record holds the field, for an answer the call is
    // worthless without.
    template <typename T> void Need(T Record::*field) const
    {
        if (!Holds(field)) {
            throw LibraryError(kStatusBadArgument, "a record too short for the call");
        }
    }

    // Writes the field when the record holds it; false (nothing written) when it does not.
    template <typename T, typename Value> bool Out(T Record::*field, const Value& value)
    {
        if (!Holds(field)) {
            return false;
        }
        const T typed = static_cast<T>(value);
        std::memcpy(mBytes + OffsetOf(field), &typed, sizeof typed);
        return true;
    }

    // A text field, cut to fit and always terminated, when the record holds it.
    template <std::size_t N> bool Out(char (Record::*field)[N], const std::string& text)
    {
        if (!Holds(field)) {
            return false;
        }
        char copy[N] = {};
        text.copy(copy, std::min(text.size(), sizeof copy - 1));
        std::memcpy(mBytes + OffsetOf(field), copy, sizeof copy);
        return true;
    }

    // Whether the host's record holds the whole field.
    template <typename T> bool Holds(T Record::*field) const { return OffsetOf(field) + sizeof(T) <= mSize; }

    // The size the host gave.
    std::uint32_t Size() const { return mSize; }

private:
    template <typename T> static std::size_t OffsetOf(T Record::*field)
    {
        static constexpr Record kLayout{};
        return std::size_t(reinterpret_cast<const unsigned char*>(&(kLayout.*field)) -
                           reinterpret_cast<const unsigned char*>(&kLayout));
    }

    unsigned char* mBytes;
    std::uint32_t mSize = 0;
};
