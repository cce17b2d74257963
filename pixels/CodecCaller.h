#pragma once
// What one user of the codecs owns of them: the codec lock its decodes and encodes run under, and its own
// registrations and registry. A program that links the codecs is their one user, on its sl_jpeg_compression.
// The codec module serves every program or module of the process that loads it (the viewer and the display
// control's module): each opens a caller of its own on its own lock (CodecTable::openCaller), so that the
// decodes of one never wait for another's, as when each linked the codecs itself.
#include "pixels/CodecRegistration.h"
#include "pixels/DcmCodecList.h"
#include "platform/mfc/afxmt.h"

namespace jcodec {

class DJCodecDecoder;
class DJCodecEncoder;

struct CodecCaller {
    explicit CodecCaller(CCriticalSection& codecLock);
    ~CodecCaller();
    CodecCaller(const CodecCaller&) = delete;
    CodecCaller& operator=(const CodecCaller&) = delete;

    CCriticalSection& lock;
    CodecRegistry registry;
    CodecRegistration<DJCodecDecoder> decoders;
    CodecRegistration<DJCodecEncoder> encoders;
};

// The caller of the table call running on this thread; outside any, the linked one (on sl_jpeg_compression).
CodecCaller& CurrentCaller();

// Makes `caller` this thread's current caller for the length of one table call; null keeps the current one.
class CallerScope {
public:
    explicit CallerScope(CodecCaller* caller);
    ~CallerScope();
    CallerScope(const CallerScope&) = delete;
    CallerScope& operator=(const CallerScope&) = delete;

private:
    CodecCaller* m_previous;
};

} // namespace jcodec
