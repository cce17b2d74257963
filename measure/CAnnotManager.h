#pragma once
// The per-image state store shared by every control of the module: one record per image key (window,
// orientation, zoom, pan and annotation layer), newest first. Callers take the module's store lock around
// their updates; the store itself takes it only where it decides whether an image's record is new. The store
// owns every record's layer; controls and engines borrow it. Records are found by key through an index
// beside the list, so a key is rewritten only through the store (Rekey), never on the record itself.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "measure/CHistoric.h"

class CSyncObject;
class CWnd;

// The text after the third '|' of a prefixed key ("WINPRINT|page|position|key"), or null.
const char* SkipKeyPrefix(const char* key);

class CAnnotManager {
public:
    // A store used by one thread: nothing to take.
    CAnnotManager();
    // A store shared by threads: lock is the lock its callers take around their calls (borrowed; it outlives
    // the store).
    explicit CAnnotManager(CSyncObject& lock);
    virtual ~CAnnotManager();
    CAnnotManager(const CAnnotManager&) = delete;
    CAnnotManager& operator=(const CAnnotManager&) = delete;

    std::size_t GetCount() const { return m_records.size(); }

    // Builds the layer of a new record and sets the record's view values. It runs under the store's lock: it
    // may read the store, and must not change it nor wait on another thread.
    using LayerMaker = std::function<std::unique_ptr<CDrawManager>(CHistoric& record)>;
    // The one door to an image's layer, deciding and handing out under the store's lock: the layer of the
    // record of key when there is one; otherwise a record of key and seriesUid goes in at the head, with the
    // layer and the values make gives it. The layer stays the store's: the caller borrows it while the
    // record stays. Null when the record holds no layer, or when the key or the UID does not fit its field
    // (then nothing is made nor kept). created, when given, tells whether the record was made by this call.
    CDrawManager* AttachOrCreate(const char* key, const char* seriesUid, const LayerMaker& make,
                                 bool* created = nullptr);
    // Adds a record at the head and takes the layer; null (the layer freed) when the key or the series UID is
    // null or longer than its field.
    CHistoric* Add(std::unique_ptr<CDrawManager> layer, const char* key, const char* seriesUid, int centre,
                   int width, int preset, const char* orientation, int contrast, const int zoom[2]);
    CHistoric* Find(const char* key);
    int Remove(const char* key);
    // Remove, unless the host says the image's state is locked (stateLocked nonzero): then the record stays
    // and 0.
    int RemoveUnlocked(const char* key, BOOL stateLocked);
    void RemoveAll();
    CHistoric* GetFirst();
    CHistoric* GetNext();
    int Rekey(const char* oldKey, const char* newKey);
    // Gives one record of the store a new key, even while another holds that key; 0 (the key unchanged)
    // when the record is not the store's or the key does not fit.
    int Rekey(CHistoric* record, const char* newKey);
    // Layers whose owner window is going away forget it, so none invalidates a destroyed window.
    void ForgetOwner(const CWnd* owner);

    int SetContrast(const char* key, int centre, int width, int preset, int mode, int contrast);
    int GetContrast(const char* key, int& centre, int& width, int& preset);
    int SetZoom(const char* key, const int zoom[2]);
    int GetZoom(const char* key, int zoom[2]);
    int SetPan(const char* key, int x, int y);
    int GetPan(const char* key, int& x, int& y);
    int SetOrientation(const char* key, const char* orientation, int mode);
    const char* GetOrientation(const char* key);

    // printKind: 1 print records only, 0 screen records only.
    bool SetSeriesContrast(const char* uid, int centre, int width, int preset, const char* orientation,
                           int mode, int contrast, int printKind);
    void GetSeriesContrast(int& centre, int& width, const char* uid, int& contrast, int& preset,
                           int printKind);
    bool ResetSeriesContrast(const char* uid, int mode, int printKind);
    int SetSeriesZoom(const char* uid, const int zoom[2], int printKind);
    int GetSeriesZoom(const char* uid, int zoom[2], int printKind);
    bool ResetSeriesZoom(const char* uid);
    bool SetSeriesOrientation(const char* uid, const char* orientation, int mode, int printKind);
    const char* GetSeriesOrientation(const char* uid, int printKind);
    bool ResetSeriesOrientation(const char* uid, int mode, int printKind);
    int SetSeriesPan(const char* uid, int x, int y);
    int GetSeriesPan(const char* uid, int& x, int& y);

private:
    using Records = std::list<CHistoric>;
    // A record under its key, with the order it went in: records go in at the head only, so of two records
    // of one key the later one stands nearer the head and is the one found.
    struct Indexed {
        std::uint64_t stamp;
        Records::iterator record;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using KeyIndex = std::unordered_map<std::string, std::vector<Indexed>, KeyHash, std::equal_to<>>;

    template <typename Change> bool ForSeries(const char* uid, int printKind, Change change);
    CHistoric* FirstOfSeries(const char* uid, int printKind, bool followsSeries);
    // The head record goes into the index; false (the record taken out again) when memory runs out.
    bool IndexHead();
    Records::iterator Lookup(const char* key);
    // Takes a record out of its key's entry.
    void Unindex(Records::iterator record);

    CSyncObject* m_lock = nullptr; // borrowed
    Records m_records;
    Records::iterator m_cursor = m_records.end();
    KeyIndex m_byKey;
    std::uint64_t m_nextStamp = 0;
};
