#pragma once
// The top-level elements of a dataset: a doubly linked chain that owns its elements, in list order, and
// the cursor that DeleteElt leaves on the element after the one it removed.
#include "dicomlib/IOD.h"

class EltChain {
public:
    EltChain() = default;
    ~EltChain() { Clear(); }
    EltChain(const EltChain&) = delete;
    EltChain& operator=(const EltChain&) = delete;

    IOD* First() const { return m_first; }
    IOD* Last() const { return m_last; }
    IOD* Cursor() const { return m_cursor; }
    void SetCursor(IOD* element) { m_cursor = element; }

    // Takes `element` and links it before `at`, or at the end when `at` is null; the first element of an
    // empty chain becomes the cursor.
    void Insert(IOD* element, IOD* at) {
        element->m_next = at;
        element->m_prev = at ? at->m_prev : m_last;
        (element->m_prev ? element->m_prev->m_next : m_first) = element;
        (at ? at->m_prev : m_last) = element;
        if (m_first == element && m_last == element)
            m_cursor = element;
    }
    // Unlinks `element`, which is in the chain, and gives it back to the caller; a cursor on it is cleared.
    IOD* Unlink(IOD* element) {
        (element->m_prev ? element->m_prev->m_next : m_first) = element->m_next;
        (element->m_next ? element->m_next->m_prev : m_last) = element->m_prev;
        element->m_next = element->m_prev = nullptr;
        if (m_cursor == element)
            m_cursor = nullptr;
        return element;
    }
    // The whole chain handed over (its first element), the chain left empty.
    IOD* Release() {
        IOD* first = m_first;
        m_first = m_last = m_cursor = nullptr;
        return first;
    }
    // Frees every element.
    void Clear() { IOD::DeleteChain(Release()); }

private:
    IOD* m_first = nullptr;
    IOD* m_last = nullptr;
    IOD* m_cursor = nullptr;
};
