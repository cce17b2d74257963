#pragma once
// The table of the codec library itself (JDecode, JEncode and the JPEG file writer behind CodecTable).
#include "pixels/CodecModule.h"

const CodecTable& CodecLibraryTable();
