// The entry point of the codec module, its only dynamic symbol.
#include "pixels/CodecTable.h"

extern "C" __attribute__((visibility("default"))) const CodecTable* GaldricCodecTable() {
    return &CodecLibraryTable();
}
