// The per-image state store: lookups by key, series-wide reads and updates of the right records, print
// keys, iteration, and the layers it owns.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "measure/CAnnotManager.h"
#include "platform/mfc/afxmt.h"

namespace {

const int kZoomA[2] = {3, 4};
const int kZoomB[2] = {7, 8};

CHistoric* AddRecord(CAnnotManager& store, const char* key, const char* uid, int centre = 40,
                     const int* zoom = kZoomA) {
    return store.Add(std::make_unique<CDrawManager>(), key, uid, centre, 400, 2, "LTRB", 1, zoom);
}

TEST(AnnotStore, SkipKeyPrefix) {
    struct Case {
        const char* key;
        const char* rest; // null: none
    } cases[] = {
        {"WINPRINT|1|2|1.2.3|4.5", "1.2.3|4.5"},
        {"ADDIMG|0|0|key", "key"},
        {"one|bar", nullptr},
        {"a|b|", nullptr},
        {"a|b|c", nullptr},
        {"a|b|c|", ""},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const char* rest = SkipKeyPrefix(c.key);
        if (c.rest) {
            EXPECT_STREQ(rest, c.rest);
        } else {
            EXPECT_EQ(rest, nullptr);
        }
    }
    EXPECT_EQ(SkipKeyPrefix(nullptr), nullptr);
}

TEST(AnnotStore, SeriesReadsTakeTheNewestRecordAndPanTheOldest) {
    CAnnotManager store;
    CHistoric* older = AddRecord(store, "older", "S", 10, kZoomA);
    CHistoric* newer = AddRecord(store, "newer", "S", 20, kZoomB);
    AddRecord(store, "other", "T", 30);
    store.SetPan("older", 1, 2);
    store.SetPan("newer", 5, 6);
    int centre = 0, width = 0, contrast = -1, preset = 0;
    store.GetSeriesContrast(centre, width, "S", contrast, preset, 0);
    EXPECT_EQ(centre, 20);
    int zoom[2] = {0, 0};
    store.GetSeriesZoom("S", zoom, 0);
    EXPECT_EQ(zoom[0], 7);
    int x = 0, y = 0;
    store.GetSeriesPan("S", x, y);
    EXPECT_EQ(x, 1) << "the oldest record of the series";

    // Screen records stored outside dependent mode do not answer for the series.
    newer->m_nMode = 0;
    store.GetSeriesZoom("S", zoom, 0);
    EXPECT_EQ(zoom[0], 3);
    older->m_nMode = 0;
    zoom[0] = -5;
    store.GetSeriesZoom("S", zoom, 0);
    EXPECT_EQ(zoom[0], -5) << "no answer leaves the output";

    store.GetSeriesContrast(centre, width, "none", contrast, preset, 0);
    EXPECT_EQ(centre, CHistoric::kUnsetWindow);
    EXPECT_EQ(width, CHistoric::kUnsetWindow);
    EXPECT_EQ(preset, -1);
}

TEST(AnnotStore, SeriesUpdatesTouchOnlyTheirKindAndSeries) {
    CAnnotManager store;
    CHistoric* screen = AddRecord(store, "img", "S");
    CHistoric* added = AddRecord(store, "ADDIMG|0|1|img", "S");
    CHistoric* print = AddRecord(store, "WINPRINT|1|1|img", "S");
    CHistoric* other = AddRecord(store, "img2", "T");
    print->m_nMode = 0;

    EXPECT_TRUE(store.ResetSeriesZoom("S"));
    EXPECT_EQ(screen->m_nZoom[0], 0);
    EXPECT_EQ(added->m_nZoom[0], 0) << "an add-image key is a screen record";
    EXPECT_EQ(print->m_nZoom[0], 3) << "a print record keeps its zoom";
    EXPECT_EQ(other->m_nZoom[0], 3);

    int zoom[2] = {0, 0};
    store.GetSeriesZoom("S", zoom, 1);
    EXPECT_EQ(zoom[0], 3) << "a print record answers whatever its mode";

    EXPECT_TRUE(store.SetSeriesOrientation("S", "RBLT", 1, 1));
    EXPECT_STREQ(print->m_szOrientation, "RBLT");
    EXPECT_STREQ(screen->m_szOrientation, "LTRB");
    EXPECT_STREQ(store.GetSeriesOrientation("S", 1), "RBLT");
    EXPECT_TRUE(store.ResetSeriesOrientation("S", 0, 1));
    EXPECT_STREQ(print->m_szOrientation, "LTRB");
    EXPECT_EQ(print->m_nMode, 0);

    EXPECT_TRUE(store.SetSeriesContrast("S", 50, 500, 3, "TRBL", 1, 1, 0));
    EXPECT_EQ(screen->m_nWindowCentre, 50);
    EXPECT_EQ(added->m_nWindowCentre, 50);
    EXPECT_EQ(print->m_nWindowCentre, 40);
    EXPECT_EQ(other->m_nWindowCentre, 40);
    EXPECT_TRUE(store.ResetSeriesContrast("S", 0, 0));
    EXPECT_EQ(screen->m_nWindowWidth, CHistoric::kUnsetWindow);
    EXPECT_EQ(print->m_nWindowWidth, 400);
    EXPECT_FALSE(store.ResetSeriesContrast("none", 0, 0));

    store.SetSeriesPan("S", 9, 9);
    EXPECT_EQ(print->m_nPan[0], 9) << "panning takes both kinds";
    EXPECT_EQ(other->m_nPan[0], 0);
}

TEST(AnnotStore, KeysAndIteration) {
    CAnnotManager store;
    EXPECT_EQ(store.GetFirst(), nullptr);
    EXPECT_EQ(store.Find(nullptr), nullptr);
    AddRecord(store, "a", "S");
    AddRecord(store, "b", "S");
    EXPECT_EQ(store.Remove("none"), 0);
    EXPECT_EQ(store.GetCount(), 2u);
    EXPECT_STREQ(store.GetFirst()->m_szKey, "b") << "newest first";
    EXPECT_STREQ(store.GetNext()->m_szKey, "a");
    EXPECT_EQ(store.GetNext(), nullptr);

    EXPECT_EQ(store.Rekey("a", "WINPRINT|2|1|a"), 1);
    EXPECT_EQ(store.Find("a"), nullptr);
    EXPECT_TRUE(store.Find("WINPRINT|2|1|a")->IsPrintRecord());
    EXPECT_EQ(store.RemoveUnlocked("b", TRUE), 0);
    EXPECT_EQ(store.RemoveUnlocked("b", FALSE), 1);

    // A key or UID longer than its field is refused, never cut into another image's key.
    const std::string longKey(CHistoric::kKeySize, 'k');
    const std::string longUid(CHistoric::kUidSize, '1');
    EXPECT_EQ(store.Add(std::make_unique<CDrawManager>(), longKey.c_str(), "S", 0, 0, -1, "LTRB", 0, kZoomA),
              nullptr);
    EXPECT_EQ(store.Add(std::make_unique<CDrawManager>(), "k", longUid.c_str(), 0, 0, -1, "LTRB", 0, kZoomA),
              nullptr);
    EXPECT_EQ(store.Rekey("WINPRINT|2|1|a", longKey.c_str()), 0);
    EXPECT_NE(store.Find("WINPRINT|2|1|a"), nullptr);
    const std::string fits(CHistoric::kKeySize - 1, 'k');
    EXPECT_NE(AddRecord(store, fits.c_str(), "S"), nullptr);
}

// Thousands of records, one per image shown, each found by its key; the walk keeps the newest-first order.
TEST(AnnotStore, FindsEachOfManyRecordsByKey) {
    constexpr int kRecords = 20000;
    CAnnotManager store;
    const auto key = [](int i) { return "..\\DICOM\\P1\\ST1\\SE1\\IM" + std::to_string(i) + "|1.2.840.1"; };
    for (int i = 0; i < kRecords; ++i)
        ASSERT_NE(AddRecord(store, key(i).c_str(), "S", i), nullptr);
    for (int i = 0; i < kRecords; ++i) {
        const CHistoric* found = store.Find(key(i).c_str());
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(found->m_nWindowCentre, i);
    }
    EXPECT_EQ(store.Find((key(7) + "x").c_str()), nullptr);
    EXPECT_EQ(store.Find(key(7).substr(0, 10).c_str()), nullptr);
    int expected = kRecords - 1;
    for (const CHistoric* r = store.GetFirst(); r; r = store.GetNext(), --expected)
        ASSERT_EQ(r->m_nWindowCentre, expected);
    EXPECT_EQ(expected, -1);
}

// Every change of the store against a plain list searched from its head, as the store's records stand:
// adds (a key may come twice), attaches, removals, rekeys by key and by record (a record may take the key
// of another), emptying. After each step every key finds the record the list finds, and the walk goes in
// the list's order.
TEST(AnnotStore, FindsWhatASearchFromTheHeadFinds) {
    struct Entry {
        std::string key;
        int id;
    };
    std::vector<Entry> model; // newest first
    CAnnotManager store;
    std::vector<std::string> keys;
    for (int k = 0; k < 24; ++k)
        keys.push_back("key" + std::to_string(k));
    unsigned state = 12345; // a fixed sequence, the same on every machine
    const auto next = [&](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    int id = 0;
    const auto modelFind = [&](const std::string& key) -> Entry* {
        for (Entry& e : model)
            if (e.key == key)
                return &e;
        return nullptr;
    };
    const auto recordOf = [&](const Entry& wanted) -> CHistoric* {
        for (CHistoric* r = store.GetFirst(); r; r = store.GetNext())
            if (r->m_nWindowCentre == wanted.id)
                return r;
        return nullptr;
    };
    for (int step = 0; step < 3000; ++step) {
        const std::string& key = keys[next(static_cast<unsigned>(keys.size()))];
        const std::string& other = keys[next(static_cast<unsigned>(keys.size()))];
        const unsigned op = next(100);
        SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op) + " " + key + " " + other);
        if (op < 30) {
            ASSERT_NE(AddRecord(store, key.c_str(), "S", id), nullptr);
            model.insert(model.begin(), Entry{key, id++});
        } else if (op < 50) {
            bool created = false;
            const int made = id;
            store.AttachOrCreate(
                key.c_str(), "S",
                [&](CHistoric& r) {
                    r.m_nWindowCentre = made;
                    return std::make_unique<CDrawManager>();
                },
                &created);
            EXPECT_EQ(created, modelFind(key) == nullptr);
            if (created)
                model.insert(model.begin(), Entry{key, id++});
        } else if (op < 70) {
            const Entry* found = modelFind(key);
            EXPECT_EQ(store.Remove(key.c_str()), found ? 1 : 0);
            if (found)
                model.erase(model.begin() + (found - model.data()));
        } else if (op < 80) {
            Entry* found = modelFind(key);
            EXPECT_EQ(store.Rekey(key.c_str(), other.c_str()), found ? 1 : 0);
            if (found)
                found->key = other;
        } else if (op < 99) {
            if (model.empty())
                continue;
            Entry& chosen = model[next(static_cast<unsigned>(model.size()))];
            EXPECT_EQ(store.Rekey(recordOf(chosen), other.c_str()), 1);
            chosen.key = other;
        } else {
            store.RemoveAll();
            model.clear();
        }
        ASSERT_EQ(store.GetCount(), model.size());
        for (const std::string& k : keys) {
            const Entry* want = modelFind(k);
            const CHistoric* got = store.Find(k.c_str());
            ASSERT_EQ(got != nullptr, want != nullptr) << k;
            if (want) {
                ASSERT_EQ(got->m_nWindowCentre, want->id) << k;
                ASSERT_STREQ(got->m_szKey, k.c_str());
            }
        }
        std::size_t at = 0;
        for (const CHistoric* r = store.GetFirst(); r; r = store.GetNext(), ++at) {
            ASSERT_LT(at, model.size());
            ASSERT_EQ(r->m_nWindowCentre, model[at].id);
            ASSERT_STREQ(r->m_szKey, model[at].key.c_str());
        }
    }
    // A record of another store, and a null one, are refused.
    CAnnotManager elsewhere;
    CHistoric* foreign = AddRecord(elsewhere, "key0", "S");
    EXPECT_EQ(store.Rekey(foreign, "key1"), 0);
    EXPECT_STREQ(foreign->m_szKey, "key0");
    EXPECT_EQ(store.Rekey(static_cast<CHistoric*>(nullptr), "key1"), 0);
}

