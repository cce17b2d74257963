/*
 * Replaces the platform's message box presenter and answers the boxes from a 5 ms Qt timer.
 * RecordingPresenter appends an entry with the owner and type before the real box comes up; Answer
 * then finds the box as the active modal widget, completes the newest entry and clicks a button.
 * Both sides meet in the State behind gActive, a single pointer, so one MessageBoxAnswers at a
 * time is served.
 */
#include "tests/support/msgbox_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <string>
#include <vector>

#include "platform/gdi/detail/qt_runtime.h"

namespace uitest {

struct MessageBoxAnswers::State {
    std::vector<std::string> buttons;
    std::vector<MessageBoxSeen> seen;
    platform::MessageBoxPresenter previous = nullptr;
    QTimer* timer = nullptr;
    QPointer<QMessageBox> current; // the box being answered
    std::string pictures;          // the name the boxes' pictures take; empty: none kept
};

namespace {

MessageBoxAnswers::State* gActive = nullptr;

// What the program asks for is kept before the box is shown; the timer answers it once it is up.
int RecordingPresenter(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (gActive) {
        MessageBoxSeen seen;
        seen.owner = owner;
        seen.type = type;
        gActive->seen.push_back(seen);
    }
    return platform::QtMessageBoxPresenter(owner, text, caption, type);
}

// A person's click: press and release at the button's centre.
void Click(QAbstractButton* button) {
    const QPointF centre = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(centre);
    // Qt counts the left button as held during the press and no longer during the release, hence
    // the different button sets of the two events.
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(button, &release);
}

void Answer(MessageBoxAnswers::State& state) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The timer keeps firing while a box is up, so a box already handled is skipped; so is any
    // modal box that appears before the presenter has recorded an entry.
    if (!box || !box->isVisible() || box == state.current || state.seen.empty())
        return;
    // A QPointer becomes null when its box is destroyed, so a later box at the same address is not
    // taken for this one.
    state.current = box;
    MessageBoxSeen& seen = state.seen.back();
    seen.caption = box->windowTitle().toStdString();
    seen.text = box->text().toStdString();
    const QList<QAbstractButton*> buttons = box->buttons();
    for (QAbstractButton* b : buttons)
        seen.buttons.push_back(b->text().toStdString());
    // The third box has index 2: it gets buttons[2], and its picture ends in "_3".
    const std::size_t index = state.seen.size() - 1;
    if (!state.pictures.empty()) {
        const QImage picture = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::vector<unsigned> rgb;
        rgb.reserve(static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                rgb.push_back(picture.pixel(x, y) & 0xFFFFFFu);
        PixelsToPng(state.pictures + "_" + std::to_string(index + 1), picture.width(), picture.height(), rgb);
    }
    QAbstractButton* chosen = nullptr;
    if (index < state.buttons.size()) {
        // The caption is compared whole, with its ampersand: "Yes" does not match "&Yes".
        for (QAbstractButton* b : buttons)
            if (b->text().toStdString() == state.buttons[index])
                chosen = b;
        seen.answered = chosen != nullptr;
    }
    // A box beyond the list, or without the listed button, must still close: the program waits on it.
    if (!chosen && !buttons.isEmpty())
        chosen = buttons.back();
    if (chosen)
        Click(chosen);
}

} // namespace

MessageBoxAnswers::MessageBoxAnswers(std::vector<std::string> buttons) : m_state(std::make_unique<State>()) {
    // The timer below takes qApp as its parent, so the application must exist first.
    wingdi::EnsureQtGui();
    m_state->buttons = std::move(buttons);
    m_state->previous = platform::SetMessageBoxPresenter(&RecordingPresenter);
    gActive = m_state.get();
    m_state->timer = new QTimer(qApp);
    State* state = m_state.get();
    QObject::connect(m_state->timer, &QTimer::timeout, m_state->timer, [state] { Answer(*state); });
    m_state->timer->start(5);
}

MessageBoxAnswers::~MessageBoxAnswers() {
    // The timer's handler holds a bare pointer to the State, so the timer goes before m_state is
    // destroyed.
    m_state->timer->stop();
    delete m_state->timer;
    gActive = nullptr;
    platform::SetMessageBoxPresenter(m_state->previous);
}

const std::vector<MessageBoxSeen>& MessageBoxAnswers::Seen() const {
    return m_state->seen;
}

void MessageBoxAnswers::KeepPictures(const std::string& name) {
    m_state->pictures = name;
}

} // namespace uitest
