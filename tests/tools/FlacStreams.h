// FLAC streams made and read in memory by libFLAC itself, as the `flac` program makes and reads them:
// the encoder writes a test's files, and the decoder gives each frame's place and samples, the oracle of
// what ostrel-host renders of them.
#pragma once

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ostrel::test {

// How a test's stream is encoded.
struct FlacShape {
    int channels = 1;
    int bits = 16;
    int rate = 8000;
    unsigned blocksize = 256;
};

// A stream's bytes, which the encoder goes back into to write its STREAMINFO block's total and MD5.
struct FlacBytes {
    std::string bytes;
    std::size_t at = 0;

    static FLAC__StreamEncoderWriteStatus Write(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                                size_t count, uint32_t, uint32_t, void* client)
    {
        FlacBytes& out = *static_cast<FlacBytes*>(client);
        if (out.at + count > out.bytes.size()) {
            out.bytes.resize(out.at + count);
        }
        std::memcpy(out.bytes.data() + out.at, buffer, count);
        out.at += count;
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }
    static FLAC__StreamEncoderSeekStatus Seek(const FLAC__StreamEncoder*, FLAC__uint64 to, void* client)
    {
        static_cast<FlacBytes*>(client)->at = std::size_t(to);
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    }
    static FLAC__StreamEncoderTellStatus Tell(const FLAC__StreamEncoder*, FLAC__uint64* at, void* client)
    {
        *at = static_cast<FlacBytes*>(client)->at;
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    }
};

// The interleaved samples (of shape.bits each) encoded by libFLAC at its default level, with no padding
// and no seek table; "" where the encoder refuses.
inline std::string EncodedFlac(const std::vector<std::int32_t>& samples, const FlacShape& shape)
{
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (!encoder) {
        return "";
    }
    FLAC__stream_encoder_set_channels(encoder, unsigned(shape.channels));
    FLAC__stream_encoder_set_bits_per_sample(encoder, unsigned(shape.bits));
    FLAC__stream_encoder_set_sample_rate(encoder, unsigned(shape.rate));
    FLAC__stream_encoder_set_blocksize(encoder, shape.blocksize);
    FlacBytes out;
    bool ok = FLAC__stream_encoder_init_stream(encoder, FlacBytes::Write, FlacBytes::Seek, FlacBytes::Tell,
                                               nullptr, &out) == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
    const unsigned frames = unsigned(samples.size() / std::size_t(shape.channels));
    ok = ok && FLAC__stream_encoder_process_interleaved(encoder, samples.data(), frames);
    ok = FLAC__stream_encoder_finish(encoder) && ok;
    FLAC__stream_encoder_delete(encoder);
    return ok ? out.bytes : "";
}

// Samples that differ from frame to frame and from channel to channel, within bits, loud at times.
inline std::vector<std::int32_t> FlacTestSamples(std::size_t frames, const FlacShape& shape)
{
    std::vector<std::int32_t> samples(frames * std::size_t(shape.channels));
    const std::int64_t largest = (std::int64_t(1) << (shape.bits - 1)) - 1;
    std::uint32_t noise = 12345;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        noise = noise * 1664525u + 1013904223u;
        const std::int64_t wave = std::int64_t(k % 97) * largest / 97 - largest / 2;
        const std::int64_t jitter = std::int64_t(noise >> 8) % (largest / 4 + 1) - largest / 8;
        samples[k] = std::int32_t(std::clamp(wave + jitter, -largest, largest));
    }
    return samples;
}

// One frame as libFLAC's decoder gives it: where it starts and ends in the stream, its first sample
// and its samples, interleaved.
struct FlacFrameRead {
    std::size_t at = 0, end = 0;
    std::uint64_t first = 0;
    unsigned frames = 0;
    std::vector<std::int32_t> samples;
};

// The frames libFLAC decodes of a whole stream in memory, with the STREAMINFO block's total; none where
// it meets damage.
struct FlacRead {
    std::uint64_t total = 0;
    std::vector<FlacFrameRead> frames;
    bool damaged = false;
    std::string bytes;
    std::size_t at = 0;
    std::size_t frameStart = 0;

    static FLAC__StreamDecoderReadStatus Read(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* count,
                                              void* client)
    {
        FlacRead& in = *static_cast<FlacRead*>(client);
        *count = std::min(*count, in.bytes.size() - in.at);
        std::memcpy(buffer, in.bytes.data() + in.at, *count);
        in.at += *count;
        return *count > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE
                          : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }
    static FLAC__StreamDecoderTellStatus Tell(const FLAC__StreamDecoder*, FLAC__uint64* at, void* client)
    {
        *at = static_cast<FlacRead*>(client)->at;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }
    static FLAC__StreamDecoderWriteStatus Frame(const FLAC__StreamDecoder* decoder, const FLAC__Frame* frame,
                                                const FLAC__int32* const buffer[], void* client)
    {
        FlacRead& in = *static_cast<FlacRead*>(client);
        FlacFrameRead read;
        FLAC__uint64 end = 0;
        FLAC__stream_decoder_get_decode_position(decoder, &end);
        read.at = in.frameStart;
        read.end = std::size_t(end);
        read.first = frame->header.number.sample_number;
        read.frames = frame->header.blocksize;
        for (unsigned s = 0; s < read.frames; ++s) {
            for (unsigned c = 0; c < frame->header.channels; ++c) {
                read.samples.push_back(buffer[c][s]);
            }
        }
        in.frames.push_back(std::move(read));
        in.frameStart = std::size_t(end);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    static void Metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* client)
    {
        if (block->type == FLAC__METADATA_TYPE_STREAMINFO) {
            static_cast<FlacRead*>(client)->total = block->data.stream_info.total_samples;
        }
    }
    static void Error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client)
    {
        static_cast<FlacRead*>(client)->damaged = true;
    }
};

inline FlacRead ReadByLibFlac(const std::string& bytes)
{
    FlacRead read;
    read.bytes = bytes;
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    if (!decoder) {
        read.damaged = true;
        return read;
    }
    if (FLAC__stream_decoder_init_stream(decoder, FlacRead::Read, nullptr, FlacRead::Tell, nullptr, nullptr,
                                         FlacRead::Frame, FlacRead::Metadata, FlacRead::Error,
                                         &read) != FLAC__STREAM_DECODER_INIT_STATUS_OK ||
        !FLAC__stream_decoder_process_until_end_of_metadata(decoder)) {
        read.damaged = true;
    }
    FLAC__uint64 first = 0;
    FLAC__stream_decoder_get_decode_position(decoder, &first);
    read.frameStart = std::size_t(first);
    read.damaged = !FLAC__stream_decoder_process_until_end_of_stream(decoder) || read.damaged;
    FLAC__stream_decoder_delete(decoder);
    read.bytes.clear();
    return read;
}

} // namespace ostrel::test
