#pragma once
// The codes of DcmData::GetConversionState(): where the Pixel Data of a dataset stands between its source
// transfer syntax and the destination chosen by ChangeTransferSyntax. The numbers are the codes
// themselves (the writer and the tests compare with them).
#include <cstdint>

enum ConversionState : int32_t {
    kConversionNotChosen = 0,        // no destination syntax chosen yet
    kConversionNativeToNative = 1,   // nothing to convert
    kConversionNativeCopied = 2,     // native bytes copied into the converted store
    kConversionDecodePending = 3,    // encapsulated to native, decoded on demand
    kConversionDecoded = 4,          // decoded into the converted store
    kConversionEncodePending = 5,    // native to encapsulated (also inside a transcode)
    kConversionEncoded = 6,          // encoded: fragments in the converted store, native bytes kept stored
    kConversionSameEncapsulated = 7, // encapsulated to the same syntax, nothing to convert
    kConversionRewrapped = 8,        // stored fragments re-wrapped unchanged
    kConversionTranscoding = 9,      // encapsulated to another encapsulated syntax, under way
    kConversionTranscoded = 10,      // transcoded: the new fragments are the stored data
};
