#pragma once
// The objects behind the video handles: a handle is accepted only while its object is in the set, so a
// closed, stale or forged handle is refused without being dereferenced.
#include <mutex>
#include <unordered_set>

namespace vfw_detail {

template <class T> class LiveSet {
public:
    void Add(T* object) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_objects.insert(object);
    }
    // True when the object was live; it is not any more.
    bool Remove(T* object) {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_objects.erase(object) == 1;
    }
    bool Has(const T* object) const {
        std::lock_guard<std::mutex> guard(m_lock);
        return object && m_objects.count(const_cast<T*>(object)) == 1;
    }

private:
    mutable std::mutex m_lock;
    std::unordered_set<T*> m_objects;
};

} // namespace vfw_detail
