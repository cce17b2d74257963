#pragma once
// One set of registered JPEG codecs (the decoders or the encoders): one codec of each kind with the codec
// parameter they share, registered with the codec registry and deregistered together. Guarded by the codec
// lock of its user; registering twice or cleaning up an empty set does nothing.
#include "dcmtk/config/osconfig.h" // first, as the toolkit requires
#include "dcmtk/dcmjpeg/djcparam.h"

#include <memory>
#include <new>
#include <vector>

#include "pixels/DcmCodecList.h"
#include "pixels/JpegToolkitLog.h"
#include "platform/mfc/afxmt.h"

namespace jcodec {

template <class Base> class CodecRegistration {
public:
    explicit CodecRegistration(CCriticalSection& lock) : m_lock(lock) {}

    template <class... Kinds> void Register(std::unique_ptr<DJCodecParameter> (*makeParameter)()) {
        CSingleLock lock(&m_lock, TRUE);
        if (m_registered)
            return;
        try {
            QuietToolkitLog();
            auto r = std::make_unique<Registered>();
            r->parameter = makeParameter();
            (Add<Kinds>(*r), ...);
            m_registered = std::move(r);
        } catch (...) {
        }
    }

    void Cleanup() {
        CSingleLock lock(&m_lock, TRUE);
        if (!m_registered)
            return;
        for (const auto& codec : m_registered->codecs)
            DcmCodecList::deregisterCodec(codec.get());
        m_registered.reset();
    }

    bool IsRegistered() {
        CSingleLock lock(&m_lock, TRUE);
        return m_registered != nullptr;
    }

private:
    struct Registered {
        std::unique_ptr<DJCodecParameter> parameter;
        std::vector<std::unique_ptr<Base>> codecs;
    };

    template <class Kind> static void Add(Registered& r) {
        std::unique_ptr<Base> codec(new (std::nothrow) Kind);
        if (codec && DcmCodecList::registerCodec(codec.get(), nullptr, r.parameter.get()).good())
            r.codecs.push_back(std::move(codec));
    }

    CCriticalSection& m_lock;
    std::unique_ptr<Registered> m_registered;
};

} // namespace jcodec
