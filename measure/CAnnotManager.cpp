/*
 * Stores one record per image in a list, newest first, with a hash index from key to list
 * positions beside it. Calls that take a key go through the index and reach the newest record of
 * that key; the series calls walk the whole list and compare series UIDs. A new record goes into
 * the list and then into the index, and a removed one leaves the index before the list, so no
 * index entry points at a freed node. GetFirst and GetNext share a single cursor, so one walk runs
 * at a time. AttachOrCreate alone takes the lock here.
 */
#include "measure/CAnnotManager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/mfc/afxmt.h"

// The result points into key itself, so it lives as long as key does. "WINPRINT|2|1|ABC" gives
// "ABC"; "A|B" has too few bars and gives null; a key that ends at its third bar gives an empty
// text, not null.
const char* SkipKeyPrefix(const char* key) {
    if (!key)
        return nullptr;
    const char* p = key;
    for (int bars = 0; bars < 3; ++bars) {
        p = std::strchr(p, '|');
        if (!p)
            return nullptr;
        ++p;
    }
    return p;
}

CAnnotManager::CAnnotManager() = default;

CAnnotManager::CAnnotManager(CSyncObject& lock) : m_lock(&lock) {}

CAnnotManager::~CAnnotManager() {
    RemoveAll();
}

// When the key already has a record, seriesUid and make go unused, even if the record belongs to
// another series.
CDrawManager* CAnnotManager::AttachOrCreate(const char* key, const char* seriesUid, const LayerMaker& make,
                                            bool* created) {
    if (created)
        *created = false;
    CSingleLock lock(m_lock, TRUE); // takes nothing without a lock
    if (CHistoric* found = Find(key))
        return found->m_pLayer.get();
    // A key cut to fit its field could name another image's record: refuse it instead.
    CHistoric record;
    if (!record.SetKey(key) || !record.SetSeriesUid(seriesUid))
        return nullptr;
    // The record goes in once made: make reads the store as it was.
    if (make)
        record.m_pLayer = make(record);
    m_records.push_front(std::move(record));
    // On failure the record has already been taken out again and its layer freed with it, so
    // created stays false.
    if (!IndexHead())
        return nullptr;
    if (created)
        *created = true;
    return m_records.front().m_pLayer.get();
}

// Stamps need only grow: a number lost to a failed insertion does no harm. The stored iterator
// stays good while other records come and go, because a list does not move its nodes.
bool CAnnotManager::IndexHead() {
    try {
        m_byKey[m_records.front().m_szKey.c_str()].push_back(Indexed{m_nextStamp++, m_records.begin()});
        return true;
    } catch (const std::bad_alloc&) {
        // A record the index does not hold could never be found: it does not stay.
        if (m_cursor == m_records.begin())
            ++m_cursor;
        m_records.pop_front();
        return false;
    }
}

// The search takes the text as a string_view and builds no std::string, which the transparent hash
// and comparison of the index allow.
CAnnotManager::Records::iterator CAnnotManager::Lookup(const char* key) {
    if (!key)
        return m_records.end();
    const auto entry = m_byKey.find(std::string_view(key));
    // An entry can be empty: when memory runs out in push_back, the key may already be in the
    // table with nothing under it.
    if (entry == m_byKey.end() || entry->second.empty())
        return m_records.end();
    // The highest stamp wins rather than the last position, because Rekey can append an older
    // record behind a newer one. With stamps 5 and 2 held in that order, record 5 is the answer.
    return std::max_element(entry->second.begin(), entry->second.end(),
                            [](const Indexed& a, const Indexed& b) { return a.stamp < b.stamp; })
        ->record;
}

// The record must still be in the list and carry the key it was indexed under, since that key
// leads to the entry.
void CAnnotManager::Unindex(Records::iterator record) {
    const auto entry = m_byKey.find(std::string_view(record->m_szKey.c_str()));
    if (entry == m_byKey.end())
        return;
    std::vector<Indexed>& held = entry->second;
    const auto it =
        std::find_if(held.begin(), held.end(), [&](const Indexed& i) { return i.record == record; });
    if (it != held.end())
        held.erase(it);
    // An emptied entry goes too, so the index does not pile up keys without records.
    if (held.empty())
        m_byKey.erase(entry);
}

