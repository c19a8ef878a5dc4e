// Effect type record and the stem format table.
#include "platform/rtas/CEffectTypeRTAS.h"

#include <algorithm>
#include <iterator>

namespace {
// Stem format of 1 to 8 channels (mono, stereo, LCR, quad, 5.0, 5.1, 7.0, 7.1).
constexpr int kStemByChannels[] = {0, 1, 2, 3, 5, 6, 8, 12};
} // namespace

int StemFormatForChannels(int channels)
{
    if (channels < 1 || channels > int(std::size(kStemByChannels))) {
        return kStemNone;
    }
    // The table starts at one channel, hence the minus 1: 6 channels read entry 5, format 6, and 8
    // channels read entry 7, format 12.
    return kStemByChannels[channels - 1];
}

int ChannelsOfStemFormat(int stemFormat)
{
    // The reverse lookup turns a position back into a count: format 8 sits at position 6 and gives
    // 7 channels. Format 4 is not in the table and gives 0, as does kStemNone.
    const auto* found = std::find(std::begin(kStemByChannels), std::end(kStemByChannels), stemFormat);
    return found == std::end(kStemByChannels) ? 0 : int(found - std::begin(kStemByChannels)) + 1;
}

CEffectTypeRTAS::CEffectTypeRTAS(FourCC typeCode, FourCC pluginCode, int categoryCode)
    : mTypeCode(typeCode), mPluginCode(pluginCode), mCategory(categoryCode)
{
}

void CEffectTypeRTAS::SetStemFormats(int input, int output, int flags)
{
    mInputStem = input;
    mOutputStem = output;
    mStemFlags = flags;
}

bool CEffectTypeRTAS::HasFeature(int feature) const
{
    return std::find(mFeatures.begin(), mFeatures.end(), feature) != mFeatures.end();
}
