#pragma once
// The toolkit's JPEG messages are silenced: its decoders and encoders return conditions, which the codec
// classes write to the module's log; left on, the toolkit would print to the console of a GUI program.
#include "dcmtk/config/osconfig.h"

#include "dcmtk/dcmjpeg/djutils.h"

namespace jcodec {

inline void QuietToolkitLog() {
    DCM_dcmjpegLogger.setLogLevel(OFLogger::OFF_LOG_LEVEL);
}

} // namespace jcodec