// An existing record of the same key is not looked for: the new one hides it, and it is found
// again once the new one is removed.
CHistoric* CAnnotManager::Add(std::unique_ptr<CDrawManager> layer, const char* key, const char* seriesUid,
                              int centre, int width, int preset, const char* orientation, int contrast,
                              const int zoom[2]) {
    // A key cut to fit its field could name another image's record: refuse it instead.
    CHistoric record;
    if (!record.SetKey(key) || !record.SetSeriesUid(seriesUid))
        return nullptr;
    record.m_pLayer = std::move(layer);
    record.m_nWindowCentre = centre;
    record.m_nWindowWidth = width;
    record.m_nPreset = preset;
    record.SetOrientation(orientation);
    record.m_bContrast = contrast;
    // Without a zoom the record keeps the values it was built with.
    if (zoom) {
        record.m_nZoom[0] = zoom[0];
        record.m_nZoom[1] = zoom[1];
    }
    m_records.push_front(std::move(record));
    return IndexHead() ? &m_records.front() : nullptr;
}

// The pointer stays good until this record is removed, whatever happens to the others.
CHistoric* CAnnotManager::Find(const char* key) {
    const Records::iterator found = Lookup(key);
    return found == m_records.end() ? nullptr : &*found;
}

// Takes out the newest record of the key; an older one under the same key then answers in its
// place.
int CAnnotManager::Remove(const char* key) {
    const Records::iterator found = Lookup(key);
    if (found == m_records.end())
        return 0;
    Unindex(found);
    // The cursor steps off the node before it is erased, so a walk in progress goes on with the
    // next record.
    if (m_cursor == found)
        ++m_cursor;
    m_records.erase(found);
    return 1;
}

int CAnnotManager::RemoveUnlocked(const char* key, BOOL stateLocked) {
    return stateLocked ? 0 : Remove(key);
}

// The index goes first because it holds iterators into the list; the cursor is then set to the end
// so that it does not point at a freed node.
void CAnnotManager::RemoveAll() {
    m_byKey.clear();
    m_records.clear();
    m_cursor = m_records.end();
}

CHistoric* CAnnotManager::GetFirst() {
    m_cursor = m_records.begin();
    return GetNext();
}

// The cursor moves on before the record is handed out, so the caller may remove that record and
// continue. Records added meanwhile go in at the head, behind the cursor, and are not visited.
CHistoric* CAnnotManager::GetNext() {
    if (m_cursor == m_records.end())
        return nullptr;
    CHistoric* record = &*m_cursor;
    ++m_cursor;
    return record;
}

int CAnnotManager::Rekey(const char* oldKey, const char* newKey) {
    return Rekey(Find(oldKey), newKey);
}

// The length must be below kKeySize to leave room for the closing zero. The new index entry is
// made before the old one is dropped, and the record's own key changes last, so a failed
// allocation leaves the record findable as before.
int CAnnotManager::Rekey(CHistoric* record, const char* newKey) {
    if (!record || !newKey || strnlen(newKey, CHistoric::kKeySize) >= std::size_t{CHistoric::kKeySize})
        return 0;
    const auto entry = m_byKey.find(std::string_view(record->m_szKey.c_str()));
    if (entry == m_byKey.end())
        return 0;
    std::vector<Indexed>& held = entry->second; // a reference outlives the table's rehash, an iterator not
    const auto at =
        std::find_if(held.begin(), held.end(), [&](const Indexed& i) { return &*i.record == record; });
    if (at == held.end())
        return 0; // not one of this store's records
    // An unchanged key ends here, so the steps below work on two different entries.
    if (std::strcmp(record->m_szKey, newKey) == 0)
        return 1;
    const auto slot = at - held.begin();
    try {
        const std::string oldKey(record->m_szKey.c_str());
        // The stamp moves with the record, which keeps its age: under a key that a newer record
        // holds, it stays hidden behind that one.
        m_byKey[std::string(newKey)].push_back(held[static_cast<std::size_t>(slot)]);
        held.erase(held.begin() + slot);
        if (held.empty())
            m_byKey.erase(oldKey);
    } catch (const std::bad_alloc&) {
        return 0; // the record is still under its old key
    }
    record->SetKey(newKey); // fits: checked first
    return 1;
}

