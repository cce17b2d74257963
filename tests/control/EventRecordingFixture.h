/*
 * Hooks a second event sink, beside the play fixture's own, to the same control and turns each
 * event of the MORVANE_EVENTS table into one line of text in m_texts. SetUp connects the sink
 * after the base has built the control, and TearDown disconnects it before the base releases that
 * control. Tests read the lines back in firing order, raw or with repeats folded together.
 */
#pragma once
// A display control in its host window with every event it fires recorded as "Name arg arg ...".
#include <string>
#include <type_traits>
#include <vector>

#include "tests/control/PlayFixture.h"

namespace playtest {

// A null string becomes "(null)", so it stays distinct from an empty one; other values go through
// long long, so TRUE gives "1" and a fraction is cut off.
template <class T> std::string EventArg(T value) {
    if constexpr (std::is_same_v<T, LPCSTR>)
        return value ? value : "(null)";
    else
        return std::to_string(static_cast<long long>(value));
}

class EventRecordingFixture : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        // A failed ASSERT in the base only leaves the base's SetUp, so without this check the code
        // below could use a control that was never created.
        if (HasFatalFailure())
            return;
        m_all.Attach(CEventSink::Create(DIID__DMorvaneEvents));
// An event without arguments leaves its bare name; one with 400 and 40 gives "Name 400 40".
#define RECORDING_FIXTURE_ROW(id, Kind, Name, Type, ...)                                                     \
    m_all->On<MorvaneEvents::Name>([this](auto... args) {                                                    \
        std::string text = #Name;                                                                            \
        ((text += " " + EventArg(args)), ...);                                                               \
        m_texts.push_back(text);                                                                             \
    });
        MORVANE_EVENTS(RECORDING_FIXTURE_ROW)
#undef RECORDING_FIXTURE_ROW
        ASSERT_EQ(m_all->Connect(static_cast<IDispatch*>(m_ctrl)), S_OK);
    }
    void TearDown() override {
        // Null when SetUp stopped early.
        if (m_all)
            m_all->Disconnect();
        PlayFixture::TearDown();
    }

    // The events since the last call; a run of equal events is one row with its count (" x50").
    std::vector<std::string> CountedEvents() {
        PumpPending();
        std::vector<std::string> rows;
        int run = 0;
        for (std::size_t i = 0; i < m_texts.size(); ++i) {
            ++run;
            // Only neighbours merge: A A B A gives "A x2", "B", "A".
            if (i + 1 < m_texts.size() && m_texts[i + 1] == m_texts[i])
                continue;
            rows.push_back(run > 1 ? m_texts[i] + " x" + std::to_string(run) : m_texts[i]);
            run = 0;
        }
        m_texts.clear();
        return rows;
    }

    // A 64 x 64 CT of its own series whose Pixel Spacing element holds the text (none for null).
    std::string PutSpacedImage(const std::string& name, const char* spacing, int series) {
        ImageShape s;
        s.rows = s.columns = 64;
        s.pixels = std::string(64 * 64, char(90));
        s.before = [series](DicomBytes& d) {
            d.Text(0x0008, 0x0060, "CS", "CT");
            d.Text(0x0010, 0x0010, "PN", "DOE^JANE");
            d.Text(0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.10.5417.98", '\0');
            // Series 1 gives the same series UID as PutChecker's image, within the same study.
            d.Text(0x0020, 0x000E, "UI", "1.2.826.0.1.3680043.10.5417.98." + std::to_string(series), '\0');
        };
        s.after = [spacing](DicomBytes& d) {
            if (spacing)
                d.Text(0x0028, 0x0030, "DS", spacing);
        };
        std::ofstream(m_temp / name, std::ios::binary) << ImageFile(s);
        return winpath::FromNative(m_temp / name);
    }

    CComPtr<CEventSink> m_all;
    std::vector<std::string> m_texts;
};

} // namespace playtest