// The store owns the layers: removing a record, emptying the store or destroying it frees them (checked by
// the leak checker), and a walk goes on across a removal.
TEST(AnnotStore, RemovalFreesTheLayersItOwns) {
    auto store = std::make_unique<CAnnotManager>();
    for (const char* key : {"a", "b", "c"}) {
        CHistoric* record = AddRecord(*store, key, "S");
        record->m_pLayer->AddLine(CPoint(0, 0), CPoint(10, 10), TRUE);
    }
    EXPECT_STREQ(store->GetFirst()->m_szKey, "c");
    EXPECT_EQ(store->Remove("b"), 1);
    EXPECT_STREQ(store->GetNext()->m_szKey, "a");
    store->RemoveAll();
    EXPECT_EQ(store->GetCount(), 0u);
    EXPECT_EQ(store->GetFirst(), nullptr);
    AddRecord(*store, "d", "S");
    store.reset();
}

// A layer that counts its frees.
struct CountedLayer : CDrawManager {
    explicit CountedLayer(std::atomic<int>& freed) : m_freed(freed) {}
    ~CountedLayer() override { ++m_freed; }
    std::atomic<int>& m_freed;
};

// Two threads asking at once for the layer of one image get the same layer, of one record, made once; a
// forgotten image's layer is freed with its record, once (a second free would also stop the address
// sanitizer run), and a key that does not fit makes nothing.
TEST(AnnotStoreThreads, AttachOrCreateHandsOutOneLayerPerImage) {
    constexpr int kImages = 40;
    std::atomic<int> made{0}, freed{0};
    CCriticalSection lock;
    auto store = std::make_unique<CAnnotManager>(lock);
    const CAnnotManager::LayerMaker make = [&](CHistoric& record) -> std::unique_ptr<CDrawManager> {
        ++made;
        record.m_nWindowCentre = 7;
        std::this_thread::yield(); // room for the other thread to decide too, were the lock not held
        return std::make_unique<CountedLayer>(freed);
    };
    for (int image = 0; image < kImages; ++image) {
        const std::string key = "img" + std::to_string(image);
        CDrawManager* layers[2] = {};
        bool created[2] = {};
        std::latch start(2);
        auto ask = [&](int i) {
            start.arrive_and_wait();
            layers[i] = store->AttachOrCreate(key.c_str(), "S", make, &created[i]);
        };
        std::thread other(ask, 1);
        ask(0);
        other.join();
        ASSERT_NE(layers[0], nullptr);
        EXPECT_EQ(layers[0], layers[1]) << key;
        EXPECT_NE(created[0], created[1]) << "one of the two made the record";
    }
    EXPECT_EQ(made.load(), kImages);
    EXPECT_EQ(store->GetCount(), static_cast<std::size_t>(kImages));
    EXPECT_EQ(store->Find("img3")->m_nWindowCentre, 7) << "the record has the values its maker gave";

    EXPECT_EQ(store->Remove("img3"), 1);
    EXPECT_EQ(freed.load(), 1);
    bool created = true;
    const std::string longKey(CHistoric::kKeySize, 'k');
    EXPECT_EQ(store->AttachOrCreate(longKey.c_str(), "S", make, &created), nullptr);
    EXPECT_FALSE(created);
    EXPECT_EQ(made.load(), kImages) << "a refused key makes no layer";
    store.reset();
    EXPECT_EQ(freed.load(), kImages) << "every layer freed once";
}

} // namespace