int CAnnotManager::SetContrast(const char* key, int centre, int width, int preset, int mode, int contrast) {
    CHistoric* record = Find(key);
    if (!record)
        return 0;
    record->m_nWindowCentre = centre;
    record->m_nWindowWidth = width;
    record->m_nPreset = preset;
    record->m_nMode = mode;
    record->m_bContrast = contrast;
    return 1;
}

// On 0 the three outputs are left as the caller set them; GetZoom and GetPan do the same.
int CAnnotManager::GetContrast(const char* key, int& centre, int& width, int& preset) {
    const CHistoric* record = Find(key);
    if (!record)
        return 0;
    centre = record->m_nWindowCentre;
    width = record->m_nWindowWidth;
    preset = record->m_nPreset;
    return 1;
}

int CAnnotManager::SetZoom(const char* key, const int zoom[2]) {
    CHistoric* record = Find(key);
    if (!record || !zoom)
        return 0;
    record->m_nZoom[0] = zoom[0];
    record->m_nZoom[1] = zoom[1];
    return 1;
}

int CAnnotManager::GetZoom(const char* key, int zoom[2]) {
    const CHistoric* record = Find(key);
    if (!record || !zoom)
        return 0;
    zoom[0] = record->m_nZoom[0];
    zoom[1] = record->m_nZoom[1];
    return 1;
}

int CAnnotManager::SetPan(const char* key, int x, int y) {
    CHistoric* record = Find(key);
    if (!record)
        return 0;
    record->m_nPan[0] = x;
    record->m_nPan[1] = y;
    return 1;
}

int CAnnotManager::GetPan(const char* key, int& x, int& y) {
    const CHistoric* record = Find(key);
    if (!record)
        return 0;
    x = record->m_nPan[0];
    y = record->m_nPan[1];
    return 1;
}

int CAnnotManager::SetOrientation(const char* key, const char* orientation, int mode) {
    CHistoric* record = Find(key);
    if (!record)
        return 0;
    record->SetOrientation(orientation);
    record->m_nMode = mode;
    return 1;
}

// The text is the record's own: it changes with the next orientation set and ends with the record.
const char* CAnnotManager::GetOrientation(const char* key) {
    const CHistoric* record = Find(key);
    return record ? record->m_szOrientation : nullptr;
}

// printKind < 0 takes records of either kind.
template <typename Change> bool CAnnotManager::ForSeries(const char* uid, int printKind, Change change) {
    // False means that uid was null or that no record matched, so nothing was changed.
    if (!uid)
        return false;
    bool any = false;
    for (CHistoric& record : m_records) {
        if (std::strcmp(record.m_szSeriesUid, uid) != 0)
            continue;
        if (printKind >= 0 && record.IsPrintRecord() != (printKind == 1))
            continue;
        change(record);
        any = true;
    }
    return any;
}

// The newest record of the series and kind; with followsSeries, only a print record or one stored in
// dependent mode answers.
CHistoric* CAnnotManager::FirstOfSeries(const char* uid, int printKind, bool followsSeries) {
    if (!uid)
        return nullptr;
    // The list runs from newest to oldest, so the first match is the newest.
    for (CHistoric& record : m_records) {
        if (std::strcmp(record.m_szSeriesUid, uid) != 0 || record.IsPrintRecord() != (printKind == 1))
            continue;
        // A newer screen record in another mode is passed over, and an older one in mode 1 can
        // still answer.
        if (followsSeries && !record.IsPrintRecord() && record.m_nMode != 1)
            continue;
        return &record;
    }
    return nullptr;
}

bool CAnnotManager::SetSeriesContrast(const char* uid, int centre, int width, int preset, const char* orientation,
                                      int mode, int contrast, int printKind) {
    // The comparison gives 0 or 1, so a caller's -1 means screen records here, not both kinds.
    return ForSeries(uid, printKind == 1, [&](CHistoric& r) {
        r.m_nWindowCentre = centre;
        r.m_nWindowWidth = width;
        r.m_nPreset = preset;
        r.SetOrientation(orientation);
        r.m_nMode = mode;
        r.m_bContrast = contrast;
    });
}

// Without a matching record the window becomes kUnsetWindow and the preset -1, while contrast is
// not written.
void CAnnotManager::GetSeriesContrast(int& centre, int& width, const char* uid, int& contrast, int& preset,
                                      int printKind) {
    const CHistoric* record = FirstOfSeries(uid, printKind, false);
    if (!record) {
        centre = width = CHistoric::kUnsetWindow;
        preset = -1;
        return;
    }
    centre = record->m_nWindowCentre;
    width = record->m_nWindowWidth;
    contrast = record->m_bContrast;
    preset = record->m_nPreset;
}

bool CAnnotManager::ResetSeriesContrast(const char* uid, int mode, int printKind) {
    return ForSeries(uid, printKind == 1, [&](CHistoric& r) {
        r.m_nWindowCentre = r.m_nWindowWidth = CHistoric::kUnsetWindow;
        r.m_nMode = mode;
    });
}

// The 1 does not tell whether a record matched or a zoom was given.
int CAnnotManager::SetSeriesZoom(const char* uid, const int zoom[2], int printKind) {
    if (zoom)
        ForSeries(uid, printKind == 1, [&](CHistoric& r) {
            r.m_nZoom[0] = zoom[0];
            r.m_nZoom[1] = zoom[1];
        });
    return 1;
}

// Returns 1 even when no record answers; zoom then keeps the caller's values.
int CAnnotManager::GetSeriesZoom(const char* uid, int zoom[2], int printKind) {
    const CHistoric* record = FirstOfSeries(uid, printKind, true);
    if (record && zoom) {
        zoom[0] = record->m_nZoom[0];
        zoom[1] = record->m_nZoom[1];
    }
    return 1;
}

bool CAnnotManager::ResetSeriesZoom(const char* uid) {
    return ForSeries(uid, 0, [](CHistoric& r) { r.m_nZoom[0] = 0; });
}

bool CAnnotManager::SetSeriesOrientation(const char* uid, const char* orientation, int mode, int printKind) {
    return ForSeries(uid, printKind == 1, [&](CHistoric& r) {
        r.SetOrientation(orientation);
        r.m_nMode = mode;
    });
}

const char* CAnnotManager::GetSeriesOrientation(const char* uid, int printKind) {
    const CHistoric* record = FirstOfSeries(uid, printKind, true);
    return record ? record->m_szOrientation : nullptr;
}

bool CAnnotManager::ResetSeriesOrientation(const char* uid, int mode, int printKind) {
    return ForSeries(uid, printKind == 1, [&](CHistoric& r) {
        r.SetOrientation("LTRB");
        r.m_nMode = mode;
    });
}

int CAnnotManager::SetSeriesPan(const char* uid, int x, int y) {
    ForSeries(uid, -1, [&](CHistoric& r) {
        r.m_nPan[0] = x;
        r.m_nPan[1] = y;
    });
    return 1;
}

// Each match overwrites the one before, so the oldest record of the series has the last word; with
// no match the pan is 0, 0.
int CAnnotManager::GetSeriesPan(const char* uid, int& x, int& y) {
    x = y = 0;
    ForSeries(uid, -1, [&](CHistoric& r) {
        x = r.m_nPan[0];
        y = r.m_nPan[1];
    });
    return 1;
}

// Several records can have layers with the same owner, so the whole list is walked.
void CAnnotManager::ForgetOwner(const CWnd* owner) {
    if (!owner)
        return;
    for (CHistoric& record : m_records)
        if (record.m_pLayer && record.m_pLayer->m_pOwner == owner)
            record.m_pLayer->m_pOwner = nullptr;
}
